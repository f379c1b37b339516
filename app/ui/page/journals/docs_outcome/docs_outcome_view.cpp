/*
 * Lays out the shipment journal's screen and keeps it in step with its controller. The constructor
 * makes fixed holders for the toolbar, the panels and the table, and subscribes to the
 * controller's observables. A change of one of them clears a holder and builds its content again
 * from the controller's current state, so the view stores no journal data except a converted copy
 * of the blocked statuses. The driver and weighing feed beside the table is made once and works on
 * the controller's observables directly. User actions go back to the controller, whose changed
 * observables then bring the next rebuild.
 */
#include "ui/page/journals/docs_outcome/docs_outcome_view.h"

#include "domain/store/settings/settings_store.h"
#include "ui/l18n/app_localization.h"
#include "ui/page/journals/docs_outcome/docs_outcome_controller.h"
#include "ui/page/journals/journal/journal_table_setup.h"
#include "ui/page/journals/journal/journal_widgets.h"
#include "ui/widget/app_docs_status_panel.h"
#include "ui/widget/dialogs/app_alert_dialog.h"
#include "ui/widget/docs_feed/app_docs_feed_column.h"
#include "utils/services.h"
#include "vorn_widgets/theme/app_theme.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_table/app_table.h"
#include "vorn_widgets/widgets/divider.h"
#include "vorn_widgets/widgets/flow_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vm {

namespace {

// Puts the number, direction and production mark into one line: number 15 on an outgoing order
// made from production gives "№ 15, исходящий (из производства)". An order without a number starts
// with its direction.
QString orderTitle(const DocsOutcomeController &c)
{
    const OutcomeTaskModel &o = c.order();
    QString text;
    if (o.docNum)
        text += QStringLiteral("№ ") + QString::number(*o.docNum) + QStringLiteral(", ");
    const QString fromProduction = o.prodOrderId ? QStringLiteral("(из производства) ") : QString();
    if (c.isMain())
        text += QStringLiteral("исходящий ") + fromProduction;
    else if (c.isMainIncome())
        text += QStringLiteral("внешний приход ") + fromProduction;
    else
        text += QStringLiteral("входящий ") + fromProduction;
    // Every branch above ends in a space, which is left over at the end; the trim removes it.
    return text.trimmed();
}

} // namespace

// The controller and the services are kept by reference and captured in callbacks, so both must
// outlive the view.
DocsOutcomeView::DocsOutcomeView(DocsOutcomeController &controller, Services &services, SessionLists session,
                                 std::function<void()> onBack, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_services(services), m_onBack(std::move(onBack))
{
    setObjectName(QStringLiteral("vm.docsOutcome"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);
    // These holders stay for the view's whole life. They keep the place of the toolbar and panels
    // above the body, so a rebuild puts new widgets back in the same spot.
    m_toolbarHolder = new QVBoxLayout;
    m_panelHolder = new QVBoxLayout;
    m_panelHolder->setSpacing(4);
    layout->addLayout(m_toolbarHolder);
    layout->addLayout(m_panelHolder);

    auto *body = new QHBoxLayout;
    body->setSpacing(0);
    DocsOutcomeController *c = &controller;
    // The feed gets pointers to the controller's own lists and driver choice, not copies, so the
    // feed and the journal work on the same selection.
    AppDocsFeedController::Setup feed{
        .driverList = &controller.drivers,
        .newDriverList = &controller.newDrivers,
        .selectedDriver = &controller.activeDriver,
        .selectedNewDriver = &controller.activeNewDriver,
        .onDriverTap = [c](auto driver, auto newDriver) { c->onActiveDriverTap(driver, newDriver); },
        .reverseWeighingList = controller.readonly() ? nullptr : &controller.reverseWeightingList,
        .closeBlockedReason = [c] { return c->rewerseWeightBlockedReason(); },
    };
    // Read-only state is read here once, as the feed is not rebuilt later. A read-only journal
    // gets neither the list of shipments waiting for a second weighing nor the handler that
    // records one.
    if (!controller.readonly()) {
        feed.onReverseWeighingTap = [c](qint64 id, qint64 number, ReverseWeighingResult r) {
            return c->onReverseWeighingTap(id, number, r);
        };
    }
    // Without a settings store the feed keeps its own default for manual input.
    if (const SettingsStore *settings = services.find<SettingsStore>())
        feed.manualInput = settings->weighing().manualOutcomeInput;
    auto feedController = std::make_unique<AppDocsFeedController>(
        session, std::move(feed), AppDocsFeedController::ReverseWeighingOpener{});
    auto *feedColumn = new AppDocsFeedColumn(std::move(feedController), services);
    // Spare width is shared 2 to 9 between feed and table: of 1100 pixels the feed gets about 200
    // and the table about 900, minimum widths aside.
    body->addWidget(feedColumn, 2);
    body->addWidget(vw::makeDivider(Qt::Vertical, vw::theme().tableDividerColor()));
    auto *tableBox = new QWidget;
    m_tableHolder = new QVBoxLayout(tableBox);
    m_tableHolder->setContentsMargins(0, 0, 0, 0);
    body->addWidget(tableBox, 9);
    layout->addLayout(body, 1);

    // The handlers take any arguments, so one lambda serves observables of different value types.
    // They capture this, which holds because m_subscriptions is the last member and is therefore
    // destroyed before the others.
    const auto panels = [this](auto &&...) { rebuildPanels(); };
    const auto table = [this](auto &&...) { rebuildTable(); };
    const auto toolbar = [this](auto &&...) { rebuildToolbar(); };
    m_subscriptions.push_back(controller.status.subscribe(panels));
    m_subscriptions.push_back(controller.status.subscribe(toolbar));
    m_subscriptions.push_back(controller.docLoadingErrMessages.subscribe(panels));
    m_subscriptions.push_back(controller.modUpdateError.subscribe(panels));
    m_subscriptions.push_back(controller.modUpdateCleared.subscribe(panels));
    m_subscriptions.push_back(controller.ttnGenerateVisible.subscribe(toolbar));
    // order() returns plain data that nobody can subscribe to; this signal is what brings a newly
    // received id or number into the toolbar.
    m_subscriptions.push_back(controller.orderRead.subscribe(toolbar));
    m_subscriptions.push_back(controller.orderRead.subscribe(panels));
    // Filled before the first rebuildToolbar, because the status panel is given a pointer to
    // m_blocked. The subscription below then keeps it equal to the controller's list.
    m_blocked.set(QList<DocStatuses>(controller.blockedStatuses.value().begin(), controller.blockedStatuses.value().end()));
    m_subscriptions.push_back(controller.blockedStatuses.subscribe([this](const auto &) {
        const auto &b = m_controller.blockedStatuses.value();
        m_blocked.set(QList<DocStatuses>(b.begin(), b.end()));
    }));
    // A new list can make the print button appear or go. The table widget itself is not rebuilt
    // for it, only for a change of sorting, number display or paging.
    m_subscriptions.push_back(controller.outcomeList.subscribe(toolbar));
    m_subscriptions.push_back(controller.sortColumnMemory().subscribe(table));
    m_subscriptions.push_back(controller.table.docNumOrIdSwitch.subscribe(table));
    if (SettingsStore *settings = services.find<SettingsStore>())
        m_subscriptions.push_back(settings->tablePagingChanged.subscribe(table));
    m_subscriptions.push_back(journal::alertOnActionError(this, controller.actionError));
    rebuildToolbar();
    rebuildPanels();
    rebuildTable();
}

DocsOutcomeView::~DocsOutcomeView() = default;

void DocsOutcomeView::rebuildToolbar()
{
    // Clearing comes before the test of rights, so an early return leaves the holder empty instead
    // of showing an old toolbar.
    journal::clearHolder(m_toolbarHolder);
    // Without the right to documents there is no toolbar at all.
    if (!m_controller.hasSignDocs())
        return;
    auto *bar = new QWidget;
    auto *outer = new QHBoxLayout(bar);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(8);
    // The order's part wraps onto a second line in a narrow window; the
    // actions keep to the right.
    auto *orderPart = new QWidget;
    auto *row = new vw::FlowLayout(orderPart, 8, 4);
    row->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(orderPart, 1);
    if (m_onBack) {
        auto *back = new vw::AppButton(vw::ButtonSetup{.onPressed = m_onBack, .prefixIcon = vw::Icon::ArrowBack,
                                                       .textButton = true});
        back->setObjectName(QStringLiteral("vm.docsOutcomeBack"));
        row->addWidget(back);
    }
    // Button callbacks capture the controller and no toolbar widget, since a status change they
    // cause replaces the toolbar and the pressed button with it.
    DocsOutcomeController *c = &m_controller;
    const OutcomeTaskModel &order = m_controller.order();
    const bool outgoing = m_controller.isMain() || m_controller.isMainIncome();
    // The panel and the order's actions show the stored status; a close
    // chosen on the panel waits for "ЗАКРЫТЬ".
    const DocStatuses status = m_controller.status.value();
    const DocStatuses stored = m_controller.savedStatus.value();
    const std::vector<DocStatuses> &list = m_controller.statusList();
    // Blocked and stored statuses are passed as live observables, while the status list is a copy
    // that lasts until the next rebuild. A choice goes to selectStatus; when that changes the
    // edited status, the subscription rebuilds this toolbar.
    auto *panel = new AppDocsStatusPanel({.blockedStatuses = &m_blocked,
                                          .locked = m_controller.locked(),
                                          .status = &m_controller.savedStatus,
                                          .statusList = QList<DocStatuses>(list.begin(), list.end()),
                                          .closableLock = true,
                                          .lockDate = order.lockDate,
                                          .onStatusChanged = [c](DocStatuses, DocStatuses to) { c->selectStatus(to); }});
    panel->setObjectName(QStringLiteral("vm.docsOutcomeStatus"));
    row->addWidget(panel);
    // Comparing with prevStatus() tells a close waiting to be saved from an order already closed.
    // The status change button below needs the two to be equal, so both buttons never show
    // together.
    if (status == DocStatuses::closed && status != m_controller.prevStatus()) {
        auto *close = new vw::AppButton(vw::ButtonSetup{.text = QStringLiteral("ЗАКРЫТЬ"),
                                                        .backgroundColor = QColor(Qt::red),
                                                        .onPressedAsync = [c] { return c->onSaveStatusTap(); }});
        close->setObjectName(QStringLiteral("vm.docsOutcomeClose"));
        row->addWidget(close);
    }
    if (!m_controller.locked() && outgoing && m_controller.isAdmin() && status == DocStatuses::closed
        && status == m_controller.prevStatus()) {
        auto *change = new vw::AppButton(vw::ButtonSetup{.text = QStringLiteral("Изменить статус"),
                                                         .onPressedAsync = [c] { return c->onStatusChange(); }});
        change->setObjectName(QStringLiteral("vm.docsOutcomeStatusChange"));
        row->addWidget(change);
    }
    if (m_controller.isAdmin()) {
        QString ids;
        // With server id 120 and local id 7 the card reads "Srv: 120 Local: 7"; without a server
        // id only "Local: 7".
        if (order.serverId)
            ids = QStringLiteral("Srv: ") + QString::number(*order.serverId) + QStringLiteral(" ");
        ids += QStringLiteral("Local: ") + QString::number(order.id);
        auto *card = new QLabel(ids);
        card->setObjectName(QStringLiteral("vm.docsOutcomeIds"));
        card->setTextInteractionFlags(Qt::TextSelectableByMouse);
        card->setContentsMargins(6, 2, 6, 2);
        card->setStyleSheet(QStringLiteral("QLabel { background: #9E9E9E; color: white; border-radius: 4px; }"));
        card->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        row->addWidget(card);
        auto *open = new vw::AppButton(vw::ButtonSetup{.onPressedAsync = [c] { return c->onOutcomeTaskOpenTap(); },
                                                       .prefixIcon = vw::Icon::PasteGo,
                                                       .textButton = true});
        open->setObjectName(QStringLiteral("vm.docsOutcomeOpenOrder"));
        open->setMaximumWidth(40);
        row->addWidget(open);
    }
    row->addWidget(journal::titleLabel(orderTitle(m_controller)));
    QHBoxLayout *actions = outer;
    if (m_controller.isAdmin() && m_controller.ttnGenerateVisible.value()) {
        auto *ttn = new vw::AppButton(vw::ButtonSetup{.text = QStringLiteral("СФОРМИРОВАТЬ ТТН"),
                                                      .onPressedAsync = [c] { return c->onTtnGenerate(); },
                                                      .prefixIcon = vw::Icon::Edit});
        ttn->setObjectName(QStringLiteral("vm.docsOutcomeTtn"));
        actions->addWidget(ttn);
    }
    // The stored status decides here, so adding stays possible while a close is only chosen. An
    // open outgoing order that is read-only enters this branch and gets neither button. Printing
    // needs a stored close and at least one shipment.
    if (stored != DocStatuses::closed && outgoing) {
        if (!m_controller.readonly()) {
            actions->addWidget(new vw::AppButton(vw::ButtonSetup{
                .text = l10n::text(l10n::key::buttons_add),
                .onPressedAsync = [c] { return c->onCreateDocumentTap(); },
                .prefixIcon = vw::Icon::Add}));
        }
    } else if (!m_controller.outcomeList.value().empty() && stored == DocStatuses::closed) {
        auto *print = new vw::AppButton(vw::ButtonSetup{.text = QStringLiteral("ПЕЧАТЬ РЕЕСТРА"),
                                                        .onPressedAsync = [c] { return c->onPrintTap(); },
                                                        .prefixIcon = vw::Icon::Print});
        print->setObjectName(QStringLiteral("vm.docsOutcomePrint"));
        actions->addWidget(print);
    }
    m_toolbar = bar;
    m_toolbarHolder->addWidget(bar);
}

// Rebuilds the error panel and, under it, the date banner; either may be absent.
void DocsOutcomeView::rebuildPanels()
{
    journal::clearHolder(m_panelHolder);
    DocsOutcomeController *c = &m_controller;
    // The callback may run after the view is gone; the guarded pointer is then null and nothing is
    // shown.
    QPointer<DocsOutcomeView> self(this);
    const auto showProblems = [c, self] {
        if (self)
            journal::showLoadingProblems(self, c->docLoadingErrMessages.value());
    };
    // Support users see the button, but it works only while an update error exists that has not
    // been cleared. When modUpdateCleared turns true, its subscription rebuilds the panel with the
    // button disabled.
    journal::ClearUpdatesButton clear{
        .shown = m_controller.isSupport(),
        .enabled = m_controller.modUpdateError.value().has_value() && !m_controller.modUpdateCleared.value(),
        .onClear = [c] { c->rootClearModUpdate(); }};
    m_errorPanel = journal::errorPanel(m_controller.errorLines(), showProblems, std::move(clear));
    if (m_errorPanel)
        m_panelHolder->addWidget(m_errorPanel);
    // Reset by hand, so that banner() returns null when no banner is due, whenever the old widget
    // is actually destroyed.
    m_banner = nullptr;
    // The order's date is compared with the server's today.
    if (m_controller.savedStatus.value() != DocStatuses::closed && m_controller.isRotten(m_controller.serverNow())) {
        // A close merely chosen on the panel does not remove the banner, because the test uses the
        // saved status.
        m_banner = journal::dateBanner(QStringLiteral("Закройте распоряжение на отгрузку!"));
        m_panelHolder->addWidget(m_banner);
    }
}

// The line receives a function that looks the table up, not a pointer: rebuildTable sets m_table
// only after the new table is constructed, and a later rebuild replaces it.
QWidget *DocsOutcomeView::summaryLine(const std::vector<double> &sums)
{
    QPointer<DocsOutcomeView> self(this);
    return journal::summaryLine([self]() -> vw::AppTable * { return self ? self->table() : nullptr; }, sums,
                                m_controller.grossCellPosition(), QStringLiteral("vm.docsOutcome"));
}

// Replaces the whole table widget, since its columns are fixed in the setup it is constructed
// with.
void DocsOutcomeView::rebuildTable()
{
    if (m_table) {
        m_tableHolder->removeWidget(m_table);
        // Deletion waits for the event loop, so a handler of the old table that led here, such as
        // a tap that changed the sorting, can still finish on a live object.
        m_table->deleteLater();
    }
    QPointer<DocsOutcomeView> self(this);
    // The member pointer tells the shared builder which settings field holds this journal's paging
    // choice; the subscription to tablePagingChanged runs this again when paging changes.
    vw::AppTableSetup setup = journal::parentJournalTable(
        m_services, m_controller, journal::withCellMinimums(m_controller.columns()),
        &DocsSettingsModel::oLTablePerPageDisabled,
        [self](const std::vector<double> &sums) -> QWidget * { return self ? self->summaryLine(sums) : nullptr; });
    m_table = new vw::AppTable(std::move(setup));
    m_table->setObjectName(QStringLiteral("vm.docsOutcomeTable"));
    m_tableHolder->addWidget(m_table);
}

} // namespace vm
