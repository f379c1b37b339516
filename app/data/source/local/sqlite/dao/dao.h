#pragma once
// The query object of one open database: every query of the local database
// is a member of one of its families. A family is a class constructed from
// the DaoCore (the database and the clock) and joins by becoming a base here,
// constructed in the member-initialiser list below.

#include "data/source/local/sqlite/dao/change_log_dao.h"
#include "data/source/local/sqlite/dao/dao_core.h"
#include "data/source/local/sqlite/dao/docnum_dao.h"
#include "data/source/local/sqlite/dao/documents/registry_documents_dao.h"
#include "data/source/local/sqlite/dao/documents/weighing_documents_dao.h"
#include "data/source/local/sqlite/dao/mod_records_dao.h"
#include "data/source/local/sqlite/dao/reference_data_dao.h"
#include "data/source/local/sqlite/dao/registry_link_dao.h"
#include "data/source/local/sqlite/dao/sending_queue_dao.h"

namespace vm {

class Dao final : public DaoCore,
                  public ChangeLogDao,
                  public SendingQueueDao,
                  public DocnumDao,
                  public ModRecordsDao,
                  public RegistryLinkDao,
                  public ReferenceDataDao,
                  public WeighingDocumentsDao,
                  public RegistryDocumentsDao {
public:
    Dao(db::Database &database, const Clock &clock)
        : DaoCore(database, clock),
          ChangeLogDao(core(*this)),
          SendingQueueDao(core(*this)),
          DocnumDao(core(*this)),
          ModRecordsDao(core(*this)),
          RegistryLinkDao(core(*this)),
          ReferenceDataDao(core(*this)),
          WeighingDocumentsDao(*this),
          RegistryDocumentsDao(*this)
    {
    }

    // Exists for the facade's interface; there is nothing in the query object to reload.
    void realoadSettings() {}

private:
    // The families hold the core, built first as the first base.
    static const DaoCore &core(const Dao &self) { return static_cast<const DaoCore &>(self); }
};

} // namespace vm
