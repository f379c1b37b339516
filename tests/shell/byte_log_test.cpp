/*
 * Checks, byte for byte, what the serial-style transfer logger puts in its file and what its
 * reader gets back. The tests go from single formatted lines to a whole session, then to splitting
 * a file into sessions, and last to the clean-up by age and by size when a log is opened. Time
 * comes from a fake clock that moves only when a test moves it, so expected files can be spelled
 * out exactly. Tests that touch the disk use one log path in a temporary folder.
 */
#include "utils/byte_logger.h"
#include "utils/date_format.h"

#include "fake_time.h"
#include "file_bytes.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

namespace vm {
namespace {

using test::readFileBytes;
using test::writeFileBytes;

using namespace std::chrono_literals;

const QByteArray kSep = QByteArray(46, '-') + "\r\n";

// An ended session as the logger writes it.
QByteArray endedSession(const QString &start, const QByteArray &body = {})
{
    // The body must bring its own line ends. Two such sessions in a row put two separators side by
    // side, which the reader must not take for an empty session.
    return kSep + "start - " + start.toUtf8() + "\r\n" + body + "end\r\n" + kSep;
}

class ByteLogTest : public test::TempDirTest {
protected:
    QString file() const { return path(QStringLiteral("weighing_log_0.log")); }
    test::FakeClock clock{DateTime::fromParts(2025, 2, 3, 14, 7, 9, 120, 456)};
};

TEST(ByteLogLines, transferLinesByteForByte)
{
    const DateTime t = DateTime::fromParts(2025, 2, 3, 14, 7, 9, 120, 456);
    // The count is padded to three places and each byte becomes an x and two upper-case hex
    // digits.
    EXPECT_EQ(ByteLogger::transferLine(t, true, QByteArray::fromHex("0205FF")),
              QStringLiteral("2025-02-03 14:07:09.120456 - out -  3 - x02x05xFF"));
    EXPECT_EQ(ByteLogger::transferLine(t, false, QByteArray()), QStringLiteral("2025-02-03 14:07:09.120456 -  in -  0 - "));
    const QString read = ByteLogger::transferLine(t, false, QByteArray(120, '\x0A'));
    EXPECT_TRUE(read.startsWith(QStringLiteral("2025-02-03 14:07:09.120456 -  in -120 - x0Ax0A"))) << read;
    // 26 characters of time, 8 for the direction with its dashes, 3 for the count, 3 for the last
    // dash, then three per byte: 400 in all.
    EXPECT_EQ(read.size(), 26 + 8 + 3 + 3 + 120 * 3);
    EXPECT_TRUE(ByteLogger::transferLine(t, true, QByteArray(42, '\xab')).contains(QStringLiteral(" - out - 42 - xAB")));
    // A count of four digits widens its column instead of being cut.
    EXPECT_TRUE(ByteLogger::transferLine(t, true, QByteArray(1000, '\0')).contains(QStringLiteral(" - out -1000 - x00")));
    // Without microseconds the time text is 23 characters.
    EXPECT_EQ(ByteLogger::timeText(DateTime::fromParts(2025, 2, 3, 1, 2, 3, 40)), QStringLiteral("2025-02-03 01:02:03.040"));
}

TEST_F(ByteLogTest, sessionIsWrittenByteForByte)
{
    {
        ByteLogger log(file(), clock);
        clock.advanceMs(1);
        log.writeTo(QByteArray::fromHex("0205FF"));
        // A time of whole milliseconds, so the next line's stamp has three decimals where the
        // earlier ones have six.
        clock.set(DateTime::fromParts(2025, 2, 3, 14, 7, 10, 5));
        log.writeRe(QByteArray::fromHex("0D0A"));
        log.writeMesage(QString::fromUtf8("Нет ответа"));
        // Writes the end line and the closing separator; the second logger below skips this call
        // and so leaves its session open.
        log.dispose();
    }
    const QByteArray expected = kSep + "start - 2025-02-03 14:07:09.120456\r\n"
                                + "2025-02-03 14:07:09.121456 - out -  3 - x02x05xFF\r\n"
                                + "2025-02-03 14:07:10.005 -  in -  2 - x0Dx0A\r\n"
                                + QString::fromUtf8("Нет ответа\r\n").toUtf8() + "end\r\n" + kSep;
    EXPECT_EQ(readFileBytes(file()), expected);

    // A second session follows the first; a dropped logger leaves no end line.
    {
        ByteLogger log(file(), clock);
        log.writeMesage(QStringLiteral("m"));
    }
    EXPECT_EQ(readFileBytes(file()), expected + kSep + "start - 2025-02-03 14:07:10.005\r\nm\r\n");
}

TEST_F(ByteLogTest, writeIntoMissingFolder_throws)
{
    // Opening the log is what fails, before anything is written.
    EXPECT_THROW(ByteLogger(path(QStringLiteral("absent/log.log")), clock), std::runtime_error);
}

TEST_F(ByteLogTest, readerSplitsSessionsAndReadsStartTimes)
{
    const QByteArray body = "2025-01-01 10:00:00.000 - out -  1 - x01\r\n";
    // Text before the first separator belongs to no session. The last session has neither a
    // readable time nor an end line, yet it still counts, with the lowest date as its start.
    writeFileBytes(file(), "stray line\r\n" + endedSession(QStringLiteral("2025-01-01 10:00:00.000"), body)
                         + endedSession(QStringLiteral("2025-01-02 11:30:15.250125"))
                         + kSep + "start - not a time\r\nopen\r\n");
    const QList<ByteLogSession> sessions = ByteLogger::getFullLog(file());
    ASSERT_EQ(sessions.size(), 3);
    EXPECT_EQ(sessions[0].start, DateTime::fromParts(2025, 1, 1, 10));
    EXPECT_EQ(sessions[0].text, QString::fromUtf8("start - 2025-01-01 10:00:00.000\r\n" + body + "end\r\n"));
    EXPECT_EQ(sessions[1].start, DateTime::fromParts(2025, 1, 2, 11, 30, 15, 250, 125));
    EXPECT_EQ(sessions[2].start, kMinDateTime);
    EXPECT_EQ(sessions[2].text, QStringLiteral("start - not a time\r\nopen\r\n"));

    EXPECT_TRUE(ByteLogger::getFullLog(path(QStringLiteral("none.log"))).isEmpty());
    writeFileBytes(file(), "no separator here\r\n");
    EXPECT_TRUE(ByteLogger::getFullLog(file()).isEmpty());
}

TEST_F(ByteLogTest, openingRemovesSessionsOlderThanTheAgeAndKeepsTheBoundary)
{
    const DateTime now = clock.now();
    const auto stamp = [&](qint64 secondsAgo) { return ByteLogger::timeText(now.addSeconds(-secondsAgo)); };
    // Two days are 172800 seconds, the same as the 48 hours passed below: a session one second
    // older goes, one exactly that old stays.
    writeFileBytes(file(), "orphan\r\n" + endedSession(stamp(2 * 86400 + 1), "dropped\r\n")
                         + endedSession(stamp(2 * 86400), "kept\r\n")
                         + endedSession(stamp(60)));
    auto log = CByteLogger::openAndRottenRemove(file(), 48h, 5, clock);
    log->writeTo(QByteArray::fromHex("AA"));
    // Each kept session is written back as a separator and its text, so the
    // separator that followed an "end" line merges with the next one.
    const QByteArray expected = kSep + "start - " + stamp(2 * 86400).toUtf8() + "\r\nkept\r\nend\r\n" + kSep
                                + "start - " + stamp(60).toUtf8() + "\r\nend\r\n" + kSep + "start - " + stamp(0).toUtf8()
                                + "\r\n" + ByteLogger::transferLine(now, true, QByteArray::fromHex("AA")).toUtf8()
                                + "\r\n";
    EXPECT_EQ(readFileBytes(file()), expected);
}

TEST_F(ByteLogTest, oversizedFileIsDeletedAndTheSessionGoesOnWithoutStartLine)
{
    const qint64 mb = 1048576;
    // The limit counts the file with the new start line in it.
    const QByteArray startLine = kSep + "start - " + ByteLogger::timeText(clock.now()).toUtf8() + "\r\n";
    // The start line takes 84 bytes, so 1048492 bytes of filler make the file exactly 1048576,
    // which is still within the limit of 1.
    writeFileBytes(file(), QByteArray(mb - startLine.size(), 'a'));
    CByteLogger::openAndRottenRemove(file(), 48h, 1, clock);
    // Not deleted: only the age clean-up ran, which drops the stray text.
    EXPECT_EQ(readFileBytes(file()), startLine);

    // One byte more passes the limit.
    writeFileBytes(file(), QByteArray(mb - startLine.size() + 1, 'a'));
    auto log = CByteLogger::openAndRottenRemove(file(), 48h, 1, clock);
    EXPECT_FALSE(QFileInfo::exists(file()));
    log->writeMesage(QStringLiteral("after"));
    // The next write creates the file anew, holding the message alone; with no separator in it,
    // the reader finds no session.
    EXPECT_EQ(readFileBytes(file()), QByteArray("after\r\n"));
    EXPECT_TRUE(ByteLogger::getFullLog(file()).isEmpty());
}

} // namespace
} // namespace vm
