// Request–answer and stream protocols whose frames are mostly ASCII text:
// Cas, CI-200A, 6.43, Nais and VAD.
#include "device_connection/errors.h"
#include "device_connection/protocol/frame_text.h"
#include "device_connection/protocol/protocol_table.h"

#include <cmath>
#include <cstring>

namespace vm {
namespace {

using frame::latin1Text;
using frame::requireAdr;

// A mask of `length` wildcards with the given bytes fixed.
DataMask makeMask(int length, std::initializer_list<std::pair<int, quint8>> fixed)
{
    DataMask mask(length);
    // Positions must lie below `length`.
    for (const auto &[pos, byte] : fixed)
        mask[pos] = UByte(byte);
    return mask;
}

// Shared by Cas and by answer format 0 of Ci200a. The weight field takes positions 9 to 16, just
// before the fixed blank at 17.
const DataMask &mask22()
{
    static const DataMask m = makeMask(22, {{2, ','}, {5, ','}, {8, ','}, {17, ' '}, {20, '\r'}, {21, '\n'}});
    return m;
}

class Cas final : public WeigherRDeviceProtocol {
public:
    Cas() : WeigherRDeviceProtocol(4) {}

    // The whole request is the address byte itself.
    std::optional<QByteArray> initRequestRow(const Options &o) const override
    {
        return QByteArray(1, static_cast<char>(requireAdr(o).value()));
    }
    std::optional<DataMask> weightDataMask(const Options &) const override { return mask22(); }

    // Finds the last full frame itself, so older frames or a cut-off one may stand around it. In
    // "ST,GS,01, 0012.34 kg" with CR LF, the eight characters from 9 give 12.34.
    std::optional<double> parseFrame(const QByteArray &bytes, const Options &) const override
    {
        const qsizetype at = frame::lastFindMask(bytes, mask22());
        if (at < 0)
            return std::nullopt;
        // Dropping other characters first lets a sign stand apart from its digits: "-  12.34" is
        // read as -12.34.
        return frame::lenientNumber(frame::numberChars(latin1Text(bytes.mid(at, 22)).mid(9, 8)));
    }
};

class Ci200a final : public WeigherRDeviceProtocol {
public:
    Ci200a() : WeigherRDeviceProtocol(8) {}

    std::optional<QByteArray> weightRequestRow(const Options &o) const override
    {
        const int adr = requireAdr(o).value();
        // The command needs two digits, so address 5 is sent as "D05KG" and 12 as "D12KG".
        const QByteArray digits = adr < 10 ? QByteArray("0") + QByteArray::number(adr) : QByteArray::number(adr).left(2);
        return QByteArray("D") + digits + QByteArray("KG\r\n");
    }

    // The mask follows the chosen answer format. Since format() rejects other positions, the
    // default branch is taken only when nothing is chosen, and its single wildcard fits any byte.
    std::optional<DataMask> weightDataMask(const Options &o) const override
    {
        static const DataMask m10 = makeMask(10, {{8, '\r'}, {9, '\n'}});
        static const DataMask m18 = makeMask(18, {{2, ','}, {5, ','}, {16, '\r'}, {17, '\n'}});
        static const DataMask any = makeMask(1, {});
        switch (format(o)) {
        case 0: return mask22();
        case 1: return m10;
        case 2: return m18;
        default: return any;
        }
    }

    std::optional<double> parseFrame(const QByteArray &bytes, const Options &o) const override
    {
        // Start of the eight-character weight field for the 22, 10 and 18 byte answers.
        static constexpr int kFieldStart[] = {9, 0, 6};
        const int f = format(o);
        if (f < 0)
            return std::nullopt;
        const QString text = latin1Text(bytes);
        // Unlike Cas there is no search: the answer has to start at byte 0. Format 2 needs at
        // least 6 + 8 = 14 bytes.
        frame::requireLength(text.size(), kFieldStart[f] + 8);
        return frame::strictNumber(frame::numberChars(text.mid(kFieldStart[f], 8)));
    }

private:
    // The chosen answer format, -1 when none is chosen (or the options have no list).
    static int format(const Options &o)
    {
        const auto choice = o.choiceAt(0);
        if (!choice)
            return -1;
        // Keeps the result usable as an index into kFieldStart.
        if (*choice < 0 || *choice > 2)
            throw DeviceError(DeviceError::Kind::range,
                              QStringLiteral("Invalid value: Not in inclusive range 0..2: %1").arg(*choice));
        return *choice;
    }
};

class P6_43 final : public WeigherRDeviceProtocol {
public:
    P6_43() : WeigherRDeviceProtocol(5) {}

    // A fixed byte; this protocol uses no address.
    std::optional<QByteArray> weightRequestRow(const Options &) const override { return QByteArray(1, '\x10'); }
    std::optional<DataMask> weightDataMask(const Options &) const override { return DataMask(); }

    std::optional<double> parseFrame(const QByteArray &bytes, const Options &) const override
    {
        // "=", seven characters, then the status byte, which must be there.
        const qsizetype eq = bytes.lastIndexOf('=');
        // Takes the last "=" only when nine bytes are there: the sign itself, seven characters and
        // the status. Otherwise the frame is incomplete and gives no reading.
        if (eq < 0 || bytes.size() - eq < 9)
            return std::nullopt;
        QString text;
        // Blanks and other padding are dropped, as they would break the strict reading below.
        // "0012,50" becomes "0012.50", hence 12.5.
        for (char c : bytes.mid(eq + 1, 7))
            if (c == ',' || c == '.' || (c >= '0' && c <= '9'))
                text += QLatin1Char(c);
        const qsizetype comma = text.indexOf(u',');
        if (comma >= 0)
            text[comma] = u'.';
        return frame::strictNumber(text);
    }
};

class Nais final : public WeigherRDeviceProtocol {
public:
    Nais() : WeigherRDeviceProtocol(9) {}

    std::optional<QByteArray> weightRequestRow(const Options &o) const override
    {
        QByteArray row("W");
        // The address is sent as a character: 5 gives "W5GX".
        row += static_cast<char>((requireAdr(o).value() + 0x30) & 0xFF);
        row += "GX";
        return row;
    }

    std::optional<double> parseFrame(const QByteArray &bytes, const Options &o) const override
    {
        frame::requireLength(bytes.size(), 4);
        // Lowest byte first, assembled by shifts so that the host's byte order does not matter.
        // The bytes 00 00 48 41 give 0x41480000, which is 12.5 as a float.
        const quint32 bits = quint32(quint8(bytes[0])) | quint32(quint8(bytes[1])) << 8
            | quint32(quint8(bytes[2])) << 16 | quint32(quint8(bytes[3])) << 24;
        float f;
        // Copying the bits is the defined way to view them as a float; a pointer cast would break
        // the aliasing rules.
        std::memcpy(&f, &bits, sizeof f);
        double value = f;
        // Captioned "*1000", "*100", "*10", but the indicator family adds them.
        static constexpr double kCorrection[] = {1000.0, 100.0, 10.0};
        // A missing or unknown choice adds nothing, where Ci200a throws for an unknown one.
        if (const auto c = o.choiceAt(1); c && *c >= 0 && *c <= 2)
            value += kCorrection[*c];
        // Rounds up, not to the nearest: 12.5 with correction choice 2 is 22.5 and becomes 23,
        // while -12.5 alone becomes -12.
        if (o.choiceAt(0) == 0)
            value = std::ceil(value);
        return value;
    }
};

class Vad final : public WeigherRDeviceProtocol {
public:
    Vad() : WeigherRDeviceProtocol(7) {}

    std::optional<QByteArray> weightRequestRow(const Options &) const override
    {
        return QByteArray("{\"TargetID\":1}");
    }

    std::optional<double> parseFrame(const QByteArray &bytes, const Options &) const override
    {
        const QString text = latin1Text(bytes);
        // Searches for the key as text instead of parsing JSON, so surrounding bytes do no harm
        // and the last occurrence counts.
        const qsizetype key = text.lastIndexOf(QStringLiteral("\"DinWeight\""));
        if (key < 0)
            return std::nullopt;
        const qsizetype colon = text.indexOf(u':', key);
        const qsizetype comma = colon < 0 ? -1 : text.indexOf(u',', colon + 1);
        // The number must be closed by a comma. Without one it may be cut short, so this throws
        // instead of returning a part of it.
        if (comma < 0)
            throw DeviceError(DeviceError::Kind::range,
                              QStringLiteral("Invalid value: Not in inclusive range 0..%1: -1").arg(text.size()));
        QString value = text.mid(colon + 1, comma - colon - 1);
        value.replace(u',', u'.');
        // Text that is not a number gives no reading, unlike a missing comma.
        return frame::lenientNumber(value);
    }
};

} // namespace

const WeigherRDeviceProtocol &protocol_table::cas()
{
    static const Cas p;
    return p;
}
const WeigherRDeviceProtocol &protocol_table::ci200a()
{
    static const Ci200a p;
    return p;
}
const WeigherRDeviceProtocol &protocol_table::p6_43()
{
    static const P6_43 p;
    return p;
}
const WeigherRDeviceProtocol &protocol_table::nais()
{
    static const Nais p;
    return p;
}
const WeigherRDeviceProtocol &protocol_table::vad()
{
    static const Vad p;
    return p;
}

} // namespace vm
