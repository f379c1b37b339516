// The two start-up stages: every step announced in order with its progress,
// each service registered at its step, and a failing step that ends the stage.

#include "startup_test_support.h"

#include "data/repository/settings/encrypted_settings_file.h"
#include "data/repository/settings/personal_repository_yaml_impl.h"
#include "data/repository/settings/settings_repository_yaml_impl.h"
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
#include "domain/store/rfid/rfid_store.h"
#include "domain/store/weighing/weighing_store.h"
#include "domain/store/wp_docs_inmove_store.h"
#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_store/wp_store.h"
#include "domain/store/wp_sys_store.h"
#include "domain/service/app_data_migrator/app_migrator.h"
#include "print/render/doc_render_service.h"
#include "ui/app_controller.h"
#include "ui/widget/help/help_store.h"
#include "ui/widget/modal_wrapper.h"
#include "ui/theme/app_themes.h"
#include "vorn_widgets/theme/app_theme.h"

#include "di/network_reports.h"
#include "data/source/local/sqlite/sqlite_connection.h"
#include "file_bytes.h"
#include "log_capture.h"
#include "utils/http_error.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QNetworkInformation>

#include <limits>

namespace vm::test {
namespace {

class DiModuleTest : public StartupTest {
protected:
    // The second stage of one preset on its own container, as the program
    // starts it; the failure's text as the start-up page shows it.
    struct PresetStart {
        std::shared_ptr<AppStartup> progress;
        std::shared_ptr<Outcome<bool>> out;
        QString shown() const { return out->failure ? errDescription(out->failure) : QString(); }
    };
    PresetStart startPreset(Services &s, int preset)
    {
        PresetStart start{std::make_shared<AppStartup>(*timers), nullptr};
        fill(s, std::make_shared<LogService>(*clock, path(QStringLiteral("base_log_%1.log").arg(preset))),
             start.progress);
        DiModule::baseSysInit(s, preset);
        start.out = runSecondStage(s, preset);
        return start;
    }
    QString presetDatabase(int preset) const { return path(QStringLiteral("Documents/vellmora_%1.sqlite").arg(preset)); }
};

QStringList stepMessages()
{
    QStringList out;
    for (const DiStep &step : DiModule::steps())
        out << QString::fromUtf8(step.message);
    return out;
}

// What each step of the second stage registers, one service standing for
// the step; none for a step that registers nothing.
struct StepProbe {
    const char *message;
    bool (*registered)(const Services &);
};

template <typename T>
bool has(const Services &s)
{
    return s.has<T>();
}

const StepProbe kProbes[] = {
    {"Подключение источника настроек...", &has<SettingsRepository>},
    {"Подключение источника данных аутентификации...", &has<TokenRepository>},
    {"Подключение источника данных о пользователях...", &has<PersonalRepository>},
    {"Подключение источника документов и справочников...", &has<WpCollectionsRepository>},
    {"Подключение возможностей интернет запросов...", &has<KsRepository>},
    {"Подключение возможностей подключения к весам...", &has<WeighingRepository>},
    {"Подключение источника RFID данных...", &has<RfidRepository>},
    {"Загрузка настроек...", &has<SettingsStore>},
    {"Подключение сервиса логирования...", nullptr},
    {"Подключение сервиса взвешивания...", &has<WeighingStore>},
    {"Подключение стора сервисной информации о документах...", &has<WpSysStore>},
    {"Подключение стора доступа к справочниками и синхронизации...", nullptr},
    {"Чистка призраков...", &has<WpStore>},
    {"Подключение доступа к документам...", &has<WpDocsStore>},
    {"Подключение сервиса печати документов...", &has<DocRenderService>},
    {"Подключение стора внутренних перемещений...", &has<WpDocsInmoveStore>},
    {"Подключение стора справочной информации...", &has<HelpStore>},
    {"Подключение стора RFID данных...", &has<RfidStore>},
    {"Проверка и миграция версии приложения...", &has<AppMigrator>},
    {"Запуск основного контроллера приложения...", &has<AppController>},
};

QCoro::Task<> failingStep(DiContext &)
{
    throw std::runtime_error("the step failed");
    co_return;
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
    QList<double> progress;
    auto progressSubscription = startup->initProgress.subscribe([&](double p) { progress << p; });
    DiModule::baseSysInit(services, 0);
    auto out = runSecondStage();
    ASSERT_TRUE(out->done);
    ASSERT_FALSE(out->failure);
    QStringList table;
    for (const StepProbe &probe : kProbes)
        table << QString::fromUtf8(probe.message);
    EXPECT_EQ(stepMessages(), table);
    EXPECT_EQ(messages.mid(2), stepMessages());
    // Every announcement moves the share on by one in 22.
    EXPECT_EQ(startup->initCounter(), 22);
    ASSERT_EQ(progress.size(), 22);
    for (int i = 0; i < 22; ++i)
        EXPECT_DOUBLE_EQ(progress[i], double(i + 1) / 22) << i;
    for (const StepProbe &probe : kProbes) {
        if (probe.registered) {
            EXPECT_TRUE(probe.registered(services)) << probe.message;
        }
    }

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

TEST_F(DiModuleTest, applicationController_seesTheDocumentPagesOpenNow)
{
    // The scheduler holds synchronisation off while a document is open; it
    // can only do that if the set-up tells it how many are.
    DiModule::baseSysInit(services, 0);
    ASSERT_FALSE(runSecondStage()->failure);
    const AppControllerLinks links = DiModule::appControllerLinks(services);
    ASSERT_TRUE(links.openPageFrames);
    const int before = links.openPageFrames();
    {
        ModalWrapper document({.title = QStringLiteral("Отгрузка")});
        EXPECT_EQ(links.openPageFrames(), before + 1);
    }
    EXPECT_EQ(links.openPageFrames(), before);
}

TEST_F(DiModuleTest, applicationController_clearsTheThemesSupportSignOnSignOut)
{
    // The controller's sign-out at the session's end asks for the ordinary
    // theme through this link; the sign-in page then shows no support sign.
    DiModule::baseSysInit(services, 0);
    ASSERT_FALSE(runSecondStage()->failure);
    const AppControllerLinks links = DiModule::appControllerLinks(services);
    ASSERT_TRUE(links.setSupportSign);
    initAppThemes([] { return std::optional<int>(2); });
    vw::NorvTheme::instance().setSupportSign(true);
    links.setSupportSign(false);
    EXPECT_FALSE(vw::NorvTheme::instance().supportSign());
    links.setSupportSign(true);
    EXPECT_TRUE(vw::NorvTheme::instance().supportSign());
    vw::NorvTheme::instance().reset();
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

TEST_F(DiModuleTest, firstStartInAHomeWithoutDocuments_makesTheDatabaseFolder_andGoesOn)
{
    // A user whose home holds no documents folder: the preset's default
    // database file is to be made in it all the same.
    ASSERT_TRUE(QDir(path(QStringLiteral("Documents"))).removeRecursively());
    DiModule::baseSysInit(services, 0);
    auto out = runSecondStage();
    ASSERT_TRUE(out->done);
    ASSERT_FALSE(out->failure) << "the stage ended at: " << qPrintable(startup->initMessage.value());
    EXPECT_TRUE(services.has<WpCollectionsRepository>());
    EXPECT_TRUE(services.has<AppController>());
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("Documents/vellmora_0.sqlite"))));
}

TEST_F(DiModuleTest, aDatabaseThatCannotBeOpened_failsItsStep_withTheReasonInTheFailure)
{
    // The folder of the database path is taken by a plain file: no folder
    // can be made there and no database opened.
    ASSERT_TRUE(QDir(path(QStringLiteral("Documents"))).removeRecursively());
    QFile blocker(path(QStringLiteral("Documents")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    DiModule::baseSysInit(services, 0);
    auto out = runSecondStage();
    ASSERT_TRUE(out->done);
    ASSERT_TRUE(out->failure);
    EXPECT_EQ(startup->initMessage.value(), QStringLiteral("Подключение источника документов и справочников..."));
    EXPECT_FALSE(services.has<WpCollectionsRepository>());
    EXPECT_FALSE(services.has<SettingsStore>());
    try {
        std::rethrow_exception(out->failure);
    } catch (const std::exception &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(path(QStringLiteral("Documents")))) << e.what();
    }
}

// A damaged file the start-up opens stops the start at its step with the
// file's path beside the reader's own text, in the interface language; the
// file is left as it was.
TEST_F(DiModuleTest, aFileTheStartCannotRead_stopsItsStepNamingIt_andIsLeftAsItWas)
{
    const QString badEscape = QStringLiteral("a: \"\\q\"\n");
    const auto damagedDatabase = [](const QString &file) {
        {
            const auto conn = db::SqliteConnection::open(file);
            conn->exec("CREATE TABLE t (a INTEGER)");
            conn->exec("INSERT INTO t VALUES (1)");
        }
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek(100));   // the schema page's header, past the file's own
        f.write("\xff\xff\xff\xff");
    };
    const struct Case {
        const char *what;
        const char *prefix;   // of the settings folder's file; none: the database
        std::function<void(const QString &)> damage;
        const char *step;
        const char *reader;
        // What went wrong, in Russian and in English.
        const char *reason[2];
    } cases[] = {
        // A damaged settings file reads as missing keys; a strict key holding
        // what it cannot read stops the start.
        {"settings", "2_settings_", [](const QString &f) { writeFileBytes(f, "78: \"often\"\n"); },
         "Подключение источника настроек...", "often",
         {"Значение настройки в файле не читается.", "A setting's value in the file does not read."}},
        // A token file that is no YAML reads as no token; one that does not
        // decrypt stops the start.
        {"token", "1_settings_", [](const QString &f) { writeFileBytes(f, "1\r\nnot base64 of anything !!!"); },
         "Подключение источника данных аутентификации...", "invalid Base64 text",
         {"Файл повреждён или зашифрован другим ключом.", "The file is damaged or encrypted with another key."}},
        {"persons", "0_settings_", [&](const QString &f) { writeFileBytes(f, badEscape.toUtf8()); },
         "Подключение источника данных о пользователях...", "unknown escape character: q",
         {"Файл повреждён: его текст не читается.", "The file is damaged: its text does not read."}},
        {"database of no database", nullptr,
         [](const QString &f) { writeFileBytes(f, QByteArray(8192, 'x')); },
         "Подключение источника документов и справочников...", "file is not a database",
         {"Файл не является базой данных.", "The file is not a database."}},
        {"malformed database", nullptr, damagedDatabase, "Подключение источника документов и справочников...",
         "database disk image is malformed", {"База данных повреждена.", "The database is damaged."}},
    };
    const struct {
        QLocale locale;
        const char *unreadable;
        int reason;
    } languages[] = {{QLocale::c(), "Could not read the file ", 1},
                     {QLocale(QLocale::Russian), "Не удалось прочитать файл ", 0}};
    services.clear();
    int preset = 1;
    for (const auto &language : languages) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", " + language.unreadable);
            QLocale::setDefault(language.locale);
            QDir().mkpath(env->settingsFolder);
            const QString file = c.prefix ? env->settingsFolder + QDir::separator() + QString::fromLatin1(c.prefix)
                                                + QString::number(preset) + QStringLiteral(".yaml")
                                          : path(QStringLiteral("Documents/vellmora_%1.sqlite").arg(preset));
            c.damage(file);
            const QByteArray before = readFileBytes(file);

            Services s;
            auto progress = std::make_shared<AppStartup>(*timers);
            fill(s, std::make_shared<LogService>(*clock, path(QStringLiteral("base_log_%1.log").arg(preset))), progress);
            DiModule::baseSysInit(s, preset);
            auto out = runSecondStage(s, preset);
            ASSERT_TRUE(out->done);
            ASSERT_TRUE(out->failure);
            EXPECT_EQ(progress->initMessage.value(), QString::fromUtf8(c.step));
            const QString shown = errDescription(out->failure);
            // The file, what went wrong in the interface's words, then the reader's own text.
            EXPECT_TRUE(shown.startsWith(QString::fromUtf8(language.unreadable) + file + QStringLiteral(":\r\n")
                                         + QString::fromUtf8(c.reason[language.reason]) + QStringLiteral("\r\n")))
                << shown.toStdString();
            EXPECT_TRUE(shown.contains(QString::fromUtf8(c.reader))) << shown.toStdString();
            // Said once: the reason is not read out again from the reader's text.
            EXPECT_EQ(shown.count(QString::fromUtf8(c.reason[0]).chopped(1)), language.reason == 0 ? 1 : 0)
                << shown.toStdString();
            EXPECT_EQ(readFileBytes(file), before) << "the file the start could not read is left as it was";
            s.clear();
            ++preset;
        }
    }
    QLocale::setDefault(QLocale::c());
}

// A damaged header may hold any schema version. One below the oldest this
// build upgrades is refused at once, however far below it is, with the file
// named and left as it was.
TEST_F(DiModuleTest, aDatabaseOfAVersionBelowTheOldestUpgradable_isRefusedAtOnce_andLeftAsItWas)
{
    services.clear();
    int preset = 1;
    for (const int version : {12, -1, -100'000'000, std::numeric_limits<int>::min()}) {
        SCOPED_TRACE(version);
        const QString file = presetDatabase(preset);
        {
            const auto conn = db::SqliteConnection::open(file);
            conn->exec("CREATE TABLE colls_harv_plans (id INTEGER NOT NULL PRIMARY KEY, name TEXT)");
            conn->exec("INSERT INTO colls_harv_plans (id, name) VALUES (1, 'plan')");
            conn->setUserVersion(version);
        }
        const QByteArray before = readFileBytes(file);

        Services s;
        QElapsedTimer took;
        took.start();
        const PresetStart start = startPreset(s, preset);
        EXPECT_LT(took.elapsed(), 10000) << "the refusal waited for an upgrade loop";
        ASSERT_TRUE(start.out->done);
        ASSERT_TRUE(start.out->failure);
        EXPECT_EQ(start.progress->initMessage.value(),
                  QStringLiteral("Подключение источника документов и справочников..."));
        EXPECT_TRUE(start.shown().contains(QStringLiteral("Файл базы данных %1 имеет версию %2: эта сборка программы "
                                                          "обновляет файлы начиная с версии 13. Файл не изменён.")
                                               .arg(file)
                                               .arg(version)))
            << start.shown().toStdString();
        EXPECT_EQ(readFileBytes(file), before);
        s.clear();
        ++preset;
    }
}

// A database whose schema page reads but one of whose tables does not: the
// first step that reads that table stops the start naming the whole file,
// as the step that opens it does.
TEST_F(DiModuleTest, aDatabaseDamagedPastItsSchemaPage_stopsTheStepThatReadsItNamingTheFile)
{
    services.clear();
    QString file;
    {
        Services first;
        const PresetStart fresh = startPreset(first, 1);
        ASSERT_FALSE(fresh.out->failure) << fresh.shown().toStdString();
        file = first.get<SettingsStore>().global().dataBasePath;
        first.clear();
    }
    // The settings now name the site's file; it is the one this start made.
    ASSERT_TRUE(QFile::copy(presetDatabase(1), file));
    const QByteArray pristine = readFileBytes(file);
    const int header = (quint8(pristine.at(16)) << 8) | quint8(pristine.at(17));
    const qsizetype pageSize = header == 1 ? 65536 : header;
    const auto rootPage = [&](const char *table) {
        const auto conn = db::SqliteConnection::open(file);
        const db::DbValue root = conn->scalar("SELECT rootpage FROM sqlite_master WHERE type = 'table' AND name = ?",
                                              {db::DbValue(QString::fromLatin1(table))});
        return std::holds_alternative<qint64>(root) ? std::get<qint64>(root) : qint64(0);
    };
    const auto olderBuild = [&] {
        SettingsRepositoryYamlImpl settings(startupTestCipher(), env->settingsFolder);
        settings.init(1);
        settings.reload();
        GlobalSettingsModel global = settings.global();
        global.buildVersion = 49;   // the application data of an older build is brought up at the start
        settings.setGlobal(global);
    };
    const struct Case {
        const char *table;
        const char *step;
        bool olderBuild;
    } cases[] = {
        {"doc_change_log", "Подключение источника документов и справочников...", false},
        {"colls_docs", "Подключение стора сервисной информации о документах...", false},
        {"colls_w_points", "Подключение стора доступа к справочниками и синхронизации...", false},
        {"doc_new_prod_income", "Чистка призраков...", false},
        {"doc_new_outcome", "Проверка и миграция версии приложения...", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table);
        const qint64 root = rootPage(c.table);
        ASSERT_GT(root, 1) << "a table page, not the schema page";
        QByteArray damaged = pristine;
        damaged.replace((root - 1) * pageSize, pageSize, QByteArray(pageSize, '\xff'));
        writeFileBytes(file, damaged);
        if (c.olderBuild)
            olderBuild();

        Services s;
        const PresetStart start = startPreset(s, 1);
        ASSERT_TRUE(start.out->done);
        ASSERT_TRUE(start.out->failure) << "the damaged table was not read";
        EXPECT_EQ(start.progress->initMessage.value(), QString::fromUtf8(c.step));
        EXPECT_TRUE(start.shown().startsWith(QStringLiteral("Could not read the file ") + QDir::toNativeSeparators(file)
                                             + QStringLiteral(":\r\n")))
            << start.shown().toStdString();
        EXPECT_TRUE(start.shown().contains(QStringLiteral("database disk image is malformed")))
            << start.shown().toStdString();
        s.clear();
    }
}

// The demo and a hand-made preset give the settings folder relative to the
// working folder; the failure still names the file by its whole path.
TEST_F(DiModuleTest, aFileOfASettingsFolderGivenRelatively_isNamedByItsWholePath)
{
    services.clear();
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dirPath()));
    env->settingsFolder = QStringLiteral("settings");
    QDir().mkpath(env->settingsFolder);
    const QString file = QDir::current().absoluteFilePath(QStringLiteral("settings/0_settings_1.yaml"));
    writeFileBytes(file, "a: \"\\q\"\n");

    Services s;
    auto progress = std::make_shared<AppStartup>(*timers);
    fill(s, std::make_shared<LogService>(*clock, path(QStringLiteral("base_log_1.log"))), progress);
    DiModule::baseSysInit(s, 1);
    auto out = runSecondStage(s, 1);
    ASSERT_TRUE(out->done);
    ASSERT_TRUE(out->failure);
    const QString shown = errDescription(out->failure);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Could not read the file ") + QDir::toNativeSeparators(file)
                                 + QStringLiteral(":\r\n")))
        << shown.toStdString();
    s.clear();
    QDir::setCurrent(before);
}

TEST_F(DiModuleTest, failureAtEachStep_endsTheStageThere_registersNothingAfterIt_andKeepsItsMessage)
{
    const std::span<const DiStep> real = DiModule::steps();
    ASSERT_EQ(real.size(), std::size(kProbes));
    services.clear();
    for (std::size_t k = 0; k < real.size(); ++k) {
        SCOPED_TRACE(real[k].message);
        Services s;
        auto progress = std::make_shared<AppStartup>(*timers);
        QStringList seen;
        auto sub = progress->initMessage.subscribe([&](const QString &m) { seen << m; });
        fill(s, std::make_shared<LogService>(*clock, path(QStringLiteral("base_log_%1.log").arg(k))), progress);
        DiModule::baseSysInit(s, 0);
        std::vector<DiStep> steps(real.begin(), real.end());
        steps[k].run = &failingStep;
        auto out = startVoid(DiModule::run(s, 0, steps));
        ASSERT_TRUE(waitFor([&] {
            timers->advanceMs(AppStartup::kPauseMs);
            return out->done;
        }, 20000));
        EXPECT_TRUE(out->failure);
        // The page keeps showing the failed step; nothing after it was announced.
        EXPECT_EQ(progress->initMessage.value(), QString::fromUtf8(real[k].message));
        if (k + 1 < real.size()) {
            EXPECT_FALSE(seen.contains(QString::fromUtf8(real[k + 1].message)));
        }
        for (std::size_t j = 0; j < real.size(); ++j) {
            if (kProbes[j].registered) {
                EXPECT_EQ(kProbes[j].registered(s), j < k) << kProbes[j].message;
            }
        }
        s.clear();
    }
}

// Each test starts from a backend that nothing is linked to: a report another
// test left linked is that test's fault, not a failure of the next one.
class NetworkReportsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        using Info = QNetworkInformation;
        if (Info *info = Info::instance()) {
            QObject::disconnect(info, &Info::reachabilityChanged, nullptr, nullptr);
            QObject::disconnect(info, &Info::transportMediumChanged, nullptr, nullptr);
        }
    }
};

TEST_F(NetworkReportsTest, platformReports_becomeTheStatusesTheSignInPageShows)
{
    using R = QNetworkInformation::Reachability;
    using M = QNetworkInformation::TransportMedium;
    const struct {
        R reachability;
        M medium;
        std::optional<NetworkStatus> status;
    } rows[] = {
        {R::Unknown, M::Ethernet, std::nullopt},       {R::Disconnected, M::WiFi, NetworkStatus::none},
        {R::Online, M::Ethernet, NetworkStatus::ethernet}, {R::Site, M::WiFi, NetworkStatus::wifi},
        {R::Online, M::Cellular, NetworkStatus::mobile},   {R::Local, M::Bluetooth, NetworkStatus::bluetooth},
        {R::Online, M::Unknown, NetworkStatus::other},
    };
    for (const auto &row : rows)
        EXPECT_EQ(NetworkReports::statusOf(int(row.reachability), int(row.medium)), row.status)
            << int(row.reachability) << "/" << int(row.medium);
}

// The platform's backend where one loads, and none where none does: the
// start goes on either way, connecting to nothing it does not have.
TEST_F(NetworkReportsTest, reportsWhatThePlatformsBackendSays_andWithoutOneConnectsNothing)
{
    const bool loaded = QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    LogCapture log;
    NetworkReports reports;
    for (const LogCapture::Entry &e : log.entries())
        EXPECT_NE(e.type, QtWarningMsg) << e.message.toStdString();
    if (loaded) {
        const QNetworkInformation *info = QNetworkInformation::instance();
        ASSERT_TRUE(info);
        EXPECT_EQ(reports.status.value(),
                  NetworkReports::statusOf(int(info->reachability()), int(info->transportMedium())));
    } else {
        EXPECT_FALSE(reports.status.value());
        EXPECT_TRUE(log.has(QtInfoMsg, QStringLiteral("the platform reports no network state")));
    }
}

// A report that is gone leaves the platform's backend unlinked: a later
// change of the reachability or of the transport medium runs none of its code.
TEST_F(NetworkReportsTest, aDestroyedReport_leavesNoLinkToTheBackend)
{
    using Info = QNetworkInformation;
    if (!Info::loadBackendByFeatures(Info::Feature::Reachability))
        GTEST_SKIP() << "the platform has no network backend";
    Info *info = Info::instance();
    ASSERT_TRUE(info);
    // Whether anything was linked to the backend's signal; it is unlinked now.
    const struct {
        const char *name;
        std::function<bool()> unlinkAll;
        std::function<void()> change;
    } signalsOfTheBackend[] = {
        {"reachability", [info] { return QObject::disconnect(info, &Info::reachabilityChanged, nullptr, nullptr); },
         [info] { Q_EMIT info->reachabilityChanged(Info::Reachability::Disconnected); }},
        {"transport medium", [info] { return QObject::disconnect(info, &Info::transportMediumChanged, nullptr, nullptr); },
         [info] { Q_EMIT info->transportMediumChanged(Info::TransportMedium::WiFi); }},
    };
    for (const auto &s : signalsOfTheBackend)
        ASSERT_FALSE(s.unlinkAll()) << s.name << ": linked before any report";
    {
        NetworkReports reports;
    }
    for (const auto &s : signalsOfTheBackend) {
        SCOPED_TRACE(s.name);
        EXPECT_FALSE(s.unlinkAll()) << "a report that is gone is still linked";
        s.change();
    }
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

