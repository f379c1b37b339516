/*
 * Builds the copy and JSON code of the driver registry from its field list, and turns a registry
 * type into text.
 */
#include "domain/model/registry/dreestr_model.h"

#include "utils/json.h"

namespace vm {

VM_DEFINE_COPY_WITH(DreestrModel, VM_DREESTR_FIELDS)
VM_DEFINE_JSON(DreestrModel, VM_DREESTR_FIELDS)


QString DreestrModel::dreestrTypeToString(DreestrTypes type)
{
    // The text follows the numbering that index() gives, so renumbering the types would change it.
    return QString::number(type.index());
}

} // namespace vm
