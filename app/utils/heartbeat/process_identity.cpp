#include "utils/heartbeat/process_identity.h"

#include "utils/boot_id.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSysInfo>
#include <QUrl>

namespace vm {

namespace {

struct ProcessStat {
    char state = 0;
    QByteArray startTicks;
};

QByteArray hostName()
{
    return QUrl::toPercentEncoding(QSysInfo::machineHostName());
}

std::optional<QByteArray> readSmallFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.read(4096);
}

// The state and the start of a process from its "stat" line: the name in
// parentheses may hold blanks and parentheses itself, so the fields are
// counted from the last ")"; the state is the third field, the start the 22nd.
std::optional<ProcessStat> readStat(const QByteArray &line)
{
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    const QList<QByteArray> fields = line.mid(close + 1).simplified().split(' ');
    if (fields.size() < 20 || fields[0].size() != 1)
        return std::nullopt;
    return ProcessStat{fields[0][0], fields[19]};
}

} // namespace

QByteArray ProcessIdentity::toWords() const
{
    return QByteArray(" pid=") + QByteArray::number(pid) + " start=" + startTicks + " boot=" + bootId + " host=" + host;
}

std::optional<ProcessIdentity> ProcessIdentity::fromHeartbeat(const QByteArray &content)
{
    ProcessIdentity found;
    const QList<QByteArray> words = content.split(' ');
    for (qsizetype i = 1; i < words.size(); ++i) {
        const qsizetype equals = words[i].indexOf('=');
        if (equals <= 0)
            continue;
        const QByteArray key = words[i].left(equals);
        const QByteArray value = words[i].mid(equals + 1);
        if (key == "pid") {
            bool ok = false;
            found.pid = value.toLongLong(&ok);
            if (!ok)
                found.pid = 0;
        } else if (key == "start") {
            found.startTicks = value;
        } else if (key == "boot") {
            found.bootId = value;
        } else if (key == "host") {
            found.host = value;
        }
    }
    if (found.pid <= 0 || found.startTicks.isEmpty() || found.bootId.isEmpty() || found.host.isEmpty())
        return std::nullopt;
    return found;
}

std::optional<ProcessIdentity> processIdentity(qint64 pid, const QString &procRoot)
{
    const std::optional<QByteArray> line = readSmallFile(procRoot + u'/' + QString::number(pid) + QStringLiteral("/stat"));
    const std::optional<ProcessStat> stat = line ? readStat(*line) : std::nullopt;
    const std::optional<QByteArray> boot = bootId(procRoot);
    if (!stat || !boot)
        return std::nullopt;
    return ProcessIdentity{pid, stat->startTicks, *boot, hostName()};
}

std::optional<ProcessIdentity> currentProcessIdentity()
{
    return processIdentity(QCoreApplication::applicationPid());
}

ProcessState processState(const ProcessIdentity &process, const QString &procRoot)
{
    // A folder shared with another computer: its processes are not in this table.
    if (process.host != hostName())
        return ProcessState::unknown;
    const std::optional<QByteArray> boot = bootId(procRoot);
    if (!boot)
        return ProcessState::unknown;
    if (*boot != process.bootId)
        return ProcessState::gone;
    const QString folder = procRoot + u'/' + QString::number(process.pid);
    if (!QFileInfo::exists(folder))
        return ProcessState::gone;
    const std::optional<QByteArray> line = readSmallFile(folder + QStringLiteral("/stat"));
    if (!line) {
        // Ended between the two looks, or hidden from this user.
        return QFileInfo::exists(folder) ? ProcessState::unknown : ProcessState::gone;
    }
    const std::optional<ProcessStat> stat = readStat(*line);
    if (!stat)
        return ProcessState::unknown;
    // A process that has ended but not yet been collected by its parent runs no more.
    if (stat->state == 'Z' || stat->state == 'X' || stat->startTicks != process.startTicks)
        return ProcessState::gone;
    return ProcessState::running;
}

} // namespace vm
