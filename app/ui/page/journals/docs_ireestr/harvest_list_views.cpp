/*
 * Builds a registry list screen from a table that is replaced whole and, for an opened shift
 * journal, a header whose bar and links are replaced the same way. Both widgets subscribe to
 * observable values, and on a notification they drop the old content of a holder layout and build
 * it again from the current state. User actions go out through callbacks, mostly to the
 * controller, and their results come back through the observables.
 */
#include "ui/page/journals/docs_ireestr/harvest_list_views.h"

#include "domain/store/settings/settings_store.h"
#include "ui/l18n/app_localization.h"
#include "ui/page/doc_core/doc_error_panel.h"
#include "ui/page/journals/docs_ireestr/driver_registry_tables.h"
#include "ui/page/journals/journal/journal_core.h"
#include "ui/page/journals/journal/journal_widgets.h"
#include "ui/widget/app_docs_status_panel.h"
#include "ui/widget/app_popup_button.h"
#include "ui/widget/app_table/app_table_variant.h"
#include "ui/widget/app_wshift_alert.h"
#include "utils/services.h"
#include "vorn_widgets/theme/app_theme.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_switcher.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vm {

namespace {

// Deleting a layout item does not delete its widget, hence the two deletions. takeAt(0) moves the
// remaining items up and returns null once the layout is empty, which ends the loop.
void clearHarvestListHolder(QVBoxLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        // Deferred, since a handler of a widget in the old row may be what led to the rebuild and
        // still has to return.
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
}

QList<DocStatuses> harvestListQList(const std::vector<DocStatuses> &list)
{
    return QList<DocStatuses>(list.begin(), list.end());
}

} // namespace

// The services and the pointers in the setup are kept but not owned, so they must outlive this
// view. Null observables are skipped. A given header becomes a child of the view and survives
// table rebuilds, as it sits outside the holder.
HarvestTableView::HarvestTableView(HarvestTableSetup setup, Services &services, QWidget *header, QWidget *parent)
    : QWidget(parent), m_setup(std::move(setup)), m_services(services)
{
    setObjectName(m_setup.objectName);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);
    if (header)
        layout->addWidget(header);
    m_holder = new QVBoxLayout;
    layout->addLayout(m_holder, 1);
    // Accepts any arguments because the observables carry different types; rebuildTable reads the
    // current state itself.
    const auto table = [this](auto &&...) { rebuildTable(); };
    if (m_setup.sortColumn)
        m_subscriptions.push_back(m_setup.sortColumn->subscribe(table));
    if (m_setup.showIds)
        m_subscriptions.push_back(m_setup.showIds->subscribe(table));
    if (SettingsStore *settings = services.find<SettingsStore>())
        m_subscriptions.push_back(settings->tablePagingChanged.subscribe(table));
    if (m_setup.actionError)
        m_subscriptions.push_back(journal::alertOnActionError(this, *m_setup.actionError));
    rebuildTable();
}

HarvestTableView::~HarvestTableView() = default;

// Replaces the whole table, calling columns() again so that titles and cells can follow the sort
// and the number/ID switch. The old and the new table share one controller, so what it holds
// carries over.
void HarvestTableView::rebuildTable()
{
    // Null on the first build. The old table leaves the layout at once but is deleted later,
    // because its own options menu holds the switch that changes showIds and so leads here.
    if (m_table) {
        m_holder->removeWidget(m_table);
        m_table->deleteLater();
    }
    // Without a settings store, paging takes the values of a default DocsSettingsModel.
    const SettingsStore *settings = m_services.find<SettingsStore>();
    const DocsSettingsModel docs = settings ? settings->docs() : DocsSettingsModel();
    std::vector<QWidget *> actions;
    if (m_setup.showIds) {
        Obs<int> *ids = m_setup.showIds;
        std::function<void(int)> onSwitch = m_setup.onSwitch;
        std::vector<vw::PopupEntry> menu{vw::PopupEntry::group(
            QStringLiteral("Переключить столбцы:"), {vw::PopupEntry::control([ids, onSwitch] {
                return new vw::AppSwitcher({.value = ids,
                                            .labels = {QStringLiteral("Номер документа"), QStringLiteral("ID документа")},
                                            .widths = {0.5, 0.4},
                                            .onChanged = onSwitch});
            })})};
        auto *trigger = new QLabel;
        trigger->setPixmap(
            vw::iconPixmap(vw::Icon::MoreVert, vw::theme().primaryColor(), 24, trigger->devicePixelRatioF()));
        trigger->setToolTip(QStringLiteral("Доп. действия"));
        actions.push_back(new AppPopupButton(trigger, std::move(menu)));
    }
    if (m_setup.onAdd) {
        actions.push_back(new vw::AppButton(vw::ButtonSetup{.text = l10n::text(l10n::key::buttons_add),
                                                            .onPressedAsync = m_setup.onAdd,
                                                            .prefixIcon = vw::Icon::Add}));
    }
    // As every journal: cells keep what they need whole and the titles stay
    // whole; a narrow window scrolls the table sideways.
    m_table = new vw::AppTable(vw::AppTableSetup{.columns = journal::withCellMinimums(m_setup.columns()),
                                                 .controller = m_setup.controller,
                                                 .actionColumn = m_setup.actionColumn,
                                                 .numberColumn = true,
                                                 .filtered = true,
                                                 .actions = std::move(actions),
                                                 .maxRowsPerPage = docs.maxRowsPerPage,
                                                 .isAutomaticMaxRowsPerPage = docs.autoMaxRowsPerPage,
                                                 .profile = appTableProfile(m_services),
                                                 .horizontalScroll = true});
    m_table->setObjectName(m_setup.objectName + QStringLiteral("Table"));
    m_holder->addWidget(m_table);
}

// The failure panel and the shift banner are added once, below the holder that rebuild refills;
// the banner needs its controller and a journal that is not old. The journal's controller is held
// by reference and must outlive the header.
ShiftJournalHeader::ShiftJournalHeader(DocsIreestrController &controller, AppWshiftAlertController *wshiftAlert,
                                       QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("vm.shiftJournalHeader"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_holder = new QVBoxLayout;
    column->addLayout(m_holder);
    column->addWidget(sendFailurePanel(controller.sendError, m_subscriptions));
    if (wshiftAlert && !controller.isOldTrips())
        column->addWidget(new AppWshiftAlert(*wshiftAlert));
    // The status panel reads the blocked statuses through a pointer to m_blocked, a QList copy of
    // the flow's vector. It is filled before the first rebuild, and later changes go through it
    // without rebuilding the row.
    m_blocked.set(harvestListQList(controller.flow.blockedStatuses.value()));
    m_subscriptions.push_back(controller.flow.blockedStatuses.subscribe([this](auto &&...) {
        m_blocked.set(harvestListQList(m_controller.flow.blockedStatuses.value()));
    }));
    m_subscriptions.push_back(controller.flow.status.subscribe([this](auto &&...) { rebuild(); }));
    m_subscriptions.push_back(controller.ireestrRead.subscribe([this](auto &&...) { rebuild(); }));
    rebuild();
}

ShiftJournalHeader::~ShiftJournalHeader() = default;

void ShiftJournalHeader::rebuild()
{
    clearHarvestListHolder(m_holder);
    // Button handlers capture this pointer and not the header, so an action still awaited when the
    // row is replaced does not depend on the header.
    DocsIreestrController *c = &m_controller;
    auto *bar = new QWidget;
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(new vw::AppButton(
        vw::ButtonSetup{.onPressed = [c] { c->onBackTap(); }, .prefixIcon = vw::Icon::ArrowBack, .textButton = true}));
    // Old trips, which have no local id, count as locked whatever their date.
    const bool locked = m_controller.isOldTrips() || m_controller.locked();
    // The panel is bound to the saved status and a pick is passed to the flow, while the buttons
    // below go by flow.status.
    row->addWidget(new AppDocsStatusPanel(StatusPanelSetup{.blockedStatuses = &m_blocked,
                                                           .locked = locked,
                                                           .status = &m_controller.flow.saved,
                                                           .statusList = harvestListQList(m_controller.flow.statusList()),
                                                           .closableLock = !m_controller.isOldTrips(),
                                                           .onStatusChanged = [c](DocStatuses, DocStatuses to) {
                                                               c->flow.select(to);
                                                           }}));
    const auto bold = [](const QString &text) {
        auto *label = new QLabel(text);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        QFont f = vw::theme().theme().titleMedium.font();
        f.setBold(true);
        label->setFont(f);
        label->setMinimumWidth(40);
        return label;
    };
    if (!m_controller.isOldTrips()) {
        const DocStatuses status = m_controller.flow.status.value();
        if (status == DocStatuses::closed && m_controller.flow.needsSave()) {
            row->addWidget(new vw::AppButton(vw::ButtonSetup{.text = QStringLiteral("ЗАКРЫТЬ"),
                                                             .backgroundColor = QColor(Qt::red),
                                                             .onPressedAsync = [c] { return c->onSaveStatusTap(); }}));
        }
        // needsSave makes the two buttons exclude each other: a closed status still to be saved
        // gives the red one above, and a closed one with nothing to save gives this one, for an
        // administrator and before the lock dates take effect.
        if (!m_controller.locked() && m_controller.isAdmin() && status == DocStatuses::closed
            && !m_controller.flow.needsSave()) {
            row->addWidget(new vw::AppButton(vw::ButtonSetup{.text = QStringLiteral("Изменить статус"),
                                                             .onPressedAsync = [c] { return c->onStatusChange(); }}));
        }
        if (m_controller.isAdmin()) {
            auto *card = new QLabel(m_controller.idCardText());
            card->setTextInteractionFlags(Qt::TextSelectableByMouse);
            card->setStyleSheet(
                QStringLiteral("QLabel { background: #9E9E9E; color: white; padding: 2px 6px; border-radius: 4px; }"));
            row->addWidget(card);
        }
    }
    auto *title = bold(m_controller.title());
    title->setWordWrap(true);
    // Replaces the minimum of 40 set by bold(). Measured in the label's bold font, it leaves room
    // for a whole date such as 01.02.2024 on one line when the title wraps.
    title->setMinimumWidth(title->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000 ")));
    row->addWidget(title, 1);
    m_holder->addWidget(bar);
    // The links to the two journals under the header, so that a narrow window keeps them whole.
    auto *links = new QWidget;
    // From here row means the layout of the links; the stretch in front pushes them to the right
    // edge.
    row = new QHBoxLayout(links);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    row->addWidget(new vw::AppButton(vw::ButtonSetup{.onPressed = [c] { c->toInmoveTap(); },
                                                     .text = QStringLiteral("Внутренние перемещения"),
                                                     .prefixIcon = vw::Icon::ArrowUpward,
                                                     .textButton = true}));
    row->addWidget(new vw::AppButton(vw::ButtonSetup{.onPressed = [c] { c->toProdIncomeTap(); },
                                                     .text = QStringLiteral("Приходы из подработки"),
                                                     .prefixIcon = vw::Icon::ArrowUpward,
                                                     .textButton = true}));
    m_holder->addWidget(links);
}

} // namespace vm
