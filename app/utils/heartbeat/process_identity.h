#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vm {

// A running process as this system tells processes apart: its id, the moment
// it started (clock ticks after boot, so a process that later gets the same
// id has another), the boot it runs in and the computer's name. Written into
// the heartbeat file, so that a starting instance can ask whether the process
// that wrote it still runs.
struct ProcessIdentity {
    qint64 pid = 0;
    QByteArray startTicks;
    QByteArray bootId;
    QByteArray host;

    bool operator==(const ProcessIdentity &) const = default;

    // " pid=N start=T boot=B host=H": the words that follow the start time in
    // the heartbeat file, each a key, "=" and a value without blanks.
    QByteArray toWords() const;
    // The identity in a heartbeat's text; none when a word is missing (a file
    // of a build that wrote only the start time, a file cut short).
    static std::optional<ProcessIdentity> fromHeartbeat(const QByteArray &content);
};

// The running process of that id; none when there is none or where the
// system does not say when a process started.
std::optional<ProcessIdentity> processIdentity(qint64 pid, const QString &procRoot = QStringLiteral("/proc"));
// This process.
std::optional<ProcessIdentity> currentProcessIdentity();

enum class ProcessState {
    running,   // the very process runs
    gone,      // no such process: it ended, its id now names another, or the computer restarted since
    unknown,   // this computer cannot tell (another computer's process, no process table to read)
};

// `procRoot` is the process table's folder; tests give one of their own.
ProcessState processState(const ProcessIdentity &process, const QString &procRoot = QStringLiteral("/proc"));

} // namespace vm
