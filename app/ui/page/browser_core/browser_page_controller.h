#pragma once
// The state of the browser page ("/browser") for one sign-in: the section
// shown, the journals' memory (sort columns, three lists' filters), the
// opened parents of the two-level sections, the server clock of the
// journals, the work point of the title and the band, and the page's
// handlers. Sections read and write its members directly; they find it in
// their SectionContext, or in the container while the route is open.

#include "domain/model/docs/prod_income_model.h"
#include "domain/model/reference/person_model.h"
#include "domain/model/reference/weight_zone_model.h"
#include "domain/model/reference/zsk_model.h"
#include "domain/model/registry/hreestr_model.h"
#include "domain/model/registry/ireestr_model.h"
#include "domain/model/registry/outcome_task_model.h"
#include "ui/page/browser_core/browser_sections.h"
#include "ui/router/navigator.h"
#include "ui/router/page_life.h"
#include "utils/date_time.h"
#include "utils/obs.h"
#include "vorn_widgets/widgets/app_table/filter_expression.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace vm {

class AppController;
class Clock;
class SettingsStore;
class Timer;
class TimerFactory;
class WpStore;
enum class NetworkStatus;

// One list's table filters, kept beyond the list's visits: handed by
// reference to the kit's table controller, which reads and writes them.
struct TableFilterMemory {
    std::shared_ptr<vw::FilterNames> names = std::make_shared<vw::FilterNames>();
    std::shared_ptr<vw::FilterValues> values = std::make_shared<vw::FilterValues>();
    std::shared_ptr<Obs<std::shared_ptr<vw::FilterExpression>>> expression =
        std::make_shared<Obs<std::shared_ptr<vw::FilterExpression>>>();
};

class BrowserPageController final : public PageController {
public:
    static constexpr int kServerTimePeriodMs = 30 * 1000;
    static constexpr int kBackMouseButton = 8;   // the pressed-buttons mask of the back button alone

    // Finds the stores in the container, sets the activity hook, reads the
    // work point and starts the 30 s server-time timer. While it lives the
    // container holds it, so that sections and pages find it by type.
    BrowserPageController(Services &services, Navigator &navigator);
    ~BrowserPageController() override;
    BrowserPageController(const BrowserPageController &) = delete;
    BrowserPageController &operator=(const BrowserPageController &) = delete;

    // ---- session and page state

    const std::optional<PersonModel> currentUser;
    bool signDocs() const { return currentUser && currentUser->signDocs; }
    bool signAdmin() const { return currentUser && currentUser->signAdmin; }
    bool signSupport() const { return currentUser && currentUser->signSupport; }
    // The session store's own observable of the current site; none without a session store.
    Obs<std::optional<ZskModel>> *currentZsk() const { return m_currentZsk; }
    // The site is blocked: every section but the welcome screen is covered.
    bool isZskLocked() const;

    Obs<Pages> currentPage{Pages::main};
    // The application controller's network state; none when the connection
    // setting networkStatusNotification was off when the page opened.
    Obs<std::optional<NetworkStatus>> *connectivity() const { return m_connectivity; }
    // 0 system, 1 night, 2 day.
    Obs<int> themeNumber{0};
    // The settings store's colours of the work-point band (0xAARRGGBB).
    Obs<quint32> &wpIndicatorColor() const;
    Obs<quint32> &wpIndicatorDarkModeColor() const;
    // The work point of the global setting wpId, as found in the work point list.
    Obs<std::optional<WeightZoneModel>> wpData;
    // What the main window's title should read; none until a work point is
    // found (the title is then left as it is). The view applies it.
    Obs<std::optional<QString>> windowTitle;
    // The server's time, read every 30 s (the local time when it cannot be
    // read); empty until the first read and again from an opening or closing
    // of a parent until the read it starts completes.
    Obs<std::optional<DateTime>> actualDateTime;
    // The production order chosen in the production receipt journal.
    Obs<std::optional<ProdOrderModel>> selectedProdOrder;

    // ---- journal memory: a signed column number; |n| names the column, the
    // sign the direction. A tap on column n sets -n when it is n, else n.

    Obs<int> stockBalanceSortColumn{1};
    Obs<int> hreestrListSortColumn{6};
    Obs<int> hreestrSortColumn{-10};
    Obs<int> ireestrListSortColumn{3};
    // Shared by the driver registry list and the contents of the opened shift journal.
    Obs<int> dreestrSortColumn{3};
    Obs<int> dreestrInmoveSortColumn{0};
    Obs<int> inmoveSortColumn{3};
    Obs<int> prodIncomeSortColumn{4};
    Obs<int> outcomeSortColumn{3};
    Obs<int> outcomeTaskListSortColumn{4};
    // The same rule for every journal: the column's number, or its negation
    // when it already sorts by that column.
    static void toggleSort(Obs<int> &sortColumn, int column);

    TableFilterMemory hreestrListFilter;
    TableFilterMemory ireestrListFilter;
    TableFilterMemory outcomeTaskListFilter;

    // ---- opened parents: a value opens the parent's component in its
    // section, none goes back to the list.

    Obs<std::optional<qint64>> openedReestrId;
    std::optional<HreestrModel> openedReestr;
    Obs<std::optional<IreestrModel>> openedIreestr;
    Obs<std::optional<qint64>> openedOutcomeTaskId;
    std::optional<OutcomeTaskModel> openedOutcomeTask;

    void setOpenedReestr(std::optional<HreestrModel> reestr, std::optional<qint64> id);
    void setOpenedIreestr(std::optional<IreestrModel> ireestr);
    void setOpenedOutcomeTask(std::optional<OutcomeTaskModel> task, std::optional<qint64> id);

    // The current work point uses lots (boxes).
    bool isLots() const;

    // ---- handlers

    // Refreshes wpData and the window title.
    void updateWpData();
    // Reads the server time into actualDateTime (the local time on failure).
    // Answers are applied in the order the reads were asked.
    QCoro::Task<> timerCallback();
    // The drawer and the quick tabs: the internal movements and production
    // receipts lead to the shift journal list while none is opened.
    void onDrawerPressedListener(Pages page);
    // The drawer is opened and closed by the view; these ask it to.
    Obs<bool> drawerOpen{false};
    void onOpenDrawerPressedListener() { drawerOpen.set(true); }
    // A pointer press anywhere on the page, with the pressed-buttons mask:
    // the back mouse button goes from an opened parent to its list, from the
    // internal movements and production receipts to the shift journals, and
    // from anywhere else to the welcome screen.
    void onPointerDownListener(int pressedButtons);
    // Opens "/settings" (unless it is the current route) and waits until it closes.
    QCoro::Task<> onSettingsButtonPressedListener();
    // Signs out: the session store's logout, then the hook and the activity
    // time, the support sign and reminder, then "/login". A failed logout
    // leaves everything as it was and is thrown on.
    QCoro::Task<> onLogoutButtonPressedListener();
    // Saves the theme number as a global setting; kept only when written.
    // A settings file that is not written leaves the theme as it was and is
    // shown by showFailure (thrown on without one).
    QCoro::Task<> setThemeMode(int number);
    // The screen's exception dialog.
    std::function<QCoro::Task<>(std::exception_ptr)> showFailure;
    // After the first frame: the application controller's scheduler starts.
    QCoro::Task<> onFirstFrame();

    Services &services() const { return m_services; }
    Navigator &navigator() const { return m_navigator; }
    SettingsStore *settingsStore() const { return m_settings; }
    WpStore *wpStore() const { return m_session; }

    void close() override;

private:
    void startServerTimeRead(bool clearFirst);
    QCoro::Task<> readServerTime(quint64 seq);
    QCoro::Task<> logout();
    QCoro::Task<> saveThemeMode(int number);
    DateTime localNow() const;

    Services &m_services;
    Navigator &m_navigator;
    SettingsStore *m_settings;
    WpStore *m_session;
    AppController *m_app;
    std::shared_ptr<const Clock> m_clock;
    std::unique_ptr<TimerFactory> m_ownTimers;
    // After the timers it may own: its timers go first.
    PageLife m_life;
    Obs<std::optional<ZskModel>> *m_currentZsk = nullptr;
    Obs<std::optional<NetworkStatus>> *m_connectivity = nullptr;
    std::unique_ptr<Obs<quint32>> m_ownColor;
    std::unique_ptr<Obs<quint32>> m_ownDarkColor;
    Subscription m_reloadCurrentZsk;
    Subscription m_reloadWorkPoints;
    // Server-time reads by the order they were asked: the latest applied,
    // and the first whose answer may be shown after an opening cleared it.
    quint64 m_timeAsked = 0;
    quint64 m_timeApplied = 0;
    quint64 m_timeFloor = 0;
    bool m_closed = false;
};

} // namespace vm
