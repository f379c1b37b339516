/*
 * Computes three one-byte checksums behind one interface: a plain exclusive-or, a table-driven
 * reflected CRC and a bitwise CRC that takes the high bit first. The classes hold no state, so the
 * accessors of CRC hand out shared constant objects, each built on first use. Every register
 * starts at zero, so an empty message gives a zero byte.
 */
#include "device_connection/protocol/crc8.h"

#include "utils/ubyte.h"

#include <array>

namespace vm {
namespace {

class Crc8Xor final : public Crc8 {
public:
    QByteArray compute(const QByteArray &bytes) const override
    {
        quint8 sum = 0;
        for (char b : bytes)
            sum ^= static_cast<quint8>(b);
        return QByteArray(1, static_cast<char>(sum));
    }
};

// The reflected form of 0x31 is 0x8C; entry 1 is 0x5E, entry 255 is 0x35.
constexpr std::array<quint8, 256> maximTable()
{
    std::array<quint8, 256> table{};
    for (int i = 0; i < 256; ++i) {
        quint8 crc = static_cast<quint8>(i);
        // Low bit first: entry 1 runs through 0x8C, 0x46, 0x23, 0x9D, 0xC2, 0x61 and 0xBC to 0x5E.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<quint8>((crc >> 1) ^ 0x8C) : static_cast<quint8>(crc >> 1);
        table[i] = crc;
    }
    return table;
}
constexpr auto kMaximTable = maximTable();
static_assert(kMaximTable[1] == 0x5E && kMaximTable[2] == 0xBC && kMaximTable[255] == 0x35);

class Crc8Maxim final : public Crc8 {
public:
    // The register is as wide as a table index, so one lookup per byte replaces eight shifts.
    QByteArray compute(const QByteArray &bytes) const override
    {
        quint8 crc = 0;
        for (char b : bytes)
            crc = kMaximTable[crc ^ static_cast<quint8>(b)];
        return QByteArray(1, static_cast<char>(crc));
    }
};

// Augmented bitwise division: the message is followed by one zero byte, and
// the bit pushed out of the register decides whether the polynomial applies.
class Crc8Poly69 final : public Crc8 {
public:
    QByteArray compute(const QByteArray &bytes) const override
    {
        static const UByte poly(0x69);
        UByte reg = UByte::x00;
        QByteArray message = bytes;
        // Pushes the last eight message bits through the register; without it they would stay
        // undivided. The message 0x01 leaves 1 in the register, and the zero byte shifts it out,
        // giving 0x69.
        message.append('\0');
        for (char c : message) {
            const UByte b(static_cast<quint8>(c));
            for (int bit = 7; bit >= 0; --bit) {
                const UByte shifted = reg << 1;
                reg = b[bit] ? (shifted | UByte(1)) : shifted;
                if (shifted.carry())
                    reg = reg ^ poly;
            }
        }
        return QByteArray(1, static_cast<char>(reg.value()));
    }
};

} // namespace

const Crc8 &CRC::crc8_XOR()
{
    static const Crc8Xor crc;
    return crc;
}

const Crc8 &CRC::crc8_X8_X5_X4_X0()
{
    static const Crc8Maxim crc;
    return crc;
}

const Crc8 &CRC::crc8_px_101101001b_x69()
{
    static const Crc8Poly69 crc;
    return crc;
}

} // namespace vm
