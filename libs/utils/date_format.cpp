/*
 * Writes and reads dates by a letter pattern, and tries several known forms in turn for text of
 * unknown form. format and tryParse both step through the pattern with walkPattern, so a letter
 * has to be known to isPatternLetter and handled in both switches. Writing converts to local time
 * first; reading moves one position through the text and accepts the result only when the whole
 * text is used up.
 */
#include "utils/date_format.h"

#include "utils/ascii_digit.h"
#include "utils/number_text.h"
#include "utils/wall_clock.h"

#include <QDate>

namespace vm {
namespace {

bool isPatternLetter(char16_t c)
{
    return c == u'y' || c == u'M' || c == u'd' || c == u'H' || c == u'm' || c == u's' || c == u'S';
}

// Calls visit(letter, count) for each run of one pattern letter and
// visit(character, 0) for each literal character.
template <typename Visit>
void walkPattern(std::u16string_view pattern, Visit &&visit)
{
    // "dd.MM" gives visit('d', 2), visit('.', 0) and visit('M', 2). The visitor cannot stop the
    // walk.
    for (size_t i = 0; i < pattern.size();) {
        const char16_t c = pattern[i];
        size_t run = 1;
        if (isPatternLetter(c)) {
            while (i + run < pattern.size() && pattern[i + run] == c)
                ++run;
            visit(c, int(run));
        } else {
            visit(c, 0);
        }
        i += run;
    }
}

// zeroPadded(value, width) appended, without a text of its own for each
// field: a long list formats a date per row.
void appendPadded(QString &out, qint64 value, int width)
{
    // The digit loop below needs a value of zero or more, since the remainder of a negative number
    // is negative.
    if (value < 0) {
        out += zeroPadded(value, width);
        return;
    }
    char16_t digits[20];
    int n = 0;
    // Digits come out lowest first and are appended in reverse. The body runs once even for 0, so
    // 0 at width 2 becomes "00"; a number wider than the width keeps all its digits.
    do {
        digits[n++] = char16_t(u'0' + value % 10);
        value /= 10;
    } while (value > 0);
    for (int i = n; i < width; ++i)
        out += QLatin1Char('0');
    while (n > 0)
        out += QChar(digits[--n]);
}

} // namespace

QString DateFormat::pattern() const { return QString::fromUtf16(m_pattern.data(), qsizetype(m_pattern.size())); }

QString DateFormat::format(const DateTime &value) const
{
    const DateTime local = value.toLocal();
    const std::pair<QDate, QTime> wall = wallClockOf(local);
    const QDate date = wall.first;
    const QTime time = wall.second;
    // Six fraction digits, of which an S-run shows as many as it has letters
    // (zeros beyond the sixth).
    const int fraction = time.msec() * 1000 + local.microsecond();

    QString out;
    out.reserve(qsizetype(m_pattern.size()) + 4);
    walkPattern(m_pattern, [&](char16_t c, int count) {
        switch (c) {
        case u'y': appendPadded(out, date.year(), count); break;
        case u'M': appendPadded(out, date.month(), count); break;
        case u'd': appendPadded(out, date.day(), count); break;
        case u'H': appendPadded(out, time.hour(), count); break;
        case u'm': appendPadded(out, time.minute(), count); break;
        case u's': appendPadded(out, time.second(), count); break;
        case u'S': {
            // Picks digits from the highest down: 120456 microseconds under SSS gives 1, 2, 0.
            // After six letters scale reaches 0 and zeros follow.
            int scale = 100000;
            for (int i = 0; i < count; ++i, scale /= 10)
                out += QChar(char16_t(u'0' + (scale > 0 ? fraction / scale % 10 : 0)));
            break;
        }
        default: out += QChar(c); break;
        }
    });
    return out;
}

std::optional<DateTime> DateFormat::tryParse(QStringView text) const
{
    const QStringView input = text.trimmed();
    qsizetype at = 0;
    bool ok = true;
    // Fields the pattern lacks keep these values, so a date alone means midnight and a time alone
    // falls on 1 January 1970.
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0, fractionUs = 0;

    // Reads minDigits..maxDigits ASCII digits; the number and how many were read.
    auto readNumber = [&](int minDigits, int maxDigits, int *digits) {
        int value = 0, n = 0;
        // Stopping at maxDigits bounds the value, so it cannot overflow, and leaves further digits
        // for the next pattern item to match or reject.
        while (n < maxDigits && at < input.size() && isAsciiDigit(input[at])) {
            value = value * 10 + (input[at].unicode() - u'0');
            ++at;
            ++n;
        }
        if (n < minDigits)
            ok = false;
        if (digits)
            *digits = n;
        return value;
    };

    walkPattern(m_pattern, [&](char16_t c, int count) {
        // The walk goes on after a failure, so the remaining items are passed over here.
        if (!ok)
            return;
        switch (c) {
        case u'y': year = readNumber(4, 4, nullptr); break;
        // Two digits are allowed even for a single letter, and one is enough for two: "5.3.2024"
        // fits dd.MM.yyyy.
        case u'M': month = readNumber(1, std::max(count, 2), nullptr); break;
        case u'd': day = readNumber(1, std::max(count, 2), nullptr); break;
        case u'H': hour = readNumber(1, std::max(count, 2), nullptr); break;
        case u'm': minute = readNumber(1, std::max(count, 2), nullptr); break;
        case u's': second = readNumber(1, std::max(count, 2), nullptr); break;
        case u'S': {
            int digits = 0;
            int value = readNumber(1, std::min(count, 6), &digits);
            // Scales to microseconds by the digits actually read: "5" becomes 500000, "120"
            // becomes 120000.
            for (; digits < 6; ++digits)
                value *= 10;
            fractionUs = value;
            break;
        }
        default:
            if (at < input.size() && input[at] == QChar(c))
                ++at;
            else
                ok = false;
            break;
        }
    });

    // These checks must come before tryFromParts, which rolls excess fields over: 31.02.2024 would
    // turn into 2 March. No lower bounds are needed for the time, as readNumber takes no sign.
    if (!ok || at != input.size() || !QDate::isValid(year, month, day) || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    return DateTime::tryFromParts(year, month, day, hour, minute, second, fractionUs / 1000, fractionUs % 1000);
}

std::optional<DateTime> tryParseDateTimeFromFormat(const DateFormat &format, QStringView text)
{
    return format.tryParse(text);
}

std::optional<DateTime> tryParseDateTimeFromFormatters(QStringView text)
{
    // The order of attempts does not let a short form hide a longer one: each pattern must use up
    // the whole text, so kDateFormatter refuses a date followed by a time.
    if (auto iso = DateTime::parse(text))
        return iso;
    for (const DateFormat *format : {&kDateFullTimeFormatter, &kDateTimeFormatter, &kDateFormatter, &kTimeDateFormatter}) {
        if (auto parsed = format->tryParse(text))
            return parsed;
    }
    return std::nullopt;
}

namespace DateTimeOperations {

Duration toDurationTime(const DateTime &value)
{
    // Unlike format, this does not convert to local time first, so a UTC value gives its UTC time
    // of day. 14:07:09.9 gives 50829 seconds.
    const QTime time = wallClockOf(value).second;
    return std::chrono::hours(time.hour()) + std::chrono::minutes(time.minute()) + std::chrono::seconds(time.second());
}

} // namespace DateTimeOperations

} // namespace vm
