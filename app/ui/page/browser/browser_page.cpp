/*
 * Lays out the browser page and keeps it in step with its controller. The constructor builds the
 * fixed frame (debug banner, work-point band, top bar, section host, hidden scrim) and then
 * subscribes to the controller; later changes come in through a subscription, the theme and
 * language callback or a window event, and end in one of the refresh or rebuild methods. Clicks go
 * the other way, to the controller's listeners, and come back as changed values. Tabs, right-hand
 * buttons and the drawer are thrown away and made anew, so pointers to them hold only until the
 * next rebuild.
 */
#include "ui/page/browser/browser_page.h"

#include "domain/enums/app_modes.h"
#include "domain/store/settings/settings_store.h"
#include "domain/store/store_tasks.h"
#include "ui/l18n/app_localization.h"
#include "ui/page/browser/browser_drawer.h"
#include "ui/page/browser/browser_drawer_model.h"
#include "ui/page/browser/section_host.h"
#include "ui/page/browser/section_table.h"
#include "ui/widget/app_popup_button.h"
#include "ui/widget/app_wshift_alert.h"
#include "ui/widget/dialogs/app_exception_dialog.h"
#include "ui/widget/help/help_dialog.h"
#include "ui/widget/help/help_store.h"
#include "utils/services.h"
#include "vorn_widgets/core/follow.h"
#include "vorn_widgets/core/icons.h"
#include "vorn_widgets/theme/app_theme.h"
#include "vorn_widgets/utils/tr.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/divider.h"
#include "vorn_widgets/widgets/elided_label.h"
#include "vorn_widgets/widgets/tap_area.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace vm {

namespace {

const QColor kBannerRed(0xD3, 0x2F, 0x2F);

// The scrim behind the open drawer: a click on it closes the drawer.
class Scrim final : public QWidget {
public:
    explicit Scrim(std::function<void()> onTap, QWidget *parent) : QWidget(parent), m_onTap(std::move(onTap)) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0, 0, 0, 100));
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

// The lines of the application modes, each led by an arrow.
QWidget *appModesView(const AppMode &modes)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(12, 4, 12, 8);
    for (const ModeLine &line : appModeLines(modes)) {
        auto *label = new QLabel;
        label->setTextFormat(Qt::RichText);
        // The label reads its text as HTML, so both parts are escaped before the markup is put
        // around them. A line with no value, like the one on cargo shape, gets no span.
        QString html = QStringLiteral("➜ ") + line.text.toHtmlEscaped();
        if (!line.valueText.isEmpty())
            html += QStringLiteral(" <span style=\"color:%1\">%2</span>").arg(line.valueColor.name(), line.valueText.toHtmlEscaped());
        label->setText(html);
        column->addWidget(label);
    }
    return box;
}

// The help dialog at the change history.
QCoro::Task<> showHelp(Services *services, QPointer<QWidget> over)
{
    // The parameters are taken by value so they live on in the coroutine while the dialog is open.
    // With no HelpStore among the services the press does nothing.
    if (const HelpStore *store = services->find<HelpStore>())
        co_await HelpDialog::show(QStringLiteral("CHANGELOG.md"), *store, over.data());
}

} // namespace

BrowserPage::BrowserPage(BrowserPageController &controller, const SectionRegistry &sections, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("vm.browserPage"));
    controller.showFailure = [](std::exception_ptr error) -> QCoro::Task<> { co_await AppExceptionDialog::from(error); };
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // Debug banner: a pulsing red band while debug mode is on.
    m_debugBanner = new QWidget;
    m_debugBanner->setObjectName(QStringLiteral("vm.debugBanner"));
    {
        auto *band = new QLabel(QStringLiteral("Включен режим отладки!"));
        band->setAlignment(Qt::AlignCenter);
        band->setTextInteractionFlags(Qt::TextSelectableByMouse);
        band->setAutoFillBackground(true);
        band->setContentsMargins(8, 8, 8, 8);
        QPalette p = band->palette();
        p.setColor(QPalette::Window, kBannerRed);
        p.setColor(QPalette::WindowText, Qt::white);
        band->setPalette(p);
        auto *bannerLayout = new QVBoxLayout(m_debugBanner);
        bannerLayout->setContentsMargins(0, 0, 0, 0);
        bannerLayout->addWidget(new AppFlashing(band));
    }
    root->addWidget(m_debugBanner);

    auto *page = new QHBoxLayout;
    page->setSpacing(0);
    // The band at the left edge, full height, with the work point's modes.
    m_band = new WpBand(controller);
    // The view is made by a callback that reads the settings itself, so the modes are not fixed
    // when the page is built. Without a settings store a default AppMode is shown.
    auto *bandPopup = new AppPopupButton(m_band, {vw::PopupEntry::group(appModesTitle(), {vw::PopupEntry::control([c = &controller] {
                                                      const SettingsStore *settings = c->settingsStore();
                                                      return appModesView(settings ? settings->global().appMode : AppMode());
                                                  })})});
    bandPopup->setObjectName(QStringLiteral("vm.wpBandPopup"));
    page->addWidget(bandPopup);

    auto *main = new QVBoxLayout;
    main->setSpacing(0);
    // Top bar: drawer button and title | quick tabs | help, settings.
    m_topBar = new QWidget;
    m_topBar->setObjectName(QStringLiteral("vm.browserTopBar"));
    m_topBar->setAutoFillBackground(true);
    auto *shadow = new QGraphicsDropShadowEffect(m_topBar);
    shadow->setBlurRadius(8);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 90));
    m_topBar->setGraphicsEffect(shadow);
    auto *bar = new QHBoxLayout(m_topBar);
    bar->setContentsMargins(8, 4, 0, 4);
    bar->setSpacing(4);
    vw::ButtonSetup menu{.isPadding = false, .prefixIcon = vw::Icon::Menu, .textButton = true};
    menu.onPressed = [c = &controller] { c->onOpenDrawerPressedListener(); };
    m_menu = new vw::AppButton(std::move(menu));
    m_menu->setObjectName(QStringLiteral("vm.drawerButton"));
    m_menuWarning = new QLabel(m_menu);
    // Lets clicks on the mark through to the button beneath it.
    m_menuWarning->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_menuWarning->setPixmap(vw::iconPixmap(vw::Icon::Warning, kBannerRed, 16));
    m_menuWarning->setFixedSize(16, 16);
    bar->addWidget(m_menu);
    m_title = new vw::ElidedLabel;
    m_title->setObjectName(QStringLiteral("vm.browserTitle"));
    // In a narrow window the title gives way to the tabs down to a short word.
    m_title->setMinimumWidth(64);
    bar->addWidget(m_title);
    m_tabs = new QWidget;
    // In a narrow window every tab stays: each takes its shorter forms, that
    // still tell it from the others, the whole text in the tooltip.
    m_tabs->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto *tabRow = new QHBoxLayout(m_tabs);
    tabRow->setContentsMargins(0, 0, 0, 0);
    tabRow->setSpacing(0);
    bar->addWidget(m_tabs, 1);
    m_right = new QWidget;
    auto *rightRow = new QHBoxLayout(m_right);
    rightRow->setContentsMargins(8, 0, 32, 0);
    rightRow->setSpacing(4);
    bar->addWidget(m_right);
    main->addWidget(m_topBar);
    main->addSpacing(8);
    m_host = new SectionHost(controller, sections);
    main->addWidget(m_host, 1);
    page->addLayout(main, 1);
    root->addLayout(page, 1);

    // The drawer lies over the page, behind it a scrim; both only while open.
    m_scrim = new Scrim([c = &controller] { c->drawerOpen.set(false); }, this);
    m_scrim->hide();

    m_subscriptions.push_back(controller.currentPage.subscribe([this](Pages) {
        applyTexts();
        rebuildTabs();
    }));
    m_subscriptions.push_back(controller.openedIreestr.subscribe([this](const auto &) { rebuildTabs(); }));
    m_subscriptions.push_back(controller.drawerOpen.subscribe([this](bool) { syncDrawer(); }));
    m_subscriptions.push_back(controller.themeNumber.subscribe([this](int) {
        // Closing and opening again runs syncDrawer twice, which makes a new drawer; groups opened
        // by hand fall back to their first state. With the drawer closed there is nothing to redo,
        // and it must not pop open.
        if (m_drawer) {
            // The highlighted theme button follows the choice.
            m_controller.drawerOpen.set(false);
            m_controller.drawerOpen.set(true);
        }
    }));
    m_subscriptions.push_back(controller.windowTitle.subscribe([this](const std::optional<QString> &title) {
        // A page that is its own window isn't in the application window yet, so its title is left
        // alone; showEvent applies the value later.
        if (title && window() && window() != this)
            window()->setWindowTitle(*title);
    }));
    // The controller may have no network source; then the mark on the button and the drawer are
    // not refreshed from here.
    if (Obs<std::optional<NetworkStatus>> *network = controller.connectivity())
        m_subscriptions.push_back(network->subscribe([this](const auto &) {
            refreshMenuButton();
            if (m_drawer) {
                m_controller.drawerOpen.set(false);
                m_controller.drawerOpen.set(true);
            }
        }));
    if (SettingsStore *settings = controller.settingsStore())
        m_subscriptions.push_back(settings->globalChanged.subscribe([this] { refreshDebugBanner(); }));

    // Filters events of the whole application, since a press goes to the child widget under the
    // pointer and may never reach the page itself.
    qApp->installEventFilter(this);
    vw::followThemeAndLanguage(this, [this] {
        applyTexts();
        rebuildTabs();
        // The width class may be the same as before, and rebuildRightButtons would then return
        // early and keep the old language and colours.
        m_rightWide.reset();
        rebuildRightButtons();
        refreshMenuButton();
        refreshDebugBanner();
        QPalette p = m_topBar->palette();
        p.setColor(QPalette::Window, vw::theme().theme().surface);
        m_topBar->setPalette(p);
        m_band->update();
    });
}

BrowserPage::~BrowserPage()
{
    // Both are undone while the members and child widgets that the callbacks use still exist.
    qApp->removeEventFilter(this);
    m_subscriptions.clear();
}

QString BrowserPage::titleText() const
{
    return m_title->fullText();
}

void BrowserPage::applyTexts()
{
    m_title->setFont(vw::theme().theme().titleLarge.font());
    m_title->setFullText(browserSectionTitle(m_controller.currentPage.value()));
}

void BrowserPage::refreshDebugBanner()
{
    const SettingsStore *settings = m_controller.settingsStore();
    m_debugBanner->setVisible(settings && settings->global().debugMode);
}

void BrowserPage::refreshMenuButton()
{
    const std::optional<NetworkMark> mark = networkMark(m_controller);
    const bool offline = mark && mark->offline;
    m_menuWarning->setVisible(offline);
    m_menuWarning->move(10 + 8, 5 + 4);
    m_menu->setToolTip(offline ? QStringLiteral("Сетевое соединение отсутствует!") : QString());
}

void BrowserPage::rebuildTabs()
{
    auto *row = static_cast<QHBoxLayout *>(m_tabs->layout());
    // Deleting a layout item does not delete its widget, so the widget goes first. The stretch at
    // the end has none, and deleting null does nothing.
    while (QLayoutItem *item = row->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_tabWidgets.clear();
    const vw::AppThemeI &t = vw::theme();
    for (const QuickTab &tab : quickTabs(m_controller)) {
        // Copied for the click handler, as tab lives only as long as the loop.
        const Pages page = tab.page;
        auto *area = new vw::TapArea(tab.enabled ? std::function<void()>([c = &m_controller, page] { c->onDrawerPressedListener(page); })
                                                 : std::function<void()>(),
                                     tab.current);
        area->setObjectName(QStringLiteral("vm.quickTab.") + pagesName(page));
        area->setEnabled(tab.enabled);
        auto *inner = new QHBoxLayout(area);
        QLabel *label = nullptr;
        if (tab.label.isEmpty()) {
            inner->setContentsMargins(6, 6, 6, 6);
            label = new QLabel;
            label->setPixmap(vw::iconPixmap(vw::Icon::Scale, tab.enabled ? t.primaryColor() : t.greyTextColor(), 22));
            // The icon can't be shortened, so its tab keeps its width when the text tabs give way.
            area->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        } else {
            inner->setContentsMargins(6, 6, 6, 6);
            auto *text = new vw::ElidedLabel;
            text->setFont(t.theme().bodyMedium.font());
            text->setFullText(tab.label.trimmed());
            text->setShortForms(tab.shortForms);
            QPalette p = text->palette();
            // Greying is colour alone: the tab keeps its handler and can be pressed.
            p.setColor(QPalette::WindowText, tab.greyed ? t.greyTextColor() : t.theme().onSurface);
            text->setPalette(p);
            label = text;
        }
        inner->addWidget(label);
        row->addWidget(area);
        QFrame *divider = vw::makeDivider(Qt::Vertical);
        divider->setFixedWidth(2);
        row->addWidget(divider);
        m_tabWidgets.push_back(area);
    }
    row->addStretch(1);
    // quickTabs returns nothing for users without the documents right; the empty row is then
    // hidden.
    m_tabs->setVisible(!m_tabWidgets.empty());
}

bool BrowserPage::isWide() const
{
    const QWidget *w = window();
    // Goes by the width of the window, not of the page. A width equal to kWideWindow still counts
    // as narrow.
    return (w ? w->width() : width()) > kWideWindow;
}

void BrowserPage::rebuildRightButtons()
{
    const bool wide = isWide();
    // m_rightWide is empty before the first build and after a reset, and an empty optional equals
    // neither true nor false, so the build goes ahead. Otherwise the buttons are rebuilt just when
    // the window crosses the limit, not at each resize step.
    if (m_rightWide == wide)
        return;
    m_rightWide = wide;
    auto *row = static_cast<QHBoxLayout *>(m_right->layout());
    while (QLayoutItem *item = row->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The old buttons are gone by now. m_settings stays null for users without the administrator
    // right.
    m_help = nullptr;
    m_settings = nullptr;
    vw::ButtonSetup help{.isMaxDence = !wide, .prefixIcon = vw::Icon::Help, .textButton = true};
    // A QPointer turns null if the window is destroyed, where a plain pointer would dangle.
    help.onPressedAsync = [services = &m_controller.services(), over = QPointer<QWidget>(window())] {
        return showHelp(services, over);
    };
    m_help = new vw::AppButton(std::move(help));
    m_help->setObjectName(QStringLiteral("vm.helpButton"));
    row->addWidget(m_help);
    if (m_controller.signAdmin()) {
        vw::ButtonSetup settings{.text = wide ? l10n::text(l10n::key::buttons_settings) : QString(),
                                 .isMaxDence = !wide,
                                 .prefixIcon = vw::Icon::Settings,
                                 .textButton = true};
        settings.onPressedAsync = [c = &m_controller] { return c->onSettingsButtonPressedListener(); };
        m_settings = new vw::AppButton(std::move(settings));
        m_settings->setObjectName(QStringLiteral("vm.settingsButton"));
        row->addWidget(m_settings);
    }
}

void BrowserPage::syncDrawer()
{
    const bool open = m_controller.drawerOpen.value();
    // An existing drawer is always dropped, so an open one is built from the current state. It is
    // hidden at once but deleted from the event loop, as the change can start in a theme button
    // inside it, whose handler must be able to return.
    if (m_drawer) {
        m_drawer->hide();
        m_drawer->deleteLater();
        m_drawer = nullptr;
    }
    m_scrim->setVisible(open);
    if (!open)
        return;
    m_scrim->setGeometry(rect());
    // Stacking order matters: the scrim goes over the page, then the drawer over the scrim. Raised
    // the other way round, the scrim would cover the drawer and take its clicks.
    m_scrim->raise();
    m_drawer = new BrowserDrawer(m_controller, this);
    m_drawer->setGeometry(0, 0, BrowserDrawer::kWidth, height());
    m_drawer->show();
    m_drawer->raise();
}

void BrowserPage::watchWindow()
{
    QWidget *w = window();
    // Checked at each show, because the page can be moved to another window in between. A page
    // that is its own window has resizeEvent for this.
    if (w == m_watchedWindow || w == this)
        return;
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    m_watchedWindow = w;
    if (w)
        w->installEventFilter(this);
}

void BrowserPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The scrim and the drawer lie outside the layouts, so they have to follow the page's size
    // here.
    m_scrim->setGeometry(rect());
    if (m_drawer)
        m_drawer->setGeometry(0, 0, BrowserDrawer::kWidth, height());
    rebuildRightButtons();
}

bool BrowserPage::eventFilter(QObject *watched, QEvent *event)
{
    // The application filter and the window's own filter both see this event; the second call
    // finds the width class unchanged and returns.
    if (watched == m_watchedWindow && event->type() == QEvent::Resize)
        rebuildRightButtons();
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        auto *w = static_cast<QWidget *>(watched);
        auto *mouse = static_cast<QMouseEvent *>(event);
        // One press is offered to each widget it propagates through: count it once.
        const bool seen = event == m_lastPress && mouse->timestamp() == m_lastPressTime;
        // isAncestorOf stops at window borders, so a press in a dialog isn't counted even if the
        // page is its parent.
        if (!seen && (w == this || isAncestorOf(w))) {
            m_lastPress = event;
            m_lastPressTime = mouse->timestamp();
            m_controller.onPointerDownListener(int(mouse->buttons()));
        }
    }
    // The base returns false, so the filter only listens and the press still reaches its widget.
    return QWidget::eventFilter(watched, event);
}

void BrowserPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    watchWindow();
    rebuildRightButtons();
    // The title may have been set before the page had its window, when the subscription had to
    // pass it over.
    if (const std::optional<QString> &title = m_controller.windowTitle.value(); title && window() != this)
        window()->setWindowTitle(*title);
    if (m_firstFrame)
        return;
    // Set before queuing, so hiding and showing the page again does not start the scheduler twice.
    m_firstFrame = true;
    // After the first frame has been drawn: the scheduler starts.
    QPointer<BrowserPage> self = this;
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self)
                runDetached(self->m_controller.onFirstFrame());
        },
        Qt::QueuedConnection);
}

void registerBrowserPage(PageRegistry &pages)
{
    pages.add(route::browser,
              PageBinding{.makeController =
                              [](const RouteContext &c) -> std::unique_ptr<PageController> {
                                  return std::make_unique<BrowserPageController>(c.services, c.navigator);
                              },
                          .makeView = [](PageController *controller, const RouteContext &c) -> QWidget * {
                              const SectionRegistry *sections = c.services.find<SectionRegistry>();
                              // The cast relies on the view being paired with the controller from
                              // this same binding. A SectionRegistry among the services takes
                              // precedence over appSections().
                              return new BrowserPage(*static_cast<BrowserPageController *>(controller),
                                                     sections ? *sections : appSections());
                          }});
}

} // namespace vm
