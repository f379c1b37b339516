#include "bios_info/device_identity.h"
#include "data/repository/app_instance/app_instance_repository_impl.h"
#include "utils/heartbeat/heartbeat.h"

#include "fake_time.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    }
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("1700000000123"));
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
    EXPECT_TRUE(first.checkAndRun(0));
    EXPECT_EQ(first.preset(), 0);
    // Written before the answer, so an instance started right after already sees it.
    const QString file = path(heartbeatFileName(0));
    ASSERT_TRUE(QFileInfo::exists(file));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray::number(startClock.now().millisecondsSinceEpoch()));

    AppInstanceRepositoryImpl second(clock, identity, dirPath());
    EXPECT_FALSE(second.checkAndRun(0));
    EXPECT_EQ(second.preset(), 0);
    // Another preset is free.
    AppInstanceRepositoryImpl other(clock, identity, dirPath());
    EXPECT_TRUE(other.checkAndRun(1));
}

TEST_F(InstanceRepositoryTest, staleFileIsTakenOver)
{
    const QString file = path(heartbeatFileName(2));
    touchAt(file, clock.now().addSeconds(-6));
    AppInstanceRepositoryImpl repo(clock, identity, dirPath());
    EXPECT_TRUE(repo.checkAndRun(2));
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
