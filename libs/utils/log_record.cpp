/*
 * Hands a failure to the process's message handler through a per-thread pointer that is set while
 * one critical record is being written.
 */
#include "utils/log_record.h"

#include <QLoggingCategory>

namespace vm {

namespace {
thread_local const LogAttachment *t_attachment = nullptr;
}

void logSevere(const QLoggingCategory &category, const QString &message, std::exception_ptr error,
               std::optional<QString> stackTrace)
{
    if (!category.isCriticalEnabled())
        return;
    const LogAttachment attachment{std::move(error), std::move(stackTrace)};
    // The outer pointer is kept so that a record logged from within the handler gives the
    // enclosing one its attachment back.
    const LogAttachment *outer = std::exchange(t_attachment, &attachment);
    QMessageLogger(nullptr, 0, nullptr, category.categoryName()).critical().noquote() << message;
    t_attachment = outer;
}

const LogAttachment *currentLogAttachment() { return t_attachment; }

} // namespace vm
