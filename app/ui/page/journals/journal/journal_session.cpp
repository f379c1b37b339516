#include "ui/page/journals/journal/journal_session.h"

#include "domain/store/wp_store/wp_store.h"

namespace vm {

JournalSession JournalSession::of(WpStore &store)
{
    JournalSession s;
#define VM_JOURNAL_SESSION_OF(Model, list) s.list = &store.list;
    VM_JOURNAL_SESSION_LISTS(VM_JOURNAL_SESSION_OF)
#undef VM_JOURNAL_SESSION_OF
    s.currentUser = &store.currentUser;
    s.currentZsk = &store.currentZsk;
    s.currentWp = &store.currentWp;
    return s;
}

} // namespace vm
