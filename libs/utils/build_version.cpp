/*
 * Converts version text to its parts and back. Parsing runs left to right: takeUntil consumes
 * major, minor and patch, then the remainder is split into build and type. A part that fails
 * throws, so no half-filled version is returned.
 */
#include "utils/build_version.h"

#include "utils/exceptions.h"
#include "utils/number_text.h"

#include <limits>

namespace vm {

const BuildVersion kAppBuildVersion{QStringLiteral("b"), 0, 10, 24, 124};

namespace {

int toInt(QStringView text)
{
    // The range is checked before narrowing, so an oversized number throws instead of wrapping.
    const auto value = parseInt(text);
    if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
        throw FormatException();
    return int(*value);
}

// The integer before the next separator; rest becomes what follows it.
int takeUntil(QStringView &rest, QChar separator)
{
    const qsizetype at = rest.indexOf(separator);
    if (at < 0)
        throw FormatException();
    const int value = toInt(rest.left(at));
    rest = rest.mid(at + 1);
    return value;
}

} // namespace

BuildVersion BuildVersion::parse(QStringView text)
{
    BuildVersion v;
    QStringView rest = text;
    v.major = takeUntil(rest, QLatin1Char('.'));
    v.minor = takeUntil(rest, QLatin1Char('.'));
    v.patch = takeUntil(rest, QLatin1Char('+'));
    // For "0.10.24+124-b" the rest is "124-b" and dash is 3, giving build 124 and type "b".
    const qsizetype dash = rest.indexOf(QLatin1Char('-'));
    // A dash in front is the sign of the build number, not a type separator.
    if (dash <= 0) {
        v.build = toInt(rest);
        v.type = QStringLiteral("a");
    } else {
        v.build = toInt(rest.left(dash));
        v.type = rest.mid(dash + 1).toString();
    }
    return v;
}

QString BuildVersion::toStringWithoutAType() const
{
    return QString::number(major) + QLatin1Char('.') + QString::number(minor) + QLatin1Char('.')
           + QString::number(patch) + QLatin1Char('+') + QString::number(build);
}

// The type is always written, so "1.2.3+4" parsed and printed becomes "1.2.3+4-a".
QString BuildVersion::toString() const { return toStringWithoutAType() + QLatin1Char('-') + type; }

} // namespace vm
