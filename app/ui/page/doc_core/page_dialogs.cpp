/*
 * Builds the titled messages and the reporting run on top of the virtual message() and failure(),
 * so the implementations of the interface share them.
 */
#include "ui/page/doc_core/page_dialogs.h"

#include "ui/widget/dialogs/app_exception_dialog.h"

namespace vm {

QCoro::Task<> PageDialogs::attention(QString text, std::optional<QString> description)
{
    co_await message(PageMessage{QStringLiteral("Внимание!"), std::move(text), std::move(description),
                                 PageMessage::Tone::attention});
}

QCoro::Task<> PageDialogs::error(QString text, std::optional<QString> details)
{
    co_await message(PageMessage{QStringLiteral("Ошибка!"), std::move(text), std::move(details),
                                 PageMessage::Tone::error});
}

QCoro::Task<bool> PageDialogs::runAndReport(std::function<QCoro::Task<>()> operation, QString logMessage)
{
    std::exception_ptr failed;
    try {
        co_await operation();
        co_return true;
    } catch (...) {
        // co_await is not allowed inside a catch block, so the exception is kept here and shown
        // after the block ends.
        failed = std::current_exception();
        if (AppExceptionDialog::isProgramFault(failed))
            throw;
    }
    co_await failure(failed, std::move(logMessage));
    co_return false;
}

} // namespace vm
