#pragma once

#include "domain/model/sys/sys_log_model.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <optional>

namespace vm {

// Runs risky operations (saving, sending, printing, reading the scale) and
// answers a failure with an error dialog: its number, the message, the
// server's HTML answer when there is one, and a button that copies the whole
// record. At most one such dialog is open; requests meanwhile are dropped.
//
// Failures of the exception kind are shown; program faults (std::logic_error
// and the standard library's bad_* errors) pass on to the caller.
namespace AppExceptionDialog {

bool isProgramFault(const std::exception_ptr &error);
bool isOpen();

// Shows a log record; completes when the dialog closes, or at once when one is open.
QCoro::Task<> fromSysLog(SysLogModel record, std::optional<qint64> num = std::nullopt);
// Shows a failure (no number, level SEVERE); completes when the dialog closes.
QCoro::Task<> from(std::exception_ptr error, std::optional<QString> message = std::nullopt,
                   std::optional<QString> stackTrace = std::nullopt);

// Logs at SEVERE on the application log (when it is registered).
void logFailure(const std::exception_ptr &error, const QString &message);

// Awaits the operation; after a failure of the exception kind shows it (and
// logs it first when `log` is set) and gives none.
template <typename R>
QCoro::Task<std::optional<R>> exec(std::function<QCoro::Task<R>()> operation, bool log = false,
                                   QString logMessage = {})
{
    std::exception_ptr failure;
    try {
        co_return co_await operation();
    } catch (...) {
        failure = std::current_exception();
        if (isProgramFault(failure))
            throw;
    }
    if (log)
        logFailure(failure, logMessage);
    co_await from(failure);
    co_return std::nullopt;
}

QCoro::Task<> execVoidFunc(std::function<QCoro::Task<>()> operation);

} // namespace AppExceptionDialog

} // namespace vm
