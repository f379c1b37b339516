#pragma once
// The facade's service-table families: change log, sending queues, document
// numbering, modification records and registry links. Each operation
// forwards to the query-object member of the same name and hands back its
// result or its failure unchanged; all of them are expanded from the
// families' operation lists (domain/repository/*_repository.h).

#include "domain/repository/doc_change_log_repository.h"
#include "domain/repository/docnum_repository.h"
#include "domain/repository/mod_records_repository.h"
#include "domain/repository/registry_link_mod_repository.h"
#include "domain/repository/sending_queue_repository.h"

// The facade's declaration of one operation.
#define VM_FORWARD_DECLARE(Result, name, params, args) Result name params override;

// The service-table families, one line each: a new family is a line here
// (its operation list) and its interface among the bases below.
#define VM_SERVICE_TABLE_OPERATIONS(X)                                                                                 \
    VM_DOC_CHANGE_LOG_OPERATIONS(X)                                                                                    \
    VM_SENDING_QUEUE_OPERATIONS(X)                                                                                     \
    VM_DOCNUM_OPERATIONS(X)                                                                                            \
    VM_MOD_RECORDS_OPERATIONS(X)                                                                                       \
    VM_REGISTRY_LINK_OPERATIONS(X)

namespace vm {

class Dao;

class ServiceTablesRepositorySqlite : public virtual DocChangeLogRepository,
                                      public virtual SendingQueueRepository,
                                      public virtual DocnumRepository,
                                      public virtual ModRecordsRepository,
                                      public virtual RegistryLinkModRepository {
public:
    VM_SERVICE_TABLE_OPERATIONS(VM_FORWARD_DECLARE)

protected:
    // The query object of the open database (the facade's).
    virtual Dao &dao() = 0;
};

} // namespace vm
