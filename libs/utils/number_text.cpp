#include "utils/number_text.h"

#include <charconv>
#include <cmath>
#include <string>

namespace vm {

QString realToText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    if (value == 0)
        return std::signbit(value) ? QStringLiteral("-0.0") : QStringLiteral("0.0");

    // Shortest round-trip digits come from to_chars; the layout is ours.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    std::string sign;
    if (sci.front() == '-') {
        sign = "-";
        sci.erase(0, 1);
    }
    const auto ePos = sci.find('e');
    const int exponent = std::stoi(sci.substr(ePos + 1));
    std::string digits = sci.substr(0, ePos);
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    const int k = int(digits.size());
    const int n = exponent + 1;   // position of the point after the first digit

    std::string out;
    if (k <= n && n <= 21) {
        out = digits + std::string(size_t(n - k), '0') + ".0";
    } else if (0 < n && n <= 21) {
        out = digits.substr(0, size_t(n)) + "." + digits.substr(size_t(n));
    } else if (-6 < n && n <= 0) {
        out = "0." + std::string(size_t(-n), '0') + digits;
    } else {
        out = digits.substr(0, 1);
        if (k > 1)
            out += "." + digits.substr(1);
        out += (n - 1 >= 0 ? "e+" : "e-") + std::to_string(std::abs(n - 1));
    }
    return QString::fromLatin1(sign + out);
}

std::optional<double> parseReal(QStringView text)
{
    // Read in place: sums over long tables parse a text of every cell, most of them no number.
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // A number starts with a sign, a digit or a point, or is Infinity or NaN:
    // the texts of a table's cells that are words end here.
    const char16_t lead = t.front().unicode();
    if (!((lead >= u'0' && lead <= u'9') || lead == u'+' || lead == u'-' || lead == u'.' || lead == u'I' || lead == u'N'))
        return std::nullopt;
    const QStringView body = (t.front() == QLatin1Char('+') || t.front() == QLatin1Char('-')) ? t.mid(1) : t;
    const bool negative = t.front() == QLatin1Char('-');
    if (body == u"Infinity")
        return negative ? -INFINITY : INFINITY;
    if (body == u"NaN")
        return NAN;
    // Only [digits][.digits][e[+-]digits] with at least one mantissa digit.
    int i = 0, mantissaDigits = 0;
    auto digitsRun = [&] {
        int c = 0;
        while (i < body.size() && body[i].isDigit() && body[i].unicode() < 128) {
            ++i;
            ++c;
        }
        return c;
    };
    mantissaDigits += digitsRun();
    if (i < body.size() && body[i] == QLatin1Char('.')) {
        ++i;
        mantissaDigits += digitsRun();
    }
    if (mantissaDigits == 0)
        return std::nullopt;
    if (i < body.size() && (body[i] == QLatin1Char('e') || body[i] == QLatin1Char('E'))) {
        ++i;
        if (i < body.size() && (body[i] == QLatin1Char('+') || body[i] == QLatin1Char('-')))
            ++i;
        if (digitsRun() == 0)
            return std::nullopt;
    }
    if (i != body.size())
        return std::nullopt;
    const QByteArray ascii = t.toLatin1();
    const char *first = ascii.constData() + (ascii.front() == '+' ? 1 : 0);
    double v = 0;
    const auto res = std::from_chars(first, ascii.constData() + ascii.size(), v);
    if (res.ec == std::errc::result_out_of_range) {
        // from_chars refuses what strtod rounds: huge gives infinity, tiny gives zero.
        return std::strtod(ascii.constData(), nullptr);
    }
    if (res.ec != std::errc() || res.ptr != ascii.constData() + ascii.size())
        return std::nullopt;
    return v;
}

std::optional<qint64> parseInt(QStringView text)
{
    const std::string ascii = text.trimmed().toString().toStdString();
    if (ascii.empty())
        return std::nullopt;
    const char *first = ascii.data() + (ascii.front() == '+' ? 1 : 0);
    // from_chars takes a minus itself; a second sign after the first is no number.
    if (*first == '+' || *first == '\0' || (first != ascii.data() && *first == '-'))
        return std::nullopt;
    qint64 v = 0;
    const auto res = std::from_chars(first, ascii.data() + ascii.size(), v);
    if (res.ec != std::errc() || res.ptr != ascii.data() + ascii.size())
        return std::nullopt;
    return v;
}

QString zeroPadded(qint64 value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

} // namespace vm
