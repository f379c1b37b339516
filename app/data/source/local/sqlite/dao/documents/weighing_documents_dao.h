#pragma once
// The weighing-document families of the query object, one base each. Every
// family reaches the others (and the service-table queries) through the
// whole query object it is given.

#include "data/source/local/sqlite/dao/documents/fgis_mercury_dao.h"
#include "data/source/local/sqlite/dao/documents/inmove_dao.h"
#include "data/source/local/sqlite/dao/documents/outcome_dao.h"
#include "data/source/local/sqlite/dao/documents/outcome_task_dao.h"
#include "data/source/local/sqlite/dao/documents/prod_income_dao.h"
#include "data/source/local/sqlite/dao/documents/tara_dao.h"
#include "data/source/local/sqlite/dao/documents/weight_allocation_dao.h"

namespace vm {

class WeighingDocumentsDao : public OutcomeDao,
                             public OutcomeTaskDao,
                             public FgisMercuryDao,
                             public InmoveDao,
                             public InmoveBoxDao,
                             public TaraDao,
                             public ProdIncomeDao,
                             public ProdincomeBoxDao,
                             public ProdOrderDao,
                             public WeightAllocationDao {
public:
    explicit WeighingDocumentsDao(const Dao &dao)
        : OutcomeDao(dao),
          OutcomeTaskDao(dao),
          FgisMercuryDao(dao),
          InmoveDao(dao),
          InmoveBoxDao(dao),
          TaraDao(dao),
          ProdIncomeDao(dao),
          ProdincomeBoxDao(dao),
          ProdOrderDao(dao),
          WeightAllocationDao(dao)
    {
    }
};

} // namespace vm
