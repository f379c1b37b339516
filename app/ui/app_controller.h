#pragma once

#include "domain/model/reference/person_model.h"
#include "domain/model/sys/sys_log_model.h"
#include "ui/router/page_life.h"
#include "utils/obs.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace vm {

class Clock;
class SettingsStore;
struct ConnectionSettingsModel;
struct GlobalSettingsModel;
class Timer;
class TimerFactory;

// The three runs whose progress the program shows in a notice at the bottom
// of the window, while every kit button is locked.
enum class SyncNoticeKind { collections, docsSend, docsLoad };
// "glabels_collsSnackbarTitle", "glabels_docsSendSnackbarTitle", "glabels_docsLoadSnackbarTitle"
const char *noticeTitleKey(SyncNoticeKind kind);

// One such run as the session store shows it: its progress (1 at the start,
// 100 when idle, 0 or negative after a failure) and its last failure.
struct SyncRunState {
    Obs<int> *progress = nullptr;
    Obs<std::exception_ptr> *exception = nullptr;
};

// The network as the platform reports it; the numbers are those of the
// "browserPage_cs_" texts.
enum class NetworkStatus { bluetooth = 0, wifi = 1, ethernet = 2, mobile = 3, none = 4, vpn = 5, other = 6 };

// What the application controller drives and reads. The session store fills
// the session part; the user interface the rest. Tests put fakes in each.
struct AppControllerLinks {
    std::shared_ptr<SettingsStore> settings;   // required
    std::shared_ptr<const Clock> clock;        // required
    std::shared_ptr<TimerFactory> timers;      // required

    // The session store.
    Obs<bool> *isLoggedIn = nullptr;                          // required
    Obs<std::optional<PersonModel>> *currentUser = nullptr;   // required
    std::function<QCoro::Task<>()> logout;                    // required
    std::function<QCoro::Task<>()> collectionsSynchronize;
    std::function<QCoro::Task<>()> docsLongtermSendingSynchronize;
    // Full (and light) or incremental document download.
    std::function<QCoro::Task<>(bool full)> docsBaseSynchronize;
    SyncRunState collections, docsSend, docsLoad;
    // Whether the sender's run now is a short run started with its message hidden.
    std::function<bool()> docsSendHidesMessage;

    // The log service's last unhandled failure to show.
    Obs<std::optional<SysLogModel>> *lastError = nullptr;
    // The platform's network reports; none where the platform tells nothing.
    Obs<std::optional<NetworkStatus>> *networkReports = nullptr;

    // The user interface.
    Obs<bool> *buttonLock = nullptr;      // the kit-wide button lock; required
    std::function<int()> openPageFrames;  // full-screen page frames open now
    std::function<void()> clearTapHook;   // presses are no longer recorded
    std::function<void(bool)> setSupportSign;
    std::function<void()> showLogin;      // "/login", every other route removed
    std::function<QCoro::Task<>(std::exception_ptr)> showError;
    std::function<QCoro::Task<>(SysLogModel, std::optional<qint64>)> showLogRecord;
    std::function<QCoro::Task<>()> showSupportReminder;
};

// The one long-lived controller of the user interface: the 30 s scheduler
// of sign-out and synchronisation, the progress notices and the button lock,
// the technical-support reminder, the network status and the error dialog of
// unhandled failures. Created once at start-up; sign-out does not end it.
class AppController final {
public:
    static constexpr int kTickMs = 30 * 1000;
    static constexpr int kSupportReminderMs = 300 * 1000;
    // A notice stays up at most this long, whatever its run does.
    static constexpr int kNoticeMaxMs = 3600 * 1000;

    explicit AppController(AppControllerLinks links);
    ~AppController();
    AppController(const AppController &) = delete;
    AppController &operator=(const AppController &) = delete;

    // Starts the scheduler (the browser page, after its first frame): one
    // tick at once, then one every 30 s. Later calls do nothing. A failure of
    // the first tick is thrown on; the timer runs all the same.
    QCoro::Task<> runTimer();
    bool isTimerRunning() const { return m_syncTimer != nullptr; }
    // One tick; returns at once while another tick runs.
    QCoro::Task<> timerCallback();
    bool isTimerCallbackRunning() const { return m_tickRunning; }

    // (Re)arms the support reminder for a signed-in support user, cancels it otherwise.
    void supportCheck();
    bool isSupportReminderArmed() const;
    bool isSupportAlertShown() const { return m_supportAlertShown; }

    // Time of the user's last kit-button press; the browser page writes it.
    std::optional<DateTime> lastActivity;

    // Last network status reported; none until the first report.
    Obs<std::optional<NetworkStatus>> networkStatus;
    void onNetworkStatusChanged(std::optional<NetworkStatus> status) { networkStatus.set(status); }

    // The progress notice shown now, if any; the view follows its run's progress.
    Obs<std::optional<SyncNoticeKind>> openNotice;
    const SyncRunState &run(SyncNoticeKind kind) const;
    // Shows or closes the notice of a kind and sets the button lock.
    void progressSnackbar(bool show, SyncNoticeKind kind);

    // Drops the subscriptions and stops the timers.
    void onClose();

private:
    void watchProgress(SyncNoticeKind kind);
    void onProgress(SyncNoticeKind kind, int value);
    void updateButtonLock();
    QCoro::Task<> startTicking();
    QCoro::Task<> runTick();
    QCoro::Task<> tick(const DateTime &now);
    QCoro::Task<> signOut();
    QCoro::Task<> guarded(QCoro::Task<> operation, Obs<std::exception_ptr> *errorValue);
    bool notifiesErrors() const;
    bool signedIn() const;
    const GlobalSettingsModel &global() const;
    const ConnectionSettingsModel &connection() const;
    bool isHeldOff(const DateTime &now) const;
    void armSupportTimer();
    QCoro::Task<> showSupportReminder();
    bool supportUserSignedIn() const;

    AppControllerLinks m_links;
    std::unique_ptr<Timer> m_syncTimer;
    std::unique_ptr<Timer> m_supportTimer;
    std::unique_ptr<Timer> m_noticeTimer;
    bool m_tickRunning = false;
    bool m_supportAlertShown = false;
    std::vector<Subscription> m_subscriptions;
    // Nothing of the controller runs after an await once it is gone; its
    // timers are its own (made and dropped as the scheduler needs).
    PageLife m_life;
};

} // namespace vm
