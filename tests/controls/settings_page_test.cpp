// The settings page: its five forms, the saves with their fallbacks and
// notices, export and import, the path check, the number cards, the queue
// tree and the connection check, over the real numbering store and
// repository; the view offscreen with QTest.
#include "controls_test_support.h"
#include "file_bytes.h"
#include "log_capture.h"

#include "data/repository/settings/settings_export_file.h"
#include "data/repository/weighing/weighing_repository_impl.h"
#include "data/source/remote/periphery/weighing/weighing_exception.h"
#include "device_connection/serial_port/serial_port.h"
#include "domain/model/docs/outcome_model.h"
#include "domain/store/rfid/rfid_data_model.h"
#include "domain/store/rfid/rfid_store.h"
#include "domain/store/wp_sys_store.h"
#include "ui/l18n/app_localization.h"
#include "ui/page/settings/settings_page.h"
#include "ui/page/settings/settings_page_dialogs.h"
#include "ui/router/navigator.h"
#include "ui/router/outcome_page_opt.h"
#include "ui/theme/app_themes.h"
#include "ui/ui_test_support.h"
#include "utils/http_error.h"
#include "utils/services.h"
#include "utils/zone/unhandled_error.h"
#include "vorn_widgets/core/completion.h"
#include "vorn_widgets/theme/app_theme.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_dropdown.h"
#include "vorn_widgets/widgets/app_text_field.h"

#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QTabWidget>

namespace vm::test {
namespace {

using namespace std::chrono_literals;

// Dialogs of the test. Controls: folder / saveAs / openPath / colour answer
// at once; holdAttention keeps the notice open until release(); confirmAnswer
// answers confirm(); every text shown is kept in `shown`.
class FakeDialogs final : public SettingsPageDialogs {
public:
    // An empty value stands for a dialog the user closed without choosing.
    std::optional<QString> folder, saveAs, openPath;
    std::optional<quint32> colourAnswer;
    bool useBuiltInColour = false;
    bool confirmAnswer = true;
    bool holdAttention = false;
    // Completing it lets a held attention() return. The text is already in `shown` by then, so a
    // test can read the notice while the save still waits.
    vw::Completion<bool> attentionClosed;
    QStringList shown;
    // Counts showException() alone. error() adds its text to `shown` but leaves this as it is,
    // which is how the tests tell a plain error message from an exception report.
    int exceptions = 0;

    QCoro::Task<std::optional<QString>> chooseFolder(QString, QString) override { co_return std::optional<QString>(folder); }
    QCoro::Task<std::optional<QString>> saveFile(QString, QString, QString) override { co_return std::optional<QString>(saveAs); }
    QCoro::Task<std::optional<QString>> openFile(QString, QString) override { co_return std::optional<QString>(openPath); }
    // `builtIn` comes from the page, so with `useBuiltInColour` the answer is whatever the page
    // believes the default colour to be. Otherwise the prepared answer is given, and an empty one
    // means the dialog was closed.
    QCoro::Task<std::optional<quint32>> pickColour(quint32, quint32 builtIn) override
    {
        co_return useBuiltInColour ? std::optional<quint32>(builtIn) : std::optional<quint32>(colourAnswer);
    }
    QCoro::Task<> showHelp(QString path) override
    {
        shown << path;
        co_return;
    }
    QCoro::Task<> attention(QString text) override
    {
        shown << text;
        if (holdAttention)
            co_await attentionClosed;
    }
    QCoro::Task<> error(QString text) override
    {
        shown << text;
        co_return;
    }
    QCoro::Task<bool> confirm(QString text) override
    {
        shown << text;
        co_return confirmAnswer;
    }
    // Without a message of its own the entry is the word "exception", so `shown` grows by one for
    // a report with no text too.
    QCoro::Task<> showException(std::exception_ptr, std::optional<QString> message) override
    {
        ++exceptions;
        shown << message.value_or(QStringLiteral("exception"));
        co_return;
    }
};

// What the dialogs showed but the file buttons' notices of success.
QStringList failuresShown(const QStringList &shown)
{
    QStringList out;
    for (const QString &text : shown) {
        // Matched by their beginnings because the file's path follows. What is left over is a
        // failure or a question, and the tests expect that list to be empty.
        if (!text.startsWith(QStringLiteral("Настройки сохранены в файл:"))
            && !text.startsWith(QStringLiteral("Настройки загружены из файла:")))
            out << text;
    }
    return out;
}

// Settings in memory whose writes can be made to fail and are counted.
class CountingSettings final : public SettingsRepository {
public:
    // Wraps the fixture's memory settings without owning them, so `inner` has to outlive this
    // object. Reads pass straight through; a write goes through write() first.
    explicit CountingSettings(MemorySettingsRepository &inner) : m(inner) {}
    int preset() const override { return m.preset(); }
    const GlobalSettingsModel &global() const override { return m.global(); }
    const DocsSettingsModel &docs() const override { return m.docs(); }
    const ConnectionSettingsModel &connection() const override { return m.connection(); }
    const WeighingSettingsModel &weighing() const override { return m.weighing(); }
    const RfidSettingsModel &rfid() const override { return m.rfid(); }
    // Nothing to do: the getters return references into the memory settings, so an edit made there
    // is already visible here.
    void reload() override {}
    // The comma operator evaluates write() first. If that throws, the setter on the right is not
    // reached and the memory settings keep their old values, as with a file that could not be
    // written.
    void setGlobal(const GlobalSettingsModel &v) override { write("global"), m.setGlobal(v); }
    void setDocs(const DocsSettingsModel &v) override { write("docs"), m.setDocs(v); }
    void setConnection(const ConnectionSettingsModel &v) override { write("connection"), m.setConnection(v); }
    void setWeighing(const WeighingSettingsModel &v) override { write("weighing"), m.setWeighing(v); }
    void setRfid(const RfidSettingsModel &v) override { write("rfid"), m.setRfid(v); }
    bool fileCreated() const override { return false; }
    std::optional<bool> databaseMissing() const override { return std::nullopt; }
    void clearDatabaseMissing() override {}

    // The groups written, in the order of the saves. A group whose write failed is not among them,
    // because write() throws before it adds the name.
    QStringList writes;
    // The name of the one group whose write is to fail, spelled as in the setters above.
    QString failOn;

private:
    void write(const char *group)
    {
        if (failOn == QLatin1String(group))
            throw std::runtime_error("the settings file cannot be written");
        writes << QString::fromLatin1(group);
    }
    MemorySettingsRepository &m;
};

// One port with a friendly name and one without, so that both forms of the port caption can be
// checked.
class FakePorts final : public SerialPortCatalogue {
public:
    QStringList availablePorts() const override { return {QStringLiteral("COM3"), QStringLiteral("COM4")}; }
    QList<PortInfo> getPortsWithFullMessages() const override
    {
        PortInfo com3;
        com3.portName = QStringLiteral("COM3");
        com3.friendlyName = QStringLiteral("USB Serial");
        PortInfo com4;
        com4.portName = QStringLiteral("COM4");
        return {com3, com4};
    }
};

// Builds the page's surroundings from the real store, numbering and navigator over memory settings
// and the test's database. A test edits stored(), reloads the store, calls open(), changes `forms`
// and saves; the results are then read from stored() or from the store.
class SettingsPageTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        // The preset number goes into the file names the page builds, such as "vellmora_3.log".
        // The three paths lie in the test's own folder, so the path checks have a place they can
        // write to.
        settings.m_preset = 3;
        settings.m_global.presetNumber = 3;
        settings.m_global.dataBasePath = path(QStringLiteral("base.sqlite"));
        settings.m_global.logPath = path(QStringLiteral("app.log"));
        settings.m_global.weighingLogPath = path(QStringLiteral("weighing.log"));
        counting = std::make_shared<CountingSettings>(settings);
        SettingsStoreLinks links;
        // The store writes through the counting wrapper, while the tests read and edit the memory
        // settings beneath it. Their direct edits are therefore not counted.
        links.repository = counting;
        links.exchange = std::make_shared<SettingsExportFileYaml>();
        store = std::make_shared<SettingsStore>(links);
        // The store works from its own copy of the settings, so it has to be loaded after the
        // values above are set. The tests repeat this call after each direct edit of stored() that
        // the page should see.
        runVoid(store->realoadSettings({.all = true}));
        numbering = std::make_unique<WpSysStore>(unowned<WpCollectionsRepository>(*repo), nullptr, nullptr,
                                                 unowned<const Clock>(clock));
        // Routes are registered before the navigator is sent to them. The settings page is pushed
        // above the browser page, so a successful save has a level to go back to.
        pages.add(route::browser, {});
        pages.add(route::settings, {});
        navigator = std::make_unique<Navigator>(services, pages);
        navigator->resetTo(route::browser);
        // Started and not waited for: the push ends when its page is closed, so waiting here would
        // hang the set-up.
        start(navigator->push(route::settings));
    }

    void TearDown() override
    {
        // The routes still open close here, and their waiters end with the loop.
        navigator.reset();
        settle();
        ControlsTest::TearDown();
    }

    // Adds the fixture's parts to the links and leaves the other ones a caller filled in, such as
    // `rfid` or `harvLots`, untouched. `serverCheck` is copied at this point, so a test has to
    // replace it before opening the page.
    std::unique_ptr<SettingsPageController> open(SettingsPageLinks links = {})
    {
        links.settings = store.get();
        links.dialogs = &dialogs;
        links.navigator = navigator.get();
        links.numbering = numbering.get();
        links.repository = repo.get();
        links.ports = &ports;
        links.serverCheck = serverCheck;
        links.documentsFolder = [this] { return path(QString()); };
        auto page = std::make_unique<SettingsPageController>(links);
        // One turn of the event loop, so that work the page queued on opening has run before a
        // test looks at it.
        QTest::qWait(0);
        return page;
    }

    // Does what the accept button does: the groups are saved one after another and the page is
    // left on success. With a held notice use startVoid() instead, as this call would wait for the
    // notice to close.
    void save(SettingsPageController &page) { runVoid(page.onSaveButtonPressed()); }

    // The memory beneath the wrapper. An edit here reaches the page only after the store is
    // reloaded.
    MemorySettingsRepository &stored() { return settings; }

    // Shared with the store's links, so a test can set `failOn` or read `writes` while the store
    // is using it.
    std::shared_ptr<CountingSettings> counting;
    std::shared_ptr<SettingsStore> store;
    std::unique_ptr<WpSysStore> numbering;
    FakeDialogs dialogs;
    FakePorts ports;
    // By default the server check succeeds at once, so that tests about other things get a page
    // with no check left open.
    std::function<QCoro::Task<>()> serverCheck = []() -> QCoro::Task<> { co_return; };
    Services services;
    PageRegistry pages;
    std::unique_ptr<Navigator> navigator;
};

// The general log a weigher reads names the pages opened and closed in Russian.
TEST_F(SettingsPageTest, pagesOpenedAndClosed_areLoggedInRussian)
{
    // Capturing starts after the set-up has already opened a page, so the two expected lines
    // belong to the push and the pop below.
    LogCapture log;
    start(navigator->push(route::settings));
    QTest::qWait(0);
    navigator->pop();
    settle();
    QStringList routerLines;
    for (const LogCapture::Entry &e : log.entries()) {
        // Other categories may log during the same steps. The count of two is meant for the
        // router's lines alone.
        if (e.category == QLatin1String("vellmora.ui.router"))
            routerLines << e.message;
    }
    ASSERT_EQ(routerLines.size(), 2) << routerLines.join(u'|').toStdString();
    EXPECT_TRUE(routerLines[0].startsWith(QStringLiteral("Открыта страница /settings (уровень "))) << routerLines[0].toStdString();
    EXPECT_TRUE(routerLines[1].startsWith(QStringLiteral("Закрыта страница /settings (уровень "))) << routerLines[1].toStdString();
}

// --- the restart notice ---

TEST(SettingsFormsTest, restartNotice_namesChangedTimeoutsInOrderWithItsSingularOrPlural)
{
    // The texts go in the order receive, connection, send. In the second row the emptied
    // connection field saves its default of 5 while 10 is stored, so that one is named. In the
    // third, 31 against 30 and 6 against 5 give two names and the plural wording.
    const struct {
        int receive, connection, send;   // stored
        const char *texts[3];            // the page's fields
        std::optional<const char *> notice;
    } cases[] = {
        {30, 5, 5, {"", "", ""}, std::nullopt},
        {30, 10, 5, {"", "", ""}, "Перезапустите приложение для применения настройки: Тайм-аут соединения"},
        {30, 5, 5, {"31", "5", "6"},
         "Перезапустите приложение для применения настроек: Тайм-аут получения данных, Тайм-аут отправки"},
        {30, 5, 5, {"30", "0", "5"}, std::nullopt},   // 0 becomes 5: nothing changed
    };
    for (const auto &c : cases) {
        ConnectionSettingsModel storedModel;
        storedModel.receiveTimeout = c.receive;
        storedModel.connectionTimeout = c.connection;
        storedModel.sendTimeout = c.send;
        // The form is seeded first and then overwritten, so fields outside the three timeouts stay
        // equal to the stored ones.
        ConnectionForm form = ConnectionForm::seed(storedModel);
        form.receiveTimeout = QString::fromUtf8(c.texts[0]);
        form.connectionTimeout = QString::fromUtf8(c.texts[1]);
        form.sendTimeout = QString::fromUtf8(c.texts[2]);
        // The comparison is made with what would be saved and not with the typed text. That is why
        // a typed 0, which is saved as 5, gives no notice when 5 is already stored.
        const std::optional<QString> notice = restartNotice(storedModel, form.toSave(storedModel));
        EXPECT_EQ(notice, c.notice ? std::optional<QString>(QString::fromUtf8(*c.notice)) : std::nullopt)
            << c.texts[0] << "/" << c.texts[1] << "/" << c.texts[2];
    }
}

// --- fallbacks of the saves ---

TEST_F(SettingsPageTest, save_takesTheFallbackOfEachEmptyZeroOrUnreadableField)
{
    // Both values differ from the defaults. That shows which fallback was used: an emptied delay
    // goes back to the stored 7 minutes, while a blank domain goes to the built-in one and not to
    // "old.example".
    stored().m_connection.syncDelay = 7min;
    stored().m_connection.domain = QStringLiteral("old.example");
    runVoid(store->realoadSettings({.all = true}));
    // The cases run in order over the same stored settings, and nothing is reset between them. The
    // row for an empty delay has to come before the one that saves 0 minutes, or the 7 minutes it
    // expects would be gone.
    const struct {
        const char *name;
        std::function<void(SettingsForms &)> edit;
        std::function<void(const MemorySettingsRepository &)> check;
    } cases[] = {
        {"receive 0 saves 0", [](SettingsForms &f) { f.connection.receiveTimeout = QStringLiteral("0"); },
         [](const MemorySettingsRepository &s) { EXPECT_EQ(s.m_connection.receiveTimeout, 0); }},
        {"connection 0 saves 5", [](SettingsForms &f) { f.connection.connectionTimeout = QStringLiteral("0"); },
         [](const MemorySettingsRepository &s) { EXPECT_EQ(s.m_connection.connectionTimeout, 5); }},
        {"empty domain saves the built-in one", [](SettingsForms &f) { f.connection.domain = QStringLiteral("  "); },
         [](const MemorySettingsRepository &s) { EXPECT_EQ(s.m_connection.domain, ConnectionSettingsModel::builtInDomain()); }},
        {"empty delay keeps the stored one", [](SettingsForms &f) { f.connection.syncDelay.clear(); },
         [](const MemorySettingsRepository &s) { EXPECT_EQ(s.m_connection.syncDelay, std::optional<std::chrono::microseconds>(7min)); }},
        {"delay 0 saves 0 minutes", [](SettingsForms &f) { f.connection.syncDelay = QStringLiteral("0"); },
         [](const MemorySettingsRepository &s) { EXPECT_EQ(s.m_connection.syncDelay, std::optional<std::chrono::microseconds>(0min)); }},
        {"scroll length 0 saves 1", [](SettingsForms &f) { f.docs.mouseScrollingMinLengthFromTable = QStringLiteral("0"); },
         [](const MemorySettingsRepository &s) { EXPECT_EQ(s.m_docs.mouseScrollingMinLengthFromTable, 1); }},
        {"address 300 saves 44", [](SettingsForms &f) { f.weighing.adr = QStringLiteral("300"); },
         [](const MemorySettingsRepository &s) { EXPECT_EQ(Options::parse(s.m_weighing.protocolOptions).adr, UByte(44)); }},
        {"unreadable address saves none", [](SettingsForms &f) { f.weighing.adr = QStringLiteral("x"); },
         [](const MemorySettingsRepository &s) { EXPECT_EQ(Options::parse(s.m_weighing.protocolOptions).adr, std::nullopt); }},
        {"read timer 0 is refused", [](SettingsForms &f) { f.weighing.readTimerTime = QStringLiteral("0"); },
         [](const MemorySettingsRepository &s) {
             // A timer of 0 is replaced by the default of 1000 ms and is not stored as typed,
             // unlike the receive timeout in the first row, where 0 is a valid value.
             EXPECT_EQ(Options::parse(s.m_weighing.protocolOptions).readTimerTime, std::chrono::microseconds(1000ms));
         }},
        {"an overflowing number falls back", [](SettingsForms &f) { f.global.maxLoggingAge = QStringLiteral("99999999999"); },
         [](const MemorySettingsRepository &s) { EXPECT_EQ(s.m_global.maxLoggingAge, 2); }},
        {"a host of blanks is refused", [](SettingsForms &f) { f.rfid.host = QStringLiteral("   "); },
         [](const MemorySettingsRepository &s) { EXPECT_EQ(s.m_rfid.host, QStringLiteral("localhost")); }},
        {"empty session length saves 12", [](SettingsForms &f) { f.global.sessionMaxLength.clear(); },
         [](const MemorySettingsRepository &s) { EXPECT_EQ(s.m_global.sessionMaxLength, 12); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A successful save pops the settings page, so each case pushes a new one for its own save
        // to close.
        start(navigator->push(route::settings));
        auto page = open();
        // One field is edited, but save() stores the whole page, so the check also goes through
        // the other groups' saves.
        c.edit(page->forms);
        save(*page);
        c.check(stored());
    }
}

TEST_F(SettingsPageTest, accept_aFailingSetterStopsTheLaterSavesShowsTheFailureAndStays)
{
    auto page = open();
    // The weighing group is written third. Global and docs are stored by then and stay stored: a
    // failing save does not take back the earlier ones. RFID and connection are not reached.
    counting->failOn = QStringLiteral("weighing");
    const int depth = navigator->depth();
    save(*page);
    EXPECT_EQ(counting->writes, (QStringList{QStringLiteral("global"), QStringLiteral("docs")}));
    EXPECT_EQ(dialogs.exceptions, 1);
    // The page stays open, so the user still has the edits and can try again.
    EXPECT_EQ(navigator->depth(), depth);
}

TEST_F(SettingsPageTest, accept_aSecondTapWhileSavingRunsNoSecondSaveAndPopsOnce)
{
    auto page = open();
    page->forms.connection.connectionTimeout = QStringLiteral("10");   // the notice holds the save
    // The restart notice is kept open, which stops the first save halfway. That is the only state
    // in which a second tap can overlap it.
    dialogs.holdAttention = true;
    const int depth = navigator->depth();
    auto first = startVoid(page->onSaveButtonPressed());
    auto second = startVoid(page->onSaveButtonPressed());
    QTest::qWait(10);
    // The second call must return at once and not queue behind the first; otherwise it would save
    // again as soon as the notice is closed.
    EXPECT_TRUE(second->done);
    // Closing the notice lets the first save finish its writes and pop the page.
    dialogs.attentionClosed.complete(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->done; }, 3000));
    EXPECT_EQ(counting->writes.count(QStringLiteral("connection")), 1);
    EXPECT_EQ(counting->writes.count(QStringLiteral("global")), 1);
    EXPECT_EQ(dialogs.shown.count(), 1);
    // One level less and not two: a second pop would close the browser page beneath.
    EXPECT_EQ(navigator->depth(), depth - 1);
}

TEST_F(SettingsPageTest, saveGlobal_newDatabasePathWithUnsentDocumentsAsksNamingTheirCount)
{
    // Two waiting documents, so the question has to name 2. They live in the current database and
    // would be left behind by a change of its path.
    repo->addSendingQueueElement({.docType = IDocumentType::tara, .docId = 1});
    repo->addSendingQueueElement({.docType = IDocumentType::tara, .docId = 2});
    auto page = open();
    page->forms.global.dataBasePath = path(QStringLiteral("other.sqlite"));
    dialogs.confirmAnswer = false;
    // The default is the opposite of what is expected, so a save that ended without a value fails
    // the check too. The same is done with `false` below.
    EXPECT_FALSE(run(page->saveGlobal())->value.value_or(true));
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.shown.first().contains(QStringLiteral("неотправленные документы: 2"))) << dialogs.shown.first().toStdString();
    // Refusing the question stops the save before it writes, and the path in the store remains the
    // old one.
    EXPECT_EQ(stored().m_global.dataBasePath, path(QStringLiteral("base.sqlite")));
    // The page still holds the edited path, so the same save can be repeated with the other
    // answer.
    dialogs.confirmAnswer = true;
    EXPECT_TRUE(run(page->saveGlobal())->value.value_or(false));
    EXPECT_EQ(stored().m_global.dataBasePath, path(QStringLiteral("other.sqlite")));
}

// --- export and import ---

TEST_F(SettingsPageTest, exportThenImport_roundTripsThePageAndMapsUnknownNumbers)
{
    stored().m_weighing.protocolId = 3;   // Metrabus: both addresses
    runVoid(store->realoadSettings({.all = true}));
    auto page = open();
    // Two values an export could easily lose: a 0 that is meant as 0, and an empty delay, which
    // has no number of its own and is written as -1.
    page->forms.connection.receiveTimeout = QStringLiteral("0");
    page->forms.connection.syncDelay.clear();
    page->forms.weighing.adr = QStringLiteral("17");
    page->forms.weighing.crcIndex = 1;
    const QString file = path(QStringLiteral("settings.yaml"));
    dialogs.saveAs = file;
    runVoid(page->onSaveToFile());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    f.close();
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("receiveTimeout: 0\\b")))) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("syncDelay: -1\\b"))));
    // The options are stored as one text inside the weighing group, so they are parsed again to
    // compare single fields.
    const Options written = Options::parse(SettingsExportFileYaml().load(file, store->global()).weighing.protocolOptions);
    EXPECT_EQ(written.adr, UByte(17));   // the address as edited, not as opened
    EXPECT_EQ(written.srcIndex, 1);

    // Back on a fresh page: the same fields.
    auto second = open();
    // The -1 has to come back as an empty field and not as the text "-1", and the 0 as "0" and not
    // as a default.
    dialogs.openPath = file;
    runVoid(second->onLoadFromFile());
    EXPECT_EQ(second->forms.connection.receiveTimeout, QStringLiteral("0"));
    EXPECT_EQ(second->forms.connection.syncDelay, QString());
    EXPECT_EQ(second->forms.weighing.adr, QStringLiteral("17"));

    // Writes a copy of the exported text with every match of the pattern replaced and returns its
    // path. All calls use the same file, so a variant is valid only until the next call.
    const auto variant = [&](const QString &pattern, const QString &replacement) {
        QString changed = text;
        changed.replace(QRegularExpression(pattern), replacement);
        const QString out = path(QStringLiteral("changed.yaml"));
        QFile w(out);
        EXPECT_TRUE(w.open(QIODevice::WriteOnly | QIODevice::Truncate));
        w.write(changed.toUtf8());
        w.close();
        return out;
    };
    // A number outside a known list does not fail the import: that one field takes its default.
    // Baud rate 1234 becomes 9600, platform 7 becomes mechanical, periodicity 9 becomes manual.
    const struct {
        const char *pattern, *replacement;
        std::function<void(const SettingsForms &)> check;
    } cases[] = {
        {"serialPortBaudRate: \\d+", "serialPortBaudRate: 1234", [](const SettingsForms &s) { EXPECT_EQ(s.weighing.serialPortBaudRate, 9600); }},
        {"platform: \\d+", "platform: 7", [](const SettingsForms &s) { EXPECT_EQ(s.weighing.platform, WeighingPlatform::mechanical); }},
        {"collsSyncPeriodicity: \\d+", "collsSyncPeriodicity: 9",
         [](const SettingsForms &s) { EXPECT_EQ(s.connection.collsSyncPeriodicity, Periodicity::manually); }},
        // A port the program cannot use is its default, the rest of the file is taken.
        {"netPort: \\d+", "netPort: 0", [](const SettingsForms &s) { EXPECT_EQ(s.weighing.netPort, QStringLiteral("80")); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.replacement);
        // A fresh page for each variant, so that a default seen afterwards is not left over from
        // the import before.
        auto p = open();
        dialogs.openPath = variant(QString::fromUtf8(c.pattern), QString::fromUtf8(c.replacement));
        runVoid(p->onLoadFromFile());
        c.check(p->forms);
    }

    // Language 2, a text where a number belongs: the import fails whole, the
    // page keeps its fields and says so in its own import error, naming the
    // file and what is wrong with it.
    const struct {
        const char *pattern, *replacement, *reason;
    } failures[] = {
        {"language: \\d+", "language: 2", "2 не входит в список элементов"},
        {"netPort: \\d+", "netPort: 'x'", "settings file: weighing.netPort must be an integer"},
    };
    for (const auto &c : failures) {
        SCOPED_TRACE(c.replacement);
        auto third = open();
        // A domain that the file does not contain. If the import wrote some fields before it met
        // the bad one, this value would be overwritten.
        third->forms.connection.domain = QStringLiteral("kept.example");
        // Both are cleared so that the checks below see the messages of this import alone.
        dialogs.exceptions = 0;
        dialogs.shown.clear();
        dialogs.openPath = variant(QString::fromUtf8(c.pattern), QString::fromUtf8(c.replacement));
        runVoid(third->onLoadFromFile());
        EXPECT_EQ(third->forms.connection.domain, QStringLiteral("kept.example"));
        EXPECT_EQ(dialogs.exceptions, 0) << "not the exception report";
        ASSERT_EQ(dialogs.shown.size(), 1);
        // The whole text is compared: the heading, then the path, then the reason, each on its own
        // line. The path is taken from `openPath`, which is the changed copy.
        EXPECT_EQ(dialogs.shown[0], QStringLiteral("Не удалось загрузить настройки из файла:\r\n") + *dialogs.openPath
                                        + QStringLiteral("\r\n") + QString::fromUtf8(c.reason));
    }
}

TEST_F(SettingsPageTest, exportThenImport_withoutEdits_leavesEveryFieldOfThePageUnchanged)
{
    // Stored values away from the defaults in every group.
    stored().m_global = stored().m_global.copyWith({.maxLoggingAge = 7, .maxLoggingFileWeight = 900, .sessionMaxLength = 20,
                                                    .language = Languages::ru, .showUnhandledErrors = false});
    stored().m_docs = stored().m_docs.copyWith({.maxRowsPerPage = 40, .autoMaxRowsPerPage = false,
                                                .barCodeKeyboardReadingDelay = 450ms, .mouseScrollingMinLengthFromTable = 12,
                                                .mouseScrollingMinDurationFromTable = 1200, .maxChangeLoggingAge = 60,
                                                .taraWarningAge = 3h, .taraMaxAge = 20h, .ppuTara = true});
    stored().m_weighing = stored().m_weighing.copyWith({.connectionType = 1, .netIP = QStringLiteral("10.1.2.3"),
                                                        .netPort = 4001, .serialPortBaudRate = 38400,
                                                        .platform = WeighingPlatform::mechanical, .protocolId = 3,
                                                        .manualOutcomeInput = false});
    stored().m_rfid = stored().m_rfid.copyWith({.enabled = true, .host = QStringLiteral("rfid.local"), .port = 9501,
                                                .connectionTimeout = 8, .receiveTimeout = 4});
    stored().m_connection = stored().m_connection.copyWith({.domain = QStringLiteral("https://srv.test"), .receiveTimeout = 45,
                                                            .connectionTimeout = 9, .sendTimeout = 11,
                                                            .collsSyncPeriodicity = Periodicity::sec30,
                                                            .syncDelay = std::chrono::microseconds(std::chrono::minutes(17)),
                                                            .notifyError = false});
    // Loaded into the store before the page opens, since the page takes its fields from the store
    // and not from the memory settings.
    runVoid(store->realoadSettings({.all = true}));
    auto page = open();
    // A copy taken before the export, so a change made to the page by the export itself would be
    // noticed as well as one made by the import.
    const SettingsForms shown = page->forms;
    dialogs.saveAs = path(QStringLiteral("same.yaml"));
    runVoid(page->onSaveToFile());
    dialogs.openPath = dialogs.saveAs;
    runVoid(page->onLoadFromFile());
    EXPECT_TRUE(failuresShown(dialogs.shown).isEmpty()) << dialogs.shown.join(u'|').toStdString();
    EXPECT_TRUE(page->forms == shown);
    // The groups are compared again one by one, so that a failure of the whole comparison above
    // tells which tab differs.
    EXPECT_EQ(page->forms.global, shown.global);
    EXPECT_EQ(page->forms.docs, shown.docs);
    EXPECT_EQ(page->forms.weighing, shown.weighing);
    EXPECT_EQ(page->forms.rfid, shown.rfid);
    EXPECT_EQ(page->forms.connection, shown.connection);
}

// Each number field of the page, typed with what its digits allow: what the
// page then saves is what its export writes, and that file imports back into
// the same fields, with no error.
TEST_F(SettingsPageTest, everyNumberFieldTypedToItsEdges_exportsAFileThatImportsBackUnchanged)
{
    using Set = std::function<void(SettingsForms &, const QString &)>;
    // Most setters put the text straight into the form. The scrolling duration is a number there,
    // so its text is read first and an unreadable one becomes -1. The bar code delay and the tare
    // ages go through the form's own setters, which also turn the text into a duration.
    const struct {
        const char *name;
        Set set;
    } fields[] = {
        {"maxLoggingAge", [](SettingsForms &f, const QString &t) { f.global.maxLoggingAge = t; }},
        {"maxLoggingFileWeight", [](SettingsForms &f, const QString &t) { f.global.maxLoggingFileWeight = t; }},
        {"sessionMaxLength", [](SettingsForms &f, const QString &t) { f.global.sessionMaxLength = t; }},
        {"maxRowsPerPage", [](SettingsForms &f, const QString &t) { f.docs.maxRowsPerPage = t; }},
        {"mouseScrollingMinLengthFromTable", [](SettingsForms &f, const QString &t) { f.docs.mouseScrollingMinLengthFromTable = t; }},
        {"mouseScrollingMinDurationFromTable",
         [](SettingsForms &f, const QString &t) { f.docs.mouseScrollingMinDurationFromTable = readWholeNumber(t).value_or(-1); }},
        {"maxChangeLoggingAge", [](SettingsForms &f, const QString &t) { f.docs.maxChangeLoggingAge = t; }},
        {"barCodeKeyboardReadingDelay", [](SettingsForms &f, const QString &t) { f.docs.setBarCodeDelayText(t); }},
        {"taraWarningAge", [](SettingsForms &f, const QString &t) { f.docs.setTaraWarningAgeText(t); }},
        {"taraMaxAge", [](SettingsForms &f, const QString &t) { f.docs.setTaraMaxAgeText(t); }},
        {"netPort", [](SettingsForms &f, const QString &t) { f.weighing.netPort = t; }},
        {"rfid port", [](SettingsForms &f, const QString &t) { f.rfid.port = t; }},
        {"rfid connectionTimeout", [](SettingsForms &f, const QString &t) { f.rfid.connectionTimeout = t; }},
        {"rfid receiveTimeout", [](SettingsForms &f, const QString &t) { f.rfid.receiveTimeout = t; }},
        {"receiveTimeout", [](SettingsForms &f, const QString &t) { f.connection.receiveTimeout = t; }},
        {"connectionTimeout", [](SettingsForms &f, const QString &t) { f.connection.connectionTimeout = t; }},
        {"sendTimeout", [](SettingsForms &f, const QString &t) { f.connection.sendTimeout = t; }},
        {"syncDelay", [](SettingsForms &f, const QString &t) { f.connection.syncDelay = t; }},
    };
    // Values around the limits of the fields: empty, zero, the largest port 65535 and the one
    // after it, and two numbers that do not fit a signed 32-bit integer. They are set on the form
    // directly, so the checks made while typing do not step in first.
    const QString typed[] = {QString(), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("99"),
                             QStringLiteral("5001"), QStringLiteral("9999"), QStringLiteral("65535"),
                             QStringLiteral("65536"), QStringLiteral("99999"), QStringLiteral("4294967295"),
                             QStringLiteral("9999999999")};
    const QString first = path(QStringLiteral("first.yaml"));
    const QString again = path(QStringLiteral("again.yaml"));
    // Each of the 18 fields is tried with each of the 11 texts. Both pages are opened afresh for a
    // pair, so an earlier value cannot hide a loss.
    for (const auto &field : fields) {
        for (const QString &text : typed) {
            SCOPED_TRACE(std::string(field.name) + " = '" + text.toStdString() + "'");
            dialogs.shown.clear();
            auto page = open();
            field.set(page->forms, text);
            dialogs.saveAs = first;
            runVoid(page->onSaveToFile());
            auto other = open();
            dialogs.openPath = first;
            runVoid(other->onLoadFromFile());
            // An assertion and not an expectation: after a failed export or import the comparison
            // of the files below would say nothing.
            ASSERT_TRUE(failuresShown(dialogs.shown).isEmpty()) << dialogs.shown.join(u'|').toStdString();
            dialogs.saveAs = again;
            runVoid(other->onSaveToFile());
            // Comparing the bytes of both files covers the whole page, so a side effect of one
            // field on another is found too. The expected result is the same file and not the
            // typed number, because a value may have been replaced by its fallback before the
            // first export.
            EXPECT_EQ(QString::fromUtf8(readFileBytes(again)), QString::fromUtf8(readFileBytes(first)));
        }
    }
}

// Numbers the settings file takes beyond what a person may type on the page:
// the page exports them, imports them back and saves them as they stand.
TEST_F(SettingsPageTest, numbersTheSettingsFileHolds_areExportedImportedAndSavedAsTheyStand)
{
    // Written to the memory settings directly, past the page, because typing would not let through
    // some of them.
    stored().m_global.zskId = 55;
    stored().m_global.themeNumber = 5;
    stored().m_global.sessionMaxLength = 168;
    stored().m_docs.maxChangeLoggingAge = 365;
    stored().m_docs.mouseScrollingMinDurationFromTable = 6000;
    stored().m_docs.autoMaxRowsPerPage = false;
    stored().m_docs.maxRowsPerPage = 10000;
    runVoid(store->realoadSettings({.all = true}));
    // Taken from the store before the page exists. Its global group is handed to load() below as
    // the settings the file is read over.
    const SettingsModel held = store->sections();

    auto page = open();
    const QString file = path(QStringLiteral("held.yaml"));
    dialogs.saveAs = file;
    runVoid(page->onSaveToFile());
    ASSERT_TRUE(QFile::exists(file)) << dialogs.shown.join(u'|').toStdString();
    const SettingsModel exported = SettingsExportFileYaml().load(file, held.global);
    EXPECT_EQ(exported.global.themeNumber, 5);
    EXPECT_EQ(exported.global.sessionMaxLength, 168);
    EXPECT_EQ(exported.docs.maxChangeLoggingAge, 365);
    EXPECT_EQ(exported.docs.mouseScrollingMinDurationFromTable, 6000);
    EXPECT_EQ(exported.docs.maxRowsPerPage, 10000);

    // Another computer's settings, then this file imported and accepted.
    stored().m_global.sessionMaxLength = 12;
    stored().m_docs = DocsSettingsModel();
    runVoid(store->realoadSettings({.all = true}));
    // The save below pops a page; a new route is pushed so that it closes its own.
    start(navigator->push(route::settings));
    auto other = open();
    dialogs.openPath = file;
    runVoid(other->onLoadFromFile());
    EXPECT_EQ(other->forms.global.sessionMaxLength, QStringLiteral("168"));
    EXPECT_EQ(other->forms.docs.maxRowsPerPage, QStringLiteral("10000"));
    // The import has filled the fields without storing anything. Accepting the page is what writes
    // them, and it must not cut the large numbers down to what may be typed.
    save(*other);
    EXPECT_EQ(store->global().sessionMaxLength, 168);
    EXPECT_EQ(store->docs().maxChangeLoggingAge, 365);
    EXPECT_EQ(store->docs().mouseScrollingMinDurationFromTable, 6000);
    EXPECT_EQ(store->docs().maxRowsPerPage, 10000);
}

// Every field of the page, for the check below: its name, its place in the
// export file and whether two models hold the same value of it.
template <class Model>
struct PageField {
    const char *name;
    // The field's place in the export file; 0 means it is not exported, and the test below skips
    // such fields.
    int exportAt;
    // A plain function pointer is enough, because the lambda in the table captures nothing.
    bool (*same)(const Model &, const Model &);
};
// Turns one row of a settings table into an entry, or into nothing when the `page` column says the
// field is not on the page. The name `M` is not a parameter: it is the alias declared inside the
// function where the row is expanded.
#define VM_TEST_PAGE_FIELD(Type, name, init, key, form, read, since, exportAt, store, range, page) \
    VM_SETTINGS_ON_PAGE(page, PageField<M>{#name, exportAt, [](const M &a, const M &b) { return a.name == b.name; }},)
// Declared without a body, so a section that gets no specialisation below fails to link instead of
// giving an empty list.
template <class M>
std::vector<PageField<M>> pageFieldsOf();
// Defines the specialisation for one model. `LIST` is the section's table, a macro that calls the
// given macro for its rows; both of its row macros are the same here, as the test makes no
// difference between the two kinds.
#define VM_TEST_PAGE_FIELDS(Model, LIST)                        \
    template <>                                                 \
    std::vector<PageField<Model>> pageFieldsOf<Model>()         \
    {                                                           \
        using M = Model;                                        \
        return {LIST(VM_TEST_PAGE_FIELD, VM_TEST_PAGE_FIELD)};  \
    }
// One list per settings section. A field added to a table later appears here by itself, and the
// test below then demands a value of its own for it.
VM_TEST_PAGE_FIELDS(GlobalSettingsModel, VM_GLOBAL_SETTINGS)
VM_TEST_PAGE_FIELDS(DocsSettingsModel, VM_DOCS_SETTINGS)
VM_TEST_PAGE_FIELDS(WeighingSettingsModel, VM_WEIGHING_SETTINGS)
VM_TEST_PAGE_FIELDS(RfidSettingsModel, VM_RFID_SETTINGS)
VM_TEST_PAGE_FIELDS(ConnectionSettingsModel, VM_CONNECTION_SETTINGS)
#undef VM_TEST_PAGE_FIELDS
#undef VM_TEST_PAGE_FIELD

// Each exported field of the page loaded with a value of its own (beyond what
// a person may type wherever the program can use more): the unedited page,
// loaded from the stored settings or by an import, exports it as it stands,
// and that file imports back into the same page.
TEST_F(SettingsPageTest, everyFieldOfTheUneditedPage_isExportedAsItWasLoaded)
{
    // Starts from the defaults, so a field that copyWith() does not name keeps its default. The
    // check of `ownValue` further down reports such a field.
    SettingsModel odd = SettingsModel::defaultSettings();
    odd.global = odd.global.copyWith({.wpIndicatorColor = 0xFF102030u, .wpIndicatorDarkModeColor = 0xFF405060u,
                                      .dataBasePath = path(QStringLiteral("odd.sqlite")),
                                      .logPath = path(QStringLiteral("odd.log")),
                                      .weighingLogPath = path(QStringLiteral("odd_weighing.log")),
                                      .maxLoggingAge = 100, .maxLoggingFileWeight = 10000, .sessionMaxLength = 168,
                                      .language = Languages::ru, .showUnhandledErrors = false});
    // The tare ages are not whole hours: 86399999 ms is one millisecond short of 24 hours, and
    // 90000001 ms is one more than 25 hours. An export that rounded to the hours shown would
    // change both.
    odd.docs = odd.docs.copyWith({.isPpuTaskFieldCropCombine = false, .isMainDriverTtn = true, .isOutcomeOverload = true,
                                  .isOutcomeMercury = true, .isOutcomePFReestrSenderSelectionEnabled = true,
                                  .maxRowsPerPage = 10000, .autoMaxRowsPerPage = false, .mouseScrollingPage = false,
                                  .mouseBackButtonEnabled = false, .barCodeKeyboardReadingDelay = 100000ms,
                                  .mouseScrollingMinLengthFromTable = 100, .mouseScrollingMinDurationFromTable = 6000,
                                  .maxChangeLoggingAge = 365, .baseDocChangeLogging = false, .hreestrPrintByDept = true,
                                  .taraWarningAge = 86399999ms, .taraMaxAge = 90000001ms, .ppuBoxRecalculate = false,
                                  .ppuConGroupRecalculate = false, .ppuAutomatTara = true, .ppuTara = true,
                                  .prodIncomeBoxRecalculate = false});
    // The options are given as finished text, with 12000 and 25000 as times, so that the page has
    // to keep options it did not create itself.
    odd.weighing = odd.weighing.copyWith(
        {.connectionType = 1, .netIP = QStringLiteral("10.1.2.3"), .netPort = 65535,
         .serialPortPath = QStringLiteral("/dev/ttyS7"), .serialPortBaudRate = 38400,
         .platform = WeighingPlatform::mechanical, .protocolId = 3,
         .protocolOptions = QStringLiteral(
             R"({"adr":"07","mainAdr":"09","responseTime":12000,"readTimerTime":25000,"srcIndex":1,"advancedOptions":""})"),
         .manualHReestrReisInput = false, .manualInmoveInput = false, .manualProdincomeInput = false,
         .manualOutcomeInput = false, .manualTarringInput = false});
    odd.rfid = odd.rfid.copyWith({.enabled = true, .host = QStringLiteral("rfid.local"), .port = 9501,
                                  .connectionTimeout = 100000, .receiveTimeout = 0});
    odd.connection = odd.connection.copyWith(
        {.domain = QStringLiteral("https://srv.test"), .receiveTimeout = 100000, .connectionTimeout = 100000,
         .sendTimeout = 100000, .collsSyncPeriodicity = Periodicity::sec30,
         .docsLongtermSendPeriodicity = Periodicity::min1, .docsBaseSyncPeriodicity = Periodicity::min5,
         .docsBaseFullSyncPeriodicity = Periodicity::hour3, .docsBaseFullSyncLightMode = false,
         .syncDelay = std::chrono::microseconds(10000min), .syncDelayWhenDocumentIsOpen = false, .notifyError = false,
         .unsafe = true, .networkStatusNotification = false});
    // The case is written and read back first. From here on everything is compared with `loaded`,
    // the values as the file format holds them, so the test measures the page and not the format.
    const QString oddFile = path(QStringLiteral("odd.yaml"));
    ASSERT_TRUE(SettingsExportFileYaml().save(oddFile, odd));
    const SettingsModel loaded = SettingsExportFileYaml().load(oddFile, store->global());
    const SettingsModel defaults = SettingsModel::defaultSettings();

    // The rows of every section: does the case give the field a value of its
    // own, and does the export keep it?
    struct Row {
        // One exported field: its name for messages, whether the case really differs from the
        // default, and a check that a model still holds the loaded value.
        std::string field;
        bool ownValue;
        std::function<bool(const SettingsModel &)> kept;
    };
    std::vector<Row> rows;
    // `part` picks the section out of the whole model, so one lambda serves the five sections
    // although their types differ.
    const auto add = [&rows](const char *section, const auto &fields, auto part, const SettingsModel &loadedModel,
                             const SettingsModel &defaultModel) {
        for (const auto &f : fields) {
            // Fields that are not exported cannot come back from a file, so they are left out of
            // both checks.
            if (f.exportAt == 0)
                continue;
            // The check captures copies of the field, the selector and the model. The rows are
            // used long after this call has ended, so references to its parameters would not do.
            rows.push_back({std::string(section) + "." + f.name, !f.same(part(loadedModel), part(defaultModel)),
                            [f, part, loadedModel](const SettingsModel &m) { return f.same(part(m), part(loadedModel)); }});
        }
    };
    add("global", pageFieldsOf<GlobalSettingsModel>(), [](const SettingsModel &m) { return m.global; }, loaded, defaults);
    add("docs", pageFieldsOf<DocsSettingsModel>(), [](const SettingsModel &m) { return m.docs; }, loaded, defaults);
    add("weighing", pageFieldsOf<WeighingSettingsModel>(), [](const SettingsModel &m) { return m.weighing; }, loaded,
        defaults);
    add("rfid", pageFieldsOf<RfidSettingsModel>(), [](const SettingsModel &m) { return m.rfid; }, loaded, defaults);
    add("connection", pageFieldsOf<ConnectionSettingsModel>(), [](const SettingsModel &m) { return m.connection; },
        loaded, defaults);
    for (const Row &row : rows) {
        // Every protocol the program knows is at version 0.
        if (row.field != "weighing.protocolVersion") {
            // Without this guard a field left at its default would pass the test even if the
            // export dropped it, because the import would put the same default back.
            EXPECT_TRUE(row.ownValue) << row.field << ": the case leaves it at its default";
        }
    }

    // The two ways a page gets its values: from the stored settings when it opens, or from a file
    // chosen by the user. Both have to export the same.
    enum class Route { stored, imported };
    // The loop variable is called `route` like the namespace. `route::settings` below still works,
    // because a name in front of `::` is looked up among namespaces and types and the variable is
    // passed over.
    for (const Route route : {Route::stored, Route::imported}) {
        SCOPED_TRACE(route == Route::stored ? "loaded from the stored settings" : "loaded by an import");
        dialogs.shown.clear();
        // Stored as loaded, or the defaults stored and the case imported.
        const SettingsModel &held = route == Route::stored ? loaded : defaults;
        stored().m_global = held.global;
        stored().m_docs = held.docs;
        stored().m_weighing = held.weighing;
        stored().m_rfid = held.rfid;
        stored().m_connection = held.connection;
        runVoid(store->realoadSettings({.all = true}));
        start(navigator->push(route::settings));
        auto page = open();
        if (route == Route::imported) {
            dialogs.openPath = oddFile;
            runVoid(page->onLoadFromFile());
        }
        // The stored 10000 minutes are shown in full. It also proves that the page was really
        // filled before the copy below is taken.
        EXPECT_EQ(page->forms.connection.syncDelay, QStringLiteral("10000"));
        const SettingsForms shown = page->forms;
        const QString exportedFile = path(QStringLiteral("exported.yaml"));
        dialogs.saveAs = exportedFile;
        runVoid(page->onSaveToFile());
        ASSERT_TRUE(failuresShown(dialogs.shown).isEmpty()) << dialogs.shown.join(u'|').toStdString();
        // The exported file is judged by its values, field by field, so a failure names the field
        // and not just a differing file.
        const SettingsModel exported = SettingsExportFileYaml().load(exportedFile, store->global());
        for (const Row &row : rows)
            EXPECT_TRUE(row.kept(exported)) << row.field << " is not exported as it was loaded";

        // The way back: a second page that imports the export must show what the first one showed,
        // which also covers the texts in the form and not just the values in the file.
        auto again = open();
        dialogs.openPath = exportedFile;
        runVoid(again->onLoadFromFile());
        EXPECT_TRUE(again->forms == shown) << "the exported file imports into the same page";
        EXPECT_EQ(again->forms.connection, shown.connection);
        EXPECT_EQ(again->forms.docs, shown.docs);
    }
}

// A read timer of 0 or less would spin the worker: the options reader takes
// the default, which the page shows and an export and import keep.
TEST_F(SettingsPageTest, aReadTimerOfZeroOrLess_readsAsTheDefaultThePageShowsAndTheExchangeKeeps)
{
    for (const char *timer : {"0", "-5"}) {
        SCOPED_TRACE(timer);
        // The timer is put into the options as raw text, the way a hand-edited settings file would
        // have it; the page itself would not produce such a value.
        stored().m_weighing.protocolOptions = QStringLiteral(
            "{\"adr\":null,\"mainAdr\":null,\"responseTime\":100,\"readTimerTime\":%1,\"srcIndex\":null,\"advancedOptions\":\"\"}")
                                                  .arg(QLatin1String(timer));
        runVoid(store->realoadSettings({.all = true}));
        start(navigator->push(route::settings));
        auto page = open();
        EXPECT_EQ(page->forms.weighing.readTimerTime, QStringLiteral("1000"));
        const QString file = path(QStringLiteral("timer.yaml"));
        dialogs.saveAs = file;
        runVoid(page->onSaveToFile());
        const SettingsModel exported = SettingsExportFileYaml().load(file, store->global());
        // The file has to carry the corrected 1000 ms. If it carried the stored 0 or -5, another
        // computer would have to correct it again.
        EXPECT_EQ(Options::parse(exported.weighing.protocolOptions).readTimerTime, std::chrono::microseconds(1000ms));
        auto again = open();
        dialogs.openPath = file;
        runVoid(again->onLoadFromFile());
        EXPECT_EQ(again->forms.weighing.readTimerTime, QStringLiteral("1000"));
        // `saveAs` still names the same file, so this export overwrites it. The options are then
        // compared as text with the ones read before: the correction happens once, and a second
        // round adds nothing.
        runVoid(again->onSaveToFile());
        EXPECT_EQ(SettingsExportFileYaml().load(file, store->global()).weighing.protocolOptions,
                  exported.weighing.protocolOptions)
            << "import then export changes nothing";
    }
}

// Both file buttons say when they succeeded, naming the file; the import
// says too that nothing is stored until the page is accepted.
TEST_F(SettingsPageTest, exportAndImport_sayWhenTheySucceeded)
{
    auto page = open();
    const QString file = path(QStringLiteral("told.yaml"));
    dialogs.saveAs = file;
    runVoid(page->onSaveToFile());
    // The whole list is compared, so an extra message would fail the test as well as a missing
    // one.
    EXPECT_EQ(dialogs.shown, QStringList{QStringLiteral("Настройки сохранены в файл:\r\n") + file});
    dialogs.shown.clear();
    dialogs.openPath = file;
    runVoid(page->onLoadFromFile());
    EXPECT_EQ(dialogs.shown, QStringList{QStringLiteral("Настройки загружены из файла:\r\n") + file
                                         + QStringLiteral("\r\nЧтобы применить их, нажмите «ПРИНЯТЬ».")});
    EXPECT_EQ(dialogs.exceptions, 0);
}

TEST_F(SettingsPageTest, export_aFileThatCannotBeWrittenIsShown)
{
    auto page = open();
    // None of these folders exist. The export does not create them, and the failure arrives as one
    // message and not as an unhandled exception.
    dialogs.saveAs = path(QStringLiteral("no/such/folder/settings.yaml"));
    runVoid(page->onSaveToFile());
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.shown.first().startsWith(QStringLiteral("Не удалось сохранить")));
}

// --- paths ---

TEST_F(SettingsPageTest, folderChoice_buildsThePresetsFileNameAndChecksIt)
{
    auto page = open();
    dialogs.folder = path(QStringLiteral("chosen"));
    // The folder has to exist: a path in a folder that is not there is not writable, and the three
    // checks at the end would fail.
    QDir().mkpath(*dialogs.folder);
    const struct {
        PathSetting setting;
        const char *file;
        QString SettingsForms::*unused;
    } cases[] = {{PathSetting::dataBase, "vellmora_3.sqlite", nullptr},
                 {PathSetting::log, "vellmora_3.log", nullptr},
                 {PathSetting::weighingLog, "weighing_log_3.log", nullptr}};
    for (const auto &c : cases) {
        runVoid(page->onPathPressed(c.setting));
        // The names contain the preset number 3 from the set-up. Joining is left to the page's own
        // helper, so the expected text has the same separator.
        const QString expected = joinFolder(*dialogs.folder, QString::fromUtf8(c.file));
        const GlobalForm &g = page->forms.global;
        const QString got = c.setting == PathSetting::dataBase ? g.dataBasePath
            : c.setting == PathSetting::log                    ? g.logPath
                                                               : g.weighingLogPath;
        EXPECT_EQ(got, expected);
        // The check tries to write the file itself, so it has to remove what it made; otherwise
        // choosing a folder would leave empty files in it.
        EXPECT_FALSE(QFile::exists(expected)) << "the check left its probe";
    }
    // The validity shown beside the fields has to follow the newly built paths.
    EXPECT_TRUE(page->dataBasePathValid() && page->logPathValid() && page->weighingLogPathValid());
}

TEST_F(SettingsPageTest, pathCheck_leavesNoFileKeepsContentAndNeverOpensTheLiveDatabase)
{
    const QString missing = path(QStringLiteral("probe.log"));
    // Both values of the last argument are tried on a file that does not exist: it can be written,
    // and it is gone again afterwards.
    EXPECT_TRUE(pathIsWritable(missing, {}, true));
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_TRUE(pathIsWritable(missing, {}, false));
    EXPECT_FALSE(QFile::exists(missing));

    const QString existing = path(QStringLiteral("kept.log"));
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("line 1\n");
    f.close();
    // A file that exists must be neither emptied nor removed by the check, so its content is read
    // again afterwards.
    EXPECT_TRUE(pathIsWritable(existing, {}, true));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("line 1\n"));
    f.close();

    EXPECT_FALSE(pathIsWritable(QString(), {}, true));
    // A writable parent folder is needed; the check does not create folders to succeed.
    EXPECT_FALSE(pathIsWritable(path(QStringLiteral("no/folder/x.log")), {}, true));
    // The live file is judged by its attributes: a missing one is not made.
    const QString live = path(QStringLiteral("live.sqlite"));
    // The second argument names the database in use. For that path the result is false because the
    // file does not exist, while the same kind of path above was writable: here nothing is created
    // to find out.
    EXPECT_FALSE(pathIsWritable(live, live, true));
    EXPECT_FALSE(QFile::exists(live));
}

// --- colours ---

TEST_F(SettingsPageTest, colourDialog_defaultSetsTheBuiltInColourAndClosingKeepsTheOld)
{
    auto page = open();
    // Start values that differ from both built-in colours, so that choosing the default is a
    // visible change in each field.
    page->forms.global.wpIndicatorColor = 0xFF000001u;
    page->forms.global.wpIndicatorDarkModeColor = 0xFF000002u;
    dialogs.useBuiltInColour = true;
    // The argument selects the field: false is the ordinary indicator colour, true the one for the
    // dark mode.
    runVoid(page->onColourTap(false));
    runVoid(page->onColourTap(true));
    EXPECT_EQ(page->forms.global.wpIndicatorColor, 0xFFA9D0F7u);
    EXPECT_EQ(page->forms.global.wpIndicatorDarkModeColor, 0xFF0B8F6Eu);
    dialogs.useBuiltInColour = false;
    // An empty answer is a dialog closed without a choice. The colour set before must stay and not
    // fall back to a default.
    dialogs.colourAnswer = std::nullopt;
    runVoid(page->onColourTap(false));
    EXPECT_EQ(page->forms.global.wpIndicatorColor, 0xFFA9D0F7u);
    dialogs.colourAnswer = 0xFF123456u;
    runVoid(page->onColourTap(false));
    EXPECT_EQ(page->forms.global.wpIndicatorColor, 0xFF123456u);
}

TEST(SettingsColourTest, hslText_ofTheBuiltInColoursAndTheExtremes)
{
    // For A9D0F7 the channels are 169, 208 and 247. Lightness is (247 + 169) / 510 = 82%,
    // saturation 78 / (510 - 416) = 83%, and the hue is 60 * (4 - 39 / 78) = 210°. Black and white
    // have no difference between their channels, so hue and saturation are given as 0 instead of
    // dividing by zero.
    const struct {
        quint32 argb;
        const char *text;
    } cases[] = {
        {0xFFA9D0F7u, "HSL: 210°, 83%, 82%"},
        {0xFF0B8F6Eu, "HSL: 165°, 86%, 30%"},
        {0xFF000000u, "HSL: 0°, 0%, 0%"},
        {0xFFFFFFFFu, "HSL: 0°, 0%, 100%"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(colourHslText(c.argb), QString::fromUtf8(c.text)) << std::hex << c.argb;
}

// --- texts of the weighing and RFID tabs ---

TEST_F(SettingsPageTest, weighingTexts_detailsPortCaptionStatusAndFailureKinds)
{
    auto page = open();
    // The first protocol offers no checksum and says so in words; the third lists two. A protocol
    // number that is not known gives an empty text and not an error.
    EXPECT_TRUE(protocolDetailLines(1, 0, true).contains(QStringLiteral("Доступные суммы: НЕТ")));
    EXPECT_TRUE(protocolDetailLines(3, 0, true).contains(QStringLiteral("Доступные суммы: CRC-8-Dallas/Maxim, CRC XOR")));
    EXPECT_TRUE(protocolDetailLines(99, 0, true).isEmpty());
    EXPECT_EQ(page->serialPortCaption(QStringLiteral("COM3")), QStringLiteral("COM3  (USB Serial)"));
    // Without a friendly name the caption is the port name alone, with no empty brackets after it.
    EXPECT_EQ(page->serialPortCaption(QStringLiteral("COM4")), QStringLiteral("COM4"));
    EXPECT_EQ(weighingStatusText({ConnectionStatus::connected, 1250.0}, false),
              QStringLiteral("Connection Established. Weight: 1250.0"));

    RfidDataModel read;
    // A driver without further data prints its id. The vehicle and the trailer were not read and
    // print as NULL.
    read.driver = DriverModel{};
    read.driver->id = 5;
    EXPECT_EQ(read.toString(), QStringLiteral("{driver: 5, transport: NULL, trailer: NULL}"));

    // The data layer's failure kind stays at position 4; its text is still the parse failure's.
    WeighingRepositoryImpl weighing(nullptr);
    const struct {
        WeighingExceptionType type;
        const char *text;
    } kinds[] = {{WeighingExceptionType::noResponse, "Нет ответа"},
                 {WeighingExceptionType::spNotExists, "Путь не существует"},
                 {WeighingExceptionType::failure, "Сбой парсинга данных"}};
    for (const auto &k : kinds) {
        const auto kind = weighing.failureKindOf(std::make_exception_ptr(WeighingException(k.type, QStringLiteral("m"))));
        ASSERT_TRUE(kind);
        // The text is found by the position of the kind in its enumeration, so the order of the
        // kinds matters: moving one would give another failure's text.
        EXPECT_EQ(l10n::text(l10n::weighingErrorKey(indexOf(*kind))), QString::fromUtf8(k.text));
    }
    // An exception that does not come from the weighing has no kind. It is left empty rather than
    // counted as a general failure.
    EXPECT_FALSE(weighing.failureKindOf(std::make_exception_ptr(std::runtime_error("x"))));
}

// --- documents tab rules ---

TEST(SettingsFormsTest, tareAges_emptyTakesTheDefaultZeroBecomesOneAboveTwentyFourIsCut)
{
    // The function returns the hours to keep and the text to show. An empty field keeps the
    // fallback but stays empty on the screen, so the user can go on typing. A zero is rewritten as
    // 1 and 36 as 24, so the text then agrees with the hours.
    const struct {
        const char *text;
        int fallback;
        int hours;
        const char *shown;
    } cases[] = {{"", 10, 10, ""}, {"", 12, 12, ""}, {"0", 12, 1, "1"}, {"00", 12, 1, "1"},
                 {"36", 12, 24, "24"}, {"24", 10, 24, "24"}, {"7", 10, 7, "7"}};
    for (const auto &c : cases) {
        const auto [hours, shown] = tareAgeHours(QString::fromUtf8(c.text), c.fallback);
        EXPECT_EQ(hours, c.hours) << c.text;
        EXPECT_EQ(shown, QString::fromUtf8(c.shown)) << c.text;
    }
    DocsForm f;
    // The form supplies the fallback itself: 12 hours for the maximum age. The setters keep the
    // duration and its text together, which is why they are used instead of the fields.
    f.setTaraMaxAgeText(QString());
    EXPECT_EQ(f.taraMaxAge, std::chrono::microseconds(12h));
    f.setTaraWarningAgeText(QStringLiteral("0"));
    EXPECT_EQ(f.taraWarningAge, std::chrono::microseconds(1h));
    EXPECT_EQ(f.taraWarningAgeText, QStringLiteral("1"));
    f.setBarCodeDelayText(QString());
    EXPECT_EQ(f.barCodeKeyboardReadingDelay, std::chrono::microseconds(300ms));
}

TEST(SettingsFormsTest, scrollDelayCaption_wordsBySecondsAndMilliseconds)
{
    // Whole seconds and the rest are worded apart: 2500 gives 2 seconds and 500 ms. Zero and
    // negative delays read as switched off. Below a second there is no seconds part, and the
    // caption begins with the separating space. The word for seconds changes its form at 1, at 2
    // to 4, and at 5.
    const struct {
        int ms;
        const char *caption;
    } cases[] = {{0, "Отключено"},
                 {-5, "Отключено"},
                 {1, " 1 миллисек."},
                 {1000, "1 секунда"},
                 {2500, "2 секунды 500 миллисек."},
                 {4999, "4 секунды 999 миллисек."},
                 {5000, "5 секунд"}};
    for (const auto &c : cases)
        EXPECT_EQ(scrollDelayCaption(c.ms), QString::fromUtf8(c.caption)) << c.ms;
}

// --- number ranges ---

TEST_F(SettingsPageTest, numberCard_showsPrefixCursorAndRangesAndCleansAfterConfirmation)
{
    // The unit name ties this document type to the outcome card. No type is added for the other
    // kinds, which the check of the in-move card relies on.
    collections::DocModel kind;
    kind.id = 1;
    kind.doctype = 77;
    kind.docpref = QStringLiteral("ОТ");
    kind.unitName = numbering_kind::outcome();
    repo->addDocs({kind});
    // Two ranges of the same type, which the card joins with a comma, and one of type 78, which
    // must survive the cleaning of type 77.
    repo->addDocnumReserve({.doctype = 77, .docpref = QStringLiteral("ОТ"), .min = 1001, .max = 1200});
    repo->addDocnumReserve({.doctype = 77, .docpref = QStringLiteral("ОТ"), .min = 1201, .max = 1400});
    repo->addDocnumReserve({.doctype = 78, .docpref = QStringLiteral("X"), .min = 1, .max = 5});
    repo->addOrReplaceDocnumCursor({.doctype = 77, .docpref = QStringLiteral("ОТ"), .cur = 1057});
    // The numbering store does not notice direct changes of the repository, so it is told to read
    // again before the page opens.
    numbering->reload();
    auto page = open();
    const NumberCard before{QStringLiteral("ОТ"), 1057, QStringLiteral("[1001 - 1200], [1201 - 1400]")};
    // numberCard() returns a function, and the card is made when that is called. Calling it again
    // later therefore shows the numbers of that moment.
    EXPECT_EQ(page->numberCard(NumberKind::outcome)(), before);

    dialogs.confirmAnswer = false;
    runVoid(page->onNumberClean(NumberKind::outcome));
    // A refused question leaves all three ranges, the foreign one included.
    EXPECT_EQ(repo->getDocnumReserveList().size(), 3);

    dialogs.confirmAnswer = true;
    runVoid(page->onNumberClean(NumberKind::outcome));
    // Cleaning removes the cursor and the ranges, while the prefix stays: it belongs to the
    // document type and not to the numbers.
    EXPECT_EQ(page->numberCard(NumberKind::outcome)(), (NumberCard{QStringLiteral("ОТ"), std::nullopt, QString()}));
    ASSERT_EQ(repo->getDocnumReserveList().size(), 1);
    EXPECT_EQ(repo->getDocnumReserveList().first().doctype, 78);
    // A kind the store does not know: an empty card, and its clean asks nothing.
    const int asked = dialogs.shown.size();
    runVoid(page->onNumberClean(NumberKind::inmove));
    EXPECT_EQ(dialogs.shown.size(), asked);
    EXPECT_EQ(page->numberCard(NumberKind::inmove)(), NumberCard{});

    // A clean the database refuses is shown, and the card keeps what is stored.
    repo->addDocnumReserve({.doctype = 77, .docpref = QStringLiteral("ОТ"), .min = 1401, .max = 1600});
    numbering->reload();
    // Both the numbering store and the open page have to be refreshed to know the new range; the
    // page would otherwise still show the cleaned card.
    page->reloadNumbers(NumberKind::outcome);
    // The database itself refuses the deletion, so the failure travels the same way as a real one,
    // from the repository up to the page.
    raw().exec("CREATE TRIGGER fail_delete_reserve BEFORE DELETE ON sys_docnum_reserve "
               "BEGIN SELECT RAISE(ABORT, 'injected failure'); END");
    const int exceptions = dialogs.exceptions;
    runVoid(page->onNumberClean(NumberKind::outcome));
    EXPECT_EQ(dialogs.exceptions, exceptions + 1);
    // The range of type 78 and the new one of type 77: the failed cleaning has deleted nothing.
    EXPECT_EQ(repo->getDocnumReserveList().size(), 2);
    EXPECT_EQ(page->numberCard(NumberKind::outcome)().reserves, QStringLiteral("[1401 - 1600]"));
}

// --- sending queues ---

TEST(SettingsQueueTest, buildQueueTree_countsEveryEntryAndShowsOnlyFoundRows)
{
    // With both queues empty there is no tree at all, rather than a root without children.
    EXPECT_FALSE(buildQueueTree({}, {}, [](const SendingQueueElementModel &) { return std::nullopt; }));
    const QList<SendingQueueElementModel> shortQueue = {
        {1, IDocumentType::tara, 10}, {2, IDocumentType::tara, 11}, {3, IDocumentType::tara, 12}};
    const QList<SendingQueueElementModel> longQueue = {{4, IDocumentType::newDriver, 99}, {5, IDocumentType::modIntroduce, 1}};
    // Stands for the database: it finds one of the three tare records, returns a row with an error
    // for the introduce record, and finds nothing for the other entries.
    const auto reader = [](const SendingQueueElementModel &e) -> std::optional<QueueRow> {
        if (e.docType == IDocumentType::tara && e.docId == 11)
            return QueueRow{QStringLiteral("Тарирование Тарирование"), std::nullopt};
        if (e.docType == IDocumentType::modIntroduce)
            return QueueRow{QStringLiteral("ППУ (Не указано) - НЕ НАЙДЕНО -"), QStringLiteral("boom")};
        return std::nullopt;
    };
    // The tare node counts its 3 entries but shows 1 row, so the numbers say how much waits even
    // where a record cannot be read. The new driver entry gets neither a node nor a count: of the
    // two long entries the root counts 1.
    const std::optional<QueueInfo> root = buildQueueTree(shortQueue, longQueue, reader);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->title, QStringLiteral("Очередь отправки"));
    ASSERT_EQ(root->children.size(), 2u);   // operations and documents; the new driver kind has no row
    const QueueInfo &operations = root->children[0];
    EXPECT_EQ(operations.title, QStringLiteral("Операции"));
    ASSERT_EQ(operations.children.size(), 1u);
    const QueueInfo &row = operations.children[0].children.at(0);
    EXPECT_TRUE(row.isGhost);
    // The row came from the long queue. Which queue an entry was in is kept on the row itself.
    EXPECT_FALSE(row.isShort);
    const QueueInfo &documents = root->children[1];
    ASSERT_EQ(documents.children.size(), 1u);
    EXPECT_EQ(documents.children[0].title, QStringLiteral("Тарирование"));
    EXPECT_EQ(documents.children[0].shortCount, 3);
    EXPECT_EQ(documents.children[0].children.size(), 1u);
    EXPECT_EQ(root->shortCount, 3);
    EXPECT_EQ(root->longCount, 1);
    // A title that merely ends like the ghost's is not one: the words for "not found" have to be
    // there in full, including the "not".
    EXPECT_FALSE(QueueInfo::row(QStringLiteral("НАЙДЕНО -"), true, std::nullopt).isGhost);
}

TEST_F(SettingsPageTest, queueTree_anIntroduceOfAGoneTripIsAGhostRow)
{
    ModIntroduceModel record;
    record.docType = IDocumentType::hreestrReis;
    // No trip with this local id exists, so the record is valid while the document it points to is
    // gone.
    record.docLocalId = 4242;
    record.introduceDirection = true;   // a posting: queued by the save itself
    const qint64 id = repo->addModIntroduce(record);
    ASSERT_TRUE(repo->getModIntroduce(id)) << id;
    auto page = open();
    const std::optional<QueueInfo> root = page->sendingQueueInfo();
    ASSERT_TRUE(root);
    const QueueInfo &operations = root->children.at(0);
    const QueueInfo &row = operations.children.at(0).children.at(0);
    EXPECT_EQ(row.title, QStringLiteral("ППУ (Не указано) - НЕ НАЙДЕНО -"));
    EXPECT_TRUE(row.isGhost);
    EXPECT_TRUE(row.isShort);
}

// The rows of a tree with the title of their kind node.
std::vector<std::pair<QString, QueueInfo>> settingsQueueRows(const QueueInfo &node, const QString &kind = {})
{
    std::vector<std::pair<QString, QueueInfo>> out;
    for (const QueueInfo &child : node.children) {
        if (child.isUnion) {
            auto inner = settingsQueueRows(child, child.title);
            out.insert(out.end(), inner.begin(), inner.end());
        } else {
            out.emplace_back(kind, child);
        }
    }
    return out;
}

// Creates one record for each kind of row, queues each of them by hand, and taps the rows one
// after another. A tap has to open the page of the document the row is about, which for a box or a
// link is another record than the queued one.
TEST_F(SettingsPageTest, queueRows_boxTitlesNameLotAndFieldAndATapOpensThePageOfTheDocumentConcerned)
{
    // A tap pushes one of these routes, so they have to be known to the registry. They are added
    // without content, as the test looks only at the route and its arguments.
    for (const QString &r : {route::docsConcreteHreestrReis, route::docsConcreteInmove, route::docsConcreteProdIncome,
                             route::docsConcreteDreestr, route::docsConcreteDreestrInmove, route::docsConcreteOutcome})
        pages.add(r, {});
    HreestrReisModel tripModel{};
    const qint64 trip = repo->addDocHreestrReis(tripModel);
    const qint64 box = repo->addDocHreestrBox(HreestrBoxModel{.parentLocalId = trip, .number = 5, .harvLotId = 70});
    InmoveModel inmoveModel{};
    inmoveModel.docPref = QStringLiteral("ВП");
    inmoveModel.docNum = 12;
    const qint64 inmove = repo->addDocInmove(inmoveModel);
    const qint64 inmoveBox = repo->addDocInmoveBox(InmoveBoxModel{.parentLocalId = inmove, .boxNumber = 3});
    ProdIncomeModel receiptModel{};
    receiptModel.prodOrderId = 9;
    const qint64 receipt = repo->addDocProdIncome(receiptModel);
    OutcomeModel shipmentModel{};
    shipmentModel.taskLocalId = 41;
    const qint64 shipment = repo->addDocOutcome(shipmentModel);
    DreestrModel registryModel{};
    registryModel.zskId = 1;
    registryModel.jurpersonId = 2;
    // The type of the registry decides which of the two registry pages is opened; the link below
    // is expected on the in-move one.
    registryModel.reestrType = DreestrTypes::inmove;
    const qint64 registry = repo->addDocDreestr(registryModel);
    const qint64 link = repo->addModInmoveSetDreestr(ModInmoveSetDreestrModel{.docLocalId = inmove, .dreestrLocalId = registry});
    ModIntroduceModel posting;
    posting.docType = IDocumentType::hreestrReis;
    posting.docLocalId = trip;
    posting.introduceDirection = true;
    const qint64 introduce = repo->addModIntroduce(posting);
    const qint64 tare = repo->addDocTara(TaraModel{}, std::chrono::hours(24));
    // Some of the saves above put their record into a queue by themselves. The queues are emptied
    // and refilled, so that each record is there exactly once and in the intended queue.
    clearQueues();
    addShort(23, box);
    addShort(24, inmoveBox);
    addLong(3, receipt);
    addLong(13, shipment);
    addLong(19, link);
    addShort(15, introduce);
    addLong(2, tare);

    HarvLotModel lot;
    // The title of the box is found in steps: the box names lot 70, the lot gives the number 7 and
    // field 8, and the plan of field 8 gives "31" and the department.
    lot.id = 70;
    lot.fieldId = 8;
    lot.number = 7;
    HarvPlanModel plan;
    plan.fieldId = 8;
    plan.fieldNum = QStringLiteral("31");
    plan.deptName = QStringLiteral("Отделение 2");
    ProdOrderModel order{};
    order.id = 9;
    order.orderNum = 44;
    // Captured by reference below, so the site can be blocked later in the test while the page
    // stays open.
    bool blocked = false;
    SettingsPageLinks extra;
    extra.harvLots = [lot] { return std::vector<HarvLotModel>{lot}; };
    extra.harvPlans = [plan] { return std::vector<HarvPlanModel>{plan}; };
    extra.siteBlocked = [&blocked] { return blocked; };
    extra.prodOrder = [order](qint64 id) { return id == order.id ? std::optional<ProdOrderModel>(order) : std::nullopt; };
    auto page = open(extra);
    const std::optional<QueueInfo> root = page->sendingQueueInfo();
    ASSERT_TRUE(root);
    const auto rows = settingsQueueRows(*root);
    // Gives a pointer into `rows`, or null if there is no such kind. The list is not changed after
    // this, so the pointers stay valid until the end of the test.
    const auto rowOf = [&rows](const QString &kind) -> const QueueInfo * {
        for (const auto &[k, row] : rows) {
            if (k == kind)
                return &row;
        }
        return nullptr;
    };

    const QueueInfo *boxRow = rowOf(QStringLiteral("Ящик с поля (Не указано)"));
    ASSERT_TRUE(boxRow);
    EXPECT_EQ(boxRow->title, QStringLiteral("№5 (лот №7, 31 «Отделение 2»)"));
    // Lot 71 is not in the list. The title keeps its shape with empty places for the lot, the
    // field and the department.
    EXPECT_EQ(queueBoxTitle(6, 71, QueueTitleContext{.lots = {lot}, .plans = {plan}}), QStringLiteral("№6 (лот №,  «»)"));

    // What each row opens: its route and the local id of the document handed over.
    const struct {
        const char *kind;
        QString route;
        const char *key;
        qint64 id;
    } cases[] = {
        {"Ящик с поля (Не указано)", route::docsConcreteHreestrReis, "hreestrReisDoc", trip},
        {"Внутреннее перемещение ящика (Не указано)", route::docsConcreteInmove, "inmoveDoc", inmove},
        {"Приход с подработки (Не указано)", route::docsConcreteProdIncome, "prodIncomeDoc", receipt},
        {"Привязка «Внутреннего перемещения» к «Реестру водителя»", route::docsConcreteDreestrInmove, "dreestrInmoveDoc",
         registry},
        {"Проведение", route::docsConcreteHreestrReis, "hreestrReisDoc", trip},
        {"Внешнее перемещение (Не указано)", route::docsConcreteOutcome, DocOutcomePageOpt::kArgKey, shipment},
    };
    const int depth = navigator->depth();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        const QueueInfo *row = rowOf(QString::fromUtf8(c.kind));
        ASSERT_TRUE(row && row->tap);
        // The tap can end before the page is open, hence the wait for the greater depth before the
        // route is read.
        runVoid(page->onQueueRowTap(row->tap));
        ASSERT_TRUE(QTest::qWaitFor([&] { return navigator->depth() == depth + 1; }, 2000));
        EXPECT_EQ(navigator->currentName(), c.route);
        const RouteArgs args = navigator->stack().back()->args;
        const QVariant doc = args.values().value(QString::fromUtf8(c.key));
        // Stays at -1 if the argument holds none of the types tried below, and no record has that
        // id, so a wrong type fails the comparison at the end.
        qint64 id = -1;
        // model() gives nothing when the argument is missing or of another type, so the chain
        // finds the type that was really handed over.
        if (auto t = args.model<HreestrReisModel>(QString::fromUtf8(c.key))) {
            id = t->id;
            EXPECT_TRUE(t->introduceStatus);   // its posting is not sent yet
        } else if (auto m = args.model<InmoveModel>(QString::fromUtf8(c.key))) {
            id = m->id;
        } else if (auto r = args.model<ProdIncomeModel>(QString::fromUtf8(c.key))) {
            id = r->id;
            // The receipt stores just the id of its order, 9. The order itself comes from the link
            // given to the page, and its number 44 shows that it was looked up and passed on.
            const std::optional<ProdOrderModel> handed = args.model<ProdOrderModel>(QStringLiteral("prodOrder"));
            ASSERT_TRUE(handed);
            EXPECT_EQ(handed->orderNum, 44);
        } else if (auto d = args.model<DreestrModel>(QString::fromUtf8(c.key))) {
            id = d->id;
        } else if (auto o = args.model<DocOutcomePageOpt>(QString::fromUtf8(c.key))) {
            id = o->currentDocId.value_or(-1);
            EXPECT_EQ(o->parentReestrDocId, 41);   // the page opens it under its order
        }
        EXPECT_EQ(id, c.id);
        // Back to the starting depth, which the next case compares with.
        navigator->pop();
        QTest::qWait(0);
    }
    const QueueInfo *tareRow = rowOf(QStringLiteral("Тарирование"));
    ASSERT_TRUE(tareRow);
    // A tare record has no page to open, so its row is shown without a tap.
    EXPECT_FALSE(tareRow->tap);

    // A blocked site only says so.
    blocked = true;
    // The row was made while the site was open. The block is therefore tested at the moment of the
    // tap, not when the tree is built.
    runVoid(page->onQueueRowTap(boxRow->tap));
    QTest::qWait(0);
    EXPECT_EQ(navigator->depth(), depth);
    ASSERT_FALSE(dialogs.shown.isEmpty());
    EXPECT_EQ(dialogs.shown.last(), l10n::text(l10n::key::glabels_zskLockedMessage));
}

// --- the server check ---

TEST_F(SettingsPageTest, connectionCheck_aLateResultNeverOverwritesANewerOne)
{
    // The size is fixed before the first check starts, and `call` hands each check its own answer,
    // so the test can complete them in any order it likes.
    std::vector<vw::Completion<bool>> answers(3);
    int call = 0;
    serverCheck = [&answers, &call]() -> QCoro::Task<> {
        // The copy shares its state with the element in `answers`. After the wait the coroutine
        // uses this copy alone and does not go back to the captured references.
        vw::Completion<bool> mine = answers[std::size_t(call++)];
        const bool ok = co_await mine;
        if (!ok)
            throw std::runtime_error("unreachable");
    };
    auto page = open();   // check 0, from the opening
    EXPECT_TRUE(page->connectionCheckInProgress());
    auto second = startVoid(page->onConnectionCheck());   // check 1
    // The newer check is answered first. From then on the page must show its result and no longer
    // count as checking, although check 0 still waits.
    answers[1].complete(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return second->done; }, 2000));
    EXPECT_FALSE(page->connectionCheckInProgress());
    EXPECT_FALSE(page->connectionCheckException());
    // Had the page taken this answer, it would now show a failure for a server that the later
    // check has reached.
    answers[0].complete(false);   // the opening's check fails late
    QTest::qWait(20);
    EXPECT_FALSE(page->connectionCheckException());
    EXPECT_FALSE(page->connectionCheckInProgress());
}

// Closed while its server check still waits: when the answer comes, nothing
// of the closed page runs (its status stays, no dialog, no unhandled error),
// also when the page is gone by then.
TEST_F(SettingsPageTest, closedDuringASlowServerCheck_endsQuietlyWhenTheAnswerComes)
{
    std::vector<QString> unhandled;
    // Collects errors that no one awaited. An exception from a check whose page is gone would
    // otherwise pass this test unseen.
    setUnhandledErrorHandler([&](std::exception_ptr e, const QString &) { unhandled.push_back(errDescription(e)); });
    const struct {
        const char *name;
        bool gone;
        bool fails;
    } cases[] = {{"closed, the check fails", false, true},
                 {"closed, the check passes", false, false},
                 {"closed and gone, the check fails", true, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        vw::Completion<bool> answer;
        serverCheck = [answer]() -> QCoro::Task<> {
            vw::Completion<bool> mine = answer;   // the frame's own: the page and its links may go meanwhile
            if (!co_await mine)
                throw std::runtime_error("unreachable");
        };
        auto page = open();
        ASSERT_TRUE(page->connectionCheckInProgress());
        // Closing comes before the answer, and in the last case the page is destroyed too, so the
        // coroutine resumes when there is no page left to report to.
        page->close();
        if (c.gone)
            page.reset();
        answer.complete(!c.fails);
        QTest::qWait(20);
        if (page) {
            // Still "in progress", because a closed page does not touch its status any more. That
            // is the sign that the code after the wait was left out.
            EXPECT_TRUE(page->connectionCheckInProgress()) << "the closed page's status is left as it was";
            EXPECT_FALSE(page->connectionCheckException());
        }
        EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(u'|').toStdString();
        EXPECT_EQ(dialogs.exceptions, 0);
    }
    // front() is evaluated only when the check has failed, and then the list is not empty.
    EXPECT_TRUE(unhandled.empty()) << unhandled.front().toStdString();
    // The handler holds a reference to the local list and belongs to the whole process, so it is
    // taken away before the list is destroyed.
    setUnhandledErrorHandler({});
}

// --- every field of the page, drawn from the settings field table ---

// A value of the field's type other than `v`, within the field's range (in
// the table's unit: milliseconds of a duration, minutes of the delay).
qint64 otherNumber(qint64 v, SettingRange range)
{
    if (range == settings_range::unbounded)
        return v + 1;
    return v != range.low + 1 ? range.low + 1 : range.low + 2;
}
// Preferred to the template below for a bool, since an exact overload wins over a template. The
// template would treat the bool as a number.
bool otherThan(bool v, SettingRange) { return !v; }
template <class T>
    requires std::is_integral_v<T>
T otherThan(T v, SettingRange range)
{
    return T(otherNumber(qint64(v), range));
}
// Adding one character to the end makes a different text that is not blank, and a path stays in
// the same existing folder.
QString otherThan(const QString &v, SettingRange) { return v + u'7'; }
// The range is given in milliseconds, so the value is converted before the comparison and the
// result is a whole number of them.
std::chrono::microseconds otherThan(std::chrono::microseconds v, SettingRange range)
{
    return std::chrono::milliseconds(otherNumber(std::chrono::duration_cast<std::chrono::milliseconds>(v).count(), range));
}
// An unset delay counts as -1, the number an export writes for it. The result always has a value,
// so it differs from an unset one.
std::optional<std::chrono::microseconds> otherThan(const std::optional<std::chrono::microseconds> &v, SettingRange range)
{
    return std::chrono::minutes(otherNumber(v ? std::chrono::duration_cast<std::chrono::minutes>(*v).count() : -1, range));
}
WeighingPlatform otherThan(WeighingPlatform v, SettingRange)
{
    return v == WeighingPlatform::digital ? WeighingPlatform::mechanical : WeighingPlatform::digital;
}
// Takes the next enumerator, except for `sec30`, which goes to `manually` so that the sum is not
// taken past it.
Periodicity otherThan(Periodicity v, SettingRange)
{
    return v == Periodicity::sec30 ? Periodicity::manually : Periodicity(int(v) + 1);
}
// If there were a single language this would give the same one back, and the test that uses it
// stops at its check that the value has changed.
Languages otherThan(const Languages &v, SettingRange)
{
    for (const Languages &l : Languages::values()) {
        if (l != v)
            return l;
    }
    return v;
}

// One row of the settings tables with its section, for fields on the page and off it. Both
// functions work on the whole model, so fields of different types and sections fit into one list.
struct TableField {
    const char *section;
    const char *name;
    bool onPage;
    int exportAt;
    void (*change)(SettingsModel &m);   // none off the page
    bool (*same)(const SettingsModel &a, const SettingsModel &b);
};

// The word in the table's `page` column is joined to these names by the preprocessor. A new word
// in that column needs a line here and one in the group below, or the file does not compile.
#define VM_TEST_ON_PAGE_none false
#define VM_TEST_ON_PAGE_value true
#define VM_TEST_ON_PAGE_within true
#define VM_TEST_ON_PAGE_digits true
#define VM_TEST_ON_PAGE_text true
#define VM_TEST_ON_PAGE_filled true
#define VM_TEST_ON_PAGE_own true
// Changes the one field within its own range, which it finds by the field's name in the `Ranges`
// of its section.
#define VM_TEST_CHANGE_ON(section, name)                                                                               \
    [](SettingsModel &m) { m.section.name = otherThan(m.section.name, decltype(SettingsModel::section)::Ranges::name); }
// A field off the page has no change function, so `onPage` has to be looked at before `change` is
// called.
#define VM_TEST_CHANGE_none(section, name) nullptr
#define VM_TEST_CHANGE_value(section, name) VM_TEST_CHANGE_ON(section, name)
#define VM_TEST_CHANGE_within(section, name) VM_TEST_CHANGE_ON(section, name)
#define VM_TEST_CHANGE_digits(section, name) VM_TEST_CHANGE_ON(section, name)
#define VM_TEST_CHANGE_text(section, name) VM_TEST_CHANGE_ON(section, name)
#define VM_TEST_CHANGE_filled(section, name) VM_TEST_CHANGE_ON(section, name)
#define VM_TEST_CHANGE_own(section, name) VM_TEST_CHANGE_ON(section, name)
// Expands to one entry with its comma at the end, which is why the tables can follow one another
// in the list without separators.
#define VM_TEST_TABLE_FIELD(section, Type, name, init, key, form, read, since, exportAt, store, range, page)          \
    TableField{#section, #name, VM_TEST_ON_PAGE_##page, exportAt, VM_TEST_CHANGE_##page(section, name),               \
               [](const SettingsModel &a, const SettingsModel &b) { return a.section.name == b.section.name; }},
// The tables call their row macro without naming the section. These wrappers put it in front, and
// the remaining arguments are split again when the inner macro is read.
#define VM_TEST_TABLE_GLOBAL(...) VM_TEST_TABLE_FIELD(global, __VA_ARGS__)
#define VM_TEST_TABLE_DOCS(...) VM_TEST_TABLE_FIELD(docs, __VA_ARGS__)
#define VM_TEST_TABLE_WEIGHING(...) VM_TEST_TABLE_FIELD(weighing, __VA_ARGS__)
#define VM_TEST_TABLE_RFID(...) VM_TEST_TABLE_FIELD(rfid, __VA_ARGS__)
#define VM_TEST_TABLE_CONNECTION(...) VM_TEST_TABLE_FIELD(connection, __VA_ARGS__)

// Built on the first call and kept, as several tests go through the same list.
const std::vector<TableField> &tableFields()
{
    static const std::vector<TableField> all{
        VM_GLOBAL_SETTINGS(VM_TEST_TABLE_GLOBAL, VM_TEST_TABLE_GLOBAL) VM_DOCS_SETTINGS(VM_TEST_TABLE_DOCS, VM_TEST_TABLE_DOCS)
            VM_WEIGHING_SETTINGS(VM_TEST_TABLE_WEIGHING, VM_TEST_TABLE_WEIGHING) VM_RFID_SETTINGS(VM_TEST_TABLE_RFID, VM_TEST_TABLE_RFID)
                VM_CONNECTION_SETTINGS(VM_TEST_TABLE_CONNECTION, VM_TEST_TABLE_CONNECTION)};
    return all;
}

// Each field the page edits, put on the page with a value of its own: the
// page's save stores that value, and one field's value lands in no other.
TEST_F(SettingsPageTest, everyFieldOfThePage_aValueOnItsFormIsWhatTheSaveStores)
{
    const QLocale locale;   // a language saved is applied to the process: put back at the end
    // What is stored at the start; the fields are changed in a copy, so each can be compared with
    // its old value.
    const SettingsModel before = store->sections();
    SettingsModel changed = before;
    int onPage = 0;
    for (const TableField &f : tableFields()) {
        if (f.onPage) {
            f.change(changed);
            ++onPage;
        }
    }
    // A guard against an empty run: if the tables gave few or no page fields, the loops below
    // would pass without testing anything.
    ASSERT_GE(onPage, 55) << "the fields of the five tabs";
    // The protocol options are a text of their own form: other options, not other text.
    Options options = Options::parse(before.weighing.protocolOptions);
    options.adr = UByte(17);
    options.responseTime = std::chrono::milliseconds(250);
    changed.weighing.protocolOptions = options.toString();

    auto page = open();
    page->applyModel(changed, false);
    save(*page);
    // One message is allowed: the timeouts are among the changed fields, so the restart notice
    // appears. A failure report is not.
    EXPECT_TRUE(dialogs.shown.size() <= 1 && dialogs.exceptions == 0) << dialogs.shown.join(u'|').toStdString();
    const SettingsModel saved = store->sections();
    for (const TableField &f : tableFields()) {
        if (!f.onPage)
            continue;
        SCOPED_TRACE(std::string(f.section) + "." + f.name);
        // Shows that the case is a real one. A field equal to its old value would look saved even
        // if the page ignored it.
        ASSERT_FALSE(f.same(changed, before)) << "the case gives the field a value of its own";
        // Each field was given its value at the same time, so a value that landed in a
        // neighbouring field shows up as that field's failure.
        EXPECT_TRUE(f.same(saved, changed)) << "the save stores the page's value";
    }
    QLocale::setDefault(locale);
}

// A computer prepared before its first sign-in (as the demo's start does):
// the page shows the scale the weighing worker was started with.
TEST_F(SettingsPageTest, openedBeforeASiteIsChosen_showsTheScaleTheSettingsFileNames)
{
    ASSERT_EQ(stored().m_global.zskId, GlobalSettingsModel::defaultValue().zskId);
    stored().m_weighing.connectionType = 1;
    stored().m_weighing.netIP = QStringLiteral("127.0.0.1");
    stored().m_weighing.netPort = 4321;
    stored().m_weighing.protocolId = 7;
    // A copy of what a worker started from these settings would use. The last check compares it
    // with what is stored after the page has opened.
    const WeighingSettingsModel workerRunsWith = stored().m_weighing;
    // The first load followed by init(), in this order, instead of the plain reload the other
    // tests use.
    runVoid(store->realoadSettings({.all = true, .isFirst = true}));
    runVoid(store->init());
    auto page = open();
    EXPECT_EQ(page->forms.weighing.connectionType, 1);
    EXPECT_EQ(page->forms.weighing.netIP, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(page->forms.weighing.netPort, QStringLiteral("4321"));
    EXPECT_EQ(page->forms.weighing.protocol.id, 7);
    // Opening the page must not write: the stored scale is still the one it was before.
    EXPECT_EQ(stored().m_weighing, workerRunsWith);
}

// The settings file takes numbers beyond what a person may type on the page;
// a save of one edited field stores every other one as it stands.
TEST_F(SettingsPageTest, savingOneEditedField_leavesEveryOtherStoredValueAsItStands)
{
    using namespace std::chrono_literals;
    stored().m_global.zskId = 55;
    stored().m_global.themeNumber = 5;
    stored().m_global.sessionMaxLength = 168;
    stored().m_docs.maxChangeLoggingAge = 365;
    stored().m_docs.mouseScrollingMinDurationFromTable = 6000;
    stored().m_docs.autoMaxRowsPerPage = false;
    stored().m_docs.maxRowsPerPage = 10000;
    // An hour and a half, and below a delay of 7 minutes and 30 seconds. The page shows the delay
    // in minutes, so saving the shown text as it stands would lose the seconds.
    stored().m_docs.taraMaxAge = 90min;
    stored().m_weighing.connectionType = 1;
    stored().m_weighing.netIP = QStringLiteral("127.0.0.1");
    stored().m_weighing.netPort = 4321;
    stored().m_weighing.protocolId = 7;
    stored().m_weighing.protocolOptions.clear();   // a new configuration's: the defaults of the options
    stored().m_connection.syncDelay = 7min + 30s;
    stored().m_rfid.port = 9600;
    runVoid(store->realoadSettings({.all = true}));
    const SettingsModel before = store->sections();

    auto page = open();
    // The one edit. Its own value is checked first, so the loop after it cannot pass merely
    // because nothing was saved.
    page->forms.global.maxLoggingAge = QStringLiteral("5");
    save(*page);
    EXPECT_EQ(dialogs.exceptions, 0) << dialogs.shown.join(u'|').toStdString();
    const SettingsModel saved = store->sections();
    EXPECT_EQ(saved.global.maxLoggingAge, 5);
    // Goes through the fields off the page as well: the save writes whole groups, and a field it
    // does not show could otherwise be reset to a default.
    for (const TableField &f : tableFields()) {
        if (QLatin1String(f.name) == QLatin1String("maxLoggingAge"))
            continue;
        EXPECT_TRUE(f.same(saved, before)) << f.section << "." << f.name;
    }
}

// The export file holds what the page shows: a field written to the file but
// left off the page is one of the few the page keeps as stored on purpose.
TEST(SettingsFieldTableTest, everyExportedField_isOnThePage_butTheThemeAndTheJournalPagingSwitches)
{
    QStringList offPage;
    for (const TableField &f : tableFields()) {
        if (f.exportAt > 0 && !f.onPage)
            offPage << QLatin1String(f.section) + u'.' + QLatin1String(f.name);
    }
    // The complete list, in the order of the tables. A new field that is exported but left off the
    // page has to be added here on purpose.
    EXPECT_EQ(offPage, (QStringList{QStringLiteral("global.themeNumber"), QStringLiteral("docs.hRLTablePerPageDisabled"),
                                    QStringLiteral("docs.iLTablePerPageDisabled"), QStringLiteral("docs.pILTablePerPageDisabled"),
                                    QStringLiteral("docs.oLTablePerPageDisabled")}));
}

// --- the view ---

class SettingsViewTest : public SettingsPageTest {
protected:
    void SetUp() override
    {
        // The base part builds the store and the navigator. Then animations are switched off, so
        // that settle() leaves the widgets in their final state, and the theme is put back to a
        // known start.
        SettingsPageTest::SetUp();
        vw::setAnimationsEnabled(false);
        vw::NorvTheme::instance().reset();
        initAppThemes([] { return std::optional<int>(2); });
        vw::setTimerFactory(&timers);
        window = std::make_unique<QWidget>();
        window->resize(1024, 768);
        window->show();
        // Set after the window is shown and taken back in TearDown(), as the pointer is shared by
        // the whole process.
        vw::setMainWindow(window.get());
    }
    void TearDown() override
    {
        // The view is a child of the window and is also held by a pointer of its own. It has to go
        // first: deleting the window would delete it as well, and the pointer would then free it a
        // second time.
        view.reset();
        window.reset();
        settle();
        vw::setMainWindow(nullptr);
        // The timers belong to this fixture, so the process must stop using them before the
        // fixture is gone.
        vw::setTimerFactory(nullptr);
        SettingsPageTest::TearDown();
    }
    // Shows a page for the given controller in place of the one shown before. settle() lets the
    // layout and the queued work finish, so the widgets can be looked up right away.
    SettingsPage &show(SettingsPageController &page)
    {
        view.reset(new SettingsPage(page, services, [] {}, window.get()));
        view->resize(window->size());
        view->show();
        settle();
        return *view;
    }
    // Collects the labels at any depth below `root`, including hidden ones, so finding a text here
    // does not prove that it can be seen.
    static QStringList labels(QWidget *root)
    {
        QStringList out;
        for (QLabel *l : root->findChildren<QLabel *>())
            out << l->text();
        return out;
    }
    FakeTimerFactory timers;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<SettingsPage> view;
};

TEST_F(SettingsViewTest, globalTab_pathErrorsAndTheEmptyQueueText)
{
    // Two different mistakes: an empty path asks for one, while a path in a folder that does not
    // exist reports no access.
    stored().m_global.logPath.clear();
    stored().m_global.weighingLogPath = path(QStringLiteral("no/folder/w.log"));
    runVoid(store->realoadSettings({.all = true}));
    auto page = open();
    SettingsPage &v = show(*page);
    const QStringList texts = labels(v.tabContent(SettingsPage::global));
    EXPECT_TRUE(texts.contains(QStringLiteral("Укажите путь!")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Нет доступа!")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Очереди отправки пусты")));
}

TEST_F(SettingsViewTest, docsTab_tareFieldRewritesItsTextAsTyped)
{
    auto page = open();
    SettingsPage &v = show(*page);
    v.tabs()->setCurrentIndex(SettingsPage::docs);
    settle();
    auto *maxAge = dynamic_cast<vw::AppTextField *>(v.tabContent(SettingsPage::docs)->findChild<QWidget *>(QStringLiteral("settingsTaraMaxAge")));
    ASSERT_TRUE(maxAge);
    maxAge->lineEdit()->selectAll();
    // After the "3" the field holds 3 hours. The "6" makes it 36, which is cut to 24, and the
    // field rewrites its own text while the user is typing.
    QTest::keyClicks(maxAge->lineEdit(), QStringLiteral("36"));
    EXPECT_EQ(maxAge->text(), QStringLiteral("24"));
    EXPECT_EQ(page->forms.docs.taraMaxAge, std::chrono::microseconds(24h));
    maxAge->lineEdit()->selectAll();
    QTest::keyClicks(maxAge->lineEdit(), QStringLiteral("0"));
    EXPECT_EQ(maxAge->text(), QStringLiteral("1"));
}

// Each number card of the documents tab shows its kind's prefix beside
// «Префикс:»; the box-number card has no such row.
TEST_F(SettingsViewTest, docsTab_theDocumentNumberCardsShowTheirPrefix_theBoxNumberCardHasNone)
{
    const QString kinds[] = {numbering_kind::outcome(), numbering_kind::prodIncome(), numbering_kind::inmove(),
                             numbering_kind::conGroupParty(), numbering_kind::dreestr()};
    // The cards are recognised by their cursor, so every cursor is different: 1001 to 1005 go with
    // the prefixes 1 to 5. The order of the cards on the tab does not matter.
    std::map<QString, QString> expected;   // cursor: the prefix beside it, "-" for none
    QList<collections::DocModel> docs;
    for (int i = 0; i < 5; ++i) {
        collections::DocModel kind;
        kind.id = i + 1;
        kind.doctype = 71 + i;
        kind.docpref = QStringLiteral("П%1").arg(i + 1);
        kind.unitName = kinds[i];
        docs << kind;
        repo->addOrReplaceDocnumCursor({.doctype = kind.doctype, .docpref = kind.docpref, .cur = 1001 + i});
        expected[QString::number(1001 + i)] = kind.docpref;
    }
    repo->addDocs(docs);
    // The box numbers have a cursor without a document type. Its card is the one expected to have
    // no prefix row.
    repo->addOrReplaceGlobalDocnumCursor({.id = -1, .cur = 9000});
    expected[QStringLiteral("9000")] = QStringLiteral("-");
    numbering->reload();
    auto page = open();
    SettingsPage &v = show(*page);
    v.tabs()->setCurrentIndex(SettingsPage::docs);
    settle();
    // Looks for the row whose first column holds the caption and returns the text in the second
    // column. Empty cells give a null item, and a cell without a label is passed over, so a row
    // that does not exist ends in an empty result.
    const auto beside = [](QGridLayout *grid, const QString &caption) -> std::optional<QString> {
        for (int row = 0; row < grid->rowCount(); ++row) {
            QLayoutItem *label = grid->itemAtPosition(row, 0), *value = grid->itemAtPosition(row, 1);
            auto *text = label ? qobject_cast<QLabel *>(label->widget()) : nullptr;
            if (text && text->text() == caption && value)
                if (auto *shown = qobject_cast<QLabel *>(value->widget()))
                    return shown->text();
        }
        return std::nullopt;
    };
    std::map<QString, QString> shown;
    for (QLabel *label : v.tabContent(SettingsPage::docs)->findChildren<QLabel *>()) {
        if (label->text() != QStringLiteral("Курсор:"))
            continue;
        // The card is reached from its own cursor label, so the prefix is searched in the same
        // card and not somewhere on the tab.
        auto *grid = qobject_cast<QGridLayout *>(label->parentWidget()->layout());
        ASSERT_TRUE(grid);
        const std::optional<QString> cursor = beside(grid, QStringLiteral("Курсор:"));
        ASSERT_TRUE(cursor);
        // A card without the row is written as "-", like in `expected`. An empty prefix would give
        // an empty text and so would not be mistaken for it.
        shown[*cursor] = beside(grid, QStringLiteral("Префикс:")).value_or(QStringLiteral("-"));
    }
    EXPECT_EQ(shown, expected);
}

// The number field beside a caption of a tab's tables.
vw::AppTextField *numberBeside(QWidget *tab, const QString &caption)
{
    for (QLabel *label : tab->findChildren<QLabel *>()) {
        if (label->text() != caption)
            continue;
        auto *grid = label->parentWidget() ? qobject_cast<QGridLayout *>(label->parentWidget()->layout()) : nullptr;
        const int index = grid ? grid->indexOf(label) : -1;
        if (index < 0)
            continue;
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(index, &row, &column, &rows, &columns);
        if (QLayoutItem *item = grid->itemAtPosition(row, column + 1))
            return dynamic_cast<vw::AppTextField *>(item->widget());
    }
    return nullptr;
}

// A number typed beyond what its field keeps is refused as it is typed: the
// field never shows a number the save would not store.
TEST_F(SettingsViewTest, numberFields_refuseWhatTheyWouldNotKeep_andTheSaveStoresWhatTheyShow)
{
    stored().m_weighing.connectionType = 1;   // TCP: the address and port are shown
    stored().m_weighing.protocolId = 7;       // request and answer: the answer time is shown
    stored().m_rfid.enabled = true;
    runVoid(store->realoadSettings({.all = true}));
    auto page = open();
    SettingsPage &v = show(*page);
    // Digits are refused one by one. For "070000" the leading 0 is dropped, then 7000 is accepted
    // and the last 0 is one digit too many. Eleven nines end as nine. Where a lone 0 is refused
    // the field stays empty, and the save stores its default: 9500 for the port, 5 for the
    // timeout.
    const struct {
        SettingsPage::Tab tab;
        const char *caption;
        const char *typed;
        const char *shown;
        std::function<bool(const MemorySettingsRepository &)> stored;
    } cases[] = {
        {SettingsPage::weighing, "Порт:", "99999", "9999", [](const MemorySettingsRepository &m) { return m.m_weighing.netPort == 9999; }},
        {SettingsPage::weighing, "Ожидание ответа (мс):", "123456", "1234",
         [](const MemorySettingsRepository &m) { return Options::parse(m.m_weighing.protocolOptions).responseTime == 1234ms; }},
        {SettingsPage::rfid, "Порт:", "0", "", [](const MemorySettingsRepository &m) { return m.m_rfid.port == 9500; }},
        {SettingsPage::rfid, "Порт:", "070000", "7000", [](const MemorySettingsRepository &m) { return m.m_rfid.port == 7000; }},
        {SettingsPage::connection, "Тайм-аут соединения (сек):", "0", "",
         [](const MemorySettingsRepository &m) { return m.m_connection.connectionTimeout == 5; }},
        {SettingsPage::connection, "Тайм-аут отправки (сек):", "99999999999", "999999999",
         [](const MemorySettingsRepository &m) { return m.m_connection.sendTimeout == 999999999; }},
        {SettingsPage::global, "Время хранения логов (дней):", "150", "15",
         [](const MemorySettingsRepository &m) { return m.m_global.maxLoggingAge == 15; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.caption) + " " + c.typed);
        v.tabs()->setCurrentIndex(c.tab);
        settle();
        vw::AppTextField *f = numberBeside(v.tabContent(c.tab), QString::fromUtf8(c.caption));
        ASSERT_TRUE(f);
        // The field is emptied with a key of its own. Typing over the selection would not do: when
        // the first digit is refused, the selected old number would remain.
        f->lineEdit()->selectAll();
        QTest::keyClick(f->lineEdit(), Qt::Key_Backspace);
        QTest::keyClicks(f->lineEdit(), QString::fromUtf8(c.typed));
        EXPECT_EQ(f->text(), QString::fromUtf8(c.shown));
        // The five saves are called directly and not through the accept button, which would close
        // the page that the next case still needs.
        for (auto save : {&SettingsPageController::saveGlobal, &SettingsPageController::saveDocs,
                          &SettingsPageController::saveWeighing, &SettingsPageController::saveRfid,
                          &SettingsPageController::saveConnection})
            EXPECT_TRUE(run(((*page).*save)())->value.value_or(false));
        EXPECT_TRUE(c.stored(stored()));
    }
}

// A tare age of part of an hour (from a settings file or an import) shows
// what the page holds and exports: the hours with their fraction.
// A tare age of part of an hour shows with as many digits as tell it from the
// whole hour; the field, what the page holds and saves, and its export agree.
TEST_F(SettingsViewTest, docsTab_aTareAgeOfPartOfAnHourShowsWhatThePageHolds)
{
    // The text is the age divided by 3600000 and rounded to seven decimals: 3600001 ms is
    // 1.00000028 hours and shows as 1.0000003, and 359 ms shows as 0.0000997.
    const struct {
        qint64 ms;
        const char *shown;
    } cases[] = {
        {5400000, "1.5"},
        {3600001, "1.0000003"},
        {86399999, "23.9999997"},
        {3601234, "1.0003428"},
        // Below 360 ms the age is still written out in plain decimals.
        {1, "0.0000003"},
        {359, "0.0000997"},
    };
    // The tare's "hide after" field of the page, on its tab.
    const auto maxAgeField = [this](SettingsPageController &page) {
        SettingsPage &v = show(page);
        v.tabs()->setCurrentIndex(SettingsPage::docs);
        settle();
        return dynamic_cast<vw::AppTextField *>(
            v.tabContent(SettingsPage::docs)->findChild<QWidget *>(QStringLiteral("settingsTaraMaxAge")));
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ms);
        const std::chrono::microseconds held = std::chrono::milliseconds(c.ms);
        stored().m_docs.taraMaxAge = held;
        runVoid(store->realoadSettings({.all = true}));
        auto page = open();
        vw::AppTextField *maxAge = maxAgeField(*page);
        ASSERT_TRUE(maxAge);
        // The text is rounded, while the page has to hold the exact milliseconds, so both are
        // checked separately here, and the file and the store after them.
        EXPECT_EQ(maxAge->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(page->forms.docs.taraMaxAge, held);
        const QString file = path(QStringLiteral("tare.yaml"));
        dialogs.saveAs = file;
        runVoid(page->onSaveToFile());
        EXPECT_EQ(SettingsExportFileYaml().load(file, store->global()).docs.taraMaxAge, held);
        save(*page);
        EXPECT_EQ(store->docs().taraMaxAge, held);

        // Imported the same way; a whole number typed is whole hours.
        stored().m_docs.taraMaxAge = 12h;
        runVoid(store->realoadSettings({.all = true}));
        auto other = open();
        dialogs.openPath = file;
        runVoid(other->onLoadFromFile());
        EXPECT_EQ(other->forms.docs.taraMaxAgeText, QString::fromLatin1(c.shown));
        maxAge = maxAgeField(*other);
        ASSERT_TRUE(maxAge);
        EXPECT_EQ(maxAge->text(), QString::fromLatin1(c.shown));
        // Typing replaces the fraction entirely: 3 means exactly 3 hours, with nothing left of the
        // old milliseconds.
        maxAge->lineEdit()->selectAll();
        QTest::keyClicks(maxAge->lineEdit(), QStringLiteral("3"));
        EXPECT_EQ(other->forms.docs.taraMaxAge, std::chrono::microseconds(3h));
    }
}

TEST_F(SettingsViewTest, connectionTab_typedDomainIsSavedByTheTabsSaveButton)
{
    auto page = open();
    SettingsPage &v = show(*page);
    v.tabs()->setCurrentIndex(SettingsPage::connection);
    settle();
    auto *domain = dynamic_cast<vw::AppTextField *>(v.tabContent(SettingsPage::connection)->findChild<QWidget *>(QStringLiteral("settingsDomain")));
    ASSERT_TRUE(domain);
    domain->lineEdit()->selectAll();
    QTest::keyClicks(domain->lineEdit(), QStringLiteral("ks.example"));
    auto *saveButton = dynamic_cast<vw::AppButton *>(v.tabContent(SettingsPage::connection)->findChild<QWidget *>(QStringLiteral("settingsConnectionSave")));
    ASSERT_TRUE(saveButton);
    // The tab's own button saves this group without the accept button. The save may end after the
    // click returns, so the test waits for the stored value.
    QTest::mouseClick(saveButton, Qt::LeftButton, {}, saveButton->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored().m_connection.domain == QStringLiteral("ks.example"); }, 2000));
}

// The reader's lists and answer for the RFID tab: one driver and vehicle the
// read names, or a reader that is down.
class OneReadLists final : public RfidReferenceLists {
public:
    // The driver is known by tab number "T5" and the vehicle by id 11, the two values the
    // repository below reports. There are no trailers, so that part stays empty.
    std::vector<DriverModel> drivers() const override { return {DriverModel{.id = 5, .drvTabnumb = QStringLiteral("T5")}}; }
    std::vector<TechModel> transports() const override { return {TechModel{.id = 11, .isTransport = true}}; }
    std::vector<TechModel> trailers() const override { return {}; }
};
class SwitchedRfidRepository final : public RfidRepository {
public:
    // Looked at on each request, so a test can let the reader fail between two checks of the same
    // page.
    bool down = false;
    QCoro::Task<std::optional<RfidLastData>> getLastData() override
    {
        if (down)
            throw std::runtime_error("reader down");
        co_return RfidLastData{QStringLiteral("T5"), std::nullopt, 11};
    }
    QCoro::Task<> realoadSettings() override { co_return; }
};

// The data of a connected reader can be selected with the mouse to be copied;
// a failed check shows the error instead of any data line.
TEST_F(SettingsViewTest, rfidTab_aConnectedReadersDataIsSelectableAndAFailureShowsNone)
{
    stored().m_rfid.enabled = true;
    runVoid(store->realoadSettings({.all = true}));
    auto reader = std::make_shared<SwitchedRfidRepository>();
    // Declared before the page, so it is destroyed after it; the page holds just a pointer to it.
    RfidStore rfid(std::make_shared<OneReadLists>(), reader);
    SettingsPageLinks links;
    links.rfid = &rfid;
    auto page = open(links);
    SettingsPage &v = show(*page);
    v.tabs()->setCurrentIndex(SettingsPage::rfid);
    settle();
    const QString prefix = QStringLiteral("Подключение установлено. Данные: ");
    // Searched anew on each call, because a check may replace the labels. A pointer from an
    // earlier search must not be used after the next check.
    const auto dataLines = [&] {
        QList<QLabel *> out;
        for (QLabel *l : v.tabContent(SettingsPage::rfid)->findChildren<QLabel *>())
            if (l->text().startsWith(prefix))
                out << l;
        return out;
    };
    const QList<QLabel *> lines = dataLines();
    ASSERT_EQ(lines.size(), 1);
    QLabel *line = lines.front();
    EXPECT_EQ(line->text(), prefix + QStringLiteral("{driver: 5, transport: 11, trailer: NULL}"));
    EXPECT_FALSE(v.tabContent(SettingsPage::rfid)->findChild<QWidget *>(QStringLiteral("vm.progressError")));
    EXPECT_TRUE(line->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    EXPECT_FALSE(line->hasSelectedText());
    // The drag goes along the middle of the first text line, from just inside the left edge to
    // just inside the right one, as a user would select the line.
    const int y = line->fontMetrics().height() / 2;
    QTest::mousePress(line, Qt::LeftButton, {}, QPoint(1, y));
    QTest::mouseMove(line, QPoint(line->width() - 2, y));
    QTest::mouseRelease(line, Qt::LeftButton, {}, QPoint(line->width() - 2, y));
    EXPECT_TRUE(line->hasSelectedText());
    // Compared as a beginning and not as the whole text, since the drag may end before the last
    // character.
    EXPECT_TRUE(line->text().startsWith(line->selectedText()));

    reader->down = true;
    // The same page checks again with the reader down. The old data must go, or a stale reading
    // would stand beside the error.
    runVoid(page->onRfidCheck());
    settle();
    EXPECT_TRUE(dataLines().isEmpty());
    auto *error = dynamic_cast<vw::AppButton *>(v.tabContent(SettingsPage::rfid)->findChild<QWidget *>(QStringLiteral("vm.progressError")));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->text(), QStringLiteral("Ошибка подключения!"));
}

TEST_F(SettingsViewTest, weighingTab_mechanicalPlatformShowsOnlyThePlatformCard)
{
    auto page = open();
    SettingsPage &v = show(*page);
    // The field is found although another tab is in front, since the search does not depend on
    // visibility. For the same reason its absence below means that it was removed and not just
    // hidden.
    EXPECT_TRUE(v.tabContent(SettingsPage::weighing)->findChild<QWidget *>(QStringLiteral("settingsProtocol")));
    page->setPlatform(WeighingPlatform::mechanical);
    settle();
    EXPECT_FALSE(v.tabContent(SettingsPage::weighing)->findChild<QWidget *>(QStringLiteral("settingsProtocol")));
    // The way back is tested too: the field has to be built again when the platform returns to
    // digital.
    page->setPlatform(WeighingPlatform::digital);
    settle();
    EXPECT_TRUE(v.tabContent(SettingsPage::weighing)->findChild<QWidget *>(QStringLiteral("settingsProtocol")));
}

// «Протокол» offers every protocol with the scale models it serves beneath
// its name, and the chosen one keeps its models under it on the page.
TEST_F(SettingsViewTest, weighingTab_theProtocolChoiceShowsTheScaleModelsOfEachProtocol)
{
    // The protocols by name with the text expected under each; an empty text means no models are
    // named. The map also fixes the set, since its size is compared with the number offered.
    const std::map<QString, QString> models{
        {QStringLiteral("Тензо-М"), QString()},
        {QStringLiteral("Потоковый ASCII режим: [0.000=..]"), QStringLiteral("Keli D2008F, Keli D2002E, ...")},
        {QStringLiteral("Metrabus"), QString()},
        {QStringLiteral("Cas"), QStringLiteral("CAS CI-5010A, ...")},
        {QStringLiteral("6.43"), QString()},
        {QStringLiteral("Потоковый ASCII режим: [ww000.000kg..]"), QStringLiteral("МИ ВДА/А-12Я, ...")},
        {QStringLiteral("ВАД"), QStringLiteral("ТЕНЗО-М АИП-012РД, ...")},
        {QStringLiteral("CI-200A"), QStringLiteral("CI-200, ...")},
        {QStringLiteral("Nais"), QStringLiteral("Nais BT-008, Nais BT-009, ...")},
        {QStringLiteral("Потоковый ASCII режим: МИКРОСИМ"), QStringLiteral("МИКРОСИМ М0601-БМ-2.1, ...")},
    };
    auto page = open();
    SettingsPage &v = show(*page);
    v.tabs()->setCurrentIndex(SettingsPage::weighing);
    settle();
    // Looked up again on each use, because choosing a protocol may rebuild the tab and leave an
    // earlier pointer without its field.
    const auto field = [&] {
        return v.tabContent(SettingsPage::weighing)->findChild<vw::AppDropdown *>(QStringLiteral("settingsProtocol"));
    };
    ASSERT_TRUE(field());
    // An empty search text stands for the list before the user has typed anything, which has to
    // offer all protocols.
    const std::vector<QVariant> offered = field()->logic().defaultFind(QString());
    ASSERT_EQ(offered.size(), models.size());
    for (int i = 0; i < int(offered.size()); ++i) {
        const QString name = field()->logic().labelOf(offered[std::size_t(i)]);
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(models.contains(name));
        const QString expected = models.at(name);
        EXPECT_EQ(field()->logic().subtitleOf(offered[std::size_t(i)]), std::optional(expected)) << "in the list";
        field()->logic().open();
        // The results arrive after the list is opened. choose() takes a position among them, so it
        // must not be called before they are there.
        ASSERT_TRUE(waitFor([&] { return field()->logic().results().has_value(); }));
        field()->logic().choose(i);
        settle();
        ASSERT_TRUE(field());
        // Checks the form and not the field, so it also proves that position `i` in the opened
        // list was the same protocol as in `offered`.
        EXPECT_EQ(field()->logic().labelOf(QVariant::fromValue(page->forms.weighing.protocol)), name);
        // Protocols without named models have nothing to show beneath the field, so they are not
        // searched for.
        if (!expected.isEmpty()) {
            EXPECT_TRUE(labels(field()).contains(expected))
                << "under the chosen protocol: " << labels(field()).join(u'|').toStdString();
        }
    }
}

} // namespace
} // namespace vm::test
