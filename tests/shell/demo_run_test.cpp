// scripts/run's demonstration from one clone: a second start while the first
// runs or builds is refused before anything of the running one is touched
// and before it builds anything; a program started by hand on the folder is
// told by its own single-instance rule asked alone.

#include "utils/heartbeat/heartbeat.h"

#include "file_bytes.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTest>

#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vm {
namespace {

QProcessEnvironment programEnvironment(const QString &tmp)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), tmp);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VELLMORA_SETTINGS_KEY"), QStringLiteral("0123456789abcdef0123456789abcdef"));
    env.insert(QStringLiteral("VELLMORA_SETTINGS_IV"), QStringLiteral("000102030405060708090a0b0c0d0e0f"));
    env.remove(QStringLiteral("VELLMORA_SERVER_DOMAIN"));
    return env;
}

class DemoRunTest : public test::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        QDir().mkpath(path(QStringLiteral("tmp")));
    }
};

// The check alone answers by the rule of a start, in the folder it is
// given, and leaves no heartbeat of its own.
TEST_F(DemoRunTest, instanceCheckAlone_tellsWhetherThePresetIsHeld_andTakesNothing)
{
    const QString marks = path(QStringLiteral("demo"));
    QDir().mkpath(marks);
    const auto check = [&](const QStringList &args, QByteArray &out) {
        QProcess process;
        QProcessEnvironment env = programEnvironment(path(QStringLiteral("tmp")));
        env.insert(QStringLiteral("VELLMORA_CHECK_INSTANCE_ONLY"), QStringLiteral("1"));
        env.insert(QStringLiteral("VELLMORA_INSTANCE_FOLDER"), marks);
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(marks);
        process.start(QStringLiteral(VELLMORA_BINARY), args);
        EXPECT_TRUE(process.waitForFinished(20000));
        out = process.readAllStandardOutput();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    };
    QByteArray out;
    EXPECT_EQ(check({}, out), 0);
    EXPECT_EQ(out, "preset 0 is free\n");
    EXPECT_FALSE(QFileInfo::exists(QDir(marks).filePath(heartbeatFileName(0)))) << "the check takes nothing";
    EXPECT_FALSE(QFileInfo::exists(QDir(marks).filePath(QStringLiteral("base_log.log")))) << "nor starts a log";

    HeartbeatWriter live(QDir(marks).filePath(heartbeatFileName(2)), QDateTime::currentMSecsSinceEpoch());
    EXPECT_EQ(check({QStringLiteral("-p"), QStringLiteral("2")}, out), 3);
    EXPECT_EQ(out, "preset 2 is already running in another instance\n");
    EXPECT_EQ(check({QStringLiteral("--preset=1")}, out), 0) << "another preset is free";
}

// A clone of the project as scripts/run sees it: its scripts, a release
// build holding the program and the demo peers of this build, and tools on
// the PATH that find every package installed and build nothing.
class DemoClone {
public:
    explicit DemoClone(const QString &root) : m_root(root)
    {
        QDir().mkpath(root + QStringLiteral("/scripts"));
        for (const char *script : {"run", "common.sh", "setup"}) {
            const QString to = root + QStringLiteral("/scripts/") + QLatin1String(script);
            EXPECT_TRUE(QFile::copy(QStringLiteral(VELLMORA_SOURCE_DIR "/scripts/") + QLatin1String(script), to));
        }
        const QString build = root + QStringLiteral("/build-release");
        QDir().mkpath(build + QStringLiteral("/app"));
        QDir().mkpath(build + QStringLiteral("/tests"));
        test::writeFileBytes(build + QStringLiteral("/build.ninja"), {});
        test::writeFileBytes(build + QStringLiteral("/CMakeCache.txt"), "CMAKE_BUILD_TYPE:STRING=RelWithDebInfo\n");
        EXPECT_TRUE(QFile::link(QStringLiteral(VELLMORA_BINARY), build + QStringLiteral("/app/vellmora")));
        EXPECT_TRUE(QFile::link(QStringLiteral(VELLMORA_DEMO_PEERS), build + QStringLiteral("/tests/vellmora-demo-peers")));
        QDir().mkpath(root + QStringLiteral("/bin"));
        tool(QStringLiteral("dpkg-query"),
             "for p in \"$@\"; do case \"$p\" in -*) ;; *) echo \"$p install ok installed\" ;; esac; done\n");
        // The build: each call is noted; while the hold file is there, a
        // call says it builds and waits until the test takes the file away.
        tool(QStringLiteral("cmake"),
             "echo \"$*\" >>\"$(dirname \"$0\")/cmake.calls\"\n"
             "hold=\"$(dirname \"$0\")/hold-build\"\n"
             "if [ -e \"$hold\" ]; then\n"
             "  touch \"$(dirname \"$0\")/building\"\n"
             "  while [ -e \"$hold\" ]; do sleep 0.05; done\n"
             "fi\n");
    }

    // The calls of the build so far, one a line.
    QByteArray buildCalls() const { return test::readFileBytes(m_root + QStringLiteral("/bin/cmake.calls")); }
    // Builds from now on wait, until released.
    void holdBuilds() const { test::writeFileBytes(m_root + QStringLiteral("/bin/hold-build"), {}); }
    void releaseBuilds() const { QFile::remove(m_root + QStringLiteral("/bin/hold-build")); }
    bool isBuilding() const { return QFileInfo::exists(m_root + QStringLiteral("/bin/building")); }
    QString file(const QString &name) const { return m_root + QLatin1Char('/') + name; }

    QString demo(const QString &name = {}) const
    {
        const QString folder = m_root + QStringLiteral("/demo");
        return name.isEmpty() ? folder : folder + QLatin1Char('/') + name;
    }

    void start(QProcess &run, const QString &tmp) const
    {
        QProcessEnvironment env = programEnvironment(tmp);
        env.insert(QStringLiteral("PATH"), m_root + QStringLiteral("/bin:/usr/bin:/bin"));
        env.remove(QStringLiteral("VELLMORA_RELEASE_BUILD_DIR"));
        env.remove(QStringLiteral("VELLMORA_INSTANCE_FOLDER"));
        run.setProcessEnvironment(env);
        run.setWorkingDirectory(m_root);
        run.start(m_root + QStringLiteral("/scripts/run"), {});
    }

private:
    void tool(const QString &name, const QByteArray &body) const
    {
        const QString file = m_root + QStringLiteral("/bin/") + name;
        test::writeFileBytes(file, "#!/bin/sh\n" + body);
        QFile(file).setPermissions(QFile::permissions(file) | QFileDevice::ExeOwner);
    }

    QString m_root;
};

// Ends a run as an interrupt of its terminal does, and waits for it.
void stopRun(QProcess &run)
{
    if (run.state() == QProcess::NotRunning)
        return;
    run.terminate();
    if (!run.waitForFinished(20000)) {
        run.kill();
        run.waitForFinished(5000);
    }
}

// A run still going when its test ends, early or not, is ended the same
// way: its program and peers go with it, none is left behind.
struct StopAtEnd {
    QProcess &run;
    ~StopAtEnd() { stopRun(run); }
};

// What a demo keeps in its folder that a second start must not touch.
struct DemoFiles {
    QByteArray peersLog;
    QByteArray serverStore;
    QMap<QString, QByteArray> settings;

    static DemoFiles of(const DemoClone &clone)
    {
        DemoFiles files{test::readFileBytes(clone.demo(QStringLiteral("peers.log"))),
                        test::readFileBytes(clone.demo(QStringLiteral("server-store.json"))),
                        {}};
        const QDir settingsFolder(clone.demo(QStringLiteral("settings")));
        for (const QString &name : settingsFolder.entryList(QDir::Files))
            files.settings.insert(name, test::readFileBytes(settingsFolder.filePath(name)));
        return files;
    }
};

TEST_F(DemoRunTest, secondRunFromOneClone_isRefusedBeforeItsPeersStart_andTouchesNothingOfTheRunningDemo)
{
    const DemoClone clone(path(QStringLiteral("clone")));
    QProcess first;
    const StopAtEnd firstEnds{first};
    clone.start(first, path(QStringLiteral("tmp")));
    // Running once the program holds its preset, and its peers answer what is typed.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return QFileInfo::exists(clone.demo(heartbeatFileName(0))) || first.state() == QProcess::NotRunning;
    }, 60000)) << first.readAllStandardError().toStdString();
    ASSERT_EQ(first.state(), QProcess::Running) << first.readAllStandardError().toStdString();
    first.write("9340\n");
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return test::readFileBytes(clone.demo(QStringLiteral("peers.log"))).contains("weight 9340");
    }, 20000));
    const DemoFiles before = DemoFiles::of(clone);
    ASSERT_FALSE(before.settings.isEmpty());

    QProcess second;
    const StopAtEnd secondEnds{second};
    clone.start(second, path(QStringLiteral("tmp")));
    const bool ended = second.waitForFinished(30000);
    const QString said = QString::fromUtf8(second.readAllStandardOutput() + second.readAllStandardError());
    stopRun(second);
    EXPECT_TRUE(ended) << "a refused start ends by itself: " << said.toStdString();
    EXPECT_NE(second.exitCode(), 0);
    EXPECT_TRUE(said.contains(QStringLiteral("already running"))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("central server"))) << "no demo of its own: " << said.toStdString();

    const DemoFiles after = DemoFiles::of(clone);
    EXPECT_EQ(after.peersLog, before.peersLog) << "the running demo's peers log";
    EXPECT_EQ(after.serverStore, before.serverStore) << "its server's store";
    EXPECT_TRUE(after.settings == before.settings) << "its settings still name its own server and scale";
    EXPECT_EQ(first.state(), QProcess::Running);

    // The running demo still weighs what is typed in its terminal.
    first.write("9440\n");
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return test::readFileBytes(clone.demo(QStringLiteral("peers.log"))).contains("weight 9440");
    }, 20000));
    stopRun(first);
    EXPECT_EQ(first.state(), QProcess::NotRunning);
}

// Two starts at one moment: while the first builds, the second is refused
// before it installs, builds or writes anything (its build would otherwise
// meet the first one's in the same folder), and the first goes on to its demo.
TEST_F(DemoRunTest, secondRunWhileTheFirstBuilds_isRefusedBeforeItBuildsOrWritesAnything)
{
    const DemoClone clone(path(QStringLiteral("clone")));
    clone.holdBuilds();
    QProcess first;
    const StopAtEnd firstEnds{first};
    clone.start(first, path(QStringLiteral("tmp")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return clone.isBuilding() || first.state() == QProcess::NotRunning; }, 60000))
        << first.readAllStandardError().toStdString();
    ASSERT_EQ(first.state(), QProcess::Running) << first.readAllStandardError().toStdString();
    const QByteArray calls = clone.buildCalls();
    ASSERT_FALSE(calls.isEmpty());
    const QByteArray deploy = test::readFileBytes(clone.file(QStringLiteral("deploy.conf")));
    ASSERT_FALSE(deploy.isEmpty()) << "the first start made its deployment file";

    QProcess second;
    const StopAtEnd secondEnds{second};
    clone.start(second, path(QStringLiteral("tmp")));
    const bool ended = second.waitForFinished(30000);
    const QString said = QString::fromUtf8(second.readAllStandardOutput() + second.readAllStandardError());
    stopRun(second);
    EXPECT_TRUE(ended) << "a refused start ends by itself, while the first still builds: " << said.toStdString();
    EXPECT_NE(second.exitCode(), 0);
    EXPECT_TRUE(said.contains(QStringLiteral("already running"))) << said.toStdString();
    EXPECT_EQ(clone.buildCalls(), calls) << "the second start built nothing";
    EXPECT_EQ(test::readFileBytes(clone.file(QStringLiteral("deploy.conf"))), deploy);

    // The first start, its build done, goes on to its demo.
    clone.releaseBuilds();
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return QFileInfo::exists(clone.demo(heartbeatFileName(0))) || first.state() == QProcess::NotRunning;
    }, 60000));
    EXPECT_EQ(first.state(), QProcess::Running) << first.readAllStandardError().toStdString();
    stopRun(first);
}

// What holds the demo folder while no demo of this clone's scripts/run
// runs on it: another start at the same moment (here the test holds the
// folder's lock, as a start holds it from before its peers until the last of
// its program and peers ends), or the program started on the folder by hand.
// Either way a start is refused before it starts a peer.
TEST_F(DemoRunTest, startWhileSomethingElseHoldsTheDemoFolder_isRefusedBeforeAnyPeerStarts)
{
    for (const bool byLock : {true, false}) {
        SCOPED_TRACE(byLock ? "another start's lock" : "the program by itself");
        const DemoClone clone(path(byLock ? QStringLiteral("clone-lock") : QStringLiteral("clone-program")));
        QDir().mkpath(clone.demo());
        int held = -1;
        QProcess program;
        const StopAtEnd programEnds{program};
        if (byLock) {
            held = ::open(clone.demo(QStringLiteral("run.lock")).toLocal8Bit().constData(), O_RDWR | O_CREAT, 0644);
            ASSERT_GE(held, 0);
            ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
        } else {
            QProcessEnvironment env = programEnvironment(path(QStringLiteral("tmp")));
            env.insert(QStringLiteral("VELLMORA_INSTANCE_FOLDER"), clone.demo());
            program.setProcessEnvironment(env);
            program.setWorkingDirectory(clone.demo());
            program.start(QStringLiteral(VELLMORA_BINARY), {});
            ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(clone.demo(heartbeatFileName(0))); }, 60000));
        }

        QProcess run;
        const StopAtEnd ends{run};
        clone.start(run, path(QStringLiteral("tmp")));
        const bool ended = run.waitForFinished(30000);
        const QString said = QString::fromUtf8(run.readAllStandardOutput() + run.readAllStandardError());
        stopRun(run);
        if (held >= 0)
            ::close(held);
        EXPECT_TRUE(ended) << said.toStdString();
        EXPECT_NE(run.exitCode(), 0);
        EXPECT_TRUE(said.contains(QStringLiteral("already running"))) << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("central server"))) << "no peers of its own: " << said.toStdString();
        EXPECT_FALSE(QFileInfo::exists(clone.demo(QStringLiteral("peers.log"))));
        // (The program by itself makes its own settings there.)
        if (byLock)
            EXPECT_FALSE(QFileInfo::exists(clone.demo(QStringLiteral("settings")))) << "no peer prepared settings";
    }
}

} // namespace
} // namespace vm
