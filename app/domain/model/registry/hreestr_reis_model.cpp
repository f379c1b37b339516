/*
 * Builds the copy and JSON code of a harvest trip from its field list.
 */
#include "domain/model/registry/hreestr_reis_model.h"

#include "utils/json.h"

namespace vm {

VM_DEFINE_COPY_WITH(HreestrReisModel, VM_HREESTR_REIS_FIELDS)
VM_DEFINE_JSON(HreestrReisModel, VM_HREESTR_REIS_FIELDS)

} // namespace vm
