/*
 * Fills a SessionLists with the addresses of observables held by a WpStore or an
 * OwnedSessionLists, expanding one macro for both. No items are copied, so the source must outlive
 * the view and stay in place.
 */
#include "ui/widget/session_lists.h"

#include "domain/store/wp_store/wp_store.h"

namespace vm {

SessionLists SessionLists::of(WpStore &store)
{
    SessionLists lists;
#define VM_SESSION_LIST_OF(Model, list) lists.list = &store.list;
    VM_SESSION_LISTS(VM_SESSION_LIST_OF)
#undef VM_SESSION_LIST_OF
    lists.currentUser = &store.currentUser;
    lists.currentWp = &store.currentWp;
    return lists;
}

SessionLists OwnedSessionLists::view()
{
    SessionLists lists;
#define VM_SESSION_LIST_VIEW(Model, list) lists.list = &list;
    VM_SESSION_LISTS(VM_SESSION_LIST_VIEW)
#undef VM_SESSION_LIST_VIEW
    lists.currentUser = &currentUser;
    lists.currentWp = &currentWp;
    return lists;
}

} // namespace vm
