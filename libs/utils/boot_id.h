#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vm {

// The id of this start of the computer, as the process table gives it: every
// start has another, so two readings of the steady clock, or two processes,
// of one id belong to one start. None where the table does not say.
// `procRoot` is the process table's folder; tests give one of their own.
std::optional<QByteArray> bootId(const QString &procRoot = QStringLiteral("/proc"));

} // namespace vm
