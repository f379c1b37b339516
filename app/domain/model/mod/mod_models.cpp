/*
 * Compiles the copyWith bodies of the change-record models in one place, so the expanded code
 * stays out of their headers.
 */
#include "domain/model/mod/hreestr_reis_mod_dreestr_model.h"
#include "domain/model/mod/mod_doc_delete_model.h"
#include "domain/model/mod/mod_doc_update_model.h"
#include "domain/model/mod/mod_introduce_model.h"
#include "domain/model/mod/mod_repaid_vsd_model.h"
#include "domain/model/mod/mod_set_dreestr_models.h"

namespace vm {

// The list must be the one the struct was declared with, since the body names each field in both
// the model and its Patch.
VM_DEFINE_COPY_WITH(ModIntroduceModel, VM_MOD_INTRODUCE_FIELDS)
VM_DEFINE_COPY_WITH(ModDocUpdateModel, VM_MOD_DOC_UPDATE_FIELDS)
VM_DEFINE_COPY_WITH(ModDocDeleteModel, VM_MOD_DOC_DELETE_FIELDS)
VM_DEFINE_COPY_WITH(ModInmoveSetDreestrModel, VM_MOD_SET_DREESTR_FIELDS)
VM_DEFINE_COPY_WITH(ModProdIncomeSetDreestrModel, VM_MOD_SET_DREESTR_FIELDS)
VM_DEFINE_COPY_WITH(HreestrReisModDreestrModel, VM_HREESTR_REIS_MOD_DREESTR_FIELDS)
VM_DEFINE_COPY_WITH(ModRepaidVsdModel, VM_MOD_REPAID_VSD_FIELDS)

} // namespace vm
