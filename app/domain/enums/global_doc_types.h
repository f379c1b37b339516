#pragma once

#include <QtGlobal>

namespace vm {

// Kind of a global number range; only the box numbers exist.
class GlobalDocTypes final {
public:
    static const GlobalDocTypes boxNumbers;   // 0

    constexpr GlobalDocTypes() = default;

    // Every code gives the box numbers.
    static constexpr GlobalDocTypes fromIndex(qint64) { return GlobalDocTypes(); }

    constexpr int value() const { return 0; }
    constexpr bool operator==(const GlobalDocTypes &) const { return true; }
};

inline constexpr GlobalDocTypes GlobalDocTypes::boxNumbers{};

inline size_t qHash(GlobalDocTypes, size_t = 0) noexcept { return 0; }

} // namespace vm
