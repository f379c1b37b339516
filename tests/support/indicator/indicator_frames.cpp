/*
 * Builds the bytes that pass between a weight indicator and its reader, chosen by protocolId.
 * requestRow() and initRow() give what the indicator receives, initAnswer() and weightFrame() what
 * it sends back or streams. No state is kept: a row follows from the setup alone, and a protocol
 * without such a row yields an empty array. The helpers at the top supply checksums, escaping and
 * padded number texts.
 */
#include "indicator/indicator_frames.h"

#include <QLocale>
#include <QString>

#include <cmath>
#include <cstring>

namespace vm::test::indicator_frames {
namespace {

// Bit by bit, most significant bit first, polynomial 0x69.
quint8 crcPoly69(const QByteArray &bytes)
{
    // The cast to quint8 drops the bit shifted out at the top. For the single byte 0x01, seven
    // shifts give 0x80 and the eighth gives 0x69.
    quint8 crc = 0;
    for (char c : bytes) {
        crc ^= quint8(c);
        for (int i = 0; i < 8; ++i)
            crc = (crc & 0x80) ? quint8((crc << 1) ^ 0x69) : quint8(crc << 1);
    }
    return crc;
}

// Dallas/Maxim 1-Wire, bit by bit.
quint8 crcMaxim(const QByteArray &bytes)
{
    quint8 crc = 0;
    for (char c : bytes) {
        quint8 b = quint8(c);
        for (int i = 0; i < 8; ++i) {
            // Read before the shift, which would lose the lowest bit. This variant takes the least
            // significant bit first; the single byte 0x01 gives 0x5E.
            const bool mix = (crc ^ b) & 1;
            crc >>= 1;
            if (mix)
                crc ^= 0x8C;
            b >>= 1;
        }
    }
    return crc;
}

quint8 crcXor(const QByteArray &bytes)
{
    quint8 crc = 0;
    for (char c : bytes)
        crc ^= quint8(c);
    return crc;
}

QByteArray stuffed(quint8 b)
{
    // 0xFF opens a row of protocol 3, 0x03 closes it and 0x10 marks an escape, so inside the data
    // each is sent as 0x10 and its complement: 0x03 becomes 0x10 0xFC.
    if (b == 0xFF || b == 0x03 || b == 0x10)
        return QByteArray(1, '\x10') + char(quint8(~b));
    return QByteArray(1, char(b));
}

// The weight right-aligned in `width` characters with `decimals` decimals.
QByteArray field(double weight, int width, int decimals)
{
    // The padding never cuts: a number longer than the width makes the field, and so the frame,
    // longer.
    return QString::number(weight, 'f', decimals).rightJustified(width, u' ').toLatin1();
}

// The fewest decimals that carry the weight; Tenso-M's status byte counts up to 7.
int decimalsOf(double weight)
{
    for (int d = 0; d < 7; ++d)
        if (std::abs(weight * std::pow(10, d) - std::round(weight * std::pow(10, d))) < 1e-9)
            return d;
    return 7;
}

QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out += char(v);
    return out;
}

} // namespace

bool isStream(int id) { return id == 2 || id == 4 || id == 6 || id == 10; }

QByteArray requestRow(const IndicatorSetup &s)
{
    switch (s.protocolId) {
    case 1: {
        QByteArray row = bytesOf({0xFF, s.adr, 0xC3});
        // The checksum leaves out the leading 0xFF. An unset srcIndex equals neither 0 nor 1, so
        // no checksum is added.
        if (s.srcIndex == 0)
            row += char(crcPoly69(bytesOf({s.adr, 0xC3})));
        return row + bytesOf({0xFF, 0xFF});
    }
    case 3: {
        QByteArray row = bytesOf({0xFF, (s.adr + 0x20) & 0xFF, (s.mainAdr + 0x20) & 0xFF, 0x2E, 0x02});
        if (s.srcIndex == 0)
            row += stuffed(crcMaxim(row));
        else if (s.srcIndex == 1)
            row += stuffed(crcXor(row));
        return row + '\x03';
    }
    case 5: return bytesOf({0x10});
    case 7: return QByteArray("{\"TargetID\":1}");
    // Two address digits: address 5 gives "D05KG" and the line end.
    case 8: return QByteArray("D") + QByteArray::number(s.adr).rightJustified(2, '0').left(2) + QByteArray("KG\r\n");
    case 9: return QByteArray("W") + char((s.adr + 0x30) & 0xFF) + QByteArray("GX");
    default: return {};
    }
}

QByteArray initRow(const IndicatorSetup &s)
{
    if (s.protocolId == 1) {
        QByteArray row = bytesOf({0xFF, s.adr, 0xA1});
        if (s.srcIndex == 0)
            row += char(crcPoly69(bytesOf({s.adr, 0xA1})));
        return row + bytesOf({0xFF, 0xFF});
    }
    if (s.protocolId == 4)
        return bytesOf({s.adr});
    return {};
}

QByteArray initAnswer(const IndicatorSetup &s)
{
    return s.protocolId == 1 ? bytesOf({0xFF, s.adr, 0xA1, 0x00, 0xFF, 0xFF}) : QByteArray();
}

QByteArray weightFrame(const IndicatorSetup &s)
{
    const double w = s.weight;
    switch (s.protocolId) {
    case 1: {
        const int d = decimalsOf(w);
        auto value = qint64(std::llround(std::abs(w) * std::pow(10, d)));
        QByteArray digits;
        for (int i = 0; i < 3; ++i) {
            // Two decimal digits to a byte, lowest pair first: 12.5 has d = 1 and value 125, sent
            // as 0x25 0x01 0x00. Three bytes hold six digits; higher ones are dropped.
            const int low = int(value % 10);
            value /= 10;
            const int high = int(value % 10);
            value /= 10;
            digits += char((high << 4) | low);
        }
        // The low bits count the decimals and the top bit is the sign: 0x01 for 12.5, 0x81 for
        // -12.5.
        const quint8 status = quint8(d | (w < 0 ? 0x80 : 0));
        QByteArray body = bytesOf({0xFF, s.adr, 0xC3}) + digits + char(status);
        if (s.srcIndex == 0) {
            const quint8 crc = crcPoly69(body.mid(1));
            // A last byte of 0xFF goes as the pair 0xFF 0xFE.
            body += crc == 0xFF ? bytesOf({0xFF, 0xFE}) : QByteArray(1, char(crc));
        }
        return body + bytesOf({0xFF, 0xFF});
    }
    case 3: {
        // Sent in tens, rounded: 30 becomes 3, so the data bytes are 0x00 0x03 and go out as 0x00
        // 0x10 0xFC. The checksum is taken over the unescaped bytes in data. The two addresses
        // stand in the opposite order to the request.
        const int units = int(std::lround(w / 10));
        const QByteArray header = bytesOf({0xFF, (s.mainAdr + 0x20) & 0xFF, (s.adr + 0x20) & 0xFF, 0x2E, 0x02, 0x00});
        const QByteArray data = header + char((units >> 8) & 0xFF) + char(units & 0xFF);
        QByteArray frame = header + stuffed(quint8((units >> 8) & 0xFF)) + stuffed(quint8(units & 0xFF));
        if (s.srcIndex == 0)
            frame += stuffed(crcMaxim(data));
        else if (s.srcIndex == 1)
            frame += stuffed(crcXor(data));
        return frame + '\x03';
    }
    case 4: return QByteArray("ST,GS,01,") + field(w, 8, 1) + QByteArray(" kg\r\n");
    case 8:
        // With a field of 8 characters the frames are 10, 18 and, by default, 9 + 8 + 5 = 22 bytes
        // long.
        if (s.ci200aFormat == 1)
            return field(w, 8, 1) + QByteArray("\r\n");
        if (s.ci200aFormat == 2)
            return QByteArray("ST,GS,") + field(w, 8, 1) + QByteArray("kg\r\n");
        return QByteArray("ST,GS,01,") + field(w, 8, 1) + QByteArray(" kg\r\n");
    case 5: {
        // 12.5 goes out as "=0012,50S"; the sign is not sent.
        QByteArray text = QString::number(std::abs(w), 'f', 2).rightJustified(7, u'0').toLatin1();
        text.replace('.', ',');
        return QByteArray("=") + text + QByteArray("S");
    }
    // A JSON number as written plainly, however many digits it has.
    case 7:
        return QByteArray("{\"TargetID\":1,\"DinWeight\":") + QString::number(w, 'f', QLocale::FloatingPointShortest).toLatin1()
            + QByteArray(",\"Stable\":1}");
    case 9: {
        const float f = float(w);
        quint32 bits;
        // Copies the float's bits; the shifts then send the lowest byte first on any host. 1.0
        // gives 00 00 80 3F.
        std::memcpy(&bits, &f, sizeof bits);
        return bytesOf({int(bits & 0xFF), int((bits >> 8) & 0xFF), int((bits >> 16) & 0xFF), int(bits >> 24)});
    }
    case 2: {
        // Sent back to front: 12.5 is "0012.500" and goes out as "005.2100=".
        QByteArray text = QString::number(w, 'f', 3).rightJustified(8, u'0').toLatin1();
        std::reverse(text.begin(), text.end());
        return text + '=';
    }
    case 6: return QByteArray("ww") + QString::number(w, 'f', 3).rightJustified(7, u'0').toLatin1() + QByteArray("kg\r\n");
    case 10:
        return QByteArray(1, char((s.adr + 128) & 0xFF)) + ' ' + field(w, 8, 1) + ' ' + (s.unstable ? '?' : ' ')
            + QByteArray("B  \r\n");
    default: return {};
    }
}

QByteArray garbage(const IndicatorSetup &)
{
    // The hex escape ends at "q", which is no hex digit, so these are five bytes.
    return QByteArray("\x01\x02\x7Fqq", 5);
}

} // namespace vm::test::indicator_frames
