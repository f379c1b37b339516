// Byte-oriented request–answer protocols: Tenso-M and Metrabus.
#include "device_connection/errors.h"
#include "device_connection/protocol/crc8.h"
#include "device_connection/protocol/frame_text.h"
#include "device_connection/protocol/protocol_table.h"

#include <cmath>

namespace vm {
namespace {

using frame::requireAdr;

// Checked read: a frame cut short ends in DeviceError(range) instead of a read past its end.
quint8 at(const QByteArray &bytes, qsizetype i)
{
    frame::requireLength(bytes.size(), i + 1);
    return static_cast<quint8>(bytes[i]);
}

// Counterpart of requireAdr() for the second address, with its own message.
UByte requireMainAdr(const Options &o)
{
    if (!o.mainAdr)
        throw DConnectionError(device_messages::mainAdrRequired());
    return *o.mainAdr;
}

// Searches the "xC3x05..." text of the bytes; a byte starts every third character.
MaskSearch searchHex(const frame::Pattern &pattern, const QByteArray &bytes)
{
    const qsizetype at = pattern.lastMatchStart(bytesToHex(bytes));
    if (at < 0)
        return {-1, pattern.description()};
    // Turns a character position into a byte position: a match at character 6 starts at byte 2.
    return {at / 3, std::nullopt};
}

class TensoM final : public WeigherRDeviceProtocol {
public:
    TensoM() : WeigherRDeviceProtocol(1) {}

    std::optional<QByteArray> initRequestRow(const Options &o) const override { return row(o, 0xA1); }
    std::optional<QByteArray> weightRequestRow(const Options &o) const override { return row(o, 0xC3); }
    bool hasInitAnswer() const override { return true; }

    MaskSearch indexOfCustomDataMask(const Options &o, bool, const QByteArray &bytes) const override
    {
        // Three weight bytes, the status and (with the checksum) one more; the
        // last of them may come as the pair 0xFF 0xFE.
        const bool crc = o.srcIndex == 0;
        // Three pattern characters stand for one byte: 12 cover three weight bytes and the status,
        // 15 also the checksum. In the second branch the last byte is the pair, so the count is
        // three characters lower. Both branches must be followed by 0xFF 0xFF.
        const QString source = QStringLiteral("xC3(") + QStringLiteral(".{") + QString::number(crc ? 15 : 12)
            + QStringLiteral("}") + QStringLiteral("|") + QStringLiteral(".{") + QString::number(crc ? 12 : 9)
            + QStringLiteral("}xFFxFE") + QStringLiteral(")xFFxFF");
        return searchHex(frame::Pattern(source), bytes);
    }

    // Byte 0 is the command; bytes 1 to 3 hold two decimal digits each, lowest pair first. For 45
    // 23 01 with status 82 (hex) the sum is 45 + 2300 + 10000 = 12345, two decimals make it 123.45
    // and the top bit makes it negative.
    std::optional<double> parseFrame(const QByteArray &bytes, const Options &) const override
    {
        double value = 0;
        double scale = 1;
        for (int i = 1; i <= 3; ++i) {
            const quint8 b = at(bytes, i);
            value += (b & 0x0F) * scale + (b >> 4) * scale * 10;
            scale *= 100;
        }
        const quint8 status = at(bytes, 4);
        // The low three bits give the number of decimals, 0 to 7.
        value /= std::pow(10.0, status & 0x07);
        if (status & 0x80)
            value = -value;
        return value;
    }

protected:
    // Turns the first flag into checksum position 0. An absent flag counts as false, and the
    // second one has no meaning here.
    std::optional<int> oldSrcIndex(std::optional<bool> a, std::optional<bool>) const override
    {
        return a.value_or(false) ? std::optional(0) : std::nullopt;
    }

private:
    // For address 1, command 0xC3 and no checksum the row is FF 01 C3 FF FF.
    static QByteArray row(const Options &o, quint8 command)
    {
        const UByte adr = requireAdr(o);
        QByteArray body;
        body += static_cast<char>(adr.value());
        body += static_cast<char>(command);
        QByteArray out(1, '\xFF');
        out += body;
        // The checksum covers address and command but not the leading 0xFF. An unset srcIndex does
        // not equal 0, so none is added then.
        if (o.srcIndex == 0)
            out += CRC::crc8_px_101101001b_x69().compute(body);
        out += "\xFF\xFF";
        return out;
    }
};

// Byte stuffing: escape sequence and its plain byte, in the order they are undone.
const std::pair<QByteArray, char> kByteMask[] = {
    {QByteArray("\x10\x00", 2), '\xFF'},
    {QByteArray("\x10\xFC", 2), '\x03'},
    {QByteArray("\x10\xEF", 2), '\x10'},
};

class Metrabus final : public WeigherRDeviceProtocol {
public:
    Metrabus() : WeigherRDeviceProtocol(3) {}

    // Both addresses are sent raised by 0x20. Address 1, main address 0 and no checksum give FF 21
    // 20 2E 02 03.
    std::optional<QByteArray> weightRequestRow(const Options &o) const override
    {
        const UByte adr = requireAdr(o);
        const UByte mainAdr = requireMainAdr(o);
        QByteArray row;
        row += '\xFF';
        row += static_cast<char>((adr.value() + 0x20) & 0xFF);
        row += static_cast<char>((mainAdr.value() + 0x20) & 0xFF);
        row += '\x2E';
        row += '\x02';
        QByteArray crc;
        // Taken over all five bytes so far, the leading 0xFF included.
        if (o.srcIndex == 0)
            crc = CRC::crc8_X8_X5_X4_X0().compute(row);
        else if (o.srcIndex == 1)
            crc = CRC::crc8_XOR().compute(row);
        if (!crc.isEmpty()) {
            bool escaped = false;
            for (const auto &[escape, plain] : kByteMask) {
                // A checksum equal to one of the marker bytes goes out as its pair, 0x03 as 10 FC
                // for instance, so that 0x03 stays unique as the end of the row.
                if (crc[0] == plain) {
                    row += escape;
                    escaped = true;
                    break;
                }
            }
            if (!escaped)
                row += crc;
        }
        row += '\x03';
        return row;
    }

    // The answer names the main address first, the reverse of the request; the other address may
    // be any byte.
    MaskSearch indexOfCustomDataMask(const Options &o, bool, const QByteArray &bytes) const override
    {
        const UByte mainAdr = requireMainAdr(o);
        QStringList escapes;
        for (const auto &entry : kByteMask)
            escapes.append(bytesToHex(entry.first));
        const QString source = QStringLiteral("xFF") + UByte(mainAdr.value() + 0x20).toHexString()
            + QStringLiteral("x.{2}x2Ex02(") + escapes.join(u'|') + QStringLiteral("|.).+x03");
        return searchHex(frame::Pattern(source), bytes);
    }

    std::optional<double> parseFrame(const QByteArray &bytes, const Options &) const override
    {
        // The first 0x03 is the end, as one inside the data arrives escaped. A missing or leading
        // end mark is an error, not an empty reading.
        const qsizetype end = bytes.indexOf('\x03');
        if (end < 1)
            throw DeviceError(DeviceError::Kind::range,
                              QStringLiteral("Invalid value: Not in inclusive range 0..%1: %2").arg(bytes.size()).arg(end - 1));
        // Also drops the byte just before the end mark.
        QByteArray data = bytes.left(end - 1);
        // The pair for 0x10 has to be undone last. Undone first, 10 EF 00 would become 10 00 and
        // then wrongly 0xFF.
        for (const auto &[escape, plain] : kByteMask)
            data.replace(escape, QByteArray(1, plain));
        // Positions count in the unescaped data. High byte first, in steps of ten: 01 2C is 300,
        // so the weight is 3000.
        return (at(data, 6) * 256.0 + at(data, 7)) * 10;
    }

protected:
    // The first flag wins when both are set; the results are positions in the Metrabus checksum
    // names.
    std::optional<int> oldSrcIndex(std::optional<bool> a, std::optional<bool> b) const override
    {
        if (a.value_or(false))
            return 0;
        if (b.value_or(false))
            return 1;
        return std::nullopt;
    }
};

} // namespace

const WeigherRDeviceProtocol &protocol_table::tensoM()
{
    static const TensoM p;
    return p;
}

const WeigherRDeviceProtocol &protocol_table::metrabus()
{
    static const Metrabus p;
    return p;
}

} // namespace vm
