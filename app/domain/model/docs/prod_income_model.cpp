/*
 * Generates the copy-with and JSON code for receipts and their boxes; production orders get
 * neither.
 */
#include "domain/model/docs/prod_income_model.h"

#include "utils/json.h"

namespace vm {

VM_DEFINE_COPY_WITH(ProdIncomeModel, VM_PROD_INCOME_FIELDS)
VM_DEFINE_JSON(ProdIncomeModel, VM_PROD_INCOME_FIELDS)

VM_DEFINE_COPY_WITH(ProdincomeBoxModel, VM_PRODINCOME_BOX_FIELDS)
VM_DEFINE_JSON(ProdincomeBoxModel, VM_PRODINCOME_BOX_FIELDS)

} // namespace vm
