#include "ui/page/browser/browser_page.h"

#include "domain/model/reference/weight_zone_model.h"
#include "domain/store/settings/settings_store.h"
#include "domain/store/weighing/weighing_store.h"
#include "domain/store/wp_store/wp_store.h"
#include "ui/app_controller.h"
#include "ui/l18n/app_localization.h"
#include "ui/router/routes.h"
#include "domain/store/store_tasks.h"
#include "utils/clock.h"
#include "utils/number_text.h"
#include "utils/services.h"
#include "vorn_widgets/core/follow.h"
#include "vorn_widgets/core/kit_env.h"
#include "vorn_widgets/theme/app_theme.h"
#include "vorn_widgets/utils/tr.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace vm {
namespace {


std::optional<PersonModel> userOf(const Services &services)
{
    const WpStore *session = services.find<WpStore>();
    return session ? session->currentUser.value() : std::nullopt;
}

} // namespace

BrowserPageController::BrowserPageController(Services &services, Navigator &navigator)
    : currentUser(userOf(services)), m_services(services), m_navigator(navigator),
      m_session(services.find<WpStore>()), m_app(services.find<AppController>()),
      m_weighing(services.find<WeighingStore>())
{
    // Every press of a kit button is the user's activity: the scheduler holds
    // its downloads off for the synchronisation delay after it. The hook is
    // the whole process's and may outlive this page (and the scheduler with
    // it): it counts only while the page is open.
    if (m_app) {
        AppController *app = m_app;
        std::shared_ptr<const Clock> clock = services.shared<Clock>();
        std::weak_ptr<bool> alive = m_alive;
        vw::AppButton::setTapHook([app, clock, alive] {
            if (alive.expired())
                return;
            app->lastActivity = clock ? clock->now() : DateTime::currentLocal();
        });
    }
}

BrowserPageController::~BrowserPageController()
{
    *m_alive = false;
}

void BrowserPageController::close() {}

QString BrowserPageController::workPointName() const
{
    const SettingsStore *settings = m_services.find<SettingsStore>();
    if (!m_session || !settings)
        return {};
    for (const WeightZoneModel &wp : m_session->wpList.value()) {
        if (wp.id == settings->global().wpId)
            return wp.name;
    }
    return {};
}

Obs<double> *BrowserPageController::weight() const
{
    return m_weighing ? &m_weighing->weightStream() : nullptr;
}

Obs<WeighingConnectionStatus> *BrowserPageController::weighingStatus() const
{
    return m_weighing ? &m_weighing->statusStream() : nullptr;
}

ObsList<WeightZoneModel> *BrowserPageController::workPoints() const
{
    return m_session ? &m_session->wpList : nullptr;
}

QCoro::Task<> BrowserPageController::onFirstFrame()
{
    // The scale's state (and its weight) is asked for at once, beside the
    // scheduler's first run rather than before it.
    if (m_weighing)
        runDetached(m_weighing->checkConnectionRequest());
    if (m_app)
        co_await m_app->runTimer();
}

QCoro::Task<> BrowserPageController::onWeightRequested()
{
    // The connection check reads a weight too, and is what sets the status
    // the card shows beside it.
    if (m_weighing)
        co_await m_weighing->checkConnectionRequest();
}

QCoro::Task<> BrowserPageController::onLogoutButtonPressed()
{
    std::weak_ptr<bool> alive = m_alive;
    if (m_session)
        co_await m_session->logout();
    if (alive.expired())
        co_return;
    vw::AppButton::setTapHook({});
    if (m_app) {
        m_app->lastActivity.reset();
        vw::NorvTheme::instance().setSupportSign(false);
        m_app->supportCheck();
    }
    m_navigator.resetTo(route::login);
}

QCoro::Task<> BrowserPageController::onTareWeighingPressed()
{
    co_await m_navigator.push(route::docsConcreteTare);
}

BrowserPage::BrowserPage(BrowserPageController &controller, QWidget *parent) : QWidget(parent), m_controller(controller)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 24);
    column->setSpacing(16);
    auto *bar = new QHBoxLayout;
    m_title = new QLabel;
    bar->addWidget(m_title, 1);
    m_user = new QLabel;
    bar->addWidget(m_user);
    vw::ButtonSetup logout{.text = QString(), .prefixIcon = vw::Icon::Logout};
    logout.onPressedAsync = [c = &controller] { return c->onLogoutButtonPressed(); };
    m_logout = new vw::AppButton(std::move(logout));
    m_logout->setObjectName(QStringLiteral("logoutButton"));
    bar->addWidget(m_logout);
    column->addLayout(bar);

    auto *scaleBody = new QWidget;
    auto *scaleColumn = new QVBoxLayout(scaleBody);
    m_scale = new QLabel;
    m_weight = new QLabel;
    m_weight->setObjectName(QStringLiteral("weight"));
    auto *scaleRow = new QHBoxLayout;
    scaleRow->addWidget(m_scale, 1);
    vw::ButtonSetup refresh{.isPadding = false, .prefixIcon = vw::Icon::Refresh, .textButton = true};
    refresh.onPressedAsync = [c = &controller] { return c->onWeightRequested(); };
    m_refresh = new vw::AppButton(std::move(refresh));
    m_refresh->setObjectName(QStringLiteral("weightRefreshButton"));
    scaleRow->addWidget(m_refresh);
    scaleColumn->addLayout(scaleRow);
    scaleColumn->addWidget(m_weight);
    column->addWidget(new vw::AppCard(vw::CardSetup{.children = {scaleBody}, .spacing = QMargins(16, 12, 16, 12)}),
                      0, Qt::AlignLeft);
    vw::ButtonSetup tare{.prefixIcon = vw::Icon::Scale};
    tare.onPressedAsync = [c = &controller] { return c->onTareWeighingPressed(); };
    m_tare = new vw::AppButton(std::move(tare));
    m_tare->setObjectName(QStringLiteral("tareWeighingButton"));
    column->addWidget(m_tare, 0, Qt::AlignLeft);
    column->addStretch(1);

    // The last weight read, whichever way it came: a weight request or a
    // connection check (which carries its weight in the status).
    if (Obs<double> *weight = controller.weight())
        m_kg = weight->value();
    if (Obs<WeighingConnectionStatus> *status = controller.weighingStatus(); status && status->value().weight)
        m_kg = *status->value().weight;
    if (Obs<double> *weight = controller.weight())
        m_subscriptions.push_back(weight->subscribe([this](double kg) {
            m_kg = kg;
            showWeight();
        }));
    if (Obs<WeighingConnectionStatus> *status = controller.weighingStatus())
        m_subscriptions.push_back(status->subscribe([this](const WeighingConnectionStatus &s) {
            if (s.weight)
                m_kg = *s.weight;
            showWeight();
        }));
    // The first reference load after a first set-up brings the point's name.
    if (ObsList<WeightZoneModel> *points = controller.workPoints())
        m_subscriptions.push_back(points->subscribe([this](const auto &) { applyTexts(); }));
    vw::followThemeAndLanguage(this, [this] { applyTexts(); });
}

QString BrowserPage::titleText() const
{
    return m_title->text();
}

QString BrowserPage::weightText() const
{
    return m_weight->text();
}

void BrowserPage::showWeight()
{
    Obs<WeighingConnectionStatus> *status = m_controller.weighingStatus();
    const bool connected = status && status->value().status == ConnectionStatus::connected;
    m_scale->setText(connected ? vw::tr(QStringLiteral("Scale connected"), QStringLiteral("Весы подключены"))
                               : vw::tr(QStringLiteral("No connection to the scale"),
                                        QStringLiteral("Нет связи с весами")));
    m_weight->setText(connected ? QString::number(m_kg, 'f', 0) + vw::tr(QStringLiteral(" kg"), QStringLiteral(" кг"))
                                : QStringLiteral("—"));
}

void BrowserPage::applyTexts()
{
    const vw::AppThemeI &t = vw::theme();
    m_title->setFont(t.theme().titleLarge.font());
    m_title->setText(l10n::text(l10n::key::title) + QStringLiteral("  ·  ") + m_controller.workPointName());
    m_user->setText(m_controller.currentUser ? m_controller.currentUser->name : QString());
    m_logout->setLabel(vw::tr(QStringLiteral("LOG OUT"), QStringLiteral("ВЫЙТИ")));
    m_tare->setLabel(l10n::text(l10n::key::browserPage_docsConcreteTare_title));
    QFont big = t.theme().displayLarge.font();
    m_weight->setFont(big);
    showWeight();
}

void BrowserPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_firstFrame)
        return;
    m_firstFrame = true;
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
                          .makeView = [](PageController *controller, const RouteContext &) -> QWidget * {
                              return new BrowserPage(*static_cast<BrowserPageController *>(controller));
                          }});
}

} // namespace vm
