#pragma once
// The program's start-up in process: a temporary working folder (settings,
// database, logs; the documents folder is in it too), the log service and
// the container as the program's entry fills them, fake timers for the
// start-up pauses, and the stand-in central server on loopback.

#include "data/repository/settings/settings_cipher.h"
#include "device_connection/options/options.h"
#include "di/di_module.h"
#include "domain/model/settings/connection_settings_model.h"
#include "domain/model/settings/weighing_settings_model.h"
#include "domain/service/log/log_service.h"
#include "fake_time.h"
#include "indicator/coro_outcome.h"
#include "ks_server/central_server_stand_in.h"
#include "temp_dir.h"
#include "ui/app_frame.h"
#include "ui/page/doc_core/standard_page_dialogs.h"
#include "ui/ui_test_support.h"
#include "utils/app_start/app_args.h"
#include "utils/app_start/app_startup.h"
#include "utils/clock.h"
#include "utils/services.h"

#include <QDir>
#include <QLocale>
#include <QElapsedTimer>
#include <QStringList>

#include <memory>

namespace vm::test {

inline std::shared_ptr<SettingsCipher> startupTestCipher()
{
    return std::make_shared<SettingsCipher>(SettingsCipherKey{
        QByteArrayLiteral("0123456789abcdef0123456789ABCDEF"), QByteArray::fromHex("00112233445566778899aabbccddeeff")});
}

// The demo's scale as the demo's start configures it: a request-answer
// indicator on loopback at that port.
inline WeighingSettingsModel loopbackIndicator(WeighingSettingsModel weighing, quint16 port)
{
    weighing.connectionType = 1;
    weighing.netIP = QStringLiteral("127.0.0.1");
    weighing.netPort = port;
    weighing.protocolId = 7;
    Options options;
    options.adr = UByte(1);
    options.responseTime = std::chrono::milliseconds(1000);   // room for a loaded machine
    weighing.protocolOptions = options.toString();
    return weighing;
}

class StartupTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        // A start whose settings hold a language sets the process's default
        // locale (and Qt's own texts): the next test starts where this began.
        m_locale = QLocale();
        m_home = qgetenv("HOME");
        // The default database folder of a new configuration is the user's
        // documents folder: here, inside the test's folder.
        qputenv("HOME", dirPath().toUtf8());
        QDir().mkpath(path(QStringLiteral("Documents")));
        m_oldCwd = QDir::currentPath();
        QDir::setCurrent(dirPath());
        ConnectionSettingsModel::setBuiltInDomain(server.domain());

        clock = std::make_shared<SystemClock>();
        timers = std::make_shared<FakeTimerFactory>();
        log = std::make_shared<LogService>(*clock, path(QStringLiteral("base_log.log")));
        startup = std::make_shared<AppStartup>(*timers);
        env = std::make_shared<DiEnvironment>();
        env->settingsFolder = path(QStringLiteral("settings"));
        env->documentsFolder = [this] { return path(QStringLiteral("Documents")); };
        env->chooseFolder = [this](const QString &) -> QCoro::Task<std::optional<QString>> {
            co_return path(QStringLiteral("data"));
        };
        QDir().mkpath(path(QStringLiteral("data")));
        env->printFolder = path(QStringLiteral("prints"));
        QDir().mkpath(env->printFolder);
        fill(services, log, startup);
        messageSubscription = startup->initMessage.subscribe([this](const QString &m) { messages << m; });
    }

    // What the program's entry registers before the first stage.
    void fill(Services &s, std::shared_ptr<LogService> logService, std::shared_ptr<AppStartup> progress)
    {
        s.put<LogService>(std::move(logService));
        s.put<Clock>(clock);
        s.put<TimerFactory>(timers);
        s.put<PageDialogs>(std::make_shared<StandardPageDialogs>(s));
        s.put<AppStartup>(std::move(progress));
        s.put<DiEnvironment>(env);
        s.put<SettingsCipher>(startupTestCipher());
        s.put<AppArgsOptions>(std::make_shared<AppArgsOptions>(AppArgsOptions{0, true}));
    }

    void TearDown() override
    {
        messageSubscription.reset();
        services.clear();
        QDir::setCurrent(m_oldCwd);
        qputenv("HOME", m_home);
        ConnectionSettingsModel::setBuiltInDomain(QString());
        applyInterfaceLanguage(QStringLiteral("en"));   // drops Qt's translated texts
        QLocale::setDefault(m_locale);
    }

    // Runs the second stage to its end, moving the fake pauses on.
    std::shared_ptr<Outcome<bool>> runSecondStage(int preset = 0) { return runSecondStage(services, preset); }
    std::shared_ptr<Outcome<bool>> runSecondStage(Services &s, int preset)
    {
        auto out = startVoid(DiModule::init(s, preset));
        waitFor([&] {
            timers->advanceMs(AppStartup::kPauseMs);
            return out->done;
        }, 20000);
        return out;
    }

    Services services;
    CentralServerStandIn server;
    std::shared_ptr<SystemClock> clock;
    std::shared_ptr<FakeTimerFactory> timers;
    std::shared_ptr<LogService> log;
    std::shared_ptr<AppStartup> startup;
    std::shared_ptr<DiEnvironment> env;
    QStringList messages;
    Subscription messageSubscription;

private:
    QLocale m_locale;
    QByteArray m_home;
    QString m_oldCwd;
};

} // namespace vm::test
