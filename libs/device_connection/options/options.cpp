/*
 * Reads and writes the settings text of a device line. The outer form is a JSON object; its
 * advancedOptions entry is one string of comma-joined pieces, each a URL-encoded JSON object with
 * a kind "t" and a value "v". Options::parse() splits and decodes the pieces and gives each to
 * AdvancedOption::parse(), while the two toString() methods go the opposite way. Text that cannot
 * be read as JSON raises FormatException, and a value of the wrong type or range raises
 * DeviceError. Both directions must change together, or saved settings no longer read back.
 */
#include "device_connection/options/options.h"

#include "device_connection/errors.h"
#include "utils/json.h"
#include "utils/number_text.h"

#include <cstdint>
#include <limits>

namespace vm {
namespace {

using Kind = DeviceError::Kind;

// The JSON library's own exception is neither a DeviceException nor a FormatException, so it is
// translated here to count as the exception kind.
Json parseJson(const QString &text)
{
    try {
        return Json::parse(text.toStdString());
    } catch (const Json::exception &e) {
        throw FormatException(QString::fromUtf8(e.what()));
    }
}

// Never returns, which lets callers use the iterator they have just checked without a further
// branch.
[[noreturn]] void typeError(const char *key, const char *expected, const Json &value)
{
    throw DeviceError(Kind::type, QStringLiteral("type '%1' is not a subtype of type '%2' in '%3'")
                                      .arg(QString::fromUtf8(value.type_name()), QLatin1String(expected),
                                           QLatin1String(key)));
}

std::optional<QString> optionalString(const Json &obj, const char *key)
{
    const auto it = obj.find(key);
    // An absent key and an explicit null mean the same: no value.
    if (it == obj.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        typeError(key, "String?", *it);
    return QString::fromStdString(it->get<std::string>());
}

std::optional<qint64> optionalInt(const Json &obj, const char *key)
{
    const auto it = obj.find(key);
    if (it == obj.end() || it->is_null())
        return std::nullopt;
    // A number written as 5.0 is a float to the JSON library and is refused.
    if (!it->is_number_integer())
        typeError(key, "int?", *it);
    return it->get<qint64>();
}

// Cuts the leading character that toHexString() puts before the digits, because the addresses are
// stored as digits alone.
QString twoHex(UByte b) { return b.toHexString().mid(1); }

// Times are milliseconds that the timers take as an int; a larger number is
// a bad value like any other (and would overflow on the way to microseconds).
std::optional<qint64> optionalIntWithin(const Json &obj, const char *key, qint64 limit)
{
    const std::optional<qint64> value = optionalInt(obj, key);
    // A number beyond 64 bits reads as a wrapped one; the text tells.
    const auto it = obj.find(key);
    // For example 18446744073709551615 would arrive as -1 and pass the range test below.
    const bool wrapped = it != obj.end() && it->is_number_unsigned()
        && it->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max());
    // The range is symmetric, so negative numbers pass here. The message quotes the JSON text,
    // since the value itself may have wrapped.
    if (value && (wrapped || *value > limit || *value < -limit))
        throw DeviceError(Kind::range, QStringLiteral("Invalid value: Not in inclusive range %1..%2: %3")
                                           .arg(-limit)
                                           .arg(limit)
                                           .arg(QString::fromStdString(it->dump())));
    return value;
}

constexpr qint64 kMaxInt = std::numeric_limits<int>::max();

} // namespace

// ---- URL query component ----

QString encodeQueryComponent(const QString &text)
{
    // Works on UTF-8 bytes, so one letter may give several escapes: "é" becomes "%C3%A9". A comma
    // becomes "%2C", which is why encoded pieces can be joined with plain commas.
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    for (const char c : text.toUtf8()) {
        // As a signed char, a byte from 0x80 up could be negative and give a wrong index into the
        // hex table.
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' || u == '.'
            || u == '_' || u == '~') {
            out += QLatin1Char(c);
        } else if (u == ' ') {
            out += u'+';
        } else {
            out += u'%';
            out += QLatin1Char(hex[u >> 4]);
            out += QLatin1Char(hex[u & 0x0F]);
        }
    }
    return out;
}

QString decodeQueryComponent(const QString &text)
{
    // Bytes are gathered first and read as UTF-8 only at the end, because a single letter may be
    // spread over several escapes.
    QByteArray bytes;
    const QByteArray in = text.toUtf8();
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c == '+') {
            bytes += ' ';
        } else if (c == '%') {
            // The digits are checked by hand because toInt() also takes a sign, so "%+1" would
            // otherwise pass.
            const auto hexDigit = [](char h) {
                return (h >= '0' && h <= '9') || (h >= 'a' && h <= 'f') || (h >= 'A' && h <= 'F');
            };
            // Both digits must exist: a text that ends in "%" or "%4" is refused before anything
            // is read past its end.
            if (i + 2 >= in.size() || !hexDigit(in[i + 1]) || !hexDigit(in[i + 2]))
                throw FormatException(QStringLiteral("Invalid URL encoding: ") + text);
            bytes += static_cast<char>(in.mid(i + 1, 2).toInt(nullptr, 16));
            // Skips the two digits; the loop's own step moves past the "%".
            i += 2;
        } else {
            bytes += c;
        }
    }
    return QString::fromUtf8(bytes);
}

// ---- AdvancedOption ----

AdvancedOption AdvancedOption::fromType(AdvancedOptionTypes type) { return AdvancedOption(type); }

AdvancedOption AdvancedOption::parse(const QString &text)
{
    const Json obj = parseJson(text);
    if (!obj.is_object())
        typeError("option", "Map<String, dynamic>", obj);
    // The kind is stored as the enumerator's number, so reordering the enumerators would change
    // the meaning of saved settings.
    const auto t = obj.find("t");
    if (t == obj.end() || !t->is_number_integer())
        typeError("t", "int", t == obj.end() ? Json() : *t);
    const qint64 position = t->get<qint64>();
    // Must come before the cast below, which would accept any number.
    if (position < 0 || position > 4)
        throw DeviceError(Kind::range, QStringLiteral("Invalid value: Not in inclusive range 0..4: %1").arg(position));
    AdvancedOption option(static_cast<AdvancedOptionTypes>(position));
    const auto v = obj.find("v");
    // The value must be a string for every kind, numbers included; an option without a value still
    // has "v".
    if (v == obj.end() || !v->is_string())
        typeError("v", "String", v == obj.end() ? Json() : *v);
    option.setFromString(QString::fromStdString(v->get<std::string>()));
    return option;
}

void AdvancedOption::setFromString(const QString &valueText)
{
    // Cleared first, so a text that cannot be read as a byte, integer or choice leaves the option
    // empty. That is also how the stored word "null" reads back.
    m_value = std::monostate{};
    switch (m_type) {
    case AdvancedOptionTypes::Byte: {
        QStringView digits(valueText);
        // The "x" is optional: "x1F" and "1F" give the same byte.
        if (digits.startsWith(u'x'))
            digits = digits.mid(1);
        if (auto b = UByte::tryParse(digits, 16))
            m_value = *b;
        break;
    }
    case AdvancedOptionTypes::Int:
    case AdvancedOptionTypes::Choice:
        if (auto i = parseInt(valueText))
            m_value = *i;
        break;
    case AdvancedOptionTypes::String:
        // A broken escape in the text throws FormatException out of here, after the old value is
        // already gone.
        if (!valueText.isEmpty())
            m_value = decodeQueryComponent(valueText);
        break;
    case AdvancedOptionTypes::Blob: {
        if (valueText.isEmpty())
            break;
        const QStringList parts = valueText.split(u'x');
        QByteArray bytes;
        // Starts at 1 because the first part is whatever precedes the first "x". A bad part throws
        // here, whereas the settings page's editor just empties the value.
        for (qsizetype i = 1; i < parts.size(); ++i) {
            const auto b = UByte::tryParse(parts[i], 16);
            if (!b)
                throw FormatException(QStringLiteral("Invalid radix-16 number: \"%1\"").arg(parts[i]));
            bytes += static_cast<char>(b->value());
        }
        // A text that holds no byte ("", "abc") is no value, as setBlob has
        // it and as the text form writes it; an empty blob would not read back.
        if (!bytes.isEmpty())
            m_value = bytes;
        break;
    }
    }
}

QString AdvancedOption::toString() const
{
    // The number-like kinds write the word null inside the quotes when empty, and texts and blobs
    // write nothing between them; setFromString() takes both as no value.
    static const QString null = QStringLiteral("null");
    QString v;
    switch (m_type) {
    case AdvancedOptionTypes::Byte: v = isEmpty() ? null : std::get<UByte>(m_value).toHexString(); break;
    case AdvancedOptionTypes::Int:
    case AdvancedOptionTypes::Choice: v = isEmpty() ? null : QString::number(std::get<qint64>(m_value)); break;
    case AdvancedOptionTypes::String: v = isEmpty() ? QString() : encodeQueryComponent(std::get<QString>(m_value)); break;
    case AdvancedOptionTypes::Blob: v = isEmpty() ? QString() : bytesToHex(std::get<QByteArray>(m_value)); break;
    }
    // The value needs no JSON escaping: a quote or backslash in a text has already become %22 or
    // %5C.
    return QStringLiteral("{\"t\":") + QString::number(t()) + QStringLiteral(",\"v\":\"") + v + QStringLiteral("\"}");
}

// Int and Choice both keep a qint64, so the variant alone could not tell them apart. The getters
// and setters call this before they touch the value, and a mismatch throws with the value
// unchanged.
void AdvancedOption::require(AdvancedOptionTypes type) const
{
    if (m_type != type)
        throw DeviceError(Kind::type, QStringLiteral("advanced option of kind %1 read as kind %2")
                                          .arg(t()).arg(static_cast<int>(type)));
}

std::optional<UByte> AdvancedOption::byteValue() const
{
    require(AdvancedOptionTypes::Byte);
    return isEmpty() ? std::nullopt : std::optional(std::get<UByte>(m_value));
}
std::optional<qint64> AdvancedOption::intValue() const
{
    require(AdvancedOptionTypes::Int);
    return isEmpty() ? std::nullopt : std::optional(std::get<qint64>(m_value));
}
std::optional<QString> AdvancedOption::stringValue() const
{
    require(AdvancedOptionTypes::String);
    return isEmpty() ? std::nullopt : std::optional(std::get<QString>(m_value));
}
std::optional<QByteArray> AdvancedOption::blobValue() const
{
    require(AdvancedOptionTypes::Blob);
    return isEmpty() ? std::nullopt : std::optional(std::get<QByteArray>(m_value));
}
std::optional<int> AdvancedOption::choiceValue() const
{
    require(AdvancedOptionTypes::Choice);
    return isEmpty() ? std::nullopt : std::optional(int(std::get<qint64>(m_value)));
}

void AdvancedOption::setByte(std::optional<UByte> v)
{
    require(AdvancedOptionTypes::Byte);
    // The cast to void gives both branches of the conditional the same type.
    v ? void(m_value = *v) : clear();
}
void AdvancedOption::setInt(std::optional<qint64> v)
{
    require(AdvancedOptionTypes::Int);
    v ? void(m_value = *v) : clear();
}
void AdvancedOption::setString(std::optional<QString> v)
{
    require(AdvancedOptionTypes::String);
    // An empty text is written as "" and reads back as no value.
    v && !v->isEmpty() ? void(m_value = *v) : clear();
}
void AdvancedOption::setBlob(std::optional<QByteArray> v)
{
    require(AdvancedOptionTypes::Blob);
    // An empty blob counts as no value, in line with setFromString().
    v && !v->isEmpty() ? void(m_value = *v) : clear();
}
void AdvancedOption::setChoice(std::optional<int> v)
{
    require(AdvancedOptionTypes::Choice);
    // Widened to qint64, the alternative that choiceValue() and toString() take out of the
    // variant.
    v ? void(m_value = qint64(*v)) : clear();
}

// ---- Options ----

Options Options::emptyTextDefaults()
{
    // Applies to an empty text only; a JSON text without readTimerTime keeps the member's own
    // default.
    Options o;
    o.readTimerTime = std::chrono::milliseconds(500);
    return o;
}

Options Options::parse(const QString &text)
{
    if (text.isEmpty())
        return emptyTextDefaults();
    const Json obj = parseJson(text);
    if (!obj.is_object())
        typeError("options", "Map<String, dynamic>", obj);

    // Starts from the defaults, and keys that are absent or null leave them in place.
    Options o;
    // A string that is no hexadecimal byte leaves the address empty instead of failing; a value
    // that is not a string throws.
    if (auto s = optionalString(obj, "adr"))
        o.adr = UByte::tryParse(*s, 16);
    if (auto s = optionalString(obj, "mainAdr"))
        o.mainAdr = UByte::tryParse(*s, 16);
    if (auto ms = optionalIntWithin(obj, "responseTime", kMaxInt))
        o.responseTime = std::chrono::milliseconds(*ms);
    // A read timer of 0 or less would spin the worker: it keeps the default.
    if (auto ms = optionalIntWithin(obj, "readTimerTime", kMaxInt); ms && *ms > 0)
        o.readTimerTime = std::chrono::milliseconds(*ms);
    if (auto i = optionalIntWithin(obj, "srcIndex", kMaxInt))
        o.srcIndex = int(*i);

    const auto adv = obj.find("advancedOptions");
    // Unlike the keys above, this one must be present, if only as an empty string.
    if (adv == obj.end() || !adv->is_string())
        typeError("advancedOptions", "String", adv == obj.end() ? Json() : *adv);
    const QString joined = QString::fromStdString(adv->get<std::string>());
    // An empty string leaves the list absent, not present and empty.
    if (!joined.isEmpty()) {
        QList<AdvancedOption> list;
        // Splitting before decoding is what keeps commas within a text apart from the separators.
        // A text "a,b" is stored as "a%2Cb" in its option and as "a%252Cb" in the joined string;
        // the decoding here undoes one layer and setFromString() the other.
        for (const QString &piece : joined.split(u','))
            list.append(AdvancedOption::parse(decodeQueryComponent(piece)));
        o.advancedOptions = std::move(list);
    }
    return o;
}

QString Options::toString() const
{
    const auto addr = [](const std::optional<UByte> &b) {
        // The quotes belong to the value, so an absent address is a JSON null and not the string
        // "null".
        return b ? QStringLiteral("\"") + twoHex(*b) + QStringLiteral("\"") : QStringLiteral("null");
    };
    // An absent list and an empty one both give "", and both read back as absent.
    QStringList pieces;
    if (advancedOptions)
        for (const AdvancedOption &a : *advancedOptions)
            pieces.append(encodeQueryComponent(a.toString()));
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    // The JSON is put together by hand, which works because the pieces are URL-encoded and hold no
    // quotes. Fractions of a millisecond are dropped.
    return QStringLiteral("{\"adr\":") + addr(adr) + QStringLiteral(",\"mainAdr\":") + addr(mainAdr)
        + QStringLiteral(",\"responseTime\":") + QString::number(duration_cast<milliseconds>(responseTime).count())
        + QStringLiteral(",\"readTimerTime\":") + QString::number(duration_cast<milliseconds>(readTimerTime).count())
        + QStringLiteral(",\"srcIndex\":") + (srcIndex ? QString::number(*srcIndex) : QStringLiteral("null"))
        + QStringLiteral(",\"advancedOptions\":\"") + pieces.join(u',') + QStringLiteral("\"}");
}

const AdvancedOption *Options::advancedAt(int index) const
{
    // An index outside the list, or no list at all, is an ordinary case answered with null.
    if (!advancedOptions || index < 0 || index >= advancedOptions->size())
        return nullptr;
    // Points into the list held by this object, so it must not be kept after the list changes or
    // the object is gone.
    return &advancedOptions->at(index);
}

std::optional<int> Options::choiceAt(int index) const
{
    const AdvancedOption *option = advancedAt(index);
    // The kind is tested first because choiceValue() throws on another kind; here such an option
    // simply counts as no choice.
    return option && option->type() == AdvancedOptionTypes::Choice ? option->choiceValue() : std::nullopt;
}

} // namespace vm
