// The two start-up stages: every step announced in order with its progress,
// each service registered at its step, and a failing step that ends the stage.

#include "startup_test_support.h"

#include "data/repository/settings/encrypted_settings_file.h"
#include "data/repository/settings/personal_repository_yaml_impl.h"
#include "data/source/remote/network/ks/ks_http_client.h"
#include "data/source/remote/periphery/weighing/weighing_service.h"
#include "domain/repository/ks_repository.h"
#include "domain/repository/personal_repository.h"
#include "domain/repository/rfid_repository.h"
#include "domain/repository/settings_repository.h"
#include "domain/repository/sys_settings_repository.h"
#include "domain/repository/token_repository.h"
#include "domain/repository/weighing_repository.h"
#include "domain/repository/wp_collections_repository.h"
#include "domain/store/settings/settings_store.h"
#include "domain/store/settings/sys_settings_store.h"
#include "domain/store/weighing/weighing_store.h"

#include <QFile>
#include <QFileInfo>

namespace vm::test {
namespace {

using DiModuleTest = StartupTest;

QStringList stepMessages()
{
    QStringList out;
    for (const DiStep &step : DiModule::steps())
        out << QString::fromUtf8(step.message);
    return out;
}

TEST_F(DiModuleTest, firstStage_announcesStepsOneAndTwo_andRegistersTheEarlySettings)
{
    DiModule::baseSysInit(services, 0);
    EXPECT_EQ(messages, (QStringList{QStringLiteral("Подключение источника базовых настроек..."),
                                     QStringLiteral("Загрузка базовых настроек...")}));
    EXPECT_EQ(startup->initCounter(), 2);
    EXPECT_DOUBLE_EQ(startup->initProgress.value(), 2.0 / 22);
    ASSERT_TRUE(services.has<SysSettingsStore>());
    EXPECT_EQ(services.get<SysSettingsRepository>().themeNumber(), 0);
    // A fresh installation: nothing read, nothing written.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("settings"))));
}

TEST_F(DiModuleTest, freshInstall_runsTheStepsInOrder_registersEachService_andCountsTheSteps)
{
    DiModule::baseSysInit(services, 0);
    auto out = runSecondStage();
    ASSERT_TRUE(out->done);
    ASSERT_FALSE(out->failure);
    EXPECT_EQ(messages.mid(2), stepMessages());
    EXPECT_EQ(startup->initCounter(), 2 + int(DiModule::steps().size()));
    EXPECT_DOUBLE_EQ(startup->initProgress.value(), double(startup->initCounter()) / 22);

    EXPECT_TRUE(services.has<SettingsRepository>());
    EXPECT_TRUE(services.has<TokenRepository>());
    EXPECT_TRUE(services.has<PersonalRepository>());
    EXPECT_TRUE(services.has<WpCollectionsRepository>());
    EXPECT_TRUE(services.has<KsHttpClient>());
    EXPECT_TRUE(services.has<KsRepository>());
    EXPECT_TRUE(services.has<WeighingService>());
    EXPECT_TRUE(services.has<WeighingRepository>());
    EXPECT_TRUE(services.has<RfidRepository>());
    EXPECT_TRUE(services.has<SettingsStore>());
    EXPECT_TRUE(services.has<WeighingStore>());

    // The settings file was made, the new configuration put its files in the chosen folder.
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("settings/2_settings_0.yaml"))));
    const GlobalSettingsModel &global = services.get<SettingsStore>().global();
    EXPECT_EQ(global.dataBasePath, path(QStringLiteral("data/vellmora_0.sqlite")));
    // The log went over to the preset's file.
    EXPECT_EQ(log->currentFile(), global.logPath);
}

TEST_F(DiModuleTest, existingLogWithinItsLimit_announcesTheTrimAsAStepOfItsOwn)
{
    DiModule::baseSysInit(services, 0);
    ASSERT_FALSE(runSecondStage()->failure);
    const int fresh = startup->initCounter();
    log->onRecord(LogRecord{QStringLiteral("INFO"), QStringLiteral("a record of the first run"), DateTime::currentLocal(),
                            nullptr, std::nullopt});
    ASSERT_TRUE(QFileInfo::exists(log->currentFile())) << qPrintable(log->currentFile());

    // A second process of the same installation: the log file now exists.
    Services second;
    auto log2 = std::make_shared<LogService>(*clock, path(QStringLiteral("base_log2.log")));
    auto startup2 = std::make_shared<AppStartup>(*timers);
    QStringList seen;
    auto sub = startup2->initMessage.subscribe([&](const QString &m) { seen << m; });
    fill(second, log2, startup2);
    services.clear();
    DiModule::baseSysInit(second, 0);
    auto out = runSecondStage(second, 0);
    ASSERT_TRUE(out->done);
    ASSERT_FALSE(out->failure);
    EXPECT_EQ(startup2->initCounter(), fresh + 1);
    const qsizetype trim = seen.indexOf(QStringLiteral("Подключение сервиса логирования. Поиск устаревших записей..."));
    ASSERT_GT(trim, 0);
    EXPECT_EQ(seen.at(trim - 1), QStringLiteral("Подключение сервиса логирования..."));
}

TEST_F(DiModuleTest, failingStep_endsTheStage_nothingAfterItIsRegistered_andTheMessageStays)
{
    // A persons file whose body does not decrypt.
    QDir().mkpath(path(QStringLiteral("settings")));
    QFile persons(path(QStringLiteral("settings/0_settings_0.yaml")));
    ASSERT_TRUE(persons.open(QIODevice::WriteOnly));
    persons.write("1\r\nnot base64 of anything !!!");
    persons.close();

    DiModule::baseSysInit(services, 0);
    auto out = runSecondStage();
    ASSERT_TRUE(out->done);
    EXPECT_TRUE(out->failure);
    EXPECT_EQ(startup->initMessage.value(), QStringLiteral("Подключение источника данных о пользователях..."));
    EXPECT_EQ(startup->initCounter(), 5);
    EXPECT_TRUE(services.has<TokenRepository>());
    EXPECT_FALSE(services.has<PersonalRepository>());
    EXPECT_FALSE(services.has<WpCollectionsRepository>());
    EXPECT_FALSE(services.has<SettingsStore>());
}

TEST_F(DiModuleTest, announcement_pausesFiftyMilliseconds)
{
    auto out = startVoid(startup->setInitMessage(QStringLiteral("x")));
    QCoreApplication::processEvents();
    timers->advanceMs(AppStartup::kPauseMs - 1);
    QCoreApplication::processEvents();
    EXPECT_FALSE(out->done);
    timers->advanceMs(1);
    EXPECT_TRUE(waitFor([&] { return out->done; }, 1000));
}

} // namespace
} // namespace vm::test
