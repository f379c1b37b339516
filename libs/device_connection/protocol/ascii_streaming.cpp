// The three ASCII stream modes: the indicator repeats its display as text.
#include "device_connection/errors.h"
#include "device_connection/protocol/frame_text.h"
#include "device_connection/protocol/protocol_table.h"

namespace vm {
namespace {

// One character per byte and one replacement per comma, so a position in the result is also a byte
// position. The mask searches below return it unchanged as the frame start.
QString commasToPoints(const QByteArray &bytes)
{
    QString text = frame::latin1Text(bytes);
    text.replace(u',', u'.');
    return text;
}

// The weight sent with its characters reversed and ended by "=".
class Mode0 final : public WeigherRDeviceProtocol {
public:
    // 2 is the id of this mode's row in kRows of protocol_table.cpp.
    Mode0() : WeigherRDeviceProtocol(2) {}

    // Takes the text between the last two "=" and turns it round: "=054.21=" gives the group
    // "054.21", then "12.450", hence 12.45. Bytes after the last "=" belong to an unfinished frame
    // and are ignored; with no "=" at all there is no reading.
    std::optional<double> parseFrame(const QByteArray &bytes, const Options &) const override
    {
        const QString text = commasToPoints(bytes);
        const qsizetype last = text.lastIndexOf(u'=');
        if (last < 0)
            return std::nullopt;
        // With a single "=" everything before it counts as the group.
        QString group = text.left(last);
        const qsizetype previous = group.lastIndexOf(u'=');
        if (previous >= 0)
            group = group.mid(previous + 1);
        std::reverse(group.begin(), group.end());
        return frame::strictNumber(group);
    }
};

// "ww012.345kg" / "wn...lb" frames.
class Mode1 final : public WeigherRDeviceProtocol {
public:
    Mode1() : WeigherRDeviceProtocol(6) {}

    // The pattern depends on no option, so it is compiled once. Lower-casing lets upper-case
    // frames match and keeps the positions, since Latin-1 letters stay one character long.
    MaskSearch indexOfCustomDataMask(const Options &, bool, const QByteArray &bytes) const override
    {
        // The first text is what a failure reports; the second, with JavaScript's extra blanks
        // added, is what is matched.
        static const frame::Pattern pattern(
            QStringLiteral("(ww|wn)([0-9\\,\\.\\s]{1,8})(kg|lb)"),
            QStringLiteral("(ww|wn)([0-9\\,\\.\\s") + frame::jsExtraSpaceClass() + QStringLiteral("]{1,8})(kg|lb)"));
        const qsizetype at = pattern.lastMatchStart(commasToPoints(bytes).toLower());
        if (at < 0)
            return {-1, pattern.description()};
        return {at, std::nullopt};
    }

    // Expects the frame at the very start, because the first two characters are skipped as its
    // letters. "ww012.345kg" has "kg" at 9, so seven characters from 2 give 12.345; "wn0022.046lb"
    // gives 22.046 / 2.2046 = 10.
    std::optional<double> parseFrame(const QByteArray &bytes, const Options &) const override
    {
        const QString text = commasToPoints(bytes).toLower();
        bool pounds = false;
        qsizetype unit = text.indexOf(QStringLiteral("kg"));
        if (unit < 0) {
            unit = text.indexOf(QStringLiteral("lb"));
            pounds = true;
        }
        if (unit < 0)
            return std::nullopt;
        // A unit nearer the start than 2 would make the length below negative, which mid() takes
        // as "up to the end".
        frame::requireLength(unit, 2);
        const double value = frame::strictNumber(text.mid(2, unit - 2).trimmed());
        return pounds ? value / 2.2046 : value;
    }
};

// The display copy of one indicator family: address character, a blank, the
// weight, a blank and four status characters, CR LF.
class Mode2 final : public WeigherRDeviceProtocol {
public:
    Mode2() : WeigherRDeviceProtocol(10) {}

    MaskSearch indexOfCustomDataMask(const Options &o, bool, const QByteArray &bytes) const override
    {
        // A missing address fails here with DeviceError(nullCheck), not with the DConnectionError
        // of requireAdr().
        if (!o.adr)
            throw DeviceError(DeviceError::Kind::nullCheck, QString());
        const QString start = escape(QChar(char16_t(o.adr->value() + 128)));
        // Built anew on each call because the address character is part of it: address 1 is looked
        // for as character 0x81.
        const frame::Pattern pattern(start + QStringLiteral("\\s(.{11,16})\\r\\n"),
                                     start + QStringLiteral("[\\s") + frame::jsExtraSpaceClass()
                                         + QStringLiteral("](.{11,16})\\r\\n"));
        const qsizetype at = pattern.lastMatchStart(commasToPoints(bytes));
        if (at < 0)
            return {-1, pattern.description()};
        return {at, std::nullopt};
    }

    // Counts the status characters back from CR LF, since the weight's width varies. In the block
    // "0012.345 !B00" of 13 characters, s0 is "!" at 9, s1 is "B" at 10, and the first 8
    // characters give 12.345.
    std::optional<double> parseFrame(const QByteArray &bytes, const Options &o) const override
    {
        const QString text = commasToPoints(bytes);
        const qsizetype end = text.indexOf(QStringLiteral("\r\n"));
        if (end < 0)
            throw DeviceError(DeviceError::Kind::argument, QString::fromUtf8("Не найден конец блока данных!"));
        frame::requireLength(end, 2);
        const QString block = text.mid(2, end - 2);
        // Four status characters and the blank before them must exist, or the indexes below would
        // be negative.
        frame::requireLength(block.size(), 5);
        const QChar s0 = block[block.size() - 4];
        const QChar s1 = block[block.size() - 3];
        const auto weight = frame::lenientNumber(block.left(block.size() - 5).trimmed());
        // A reading marked unstable passes only when the option lets it.
        const bool unstableAllowed = o.choiceAt(0).has_value();
        if (!unstableAllowed && s0 == u'?')
            return std::nullopt;
        // Only this mark lets the weight through. Its text was read leniently, so an unreadable
        // weight gives no reading instead of an exception.
        if (s1 == u'B' || s1 == u'b')
            return weight;
        return std::nullopt;
    }

private:
    static QString escape(QChar c)
    {
        static const QString special = QStringLiteral("[](){}*+?.\\^$|/-");
        return special.contains(c) ? QStringLiteral("\\") + c : QString(c);
    }
};

} // namespace

// The object is built on the first call, once even with several threads, and lives to the end of
// the program.
const WeigherRDeviceProtocol &protocol_table::asciiStreamingMode0()
{
    static const Mode0 p;
    return p;
}
const WeigherRDeviceProtocol &protocol_table::asciiStreamingMode1()
{
    static const Mode1 p;
    return p;
}
const WeigherRDeviceProtocol &protocol_table::asciiStreamingMode2()
{
    static const Mode2 p;
    return p;
}

} // namespace vm
