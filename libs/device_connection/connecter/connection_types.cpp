/*
 * Converts connection kinds and serial line speeds to and from the numbers and texts that stand
 * for them, the speeds through one table.
 */
#include "device_connection/connecter/connection_types.h"

#include <array>

namespace vm {

const ConnectionTypes ConnectionTypes::serial{0};
const ConnectionTypes ConnectionTypes::tcp{1};

ConnectionTypes ConnectionTypes::fromIndex(int index) { return index == 1 ? tcp : serial; }

QString ConnectionTypes::labelKey() const { return QStringLiteral("wConnectionType_") + QString::number(m_index); }

namespace {
struct Rate {
    BaudRate rate;
    int bits;
    const char *name;
};
// Rows must keep the order of the BaudRate enumerators, because bitsPerSecond() and toString() use
// the enum's value as the index: cbr9600 is 2 and reads the third row. A new speed needs both an
// enumerator and a row.
constexpr std::array<Rate, 6> kRates{{
    {BaudRate::cbr2400, 2400, "cbr2400"},
    {BaudRate::cbr4800, 4800, "cbr4800"},
    {BaudRate::cbr9600, 9600, "cbr9600"},
    {BaudRate::cbr19200, 19200, "cbr19200"},
    {BaudRate::cbr38400, 38400, "cbr38400"},
    {BaudRate::cbr57600, 57600, "cbr57600"},
}};
} // namespace

int bitsPerSecond(BaudRate rate) { return kRates[static_cast<size_t>(rate)].bits; }

std::optional<BaudRate> baudRateFromBits(int bits)
{
    for (const Rate &r : kRates)
        if (r.bits == bits)
            return r.rate;
    return std::nullopt;
}

QString toString(BaudRate rate)
{
    return QStringLiteral("BaudRate.") + QLatin1String(kRates[static_cast<size_t>(rate)].name);
}

} // namespace vm
