#pragma once

#include <QByteArray>

namespace vm {

// One CRC-8 variant of the scale protocols. compute() gives a one-byte row.
class Crc8 {
public:
    virtual ~Crc8() = default;
    virtual QByteArray compute(const QByteArray &bytes) const = 0;
};

// The three shared variants.
struct CRC final {
    // Exclusive-or of all bytes (0 for none).
    static const Crc8 &crc8_XOR();
    // CRC-8/MAXIM-DOW: x^8+x^5+x^4+1, reflected, init 0, no final xor.
    static const Crc8 &crc8_X8_X5_X4_X0();
    // x^8+x^6+x^5+x^3+1 (0x69), MSB first, init 0, no reflection, no final xor.
    static const Crc8 &crc8_px_101101001b_x69();
};

} // namespace vm
