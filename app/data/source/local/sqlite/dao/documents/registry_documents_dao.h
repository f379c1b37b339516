/*
 * Joins eight query classes into one by multiple inheritance, so their methods can be called on a
 * single object. A method name declared in two of the bases would be ambiguous in an unqualified
 * call.
 */
#pragma once
// The registry-document families of the query object, one base each (see
// weighing_documents_dao.h).

#include "data/source/local/sqlite/dao/documents/dreestr_dao.h"
#include "data/source/local/sqlite/dao/documents/hreestr_dao.h"
#include "data/source/local/sqlite/dao/documents/hreestr_reis_dao.h"
#include "data/source/local/sqlite/dao/documents/new_records_dao.h"

namespace vm {

class RegistryDocumentsDao : public HreestrDao,
                             public HreestrReisDao,
                             public HreestrTicketDao,
                             public HreestrConGroupDao,
                             public HreestrBoxDao,
                             public DreestrDao,
                             public IreestrDao,
                             public NewRecordsDao {
public:
    // The bases all receive the same Dao. They are built in the order of the inheritance list,
    // which the initialisers follow; a new family belongs in both.
    explicit RegistryDocumentsDao(const Dao &dao)
        : HreestrDao(dao),
          HreestrReisDao(dao),
          HreestrTicketDao(dao),
          HreestrConGroupDao(dao),
          HreestrBoxDao(dao),
          DreestrDao(dao),
          IreestrDao(dao),
          NewRecordsDao(dao)
    {
    }
};

} // namespace vm
