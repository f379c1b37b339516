#pragma once

#include <QString>

#include <optional>

namespace vm {

// Longest text kept in a stored error or description field.
inline constexpr qsizetype kStringLimit = 1000;

// The text cut to its first kStringLimit characters; nothing stays nothing.
// A cut never splits a surrogate pair, so such a text may keep one less.
std::optional<QString> stringAsLimit(const std::optional<QString> &text);

} // namespace vm
