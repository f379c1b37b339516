/*
 * Keeps one handler in a function-local static and tells reported exceptions apart by rethrowing
 * them, first to drop a PageClosed and then, with no handler set, to get a text for the log.
 */
#include "utils/zone/unhandled_error.h"

#include <QLoggingCategory>

namespace vm {

namespace {

Q_LOGGING_CATEGORY(lcZone, "vellmora.shell.zone")

UnhandledErrorHandler &installed()
{
    static UnhandledErrorHandler handler;
    return handler;
}

} // namespace

void setUnhandledErrorHandler(UnhandledErrorHandler handler)
{
    installed() = std::move(handler);
}

void reportUnhandledError(std::exception_ptr error, const QString &stackTrace)
{
    // `error` must hold an exception, since rethrowing a null pointer is undefined.
    try {
        std::rethrow_exception(error);
    } catch (const PageClosed &) {
        return;
    } catch (...) {
    }
    if (const UnhandledErrorHandler &handler = installed()) {
        handler(error, stackTrace);
        return;
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        qCCritical(lcZone) << "unhandled error:" << e.what();
    } catch (...) {
        qCCritical(lcZone) << "unhandled error of an unknown kind";
    }
}

} // namespace vm
