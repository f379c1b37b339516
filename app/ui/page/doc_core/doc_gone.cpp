/*
 * Turns the store's report that a document's row is gone into a StoreError worded for the page,
 * and hands other failures on unchanged.
 */
#include "ui/page/doc_core/doc_gone.h"

#include "domain/repository/documents/document_members.h"
#include "domain/store/store_error.h"

namespace vm {

QString documentRemovedFromServerText()
{
    return QStringLiteral("Документ удалён с сервера, и на этом компьютере его больше нет: изменения не сохранены. "
                          "Введённые данные остались на странице.");
}

std::exception_ptr asPageSaveFailure(std::exception_ptr failure)
{
    try {
        // Rethrowing is how the type held by an exception_ptr is learned, so failure must not be
        // null.
        std::rethrow_exception(failure);
    } catch (const DocumentGoneError &gone) {
        return std::make_exception_ptr(StoreError(documentRemovedFromServerText() + QStringLiteral(" (")
                                                  + QString::fromUtf8(gone.what()) + QLatin1Char(')')));
    } catch (...) {
        return std::current_exception();
    }
}

} // namespace vm
