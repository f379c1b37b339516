/*
 * Compares a text with its stored file and answers with an empty string or a message. Agreement is
 * tested before the writing mode, so a matching file is never rewritten. Only a missing or
 * differing one is written or reported.
 */
#include "stored_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace vm::test {

bool writingStoredFiles()
{
    return qEnvironmentVariable("VELLMORA_WRITE_PICTURES") == QLatin1String("1");
}

QString rewriteHint()
{
    return QStringLiteral("; if it changed on purpose, scripts/pictures rewrites the stored files");
}

QString checkStoredText(const QString &file, const QString &text)
{
    QFile stored(file);
    const bool present = stored.open(QIODevice::ReadOnly);
    const QString expected = present ? QString::fromUtf8(stored.readAll()) : QString();
    stored.close();
    if (present && expected == text)
        return {};
    if (writingStoredFiles()) {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(text.toUtf8()) < 0)
            return QStringLiteral("cannot write ") + file;
        return {};
    }
    if (!present)
        return QStringLiteral("no stored text ") + file + rewriteHint();
    const QStringList was = expected.split(u'\n');
    const QStringList is = text.split(u'\n');
    qsizetype line = 0;
    while (line < was.size() && line < is.size() && was[line] == is[line])
        ++line;
    const auto at = [](const QStringList &lines, qsizetype n) {
        return n < lines.size() ? QStringLiteral("«") + lines[n] + QStringLiteral("»") : QStringLiteral("(no line)");
    };
    // The hint starts with "; " to follow other text; here it has its own line, so mid(2) cuts
    // that off.
    return QStringLiteral("%1 differs at line %2:\n  stored:  %3\n  made:    %4\n")
               .arg(file)
               .arg(line + 1)
               .arg(at(was, line), at(is, line))
        + rewriteHint().mid(2);
}

} // namespace vm::test
