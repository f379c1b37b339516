/*
 * Gives YAML nodes a type from the way they are written. Each typed view first asks whether the
 * scalar is plain, then matches its characters against the core schema forms; a view that does not
 * fit gives no value instead of throwing. Only parse() lets a syntax error out.
 */
#include "data/repository/settings/yaml_values.h"

#include <QRegularExpression>

namespace vm::yaml {
namespace {

// yaml-cpp tags quoted and block scalars "!", which is how '5' in quotes stays a text while a
// plain 5 is a number.
bool isPlain(const YAML::Node &node)
{
    return node.IsScalar() && node.Tag() != "!";
}

QString scalarText(const YAML::Node &node)
{
    return QString::fromStdString(node.Scalar());
}

bool plainIsNull(const QString &s)
{
    return s.isEmpty() || s == QLatin1String("~") || s == QLatin1String("null") || s == QLatin1String("Null")
        || s == QLatin1String("NULL");
}

std::optional<bool> plainBool(const QString &s)
{
    if (s == QLatin1String("true") || s == QLatin1String("True") || s == QLatin1String("TRUE"))
        return true;
    if (s == QLatin1String("false") || s == QLatin1String("False") || s == QLatin1String("FALSE"))
        return false;
    return std::nullopt;
}

// 0x1F gives 31 and 0o17 gives 15, but 017 is decimal 17. Decimal digits beyond the 64-bit range
// give no integer, and text() refuses them too because they match the real pattern.
std::optional<qint64> plainInt(const QString &s)
{
    bool ok = false;
    qint64 v = 0;
    static const QRegularExpression dec(QStringLiteral("^[-+]?[0-9]+$"));
    static const QRegularExpression oct(QStringLiteral("^0o[0-7]+$"));
    static const QRegularExpression hex(QStringLiteral("^0x[0-9a-fA-F]+$"));
    if (dec.match(s).hasMatch())
        v = s.toLongLong(&ok, 10);
    else if (oct.match(s).hasMatch())
        v = s.mid(2).toLongLong(&ok, 8);
    else if (hex.match(s).hasMatch())
        v = s.mid(2).toLongLong(&ok, 16);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

bool plainIsReal(const QString &s)
{
    static const QRegularExpression real(
        QStringLiteral("^([-+]?(\\.[0-9]+|[0-9]+(\\.[0-9]*)?)([eE][-+]?[0-9]+)?|[-+]?\\.(inf|Inf|INF)|\\.(nan|NaN|NAN))$"));
    return real.match(s).hasMatch();
}

} // namespace

YAML::Node parse(const QString &text)
{
    return YAML::Load(text.toStdString());
}

bool isNull(const YAML::Node &node)
{
    return !node.IsDefined() || node.IsNull() || (isPlain(node) && plainIsNull(scalarText(node)));
}

std::optional<QString> text(const YAML::Node &node)
{
    if (!node.IsDefined() || !node.IsScalar())
        return std::nullopt;
    const QString s = scalarText(node);
    if (!isPlain(node))
        return s;
    // The optionals are tested for holding a value, not for the value itself, so a plain false or
    // 0 is also refused as a text.
    if (plainIsNull(s) || plainBool(s) || plainInt(s) || plainIsReal(s))
        return std::nullopt;
    return s;
}

std::optional<qint64> integer(const YAML::Node &node)
{
    return node.IsDefined() && isPlain(node) ? plainInt(scalarText(node)) : std::nullopt;
}

std::optional<bool> boolean(const YAML::Node &node)
{
    return node.IsDefined() && isPlain(node) ? plainBool(scalarText(node)) : std::nullopt;
}

std::map<qint64, YAML::Node> intKeyed(const YAML::Node &node)
{
    std::map<qint64, YAML::Node> out;
    if (!node.IsDefined() || !node.IsMap())
        return out;
    for (const auto &entry : node) {
        // emplace keeps the first entry when two keys have the same number, as 1 and 0x1 do; a
        // quoted '1' is no integer key and is skipped.
        if (const auto k = integer(entry.first))
            out.emplace(*k, entry.second);
    }
    return out;
}

} // namespace vm::yaml
