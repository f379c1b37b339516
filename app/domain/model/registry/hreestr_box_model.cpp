/*
 * Builds the copy and JSON code of a trip's box from the field list in its header.
 */
#include "domain/model/registry/hreestr_box_model.h"

#include "utils/json.h"

namespace vm {

VM_DEFINE_COPY_WITH(HreestrBoxModel, VM_HREESTR_BOX_FIELDS)
VM_DEFINE_JSON(HreestrBoxModel, VM_HREESTR_BOX_FIELDS)

} // namespace vm
