/*
 * Runs a SettingsStore over a YAML repository in a temporary folder, with the services around the
 * store replaced by callbacks that record what they were told. A typical test writes an encrypted
 * settings file, starts repository and store in the order of the service set-up, calls a setter
 * and waits for its coroutine. It then looks at three places: the store's values, the recorded
 * calls, and the file as a second repository reads it. Start-up records are dropped by the
 * fixture's start, so tests that check start-up calls must spell the start out themselves.
 */
#include "data/repository/settings/settings_export_file.h"
#include "data/repository/settings/settings_key_table.h"
#include "data/repository/settings/settings_repository_yaml_impl.h"
#include "domain/store/settings/settings_store.h"

#include "settings_test_support.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTimer>

#include <algorithm>
#include <QDir>
#include <QTimer>

namespace vm::test {
namespace {

using namespace std::chrono_literals;

// The services around the store, recording what they were told, in order.
struct StoreHarness {
    // One name per callback run, appended when the task body runs. Several tests compare the whole
    // vector, so a change in the order of notifications breaks them as much as a lost one.
    std::vector<std::string> calls;
    std::vector<QString> chooserTitles;
    // An empty optional stands for a cancelled chooser.
    std::optional<QString> chosenFolder;
    QString documents = QStringLiteral("/home/weigher/Documents");
    std::vector<QString> languages;
    // When set, the log reload suspends for 5 ms, which lets a test have one setter still pending
    // while it calls the next.
    bool slowLog = false;

    // The callbacks hold a raw pointer to this harness, so it must outlive the store that receives
    // the links.
    SettingsStoreLinks links(std::shared_ptr<SettingsRepository> repo)
    {
        // Builds a recording callback for a name. The name is kept as a bare pointer, which is
        // enough for the string literals passed here.
        auto record = [this](const char *name) {
            return [this, name]() -> QCoro::Task<> {
                calls.emplace_back(name);
                co_return;
            };
        };
        SettingsStoreLinks l;
        l.repository = std::move(repo);
        l.reloadWeighing = record("weighing");
        l.reloadRfid = record("rfid");
        l.reloadDatabase = record("database");
        l.reloadLog = [this]() -> QCoro::Task<> {
            calls.emplace_back("log");
            if (slowLog) {
                // The timer lives in the coroutine frame and so survives the suspension until its
                // single shot resumes the task.
                QTimer timer;
                timer.setSingleShot(true);
                timer.start(5);
                co_await timer;
            }
        };
        l.refreshTheme = [this] { calls.emplace_back("theme"); };
        l.applyLanguage = [this](const Languages &lang) { languages.push_back(lang.code()); };
        l.chooseFolder = [this](const QString &title) -> QCoro::Task<std::optional<QString>> {
            // The title is noted before the answer is given, so a test can tell that the chooser
            // was opened even when it yields no folder.
            chooserTitles.push_back(title);
            co_return chosenFolder;
        };
        l.documentsFolder = [this] { return documents; };
        l.exchange = std::make_shared<SettingsExportFileYaml>();
        return l;
    }
};

class SettingsStoreTest : public TempDirTest {
protected:
    QString folder() const { return path(QStringLiteral("settings")); }
    // The 1 at the end is the number handed to the repository's init; another number there would
    // mean another file.
    QString filePath() const { return folder() + QStringLiteral("/2_settings_1.yaml"); }
    QString dbFolder() const { return path(QStringLiteral("vm")); }

    // A file that names a site, so that the start keeps it: every key this
    // build writes, those of the site among them.
    void writeConfiguredFile(std::map<int, QString> extra = {})
    {
        // Filled in three layers, the later ones overwriting the earlier: defaults, then the site,
        // then the test's own extras. With extra {0, "-1"}, key 0 first gets its default, then
        // "55", and ends as "-1".
        std::map<int, QString> values;
        for (const auto &row : settingsKeyTable()) {
            // Rows that are not written are left out, so that the file holds the keys a real write
            // would hold and a start finds nothing to add.
            if (row.written())
                values[row.key] = row.format(SettingsModel::defaultSettings());
        }
        // The tests read several of these back by field: key 0 as zskId 55, key 1 as wpId 66, key
        // 24 as the domain and key 56 as buildVersion 121.
        const std::map<int, QString> site{{0, QStringLiteral("55")},
                                          {1, QStringLiteral("66")},
                                          {7, dbFolder() + QStringLiteral("/vellmora_1.sqlite")},
                                          {9, dbFolder() + QStringLiteral("/weighing_log_1.log")},
                                          {24, QStringLiteral("https://site.test")},
                                          {27, QStringLiteral("true")},
                                          {46, QStringLiteral("1")},
                                          {56, QStringLiteral("121")},
                                          {100, AppMode().toString()}};
        for (auto &[k, v] : site)
            values[k] = v;
        for (auto &[k, v] : extra)
            values[k] = v;
        // The database has to exist, because a start that misses it resets the sync times. Its
        // content does not matter here, so two bytes are enough.
        QDir().mkpath(dbFolder());
        writeFileBytes(dbFolder() + QStringLiteral("/vellmora_1.sqlite"), "db");
        QDir().mkpath(folder());
        writeFileBytes(filePath(), encryptedFile("3", settingsBody(values)));
    }

    // Construction, the repository's load, the store's first reload and init,
    // as the service set-up runs them.
    void start()
    {
        // Each call builds a new repository and a new store, so a test may call it again after
        // rewriting the file and gets what is on disk, with nothing carried over in memory.
        repo = std::make_shared<SettingsRepositoryYamlImpl>(settingsTestCipher(), folder());
        repo->init(1);
        repo->reload();
        store = std::make_unique<SettingsStore>(h.links(repo));
        // The first reload comes before init, and both are waited for, so the test body begins
        // with no start-up work pending.
        QCoro::waitFor(store->realoadSettings({.all = true, .isFirst = true}));
        QCoro::waitFor(store->init());
        // Drops what the start itself caused. The chooser titles are kept on purpose: tests check
        // after the start that the user was not asked.
        h.calls.clear();
        h.languages.clear();
    }

    // Compares in two steps: the store with the running repository, then that repository with a
    // new one that loads the file. A setter that changed memory but did not write would pass the
    // first and fail the second.
    void expectStoreEqualsRepository()
    {
        EXPECT_EQ(store->sections(), repo->sections());
        SettingsRepositoryYamlImpl reader(settingsTestCipher(), folder());
        reader.init(1);
        reader.reload();
        EXPECT_EQ(reader.sections(), repo->sections());
    }

    // Declared before the store and therefore destroyed after it, as the store's callbacks point
    // into it.
    StoreHarness h;
    std::shared_ptr<SettingsRepositoryYamlImpl> repo;
    std::unique_ptr<SettingsStore> store;
};

// The raw bytes are compared, so the version line and the encrypted body are both covered. The
// test depends on writeConfiguredFile giving a complete file; a key missing there could make the
// start write.
TEST_F(SettingsStoreTest, startWithASite_changesNoSetting)
{
    writeConfiguredFile();
    const QByteArray before = readFileBytes(filePath());
    start();
    EXPECT_EQ(readFileBytes(filePath()), before);
    EXPECT_EQ(store->global().zskId, 55);
    EXPECT_EQ(store->connection().domain, QStringLiteral("https://site.test"));
    EXPECT_TRUE(h.chooserTitles.empty());
}

// Does not use the fixture's start, since that would clear the very calls and languages checked
// here. No settings file exists beforehand, which is what makes this a new configuration.
TEST_F(SettingsStoreTest, startInANewFile_asksForTheFolderAndWritesGeneratedDefaults)
{
    h.chosenFolder = QStringLiteral("/srv/weighing");
    repo = std::make_shared<SettingsRepositoryYamlImpl>(settingsTestCipher(), folder());
    repo->init(1);
    repo->reload();
    store = std::make_unique<SettingsStore>(h.links(repo));
    QCoro::waitFor(store->realoadSettings({.all = true, .isFirst = true}));
    QCoro::waitFor(store->init());

    ASSERT_EQ(h.chooserTitles.size(), 1u);
    EXPECT_EQ(h.chooserTitles[0], QString::fromUtf8("Подтвердите путь к пользовательским файлам приложения"));
    const QString sep = QDir::separator();
    // A generated path is the chosen folder, the native separator and a name ending in the preset
    // number: "/srv/weighing", "/" and "vellmora_1.sqlite" for preset 1.
    EXPECT_EQ(store->global().dataBasePath, QStringLiteral("/srv/weighing") + sep + QStringLiteral("vellmora_1.sqlite"));
    EXPECT_EQ(store->global().logPath, QStringLiteral("/srv/weighing") + sep + QStringLiteral("vellmora_1.log"));
    EXPECT_EQ(store->global().weighingLogPath, QStringLiteral("/srv/weighing") + sep + QStringLiteral("weighing_log_1.log"));
    EXPECT_EQ(store->global().presetNumber, 1);
    // -1 is the value of an unbound computer; choosing a folder does not bind it to a site.
    EXPECT_EQ(store->global().zskId, -1);
    EXPECT_TRUE(store->docs().isPpuTaskFieldCropCombine);   // the new-configuration default, not the missing-key one
    EXPECT_TRUE(store->connection().notifyError);
    // The mark of a newly created file must be gone after the start, or the next pass would take
    // the file for new again.
    EXPECT_FALSE(repo->fileCreated());
    EXPECT_EQ(h.calls, (std::vector<std::string>{"weighing", "rfid"}));   // log path changed; RFID always
    ASSERT_EQ(h.languages.size(), 1u);
    expectStoreEqualsRepository();

    // Cancelling the chooser gives the documents folder.
    h.chosenFolder.reset();
    // With the folder gone the repository meets a missing file again; otherwise it would load the
    // defaults written above.
    ASSERT_TRUE(QDir(folder()).removeRecursively());
    repo = std::make_shared<SettingsRepositoryYamlImpl>(settingsTestCipher(), folder());
    repo->init(1);
    repo->reload();
    store = std::make_unique<SettingsStore>(h.links(repo));
    // Asks for the defaults directly, without reload and init, so the returned model is what
    // counts here and not the store's own state.
    const SettingsModel defaults = QCoro::waitFor(store->generateDefaultValues());
    EXPECT_EQ(defaults.global.dataBasePath, h.documents + sep + QStringLiteral("vellmora_1.sqlite"));
}

// A binding whose site or weighing point does not read is no new
// configuration: nothing else is regenerated, and the computer starts
// unbound, so that the sign-in offers the weighing points again.
TEST_F(SettingsStoreTest, aBindingThatDoesNotRead_unbindsTheComputer_andKeepsEveryOtherKey)
{
    // The two keys are damaged one at a time, each in a newly written file.
    for (const int key : {0, 1}) {
        SCOPED_TRACE(key);
        // 40 serves as a marker: regenerated documents settings hold 0 here, so a 40 after the
        // start shows that they were kept.
        writeConfiguredFile({{69, QStringLiteral("40")}});
        // The same file with the key's value a list.
        const QString body = settingsTestCipher()->decrypt(QByteArrayView(readFileBytes(filePath())).sliced(3));
        // Rebuilt line by line from the decrypted body. For key 0 the line "0: '55'" becomes "0:
        // [55, 66]", which is still valid YAML, so one value fails to read and not the whole file.
        // The colon in the prefix matters: "1:" matches key 1 but neither 14 nor 100.
        QString damaged;
        for (const QString &line : body.split(u'\n', Qt::SkipEmptyParts))
            damaged += (line.startsWith(QString::number(key) + QStringLiteral(":")) ? QStringLiteral("%1: [55, 66]").arg(key)
                                                                                  : line)
                + u'\n';
        writeFileBytes(filePath(), encryptedFile("3", damaged));
        start();
        EXPECT_TRUE(h.chooserTitles.empty());
        EXPECT_EQ(store->global().zskId, -1);
        // Both halves of the binding are given up although one of them was still readable, since a
        // site without its weighing point is no usable pair.
        EXPECT_EQ(store->global().wpId, -1);
        EXPECT_EQ(store->docs().maxRowsPerPage, 40) << "not regenerated";
        EXPECT_EQ(store->global().dataBasePath, dbFolder() + QStringLiteral("/vellmora_1.sqlite"));
        EXPECT_EQ(store->connection().domain, QStringLiteral("https://site.test"));
        // Must stop the test on failure, because the next lines dereference the result.
        ASSERT_TRUE(store->damagedFile());
        EXPECT_EQ(store->damagedFile()->keys.size(), 1);
        EXPECT_FALSE(store->damagedFile()->copy.isEmpty()) << "kept beside itself before the write";
        expectStoreEqualsRepository();
        // Removes the copy kept by this pass, so the second key starts in a folder without it.
        for (const QString &kept : QDir(folder()).entryList({QStringLiteral("*.damaged-*")}))
            QFile::remove(folder() + u'/' + kept);
    }
}

// Site -1 in a file that already exists leads to regenerated defaults, but the folder is taken
// from the file and not asked for. The marker 40 under key 69 must therefore be lost, while
// domain, language, build and weighing point stay.
TEST_F(SettingsStoreTest, startWithoutASiteInAnOldFile_regeneratesWithoutTheChooser_keepingServerAndLanguage)
{
    writeConfiguredFile({{0, QStringLiteral("-1")}, {69, QStringLiteral("40")}});
    start();
    EXPECT_TRUE(h.chooserTitles.empty());
    EXPECT_EQ(store->global().dataBasePath, dbFolder() + QDir::separator() + QStringLiteral("vellmora_1.sqlite"));
    EXPECT_EQ(store->connection().domain, QStringLiteral("https://site.test"));
    EXPECT_TRUE(store->connection().unsafe);
    EXPECT_EQ(store->global().language, Languages::ru);
    EXPECT_EQ(store->global().buildVersion, 121);
    EXPECT_EQ(store->global().wpId, 66);   // the running preset's own
    // The file said 40; 0 is the regenerated value.
    EXPECT_EQ(store->docs().maxRowsPerPage, 0);
    expectStoreEqualsRepository();
}

// The scale a settings file names before any site is chosen (as a
// computer is prepared before its first sign-in) is the one the weighing
// worker starts with: the start keeps it, so that the settings shown are the
// ones the scale runs with.
TEST_F(SettingsStoreTest, startWithoutASiteInAnOldFile_keepsTheScaleTheWorkerRunsWith)
{
    // Keys 14, 16 and 97 come back as connectionType 1, netPort 4321 and protocolId 7, values that
    // a regenerated section would not give.
    writeConfiguredFile({{0, QStringLiteral("-1")},
                         {14, QStringLiteral("1")},
                         {15, QStringLiteral("127.0.0.1")},
                         {16, QStringLiteral("4321")},
                         {97, QStringLiteral("7")}});
    // A repository without a store, to take the weighing section as it is read before any start
    // logic has touched it. The fixture's start then replaces this repository.
    repo = std::make_shared<SettingsRepositoryYamlImpl>(settingsTestCipher(), folder());
    repo->init(1);
    repo->reload();
    const WeighingSettingsModel workerStartsWith = repo->weighing();
    // Guards the comparison below: if the keys were not read, two default sections would be equal
    // and the test would prove nothing.
    ASSERT_EQ(workerStartsWith.connectionType, 1);
    start();
    EXPECT_EQ(store->weighing(), workerStartsWith);
    EXPECT_EQ(store->weighing().netPort, 4321);
    EXPECT_EQ(store->weighing().protocolId, 7);
    expectStoreEqualsRepository();
}

// Whatever replaces the whole settings hands a new scale to the worker.
TEST_F(SettingsStoreTest, setSettings_withAnotherScale_tellsTheWorker)
{
    writeConfiguredFile();
    start();
    // Handing back the unchanged model is the control case: the worker must not be told. The names
    // are counted because other dependants are notified as well.
    SettingsModel m = store->sections();
    QCoro::waitFor(store->setSettings(m));
    EXPECT_EQ(std::count(h.calls.begin(), h.calls.end(), "weighing"), 0);
    m.weighing.connectionType = 1;
    m.weighing.netPort = 4321;
    h.calls.clear();
    QCoro::waitFor(store->setSettings(m));
    EXPECT_EQ(std::count(h.calls.begin(), h.calls.end(), "weighing"), 1);
    EXPECT_EQ(store->weighing().netPort, 4321);
}

// An empty argument set changes no value, yet the section is written again and its dependants are
// told once, log first, then database, then theme.
TEST_F(SettingsStoreTest, setGlobalWithoutArguments_rewritesAndTellsTheGlobalDependants)
{
    writeConfiguredFile();
    start();
    int changed = 0;
    auto sub = store->globalChanged.subscribe([&] { ++changed; });
    const SettingsModel before = repo->sections();
    QCoro::waitFor(store->setGlobal({}));
    EXPECT_EQ(h.calls, (std::vector<std::string>{"log", "database", "theme"}));
    EXPECT_EQ(changed, 1);
    EXPECT_TRUE(h.languages.empty());
    EXPECT_EQ(repo->sections(), before);
    expectStoreEqualsRepository();
}

// The first call passes the language and weighing log path already in force, which must count as
// no change. The second changes both, and the weighing worker is then told before the log.
TEST_F(SettingsStoreTest, setGlobal_switchesLanguageAndWeighingLogOnlyWhenTheyChange)
{
    writeConfiguredFile();
    start();
    QCoro::waitFor(store->setGlobal({.weighingLogPath = store->global().weighingLogPath, .language = Languages::ru}));
    EXPECT_TRUE(h.languages.empty());
    EXPECT_EQ(std::count(h.calls.begin(), h.calls.end(), "weighing"), 0);

    h.calls.clear();
    // 0xFF000001 is 4278190081, above the signed 32-bit limit of 2147483647, so the colour also
    // checks that the value survives the file without turning negative.
    QCoro::waitFor(store->setGlobal({.wpIndicatorColor = 0xFF000001u, .weighingLogPath = QStringLiteral("/x/w.log"),
                                     .language = Languages::en, .loginTimestamp = DateTime::fromParts(2025, 1, 1)}));
    EXPECT_EQ(h.languages, (std::vector<QString>{QStringLiteral("en")}));
    EXPECT_EQ(h.calls, (std::vector<std::string>{"weighing", "log", "database", "theme"}));
    EXPECT_EQ(store->wpIndicatorColor(), 0xFF000001u);
    EXPECT_EQ(store->global().loginTimestamp, DateTime::fromParts(2025, 1, 1));
    // Fields not named in the call keep their value.
    EXPECT_EQ(store->global().zskId, 55);
    expectStoreEqualsRepository();
}

// Paging listeners are spared only when the call names all seven paging fields with their present
// values. A field left out counts as a possible change.
TEST_F(SettingsStoreTest, setDocs_raisesPagingUnlessAllSevenPagingValuesAreGivenUnchanged)
{
    writeConfiguredFile({{69, QStringLiteral("50")}});
    start();
    int paging = 0;
    auto sub = store->tablePagingChanged.subscribe([&] { ++paging; });
    // 50 is already the stored value, but the other six paging fields are absent, so the event is
    // raised.
    QCoro::waitFor(store->setDocs({.maxRowsPerPage = 50}));
    EXPECT_EQ(paging, 1);
    EXPECT_EQ(h.calls, (std::vector<std::string>{"weighing"}));

    const DocsSettingsModel d = store->docs();
    // All seven are given unchanged next to one field that has nothing to do with paging, so the
    // counter stays at 1 while ppuTara is still stored. The names must follow the order of
    // declaration, as C++ requires for designated initializers.
    QCoro::waitFor(store->setDocs({.maxRowsPerPage = d.maxRowsPerPage, .autoMaxRowsPerPage = d.autoMaxRowsPerPage,
                                   .hRLTablePerPageDisabled = d.hRLTablePerPageDisabled,
                                   .iLTablePerPageDisabled = d.iLTablePerPageDisabled,
                                   .pILTablePerPageDisabled = d.pILTablePerPageDisabled,
                                   .oLTablePerPageDisabled = d.oLTablePerPageDisabled,
                                   .mouseScrollingPage = d.mouseScrollingPage, .ppuTara = true}));
    EXPECT_EQ(paging, 1);
    EXPECT_TRUE(store->docs().ppuTara);
    expectStoreEqualsRepository();
}

// A new port is told to the worker without the manual input event; switching manualOutcomeInput
// off raises the event once. Both calls start from the store's present section, so the port set
// first has to survive the second.
TEST_F(SettingsStoreTest, setWeighing_tellsTheWorkerAlwaysAndRaisesManualInputOnlyOnChange)
{
    writeConfiguredFile();
    start();
    int manual = 0;
    auto sub = store->manualInputChanged.subscribe([&] { ++manual; });
    QCoro::waitFor(store->setWeighing(store->weighing().copyWith({.netPort = 4001})));
    EXPECT_EQ(manual, 0);
    EXPECT_EQ(h.calls, (std::vector<std::string>{"weighing"}));
    QCoro::waitFor(store->setWeighing(store->weighing().copyWith({.manualOutcomeInput = false})));
    EXPECT_EQ(manual, 1);
    EXPECT_EQ(store->weighing().netPort, 4001);
    expectStoreEqualsRepository();
}

TEST_F(SettingsStoreTest, setRfidAndSetConnection_writeAndReloadTheirSection)
{
    writeConfiguredFile();
    start();
    QCoro::waitFor(store->setRfid(store->rfid().copyWith({.enabled = true, .port = 9700})));
    EXPECT_EQ(h.calls, (std::vector<std::string>{"rfid"}));
    EXPECT_EQ(repo->rfid().port, 9700);

    h.calls.clear();
    // Address and the unsafe flag are given outright, the timeouts as optional fields:
    // receiveTimeout becomes 60 and connectionTimeout, not named, stays 5. No dependant is
    // reloaded for a connection change.
    QCoro::waitFor(store->setConnection(QStringLiteral("https://new.test"), false, {.receiveTimeout = 60}));
    EXPECT_TRUE(h.calls.empty());
    EXPECT_EQ(store->connection().domain, QStringLiteral("https://new.test"));
    EXPECT_FALSE(store->connection().unsafe);
    EXPECT_EQ(store->connection().receiveTimeout, 60);
    EXPECT_EQ(store->connection().connectionTimeout, 5);
    expectStoreEqualsRepository();
}

// Four fields belong to the running computer and are not taken from the model passed in:
// presetNumber, zskId, wpId and buildVersion. The other changed fields are taken over, which the
// blocked flag, the lock date and the update flag show.
TEST_F(SettingsStoreTest, setSettings_keepsPresetSiteWeighingPointAndBuild)
{
    writeConfiguredFile();
    start();
    SettingsModel m = store->sections();
    m.global = m.global.copyWith({.presetNumber = 9, .zskId = 1, .zskBlocked = true,
                                  .harvLockDate = DateTime::fromParts(2024, 9, 1), .wpId = 2, .buildVersion = 5,
                                  .dataUpdateIsRequired = true});
    m.rfid.port = 1234;
    QCoro::waitFor(store->setSettings(m));
    EXPECT_EQ(store->global().presetNumber, 1);
    EXPECT_EQ(store->global().zskId, 55);
    EXPECT_EQ(store->global().wpId, 66);
    EXPECT_EQ(store->global().buildVersion, 121);
    EXPECT_TRUE(store->global().zskBlocked);
    EXPECT_EQ(store->global().harvLockDate, DateTime::fromParts(2024, 9, 1));
    EXPECT_TRUE(store->global().dataUpdateIsRequired);
    EXPECT_EQ(store->rfid().port, 1234);
    // RFID is told because its port changed; the weighing worker is missing from the list because
    // the scale did not.
    EXPECT_EQ(h.calls, (std::vector<std::string>{"log", "rfid"}));
    expectStoreEqualsRepository();
}

// Key 7 names a database that is not there, so times that say how far it was synchronised no
// longer hold. Two fields fall back to 1969-01-01 and two become empty, while the lock date under
// key 51 stays.
TEST_F(SettingsStoreTest, deletedDatabase_resetsSyncTimesBeforeAnythingReadsThem)
{
    writeConfiguredFile({{7, path(QStringLiteral("gone.sqlite"))},
                         {12, QStringLiteral("2024-01-01 10:00:00.000")},
                         {77, QStringLiteral("2024-01-02 10:00:00.000")},
                         {59, QStringLiteral("2024-01-03 10:00:00.000")},
                         {87, QStringLiteral("2024-01-04 10:00:00.000")},
                         {51, QStringLiteral("2024-01-05 10:00:00.000")}});
    start();
    const auto never = DateTime::fromParts(1969, 1, 1);
    EXPECT_EQ(store->global().collectionsSyncTimestamp, never);
    EXPECT_EQ(store->global().boxesTimestamp, never);
    EXPECT_FALSE(store->global().docsBaseFullSyncTimestamp);
    EXPECT_FALSE(store->global().docsBaseHreestrSyncTimestamp);
    EXPECT_EQ(store->global().harvLockDate, DateTime::fromParts(2024, 1, 5, 10));   // not a sync time
    // Must be down after the start, or a later pass would reset the times again.
    EXPECT_FALSE(repo->databaseMissing());
    expectStoreEqualsRepository();

    // With the database in place nothing is reset.
    writeConfiguredFile({{12, QStringLiteral("2024-01-01 10:00:00.000")}});
    // writeConfiguredFile has created the database and pointed key 7 back at it, so the same
    // timestamp now survives the start.
    start();
    EXPECT_EQ(store->global().collectionsSyncTimestamp, DateTime::fromParts(2024, 1, 1, 10));
}

// The three calls are made before any is waited for. A setter that wrote back a copy taken before
// its wait would undo its neighbour: the second call could store themeNumber 2 together with the
// old userId and lose the 7.
TEST_F(SettingsStoreTest, overlappingSetters_keepEachOthersChanges)
{
    writeConfiguredFile();
    start();
    h.slowLog = true;
    auto first = store->setGlobal({.userId = 7});
    auto second = store->setGlobal({.themeNumber = 2});
    auto third = store->setDocs({.maxRowsPerPage = 30});
    QCoro::waitFor(std::move(first));
    QCoro::waitFor(std::move(second));
    QCoro::waitFor(std::move(third));
    EXPECT_EQ(repo->global().userId, 7);
    EXPECT_EQ(repo->global().themeNumber, 2);
    EXPECT_EQ(repo->docs().maxRowsPerPage, 30);
    expectStoreEqualsRepository();
}

TEST_F(SettingsStoreTest, exportAndImport_leaveTheRunningSettingsAlone)
{
    writeConfiguredFile();
    start();
    const QString exportPath = path(QStringLiteral("settings.yaml"));
    // A copy, so the changed host exists only in what is exported.
    SettingsModel shown = store->sections();
    shown.rfid.host = QStringLiteral("elsewhere");
    // Stops on failure, since the rest reads this file.
    ASSERT_TRUE(store->saveToFile(exportPath, shown));
    const SettingsModel before = store->sections();
    const SettingsModel loaded = store->loadFromFile(exportPath);
    EXPECT_EQ(loaded.rfid.host, QStringLiteral("elsewhere"));
    EXPECT_EQ(loaded.global.zskId, 55);
    // Loading hands back a model and applies nothing; store and dependants must not notice it.
    EXPECT_EQ(store->sections(), before);
    EXPECT_TRUE(h.calls.empty());
}

} // namespace
} // namespace vm::test
