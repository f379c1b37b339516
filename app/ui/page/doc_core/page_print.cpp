/*
 * Wraps one print call in a coroutine that owns its request, so the page dialogs can run it and
 * answer its failure.
 */
#include "ui/page/doc_core/page_print.h"

#include "ui/page/doc_core/page_dialogs.h"

namespace vm {

QCoro::Task<bool> printOrReport(PagePrint &print, PageDialogs &dialogs, PrintRequest request, QString logMessage)
{
    std::function<QCoro::Task<>()> operation = [&print, request = std::move(request)]() -> QCoro::Task<> {
        print.print(request);
        co_return;
    };
    return dialogs.runAndReport(std::move(operation), std::move(logMessage));
}

} // namespace vm
