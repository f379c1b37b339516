/*
 * Expands both field lists into the copy and JSON code, so a field added to a list needs no edit
 * here.
 */
#include "domain/model/docs/inmove_model.h"

#include "utils/json.h"

namespace vm {

VM_DEFINE_COPY_WITH(InmoveModel, VM_INMOVE_FIELDS)
VM_DEFINE_JSON(InmoveModel, VM_INMOVE_FIELDS)

VM_DEFINE_COPY_WITH(InmoveBoxModel, VM_INMOVE_BOX_FIELDS)
VM_DEFINE_JSON(InmoveBoxModel, VM_INMOVE_BOX_FIELDS)

} // namespace vm
