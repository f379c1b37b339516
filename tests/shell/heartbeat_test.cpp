#include "bios_info/device_identity.h"
#include "data/repository/app_instance/app_instance_repository_impl.h"
#include "utils/heartbeat/heartbeat.h"

#include "fake_time.h"
#include "log_capture.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QCoreApplication>
#include <QTest>

namespace vm {
namespace {

// Sets a file's modification time to `t` (created empty when missing).
void touchAt(const QString &path, const DateTime &t)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(t.toQDateTime(), QFileDevice::FileModificationTime));
}

QDateTime modifiedAt(const QString &path)
{
    return QFileInfo(path).fileTime(QFileDevice::FileModificationTime);
}

using HeartbeatTest = test::TempDirTest;

TEST(Heartbeat, fileNameCarriesPreset)
{
    EXPECT_EQ(heartbeatFileName(0), QStringLiteral("ru.norvane.vellmora.check_preset_0.dat"));
    EXPECT_EQ(heartbeatFileName(12), QStringLiteral("ru.norvane.vellmora.check_preset_12.dat"));
}

TEST_F(HeartbeatTest, ageBoundary_moreThanFiveWholeSecondsIsStale)
{
    const DateTime now = DateTime::fromParts(2025, 3, 4, 10, 0, 0);
    struct Case {
        qint64 ageMs;
        bool alive;
    };
    const Case cases[] = {
        {6000, false}, {5999, true}, {5900, true}, {5000, true}, {0, true}, {-20000, true}, {86400000, false},
    };
    const QString file = path(heartbeatFileName(0));
    EXPECT_FALSE(heartbeatIsAlive(file, now));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ageMs);
        touchAt(file, now.addMilliseconds(-c.ageMs));
        EXPECT_EQ(heartbeatIsAlive(file, now), c.alive);
    }
}

// A mark dated at a time no clock shows is damaged: it holds nothing,
// whichever side of now it lies, and however far (the age in microseconds
// would not even be a number); a time a clock shows keeps its age.
TEST_F(HeartbeatTest, aMarkDatedAtATimeNoClockShows_isDamagedAndHoldsNothing)
{
    const DateTime now = DateTime::fromParts(2026, 12, 28, 10, 0, 0);
    constexpr qint64 kYearMs = 365LL * 24 * 3600 * 1000;
    const qint64 latestMs = DateTime::fromParts(10000, 1, 1).millisecondsSinceEpoch();
    struct Case {
        const char *what;
        qint64 modifiedMs;
        std::optional<qint64> ageSeconds;
    };
    const Case cases[] = {
        {"292,000 years back", -292000 * kYearMs, std::nullopt},
        {"292,000 years ahead", 292000 * kYearMs, std::nullopt},
        {"the smallest number", std::numeric_limits<qint64>::min(), std::nullopt},
        {"the largest number", std::numeric_limits<qint64>::max(), std::nullopt},
        {"a moment before the epoch", -1, std::nullopt},
        {"the year 10000", latestMs, std::nullopt},
        {"the epoch", 0, now.microsecondsSinceEpoch() / 1000000},
        {"the last moment of 9999", latestMs - 1, (now.microsecondsSinceEpoch() - (latestMs - 1) * 1000) / 1000000},
        {"3 s ago", now.millisecondsSinceEpoch() - 3000, 3},
        {"an hour ahead", now.millisecondsSinceEpoch() + 3600 * 1000, -3600},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(heartbeatAgeSeconds(c.modifiedMs, now), c.ageSeconds);
    }

    // A real file dated before the epoch (as far as this disk dates a file)
    // and naming no process: it is named, and the preset is free.
    const QString file = path(heartbeatFileName(0));
    touchAt(file, DateTime::fromParts(1960, 1, 1));
    ASSERT_LT(modifiedAt(file).toMSecsSinceEpoch(), 0);
    test::LogCapture log;
    EXPECT_EQ(heartbeatHolder(file, now), HeartbeatHolder::none);
    EXPECT_TRUE(std::ranges::any_of(log.entries(), [&](const test::LogCapture::Entry &e) {
        return e.type == QtWarningMsg && e.message.contains(file) && e.message.contains(QStringLiteral("damaged"));
    }));
}

TEST_F(HeartbeatTest, writerKeepsTheFileFreshWithTheStartTime)
{
    const QString file = path(heartbeatFileName(3));
    const QDateTime old = QDateTime::currentDateTime().addSecs(-60);
    {
        HeartbeatWriter writer(file, 1700000000123, 30);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(file); }, 2000));
        // Age the file by hand; the next tick must renew it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
        f.close();
        EXPECT_TRUE(QTest::qWaitFor([&] { return modifiedAt(file) > old.addSecs(30); }, 2000));
        // The start time first, then this process, which runs.
        QFile written(file);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        const QByteArray content = written.readAll();
        const QByteArray expectedStart =
            QByteArray("1700000000123 pid=") + QByteArray::number(QCoreApplication::applicationPid()) + ' ';
        EXPECT_TRUE(content.startsWith(expectedStart)) << content.constData();
        EXPECT_EQ(content.toLongLong(), 0) << "not one number: the start time is followed by the process";
        EXPECT_EQ(content.left(content.indexOf(' ')).toLongLong(), 1700000000123);
        EXPECT_EQ(ProcessIdentity::fromHeartbeat(content), currentProcessIdentity());
        EXPECT_EQ(heartbeatHolder(file, DateTime::currentLocal()), HeartbeatHolder::liveProcess);
    }
    EXPECT_FALSE(QFileInfo::exists(file)) << "the end of its writer frees the preset at once";
}

// A file that no longer holds what the writer wrote is another instance's:
// the writer's end leaves it.
TEST_F(HeartbeatTest, aWriterLeavesAFileItNoLongerHolds)
{
    const QString file = path(heartbeatFileName(4));
    {
        HeartbeatWriter writer(file, 1700000000123, 60000);
        ASSERT_TRUE(QFileInfo::exists(file));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("1700000099999");
    }
    EXPECT_TRUE(QFileInfo::exists(file));
}

// What the file names decides where this computer can tell: the time of a
// file whose process has ended says nothing (a clock set back leaves it in
// the future, a close a moment ago leaves it fresh), and a running process
// holds the preset however old its file. A file naming no process this
// computer can check falls back to the file's time.
TEST_F(HeartbeatTest, theProcessTheFileNamesDecides_andOnlyAnUncheckableOneFallsBackToTheFilesTime)
{
    const std::optional<ProcessIdentity> me = currentProcessIdentity();
    ASSERT_TRUE(me.has_value()) << "this system tells when a process started";
    // A real process that has ended.
    QProcess child;
    child.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(child.waitForStarted(5000));
    const std::optional<ProcessIdentity> ended = processIdentity(child.processId());
    ASSERT_TRUE(ended.has_value());
    EXPECT_EQ(processState(*ended), ProcessState::running);
    child.kill();
    ASSERT_TRUE(child.waitForFinished(5000));
    EXPECT_EQ(processState(*ended), ProcessState::gone);

    ProcessIdentity reused = *me;   // this id, started at another moment
    reused.startTicks += '0';
    ProcessIdentity beforeARestart = *me;
    beforeARestart.bootId = "00000000-0000-0000-0000-000000000000";
    ProcessIdentity elsewhere = *me;
    elsewhere.host = "another-computer";

    const DateTime now = DateTime::currentLocal();
    struct Case {
        const char *what;
        std::optional<ProcessIdentity> writer;
        qint64 ageMs;
        HeartbeatHolder holder;
    };
    const Case cases[] = {
        {"ended, dated an hour ahead", ended, -3600 * 1000, HeartbeatHolder::none},
        {"ended 3 s ago", ended, 3000, HeartbeatHolder::none},
        {"its id now another's", reused, 0, HeartbeatHolder::none},
        {"written before the computer restarted", beforeARestart, -3600 * 1000, HeartbeatHolder::none},
        {"running, written an hour ago", me, 3600 * 1000, HeartbeatHolder::liveProcess},
        {"running, dated an hour ahead", me, -3600 * 1000, HeartbeatHolder::liveProcess},
        {"another computer's, 3 s old", elsewhere, 3000, HeartbeatHolder::unverified},
        {"another computer's, dated an hour ahead", elsewhere, -3600 * 1000, HeartbeatHolder::unverified},
        {"another computer's, 6 s old", elsewhere, 6000, HeartbeatHolder::none},
        {"no process named, 3 s old", std::nullopt, 3000, HeartbeatHolder::unverified},
        {"no process named, 6 s old", std::nullopt, 6000, HeartbeatHolder::none},
    };
    const QString file = path(heartbeatFileName(0));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(heartbeatContent(1700000000123, c.writer));
        }
        touchAt(file, now.addMilliseconds(-c.ageMs));
        EXPECT_EQ(heartbeatHolder(file, now), c.holder);
        EXPECT_EQ(heartbeatIsAlive(file, now), c.holder != HeartbeatHolder::none);
    }
}

// Where the process table cannot be read, nothing is known of the process.
TEST_F(HeartbeatTest, withoutAProcessTable_theProcessIsUnknown)
{
    const std::optional<ProcessIdentity> me = currentProcessIdentity();
    ASSERT_TRUE(me.has_value());
    EXPECT_EQ(processState(*me, path(QStringLiteral("no-proc"))), ProcessState::unknown);
    EXPECT_FALSE(processIdentity(QCoreApplication::applicationPid(), path(QStringLiteral("no-proc"))).has_value());
    // Words cut short or missing name nobody.
    EXPECT_FALSE(ProcessIdentity::fromHeartbeat("1700000000123").has_value());
    EXPECT_FALSE(ProcessIdentity::fromHeartbeat("1700000000123 pid=12 start=5").has_value());
    EXPECT_FALSE(ProcessIdentity::fromHeartbeat(QByteArray()).has_value());
    EXPECT_EQ(ProcessIdentity::fromHeartbeat(heartbeatContent(1, me)), me);
}

class FakeIdentity final : public DeviceIdentitySource {
public:
    std::optional<QString> biosUuid() override
    {
        if (failUuid)
            throw std::runtime_error("firmware unreadable");
        return uuid;
    }
    std::optional<SystemDescription> systemDescription() override
    {
        if (failSystem)
            throw std::runtime_error("registry unreadable");
        return system;
    }

    std::optional<QString> uuid;
    std::optional<SystemDescription> system;
    bool failUuid = false;
    bool failSystem = false;
};

class InstanceRepositoryTest : public test::TempDirTest {
protected:
    SystemClock clock;
    FakeIdentity identity;
};

TEST_F(InstanceRepositoryTest, firstInstanceTakesThePresetAndSecondSeesIt)
{
    test::FakeClock startClock(DateTime::currentLocal());
    AppInstanceRepositoryImpl first(startClock, identity, dirPath());
    EXPECT_FALSE(first.preset().has_value());
    EXPECT_TRUE(first.checkAndRun(0).isFirst);
    EXPECT_EQ(first.preset(), 0);
    // Written before the answer, so an instance started right after already sees it.
    const QString file = path(heartbeatFileName(0));
    ASSERT_TRUE(QFileInfo::exists(file));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), heartbeatContent(startClock.now().millisecondsSinceEpoch(), currentProcessIdentity()));

    AppInstanceRepositoryImpl second(clock, identity, dirPath());
    const InstanceCheck refused = second.checkAndRun(0);
    EXPECT_FALSE(refused.isFirst);
    EXPECT_TRUE(refused.unverifiedHeartbeat.isEmpty()) << "the process that holds it is known to run";
    EXPECT_EQ(second.preset(), 0);
    // Another preset is free.
    AppInstanceRepositoryImpl other(clock, identity, dirPath());
    EXPECT_TRUE(other.checkAndRun(1).isFirst);
}

// The heartbeat of an instance that is no more: left by a clock set back an
// hour, or by an instance closed 3 s ago, it frees the preset at once; a
// normal end removes its file, so the next start a moment later runs too.
TEST_F(InstanceRepositoryTest, aClosedInstancesHeartbeat_freesThePresetWhateverItsTime)
{
    const QString file = path(heartbeatFileName(0));
    QProcess closed;
    closed.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(closed.waitForStarted(5000));
    const std::optional<ProcessIdentity> writer = processIdentity(closed.processId());
    ASSERT_TRUE(writer.has_value());
    closed.kill();
    ASSERT_TRUE(closed.waitForFinished(5000));
    for (const qint64 ageMs : {qint64(-3600 * 1000), qint64(3000)}) {
        SCOPED_TRACE(ageMs);
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(heartbeatContent(1700000000123, writer));
        }
        touchAt(file, clock.now().addMilliseconds(-ageMs));
        AppInstanceRepositoryImpl next(clock, identity, dirPath());
        EXPECT_TRUE(next.checkAndRun(0).isFirst);
    }
    EXPECT_FALSE(QFileInfo::exists(file)) << "the last one ended normally";
    {
        AppInstanceRepositoryImpl first(clock, identity, dirPath());
        ASSERT_TRUE(first.checkAndRun(0).isFirst);
        AppInstanceRepositoryImpl second(clock, identity, dirPath());
        EXPECT_FALSE(second.checkAndRun(0).isFirst) << "while the first runs";
    }
    AppInstanceRepositoryImpl afterTheClose(clock, identity, dirPath());
    EXPECT_TRUE(afterTheClose.checkAndRun(0).isFirst);
}

// A file that names no process this computer can check refuses by its time
// alone, and says which file it is.
TEST_F(InstanceRepositoryTest, aRefusalByTheFilesTimeAlone_namesTheFile)
{
    const QString file = path(heartbeatFileName(6));
    touchAt(file, clock.now().addSeconds(3600));
    AppInstanceRepositoryImpl repo(clock, identity, dirPath());
    const InstanceCheck check = repo.checkAndRun(6);
    EXPECT_FALSE(check.isFirst);
    EXPECT_EQ(check.unverifiedHeartbeat, file);
}

TEST_F(InstanceRepositoryTest, staleFileIsTakenOver)
{
    const QString file = path(heartbeatFileName(2));
    touchAt(file, clock.now().addSeconds(-6));
    AppInstanceRepositoryImpl repo(clock, identity, dirPath());
    EXPECT_TRUE(repo.checkAndRun(2).isFirst);
    EXPECT_TRUE(QTest::qWaitFor([&] { return heartbeatIsAlive(file, clock.now()); }, 2000));
}

TEST_F(InstanceRepositoryTest, missingTemporaryFolder_failsTheCheck)
{
    AppInstanceRepositoryImpl repo(clock, identity, path(QStringLiteral("absent")));
    EXPECT_THROW(repo.checkAndRun(0), std::runtime_error);
}

// Through the real lookup: the environment names a temporary folder that is
// not there. The check fails; nothing lands in the working folder.
TEST_F(InstanceRepositoryTest, systemTemporaryFolderMissing_failsTheCheckAndWritesNothingInTheWorkingFolder)
{
    // The process's environment and working folder, put back however the test ends.
    struct Restore {
        std::optional<QByteArray> tmp =
            qEnvironmentVariableIsSet("TMPDIR") ? std::optional(qgetenv("TMPDIR")) : std::nullopt;
        QString workDir = QDir::currentPath();
        ~Restore()
        {
            QDir::setCurrent(workDir);
            tmp ? void(qputenv("TMPDIR", *tmp)) : void(qunsetenv("TMPDIR"));
        }
    } restore;
    const QString work = path(QStringLiteral("work"));
    ASSERT_TRUE(QDir().mkpath(work));
    ASSERT_TRUE(QDir::setCurrent(work));
    qputenv("TMPDIR", path(QStringLiteral("gone")).toUtf8());

    AppInstanceRepositoryImpl repo(clock, identity);
    EXPECT_THROW(repo.checkAndRun(0), std::runtime_error);
    EXPECT_TRUE(QDir(work).entryList(QDir::Files).isEmpty()) << qPrintable(QDir(work).entryList().join(u' '));
}

TEST_F(InstanceRepositoryTest, deviceInfo_fromIdentityAndUnchangedOnFailure)
{
    AppInstanceRepositoryImpl repo(clock, identity, dirPath());
    repo.refreshDeviceInfo();
    EXPECT_FALSE(repo.deviceId().has_value());
    EXPECT_FALSE(repo.deviceDescription().has_value());

    // The server recognises a bound computer by these texts, so they read the
    // same whatever the platform and however it spells the UUID.
    identity.uuid = QStringLiteral("4c4c4544-0047-3610-8052-b3c04f4c3732");
    identity.system = SystemDescription{QStringLiteral("Windows 10 Pro"), QString(), QStringLiteral("Professional"),
                                        QStringLiteral("19045"), QStringLiteral("19041.1.amd64fre"),
                                        QStringLiteral("WP-01")};
    repo.refreshDeviceInfo();
    EXPECT_EQ(repo.deviceId(), QStringLiteral("Windows: 4C4C4544-0047-3610-8052-B3C04F4C3732"));
    EXPECT_EQ(repo.deviceDescription(),
              QStringLiteral("Windows [name:Windows 10 Pro, sp:, ver:Professional, build:19045, "
                             "buildEx:19041.1.amd64fre, deviceName:WP-01]"));

    identity.failUuid = true;
    identity.failSystem = true;
    repo.refreshDeviceInfo();
    EXPECT_TRUE(repo.deviceId().has_value());
    EXPECT_TRUE(repo.deviceDescription().has_value());

    identity.failUuid = false;
    identity.uuid.reset();
    repo.refreshDeviceInfo();
    EXPECT_FALSE(repo.deviceId().has_value());
}

TEST(DeviceIdentity, realSourceNeverFails)
{
    EXPECT_NO_THROW(BiosInfo::instance().getBiosUuid());
    const auto system = BiosInfo::instance().readSystemDescription();
    ASSERT_TRUE(system.has_value());
    EXPECT_FALSE(system->computerName.isEmpty());
    const QString text = system->toText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Windows [name:"))) << qPrintable(text);
    EXPECT_TRUE(text.endsWith(QStringLiteral(", deviceName:") + system->computerName + QLatin1Char(']')))
        << qPrintable(text);
}

// A BIOS structure (type 0) with two strings, then System Information (type 1).
QByteArray smbiosTable(const QByteArray &uuid)
{
    QByteArray t;
    t += QByteArray::fromHex("00060000" "0102");
    t += QByteArray("Vendor\0" "1.0\0\0", 12);
    QByteArray type1 = QByteArray::fromHex("011B0100" "01020304");
    type1 += uuid;
    type1 += QByteArray::fromHex("06" "0000");
    t += type1;
    t += QByteArray("\0\0", 2);
    t += QByteArray::fromHex("7F040200") + QByteArray("\0\0", 2);
    return t;
}

TEST(DeviceIdentity, smbiosUuid_byteOrderByVersionAndAbsentMarks)
{
    const QByteArray uuid = QByteArray::fromHex("00112233445566778899AABBCCDDEEFF");
    EXPECT_EQ(uuidFromSmbiosTable(smbiosTable(uuid), 2, 8), QStringLiteral("33221100-5544-7766-8899-AABBCCDDEEFF"));
    EXPECT_EQ(uuidFromSmbiosTable(smbiosTable(uuid), 2, 4), QStringLiteral("00112233-4455-6677-8899-AABBCCDDEEFF"));
    EXPECT_FALSE(uuidFromSmbiosTable(smbiosTable(QByteArray(16, '\0')), 3, 0).has_value());
    EXPECT_FALSE(uuidFromSmbiosTable(smbiosTable(QByteArray(16, '\xFF')), 3, 0).has_value());
    EXPECT_FALSE(uuidFromSmbiosTable(smbiosTable(uuid).left(20), 3, 0).has_value());
    EXPECT_FALSE(uuidFromSmbiosTable(QByteArray(), 3, 0).has_value());
}

} // namespace
} // namespace vm
