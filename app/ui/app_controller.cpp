/*
 * Drives the background synchronisation of the signed-in session, shows its progress notices and
 * repeats the support reminder. runTimer makes the first tick and then starts the timer; a tick
 * signs out an expired session, then awaits the due runs one after another: collections, document
 * sending, document loading. The runs report through observables, which open or close the single
 * notice in openNotice, and the button lock is derived from that value. Failures of a run go
 * through guarded, which shows them without stopping the steps that follow. Callbacks capture the
 * controller, so its subscriptions and timers are dropped when it closes.
 */
#include "ui/app_controller.h"

#include "domain/enums/periodicity.h"
#include "domain/store/settings/settings_store.h"
#include "domain/store/store_tasks.h"
#include "utils/clock.h"

#include <chrono>
#include <stdexcept>

namespace vm {
namespace {

// Whole seconds, with the fraction cut off: 90.7 seconds give 90. Negative when from is later than
// to by a second or more.
qint64 secondsBetween(const DateTime &from, const DateTime &to)
{
    return (to.microsecondsSinceEpoch() - from.microsecondsSinceEpoch()) / 1000000;
}

// "Longer than its period", strictly, and never for a step switched to manual.
// A stored time later than now was taken before this computer's clock was set
// back: when the step last ran is not known, and the step is due at once
// rather than once the clock has caught up with it.
bool isDue(Periodicity periodicity, const DateTime &last, const DateTime &now)
{
    // This test comes first, so that a manual step is not started even by a stored time in the
    // future.
    if (periodicity == Periodicity::manually)
        return false;
    if (last.isAfter(now))
        return true;
    // Compared in microseconds, so no fraction is lost: a step with a period of 60 minutes is not
    // due at exactly 60 minutes, but is one microsecond later.
    const qint64 us = now.microsecondsSinceEpoch() - last.microsecondsSinceEpoch();
    return us > std::chrono::duration_cast<std::chrono::microseconds>(period(periodicity)).count();
}

} // namespace

const char *noticeTitleKey(SyncNoticeKind kind)
{
    switch (kind) {
    case SyncNoticeKind::collections:
        return "glabels_collsSnackbarTitle";
    case SyncNoticeKind::docsSend:
        return "glabels_docsSendSnackbarTitle";
    case SyncNoticeKind::docsLoad:
        return "glabels_docsLoadSnackbarTitle";
    }
    // Reached only by a value outside the enumerators.
    return "";
}

AppController::AppController(AppControllerLinks links) : m_links(std::move(links))
{
    // Checked before the first subscription is made. The links not named here are optional and are
    // tested where they are used.
    if (!m_links.settings || !m_links.clock || !m_links.timers || !m_links.isLoggedIn || !m_links.currentUser
        || !m_links.logout || !m_links.buttonLock)
        throw std::logic_error("AppController: a required link is missing");
    if (m_links.networkReports) {
        // The present value is copied in directly; onNetworkStatusChanged handles the reports that
        // come through the subscription.
        networkStatus.set(m_links.networkReports->value());
        m_subscriptions.push_back(m_links.networkReports->subscribe(
            [this](const std::optional<NetworkStatus> &status) { onNetworkStatusChanged(status); }));
    }
    watchProgress(SyncNoticeKind::collections);
    watchProgress(SyncNoticeKind::docsSend);
    watchProgress(SyncNoticeKind::docsLoad);
    if (m_links.lastError) {
        m_subscriptions.push_back(m_links.lastError->subscribe([this](const std::optional<SysLogModel> &record) {
            // Log records that are not errors pass without a dialog.
            if (record && record->error && m_links.showLogRecord)
                runDetached(m_links.showLogRecord(*record, record->errorNumber));
        }));
    }
}

AppController::~AppController()
{
    // The life of the running tasks is ended before the subscriptions and timers are dropped.
    m_life.end();
    onClose();
}

void AppController::onClose()
{
    // Calling this twice does no harm, as clearing what is empty changes nothing; the destructor
    // calls it again after an earlier close.
    m_subscriptions.clear();
    m_syncTimer.reset();
    m_supportTimer.reset();
    m_noticeTimer.reset();
}

const SyncRunState &AppController::run(SyncNoticeKind kind) const
{
    switch (kind) {
    case SyncNoticeKind::collections:
        return m_links.collections;
    case SyncNoticeKind::docsSend:
        return m_links.docsSend;
    case SyncNoticeKind::docsLoad:
        break;
    }
    return m_links.docsLoad;
}

// ---- progress notices

void AppController::watchProgress(SyncNoticeKind kind)
{
    // A run without a progress observable gets no notices.
    if (Obs<int> *progress = run(kind).progress)
        m_subscriptions.push_back(progress->subscribe([this, kind](int value) { onProgress(kind, value); }));
}

void AppController::onProgress(SyncNoticeKind kind, int value)
{
    // A short send started with its message hidden shows no notice.
    if (kind == SyncNoticeKind::docsSend && m_links.docsSendHidesMessage && m_links.docsSendHidesMessage())
        return;
    // Only the ends of the scale count: for 1, 40, 100 the notice opens, stays and closes. Since
    // the values between change nothing, a notice that its timer has closed stays closed until the
    // run reports 1 again.
    if (value == 1)
        progressSnackbar(true, kind);
    else if (value < 1 || value == 100)
        progressSnackbar(false, kind);
}

void AppController::progressSnackbar(bool show, SyncNoticeKind kind)
{
    if (show) {
        // One notice at a time: a new one replaces whichever is open.
        openNotice.setForced(kind);
        // Replacing the timer drops the previous notice's one, so each notice gets its full
        // kNoticeMaxMs. The limit frees the buttons when a run never reports its end.
        m_noticeTimer = m_links.timers->create(true, [this, kind] {
            // The callback leaves m_noticeTimer in place, because resetting it would destroy the
            // timer inside its own callback.
            if (openNotice.value() == kind) {
                openNotice.set(std::nullopt);
                updateButtonLock();
            }
        });
        m_noticeTimer->start(kNoticeMaxMs);
    } else if (openNotice.value() == kind) {
        openNotice.set(std::nullopt);
        m_noticeTimer.reset();
    }
    updateButtonLock();
}

// The buttons stay locked exactly while a notice is open: closing the
// notice of one run does not unlock them under the notice of another.
void AppController::updateButtonLock()
{
    m_links.buttonLock->set(openNotice.value().has_value());
}

// ---- scheduler

QCoro::Task<> AppController::runTimer()
{
    return PageLife::quietly(startTicking());
}

QCoro::Task<> AppController::startTicking()
{
    if (m_syncTimer)
        co_return;
    // Created before the first await, so that a second call during the first tick finds it and
    // returns.
    m_syncTimer = m_links.timers->create(false, [this] { m_life.spawn(runTick()); });
    const TaskFailure failure = co_await m_life.failureOf(runTick());
    // Started only after the first tick has ended, and even when that tick failed; the failure is
    // passed on afterwards, so one bad start does not stop the schedule.
    m_syncTimer->start(kTickMs);
    if (failure)
        std::rethrow_exception(failure.error);
}

QCoro::Task<> AppController::timerCallback()
{
    return PageLife::quietly(runTick());
}

QCoro::Task<> AppController::runTick()
{
    // A tick that falls into a running one is dropped, not queued, so two ticks never run their
    // steps side by side.
    if (m_tickRunning)
        co_return;
    m_tickRunning = true;
    // The clock is read once, and all steps of the tick are measured against the same moment.
    const TaskFailure failure = co_await m_life.failureOf(tick(m_links.clock->now()));
    // Cleared before the failure is passed on; otherwise one failed tick would block all later
    // ones.
    m_tickRunning = false;
    if (failure)
        std::rethrow_exception(failure.error);
}

bool AppController::signedIn() const
{
    return m_links.isLoggedIn->value() && m_links.currentUser->value().has_value();
}

QCoro::Task<> AppController::tick(const DateTime &now)
{
    if (signedIn()) {
        const GlobalSettingsModel &global = m_links.settings->global();
        const qint64 minutes = secondsBetween(global.loginTimestamp, now) / 60;
        // sessionMaxLength is in hours and the limit is strict in whole minutes: with 12, a
        // session of 720 minutes 59 seconds goes on, and one of 721 minutes is signed out.
        if (minutes > qint64(global.sessionMaxLength) * 60)
            co_await signOut();
    }
    // Asked again because signOut may just have run. The hold-off comes after the expiry test, so
    // an open document or recent activity delays the runs but not the sign-out.
    if (!signedIn() || isHeldOff(now))
        co_return;

    // The settings are read afresh before each step: a step sees the time
    // stamps the ones before it wrote.
    if (m_links.collectionsSynchronize
        && isDue(connection().collsSyncPeriodicity, global().collectionsSyncTimestamp, now))
        co_await guarded(m_links.collectionsSynchronize(), m_links.collections.exception);

    if (m_links.docsLongtermSendingSynchronize
        && isDue(connection().docsLongtermSendPeriodicity, global().docsSyncTimestamp, now))
        co_await guarded(m_links.docsLongtermSendingSynchronize(), m_links.docsSend.exception);

    if (!m_links.docsBaseSynchronize)
        co_return;
    const Periodicity full = connection().docsBaseFullSyncPeriodicity;
    const std::optional<DateTime> lastFull = global().docsBaseFullSyncTimestamp;
    // A full load that has no stored time is due at once, unless it is manual. The manual test is
    // needed here because isDue is not reached without a stored time.
    if (full != Periodicity::manually && (!lastFull || isDue(full, *lastFull, now))) {
        co_await guarded(m_links.docsBaseSynchronize(true), m_links.docsLoad.exception);
        // The full load takes the place of the ordinary one for this tick.
        co_return;
    }
    if (isDue(connection().docsBaseSyncPeriodicity, global().docsBaseSyncTimestamp, now))
        co_await guarded(m_links.docsBaseSynchronize(false), m_links.docsLoad.exception);
}

const GlobalSettingsModel &AppController::global() const
{
    return m_links.settings->global();
}

const ConnectionSettingsModel &AppController::connection() const
{
    return m_links.settings->connection();
}

bool AppController::isHeldOff(const DateTime &now) const
{
    const ConnectionSettingsModel &connection = m_links.settings->connection();
    if (connection.syncDelayWhenDocumentIsOpen && m_links.openPageFrames && m_links.openPageFrames() > 0)
        return true;
    if (connection.syncDelay && lastActivity) {
        const qint64 sinceUs = now.microsecondsSinceEpoch() - lastActivity->microsecondsSinceEpoch();
        // Inclusive: activity exactly syncDelay ago still holds the runs off. Without a recorded
        // activity there is nothing to wait for.
        if (sinceUs <= connection.syncDelay->count())
            return true;
    }
    return false;
}

QCoro::Task<> AppController::signOut()
{
    // The logout comes first, because supportCheck below reads the login state and must find the
    // user gone to leave the reminder stopped.
    co_await m_life.guard(m_links.logout());
    if (m_links.clearTapHook)
        m_links.clearTapHook();
    // Otherwise activity from the ended session could hold off the runs of the next one.
    lastActivity.reset();
    if (m_links.setSupportSign)
        m_links.setSupportSign(false);
    supportCheck();
    if (m_links.showLogin)
        m_links.showLogin();
}

bool AppController::notifiesErrors() const
{
    return connection().notifyError && m_links.showError;
}

QCoro::Task<> AppController::guarded(QCoro::Task<> operation, Obs<std::exception_ptr> *errorValue)
{
    // The run's own failure, else the one its store kept.
    const TaskFailure failure = co_await m_life.failureOf(std::move(operation));
    // A store may catch its failure and keep it in errorValue instead of throwing; the thrown one
    // wins when there are both.
    const std::exception_ptr shown = failure ? failure.error : (errorValue ? errorValue->value() : nullptr);
    TaskFailure dialogFailure;
    // The dialog is awaited, so the next step of the tick starts only after it. With notification
    // off the failure ends here.
    if (shown && notifiesErrors())
        dialogFailure = co_await m_life.failureOf(m_links.showError(shown));
    // Brings the lock back in line with the notice even when the dialog failed, which is why that
    // failure is thrown only afterwards.
    updateButtonLock();
    if (dialogFailure)
        std::rethrow_exception(dialogFailure.error);
}

// ---- support reminder

bool AppController::supportUserSignedIn() const
{
    const auto &user = m_links.currentUser->value();
    return m_links.isLoggedIn->value() && user && user->signSupport;
}

bool AppController::isSupportReminderArmed() const
{
    return m_supportTimer && m_supportTimer->isActive();
}

void AppController::supportCheck()
{
    if (m_supportTimer)
        m_supportTimer->stop();
    // Each call begins the wait anew; for a user without the support sign the timer just stays
    // stopped.
    if (supportUserSignedIn())
        armSupportTimer();
}

// One timer, made once and restarted: it may be re-armed from inside its own
// callback, where it must not be destroyed.
void AppController::armSupportTimer()
{
    if (!m_supportTimer) {
        m_supportTimer = m_links.timers->create(true, [this] {
            // Asked when the timer fires, since the user may have changed during the wait. If so,
            // nothing is shown and nothing is armed again.
            if (supportUserSignedIn())
                m_life.spawn(showSupportReminder());
        });
    }
    m_supportTimer->start(kSupportReminderMs);
}

QCoro::Task<> AppController::showSupportReminder()
{
    // While one reminder is open a second is not shown; the open one arms the timer when it is
    // closed.
    if (m_supportAlertShown || !m_links.showSupportReminder)
        co_return;
    m_supportAlertShown = true;
    const TaskFailure failure = co_await m_life.failureOf(m_links.showSupportReminder());
    m_supportAlertShown = false;
    // Five minutes after each dismissal, for as long as the support user stays.
    armSupportTimer();
    // Thrown last, so that a reminder that failed to show still has a next one armed.
    if (failure)
        std::rethrow_exception(failure.error);
}

} // namespace vm
