#pragma once

#include "domain/enums/i_document_type.h"
#include "utils/obs.h"

#include <QString>

#include <exception>
#include <functional>
#include <optional>

namespace vm {

class WpStore;

// Why a closed document's send did not reach the server when the send could
// not even sign in: then no entry was tried and nothing was written into the
// document, yet the weigher who closed it must learn on its page that it did
// not go. The line is the sign-in's own failure (e.g. the time-out) while the
// document still has changes the server has not received; it clears once a
// send signs in (the document then goes, or fails with its own error).
class DocSendFailure final {
public:
    // `failure`: the store's sign-in failure of the last send;
    // `waiting`: whether the page's document has unsent changes.
    DocSendFailure(Obs<std::exception_ptr> &failure, std::function<bool()> waiting);
    // The store's failure; the document of `kind` whose local id `localId`
    // gives (none before the page has one) waits while the store's queues or
    // change records hold it.
    DocSendFailure(WpStore &store, IDocumentType kind, std::function<std::optional<qint64>()> localId);
    DocSendFailure(const DocSendFailure &) = delete;
    DocSendFailure &operator=(const DocSendFailure &) = delete;

    // The text after the panel's label; none while nothing holds the document back.
    Obs<std::optional<QString>> text;

    // Reads again whether the document waits (after the page has read it).
    void refresh();

private:
    Obs<std::exception_ptr> &m_failure;
    std::function<bool()> m_waiting;
    Subscription m_subscription;
};

} // namespace vm
