#pragma once
// The weighing documents of the local database: shipments and shipment
// orders, certificate records, internal movements, production receipts with
// their boxes, production orders and the tare journal. The operations are
// those of the family lists included here (see document_members.h).
//
// Reads never leave out documents marked deleted; callers filter. A
// document the server knows is never deleted by the user: it is marked
// deleted and a delete record carries the removal to the server. Each single
// add, update and removal is all or nothing: the row, its queue entry or
// modification records and any weight spread are written together.

#include "domain/repository/documents/fgis_mercury_members.h"
#include "domain/repository/documents/inmove_members.h"
#include "domain/repository/documents/outcome_members.h"
#include "domain/repository/documents/outcome_task_members.h"
#include "domain/repository/documents/prod_income_members.h"
#include "domain/repository/documents/tara_members.h"

// clang-format off
#define VM_WEIGHING_DOCUMENT_MEMBERS(X) \
    VM_OUTCOME_MEMBERS(X)               \
    VM_OUTCOME_TASK_MEMBERS(X)          \
    VM_FGIS_MERCURY_MEMBERS(X)          \
    VM_INMOVE_MEMBERS(X)                \
    VM_INMOVE_BOX_MEMBERS(X)            \
    VM_TARA_MEMBERS(X)                  \
    VM_PROD_INCOME_MEMBERS(X)           \
    VM_PRODINCOME_BOX_MEMBERS(X)        \
    VM_PROD_ORDER_MEMBERS(X)
// clang-format on

namespace vm {

class WeighingDocumentsRepository {
public:
    virtual ~WeighingDocumentsRepository() = default;

    VM_WEIGHING_DOCUMENT_MEMBERS(VM_DOC_PURE_VIRTUAL)
};

} // namespace vm
