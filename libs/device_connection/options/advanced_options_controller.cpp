/*
 * Turns what is typed or tapped on the settings page into option values, and back into field text.
 * The constructor first makes the caller's list match the descriptions; from then on the methods
 * write straight into that list through a pointer. Typed text is meant to pass filterInput(),
 * which drops characters and cuts the length, and then setText(), which decides whether the rest
 * is a value. The caller's list must therefore outlive the controller and stay present.
 */
#include "device_connection/options/advanced_options_controller.h"

#include "utils/ascii_digit.h"

namespace vm {

namespace {

constexpr int kByteLimit = 2;
constexpr int kIntLimit = 10;
constexpr int kTextLimit = 1024;

// Lower-case digits are refused, so callers pass a character through upperHex() first.
bool isHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

QChar upperHex(QChar c)
{
    // Only a to f are raised; an "x" must stay lower-case because it marks the start of a blob
    // byte.
    return (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ? c.toUpper() : c;
}

// The bytes of a blob text; none when a part is not hexadecimal.
std::optional<QByteArray> blobBytes(const QString &text, bool *tooLong)
{
    // Each byte follows an "x": "x1Fx0A" splits into "", "1F" and "0A", and the part before the
    // first "x" is dropped.
    QStringList parts = text.split(QLatin1Char('x'));
    parts.removeFirst();
    *tooLong = false;
    QByteArray bytes;
    for (const QString &part : parts) {
        bool ok = false;
        const uint value = part.toUInt(&ok, 16);
        // A lone or trailing "x" gives an empty part, so "x1Fx" yields no bytes at all. A number
        // too large for uint fails here as well.
        if (!ok || part.isEmpty())
            return std::nullopt;
        // The length is tested, not the value: "001" is flagged although it is only 1.
        if (part.size() > 2)
            *tooLong = true;
        bytes.append(char(value & 0xFF));
    }
    return bytes;
}

} // namespace

AdvancedOptionsController::AdvancedOptionsController(AdvancedOptions descriptions,
                                                     std::optional<QList<AdvancedOption>> &values)
    : m_descriptions(std::move(descriptions)), m_values(&values)
{
    const int n = m_descriptions.count();
    // Without described types no list can fit, and the fresh options below are then all of the
    // String kind.
    bool fits = values.has_value() && int(values->size()) == n && m_descriptions.types;
    for (int i = 0; fits && i < n; ++i)
        fits = (*values)[i].type() == m_descriptions.types->at(i);
    if (!fits) {
        QList<AdvancedOption> fresh;
        for (int i = 0; i < n; ++i) {
            const AdvancedOptionTypes type =
                m_descriptions.types && i < m_descriptions.types->size() ? m_descriptions.types->at(i) : AdvancedOptionTypes::String;
            fresh.append(AdvancedOption::fromType(type));
        }
        // Written into the caller's own optional, so it holds a list from here on and the other
        // methods may dereference it unchecked.
        values = std::move(fresh);
    }
}

bool AdvancedOptionsController::isMissing(int i) const
{
    // A missing or shorter list of required flags means the option is not required.
    const bool required = m_descriptions.required && i < m_descriptions.required->size() && m_descriptions.required->at(i);
    return required && (**m_values)[i].isEmpty();
}

QString AdvancedOptionsController::initialText(const AdvancedOption &option)
{
    // The dereferences below rely on this check, since the getters return nothing for an empty
    // option.
    if (option.isEmpty())
        return {};
    // The value's own text, as it would be typed, not the option's stored form.
    switch (option.type()) {
    case AdvancedOptionTypes::Byte:
        return option.byteValue()->toHexString();
    case AdvancedOptionTypes::Blob:
        return bytesToHex(*option.blobValue());
    case AdvancedOptionTypes::Int:
        return QString::number(*option.intValue());
    case AdvancedOptionTypes::String:
        return option.stringValue().value_or(QString());
    case AdvancedOptionTypes::Choice:
        return {};
    }
    return {};
}

QString AdvancedOptionsController::filterInput(AdvancedOptionTypes type, const QString &typed)
{
    QString out;
    switch (type) {
    case AdvancedOptionTypes::Byte:
        for (QChar c : typed) {
            c = upperHex(c);
            if (isHexDigit(c))
                out.append(c);
        }
        // The cut comes after the filtering, so refused characters use up no room: "1g2f3" becomes
        // "12F3" and then "12".
        return out.left(kByteLimit);
    case AdvancedOptionTypes::Int:
        for (QChar c : typed) {
            // A "-" passes at any place; a text such as "1-2" is turned down later by setText(),
            // which empties the value.
            if (isAsciiDigit(c) || c == QLatin1Char('-'))
                out.append(c);
        }
        return out.left(kIntLimit);
    case AdvancedOptionTypes::Blob:
        for (QChar c : typed) {
            // "X" is lowered before the hexadecimal letters are raised, so "X1fz" becomes "x1F".
            if (c == QLatin1Char('X'))
                c = QLatin1Char('x');
            c = upperHex(c);
            if (c == QLatin1Char('x') || isHexDigit(c))
                out.append(c);
        }
        return out.left(kTextLimit);
    case AdvancedOptionTypes::String:
    case AdvancedOptionTypes::Choice:
        return typed.left(kTextLimit);
    }
    return typed;
}

void AdvancedOptionsController::setText(int i, const QString &text)
{
    AdvancedOption &option = (**m_values)[i];
    switch (option.type()) {
    case AdvancedOptionTypes::Byte: {
        bool ok = false;
        const uint value = text.toUInt(&ok, 16);
        // A byte above FF empties the value: 1FF is 511 and is not cut to FF as in a blob.
        option.setByte(ok && !text.isEmpty() && value <= 0xFF ? std::optional<UByte>(UByte(value)) : std::nullopt);
        break;
    }
    case AdvancedOptionTypes::Int: {
        bool ok = false;
        const qint64 value = text.toLongLong(&ok);
        option.setInt(ok ? std::optional<qint64>(value) : std::nullopt);
        break;
    }
    case AdvancedOptionTypes::String:
        option.setString(text.isEmpty() ? std::nullopt : std::optional<QString>(text));
        break;
    case AdvancedOptionTypes::Blob:
        setBlobText(i, text);
        break;
    // A choice has no text; tapChoice() is what changes it.
    case AdvancedOptionTypes::Choice:
        break;
    }
}

// Gives the same verdict as setBlobText() without touching an option. The two must stay in step.
bool AdvancedOptionsController::isValidBlobText(const QString &text)
{
    if (!text.contains(QLatin1Char('x')))
        return text.isEmpty();
    bool tooLong = false;
    return blobBytes(text, &tooLong).has_value() && !tooLong;
}

bool AdvancedOptionsController::setBlobText(int i, const QString &text)
{
    AdvancedOption &option = (**m_values)[i];
    // Nothing after an "x": no bytes, and only the empty text is valid.
    if (!text.contains(QLatin1Char('x'))) {
        option.setBlob(std::nullopt);
        return text.isEmpty();
    }
    // A part that is not hexadecimal empties the value; a part too long is
    // reported, but the byte it reads stays (1FF reads as FF).
    bool tooLong = false;
    const std::optional<QByteArray> bytes = blobBytes(text, &tooLong);
    option.setBlob(bytes);
    return bytes && !tooLong;
}

void AdvancedOptionsController::tapChoice(int i, int j)
{
    AdvancedOption &option = (**m_values)[i];
    // With 2 held, a tap on 2 empties the value and a tap on 3 stores 3. An empty option never
    // equals j, so the first tap chooses. An option of another kind makes choiceValue() throw.
    option.setChoice(option.choiceValue() == j ? std::nullopt : std::optional<int>(j));
}

} // namespace vm
