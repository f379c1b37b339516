/*
 * Implements the byte's bit access, shifts and text forms, and a reader that folds a number of any
 * length to 8 bits. A shift leaves its operand alone and records the pushed-out bit in the new
 * byte, so carry() has to be read from the result.
 */
#include "utils/ubyte.h"


#include <stdexcept>

namespace vm {

// The constructor is constexpr, so these are set before any code runs and other files' static
// objects may use them.
const UByte UByte::x00{0};
const UByte UByte::x80{0x80};
const UByte UByte::xFF{0xFF};

bool UByte::operator[](int bit) const
{
    if (bit < 0 || bit > 7)
        throw std::out_of_range("RangeError (index): Invalid value: Not in inclusive range 0..7: " + std::to_string(bit));
    return (m_value >> bit) & 1;
}

UByte UByte::operator>>(int) const
{
    // 0x05 gives 0x02 with the carry set, as its bit 0 was 1.
    UByte result(m_value >> 1);
    result.m_carry = (m_value & 0x01) != 0;
    return result;
}

UByte UByte::operator<<(int) const
{
    // The shift is done in int and the constructor drops the ninth bit: 0x81 gives 0x102, kept as
    // 0x02 with the carry set.
    UByte result(m_value << 1);
    result.m_carry = (m_value & 0x80) != 0;
    return result;
}

QString UByte::toHexString() const
{
    static const char digits[] = "0123456789ABCDEF";
    const QChar text[3] = {u'x', QLatin1Char(digits[m_value >> 4]), QLatin1Char(digits[m_value & 0x0F])};
    return QString(text, 3);
}

QString UByte::toString() const { return QString::number(m_value); }

std::optional<UByte> UByte::tryParse(QStringView text, std::optional<int> radix)
{
    QStringView t = text.trimmed();
    bool negative = false;
    if (!t.isEmpty() && (t.front() == u'-' || t.front() == u'+')) {
        negative = t.front() == u'-';
        t = t.mid(1);
    }
    int base = radix.value_or(10);
    // The prefix is looked for after the sign, so "-0x10" reads as -16 and gives 240. With an
    // explicit radix of 16 the "x" is no digit and the text is refused.
    if (!radix && (t.startsWith(u"0x") || t.startsWith(u"0X"))) {
        base = 16;
        t = t.mid(2);
    }
    if (t.isEmpty() || base < 2 || base > 36)
        return std::nullopt;
    // Only the low 8 bits survive, so the digits are folded modulo 256 and
    // texts longer than any machine integer still read.
    unsigned low = 0;
    for (QChar c : t) {
        int digit = -1;
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (u >= u'a' && u <= u'z')
            digit = u - u'a' + 10;
        else if (u >= u'A' && u <= u'Z')
            digit = u - u'A' + 10;
        if (digit < 0 || digit >= base)
            return std::nullopt;
        // "300" folds as 3, 30, then 300 & 0xFF = 44, the same as reducing the whole number at the
        // end.
        low = (low * unsigned(base) + unsigned(digit)) & 0xFF;
    }
    return UByte(negative ? -qint64(low) : qint64(low));
}

QString bytesToHex(const QByteArray &bytes, QStringView separator)
{
    QString out;
    out.reserve(bytes.size() * (3 + separator.size()));
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (i > 0)
            out += separator;
        out += UByte(static_cast<quint8>(bytes[i])).toHexString();
    }
    return out;
}

} // namespace vm
