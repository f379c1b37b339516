#pragma once
// Records with a failure attached. Qt's logging carries only a text; the
// application log keeps a failure in fields of its own (its text, its text
// for the user, its trace), so a record that reports a failure hands it over
// beside the message instead of appending it to the message.

#include <QString>

#include <exception>
#include <optional>

class QLoggingCategory;

namespace vm {

struct LogAttachment {
    std::exception_ptr error;
    std::optional<QString> stackTrace;
};

// Writes `message` to `category` at the critical level (SEVERE in the
// application log) with the failure attached to that one record.
void logSevere(const QLoggingCategory &category, const QString &message, std::exception_ptr error,
               std::optional<QString> stackTrace = std::nullopt);

// For the process's message handler: the failure attached to the record
// being written on this thread, or null.
const LogAttachment *currentLogAttachment();

} // namespace vm
