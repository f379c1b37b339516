#include "data/repository/settings/settings_repository_yaml_impl.h"
#include "domain/repository/wp_collections_repository.h"
#include "domain/store/wp_docs_store.h"
#include "journey/journey_support.h"
#include "pictures/stored_pictures.h"
#include "server/ks_test_support.h"

#include "domain/enums/doc_status_operations.h"
#include "domain/enums/languages.h"
#include "domain/model/settings/connection_settings_model.h"
#include "domain/store/wp_store/wp_colls_loader.h"
#include "domain/store/wp_store/wp_docs_loader.h"
#include "domain/store/wp_store/wp_docs_sender.h"
#include "domain/store/wp_store/wp_store.h"
#include "ui/app_controller.h"
#include "ui/theme/app_themes.h"
#include "ui/l18n/app_localization.h"
#include "vorn_widgets/core/kit_env.h"
#include "vorn_widgets/widgets/app_content.h"
#include "vorn_widgets/widgets/app_table/app_table.h"
#include "vorn_widgets/widgets/app_table/table_body.h"

#include <QPointer>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTextStream>
#include <QLabel>
#include <QGridLayout>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QPixmap>
#include <QTest>

namespace vm::test {

void JourneyTest::SetUp()
{
    StartupTest::SetUp();
    vw::setAnimationsEnabled(false);
    // The theme is a singleton of the process, so what an earlier test chose would carry over into
    // this one. TearDown resets it again for the next.
    vw::NorvTheme::instance().reset();
    // The callback looks the settings store up at the moment it is asked, because the store may
    // not be registered yet. Until then theme 0 is used.
    initAppThemes([this]() -> std::optional<int> {
        if (auto *store = services.find<SettingsStore>())
            return store->global().themeNumber;
        return 0;
    });
    // The day stands still: the window's dates, the server's stamps and the
    // demo's order are all of the journeys' day.
    services.put<Clock>(day);
    // The kit receives a bare pointer and does not share ownership through it, so TearDown sets it
    // back to null.
    vw::setClock(day.get());
    server.store().now = [this] { return day->now().toQDateTime(); };
    server.store().seed(demo::siteSeed(day->now().toQDateTime().date()));
    // A text cursor that blinks by the wall clock would be in one picture and
    // not in the next.
    QApplication::setCursorFlashTime(0);
    env->assetsFolder = QStringLiteral(VELLMORA_ASSETS_DIR "/..");
    env->urlLauncher = viewer;
    // The empty owner makes this a shared pointer that owns nothing: releasing it deletes nothing,
    // and the clipboard seam must outlive its registration. The navigator is registered the same
    // way in startProgram.
    services.put<vw::Clipboard>(std::shared_ptr<vw::Clipboard>(std::shared_ptr<void>(), &kitClipboardSeam()));
    startup->setSecondStage([this](int preset) { return DiModule::init(services, preset); });
    registerAppPages(pages);
    // The scale listens before a program starts, because startProgram and the settings journey
    // need its port number.
    ASSERT_TRUE(scale.listenTcp());
}

// Ends the running program in an order that leaves nothing pointing at destroyed objects. Services
// are looked up with find and checked for null, so this also works when the program did not get as
// far as registering them.
void JourneyTest::endProgram()
{
    // A send or download the program still runs talks to the server while
    // the services go: the program ends once it is idle, as a weigher's
    // would be left.
    AppController *app = services.find<AppController>();
    WpStore *store = services.find<WpStore>();
    if (app && store) {
        // The result is ignored on purpose of the flow: after the limit of 20 seconds the shutdown
        // goes on even if something is still busy.
        waitWithTime([&] { return !app->isTimerCallbackRunning() && !store->isDocsSyncBusy(); }, 20000);
    }
    // Any other exchange (a timer's read, a page's request) ends too, and its
    // reply is deleted while the event loop still runs.
    if (KsHttpClient *client = services.find<KsHttpClient>())
        finishExchanges(*client);
    // The registered navigator points into the frame without owning it, so it is withdrawn before
    // the frame is destroyed.
    services.put<Navigator>(nullptr);
    frame.reset();
    settle();
}

// Ends the program and starts it again inside one test, keeping the server, the scale and the
// settings folder. The optional callback runs between the two, when the old services are gone and
// the new ones are not yet registered, which is the place to change files or server data.
void JourneyTest::restartProgram(Scale scaleSetUp, const std::function<void()> &meanwhile)
{
    endProgram();
    services.clear();
    if (meanwhile)
        meanwhile();
    // A new start's progress: the old one's listener goes before it does.
    auto next = std::make_shared<AppStartup>(*timers);
    messageSubscription = next->initMessage.subscribe([this](const QString &m) { messages << m; });
    startup = std::move(next);
    // The second stage belongs to the AppStartup object, so the new one has to be given it again.
    // The clock and the clipboard below are registered anew for a like reason: services.clear()
    // dropped them.
    startup->setSecondStage([this](int preset) { return DiModule::init(services, preset); });
    fill(services, log, startup);
    services.put<Clock>(day);
    services.put<vw::Clipboard>(std::shared_ptr<vw::Clipboard>(std::shared_ptr<void>(), &kitClipboardSeam()));
    ASSERT_NO_FATAL_FAILURE(startProgram(scaleSetUp));
}

void JourneyTest::TearDown()
{
    endProgram();
    StartupTest::TearDown();
    // Set only by a run of a child process. Without this check an empty path would make QDir stand
    // for the current directory, and that would be removed.
    if (!m_childFolder.isEmpty())
        QDir(m_childFolder).removeRecursively();
    vw::NorvTheme::instance().reset();
    vw::setClock(nullptr);
}

namespace {

// The child's mode: the stand-in server of the parent it talks to.
constexpr char kParentServerVariable[] = "VELLMORA_JOURNEY_PARENT_SERVER";
// The child waits for this file in its folder before it goes on.
const QString kGoFile = QStringLiteral("go-on-now");

} // namespace

// Runs one test of this binary as a child and kills it at a chosen point. The child prints a
// marker line with its folder and then waits. The parent reads the folder, calls atGo, creates the
// go file, and kills the child once killWhen is true. Afterwards m_childFolder names the files
// left behind, for restartOnTheChildsFiles.
void JourneyTest::runChildAndKillIt(const QString &childTest, const std::function<void()> &atGo,
                                    const std::function<bool(const QByteArray &said)> &killWhen,
                                    const QStringList &environment)
{
    QProcess child;
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    // The child reads this variable in childStartsOnTheParentsServer and so talks to the parent's
    // server, which survives the kill.
    variables.insert(QString::fromLatin1(kParentServerVariable), server.domain());
    // The extra names act as switches: each is set to "1" in the child's environment.
    for (const QString &variable : environment)
        variables.insert(variable, QStringLiteral("1"));
    child.setProcessEnvironment(variables);
    // Merged output puts the child's failure messages into the same text as its marker, so the
    // assertions below can print them.
    child.setProcessChannelMode(QProcess::MergedChannels);
    // GoogleTest skips tests whose names begin with DISABLED_ unless told otherwise, so the first
    // argument lets the filter reach such a child test.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=") + childTest});
    ASSERT_TRUE(child.waitForStarted(10000));
    QByteArray said;
    // Collects new output before testing the condition. It also reports true when the child has
    // exited, so a child that fails early ends the wait at once. That is why the state is checked
    // after each wait.
    const auto saw = [&](const std::function<bool()> &what) {
        said += child.readAll();
        return what() || child.state() == QProcess::NotRunning;
    };
    ASSERT_TRUE(waitFor([&] { return saw([&] { return said.contains("journey: weighed"); }); }, 90000))
        << said.toStdString();
    ASSERT_EQ(child.state(), QProcess::Running) << said.toStdString();
    // Cuts the folder out of the marker line. For "journey: weighed /tmp/a" at the start of the
    // output, the marker is 17 bytes long, the newline stands at 23, and the 6 bytes between them
    // are the path.
    const qsizetype at = said.indexOf("journey: weighed ") + qsizetype(strlen("journey: weighed "));
    m_childFolder = QString::fromUtf8(said.mid(at, said.indexOf('\n', at) - at)).trimmed();
    // This comes before the go file, so that what it sets up on the server is in place when the
    // child moves on.
    if (atGo)
        atGo();
    // The child checks for existence alone, so the file stays empty.
    QFile go(QDir(m_childFolder).filePath(kGoFile));
    ASSERT_TRUE(go.open(QIODevice::WriteOnly));
    go.close();
    ASSERT_TRUE(waitFor([&] { return saw([&] { return killWhen(said); }); }, 60000)) << said.toStdString();
    // A child that ended by itself would also have ended the wait, and then nothing would have
    // been interrupted.
    ASSERT_EQ(child.state(), QProcess::Running) << said.toStdString();
    child.kill();
    ASSERT_TRUE(child.waitForFinished(10000));
    // Qt reports a killed process as CrashExit. NormalExit would mean that the child finished
    // before the kill reached it.
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
}

// Kills the child after the server has stored its request and before it gets an answer, so the
// server holds a record that the child does not know to be accepted.
void JourneyTest::runChildAndKillItOnceTaken(const QString &childTest, const QString &operation)
{
    // The flag is shared by value with the handler, which can stay in the server after this method
    // has returned, for instance when the child fails before it sends the operation.
    auto taken = std::make_shared<bool>(false);
    ASSERT_NO_FATAL_FAILURE(runChildAndKillIt(
        childTest,
        [&] {
            server.wrap(operation, [operation, taken](const Json &body, CentralServerStandIn &s,
                                                      const CentralServerStandIn::Handler &take,
                                                      const CentralServerStandIn::Responder &) {
                take(body, s);   // stored, never answered
                *taken = true;
                // The trap works once. Later calls of the operation, such as those of the
                // restarted program, reach the usual handler again.
                s.unwrap(operation);
            });
        },
        [taken](const QByteArray &) { return *taken; }));
}

// Each step is awaited before the next begins, so the second send works on what the download has
// left in the local store.
void JourneyTest::sendDownloadAndSendAgain()
{
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("vm.sendDocsButton")));
    ASSERT_NO_FATAL_FAILURE(waitForTheSendToEnd());
    ASSERT_NO_FATAL_FAILURE(downloadDocuments());
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("vm.sendDocsButton")));
    ASSERT_NO_FATAL_FAILURE(waitForTheSendToEnd());
}

// The empty queues alone are not enough, since a synchronization may still be under way, so the
// busy flag is checked too. On a timeout the message gives the sizes of the short and the full
// queue.
void JourneyTest::waitUntilNothingWaits()
{
    ASSERT_TRUE(waitWithTime([&] {
        return repo().getSendingShortQueue().isEmpty() && repo().getSendingQueue().isEmpty()
               && !services.get<WpStore>().isDocsSyncBusy();
    })) << repo().getSendingShortQueue().size() << " " << repo().getSendingQueue().size();
}

// Makes a create succeed on the server while the program sees a gateway timeout, and then leaves
// the following list request without an answer. The program can therefore not learn from the list
// that its record was stored.
void JourneyTest::loseTheCreatesAnswerAndHoldTheList(const QString &create, const QString &list)
{
    server.wrap(create, [create, list](const Json &body, CentralServerStandIn &s, const CentralServerStandIn::Handler &take,
                                       CentralServerStandIn::Responder answer) {
        // Storing comes before the failure is answered, so the record is there by the time the
        // program can react to the 504.
        take(body, s);
        answer(StandInReply::failure(504, std::nullopt, QStringLiteral("Gateway Time-out")));
        s.unwrap(create);
        // The list is held from this moment on, so list requests made before the create are
        // answered as usual. The hold does not remove itself: it lasts until something unwraps the
        // operation.
        s.wrap(list, [](const Json &, CentralServerStandIn &, const CentralServerStandIn::Handler &,
                        const CentralServerStandIn::Responder &) {});
    });
}

// Starts the program in this process on the files of the killed child. It needs m_childFolder, so
// runChildAndKillIt must have run before it.
void JourneyTest::restartOnTheChildsFiles()
{
    env->settingsFolder = QDir(m_childFolder).filePath(QStringLiteral("settings"));
    const QString folder = m_childFolder;
    env->documentsFolder = [folder] { return QDir(folder).filePath(QStringLiteral("Documents")); };
    // The folder question is answered at once with the child's data folder, without a dialog. The
    // path is captured as a copy, so the answer does not depend on the member.
    env->chooseFolder = [folder](const QString &) -> QCoro::Task<std::optional<QString>> {
        co_return QDir(folder).filePath(QStringLiteral("data"));
    };
    // HOME and the current directory belong to the whole process, so both change for everything
    // that runs after this point.
    qputenv("HOME", m_childFolder.toUtf8());
    QDir::setCurrent(m_childFolder);
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_NO_FATAL_FAILURE(signIn());
}

// First step of a child test. Started by hand, without the parent's variable, it stops at the
// assertion.
void JourneyTest::childStartsOnTheParentsServer()
{
    const QString parent = qEnvironmentVariable(kParentServerVariable);
    ASSERT_FALSE(parent.isEmpty()) << "run by the killed-program journeys only";
    // Set before the start, so that the program comes up with the parent's server as its built-in
    // domain.
    ConnectionSettingsModel::setBuiltInDomain(parent);
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_NO_FATAL_FAILURE(signIn());
}

void JourneyTest::childWeighedAndWaitsForTheGo()
{
    // The parent looks for exactly this wording, so the two must change together. Qt::endl flushes
    // the stream: without that the line could stay in the buffer while the child waits for a
    // parent that has seen nothing.
    QTextStream(stdout) << "journey: weighed " << dirPath() << Qt::endl;
    ASSERT_TRUE(waitFor([&] { return QFile::exists(path(kGoFile)); }, 60000));
}

void JourneyTest::childRunsUntilKilled()
{
    // The wait only bounds a child left alone.
    waitWithTime([] { return false; }, 60000);
}

void JourneyTest::typeText(QWidget *widget, const QString &text)
{
    // The test library's key table knows Latin keys only: other letters go
    // as key events carrying their text, as a keyboard layout sends them.
    for (const QChar ch : text) {
        // For example, "7" is 0x37 and goes as a key, while "Я" is 0x42F and goes as an event with
        // text.
        if (ch.unicode() < 0x80)
            QTest::keyClick(widget, char(ch.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

namespace {

// What the demo's peers write before the program runs: a new configuration
// of preset 0 in Russian, naming the server and the scale on loopback.
void writeTheScaleIntoTheSettingsFile(const QString &folder, const QString &serverDomain, quint16 scalePort)
{
    auto repository = std::make_shared<SettingsRepositoryYamlImpl>(startupTestCipher(), folder);
    // The steps build on each other: the repository is opened for preset 0 and read, the store
    // loads from it, and then single values are changed. Each waitFor blocks until its task is
    // done, so the file is complete before the program starts.
    repository->init(0);
    repository->reload();
    SettingsStoreLinks links;
    links.repository = repository;
    SettingsStore settings(std::move(links));
    QCoro::waitFor(settings.realoadSettings({.all = true, .isFirst = true}));
    QCoro::waitFor(settings.init());
    QCoro::waitFor(settings.setGlobal({.language = Languages::ru}));
    QCoro::waitFor(settings.setConnection(serverDomain, false));
    // loopbackIndicator starts from the weighing settings already loaded, which is why the store
    // has to be read first.
    QCoro::waitFor(settings.setWeighing(loopbackIndicator(settings.weighing(), scalePort)));
}

} // namespace

// Builds the program and returns with the sign-in page ready. The scale's settings either stand in
// the file before the start, or are set through the running program's store once the page is up. A
// different choice leaves them alone, for journeys that enter them by hand.
void JourneyTest::startProgram(Scale scaleSetUp)
{
    // This has to precede baseSysInit, so that the services find the finished file when they come
    // up.
    if (scaleSetUp == Scale::writtenBeforeTheStart)
        writeTheScaleIntoTheSettingsFile(env->settingsFolder, server.domain(), scale.tcpPort());
    DiModule::baseSysInit(services, 0);
    frame = std::make_unique<App>(services, pages, *timers, path(QStringLiteral("settings/window_state.txt")));
    services.put<Navigator>(std::shared_ptr<Navigator>(std::shared_ptr<void>(), &frame->navigator()));
    frame->start();
    ASSERT_TRUE(waitWithTime([&] { return frame->window().isVisible(); }));
    // A fixed size keeps the window's pictures comparable from run to run.
    frame->window().resize(1280, 800);
    // The view is asked for anew on each look, because another view may stand there before the
    // sign-in page does.
    const auto loginReady = [&] {
        auto *page = dynamic_cast<LoginPage *>(currentView());
        return page && page->frontIndex() == 2;
    };
    ASSERT_TRUE(waitWithTime(loginReady)) << startup->initMessage.value().toStdString();
    // The demo's scale, as the demo's start prepares the settings before the
    // program runs: a request-answer indicator on loopback.
    if (scaleSetUp == Scale::prepared) {
        // The setter is started and then watched through its done flag, so that waitWithTime can
        // move the simulated timers while it works.
        auto configured = startVoid(
            services.get<SettingsStore>().setWeighing(loopbackIndicator(services.get<SettingsStore>().weighing(), scale.tcpPort())));
        ASSERT_TRUE(waitWithTime([&] { return configured->done; }));
    }
    // The demo's configuration speaks Russian, as a site's does.
    if (scaleSetUp == Scale::prepared && services.get<SettingsStore>().global().language != Languages::ru) {
        SettingsStore::GlobalArgs language{.language = Languages::ru};
        auto russian = startVoid(services.get<SettingsStore>().setGlobal(std::move(language)));
        ASSERT_TRUE(waitWithTime([&] { return russian->done; }));
    }
}

// Changes the language by hand, as a user would, and returns once the sign-in page itself speaks
// Russian.
void JourneyTest::chooseRussianOnTheSignInPage()
{
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("loginSettingsButton")));
    vw::AppDropdown *language = nullptr;
    ASSERT_TRUE(waitWithTime([&] {
        return (language = namedAs<vw::AppDropdown>(QStringLiteral("vm.loginSettings.language"))) != nullptr;
    })) << dialogTexts().toStdString();
    // The list names the languages in the language shown now.
    ASSERT_NO_FATAL_FAILURE(pick(language, l10n::text(Languages::ru.labelKey())));
    snapshot(QStringLiteral("settings-00-language"));
    ASSERT_NO_FATAL_FAILURE(answerDialog(QStringLiteral("vm.alertAccept")));
    ASSERT_TRUE(waitWithTime([&] { return services.get<SettingsStore>().global().language == Languages::ru; }));
    const auto loginReady = [&] {
        auto *page = dynamic_cast<LoginPage *>(currentView());
        // The stored language does not yet show that the page was redrawn. The button's Russian
        // caption does, so later steps can rely on Russian texts.
        return page && page->frontIndex() == 2 && page->signInButton()->setup().text == QStringLiteral("ВОЙТИ");
    };
    ASSERT_TRUE(waitWithTime(loginReady));
}

// Finds an input that has no object name through the caption to its left. It takes a visible label
// with exactly this text, finds its cell in the parent's grid and returns the widget one column
// further: a label in row 3, column 0 gives the widget at row 3, column 1. Labels outside a grid
// are passed over. The result is null when no caption matches or the neighbouring cell holds no
// widget.
QWidget *JourneyTest::besideCaption(const QString &caption) const
{
    for (QLabel *label : frame->window().findChildren<QLabel *>()) {
        if (!label->isVisible() || label->text().trimmed() != caption)
            continue;
        auto *grid = label->parentWidget() ? qobject_cast<QGridLayout *>(label->parentWidget()->layout()) : nullptr;
        const int index = grid ? grid->indexOf(label) : -1;
        if (index < 0)
            continue;
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(index, &row, &column, &rows, &columns);
        if (QLayoutItem *item = grid->itemAtPosition(row, column + 1))
            return item->widget();
    }
    return nullptr;
}

void JourneyTest::setUpTheScaleInTheSettings()
{
    // Remembered so that the last wait can check that accepting the settings leads back to where
    // they were opened.
    const QString from = frame->navigator().currentName();
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("vm.settingsButton")));
    QTabWidget *tabs = nullptr;
    ASSERT_TRUE(waitWithTime([&] { return (tabs = namedAs<QTabWidget>(QStringLiteral("settingsTabs"))) != nullptr; }));
    const int weighingTab = 2;
    // The tab is chosen by position, so its text is checked to catch a change in the order of the
    // tabs.
    ASSERT_EQ(tabs->tabText(weighingTab), l10n::text(l10n::key::settingsPage_weighingTabLabel));
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(weighingTab).center());
    ASSERT_TRUE(waitWithTime([&] { return tabs->currentIndex() == weighingTab && named(QStringLiteral("settingsProtocol")); }));
    ASSERT_NO_FATAL_FAILURE(pick(namedAs<vw::AppDropdown>(QStringLiteral("settingsProtocol")), QStringLiteral("ВАД")));
    // The type of connection, then its address and port.
    const QString connection = QStringLiteral("Вид подключения:");
    // The row is waited for because the form follows the protocol chosen just before.
    ASSERT_TRUE(waitWithTime([&] { return dynamic_cast<vw::AppDropdown *>(besideCaption(connection)) != nullptr; }));
    ASSERT_NO_FATAL_FAILURE(pick(dynamic_cast<vw::AppDropdown *>(besideCaption(connection)), QStringLiteral("TCP")));
    // Replaces the text of the field beside a caption. The old value is selected and deleted
    // first, or the new text would be typed into it. It returns nothing because ASSERT macros need
    // a void function.
    const auto typeInRow = [&](const QString &caption, const QString &text) {
        vw::AppTextField *field = nullptr;
        ASSERT_TRUE(waitWithTime([&] { return (field = dynamic_cast<vw::AppTextField *>(besideCaption(caption))) != nullptr; }))
            << caption.toStdString();
        QTest::mouseClick(field->lineEdit(), Qt::LeftButton, {}, field->lineEdit()->rect().center());
        field->lineEdit()->selectAll();
        QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
        typeText(field->lineEdit(), text);
    };
    ASSERT_NO_FATAL_FAILURE(typeInRow(l10n::text(l10n::key::settingsPage_weighing_digitalPlatformNetIpPrefix),
                                      QStringLiteral("127.0.0.1")));
    ASSERT_NO_FATAL_FAILURE(typeInRow(l10n::text(l10n::key::settingsPage_weighing_digitalPlatformNetPortPrefix),
                                      QString::number(scale.tcpPort())));
    // A loaded test machine answers slower than an indicator does.
    ASSERT_NO_FATAL_FAILURE(typeInRow(QStringLiteral("Ожидание ответа (мс):"), QStringLiteral("1000")));
    snapshot(QStringLiteral("settings-01-weighing-filled"));
    ASSERT_NO_FATAL_FAILURE(clickButton(l10n::text(l10n::key::buttons_save)));
    ASSERT_TRUE(waitWithTime([&] { return services.get<SettingsStore>().weighing().netPort == scale.tcpPort(); }));
    // The tab's test reads the indicator: its state turns to connected.
    scale.setWeight(24680);
    ASSERT_NO_FATAL_FAILURE(clickButton(l10n::text(l10n::key::buttons_test)));
    QString state;
    ASSERT_TRUE(waitWithTime([&] {
        // The text is gathered afresh on each look. It lives outside the lambda so that a timeout
        // can print what was shown last.
        state.clear();
        QWidget *holder = named(QStringLiteral("settingsWeighingState"));
        for (QLabel *label : holder ? holder->findChildren<QLabel *>() : QList<QLabel *>()) {
            if (label->isVisible())
                state += label->text();
        }
        // Spaces are removed before the number is compared, so a weight shown as "24 680" matches
        // "24680".
        return state.contains(QStringLiteral("Подключение установлено")) && QString(state).remove(u' ').contains(QStringLiteral("24680"));
    })) << state.toStdString();
    snapshot(QStringLiteral("settings-02-weighing-checked"));
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("settingsAccept")));
    ASSERT_TRUE(waitWithTime([&] { return frame->navigator().currentName() == from; })) << dialogTexts().toStdString();
}

// Signs in from the sign-in page, chooses a weighing point if one is asked for, and returns when
// the first load is over. The sign-in page must already be the current view.
void JourneyTest::signIn()
{
    auto *page = dynamic_cast<LoginPage *>(currentView());
    ASSERT_TRUE(page);
    snapshot(QStringLiteral("01-sign-in"));
    for (const auto &[field, text] : {std::pair{page->loginField(), demo::kLogin}, std::pair{page->pinField(), demo::kPin}}) {
        field->lineEdit()->setFocus();
        // Typing replaces a selection, so text already standing in the field does not mix with the
        // new.
        field->lineEdit()->selectAll();
        typeText(field->lineEdit(), text);
    }
    ASSERT_NO_FATAL_FAILURE(click(page->signInButton()));
    // A computer not yet bound is offered the site's weighing points.
    ASSERT_TRUE(waitWithTime([&] {
        // Either outcome ends the wait: the main page for a computer that is already bound, or a
        // list of points to choose from.
        return frame->navigator().currentName() == route::browser || !page->selectionView()->tiles().empty();
    }));
    if (frame->navigator().currentName() != route::browser) {
        snapshot(QStringLiteral("02-choose-point"));
        QTest::mouseClick(page->selectionView()->tiles().front(), Qt::LeftButton);
        ASSERT_TRUE(waitWithTime([&] { return page->selectionView()->acceptButton()->isActive(); }));
        QTest::mouseClick(page->selectionView()->acceptButton(), Qt::LeftButton);
    }
    ASSERT_TRUE(waitWithTime([&] { return frame->navigator().currentName() == route::browser; }));
    // The scheduler's first run loads the references with the buttons locked.
    AppController &app = services.get<AppController>();
    // An idle scheduler may simply not have begun its first run. The progress of 100 shows that
    // the references were loaded, and the other conditions show that the run is over and the
    // buttons work again.
    ASSERT_TRUE(waitWithTime([&] {
        return app.isTimerRunning() && !app.isTimerCallbackRunning() && !vw::AppButton::kButtonDisableRx().value()
               && services.get<WpStore>().collsLoader().collectionsSyncProgress.value() == 100;
    }));
}

void JourneyTest::signOut()
{
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("vm.drawerButton")));
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("logoutButton")));
    // The question before signing out is optional. The wait of up to 5 seconds ends at a dialog or
    // at the sign-in page, and the second check tells which it was. If neither came, the assertion
    // below reports it.
    if (waitWithTime([&] { return dialogCount() > 0 || frame->navigator().currentName() == route::login; }, 5000)
        && dialogCount() > 0) {
        ASSERT_NO_FATAL_FAILURE(answerDialog(QStringLiteral("vm.alertAccept")));
    }
    ASSERT_TRUE(waitWithTime([&] { return frame->navigator().currentName() == route::login; }));
    ASSERT_TRUE(waitWithTime([&] { return dynamic_cast<LoginPage *>(currentView()) != nullptr; }));
}

// Waits for a condition while simulated time passes. Each look moves the timers by 20 ms first, so
// 50 looks let the program live through one second. The condition is evaluated many times and must
// bear being repeated. The result is false when the limit runs out, and callers decide whether
// that is a failure.
bool JourneyTest::waitWithTime(const std::function<bool()> &condition, int limitMs)
{
    return waitFor(
        [&] {
            timers->advanceMs(20);
            return condition();
        },
        limitMs);
}

QWidget &JourneyTest::window() const { return frame->window(); }

QWidget *JourneyTest::currentView() const { return frame->window().pages().currentView(); }

// Returns a visible widget with this object name, or null. Hidden ones are skipped, since a page
// may keep several with one name. A name that the top dialog lacks is still looked for in the rest
// of the window, so a hit does not prove that it lies in the dialog.
QWidget *JourneyTest::named(const QString &name) const
{
    // Dialogs lie over the page: the top layer first.
    vw::OverlayHost *overlay = vw::OverlayHost::of(&frame->window());
    if (overlay && overlay->count() > 0 && overlay->top()->content()) {
        for (QWidget *w : overlay->top()->content()->findChildren<QWidget *>(name))
            if (w->isVisible())
                return w;
    }
    for (QWidget *w : frame->window().findChildren<QWidget *>(name))
        if (w->isVisible())
            return w;
    return nullptr;
}

// Compares the whole caption, so a caption that merely contains the text does not match. With
// several visible matches the first one found is returned.
vw::AppButton *JourneyTest::buttonLabelled(const QString &text) const
{
    for (QWidget *w : frame->window().findChildren<QWidget *>()) {
        auto *button = dynamic_cast<vw::AppButton *>(w);
        if (button && button->isVisible() && button->setup().text == text)
            return button;
    }
    return nullptr;
}

void JourneyTest::click(const QString &name)
{
    // Found anew on each look: a page may rebuild its buttons (a status
    // panel on a store change) while the one found first waits inactive.
    QWidget *widget = nullptr;
    ASSERT_TRUE(waitWithTime([&] {
        widget = named(name);
        auto *button = dynamic_cast<vw::AppButton *>(widget);
        // A kit button must also be active. For other widgets being visible is enough.
        return widget != nullptr && (!button || button->isActive());
    })) << name.toStdString();
    ASSERT_NO_FATAL_FAILURE(click(widget));
}

// Clicks the centre of a widget the caller already holds. The pointer is used throughout the wait,
// so the widget has to stay alive that long; where a page may rebuild it, the variant that takes a
// name is the one to use.
void JourneyTest::click(QWidget *widget)
{
    ASSERT_TRUE(widget);
    if (auto *button = dynamic_cast<vw::AppButton *>(widget)) {
        ASSERT_TRUE(waitWithTime([&] { return button->isActive(); })) << button->setup().text.toStdString();
    }
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// Like the click by name, but found by caption, and therefore dependent on the language shown.
void JourneyTest::clickButton(const QString &label)
{
    vw::AppButton *button = nullptr;
    ASSERT_TRUE(waitWithTime([&] {
        button = buttonLabelled(label);
        return button != nullptr && button->isActive();
    })) << label.toStdString();
    ASSERT_NO_FATAL_FAILURE(click(button));
}

// Chooses an entry as a user does: open the list, type part of the entry, wait until the list has
// followed, and press Return. The search text must bring the wanted entry to the front, because
// Return takes the first result.
void JourneyTest::pick(vw::AppDropdown *dropdown, const QString &search)
{
    ASSERT_TRUE(dropdown);
    // A page that builds its form anew after a choice takes the drop-down
    // away with the old form; one taken away before the choice fails the pick.
    const QPointer<vw::AppDropdown> box(dropdown);
    QTest::mouseClick(dropdown, Qt::LeftButton, {}, QPoint(10, dropdown->height() / 2));
    ASSERT_TRUE(waitWithTime([&] { return box && box->logic().isOpen(); })) << search.toStdString();
    // The open list's search line, where the typing goes (in a dialog the
    // focus may stay on the dialog's first field).
    QWidget *searchLine = box->searchLine();
    // Without a visible search line the keys go to the widget that has the focus.
    QWidget *typing = searchLine && searchLine->isVisible() ? searchLine : QApplication::focusWidget();
    typeText(typing, search);
    // The list follows the typed text after its pause.
    ASSERT_TRUE(waitWithTime([&] {
        // A box that has gone ends the wait at once, so the assertion after it can name the real
        // cause instead of a timeout.
        if (!box)
            return true;
        const vw::DropdownLogic &list = box->logic();
        const auto &results = list.results();
        // Return pressed too early would take the first entry of the unfiltered list. The wait
        // therefore asks that the first result contain the typed text, in its label or subtitle
        // and without regard to case.
        return results && !results->empty()
               && QString(list.labelOf(results->front()) + list.subtitleOf(results->front()).value_or(QString()))
                      .contains(search, Qt::CaseInsensitive);
    })) << search.toStdString();
    ASSERT_TRUE(box) << "the drop-down went before the choice of " << search.toStdString();
    QTest::keyClick(typing, Qt::Key_Return);
    // After the choice a vanished box is a success too, since the page may have rebuilt its form
    // because of it.
    ASSERT_TRUE(waitWithTime([&] { return !box || !box->logic().isOpen(); }));
}

int JourneyTest::dialogCount() const
{
    vw::OverlayHost *overlay = vw::OverlayHost::of(&frame->window());
    return overlay ? overlay->count() : 0;
}

// Joins the label texts of the top dialog, one per line, mostly for failure messages. It is empty
// when no dialog is open.
QString JourneyTest::dialogTexts() const
{
    vw::OverlayHost *overlay = vw::OverlayHost::of(&frame->window());
    if (!overlay || overlay->count() == 0 || !overlay->top()->content())
        return {};
    QStringList texts;
    for (const QLabel *label : overlay->top()->content()->findChildren<QLabel *>())
        texts << label->text();
    return texts.join(u'\n');
}

// Presses a named button in the top dialog and waits until fewer dialogs are open than before.
// With two open, the count has to fall to one. A dialog must already be open when this is called.
void JourneyTest::answerDialog(const QString &buttonName)
{
    const int before = dialogCount();
    ASSERT_GT(before, 0);
    QWidget *button = nullptr;
    ASSERT_TRUE(waitWithTime([&] {
        vw::OverlayHost *overlay = vw::OverlayHost::of(&frame->window());
        button = overlay->top()->content() ? overlay->top()->content()->findChild<QWidget *>(buttonName) : nullptr;
        return button != nullptr;
    })) << buttonName.toStdString() << "\n" << dialogTexts().toStdString();
    ASSERT_NO_FATAL_FAILURE(click(button));
    ASSERT_TRUE(waitWithTime([&] { return dialogCount() < before; }));
}

// Saves a picture of the window under this name, overwriting an earlier one. Nothing is compared
// here; that is the work of readmePicture. Pending work is settled first, so the picture shows a
// finished state.
void JourneyTest::snapshot(const QString &name)
{
    settle();
    const QString folder = QStringLiteral(VELLMORA_JOURNEY_SHOTS_DIR);
    QDir().mkpath(folder);
    const QString file = QDir(folder).filePath(name + QStringLiteral(".png"));
    const QPixmap picture = frame->window().grab();
    EXPECT_TRUE(picture.save(file)) << file.toStdString();
    // A small copy for a walk-through in the documentation.
    QDir().mkpath(QDir(folder).filePath(QStringLiteral("small")));
    picture.scaledToWidth(800, Qt::SmoothTransformation)
        .save(QDir(folder).filePath(QStringLiteral("small/") + name + QStringLiteral(".png")));
}

namespace {

// The README picture docs/<name>.png against the journey's shot.
QString checkReadmePicture(const QString &name, const QImage &shot, const QList<QRect> &ignored)
{
    return checkStoredPicture(QDir(QStringLiteral(VELLMORA_DOCS_DIR)).filePath(name + QStringLiteral(".png")), shot,
                              ignored, QStringLiteral(VELLMORA_JOURNEY_SHOTS_DIR "/readme-differences"));
}

} // namespace

// Compares the window with a stored picture, leaving out the widgets named in varying, whose
// content may differ between runs. Those must be visible, or the check fails instead of comparing
// without them.
void JourneyTest::readmePicture(const QString &picture, const QStringList &varying)
{
    settle();
    const QImage shot = frame->window().grab().toImage();
    const QImage small = storedSize(shot);
    // The widgets are measured in the window, but the comparison runs on the reduced picture, so
    // their rectangles shrink by the same factor.
    const double scale = double(small.width()) / shot.width();
    QList<QRect> ignored;
    for (const QString &name : varying) {
        QWidget *w = named(name);
        ASSERT_TRUE(w) << name.toStdString();
        const QRect inWindow(w->mapTo(&frame->window(), QPoint(0, 0)), w->size());
        // Rounds outwards and then adds one pixel on each side, because scaling blends a widget's
        // edge into its neighbours. At a scale of 0.5, a widget from x 101 to 200 becomes 50 to
        // 101 and is ignored from 49 to 102.
        ignored.append(QRect(QPoint(int(inWindow.left() * scale), int(inWindow.top() * scale)),
                             QPoint(int(inWindow.right() * scale) + 1, int(inWindow.bottom() * scale) + 1))
                           .adjusted(-1, -1, 1, 1));
    }
    const QString failure = checkReadmePicture(picture, small, ignored);
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
}

void JourneyTest::readmeImage(const QString &picture, const QImage &image)
{
    ASSERT_FALSE(image.isNull()) << picture.toStdString();
    // RGB32 has no alpha channel, so transparency in the given image takes no part in the
    // comparison. No area is left out here.
    const QString failure = checkReadmePicture(picture, image.convertToFormat(QImage::Format_RGB32), {});
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
}

// A part of a label's text is enough, unlike in besideCaption, which needs the whole.
bool JourneyTest::windowShows(const QString &text) const
{
    for (const QLabel *label : frame->window().findChildren<QLabel *>()) {
        if (label->isVisible() && label->text().contains(text))
            return true;
    }
    return false;
}

void JourneyTest::waitForTheSendToEnd()
{
    WpDocsSender &sender = services.get<WpStore>().docsSender();
    ASSERT_TRUE(waitWithTime([&] {
        const int progress = sender.progress.value();
        // A sender at rest is not enough, as it also rests before it starts. A negative progress
        // ends the wait as well, so returning from here does not mean that the send succeeded.
        return !sender.isRunning() && (progress == 100 || progress < 0);
    }));
}

void JourneyTest::downloadDocuments()
{
    ASSERT_NO_FATAL_FAILURE(openSection(QStringLiteral("main")));
    WpDocsLoader &loader = services.get<WpStore>().docsLoader();
    // The loader is idle both before and after a download. Counting this request beforehand tells
    // the two apart: with 2 received so far, the wait needs a third.
    const qsizetype asked = received(QStringLiteral("get_harv_box_list")).size();
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("vm.docsDownloadButton")));
    ASSERT_TRUE(waitWithTime([&] {
        return received(QStringLiteral("get_harv_box_list")).size() > asked && !loader.isRunning();
    })) << received(QStringLiteral("get_outcome_list")).size() << " " << loader.isRunning() << " "
        << dialogTexts().toStdString();
}

// Goes to a section by its name, whichever way the window offers it, but does not wait for the
// section's content. Callers wait for the table or form they need.
void JourneyTest::openSection(const QString &sectionName)
{
    // The top bar's tab when the section has one, else the drawer's entry.
    if (QWidget *tab = named(QStringLiteral("vm.quickTab.") + sectionName)) {
        ASSERT_NO_FATAL_FAILURE(click(tab));
        return;
    }
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("vm.drawerButton")));
    const QString entryName = QStringLiteral("vm.drawerEntry.") + sectionName;
    QWidget *entry = nullptr;
    ASSERT_TRUE(waitWithTime([&] {
        // Searched without the visibility check of named, since an entry inside a shut group
        // exists but is hidden.
        entry = window().findChild<QWidget *>(entryName);
        return entry != nullptr;
    })) << entryName.toStdString();
    // A group of entries shut at first is opened by its caption, as a person does.
    if (!entry->isVisible()) {
        vw::AppContent *group = nullptr;
        // Climbs from the entry to the nearest enclosing group, whose caption opens it.
        for (QWidget *w = entry->parentWidget(); w && !group; w = w->parentWidget())
            group = dynamic_cast<vw::AppContent *>(w);
        ASSERT_TRUE(group && group->captionRow());
        ASSERT_NO_FATAL_FAILURE(click(group->captionRow()));
        // The entry can be visible before the layout has given it room, and a click on a widget
        // without height would miss.
        ASSERT_TRUE(waitWithTime([&] { return entry->isVisible() && entry->height() > 0; }));
        settle();
    }
    ASSERT_NO_FATAL_FAILURE(click(entryName));
}

// Gives -1 when no such table is visible, which is different from 0 for an empty one. Waits can
// therefore tell a page not yet shown from an empty list.
int JourneyTest::rowCount(const QString &tableName) const
{
    auto *table = namedAs<vw::AppTable>(tableName);
    return table ? int(table->controller().rows().size()) : -1;
}

// Reads the cells from the table's controller and not from the screen. A missing table or a row
// out of range gives an empty list.
QStringList JourneyTest::rowTexts(const QString &tableName, int row) const
{
    QStringList texts;
    auto *table = namedAs<vw::AppTable>(tableName);
    if (!table || row < 0 || int(table->controller().rows().size()) <= row)
        return texts;
    for (const auto &element : table->controller().rows()[std::size_t(row)].elements)
        texts << element.stringView();
    return texts;
}

void JourneyTest::openTheOnlyEntryOfItsList(const QString &sectionName, const QString &listTable,
                                            const QString &table)
{
    ASSERT_NO_FATAL_FAILURE(openSection(sectionName));
    ASSERT_TRUE(waitWithTime([&] { return rowCount(listTable) == 1; })) << rowCount(listTable);
    ASSERT_NO_FATAL_FAILURE(clickRow(listTable, 0));
    // Waits for at least one row and checks the exact number afterwards, so that two rows fail at
    // once with their count instead of after a timeout.
    ASSERT_TRUE(waitWithTime([&] { return rowCount(table) >= 1; })) << rowCount(table);
    EXPECT_EQ(rowCount(table), 1);
}

void JourneyTest::clickRow(const QString &tableName, int row)
{
    ASSERT_TRUE(waitWithTime([&] { return rowCount(tableName) > row; })) << tableName.toStdString();
    vw::TableBody *body = namedAs<vw::AppTable>(tableName)->body();
    // The row's position is taken in the viewport, which is also what receives the click. Nothing
    // here scrolls, so the row has to be within the visible part.
    QTest::mouseClick(body->viewport(), Qt::LeftButton, {}, QPoint(80, body->rowRect(row).center().y()));
}

// Reads a named input in one of three shapes: a plain line edit, the kit's text field, or a holder
// with a line edit somewhere inside. A missing widget gives an empty string, just as an empty
// field does.
QString JourneyTest::fieldText(const QString &name) const
{
    QWidget *w = named(name);
    if (auto *line = dynamic_cast<QLineEdit *>(w))
        return line->text();
    if (auto *field = dynamic_cast<vw::AppTextField *>(w))
        return field->lineEdit()->text();
    const auto *inner = w ? w->findChild<QLineEdit *>() : nullptr;
    return inner ? inner->text() : QString();
}

// Opens the first shipment order in the list, so the order wanted must stand at the top.
void JourneyTest::openOrder()
{
    ASSERT_NO_FATAL_FAILURE(openSection(QStringLiteral("docsOutcome")));
    const QString orders = QStringLiteral("vm.docsOutcomeTaskListTable");
    ASSERT_TRUE(waitWithTime([&] { return rowCount(orders) > 0; }));
    snapshot(QStringLiteral("shipment-04-orders"));
    ASSERT_NO_FATAL_FAILURE(clickRow(orders, 0));
    ASSERT_TRUE(waitWithTime([&] { return named(QStringLiteral("vm.docsOutcome")) != nullptr; }));
}

// Creates a shipment on the open order page and puts it to work. The order of the choices matters,
// since the cell field appears after the store is chosen. It ends when the gross weighing button
// is active, which is what weigh needs next.
void JourneyTest::newShipment()
{
    ASSERT_NO_FATAL_FAILURE(clickButton(l10n::text(l10n::key::buttons_add)));
    vw::AppDropdown *transport = nullptr;
    ASSERT_TRUE(waitWithTime([&] {
        return (transport = namedAs<vw::AppDropdown>(QStringLiteral("vm.outcomeTransport"))) != nullptr;
    })) << dialogTexts().toStdString();
    // A few leading characters are typed, as a user would, and the list has to narrow to the right
    // entry.
    ASSERT_NO_FATAL_FAILURE(pick(transport, demo::kTruck.left(4)));
    ASSERT_NO_FATAL_FAILURE(pick(namedAs<vw::AppDropdown>(QStringLiteral("vm.outcomeDriver")), demo::kDriver.left(6)));
    // The silo keeps its grain in cells: the shipment names the cell it leaves from.
    ASSERT_NO_FATAL_FAILURE(pick(namedAs<vw::AppDropdown>(QStringLiteral("vm.outcomeStore")), QStringLiteral("С-1")));
    vw::AppDropdown *cell = nullptr;
    ASSERT_TRUE(waitWithTime([&] {
        cell = dropdown(QStringLiteral("vm.outcomeStoreForm"), QStringLiteral("vm.storeForm.cell"));
        // Until the cell field is visible, dropdown falls back to the first drop-down in the form,
        // which can be the store's own. Without this comparison the cell would be typed into the
        // store.
        return cell && cell != namedAs<vw::AppDropdown>(QStringLiteral("vm.outcomeStore"));
    })) << "the cell field follows the store";
    ASSERT_NO_FATAL_FAILURE(pick(cell, QStringLiteral("Ячейка 2")));
    ASSERT_NO_FATAL_FAILURE(
        pick(namedAs<vw::AppDropdown>(QStringLiteral("vm.outcomeStoreOperation")), QStringLiteral("Отгрузка")));
    snapshot(QStringLiteral("shipment-06-new-shipment"));
    // A new shipment starts as a draft: put to work, it can be weighed.
    ASSERT_NO_FATAL_FAILURE(clickStatus(DocStatusOperations::draftToWork));
    ASSERT_TRUE(waitWithTime([&] {
        auto *gross = namedAs<vw::AppButton>(QStringLiteral("vm.bruttoScale"));
        return gross && gross->isActive();
    })) << dialogTexts().toStdString();
}

// Puts a weight on the scale, presses the weighing button and waits for the field to show it. The
// scale is set first so that the reading taken is the new one.
void JourneyTest::weigh(const QString &button, const QString &field, double weight)
{
    scale.setWeight(weight);
    ASSERT_NO_FATAL_FAILURE(click(button));
    const QString expected = QString::number(weight, 'f', 0);
    // The field may group digits and carry more after the number: for 24680 the expected text is
    // "24680", and "24 680" passes once its space is removed.
    ASSERT_TRUE(waitWithTime([&] { return fieldText(field).remove(u' ').startsWith(expected); }))
        << field.toStdString() << ": " << fieldText(field).toStdString();
}

// Closes the shipment shown, after first cancelling the same question to see that nothing changes.
// It must be in work when this starts.
void JourneyTest::closeShipment()
{
    // A close first thought better of: "ОТМЕНА" leaves the shipment in work,
    // as it was shown all along.
    const QString inWork = l10n::text(DocStatuses(DocStatuses::inWork).labelKey());
    ASSERT_TRUE(waitWithTime([&] { return statusShown() == inWork; })) << statusShown().toStdString();
    ASSERT_NO_FATAL_FAILURE(clickStatus(DocStatusOperations::workToClosed));
    ASSERT_TRUE(waitWithTime([&] { return dialogCount() > 0; }));
    EXPECT_EQ(statusShown(), inWork) << "the page behind the question shows the status it has stored";
    EXPECT_EQ(buttonLabelled(QStringLiteral("ПЕЧАТЬ ТТН")), nullptr);
    ASSERT_NO_FATAL_FAILURE(answerDialog(QStringLiteral("vm.alertCancel")));
    ASSERT_TRUE(waitWithTime([&] { return dialogCount() == 0; }));
    EXPECT_EQ(statusShown(), inWork);
    // Looks through the stored shipments without picking one out, so the journey must not have a
    // closed one before this. The wait after the real close relies on the same.
    for (const OutcomeModel &doc : repo().getDocOutcomeList())
        EXPECT_NE(doc.status, DocStatuses::closed);

    ASSERT_NO_FATAL_FAILURE(clickStatus(DocStatusOperations::workToClosed));
    ASSERT_NO_FATAL_FAILURE(confirmClose());
    // The close saves the shipment and the page then offers no save buttons:
    // the weigher leaves it through the page's close button once the close is
    // stored (a person sees the status; the test waits for the stored record).
    ASSERT_TRUE(waitWithTime([&] {
        for (const OutcomeModel &doc : repo().getDocOutcomeList()) {
            if (doc.status == DocStatuses::closed)
                return true;
        }
        return false;
    })) << dialogTexts().toStdString();
    EXPECT_TRUE(waitWithTime([&] { return statusShown() == l10n::text(DocStatuses(DocStatuses::closed).labelKey()); }));
    // Leaving the page leads back to the order, and the order page is what the last wait looks
    // for.
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("vm.pageClose")));
    ASSERT_TRUE(waitWithTime([&] { return named(QStringLiteral("vm.docsOutcome")) != nullptr; }))
        << dialogTexts().toStdString();
}

// Gives the bodies of the requests for one operation in the order in which the server recorded
// them. The index ties a request to its body.
QList<Json> JourneyTest::received(const QString &operation) const
{
    QList<Json> bodies;
    for (int i = 0; i < server.requests().size(); ++i) {
        if (server.requests()[i].operation == operation)
            bodies.append(server.body(i));
    }
    return bodies;
}

int JourneyTest::serverRecords(const QString &list)
{
    return int(server.store().value(list).size());
}

// Fetched from the services on each call, because a restart replaces them. A reference kept across
// restartProgram would point to the old repository.
WpCollectionsRepository &JourneyTest::repo()
{
    return services.get<WpDocsStore>().repository();
}

// Finds a drop-down by the name of the widget that is or holds it. With an inner name the search
// narrows to a visible child of that name, and if there is none it stays with the outer widget.
// Callers that need the inner one must check what they got.
vw::AppDropdown *JourneyTest::dropdown(const QString &name, const QString &inner) const
{
    QWidget *w = named(name);
    if (!w)
        return nullptr;
    if (!inner.isEmpty()) {
        for (QWidget *child : w->findChildren<QWidget *>(inner)) {
            if (child->isVisible())
                w = child;
        }
    }
    if (auto *own = dynamic_cast<vw::AppDropdown *>(w))
        return own;
    // The kit's drop-down has no meta-object of its own: found by its type.
    for (QWidget *child : w->findChildren<QWidget *>()) {
        if (auto *held = dynamic_cast<vw::AppDropdown *>(child))
            return held;
    }
    return nullptr;
}

// The button's name ends with the operation's id, so an operation with id 3 would be looked for as
// "vm.statusOperation.3".
void JourneyTest::clickStatus(const DocStatusOperations &operation)
{
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("vm.statusOperation.") + QString::number(operation.id())));
}

void JourneyTest::confirmClose()
{
    ASSERT_TRUE(waitWithTime([&] { return dialogCount() > 0; }));
    // Read before the answer, since the texts go with the dialog.
    const QString texts = dialogTexts();
    EXPECT_TRUE(texts.contains(QStringLiteral("Внимание!"))) << texts.toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Вы точно хотите закрыть документ?"))) << texts.toStdString();
    EXPECT_NE(statusShown(), l10n::text(DocStatuses(DocStatuses::closed).labelKey()))
        << "the page behind the question shows the status it has stored";
    ASSERT_NO_FATAL_FAILURE(answerDialog(QStringLiteral("vm.alertAccept")));
}

// Reads the status from the visible status button of the current page. It gives an empty string
// when there is no view or no such button, so a comparison with a real status fails instead of
// crashing.
QString JourneyTest::statusShown() const
{
    QWidget *view = currentView();
    for (auto *name : view ? view->findChildren<vw::AppButton *>(QStringLiteral("vm.statusName")) : QList<vw::AppButton *>()) {
        if (name->isVisible())
            return name->setup().text;
    }
    return {};
}

} // namespace vm::test
