/*
 * Gives journals their pointers into the session store and brings an opened shift journal up to
 * date from its stored row. The progress values among those pointers are what the subscriptions
 * here listen to.
 */
#include "ui/page/journals/journal/journal_session.h"

#include "domain/repository/wp_collections_repository.h"
#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_store/wp_docs_loader.h"
#include "domain/store/wp_store/wp_docs_sender.h"
#include "domain/store/wp_store/wp_store.h"

namespace vm {

JournalSession JournalSession::of(WpStore &store)
{
    JournalSession s;
// Expands to one assignment per list, so a list added to VM_JOURNAL_SESSION_LISTS needs a member
// of the same name in WpStore.
#define VM_JOURNAL_SESSION_OF(Model, list) s.list = &store.list;
    VM_JOURNAL_SESSION_LISTS(VM_JOURNAL_SESSION_OF)
#undef VM_JOURNAL_SESSION_OF
    s.currentUser = &store.currentUser;
    s.currentZsk = &store.currentZsk;
    s.currentWp = &store.currentWp;
    s.docsSendProgress = &store.docsSender().progress;
    s.docsLoadProgress = &store.docsLoader().docBaseSyncProgress;
    s.docsSendSignInFailure = &store.docsSendSignInFailure;
    return s;
}

std::vector<Subscription> followStoredParent(const JournalSession &session, const std::function<void()> &reread)
{
    std::vector<Subscription> subscriptions;
    // Either progress may be null; it is then skipped, so the result holds none, one or two
    // subscriptions.
    for (Obs<int> *progress : {session.docsSendProgress, session.docsLoadProgress}) {
        if (progress)
            subscriptions.push_back(progress->subscribe([reread](const int &) { reread(); }));
    }
    return subscriptions;
}

bool takeStoredIreestr(WpDocsStore &docs, IreestrModel &held)
{
    std::optional<IreestrModel> stored;
    try {
        stored = docs.repository().getDocIreestr(held.id);
    } catch (const std::exception &) {
        return false;
    }
    if (!stored)
        return false;
    // Compared before the fields are overwritten. A new sending time alone is stored but does not
    // count as a change.
    const bool changed = stored->serverId != held.serverId || stored->error != held.error;
    held.serverId = stored->serverId;
    held.sendingTimestamp = stored->sendingTimestamp;
    held.error = stored->error;
    return changed;
}

} // namespace vm
