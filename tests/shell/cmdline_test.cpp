#include "data/repository/settings/settings_cipher.h"
#include "domain/enums/app_modes.h"
#include "domain/service/log/log_service.h"
#include "utils/app_start/app_args.h"
#include "utils/app_start/app_instance_repository.h"
#include "utils/heartbeat/heartbeat.h"

#include "settings_test_support.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTextStream>

#include <chrono>
#include <memory>

namespace vm {
namespace {

// Records the instance checks the command line asks for.
class RecordingInstances final : public AppInstanceRepository {
public:
    std::optional<int> preset() const override { return checked.empty() ? std::nullopt : std::optional(checked.back()); }
    std::optional<QString> deviceId() const override { return std::nullopt; }
    std::optional<QString> deviceDescription() const override { return std::nullopt; }
    InstanceCheck checkAndRun(int p) override
    {
        checked.push_back(p);
        return answer;
    }
    void refreshDeviceInfo() override {}

    std::vector<int> checked;
    InstanceCheck answer;
};

struct ParseCase {
    QStringList words;
    bool help;
    int preset;
};

TEST(CommandLine, parsesHelpFlagsAndPresetForms)
{
    const std::vector<ParseCase> cases = {
        {{}, false, 0},
        {{QStringLiteral("-h")}, true, 0},
        {{QStringLiteral("--help")}, true, 0},
        {{QStringLiteral("--no-help")}, false, 0},
        {{QStringLiteral("--help"), QStringLiteral("--no-help")}, false, 0},
        {{QStringLiteral("--no-help"), QStringLiteral("-h")}, true, 0},
        {{QStringLiteral("-p"), QStringLiteral("3")}, false, 3},
        {{QStringLiteral("-p3")}, false, 3},
        {{QStringLiteral("--preset"), QStringLiteral("3")}, false, 3},
        {{QStringLiteral("--preset=3")}, false, 3},
        {{QStringLiteral("--preset=abc")}, false, 0},
        {{QStringLiteral("--preset=-2")}, false, -2},
        {{QStringLiteral("--preset=")}, false, 0},
    };
    for (const ParseCase &c : cases) {
        SCOPED_TRACE(c.words.join(QLatin1Char(' ')).toStdString());
        const CommandLine line = parseCommandLine(c.words);
        EXPECT_EQ(line.help, c.help);
        EXPECT_EQ(line.preset, c.preset);
    }
}

TEST(CommandLine, unknownOptionOrMissingValue_isRejected)
{
    for (const QStringList &words : {QStringList{QStringLiteral("--foo")}, QStringList{QStringLiteral("-p")},
                                     QStringList{QStringLiteral("--preset")}}) {
        SCOPED_TRACE(words.join(QLatin1Char(' ')).toStdString());
        EXPECT_THROW(parseCommandLine(words), CommandLineError);
    }
}

TEST(CommandLine, usageListsBothOptionsWithShortFormsTextsAndPresetDefault)
{
    // The parser wraps long texts; compare with the wrapping undone.
    const QString usage = commandLineUsage().simplified();
    EXPECT_TRUE(usage.contains(QStringLiteral("-p, --preset"))) << usage;
    EXPECT_TRUE(usage.contains(QStringLiteral("-h, --help"))) << usage;
    EXPECT_TRUE(usage.contains(QString::fromUtf8("Номер пресета настроек. (Для каждого пресета свои настройки и база данных)")))
        << usage;
    EXPECT_TRUE(usage.contains(QString::fromUtf8("Показать справочную информацию."))) << usage;
    EXPECT_TRUE(usage.contains(QStringLiteral("\"0\""))) << usage;
    EXPECT_FALSE(usage.contains(QStringLiteral("no-help"))) << usage;
}

TEST(ArgsRunner, help_printsUsageAndChecksNoInstance)
{
    RecordingInstances instances;
    ArgsRunner runner(instances);
    QString text;
    QTextStream out(&text);
    EXPECT_FALSE(runner.run({QStringLiteral("-p"), QStringLiteral("4"), QStringLiteral("--help")}, out).has_value());
    EXPECT_TRUE(text.startsWith(QStringLiteral("** HELP **\r\n"))) << text;
    EXPECT_TRUE(text.endsWith(commandLineUsage()));
    EXPECT_TRUE(instances.checked.empty());
}

TEST(ArgsRunner, carriesPresetAndInstanceAnswer)
{
    RecordingInstances instances;
    instances.answer = {false, QStringLiteral("/tmp/ru.norvane.vellmora.check_preset_5.dat")};
    ArgsRunner runner(instances);
    QString text;
    QTextStream out(&text);
    const auto options = runner.run({QStringLiteral("--preset=5"), QStringLiteral("--no-help")}, out);
    ASSERT_TRUE(options.has_value());
    EXPECT_EQ(options->preset, 5);
    EXPECT_FALSE(options->isFirstInstance);
    EXPECT_EQ(options->unverifiedHeartbeat, QStringLiteral("/tmp/ru.norvane.vellmora.check_preset_5.dat"));
    EXPECT_EQ(instances.checked, std::vector<int>{5});
    EXPECT_TRUE(text.isEmpty());
}

// The real program, started in a folder of its own with its own temporary folder.
class ProgramTest : public test::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        QDir(dirPath()).mkpath(QStringLiteral("tmp"));
    }

    void prepare(QProcess &process, const QStringList &args, const QString &workDir = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), path(QStringLiteral("tmp")));
        // A deployment of its own, so that the program runs on past its start.
        env.insert(QStringLiteral("VELLMORA_SETTINGS_KEY"), QStringLiteral("0123456789abcdef0123456789abcdef"));
        env.insert(QStringLiteral("VELLMORA_SETTINGS_IV"), QStringLiteral("000102030405060708090a0b0c0d0e0f"));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(workDir.isEmpty() ? dirPath() : workDir);
        process.setProgram(QStringLiteral(VELLMORA_BINARY));
        process.setArguments(args);
    }

    int runToEnd(const QStringList &args, QByteArray *out = nullptr, QByteArray *err = nullptr)
    {
        QProcess process;
        prepare(process, args);
        process.start();
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished();
            ADD_FAILURE() << "the program did not end";
            return -1;
        }
        if (out)
            *out = process.readAllStandardOutput();
        if (err)
            *err = process.readAllStandardError();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    QStringList heartbeatFiles() const
    {
        return QDir(path(QStringLiteral("tmp"))).entryList({QStringLiteral("*.dat")}, QDir::Files);
    }
};

TEST_F(ProgramTest, help_printsUsageAndEndsWithZeroBeforeAnyHeartbeat)
{
    for (const QString &flag : {QStringLiteral("--help"), QStringLiteral("-h")}) {
        QByteArray out;
        EXPECT_EQ(runToEnd({flag}, &out), 0);
        const QString text = QString::fromUtf8(out);
        EXPECT_TRUE(text.startsWith(QStringLiteral("** HELP **\r\n"))) << text;
        EXPECT_TRUE(text.contains(QStringLiteral("--preset"))) << text;
        EXPECT_TRUE(heartbeatFiles().isEmpty());
    }
}

TEST_F(ProgramTest, unknownOption_endsWithErrorAndTouchesNoHeartbeat)
{
    QByteArray err;
    EXPECT_NE(runToEnd({QStringLiteral("--foo")}, nullptr, &err), 0);
    EXPECT_TRUE(err.contains("foo")) << err.toStdString();
    EXPECT_TRUE(heartbeatFiles().isEmpty());
}

// In a terminal without a display: no window system is asked for, so help
// and a wrong option answer as they do anywhere.
TEST_F(ProgramTest, helpAndAWrongOption_workWithoutADisplay)
{
    struct Case {
        const char *name;
        QStringList args;
        int status;
        const char *says;
    };
    const std::vector<Case> cases = {
        {"help", {QStringLiteral("--help")}, 0, "** HELP **"},
        {"wrong option", {QStringLiteral("--foo")}, 2, "foo"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QProcess process;
        prepare(process, c.args);
        QProcessEnvironment env = process.processEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        // The platform a desktop without a display would pick.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        process.setProcessEnvironment(env);
        process.start();
        ASSERT_TRUE(process.waitForFinished(10000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "no abort";
        EXPECT_EQ(process.exitCode(), c.status);
        const QByteArray out = process.readAllStandardOutput();
        const QByteArray err = process.readAllStandardError();
        EXPECT_TRUE(QByteArray(out + err).contains(c.says)) << out.toStdString() << err.toStdString();
        EXPECT_FALSE(err.contains("qt.qpa")) << err.toStdString();
        EXPECT_FALSE(err.contains("display")) << err.toStdString();
        EXPECT_TRUE(heartbeatFiles().isEmpty());
    }
}

// The set-up script asks dpkg once for all its packages, and installs nothing
// when all of them are there.
TEST_F(ProgramTest, setupScript_asksDpkgOnceForAllItsPackages)
{
    const QString bin = path(QStringLiteral("bin"));
    QDir().mkpath(bin);
    const QString calls = path(QStringLiteral("calls.txt"));
    const auto tool = [&](const QString &name, const QByteArray &body) {
        QFile f(bin + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nprintf '%s\\n' \"" + name.toUtf8() + " $*\" >> '" + calls.toUtf8() + "'\n" + body);
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    };
    // Every package asked for is installed; one of them under its architecture.
    tool(QStringLiteral("dpkg-query"), "for p in \"$@\"; do case \"$p\" in -*) ;; cmake) echo \"cmake:amd64 install ok "
                                       "installed\" ;; *) echo \"$p install ok installed\" ;; esac; done\n");
    tool(QStringLiteral("apt-get"), "exit 0\n");
    tool(QStringLiteral("sudo"), "exit 0\n");
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"), bin + QStringLiteral(":/usr/bin:/bin"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(VELLMORA_SOURCE_DIR "/scripts/setup"), {});
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    QFile f(calls);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("dpkg-query ")));
    EXPECT_TRUE(lines[0].contains(QStringLiteral(" qt6-base-dev ")));
    EXPECT_TRUE(lines[0].contains(QStringLiteral(" cmake ")));
}

// A start that fails (here the instance check: the temporary folder is
// missing) ends with a message and a status of its own, logs the failure,
// and leaves no heartbeat in the working folder.
TEST_F(ProgramTest, failedStart_endsWithAMessageAndStatusOneAndIsLogged)
{
    QProcess process;
    prepare(process, {QStringLiteral("-p"), QStringLiteral("2")});
    QProcessEnvironment env = process.processEnvironment();
    env.insert(QStringLiteral("TMPDIR"), path(QStringLiteral("gone")));
    process.setProcessEnvironment(env);
    process.start();
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "the program aborted";
    EXPECT_EQ(process.exitCode(), 1);
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_TRUE(err.contains(QStringLiteral("Vellmora cannot start: the system temporary folder cannot be found")))
        << qPrintable(err);

    EXPECT_TRUE(QDir(dirPath()).entryList({QStringLiteral("*.dat")}, QDir::Files).isEmpty());
    const QList<SysLogModel> log = LogService::getFullLog(path(QStringLiteral("base_log.log")));
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(log.back().level, QStringLiteral("SEVERE"));
    EXPECT_EQ(log.back().message, QStringLiteral("Vellmora cannot start"));
    ASSERT_TRUE(log.back().error);
    EXPECT_TRUE(log.back().error->startsWith(QStringLiteral("the system temporary folder cannot be found")));
}

// Runs the program in a folder of its own until its log says which instance it is.
class RunningProgram final {
public:
    explicit RunningProgram(const QString &folder) : m_folder(folder) { QDir().mkpath(folder); }
    ~RunningProgram()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    // The instance line of the log once written: "preset N started" or
    // "... is already running in another instance".
    QString waitForInstanceLine()
    {
        return waitForLine([](const QString &m) {
            return m.startsWith(QStringLiteral("preset "))
                && (m.endsWith(QStringLiteral(" started")) || m.endsWith(QStringLiteral(" is already running in another instance")));
        });
    }

    // The first line of the early log that starts with `prefix`, once written.
    QString waitForLine(const QString &prefix)
    {
        return waitForLine([&](const QString &m) { return m.startsWith(prefix); });
    }

    // Waits for the line itself, however long a loaded machine takes to
    // start the program; a program that ended without it ends the wait.
    template <typename Match>
    QString waitForLine(Match matches)
    {
        QString line;
        const auto look = [&] {
            for (const SysLogModel &r : LogService::getFullLog(QDir(m_folder).filePath(QStringLiteral("base_log.log"))))
                if (line.isEmpty() && matches(r.message))
                    line = r.message;
            return !line.isEmpty();
        };
        (void)QTest::qWaitFor([&] { return look() || process.state() == QProcess::NotRunning; }, kStartLimitMs);
        look();
        return line;
    }
    static constexpr int kStartLimitMs = 60000;

    QProcess process;

private:
    QString m_folder;
};

TEST_F(ProgramTest, secondProcessOfAPresetSeesTheFirst_andAStaleFileFreesIt)
{
    const QString heartbeat = QDir(path(QStringLiteral("tmp"))).filePath(heartbeatFileName(7));
    {
        RunningProgram first(path(QStringLiteral("a")));
        prepare(first.process, {QStringLiteral("-p"), QStringLiteral("7")}, path(QStringLiteral("a")));
        first.process.start();
        EXPECT_EQ(first.waitForInstanceLine(), QStringLiteral("preset 7 started"));
        EXPECT_TRUE(QFileInfo::exists(heartbeat));

        RunningProgram second(path(QStringLiteral("b")));
        prepare(second.process, {QStringLiteral("--preset=7")}, path(QStringLiteral("b")));
        second.process.start();
        EXPECT_EQ(second.waitForInstanceLine(), QStringLiteral("preset 7 is already running in another instance"));

        RunningProgram other(path(QStringLiteral("c")));
        prepare(other.process, {QStringLiteral("--preset"), QStringLiteral("8")}, path(QStringLiteral("c")));
        other.process.start();
        EXPECT_EQ(other.waitForInstanceLine(), QStringLiteral("preset 8 started"));
    }
    // All ended, killed, so the file stays and names the ended first
    // instance. A file kept fresh by a live process holds the preset however
    // long the next start takes; the file of an ended instance frees it
    // whatever its time (a clock set back an hour, a close a moment ago),
    // each case leaving the file of its own killed start to the next. A file
    // of an older build, which names no process, holds by its time alone (one
    // in the future holds however long the start takes); more than 5 whole
    // seconds old frees it (here 6, and it only ages while the program starts). The boundary itself is the heartbeat's own test,
    // on a standing clock.
    enum class File { closedAnHourAhead, closedThreeSecondsAgo, live, olderBuildsFresh, olderBuildsStale };
    struct Case {
        const char *what;
        File file;
        QString expected;
    };
    const QString refused = QStringLiteral("preset 7 is already running in another instance");
    const QString started = QStringLiteral("preset 7 started");
    const Case cases[] = {{"closed, dated an hour ahead", File::closedAnHourAhead, started},
                          {"closed 3 s ago", File::closedThreeSecondsAgo, started},
                          {"live", File::live, refused},
                          {"an older build's, dated an hour ahead", File::olderBuildsFresh, refused},
                          {"an older build's, 6 s old", File::olderBuildsStale, started}};
    const auto dateTheFile = [&](qint64 seconds) {
        QFile file(heartbeat);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(seconds), QFileDevice::FileModificationTime));
    };
    const auto writeOlderBuildsFile = [&] {
        QFile file(heartbeat);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray::number(QDateTime::currentMSecsSinceEpoch()));
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<HeartbeatWriter> live;
        switch (c.file) {
        case File::closedAnHourAhead:
            ASSERT_TRUE(QFileInfo::exists(heartbeat));
            dateTheFile(3600);
            break;
        case File::closedThreeSecondsAgo:
            ASSERT_TRUE(QFileInfo::exists(heartbeat));
            dateTheFile(-3);
            break;
        case File::live: live = std::make_unique<HeartbeatWriter>(heartbeat, QDateTime::currentMSecsSinceEpoch()); break;
        case File::olderBuildsFresh:
            writeOlderBuildsFile();
            dateTheFile(3600);
            break;
        case File::olderBuildsStale:
            writeOlderBuildsFile();
            dateTheFile(-6);
            break;
        }
        const QString folder = path(QString::fromLatin1(c.what).replace(u' ', u'_'));
        RunningProgram next(folder);
        prepare(next.process, {QStringLiteral("-p7")}, folder);
        next.process.start();
        EXPECT_EQ(next.waitForInstanceLine(), c.expected);
    }
}

// Two demonstrations, each from its own folder, run side by side: each keeps
// its instance mark in its folder (as scripts/run starts the program), not
// in the temporary folder they share; within one folder the rule holds, and
// a stop frees it for the next start.
TEST_F(ProgramTest, demonstrationsInTwoFolders_runSideBySide_andEachFolderHoldsItsPresetOnce)
{
    // The program started in `folder` with its mark in `marks`, as scripts/run starts it.
    const auto startIn = [&](RunningProgram &program, const QString &folder, const QString &marks) {
        prepare(program.process, {}, folder);
        QProcessEnvironment env = program.process.processEnvironment();
        env.insert(QStringLiteral("VELLMORA_INSTANCE_FOLDER"), marks);
        program.process.setProcessEnvironment(env);
        program.process.start();
    };
    const QString a = path(QStringLiteral("demo-a"));
    const QString b = path(QStringLiteral("demo-b"));
    {
        RunningProgram first(a);
        startIn(first, a, a);
        EXPECT_EQ(first.waitForInstanceLine(), QStringLiteral("preset 0 started"));
        RunningProgram beside(b);
        startIn(beside, b, b);
        EXPECT_EQ(beside.waitForInstanceLine(), QStringLiteral("preset 0 started"));
        EXPECT_TRUE(QFileInfo::exists(QDir(a).filePath(heartbeatFileName(0))));
        EXPECT_TRUE(QFileInfo::exists(QDir(b).filePath(heartbeatFileName(0))));
        EXPECT_TRUE(heartbeatFiles().isEmpty()) << "nothing in the shared temporary folder";

        RunningProgram second(path(QStringLiteral("demo-a-again")));
        startIn(second, path(QStringLiteral("demo-a-again")), a);
        EXPECT_EQ(second.waitForInstanceLine(), QStringLiteral("preset 0 is already running in another instance"));
    }
    // All stopped (killed, as a closed terminal ends them): the mark ages
    // out; one made 6 seconds ago stands for it without waiting.
    QFile mark(QDir(a).filePath(heartbeatFileName(0)));
    ASSERT_TRUE(mark.open(QIODevice::ReadWrite));
    ASSERT_TRUE(mark.setFileTime(QDateTime::currentDateTime().addSecs(-6), QFileDevice::FileModificationTime));
    mark.close();
    RunningProgram next(path(QStringLiteral("demo-a-after-a-stop")));
    startIn(next, path(QStringLiteral("demo-a-after-a-stop")), a);
    EXPECT_EQ(next.waitForInstanceLine(), QStringLiteral("preset 0 started"));
}

// The start-up benchmark's mode: the program reports the first paint of its
// sign-in page on the steady clock and ends by itself, with its window at
// least the minimum size; without the mode it runs on (the tests above).
TEST_F(ProgramTest, firstPaintMode_reportsTheSignInPagesFirstPaintAndEnds)
{
    QProcess process;
    prepare(process, {});
    QProcessEnvironment env = process.processEnvironment();
    env.insert(QStringLiteral("VELLMORA_EXIT_AFTER_FIRST_PAINT"), QStringLiteral("1"));
    process.setProcessEnvironment(env);
    const qint64 before =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
    process.start();
    ASSERT_TRUE(process.waitForFinished(30000)) << "the program did not end after its first paint";
    const qint64 after =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    static const QRegularExpression line(QStringLiteral("^first paint (\\d+) (\\d+)x(\\d+)$"),
                                         QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = line.match(out);
    ASSERT_TRUE(m.hasMatch()) << out.toStdString();
    const qint64 painted = m.captured(1).toLongLong();
    EXPECT_GT(painted, before);
    EXPECT_LT(painted, after);
    EXPECT_GE(m.captured(2).toInt(), 640);
    EXPECT_GE(m.captured(3).toInt(), 480);
}

TEST_F(ProgramTest, earlySettingsComeFromThePresetsFile_andAnUnreadableOneDoesNotStopTheStart)
{
    // The key and counter start the program gets from its environment above.
    const SettingsCipher cipher({QByteArrayLiteral("0123456789abcdef0123456789abcdef"),
                                 QByteArray::fromHex("000102030405060708090a0b0c0d0e0f")});
    const QString conGroups = AppMode({AppModes::conGroups}).toString();
    const QString none = AppMode({AppModes::none}).toString();
    const struct {
        int preset;
        std::optional<std::map<int, QString>> file;
        QString expected;
    } cases[] = {
        {4, std::nullopt, QStringLiteral("early settings of preset 4: theme 0, application modes ") + AppMode().toString()},
        {5, std::map<int, QString>{{43, QStringLiteral("1")}, {100, conGroups}},
         QStringLiteral("early settings of preset 5: theme 1, application modes ") + conGroups},
        {6, std::map<int, QString>{{43, QStringLiteral("x")}, {100, conGroups}},
         QStringLiteral("early settings of preset 6 cannot be read, theme 0 and no application modes are used")},
        // The program's own file cut, and one written with another key: no
        // settings, so those of an empty file.
        {7, std::nullopt, QStringLiteral("early settings of preset 7: theme 0, application modes ") + none},
        {8, std::nullopt, QStringLiteral("early settings of preset 8: theme 0, application modes ") + none},
    };
    const QByteArray own = "3\r\n" + cipher.encrypt(test::settingsBody({{43, QStringLiteral("1")}, {100, conGroups}}));
    const SettingsCipher otherKey({QByteArray(32, 'z'), QByteArray(16, 0)});
    const std::map<int, QByteArray> damaged = {
        {7, own.left(own.size() / 2)},
        {8, "3\r\n" + otherKey.encrypt(test::settingsBody({{43, QStringLiteral("1")}, {100, conGroups}}))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.preset);
        const QString folder = path(QStringLiteral("early%1").arg(c.preset));
        const QString settingsFile = folder + QStringLiteral("/settings/2_settings_%1.yaml").arg(c.preset);
        if (c.file) {
            QDir().mkpath(folder + QStringLiteral("/settings"));
            test::writeFileBytes(settingsFile, "3\r\n" + cipher.encrypt(test::settingsBody(*c.file)));
        } else if (damaged.count(c.preset) > 0) {
            QDir().mkpath(folder + QStringLiteral("/settings"));
            test::writeFileBytes(settingsFile, damaged.at(c.preset));
        }
        RunningProgram program(folder);
        prepare(program.process, {QStringLiteral("-p"), QString::number(c.preset)}, folder);
        program.process.start();
        EXPECT_TRUE(program.waitForLine(QStringLiteral("early settings of preset")).startsWith(c.expected));
        EXPECT_EQ(QFile::exists(settingsFile), c.file.has_value() || damaged.count(c.preset) > 0)
            << "the early reader never creates the file";
        EXPECT_EQ(program.process.state(), QProcess::Running);
    }
}

} // namespace
} // namespace vm
