/*
 * Turns Qt messages and unhandled errors into JSON lines of one log file, and reads and trims that
 * file. Qt messages come in through the installed handler and takeRecord, which moves them to the
 * service's thread; unhandled errors come in through onError and log. Both paths meet at onRecord,
 * which writes the record or, while a trim runs, keeps it in m_held. realoadSettings picks the
 * file and runs the trim on a thread of its own, then writes the held records. Qt messages arrive
 * only after baseInit has run.
 */
#include "domain/service/log/log_service.h"

#include "utils/clock.h"
#include "utils/date_format.h"
#include "utils/http_error.h"
#include "utils/json.h"
#include "utils/log_record.h"
#include "utils/worker/isolate_commands.h"

#include <QCoro/QCoroThread>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QThread>

#include <atomic>

namespace vm {

namespace {

const QByteArray kEol = "\r\n";
const QByteArray kFormatLine = "1";
constexpr int kStackTraceLines = 40;
constexpr qint64 kMegabyte = 1048576;
// The qint64 cast comes first because the product, 86400000000, does not fit a 32-bit int.
constexpr qint64 kDayUs = qint64(86400) * 1000000;

// Atomic because Qt calls the message handler on whichever thread logs.
std::atomic<LogService *> g_installed{nullptr};
QtMessageHandler g_previousHandler = nullptr;

QString levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return QStringLiteral("FINE");
    case QtInfoMsg:
        return QStringLiteral("INFO");
    case QtWarningMsg:
        return QStringLiteral("WARNING");
    case QtCriticalMsg:
    case QtFatalMsg:
        break;
    }
    return QStringLiteral("SEVERE");
}

// Runs on the logging thread. The previous handler is called in every case, so earlier output goes
// on even when no service is installed or the record is a nested one.
void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // A record about writing a record must not come back here.
    static thread_local bool inside = false;
    if (LogService *service = g_installed.load(); service && !inside) {
        inside = true;
        // A failure reported with the record travels in the record's own fields.
        const LogAttachment *attached = currentLogAttachment();
        service->takeRecord(LogRecord{levelName(type), message, DateTime::currentLocal(),
                                      attached ? attached->error : std::exception_ptr(),
                                      attached ? attached->stackTrace : std::nullopt});
        inside = false;
    }
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

// Rethrows to reach the text, so the error must not be null; sysLogModelFromParams tests for that
// before calling.
QString errorText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// The trace an error carries itself, when it is of a kind that keeps one.
std::optional<QString> ownStackTrace(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const IsolateFailure &e) {
        // An empty trace counts as none, so that the caller keeps the trace it was given.
        if (!e.stackTrace().isEmpty())
            return e.stackTrace();
    } catch (...) {
    }
    return std::nullopt;
}

QString firstLines(const QString &text, int count)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.size() > count)
        lines.resize(count);
    return lines.join(QLatin1Char('\n'));
}

// Lines as the log file holds them: LF, CR LF and CR all end a line; a last
// line end does not open another line.
QList<QByteArray> splitLines(const QByteArray &data)
{
    QList<QByteArray> lines;
    qsizetype begin = 0;
    for (qsizetype i = 0; i < data.size(); ++i) {
        if (data[i] == '\n' || data[i] == '\r') {
            lines.append(data.mid(begin, i - begin));
            if (data[i] == '\r' && i + 1 < data.size() && data[i + 1] == '\n')
                ++i;
            begin = i + 1;
        }
    }
    if (begin < data.size())
        lines.append(data.mid(begin));
    return lines;
}

std::optional<SysLogModel> parseRecord(const QByteArray &line)
{
    try {
        return SysLogModel::fromJson(Json::parse(line.toStdString()));
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// No value means the file could not be opened, which callers must tell apart from an empty file.
std::optional<QByteArray> readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

} // namespace

LogService::LogService(const Clock &clock, QString baseLogPath)
    : m_clock(clock), m_baseLogPath(std::move(baseLogPath)), m_context(std::make_unique<QObject>())
{
}

LogService::~LogService()
{
    // Only the service that is still installed puts the previous handler back; one replaced by a
    // later baseInit leaves the newer one in place.
    LogService *self = this;
    if (g_installed.compare_exchange_strong(self, nullptr))
        qInstallMessageHandler(g_previousHandler);
    // A QThread must not be destroyed while it runs, so a trim still under way is waited for.
    if (m_trimThread)
        m_trimThread->wait();
}

void LogService::baseInit()
{
    QLoggingCategory::setFilterRules(QStringLiteral("vellmora.*=true"));
    g_installed.store(this);
    QtMessageHandler previous = qInstallMessageHandler(messageHandler);
    // On a second call the handler found is this one; keeping it as the previous would make it
    // call itself without end.
    if (previous != messageHandler)
        g_previousHandler = previous;
}

void LogService::takeRecord(LogRecord record)
{
    // m_context is created in the constructor and so belongs to that thread; its affinity decides
    // where records are written. Qt drops queued calls once m_context is gone.
    if (QThread::currentThread() == m_context->thread()) {
        onRecord(record);
        return;
    }
    QMetaObject::invokeMethod(
        m_context.get(), [this, record = std::move(record)] { onRecord(record); }, Qt::QueuedConnection);
}

void LogService::onRecord(const LogRecord &record)
{
    // The trimmer rewrites the whole file; what is written meanwhile would be lost.
    if (m_trimming) {
        m_held.push_back(record);
        return;
    }
    writeToFile(record);
}

void LogService::writeToFile(const LogRecord &record)
{
    try {
        const SysLogModel model =
            sysLogModelFromParams(record.error, std::nullopt, record.level, record.message, record.stackTrace, record.time);
        QFile file(currentFile());
        // ReadWrite creates a missing file and keeps the content of an existing one; the last byte
        // must also be readable for the check below.
        if (!file.open(QIODevice::ReadWrite))
            return;
        QByteArray out;
        const qint64 size = file.size();
        if (size == 0) {
            out = kFormatLine + kEol;
        } else if (file.seek(size - 1) && file.read(1) != "\n") {
            // A record torn by a crash must not swallow the next one.
            out = kEol;
        }
        out += QByteArray::fromStdString(jsonToStdText(model.toJson())) + kEol;
        // The check of the last byte moved the position, so it is set to the old end before
        // appending.
        if (!file.seek(size))
            return;
        file.write(out);
    } catch (...) {
        // No folder, no access, no memory: the record is lost, nothing else happens.
    }
}

SysLogModel LogService::sysLogModelFromParams(const std::exception_ptr &error, std::optional<int> errorNumber,
                                              const QString &level, const QString &message,
                                              const std::optional<QString> &stackTrace, const DateTime &time)
{
    SysLogModel model;
    model.level = level;
    model.createTimestamp = time;
    model.message = message;
    model.errorNumber = errorNumber;
    std::optional<QString> trace = stackTrace;
    if (error) {
        model.errorDescription = errDescription(error);
        model.error = errorText(error);
        // A trace carried by the error wins over the one passed in.
        if (auto own = ownStackTrace(error))
            trace = own;
        model.httpResponseContentType = errResponseContentType(error);
        // The response body is taken only when the error has a response content type.
        if (model.httpResponseContentType)
            model.httpResponseBody = errResponseBodyString(error);
    }
    if (trace)
        model.stackTrace = firstLines(*trace, kStackTraceLines);
    return model;
}

void LogService::onZoneError(const std::exception_ptr &error, const QString &stackTrace)
{
    onError(error, stackTrace, QStringLiteral("async"));
}

bool LogService::onToolkitError(const std::exception_ptr &error, const QString &stackTrace)
{
    return onError(error, stackTrace, QStringLiteral("sync"));
}

bool LogService::onError(const std::exception_ptr &error, const QString &stackTrace, const QString &kind)
{
    try {
        const std::optional<LogSettings> settings = m_settings ? m_settings() : std::nullopt;
        // A false return here leaves the error unlogged, and lastError unchanged.
        if (errorText(error).contains(QStringLiteral("Failed assertion")))
            return false;
        log(QStringLiteral("000002 Unhandled ") + kind + QStringLiteral(" exception"), error,
            settings && settings->showUnhandledErrors, stackTrace);
        return true;
    } catch (...) {
        return false;
    }
}

void LogService::log(const QString &message, const std::exception_ptr &error, bool show,
                     const std::optional<QString> &stackTrace)
{
    const QString severe = QStringLiteral("SEVERE");
    // The shown model carries kMinDateTime instead of the current time, while the record for the
    // file gets the clock's time. setForced notifies even when the same failure comes again.
    if (show)
        lastError.setForced(sysLogModelFromParams(error, 2, severe, message, stackTrace, kMinDateTime));
    onRecord(LogRecord{severe, message, m_clock.now(), error, stackTrace});
}

QCoro::Task<> LogService::realoadSettings()
{
    const std::optional<LogSettings> settings = m_settings ? m_settings() : std::nullopt;
    if (!settings)
        co_return;
    // No current file yet means no settings have been applied, so this is the call that may trim.
    const bool first = !m_currentFile.has_value();
    // Set before the early returns, so that records follow a changed path even when nothing is
    // trimmed.
    m_currentFile = settings->logPath;
    const QFileInfo info(settings->logPath);
    if (!first || !info.exists())
        co_return;
    // A limit of 500 allows 524288000 bytes; one byte more deletes the whole file, and the next
    // record creates it again with its format line.
    if (info.size() > qint64(settings->maxLoggingFileWeight) * kMegabyte) {
        QFile::remove(settings->logPath);
        co_return;
    }
    if (m_progress)
        m_progress(QString::fromUtf8("Подключение сервиса логирования. Поиск устаревших записей..."));

    // Set before the thread starts, so that no record is appended between the reading and the
    // replacing of the file.
    m_trimming = true;
    const QString path = settings->logPath;
    const int maxAge = settings->maxLoggingAge;
    const DateTime now = m_clock.now();
    // The thread gets copies and calls a static method, so it shares no members with the service.
    m_trimThread.reset(QThread::create([path, maxAge, now] { removeRotten(path, maxAge, now); }));
    m_trimThread->setObjectName(QStringLiteral("logTrimmer"));
    m_trimThread->start();
    // The event loop keeps running during this wait, so new records can arrive and are held.
    co_await qCoro(m_trimThread.get()).waitForFinished();
    m_trimThread.reset();
    m_trimming = false;
    // The list is moved out first, which leaves m_held empty for the next trim. Held records are
    // written in order of arrival.
    for (const LogRecord &held : std::exchange(m_held, {}))
        writeToFile(held);
}

// Reads the whole file, filters it in memory and replaces it. Nothing may append to the file
// meanwhile. A missing file counts as success.
bool LogService::removeRotten(const QString &path, int maxAgeDays, const DateTime &now)
{
    if (!QFileInfo::exists(path))
        return true;
    const std::optional<QByteArray> data = readFile(path);
    if (!data)
        return false;
    const QList<QByteArray> lines = splitLines(*data);
    // An empty file passes this test and is rewritten with just the format line.
    if (!lines.isEmpty() && lines.first() != kFormatLine)
        return true;
    QByteArray out = kFormatLine + kEol;
    const qint64 maxAgeUs = qint64(maxAgeDays) * kDayUs;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        const std::optional<SysLogModel> record = parseRecord(lines[i]);
        // A damaged line has no age: it stays, and does not stop the trimming.
        if (!record || record->createTimestamp.microsecondsTo(now) <= maxAgeUs)
            out += lines[i] + kEol;
    }
    // QSaveFile writes to a temporary file and replaces the old one on commit, so a failed write
    // leaves the old log as it was.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(out) == out.size() && file.commit();
}

QList<SysLogModel> LogService::getFullLog(const QString &path)
{
    return getFullLog(path, {});
}

QList<SysLogModel> LogService::getFullLog(const QString &path, const std::function<bool()> &stopped)
{
    constexpr qsizetype kLinesBetweenAsks = 4096;
    const std::optional<QByteArray> data = QFileInfo::exists(path) ? readFile(path) : std::nullopt;
    if (!data)
        return {};
    const QList<QByteArray> lines = splitLines(*data);
    if (lines.isEmpty() || lines.first() != kFormatLine)
        return {};
    QList<SysLogModel> records;
    records.reserve(lines.size() - 1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (stopped && i % kLinesBetweenAsks == 0 && stopped())
            break;
        if (std::optional<SysLogModel> record = parseRecord(lines[i]))
            records.append(std::move(*record));
    }
    return records;
}

} // namespace vm
