/*
 * Generates the registry's copyWith and JSON code from its field list.
 */
#include "domain/model/registry/ireestr_model.h"

#include "utils/json.h"

namespace vm {

VM_DEFINE_COPY_WITH(IreestrModel, VM_IREESTR_FIELDS)
VM_DEFINE_JSON(IreestrModel, VM_IREESTR_FIELDS)

} // namespace vm
