#include "utils/heartbeat/heartbeat.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QLoggingCategory>
#include <QThread>
#include <QTimer>

namespace vm {

namespace {

Q_LOGGING_CATEGORY(lcHeartbeat, "vellmora.shell.heartbeat")

// Lives on the heartbeat thread; writes the file on each tick (the first
// write is made by its creator). Each write replaces the file whole, so a
// starting instance never reads it half written.
class HeartbeatTicker final : public QObject {
public:
    HeartbeatTicker(QString path, QByteArray content, int intervalMs)
        : m_path(std::move(path)), m_content(std::move(content)), m_intervalMs(intervalMs)
    {
    }

    void begin()
    {
        m_timer = new QTimer(this);
        m_timer->setInterval(m_intervalMs);
        QObject::connect(m_timer, &QTimer::timeout, this, &HeartbeatTicker::write);
        m_timer->start();
    }

    void write()
    {
        QSaveFile file(m_path);
        const bool ok = file.open(QIODevice::WriteOnly) && file.write(m_content) == m_content.size() && file.commit();
        // A failing write is retried on the next tick; say so once per run of failures.
        if (!ok && !m_failing)
            qCWarning(lcHeartbeat) << "cannot write the heartbeat file" << m_path << file.errorString();
        m_failing = !ok;
    }

private:
    QString m_path;
    QByteArray m_content;
    int m_intervalMs;
    QTimer *m_timer = nullptr;
    bool m_failing = false;
};

std::optional<QByteArray> readContent(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.read(1024);
}

} // namespace

QString heartbeatFileName(int preset)
{
    return QStringLiteral("ru.norvane.vellmora.check_preset_") + QString::number(preset) + QStringLiteral(".dat");
}

QByteArray heartbeatContent(qint64 startMs, const std::optional<ProcessIdentity> &writer)
{
    return QByteArray::number(startMs) + (writer ? writer->toWords() : QByteArray());
}

HeartbeatHolder heartbeatHolder(const QString &path, const DateTime &now, const QString &procRoot)
{
    const QFileInfo info(path);
    if (!info.exists())
        return HeartbeatHolder::none;
    const QDateTime modified = info.fileTime(QFileDevice::FileModificationTime);
    if (!modified.isValid())
        throw std::runtime_error("cannot read the modification time of " + path.toStdString());
    // The process the file names decides where this computer can tell; its
    // time then says nothing (a clock set back leaves it in the future).
    const std::optional<QByteArray> content = readContent(path);
    if (const std::optional<ProcessIdentity> writer = content ? ProcessIdentity::fromHeartbeat(*content) : std::nullopt) {
        switch (processState(*writer, procRoot)) {
        case ProcessState::running: return HeartbeatHolder::liveProcess;
        case ProcessState::gone: return HeartbeatHolder::none;
        case ProcessState::unknown: break;
        }
    }
    const std::optional<qint64> ageSeconds = heartbeatAgeSeconds(modified.toMSecsSinceEpoch(), now);
    if (!ageSeconds) {
        qCWarning(lcHeartbeat).noquote() << "the heartbeat file" << path << "is dated"
                                         << modified.toMSecsSinceEpoch()
                                         << "ms from the epoch, a time no clock shows: the mark is damaged and the "
                                            "preset is free";
        return HeartbeatHolder::none;
    }
    return *ageSeconds <= kHeartbeatStaleAfterSeconds ? HeartbeatHolder::unverified : HeartbeatHolder::none;
}

std::optional<qint64> heartbeatAgeSeconds(qint64 modifiedMs, const DateTime &now)
{
    // The first moment after the last day any clock of this program shows.
    static const qint64 kLatestMs = DateTime::fromParts(10000, 1, 1).millisecondsSinceEpoch();
    if (modifiedMs < 0 || modifiedMs >= kLatestMs)
        return std::nullopt;
    // Whole seconds, the fraction cut off toward zero, as a negative age too.
    return (now.microsecondsSinceEpoch() - modifiedMs * 1000) / 1000000;
}

bool heartbeatIsAlive(const QString &path, const DateTime &now)
{
    return heartbeatHolder(path, now) != HeartbeatHolder::none;
}

HeartbeatWriter::HeartbeatWriter(const QString &path, qint64 startMs, int intervalMs)
    : m_path(path), m_content(heartbeatContent(startMs, currentProcessIdentity())), m_thread(std::make_unique<QThread>())
{
    m_thread->setObjectName(QStringLiteral("instanceFileUpdater"));
    auto *ticker = new HeartbeatTicker(path, m_content, intervalMs);
    // The first write happens before this returns, so an instance started right
    // after this one already finds the preset taken; the thread may start late.
    ticker->write();
    ticker->moveToThread(m_thread.get());
    QObject::connect(m_thread.get(), &QThread::started, ticker, &HeartbeatTicker::begin);
    QObject::connect(m_thread.get(), &QThread::finished, ticker, &QObject::deleteLater);
    m_thread->start();
}

HeartbeatWriter::~HeartbeatWriter()
{
    m_thread->quit();
    // A write stuck on a dead disk must not hold the process; the thread is left
    // to the process's end rather than terminated, and the file to age.
    if (!m_thread->wait(5000)) {
        qCWarning(lcHeartbeat) << "the heartbeat thread did not stop in time";
        (void)m_thread.release();
        return;
    }
    // The preset is free the moment this instance ends; a file that no longer
    // holds what this instance wrote is another's and stays.
    if (readContent(m_path) == m_content && !QFile::remove(m_path))
        qCWarning(lcHeartbeat) << "cannot remove the heartbeat file" << m_path;
}

} // namespace vm
