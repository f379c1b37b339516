/*
 * Builds the copy and JSON code of the harvest registry from its field list.
 */
#include "domain/model/registry/hreestr_model.h"

#include "utils/json.h"

namespace vm {

VM_DEFINE_COPY_WITH(HreestrModel, VM_HREESTR_FIELDS)
VM_DEFINE_JSON(HreestrModel, VM_HREESTR_FIELDS)

} // namespace vm
