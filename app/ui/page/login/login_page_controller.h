#pragma once

#include "domain/model/reference/person_model.h"
#include "domain/model/reference/weight_zone_model.h"
#include "domain/repository/settings_repository.h"
#include "ui/page/doc_core/page_dialogs.h"
#include "ui/app_controller.h"
#include "ui/router/navigator.h"
#include "ui/router/page_life.h"
#include "utils/obs.h"

#include <QCoro/QCoroTask>
#include <QPoint>

#include <functional>
#include <memory>
#include <optional>

namespace vm {

class AppController;
class Languages;
class PageDialogs;
class SettingsStore;
class Timer;
class TimerFactory;
struct SignInSession;

// The fields of the page a focus request names.
enum class LoginField { login, pin, weightZoneFilter };

// One entry of the recent-users menu.
struct RecentUserEntry {
    qint64 userId = 0;
    QString name;   // empty when the person is no longer in the list
};

struct RecentUsersMenu {
    QPoint anchor;   // global position of the menu's corner
    QList<RecentUserEntry> entries;
};

// The sign-in page ("/login"): runs the second start-up stage on the first
// opening (or refuses a second instance of the preset), signs a person in,
// lets an administrator bind an unbound computer to a weighing point, offers
// the recently signed-in users and a small settings dialog.
class LoginPageController final : public PageController {
public:
    static constexpr int kLoginMaxLength = 100;
    static constexpr int kPinMaxLength = 10;
    static constexpr int kCheckMarkMs = 1000;
    static constexpr int kFocusDelayMs = 300;
    static constexpr int kMenuOffset = 200;

    // The page's dialogs and timers are the container's PageDialogs and
    // TimerFactory; a RouteError names the one not registered.
    LoginPageController(Services &services, Navigator &navigator);
    ~LoginPageController() override;

    // What the page says of a settings file that did not read, whole or in
    // some keys; that cannot be read or written; that was empty; and of a
    // database file that was empty.
    static PageMessage damagedSettingsMessage(const DamagedSettingsFile &damaged);
    static PageMessage settingsAccessMessage(const SettingsFileAccess &access);
    static PageMessage emptySettingsMessage(const QString &file);
    static PageMessage emptyDatabaseMessage(const QString &file);
    // The card's line when the settings file did not take the sign-in, and
    // when the last sign-out could not empty the token file: what happened,
    // the file, and what to do. `reason` is a writer's sentence ("Диск
    // заполнен.").
    static QString signInUnsavedText(const QString &file, const QString &reason);
    static QString tokenLeftText(const QString &file, const QString &reason);

    const int preset;

    Obs<bool> signInEnabled{false};
    Obs<std::optional<QString>> signInErrorText;
    Obs<QString> login;
    Obs<QString> pin;
    Obs<bool> pinVisible{false};
    ObsList<AdmWeightZoneModel> weightZones;
    ObsList<AdmWeightZoneModel> filteredWeightZones;
    Obs<std::optional<AdmWeightZoneModel>> selectedWeightZone;
    Obs<QString> weightZoneFilter;
    // The application controller's network status, while the setting asks for it.
    Obs<Obs<std::optional<NetworkStatus>> *> connectivityStatus{nullptr};
    Obs<bool> showCheckMark{true};
    Obs<bool> isInitialized{false};
    Obs<bool> isSigningIn{false};
    // A start-up step that failed: its text, shown with a way to leave.
    Obs<std::optional<QString>> startupFailure;
    // Told each time the page should move the focus (the same field again too).
    Obs<LoginField> focusRequest{LoginField::login};

    // The page's view shows the window with these (a minimized one restored).
    std::function<void()> showWindow;
    // Ends the process with a status; default: the event loop's exit.
    std::function<void(int status)> exitProcess;

    // Once the page is shown (start() runs it).
    QCoro::Task<> init();
    void start() override;
    // Binds the stores once they exist; false before the second stage.
    bool bindServices();

    void setLogin(const QString &text);
    void setPin(const QString &text);
    QCoro::Task<> onSignInButtonPressed();
    void onObscurePinButtonPressed() { pinVisible.set(!pinVisible.value()); }

    void setMoreLoginLastTapPosition(QPoint globalPosition) { m_moreLoginLastTap = globalPosition; }
    // The menu to open, or none (no pointer-down recorded, nobody to offer).
    std::optional<RecentUsersMenu> onMoreLoginTap() const;
    void onRecentUserChosen(qint64 userId);

    void onWeightZoneFilterChanged(const QString &text);
    void onWeightZoneTilePressed(const AdmWeightZoneModel &zone) { selectedWeightZone.set(zone); }
    QCoro::Task<> onAcceptButtonPressed();
    void onBackButtonPressed();

    // The settings dialog's accept: the language first, then the connection.
    QCoro::Task<> applySettings(QString domain, bool unsafe, Languages language);
    // The settings the dialog starts from.
    QString domain() const;
    bool unsafe() const;
    Languages language() const;

    // Ends the process after a start-up failure.
    void onExitAfterFailure();

    void close() override;

    // The page's life: the view starts the page's operations through it.
    PageLife &life() { return m_life; }

private:
    bool isBound() const;
    QCoro::Task<> runSecondStage();
    QCoro::Task<> acceptWeightZone();
    QCoro::Task<> onUserReaction(PersonModel person);
    // "Ошибка #000001": the preset already runs in another instance.
    QCoro::Task<> showDuplicatePreset();
    QCoro::Task<> enterBrowser();
    void after(int ms, std::function<void()> action);
    void signInValidator();
    QCoro::Task<> signIn();

    Services &m_services;
    Navigator &m_navigator;
    PageDialogs &m_dialogs;
    SettingsStore *m_settings = nullptr;
    SignInSession *m_session = nullptr;
    std::optional<QPoint> m_moreLoginLastTap;
    PageLife m_life;
};

} // namespace vm
