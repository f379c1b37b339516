#pragma once
// A weigher's day in the real program: every service as the start-up makes
// it, the window offscreen, the stand-in central server seeded with the demo
// site and the simulated scale on loopback. The journeys act only as a person
// does, through clicks and keys on the widgets they see; the helpers here
// find those widgets, wait for what the person would wait for, and keep a
// picture of each step.

#include "startup/startup_test_support.h"

#include "demo/demo_site.h"
#include "device_connection/options/options.h"
#include "domain/store/settings/settings_store.h"
#include "indicator/simulated_indicator.h"
#include "print/render/url_launcher.h"
#include "ui/app_frame.h"
#include "ui/page/login/login_components.h"
#include "ui/page/login/login_page.h"
#include "ui/page/pages.h"
#include "ui/router/navigator.h"
#include "ui/router/page_stack_view.h"
#include "vorn_widgets/core/overlay.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_dropdown.h"
#include "vorn_widgets/widgets/app_text_field.h"

#include "utils/json.h"

#include <QList>
#include <QUrl>

#include <functional>
#include <memory>

namespace vm {
class DocStatusOperations;
class WpCollectionsRepository;
} // namespace vm

namespace vm::test {

// Where the system's viewer would have opened each print.
class JourneyUrlLauncher final : public UrlLauncher {
public:
    QList<QUrl> opened;
    bool canLaunch(const QUrl &url) override { return url.isValid(); }
    bool launch(const QUrl &url) override
    {
        opened.append(url);
        return true;
    }
};

class JourneyTest : public StartupTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Ends the program once it is idle; its files stay.
    void endProgram();

    // How the scale and the language are set up: as the demo's start
    // prepares the settings before the program runs, or left to the weigher
    // (the sign-in page's settings dialog, the settings page).
    // `writtenBeforeTheStart`: as the demo's peers do it, into the settings
    // file, before the program first starts on a computer not yet bound.
    enum class Scale { prepared, leftToTheWeigher, writtenBeforeTheStart };
    // The program as its entry starts it, up to the sign-in page ready for input.
    void startProgram(Scale scaleSetUp = Scale::prepared);
    // The program ends once idle, as a weigher closes its window, and starts
    // again on the same files, up to the sign-in page ready for input; in
    // between, `meanwhile` may change the files as something outside the
    // program would.
    void restartProgram(Scale scaleSetUp = Scale::prepared, const std::function<void()> &meanwhile = {});
    // The sign-in page's settings dialog: the interface language Russian,
    // accepted. Ends on the sign-in page ready for input.
    void chooseRussianOnTheSignInPage();
    // The settings page's weighing tab, as a person fills it: the simulated
    // indicator's protocol and its TCP address and port, saved and checked
    // with the tab's test. Ends on the page the settings were opened from.
    void setUpTheScaleInTheSettings();
    // The value beside a visible row caption of a settings table.
    QWidget *besideCaption(const QString &caption) const;
    // The demo weigher signs in; a computer not yet bound takes the demo
    // point. Ends on the browser with the references loaded.
    void signIn();
    // Through the drawer's sign-out entry, back to the sign-in page.
    void signOut();

    // Waits for a condition, moving the fake timers on meanwhile.
    bool waitWithTime(const std::function<bool()> &condition, int limitMs = 30000);

    QWidget &window() const;
    QWidget *currentView() const;
    // The visible widget of that object name in the window or its dialogs.
    QWidget *named(const QString &name) const;
    template <typename T>
    T *namedAs(const QString &name) const
    {
        return dynamic_cast<T *>(named(name));
    }
    // The visible kit button whose label is this text.
    vw::AppButton *buttonLabelled(const QString &text) const;
    // Waits for the widget to be there and clicks its centre.
    void click(const QString &name);
    void click(QWidget *widget);
    void clickButton(const QString &label);
    // Types as on a keyboard, any letters.
    static void typeText(QWidget *widget, const QString &text);
    // A drop-down of the window or its dialog, given by its own name or by
    // the name of the captioned row or form holding it (and, within that, the
    // visible child of the inner name).
    vw::AppDropdown *dropdown(const QString &name, const QString &inner = {}) const;
    // Opens a drop-down, types the search text and takes the first match.
    void pick(vw::AppDropdown *dropdown, const QString &search);
    // The status bar's button of that operation on the open document.
    void clickStatus(const DocStatusOperations &operation);
    // Answers the dialog on top with its button of that object name.
    void answerDialog(const QString &buttonName);
    // The question a close asks ("Внимание!", whether to close the document)
    // read and answered yes; the page behind it still shows the status it has
    // stored.
    void confirmClose();
    // The status the open page (or section) shows on its status panel; empty
    // without one.
    QString statusShown() const;
    int dialogCount() const;
    QString dialogTexts() const;

    // A picture of the window as the person sees it now, kept for the
    // screens step under <build>/screens/journey/.
    void snapshot(const QString &name);
    // The README picture of this step (docs/<picture>.png) against the window
    // as the person sees it now; scripts/pictures writes it instead. The
    // named widgets show what differs by design from run to run (a new
    // document's GUID) and are left out of the comparison.
    void readmePicture(const QString &picture, const QStringList &varying = {});
    // A README picture of something else than the window (a printed form's
    // rendering), compared and written the same way.
    void readmeImage(const QString &picture, const QImage &image);
    // Whether a visible label of the window or its dialogs holds this text.
    bool windowShows(const QString &text) const;
    // Waits until no send of documents runs, as the welcome screen's send
    // line shows it: the last run over, with or without failures.
    void waitForTheSendToEnd();
    // "СИНХРОНИЗИРОВАТЬ" on the welcome screen's row of the documents'
    // download, up to the end of the run (its last list asked for).
    void downloadDocuments();

    // ---- steps of the shipment journal, shared by the journeys

    // The drawer's entry of a journal section (its name as the browser names it).
    void openSection(const QString &sectionName);
    // The shipment journal of the demo's order.
    void openOrder();
    // From the open order: a new shipment of the demo truck and driver.
    void newShipment();
    // Takes the scale's weight into a weight field with its scale button.
    void weigh(const QString &button, const QString &field, double weight);
    // Closes the open shipment page (question answered with "ПРИНЯТЬ");
    // ends on the shipment journal.
    void closeShipment();
    void clickRow(const QString &tableName, int row);
    // The section's list holds one entry, opened from there: its table ends
    // up with one row.
    void openTheOnlyEntryOfItsList(const QString &sectionName, const QString &listTable, const QString &table);
    int rowCount(const QString &tableName) const;
    // The texts of a table's row as it shows them, column by column; empty
    // without that row.
    QStringList rowTexts(const QString &tableName, int row) const;
    QString fieldText(const QString &name) const;
    // The bodies of one operation the server received, oldest first.
    QList<Json> received(const QString &operation) const;
    // Records the central server holds in one of its lists.
    int serverRecords(const QString &list);
    // The documents stored on this computer.
    WpCollectionsRepository &repo();

    // A weigher's part run in a child process of this test binary and killed
    // there (SIGKILL), as a power cut would end the program. The child is
    // the DISABLED_ test `childTest`, on this test's stand-in server; it
    // says "journey: weighed <its folder>" and waits for the go (see
    // childWeighedAndWaitsForTheGo). Then `atGo` runs, the child goes on,
    // and it is killed as soon as `killWhen` holds for what it has said.
    void runChildAndKillIt(const QString &childTest, const std::function<void()> &atGo,
                           const std::function<bool(const QByteArray &said)> &killWhen,
                           const QStringList &environment = {});
    // As runChildAndKillIt: the server takes the child's next request of
    // `operation` and never answers it, and the child is killed then.
    void runChildAndKillItOnceTaken(const QString &childTest, const QString &operation);
    // After a restart: the welcome screen's send, a download of the
    // documents, and the send again, as the weigher settles what waited.
    void sendDownloadAndSendAgain();
    // Until both sending queues are empty and no synchronisation runs.
    void waitUntilNothingWaits();
    // The server takes the next request of `create`, but its answer is lost
    // (a gateway time-out); from then on the downloads of `list` wait for an
    // answer that does not come, until `list` is unwrapped.
    void loseTheCreatesAnswerAndHoldTheList(const QString &create, const QString &list);
    // The program starts again on the killed child's files and signs in.
    void restartOnTheChildsFiles();
    // In the child: the program on the parent's server, signed in.
    void childStartsOnTheParentsServer();
    // In the child: says it is weighed and waits for the parent's go.
    void childWeighedAndWaitsForTheGo();
    // In the child: runs on (its scheduler too) until the parent kills it.
    void childRunsUntilKilled();
    QString m_childFolder;

    PageRegistry pages;
    std::unique_ptr<App> frame;
    SimulatedIndicator scale{IndicatorSetup{7, 24680.0}};
    std::shared_ptr<JourneyUrlLauncher> viewer = std::make_shared<JourneyUrlLauncher>();
    // The journeys' day: every date and time the window shows is this one,
    // so that their pictures are the same on every run.
    std::shared_ptr<FakeClock> day = std::make_shared<FakeClock>(kJourneyDay);
    static inline const DateTime kJourneyDay = DateTime::fromParts(2026, 12, 15, 10, 30);
};

} // namespace vm::test
