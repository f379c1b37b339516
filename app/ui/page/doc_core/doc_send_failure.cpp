/*
 * Keeps text equal to the sign-in failure's description while the page's document waits to be
 * sent, and empty otherwise. A change of the failure runs refresh(), which asks m_waiting again.
 */
#include "ui/page/doc_core/doc_send_failure.h"

#include "domain/repository/wp_collections_repository.h"
#include "domain/store/wp_store/wp_store.h"
#include "utils/http_error.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDocSendFailure, "vellmora.page.send_failure")

namespace vm {

DocSendFailure::DocSendFailure(Obs<std::exception_ptr> &failure, std::function<bool()> waiting)
    : m_failure(failure),
      m_waiting(std::move(waiting)),
      m_subscription(failure.subscribe([this](const std::exception_ptr &) { refresh(); }))
{
    // Takes in a failure that was set before this object subscribed.
    refresh();
}

DocSendFailure::DocSendFailure(WpStore &store, IDocumentType kind, std::function<std::optional<qint64>()> localId)
    : DocSendFailure(store.docsSendSignInFailure, [&repo = store.repository(), kind, localId = std::move(localId)] {
          const std::optional<qint64> id = localId();
          // Without a local id the document does not wait, and the repository is not read.
          return id && repo.getDocumentsWithUnsentChanges(kind).contains(*id);
      })
{
}

void DocSendFailure::refresh()
{
    const std::exception_ptr failure = m_failure.value();
    bool waiting = false;
    if (failure && m_waiting) {
        try {
            waiting = m_waiting();
        } catch (const std::exception &e) {
            // waiting stays false after a failed read, so text is cleared and the std::exception
            // does not leave refresh().
            qCWarning(lcDocSendFailure) << "the document's unsent changes could not be read:" << e.what();
        }
    }
    text.set(waiting ? std::optional<QString>(errDescription(failure)) : std::nullopt);
}

} // namespace vm
