/*
 * Appends the byte traffic of a device to a text file as dated sessions, reads those sessions back
 * and drops old ones. Every line a logger writes goes through append, which opens, flushes and
 * closes the file itself, so no handle stays open between lines and the file can be deleted or
 * replaced in between. Reading splits at the separator line that the constructor and dispose
 * write, so writer and reader depend on the same constants.
 */
#include "utils/byte_logger.h"

#include "utils/clock.h"
#include "utils/date_format.h"
#include "utils/ubyte.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>

namespace vm {

namespace {

Q_LOGGING_CATEGORY(lcByteLog, "vellmora.utils.bytelog")

const QString kEol = QStringLiteral("\r\n");
const QString kSeparator = QString(46, QLatin1Char('-'));
const QString kStart = QStringLiteral("start - ");

} // namespace

ByteLogger::ByteLogger(QString file, const Clock &clock) : m_file(std::move(file)), m_clock(clock)
{
    append(kSeparator + kEol + kStart + timeText(m_clock.now()) + kEol);
}

ByteLogger::~ByteLogger() = default;

QString ByteLogger::timeText(const DateTime &time)
{
    return time.toLocal().toString();
}

QString ByteLogger::transferLine(const DateTime &time, bool toDevice, const QByteArray &bytes)
{
    // Both direction marks are eight characters and the count is padded to three, so the columns
    // line up. A count above 999 is written whole and widens its line.
    return timeText(time) + (toDevice ? QStringLiteral(" - out -") : QStringLiteral(" -  in -"))
           + QString::number(bytes.size()).rightJustified(3, QLatin1Char(' ')) + QStringLiteral(" - ")
           + bytesToHex(bytes);
}

void ByteLogger::writeTo(const QByteArray &bytes)
{
    append(transferLine(m_clock.now(), true, bytes) + kEol);
}

void ByteLogger::writeRe(const QByteArray &bytes)
{
    append(transferLine(m_clock.now(), false, bytes) + kEol);
}

void ByteLogger::writeMesage(const QString &text)
{
    append(text + kEol);
}

void ByteLogger::dispose()
{
    append(QStringLiteral("end") + kEol + kSeparator + kEol);
}

void ByteLogger::append(const QString &lines)
{
    QFile file(m_file);
    const QByteArray data = lines.toUtf8();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(data) != data.size() || !file.flush())
        throw std::runtime_error("cannot write the byte log " + m_file.toStdString() + ": "
                                 + file.errorString().toStdString());
}

QList<ByteLogSession> ByteLogger::getFullLog(const QString &path)
{
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    QList<ByteLogSession> sessions;
    const QStringList pieces = text.split(kSeparator + kEol);
    // Piece 0 is whatever precedes the first separator. An ended session followed by a new one
    // leaves two separators in a row, hence an empty piece to skip.
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const QString &piece = pieces[i];
        if (piece.isEmpty())
            continue;
        qsizetype lineEnd = piece.indexOf(QLatin1Char('\n'));
        if (lineEnd < 0)
            lineEnd = piece.size();
        // The line is cut at LF, so trimming removes the CR that would otherwise spoil the date.
        const QStringView startText = QStringView(piece).mid(kStart.size(), lineEnd - kStart.size()).trimmed();
        const std::optional<DateTime> start =
            piece.startsWith(kStart) ? tryParseDateTimeFromFormatters(startText) : std::nullopt;
        sessions.append(ByteLogSession{start.value_or(kMinDateTime), piece});
    }
    return sessions;
}

std::unique_ptr<CByteLogger> CByteLogger::openAndRottenRemove(const QString &path, std::chrono::milliseconds maxAge,
                                                              int maxSizeMb, const Clock &clock)
{
    auto logger = std::make_unique<CByteLogger>(path, clock);
    // Widened before multiplying: 2048 MB is already 2^31 bytes, too much for an int.
    const qint64 limit = qint64(maxSizeMb) * 1048576;
    if (QFileInfo(path).size() > limit) {
        if (!QFile::remove(path))
            qCWarning(lcByteLog) << "cannot delete the oversized byte log" << path;
    } else {
        removeRotten(path, maxAge, clock.now());
    }
    return logger;
}

bool CByteLogger::removeRotten(const QString &path, std::chrono::milliseconds maxAge, const DateTime &now)
{
    QFile source(path);
    // Checked first because getFullLog also returns an empty list for an unreadable file, and the
    // rewrite below would then empty the log.
    if (!source.open(QIODevice::ReadOnly))
        return false;
    source.close();
    const qint64 maxAgeUs = qint64(maxAge.count()) * 1000;
    QString kept;
    for (const ByteLogSession &session : getFullLog(path)) {
        // A session exactly maxAge old stays. One with an unreadable start carries kMinDateTime,
        // so it counts as dating from 1970.
        if (session.start.microsecondsTo(now) <= maxAgeUs)
            kept += kSeparator + kEol + session.text;
    }
    // Written aside and renamed over the old file: a failure leaves it whole.
    QSaveFile out(path);
    const QByteArray data = kept.toUtf8();
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.commit()) {
        qCWarning(lcByteLog) << "cannot rewrite the byte log" << path << out.errorString();
        return false;
    }
    return true;
}

} // namespace vm
