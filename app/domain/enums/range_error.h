#pragma once

#include <QString>
#include <QtGlobal>

#include <stdexcept>

namespace vm {

// Thrown by the strict lookups of the enumeration classes when a stored or
// received code is no member. The message is the system's own text and is
// what the callers log for a record that failed to convert.
class RangeError final : public std::runtime_error {
public:
    explicit RangeError(qint64 value);
    QString message() const { return QString::fromUtf8(what()); }
};

} // namespace vm
