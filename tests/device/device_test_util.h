#pragma once

#include "device_connection/options/options.h"

#include <QByteArray>

#include <initializer_list>

namespace vm::test {

inline QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out += static_cast<char>(v);
    return out;
}

// Options with a device address (and more) set, as a settings page would.
inline Options optionsWith(std::optional<int> adr, std::optional<int> srcIndex = std::nullopt,
                           std::optional<int> mainAdr = std::nullopt)
{
    Options o;
    if (adr)
        o.adr = UByte(*adr);
    if (mainAdr)
        o.mainAdr = UByte(*mainAdr);
    o.srcIndex = srcIndex;
    return o;
}

// Choice options, one per entry; none leaves the option empty.
inline QList<AdvancedOption> choices(std::initializer_list<std::optional<int>> values)
{
    QList<AdvancedOption> out;
    for (const auto &v : values) {
        auto option = AdvancedOption::fromType(AdvancedOptionTypes::Choice);
        option.setChoice(v);
        out.append(option);
    }
    return out;
}

} // namespace vm::test
