#include "utils/heartbeat/heartbeat.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QThread>
#include <QTimer>

namespace vm {

namespace {

Q_LOGGING_CATEGORY(lcHeartbeat, "vellmora.shell.heartbeat")

// Lives on the heartbeat thread; writes the file on each tick (the first
// write is made by its creator).
class HeartbeatTicker final : public QObject {
public:
    HeartbeatTicker(QString path, qint64 startMs, int intervalMs)
        : m_path(std::move(path)), m_content(QByteArray::number(startMs)), m_intervalMs(intervalMs)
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
        QFile file(m_path);
        const bool ok = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(m_content) == m_content.size();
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

} // namespace

QString heartbeatFileName(int preset)
{
    return QStringLiteral("ru.norvane.vellmora.check_preset_") + QString::number(preset) + QStringLiteral(".dat");
}

bool heartbeatIsAlive(const QString &path, const DateTime &now)
{
    const QFileInfo info(path);
    if (!info.exists())
        return false;
    const QDateTime modified = info.fileTime(QFileDevice::FileModificationTime);
    if (!modified.isValid())
        throw std::runtime_error("cannot read the modification time of " + path.toStdString());
    // Whole seconds, the fraction cut off toward zero, as a negative age too.
    const qint64 ageSeconds = (now.microsecondsSinceEpoch() - modified.toMSecsSinceEpoch() * 1000) / 1000000;
    return ageSeconds <= kHeartbeatStaleAfterSeconds;
}

HeartbeatWriter::HeartbeatWriter(const QString &path, qint64 startMs, int intervalMs)
    : m_thread(std::make_unique<QThread>())
{
    m_thread->setObjectName(QStringLiteral("instanceFileUpdater"));
    auto *ticker = new HeartbeatTicker(path, startMs, intervalMs);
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
    // to the process's end rather than terminated.
    if (!m_thread->wait(5000)) {
        qCWarning(lcHeartbeat) << "the heartbeat thread did not stop in time";
        (void)m_thread.release();
    }
}

} // namespace vm
