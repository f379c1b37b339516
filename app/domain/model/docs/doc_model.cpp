/*
 * Writes an input type as its code in text; empty stays empty, since "0" would mean manual.
 */
#include "domain/model/docs/doc_model.h"

namespace vm {

std::optional<QString> DocModel::inputTypeToString(std::optional<InputType> type)
{
    if (!type)
        return std::nullopt;
    return QString::number(type->value());
}

} // namespace vm
