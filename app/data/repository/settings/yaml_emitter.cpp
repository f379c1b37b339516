/*
 * Builds block-style YAML by appending to one string; the current indentation is the only other
 * state. A caller writes key() first, which stops after the colon. Then comes either one value
 * call, which adds the blank, the value and the line end, or beginMap(), which sets later keys two
 * columns further in until endMap(). Texts pass through quoted(), which picks the quoting by the
 * characters they hold.
 */
#include "data/repository/settings/yaml_emitter.h"

#include <QStringList>

namespace vm {
namespace {

// A key must start with a letter or an underscore to stay unquoted, so a text key such as 12 is
// quoted and does not read back as an integer.
bool isPlainKey(const QString &key)
{
    if (key.isEmpty() || !(key[0].isLetter() || key[0] == u'_'))
        return false;
    for (QChar c : key) {
        if (!(c.isLetterOrNumber() || c == u'_'))
            return false;
    }
    return key != QLatin1String("true") && key != QLatin1String("false") && key != QLatin1String("null");
}

// Characters a quoted or literal scalar cannot carry as they are: YAML would
// fold or reject them. Such texts get escapes in double quotes.
bool needsEscapes(const QString &value)
{
    for (QChar c : value) {
        const char16_t u = c.unicode();
        if (u == u'\n' || u == u'\t')
            continue;
        if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0) || u == 0xFEFF || u == 0xFFFE || u == 0xFFFF)
            return true;
    }
    return false;
}

QString doubleQuoted(const QString &value, bool escapeControls)
{
    QString out = QStringLiteral("\"");
    for (QChar c : value) {
        const char16_t u = c.unicode();
        if (u == u'\\')
            out += QStringLiteral("\\\\");
        else if (u == u'"')
            out += QStringLiteral("\\\"");
        else if (escapeControls && u == u'\n')
            out += QStringLiteral("\\n");
        else if (escapeControls && u == u'\r')
            out += QStringLiteral("\\r");
        else if (escapeControls && u != u'\t'
                 && (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0) || u == 0xFEFF || u == 0xFFFE || u == 0xFFFF))
            out += QStringLiteral("\\u%1").arg(uint(u), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out + u'"';
}

// The text a, break, b ends without a break and gets "|-"; a with one break gets "|"; a with two
// breaks gets "|+" and one empty line, which the line end added by scalar() completes.
QString literalBlock(const QString &value, int indent)
{
    QStringList lines = value.split(u'\n');
    if (value.endsWith(u'\n'))
        lines.removeLast();   // the last break is carried by the chomping indicator
    int trailing = 0;
    for (qsizetype i = value.size() - 1; i >= 0 && value[i] == u'\n'; --i)
        ++trailing;
    // A text of line breaks alone needs "|+" even for a single break: without content, "|" would
    // drop it.
    const bool hasContent = trailing < value.size();
    // "|-" strips the last break, "|" keeps one, "|+" keeps them all.
    QString header = QStringLiteral("|");
    for (const QString &line : lines) {
        if (!line.isEmpty()) {
            // A YAML reader takes the indentation from the first non-empty line, so leading blanks
            // there would be lost; the 2 states the width that pad adds below.
            if (line.startsWith(u' '))
                header += u'2';   // content starting with blanks needs its indentation stated
            break;
        }
    }
    if (trailing == 0)
        header += u'-';
    else if (trailing > 1 || !hasContent)
        header += u'+';
    const QString pad(indent + 2, u' ');
    QString out = header + u'\n';
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines[i].isEmpty())
            out += pad + lines[i];
        if (i + 1 < lines.size())
            out += u'\n';
    }
    return out;   // the caller ends the last line
}

} // namespace

QString YamlEmitter::quoted(const QString &value, int indent)
{
    // Controls, a carriage return among them, are tested before line breaks because a literal
    // block has no escapes; a text with both becomes one double-quoted line.
    if (needsEscapes(value))
        return doubleQuoted(value, true);
    if (value.contains(u'\n'))
        return literalBlock(value, indent);
    if (value.contains(u'\''))
        return doubleQuoted(value, false);
    return u'\'' + value + u'\'';
}

YamlEmitter &YamlEmitter::key(qint64 key)
{
    m_out += QString(m_indent, u' ') + QString::number(key) + u':';
    return *this;
}

YamlEmitter &YamlEmitter::key(const QString &key)
{
    m_out += QString(m_indent, u' ') + (isPlainKey(key) ? key : quoted(key, m_indent)) + u':';
    return *this;
}

void YamlEmitter::scalar(const QString &plain)
{
    m_out += u' ' + plain + u'\n';
}

void YamlEmitter::text(const QString &value)
{
    scalar(quoted(value, m_indent));
}

void YamlEmitter::integer(qint64 value)
{
    scalar(QString::number(value));
}

void YamlEmitter::boolean(bool value)
{
    scalar(value ? QStringLiteral("true") : QStringLiteral("false"));
}

void YamlEmitter::null()
{
    scalar(QStringLiteral("null"));
}

void YamlEmitter::beginMap()
{
    m_out += QStringLiteral(" \n");
    m_indent += 2;
}

void YamlEmitter::endMap()
{
    m_indent = std::max(0, m_indent - 2);
}

} // namespace vm
