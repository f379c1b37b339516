#pragma once

#include "utils/date_time.h"
#include "utils/heartbeat/process_identity.h"

#include <QString>

#include <memory>
#include <optional>

class QThread;

namespace vm {

// One file per preset in the temporary folder; a live instance keeps its
// modification time fresh, so a starting instance can tell the preset is taken.
QString heartbeatFileName(int preset);

// A heartbeat modified more than this many whole seconds before now is stale.
inline constexpr qint64 kHeartbeatStaleAfterSeconds = 5;

// What a heartbeat file says of its preset.
enum class HeartbeatHolder {
    // No file; or the process the file names has ended (whatever the file's
    // time: a clock set back leaves it in the future); or the file names no
    // process that can be checked and was modified more than 5 whole seconds
    // before now, or at a time no clock shows (a damaged mark, named in the log).
    none,
    // The process the file names runs.
    liveProcess,
    // The file names no process this computer can check (written by an
    // older build, or on another computer through a shared folder), and its
    // modification time is at most 5 whole seconds before now or in the future.
    unverified,
};

// The file's content: the start time in milliseconds since the epoch, then,
// after a blank, the writer's process (ProcessIdentity::toWords). A reader
// of the start time alone reads the leading number and stops at the blank.
QByteArray heartbeatContent(qint64 startMs, const std::optional<ProcessIdentity> &writer);

// Throws std::runtime_error when the file exists and its modification time cannot be read.
// `procRoot` is the process table's folder; tests give one of their own.
HeartbeatHolder heartbeatHolder(const QString &path, const DateTime &now, const QString &procRoot = QStringLiteral("/proc"));
// The age in whole seconds (negative for a time ahead of now) of a file
// modified at `modifiedMs` from the epoch; none for a time no clock shows
// (before the epoch, or after the year 9999): a damaged mark, which holds
// nothing.
std::optional<qint64> heartbeatAgeSeconds(qint64 modifiedMs, const DateTime &now);
// True unless heartbeatHolder gives none.
bool heartbeatIsAlive(const QString &path, const DateTime &now);

// Rewrites the heartbeat file with the owner's start time and this process's
// identity at once and then every interval, each time replacing the whole
// file, on a thread of its own named "instanceFileUpdater". Shares nothing
// with its creator but the values. Destroying it (the program's normal end)
// stops the thread and removes the file while it still holds what it wrote.
class HeartbeatWriter final {
public:
    HeartbeatWriter(const QString &path, qint64 startMs, int intervalMs = 1000);
    ~HeartbeatWriter();
    HeartbeatWriter(const HeartbeatWriter &) = delete;
    HeartbeatWriter &operator=(const HeartbeatWriter &) = delete;

private:
    QString m_path;
    QByteArray m_content;
    std::unique_ptr<QThread> m_thread;
};

} // namespace vm
