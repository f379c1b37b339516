#pragma once
// The one way the stores, loaders and the print service reach the local
// database. Operations are synchronous calls on the UI thread.
//
// The repository is the composition of its operation families, one interface
// header each, joined here as virtual bases so that an implementation of one
// family (for example the reference-data one) can be mixed into the SQLite
// facade and satisfy this interface:
//
//   DocChangeLogRepository      change log            doc_change_log_repository.h
//   SendingQueueRepository      sending queues        sending_queue_repository.h
//   DocnumRepository            document numbering    docnum_repository.h
//   ModRecordsRepository        modification records  mod_records_repository.h
//   RegistryLinkModRepository   registry links        registry_link_mod_repository.h
//   ReferenceDataRepository     reference data        reference_data_repository.h
//   WeighingDocumentsRepository weighing documents    documents/weighing_documents_repository.h
//   RegistryDocumentsRepository registry documents    documents/registry_documents_repository.h
//
// A family joins by adding `public virtual <Family>` below and its SQLite
// implementation as a base of WpCollectionsRepositorySqliteImpl
// (data/repository/collections/). The reference data joins this way:
// ReferenceDataRepository (reference_data_repository.h) goes in the list
// below, and its SQLite implementation, a class deriving `public virtual
// ReferenceDataRepository` that reaches the database through a pure virtual
// `Dao &dao()`, becomes a base of the facade, whose `dao()` hands out the
// query object of the open file. Its queries are a family of the query
// object Dao (data/source/local/sqlite/dao/dao.h), joined there the same way.

#include "domain/repository/doc_change_log_repository.h"
#include "domain/repository/docnum_repository.h"
#include "domain/repository/documents/registry_documents_repository.h"
#include "domain/repository/documents/weighing_documents_repository.h"
#include "domain/repository/mod_records_repository.h"
#include "domain/repository/reference_data_repository.h"
#include "domain/repository/registry_link_mod_repository.h"
#include "domain/repository/sending_queue_repository.h"

#include <functional>

namespace vm {

class WpCollectionsRepository : public virtual DocChangeLogRepository,
                                public virtual SendingQueueRepository,
                                public virtual DocnumRepository,
                                public virtual ModRecordsRepository,
                                public virtual RegistryLinkModRepository,
                                public virtual ReferenceDataRepository,
                                public virtual WeighingDocumentsRepository,
                                public virtual RegistryDocumentsRepository {
public:
    ~WpCollectionsRepository() override = default;

    // Opens the file of the path setting (lazily: the file is touched by the
    // first statement). Called once, before the repository is registered.
    virtual void init() = 0;
    // Start-up housekeeping: drops change-log entries older than the
    // configured age. Failures reach the caller.
    virtual void onLoad() = 0;
    // Called after every write of the global settings: reopens the database
    // when the path setting changed, and does nothing otherwise.
    virtual void realoadSettings() = 0;
    // Runs `work` (calls of this repository) as one transaction: all of its
    // writes stay, or none when it throws (the failure then reaches the
    // caller). The repository's own transactions inside become savepoints.
    virtual void runInTransaction(const std::function<void()> &work) = 0;
};

} // namespace vm
