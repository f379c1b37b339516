#pragma once
// The registry documents of the local database: harvest registries with
// their trips, unloading tickets, container groups and boxes, driver and
// internal-movement registries, new drivers and parties and weight
// corrections. The operations are those of the family lists included here
// (see document_members.h); the rules of weighing-documents repository hold
// for them as well.

#include "domain/repository/documents/dreestr_members.h"
#include "domain/repository/documents/hreestr_members.h"
#include "domain/repository/documents/hreestr_reis_members.h"
#include "domain/repository/documents/new_records_members.h"

// clang-format off
#define VM_REGISTRY_DOCUMENT_MEMBERS(X) \
    VM_HREESTR_MEMBERS(X)               \
    VM_HREESTR_REIS_MEMBERS(X)          \
    VM_HREESTR_TICKET_MEMBERS(X)        \
    VM_HREESTR_CON_GROUP_MEMBERS(X)     \
    VM_HREESTR_BOX_MEMBERS(X)           \
    VM_DREESTR_MEMBERS(X)               \
    VM_IREESTR_MEMBERS(X)               \
    VM_NEW_RECORDS_MEMBERS(X)
// clang-format on

namespace vm {

class RegistryDocumentsRepository {
public:
    virtual ~RegistryDocumentsRepository() = default;

    VM_REGISTRY_DOCUMENT_MEMBERS(VM_DOC_PURE_VIRTUAL)
};

} // namespace vm
