/*
 * Exercises the log service on files in a temporary folder, with a fake clock supplying the time.
 * Records come in through onRecord, through Qt's logging macros after baseInit, or through the two
 * unhandled-error handlers; the tests then compare the file's bytes or parse it back with
 * getFullLog. Age trimming is checked directly through removeRotten and again through
 * realoadSettings, a coroutine that the tests wait for and that also applies the size limit. The
 * fixture hands its settings to the service through a callback, so a test can change them between
 * two calls.
 */
#include "domain/service/log/log_service.h"
#include "utils/date_format.h"
#include "utils/http_error.h"
#include "utils/json.h"

#include "fake_time.h"
#include "file_bytes.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTest>
#include <QThread>

namespace vm {
namespace {

using test::readFileBytes;
using test::writeFileBytes;

// No minimum type is given, so debug messages are enabled by default; the thread test needs that,
// as its first expected record is a debug one.
Q_LOGGING_CATEGORY(lcLogTest, "vellmora.test.log")

QByteArray recordLine(const QString &level, const DateTime &time, const QString &message)
{
    // Gives the exact bytes of one record without a line end, which the callers add. The message
    // goes in unescaped, so it must hold no quotes, backslashes or control characters, or the
    // result is no longer the JSON the service would write.
    return "{\"level\":\"" + level.toUtf8() + "\",\"createTimestamp\":\"" + time.toIso8601String().toUtf8()
           + "\",\"message\":\"" + message.toUtf8()
           + "\",\"errorNumber\":null,\"errorDescription\":null,\"error\":null,\"stackTrace\":null,"
             "\"httpResponseContentType\":null,\"httpResponseBody\":null}";
}

// base() is the file the service writes to from its construction on; presetLog() is the path named
// in the settings and comes into use only after realoadSettings. Calling useSettings alone
// therefore still leaves the records in base().
class LogServiceTest : public test::TempDirTest {
protected:
    QString base() const { return path(QStringLiteral("base_log.log")); }
    QString presetLog() const { return path(QStringLiteral("vellmora_0.log")); }

    void useSettings(int maxAgeDays, int maxMb, bool show)
    {
        settings = LogSettings{presetLog(), maxAgeDays, maxMb, show};
        // The callback returns a copy of the member at the time of the call, so a later change to
        // settings reaches the service without setting the source again.
        service.setSettingsSource([this] { return settings; });
    }

    // Must stay above service: members are constructed in the order of declaration, and the
    // service's initializer uses the clock.
    test::FakeClock clock{DateTime::fromParts(2025, 2, 3, 14, 7, 9, 120)};
    LogService service{clock, base()};
    std::optional<LogSettings> settings;
};

TEST_F(LogServiceTest, firstRecordOfANewFileFollowsTheFormatLine)
{
    service.onRecord(LogRecord{QStringLiteral("INFO"), QStringLiteral("started"), clock.now(), {}, std::nullopt});
    // Moves only the clock, so the second record must carry .125 where the first has .120. The
    // format line "1" is expected once, before both.
    clock.advanceMs(5);
    service.onRecord(LogRecord{QStringLiteral("WARNING"), QStringLiteral("late"), clock.now(), {}, std::nullopt});
    EXPECT_EQ(readFileBytes(base()), "1\r\n" + recordLine(QStringLiteral("INFO"), DateTime::fromParts(2025, 2, 3, 14, 7, 9, 120),
                                                   QStringLiteral("started"))
                                   + "\r\n"
                                   + recordLine(QStringLiteral("WARNING"), DateTime::fromParts(2025, 2, 3, 14, 7, 9, 125),
                                                QStringLiteral("late"))
                                   + "\r\n");
}

TEST_F(LogServiceTest, tornLastLineDoesNotSwallowTheNextRecord)
{
    // Half a record with no line end, as a crash during a write leaves it. If the next record were
    // appended straight after it, both would form one unreadable line and the result would be 0
    // records instead of 1.
    writeFileBytes(base(), "1\r\n{\"level\":\"IN");
    service.onRecord(LogRecord{QStringLiteral("INFO"), QStringLiteral("after crash"), clock.now(), {}, std::nullopt});
    const QList<SysLogModel> records = LogService::getFullLog(base());
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].message, QStringLiteral("after crash"));
}

TEST_F(LogServiceTest, loggingCategoriesOfAnyThreadReachTheFile)
{
    // This is the one test that logs through Qt's macros instead of onRecord, and the one that
    // calls baseInit first.
    service.baseInit();
    qCDebug(lcLogTest) << "debug";
    qCWarning(lcLogTest) << "warned";
    QThread *thread = QThread::create([] { qCCritical(lcLogTest) << "from a worker"; });
    thread->start();
    // The thread has to be finished before it is deleted, since destroying a running QThread
    // aborts the program.
    thread->wait();
    delete thread;
    // qWaitFor keeps the event loop running while it polls, so a record handed over from another
    // thread through the loop can still arrive within the 2 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return LogService::getFullLog(base()).size() == 3; }, 2000));
    const QList<SysLogModel> records = LogService::getFullLog(base());
    // Qt's debug type is stored as FINE, and critical further down as SEVERE.
    EXPECT_EQ(records[0].level, QStringLiteral("FINE"));
    EXPECT_EQ(records[0].message, QStringLiteral("debug"));
    EXPECT_EQ(records[1].level, QStringLiteral("WARNING"));
    EXPECT_EQ(records[2].level, QStringLiteral("SEVERE"));
    EXPECT_EQ(records[2].message, QStringLiteral("from a worker"));
}

TEST_F(LogServiceTest, unhandledErrorIsLoggedAndShownOnlyWhenTheSettingSaysSo)
{
    std::vector<std::optional<SysLogModel>> seen;
    // Collects what the service publishes for display, so the size of seen is the number of errors
    // shown. Subscribing must not deliver a value by itself, or the emptiness check below would
    // fail.
    auto sub = service.lastError.subscribe([&](const std::optional<SysLogModel> &m) { seen.push_back(m); });
    const auto error = std::make_exception_ptr(std::runtime_error("disk gone"));

    // No settings store yet: written, not shown.
    service.onZoneError(error, QStringLiteral("at a\nat b"));
    useSettings(30, 10, false);
    service.onZoneError(error, QString());
    EXPECT_TRUE(seen.empty());

    useSettings(30, 10, true);
    service.onZoneError(error, QString());
    // True means the error was dealt with here; an assertion failure gives false instead.
    EXPECT_TRUE(service.onToolkitError(error, QString()));
    // The first entry comes from onZoneError and the second from onToolkitError, hence "sync" in
    // the message below and "async" in the first file record.
    ASSERT_EQ(seen.size(), 2u);
    ASSERT_TRUE(seen[1].has_value());
    // The published model carries the number 2 and the minimum time, whereas the file record has
    // no number and the clock's time. Both show the number as 000002 in the message.
    EXPECT_EQ(seen[1]->errorNumber, 2);
    EXPECT_EQ(seen[1]->createTimestamp, kMinDateTime);
    EXPECT_EQ(seen[1]->message, QStringLiteral("000002 Unhandled sync exception"));
    EXPECT_EQ(seen[1]->error, QStringLiteral("disk gone"));

    const QList<SysLogModel> records = LogService::getFullLog(base());
    // Four errors were raised and all four are written: one without settings, one with showing
    // off, two with showing on.
    ASSERT_EQ(records.size(), 4);
    EXPECT_EQ(records[0].level, QStringLiteral("SEVERE"));
    EXPECT_EQ(records[0].message, QStringLiteral("000002 Unhandled async exception"));
    EXPECT_EQ(records[0].error, QStringLiteral("disk gone"));
    EXPECT_EQ(records[0].errorDescription, QStringLiteral("disk gone"));
    EXPECT_EQ(records[0].stackTrace, QStringLiteral("at a\nat b"));
    EXPECT_FALSE(records[0].errorNumber.has_value());
    EXPECT_EQ(records[0].createTimestamp, clock.now());
}

TEST_F(LogServiceTest, assertionFailuresAreLeftToTheToolkit)
{
    // Showing is switched on, so an empty lastError is due to the kind of error and not to the
    // settings.
    useSettings(30, 10, true);
    EXPECT_FALSE(service.onToolkitError(std::make_exception_ptr(std::logic_error("Failed assertion: x > 0")), QString()));
    EXPECT_FALSE(QFileInfo::exists(base()));
    EXPECT_FALSE(service.lastError().has_value());
}

TEST_F(LogServiceTest, recordFields_traceCutAndHttpResponse)
{
    QStringList lines;
    for (int i = 0; i < 100; ++i)
        lines << QStringLiteral("#%1").arg(i);
    // Of 100 trace lines the first 40 remain, "#0" to "#39". The empty exception pointer must
    // leave both error fields unset instead of giving them an empty text.
    const SysLogModel cut = LogService::sysLogModelFromParams({}, std::nullopt, QStringLiteral("SEVERE"),
                                                              QStringLiteral("m"), lines.join(QLatin1Char('\n')), clock.now());
    EXPECT_EQ(cut.stackTrace, lines.mid(0, 40).join(QLatin1Char('\n')));
    EXPECT_FALSE(cut.error.has_value());
    EXPECT_FALSE(cut.errorDescription.has_value());

    const auto http = std::make_exception_ptr(HttpException(HttpError::badResponse(HttpResponse::fromReceived(
        404, QStringLiteral("text/plain"), QByteArray("no such method")))));
    // The caller's number 2 is kept as errorNumber; the status 404 appears only in the
    // description.
    const SysLogModel m = LogService::sysLogModelFromParams(http, 2, QStringLiteral("SEVERE"), QStringLiteral("m"),
                                                            std::nullopt, clock.now());
    EXPECT_EQ(m.errorDescription, QString::fromUtf8("Ошибка отправки данных [Статус: 404]"));
    EXPECT_EQ(m.httpResponseContentType, QStringLiteral("text/plain"));
    EXPECT_EQ(m.httpResponseBody, QStringLiteral("no such method"));
    EXPECT_EQ(m.errorNumber, 2);
}

TEST_F(LogServiceTest, readerSkipsDamagedLinesAndRefusesOtherFormats)
{
    const QByteArray good = recordLine(QStringLiteral("INFO"), clock.now(), QStringLiteral("ok"));
    // Three good records end in CRLF, in a lone CR and in nothing at all, and each must be read.
    // Between them stand a line that is no JSON and one that is JSON but has a number as its
    // level; both are skipped.
    writeFileBytes(base(), "1\r\n" + good + "\r\nnot json\r\n{\"level\":1}\n" + good + "\r" + good);
    EXPECT_EQ(LogService::getFullLog(base()).size(), 3);
    // The record is valid, but the first line names another format, so nothing is read. An absent
    // file gives the same empty list.
    writeFileBytes(base(), "2\r\n" + good + "\r\n");
    EXPECT_TRUE(LogService::getFullLog(base()).isEmpty());
    EXPECT_TRUE(LogService::getFullLog(path(QStringLiteral("none.log"))).isEmpty());
}

TEST_F(LogServiceTest, trimmingKeepsRecordsUpToTheAgeAndDamagedLines)
{
    const DateTime now = clock.now();
    // Exactly two days old is still within the limit of 2; the next record is one second older and
    // must go.
    const QByteArray exactly = recordLine(QStringLiteral("INFO"), now.addSeconds(-2 * 86400), QStringLiteral("kept"));
    const QByteArray older = recordLine(QStringLiteral("INFO"), now.addSeconds(-2 * 86400 - 1), QStringLiteral("gone"));
    const QByteArray recent = recordLine(QStringLiteral("INFO"), now.addSeconds(-5), QStringLiteral("recent"));
    writeFileBytes(presetLog(), "1\r\n" + older + "\r\n" + exactly + "\r\ngarbage\n" + recent + "\r\n");
    EXPECT_TRUE(LogService::removeRotten(presetLog(), 2, now));
    // The unreadable line stays, and its LF ending becomes CRLF because the file is written anew.
    EXPECT_EQ(readFileBytes(presetLog()), "1\r\n" + exactly + "\r\ngarbage\r\n" + recent + "\r\n");

    // A file of another format is left byte for byte as it was, although its record is too old,
    // and the call still reports success.
    writeFileBytes(presetLog(), "2\r\n" + older + "\r\n");
    EXPECT_TRUE(LogService::removeRotten(presetLog(), 2, now));
    EXPECT_EQ(readFileBytes(presetLog()), "2\r\n" + older + "\r\n");

    // An empty file gains the format line.
    writeFileBytes(presetLog(), "");
    EXPECT_TRUE(LogService::removeRotten(presetLog(), 2, now));
    EXPECT_EQ(readFileBytes(presetLog()), "1\r\n");
}

TEST_F(LogServiceTest, firstSettingsTrimOnceAndRecordsMeanwhileAreKept)
{
    const DateTime now = clock.now();
    const QByteArray old = recordLine(QStringLiteral("INFO"), now.addSeconds(-10 * 86400), QStringLiteral("old"));
    writeFileBytes(presetLog(), "1\r\n" + old + "\r\n");
    useSettings(2, 10, false);
    QStringList progress;
    service.setProgressSink([&](const QString &t) { progress << t; });

    // A QCoro task starts at once, so the record below is written while the trim may still be
    // under way. It must survive in the preset's file whichever of the two ends first.
    QCoro::Task<> trim = service.realoadSettings();
    service.onRecord(LogRecord{QStringLiteral("INFO"), QStringLiteral("during"), now, {}, std::nullopt});
    QCoro::waitFor(trim);
    EXPECT_EQ(service.currentFile(), presetLog());
    EXPECT_EQ(progress, QStringList{QString::fromUtf8("Подключение сервиса логирования. Поиск устаревших записей...")});
    EXPECT_EQ(readFileBytes(presetLog()), "1\r\n" + recordLine(QStringLiteral("INFO"), now, QStringLiteral("during")) + "\r\n");

    // Later calls only follow the path.
    writeFileBytes(presetLog(), "1\r\n" + old + "\r\n");
    settings->logPath = path(QStringLiteral("other.log"));
    QCoro::waitFor(service.realoadSettings());
    EXPECT_EQ(service.currentFile(), path(QStringLiteral("other.log")));
    // The old record that was put back is still there, so the second call did not trim this file
    // again.
    EXPECT_EQ(readFileBytes(presetLog()), "1\r\n" + old + "\r\n");
}

TEST_F(LogServiceTest, sizeLimit_exactlyTheLimitStaysOneByteMoreIsDeleted)
{
    useSettings(30, 1, false);
    const QByteArray line = recordLine(QStringLiteral("INFO"), clock.now(), QStringLiteral("x")) + "\r\n";
    QByteArray content = "1\r\n";
    // Stops at the last whole record that fits into 1 MB; all records carry the current time, so
    // age trimming removes none.
    while (content.size() + line.size() <= 1048576)
        content += line;
    // With 100 bytes left this adds 98 spaces and CRLF. The remainder must be at least the 2 bytes
    // of the line end; the size assertion below stops the test otherwise.
    content += QByteArray(1048576 - content.size() - 2, ' ') + "\r\n";   // a blank line pads to the limit
    ASSERT_EQ(content.size(), 1048576);
    writeFileBytes(presetLog(), content);
    QCoro::waitFor(service.realoadSettings());
    EXPECT_TRUE(QFileInfo::exists(presetLog()));

    // A second service is needed because the first has already used up its one check at the first
    // settings.
    LogService fresh(clock, base());
    fresh.setSettingsSource([this] { return settings; });
    // One byte over the limit removes the whole file, and the reload does not create it again.
    writeFileBytes(presetLog(), content + " ");
    QCoro::waitFor(fresh.realoadSettings());
    EXPECT_FALSE(QFileInfo::exists(presetLog()));
}

} // namespace
} // namespace vm
