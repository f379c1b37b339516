#pragma once

#include "utils/date_time.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <memory>

namespace vm {

class Clock;

// One session of a byte log as the weight log page lists it.
struct ByteLogSession {
    DateTime start;   // kMinDateTime when the start line cannot be read
    QString text;     // from "start - " up to the next separator line, line ends included
    bool operator==(const ByteLogSession &) const = default;
};

// The log of every byte exchanged with the scale indicator, for following a
// device's conversation afterwards. The file is a series of sessions, each a
// separator line of 46 hyphens, "start - <time>", one line per transfer
// ("<time> - out -  3 - x02x05xFF", "<time> -  in -..."), message lines and,
// when ended in order, "end" and another separator. Lines end with CR LF.
// Written on the thread that owns the logger (the weighing worker); every line
// is appended and flushed before the call returns. Failures throw std::runtime_error.
class ByteLogger {
public:
    // Opens a session: appends the separator and the start line, creating the file.
    ByteLogger(QString file, const Clock &clock);
    virtual ~ByteLogger();
    ByteLogger(const ByteLogger &) = delete;
    ByteLogger &operator=(const ByteLogger &) = delete;

    const QString &file() const { return m_file; }

    // Bytes sent to the device.
    void writeTo(const QByteArray &bytes);
    // Bytes received from the device.
    void writeRe(const QByteArray &bytes);
    // A line of text, unchanged.
    void writeMesage(const QString &text);
    // Ends the session: "end" and a separator line. A logger that is simply
    // dropped leaves its session without an end line.
    void dispose();

    // The sessions of the file at `path`, in file order; empty when there is no
    // file or nothing can be read. Text before the first separator belongs to no session.
    static QList<ByteLogSession> getFullLog(const QString &path);

    // "2024-03-05 14:07:09.120456" (microseconds only when not zero).
    static QString timeText(const DateTime &time);
    static QString transferLine(const DateTime &time, bool toDevice, const QByteArray &bytes);

protected:
    const Clock &clock() const { return m_clock; }

private:
    void append(const QString &lines);

    QString m_file;
    const Clock &m_clock;
};

// A byte logger whose opening also keeps the file within its limits.
class CByteLogger final : public ByteLogger {
public:
    using ByteLogger::ByteLogger;

    // Opens a new session in `path`, then: a file above `maxSizeMb` megabytes
    // is deleted (the session goes on in a new file that has no start line);
    // otherwise sessions older than `maxAge` are removed from it. The clean-up
    // runs before the first transfer is written, so no line is lost to the
    // rewrite; its own failures leave the file as it was. Throws when the
    // session cannot be opened.
    static std::unique_ptr<CByteLogger> openAndRottenRemove(const QString &path, std::chrono::milliseconds maxAge,
                                                             int maxSizeMb, const Clock &clock);

    // Keeps the sessions of the file whose age at `now` is at most `maxAge`;
    // false (file unchanged) when it cannot be read or rewritten.
    static bool removeRotten(const QString &path, std::chrono::milliseconds maxAge, const DateTime &now);
};

} // namespace vm
