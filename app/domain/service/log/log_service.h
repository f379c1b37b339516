#pragma once

#include "domain/model/sys/sys_log_model.h"
#include "utils/date_time.h"
#include "utils/obs.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QObject;
class QThread;

namespace vm {

class Clock;

// What the log takes from the global settings.
struct LogSettings {
    QString logPath;
    int maxLoggingAge = 0;          // days
    int maxLoggingFileWeight = 0;   // megabytes
    bool showUnhandledErrors = false;
};

// One record of the process's logger.
struct LogRecord {
    QString level;   // "FINEST" .. "SEVERE"
    QString message;
    DateTime time;
    std::exception_ptr error;
    std::optional<QString> stackTrace;
};

// The application log: one JSON record per line (after the format line "1"),
// CR LF line ends, in "base_log.log" of the working folder until the settings
// name the preset's file. Every record is appended and the file released at
// once, so the last records before a crash are on disk. It also catches the
// errors nothing else handles ("000002 Unhandled ... exception") and offers the
// last shown one as `lastError`.
//
// Records are written on the thread that made the service (the user-interface
// thread); records of other threads are handed over to it.
class LogService final {
public:
    // Supplies the current global settings; none while no settings store exists.
    using SettingsSource = std::function<std::optional<LogSettings>()>;
    // Announces a start-up progress text.
    using ProgressSink = std::function<void(const QString &)>;

    explicit LogService(const Clock &clock, QString baseLogPath = QStringLiteral("base_log.log"));
    ~LogService();
    LogService(const LogService &) = delete;
    LogService &operator=(const LogService &) = delete;

    // Routes every message of the process's logging categories here, all levels on.
    void baseInit();
    void setSettingsSource(SettingsSource source) { m_settings = std::move(source); }
    void setProgressSink(ProgressSink sink) { m_progress = std::move(sink); }

    // Writes one record; never fails towards the caller (a record that cannot be
    // written is lost). Held back, and written afterwards, while the file is trimmed.
    void onRecord(const LogRecord &record);
    // The same from any thread: a record of another thread is handed over to
    // the service's thread and written there.
    void takeRecord(LogRecord record);

    static SysLogModel sysLogModelFromParams(const std::exception_ptr &error, std::optional<int> errorNumber,
                                             const QString &level, const QString &message,
                                             const std::optional<QString> &stackTrace, const DateTime &time);

    // Handler of failures that escaped asynchronous work (kind "async").
    void onZoneError(const std::exception_ptr &error, const QString &stackTrace);
    // Handler of failures the toolkit caught (kind "sync"); false when not
    // logged here, and the caller presents the error its own way.
    bool onToolkitError(const std::exception_ptr &error, const QString &stackTrace);
    // Logs an unhandled failure unless it is an assertion of the toolkit; true when logged.
    bool onError(const std::exception_ptr &error, const QString &stackTrace, const QString &kind);

    // Logs at SEVERE; with `show` the failure also becomes `lastError`.
    void log(const QString &message, const std::exception_ptr &error, bool show,
             const std::optional<QString> &stackTrace = std::nullopt);

    // The set-up step: switches to the preset's file and trims it once.
    QCoro::Task<> init() { return realoadSettings(); }
    // Follows the current `logPath`; the first call of the process also deletes
    // an oversized file or removes records older than `maxLoggingAge` days.
    QCoro::Task<> realoadSettings();

    // Keeps the records of the file whose age at `now` is at most `maxAgeDays`
    // days. Lines that are not records stay where they are; a file whose first
    // line is not "1" is left alone. False when the file cannot be read or rewritten.
    static bool removeRotten(const QString &path, int maxAgeDays, const DateTime &now);
    // The records of the file, oldest first; lines that are not records are
    // skipped; a file whose first line is not "1" reads as empty.
    static QList<SysLogModel> getFullLog(const QString &path);
    // The same, for a reader off the window's thread: `stopped` is asked now
    // and then, and once it says so the reading ends with what it has.
    static QList<SysLogModel> getFullLog(const QString &path, const std::function<bool()> &stopped);

    // The file records go to now.
    QString currentFile() const { return m_currentFile.value_or(m_baseLogPath); }

    // The last unhandled failure to show; told on every set, also an equal one.
    Obs<std::optional<SysLogModel>> lastError;

private:
    void writeToFile(const LogRecord &record);

    const Clock &m_clock;
    QString m_baseLogPath;
    std::optional<QString> m_currentFile;
    SettingsSource m_settings;
    ProgressSink m_progress;
    bool m_trimming = false;
    std::vector<LogRecord> m_held;
    std::unique_ptr<QObject> m_context;   // where records of other threads are handed over
    std::unique_ptr<QThread> m_trimThread;
};

} // namespace vm
