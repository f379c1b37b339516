#include "ui/page/browser_core/browser_page_controller.h"

#include "domain/store/settings/settings_store.h"
#include "domain/store/store_tasks.h"
#include "domain/store/wp_store/wp_store.h"
#include "ui/app_controller.h"
#include "ui/l18n/app_localization.h"
#include "utils/build_version.h"
#include "utils/clock.h"
#include "utils/services.h"
#include "vorn_widgets/theme/app_theme.h"
#include "vorn_widgets/widgets/app_button.h"

#include <QLoggingCategory>

namespace vm {

namespace {

Q_LOGGING_CATEGORY(lcBrowser, "vellmora.ui.browser")

std::optional<PersonModel> userOf(const Services &services)
{
    const WpStore *session = services.find<WpStore>();
    return session ? session->currentUser.value() : std::nullopt;
}

// The container's timers, else the page's own Qt ones.
TimerFactory &timersOf(Services &services, std::unique_ptr<TimerFactory> &own)
{
    if (TimerFactory *timers = services.find<TimerFactory>())
        return *timers;
    own = std::make_unique<QtTimerFactory>();
    return *own;
}

} // namespace

BrowserPageController::BrowserPageController(Services &services, Navigator &navigator)
    : currentUser(userOf(services)), m_services(services), m_navigator(navigator),
      m_settings(services.find<SettingsStore>()), m_session(services.find<WpStore>()),
      m_app(services.find<AppController>()), m_clock(services.shared<Clock>()),
      m_life(timersOf(services, m_ownTimers))
{
    // Sections and pages opened over the browser find it by type while the route is open.
    m_services.put<BrowserPageController>(std::shared_ptr<BrowserPageController>(std::shared_ptr<void>(), this));

    // Every press of a kit button is the user's activity: the scheduler holds
    // its downloads off for the synchronisation delay after it. The hook is
    // the whole process's and may outlive this page (and the scheduler with
    // it): it counts only while the page is open.
    if (m_app) {
        AppController *app = m_app;
        std::shared_ptr<const Clock> clock = m_clock;
        vw::AppButton::setTapHook(
            m_life.bind([app, clock] { app->lastActivity = clock ? clock->now() : DateTime::currentLocal(); }));
    }

    // Decided once: a later change of the setting takes effect with the next page.
    if (m_app && m_settings && m_settings->connection().networkStatusNotification)
        m_connectivity = &m_app->networkStatus;

    if (m_session)
        m_currentZsk = &m_session->currentZsk;
    if (!m_settings) {
        m_ownColor = std::make_unique<Obs<quint32>>(GlobalSettingsModel().wpIndicatorColor);
        m_ownDarkColor = std::make_unique<Obs<quint32>>(GlobalSettingsModel().wpIndicatorDarkModeColor);
    }

    updateWpData();

    // No read at construction: the first comes with the first tick or opening.
    m_life.timer(false, [this] { startServerTimeRead(false); }).start(kServerTimePeriodMs);

    if (m_settings)
        themeNumber.set(m_settings->global().themeNumber);

    if (m_currentZsk)
        m_reloadCurrentZsk = m_currentZsk->subscribe([this](const std::optional<ZskModel> &) { updateWpData(); });
    // The first reference load after a first set-up brings the point itself.
    if (m_session)
        m_reloadWorkPoints = m_session->wpList.subscribe([this](const auto &) { updateWpData(); });
}

BrowserPageController::~BrowserPageController()
{
    close();
}

void BrowserPageController::close()
{
    if (m_closed)
        return;
    m_closed = true;
    m_reloadCurrentZsk.reset();
    m_reloadWorkPoints.reset();
    m_life.end();
    if (m_services.find<BrowserPageController>() == this)
        m_services.put<BrowserPageController>(nullptr);
}

bool BrowserPageController::isZskLocked() const
{
    return m_currentZsk && m_currentZsk->value() && m_currentZsk->value()->zskBlocked;
}

Obs<quint32> &BrowserPageController::wpIndicatorColor() const
{
    return m_settings ? m_settings->wpIndicatorColor : *m_ownColor;
}

Obs<quint32> &BrowserPageController::wpIndicatorDarkModeColor() const
{
    return m_settings ? m_settings->wpIndicatorDarkModeColor : *m_ownDarkColor;
}

void BrowserPageController::toggleSort(Obs<int> &sortColumn, int column)
{
    sortColumn.set(sortColumn.value() == column ? -column : column);
}

bool BrowserPageController::isLots() const
{
    return m_session && m_session->currentWp.value() && m_session->currentWp.value()->useLots;
}

DateTime BrowserPageController::localNow() const
{
    return m_clock ? m_clock->now() : DateTime::currentLocal();
}

void BrowserPageController::updateWpData()
{
    const qint64 wpId = m_settings ? m_settings->global().wpId : -1;
    std::optional<WeightZoneModel> found;
    if (wpId != -1 && m_session) {
        for (const WeightZoneModel &wp : m_session->wpList.value()) {
            if (wp.id == wpId) {
                found = wp;
                break;
            }
        }
    }
    wpData.set(found);
    if (!found)
        return;
    const std::optional<WeightZoneModel> &current = m_session->currentWp.value();
    windowTitle.setForced(l10n::text(l10n::key::title) + QStringLiteral(" (") + kAppBuildVersion.toString()
                          + QStringLiteral("): ") + (current ? current->name : QString()));
}

void BrowserPageController::startServerTimeRead(bool clearFirst)
{
    const quint64 seq = ++m_timeAsked;
    if (clearFirst) {
        // Empty until this read completes: no earlier answer may fill it.
        m_timeFloor = seq;
        actualDateTime.set(std::nullopt);
    }
    m_life.spawn(readServerTime(seq));
}

QCoro::Task<> BrowserPageController::readServerTime(quint64 seq)
{
    std::optional<DateTime> time;
    if (m_session)
        time = co_await m_life.guard(m_session->getServerTime());
    if (!time)
        time = localNow();
    // A late answer never overwrites a newer one.
    if (seq <= m_timeApplied || seq < m_timeFloor)
        co_return;
    m_timeApplied = seq;
    actualDateTime.set(time);
}

QCoro::Task<> BrowserPageController::timerCallback()
{
    startServerTimeRead(false);
    co_return;
}

void BrowserPageController::setOpenedReestr(std::optional<HreestrModel> reestr, std::optional<qint64> id)
{
    // The id first: the section follows it and reads the model when it builds.
    openedReestr = std::move(reestr);
    openedReestrId.set(id);
    startServerTimeRead(true);
}

void BrowserPageController::setOpenedOutcomeTask(std::optional<OutcomeTaskModel> task, std::optional<qint64> id)
{
    openedOutcomeTask = std::move(task);
    openedOutcomeTaskId.set(id);
    startServerTimeRead(true);
}

void BrowserPageController::setOpenedIreestr(std::optional<IreestrModel> ireestr)
{
    openedIreestr.set(std::move(ireestr));
    startServerTimeRead(true);
}

void BrowserPageController::onDrawerPressedListener(Pages page)
{
    drawerOpen.set(false);
    if ((page == Pages::docsInmove || page == Pages::docsProdIncome) && !openedIreestr.value())
        currentPage.set(Pages::docsIreestr);
    else
        currentPage.set(page);
}

void BrowserPageController::onPointerDownListener(int pressedButtons)
{
    if (!m_settings || !m_settings->docs().mouseBackButtonEnabled || pressedButtons != kBackMouseButton)
        return;
    const Pages page = currentPage.value();
    if (page == Pages::docsHreestr && openedReestrId.value()) {
        setOpenedReestr(std::nullopt, std::nullopt);
        return;
    }
    if (page == Pages::docsOutcome && openedOutcomeTaskId.value()) {
        setOpenedOutcomeTask(std::nullopt, std::nullopt);
        return;
    }
    if (page == Pages::docsInmove || page == Pages::docsProdIncome) {
        onDrawerPressedListener(Pages::docsIreestr);
        return;
    }
    if (page == Pages::docsIreestr && openedIreestr.value()) {
        setOpenedIreestr(std::nullopt);
        return;
    }
    onDrawerPressedListener(Pages::main);
}

QCoro::Task<> BrowserPageController::onSettingsButtonPressedListener()
{
    if (m_navigator.currentName() == route::settings)
        co_return;
    // A route that cannot open fails at once, before anything was shown.
    std::optional<QCoro::Task<QVariant>> closed;
    try {
        closed.emplace(m_navigator.push(route::settings));
    } catch (const RouteError &e) {
        qCWarning(lcBrowser) << e.what();
        co_return;
    }
    co_await std::move(*closed);
}

QCoro::Task<> BrowserPageController::onLogoutButtonPressedListener()
{
    return PageLife::quietly(logout());
}

QCoro::Task<> BrowserPageController::logout()
{
    // A failed sign-out ends here and is thrown on: the page, the hook and
    // the activity time stay as they were.
    if (m_session)
        co_await m_life.guard(m_session->logout());
    vw::AppButton::setTapHook({});
    if (m_app)
        m_app->lastActivity.reset();
    vw::NorvTheme::instance().setSupportSign(false);
    if (m_app)
        m_app->supportCheck();
    m_navigator.resetTo(route::login);
}

QCoro::Task<> BrowserPageController::setThemeMode(int number)
{
    return PageLife::quietly(saveThemeMode(number));
}

QCoro::Task<> BrowserPageController::saveThemeMode(int number)
{
    if (m_settings) {
        SettingsStore::GlobalArgs args;
        args.themeNumber = number;
        std::exception_ptr unsaved;
        try {
            co_await m_life.guard(m_settings->setGlobal(std::move(args)));
        } catch (const SettingsWriteError &) {
            unsaved = std::current_exception();
        }
        if (unsaved) {
            if (!showFailure)
                std::rethrow_exception(unsaved);
            co_await m_life.guard(showFailure(unsaved));
            co_return;
        }
    }
    themeNumber.set(number);
}

QCoro::Task<> BrowserPageController::onFirstFrame()
{
    if (m_app)
        co_await m_app->runTimer();
}

} // namespace vm
