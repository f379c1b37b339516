/*
 * Reads input-type codes leniently: an unknown code such as 7 becomes manual, while a missing one
 * stays apart as empty.
 */
#include "domain/enums/input_type.h"

namespace vm {

VM_CODED_ENUM_VALUES(InputType, VM_INPUT_TYPES)

std::optional<InputType> InputType::fromIndex(std::optional<qint64> code)
{
    if (!code)
        return std::nullopt;
    return fromCodeOr(*code, manual);
}

QString InputType::code() const
{
    return *this == automatic ? QStringLiteral("automatic") : QStringLiteral("manual");
}

} // namespace vm
