#pragma once

#include "utils/date_time.h"

#include <QString>

#include <memory>

class QThread;

namespace vm {

// One file per preset in the temporary folder; a live instance keeps its
// modification time fresh, so a starting instance can tell the preset is taken.
QString heartbeatFileName(int preset);

// A heartbeat modified more than this many whole seconds before now is stale.
inline constexpr qint64 kHeartbeatStaleAfterSeconds = 5;

// True when the file at `path` exists and was modified at most 5 whole seconds
// before `now` (a modification time in the future counts as alive too).
// Throws std::runtime_error when the file's modification time cannot be read.
bool heartbeatIsAlive(const QString &path, const DateTime &now);

// Rewrites the heartbeat file with the owner's start time (milliseconds since
// the epoch) at once and then every interval, on a thread of its own named
// "instanceFileUpdater". Shares nothing with its creator but the two values.
// Destroying it stops the thread and waits for it.
class HeartbeatWriter final {
public:
    HeartbeatWriter(const QString &path, qint64 startMs, int intervalMs = 1000);
    ~HeartbeatWriter();
    HeartbeatWriter(const HeartbeatWriter &) = delete;
    HeartbeatWriter &operator=(const HeartbeatWriter &) = delete;

private:
    std::unique_ptr<QThread> m_thread;
};

} // namespace vm
