#pragma once

#include <QByteArray>
#include <QHashFunctions>
#include <QString>
#include <QStringView>

#include <optional>

namespace vm {

// An unsigned 8-bit value as the scale protocols use it: request rows,
// answer frames, checksums, device addresses and the byte log's "xFF" text.
// A value object: every operator gives a new byte; only setValue() changes one.
class UByte final {
public:
    constexpr UByte() = default;
    // Keeps the low 8 bits in two's complement: -1 gives 255, 300 gives 44.
    constexpr explicit UByte(qint64 value) : m_value(static_cast<quint8>(value & 0xFF)) {}

    static const UByte x00;
    static const UByte x80;
    static const UByte xFF;

    constexpr int value() const { return m_value; }
    constexpr void setValue(qint64 value) { m_value = static_cast<quint8>(value & 0xFF); }
    // The bit that the shift which made this byte pushed out.
    constexpr bool carry() const { return m_carry; }

    // Bit n, 0 the least significant; throws std::out_of_range outside 0..7.
    bool operator[](int bit) const;

    constexpr UByte operator&(UByte other) const { return UByte(m_value & other.m_value); }
    constexpr UByte operator|(UByte other) const { return UByte(m_value | other.m_value); }
    constexpr UByte operator^(UByte other) const { return UByte(m_value ^ other.m_value); }
    // Shifts by one bit whatever the count: the CRC routine shifts bit by bit
    // and reads the pushed-out bit from carry().
    UByte operator>>(int ignoredCount) const;
    UByte operator<<(int ignoredCount) const;

    constexpr bool operator==(UByte other) const { return m_value == other.m_value; }

    // "x" and two upper-case hexadecimal digits: 5 -> "x05", 171 -> "xAB".
    QString toHexString() const;
    // The value in decimal.
    QString toString() const;

    // Reads an integer (surrounding blanks and a sign allowed) and keeps its low
    // 8 bits; without a radix "0x..." is hexadecimal and anything else decimal.
    static std::optional<UByte> tryParse(QStringView text, std::optional<int> radix = std::nullopt);

private:
    quint8 m_value = 0;
    bool m_carry = false;
};

inline size_t qHash(UByte b, size_t seed = 0) noexcept { return ::qHash(b.value(), seed); }

// Hexadecimal text of a byte row, each byte as UByte::toHexString, joined by
// the separator: {0xC3, 0x05} -> "xC3x05" or "xC3, x05".
QString bytesToHex(const QByteArray &bytes, QStringView separator = {});

} // namespace vm
