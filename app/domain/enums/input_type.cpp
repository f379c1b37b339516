#include "domain/enums/input_type.h"

namespace vm {

std::optional<InputType> InputType::fromIndex(std::optional<qint64> code)
{
    if (!code)
        return std::nullopt;
    return *code == automatic.m_value ? automatic : manual;
}

QString InputType::code() const
{
    return m_value == automatic.m_value ? QStringLiteral("automatic") : QStringLiteral("manual");
}

} // namespace vm
