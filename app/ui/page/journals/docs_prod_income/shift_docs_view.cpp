/*
 * Builds the screen of one shift journal's documents: a toolbar, a shift banner, and under them a
 * column of filters beside the table. Widgets pass taps to the controller, which holds the rows
 * and the picks; the view answers its observables by building the toolbar or the table anew. Both
 * stand in holder layouts, so a rebuilt part returns to the same place. The controller is held by
 * reference and by raw pointers in the button handlers, so it has to outlive the view.
 * Kind::kProdOrders picks what differs between the two journals.
 */
#include "ui/page/journals/docs_prod_income/shift_docs_view.h"

#include "domain/store/settings/settings_store.h"
#include "ui/l18n/app_localization.h"
#include "ui/page/journals/journal/journal_widgets.h"
#include "ui/widget/app_docs_status_panel.h"
#include "ui/widget/app_table/app_table_variant.h"
#include "ui/widget/app_wshift_alert.h"
#include "ui/widget/dialogs/app_alert_dialog.h"
#include "ui/widget/docs_feed/app_docs_feed_column.h"
#include "utils/services.h"
#include "vorn_widgets/theme/app_theme.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/divider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vm {

namespace {

void clearShiftHolder(QVBoxLayout *layout)
{
    // takeAt(0) hands the item over to the caller and moves the rest down, so index 0 is right
    // until the layout is empty and gives null.
    while (QLayoutItem *item = layout->takeAt(0)) {
        // The layout item does not own its widget, so the two are freed apart. The widget goes
        // through the event loop: if its own handler led here, it lives until that handler
        // returns. A nested layout has no widget to give, which is why rebuildToolbar adds its
        // whole content as one bar widget.
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
}

// Each journal has its own switch for turning pages off, while the page size and the automatic
// size are shared by both.
template <typename Kind>
bool pagingOff(const DocsSettingsModel &docs)
{
    return Kind::kProdOrders ? docs.pILTablePerPageDisabled : docs.iLTablePerPageDisabled;
}

} // namespace

template <typename Kind>
ShiftDocsView<Kind>::ShiftDocsView(ShiftDocsController<Kind> &controller, Services &services, SessionLists session,
                                   QWidget *parent)
    : QWidget(parent), m_controller(controller), m_services(services)
{
    setObjectName(Kind::kProdOrders ? QStringLiteral("vm.docsProdIncome") : QStringLiteral("vm.docsInmove"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);
    m_toolbarHolder = new QVBoxLayout;
    layout->addLayout(m_toolbarHolder);
    // Nothing while the journal is of the current shift; it follows the server time.
    auto *wshift = new AppWshiftAlert(controller.wshiftAlert());
    wshift->setObjectName(QStringLiteral("vm.shiftDocsWshiftAlert"));
    layout->addWidget(wshift);

    auto *c = &controller;
    // For movements the production order fields keep their defaults, as the branch below is not
    // compiled for that kind.
    AppDocsFeedController::Setup feed;
    if constexpr (Kind::kProdOrders) {
        feed.prodOrderList = &controller.prodOrderList;
        feed.selectedProdOrder = &controller.selectedProdOrder();
        feed.onProdOrderTap = [c](std::optional<ProdOrderModel> order) { c->onProdOrderTap(order); };
    }
    // The registry list belongs to the links, not to the controller, and is null where the links
    // brought none.
    feed.dreestrItemsList = controller.dreestrItems();
    feed.selectedDreestrItem = &controller.selectedDreestrItem;
    feed.onDreestrItemTap = [c](std::optional<DreestrInmoveItemInfo> item) { c->onDreestrInmoveItemTap(item); };
    auto feedController =
        std::make_unique<AppDocsFeedController>(session, std::move(feed), AppDocsFeedController::ReverseWeighingOpener{});
    auto *body = new QHBoxLayout;
    body->setSpacing(0);
    // The stretch factors 2 here and 9 for the table share the width in elevenths: of 1100 spare
    // pixels about 200 go to the filters and 900 to the table.
    body->addWidget(new AppDocsFeedColumn(std::move(feedController), services), 2);
    body->addWidget(vw::makeDivider(Qt::Vertical, vw::theme().tableDividerColor()));
    auto *tableBox = new QWidget;
    m_tableHolder = new QVBoxLayout(tableBox);
    m_tableHolder->setContentsMargins(0, 0, 0, 0);
    body->addWidget(tableBox, 9);
    layout->addLayout(body, 1);

    // Takes any arguments, because the observables pass their new value while the paging signal
    // passes nothing.
    const auto table = [this](auto &&...) { rebuildTable(); };
    m_subscriptions.push_back(controller.sortColumnMemory().subscribe(table));
    m_subscriptions.push_back(controller.table.docNumOrIdSwitch.subscribe(table));
    // The add button's enabled state is read once, when the toolbar is built, so a new pick has to
    // build it again.
    m_subscriptions.push_back(controller.selectedProdOrder().subscribe([this](auto &&) { rebuildToolbar(); }));
    // The ids badge, the title and the lock are plain values copied at build time; without this
    // they would stay as they were before the stored journal was read.
    m_subscriptions.push_back(controller.ireestrRead.subscribe([this](auto &&) { rebuildToolbar(); }));
    if (SettingsStore *settings = services.find<SettingsStore>())
        m_subscriptions.push_back(settings->tablePagingChanged.subscribe(table));
    m_subscriptions.push_back(journal::alertOnActionError(this, controller.actionError));
    rebuildToolbar();
    rebuildTable();
}

// m_subscriptions is the last member, so it is destroyed first and no observable can call a
// rebuild on a half-destroyed view.
template <typename Kind>
ShiftDocsView<Kind>::~ShiftDocsView() = default;

template <typename Kind>
void ShiftDocsView<Kind>::rebuildToolbar()
{
    clearShiftHolder(m_toolbarHolder);
    auto *bar = new QWidget;
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto *c = &m_controller;
    row->addWidget(new vw::AppButton(vw::ButtonSetup{.onPressed = [c] { c->toShiftJournal(); },
                                                     .text = QStringLiteral("В журнал"),
                                                     .prefixIcon = vw::Icon::ArrowBack,
                                                     .textButton = true}));
    if (m_controller.hasShiftJournal()) {
        const std::vector<DocStatuses> list = m_controller.statusList();
        // The status and the blocked statuses go in as pointers to the controller's observables,
        // while the lock and the list are copies that change with the next rebuild.
        auto *panel = new AppDocsStatusPanel({.blockedStatuses = &m_controller.disabledStatuses,
                                              .locked = m_controller.locked(),
                                              .status = &m_controller.ireestrStatus,
                                              .statusList = QList<DocStatuses>(list.begin(), list.end())});
        panel->setObjectName(QStringLiteral("vm.shiftDocsStatus"));
        row->addWidget(panel);
    }
    // The number badge stands over the title: beside it the narrow window
    // squeezed the badge until its local number was cut.
    auto *heading = new QVBoxLayout;
    heading->setContentsMargins(0, 0, 0, 0);
    heading->setSpacing(2);
    // The old trips entry is also a shift journal for hasShiftJournal (its record has id -1), so
    // it needs a test of its own to stay without a badge.
    if (m_controller.isAdmin() && m_controller.hasShiftJournal() && !m_controller.isOldTrips()) {
        auto *ids = new QLabel(m_controller.idsText());
        ids->setObjectName(QStringLiteral("vm.shiftDocsIds"));
        ids->setTextInteractionFlags(Qt::TextSelectableByMouse);
        ids->setContentsMargins(6, 2, 6, 2);
        ids->setStyleSheet(QStringLiteral("QLabel { background: #9E9E9E; color: white; border-radius: 4px; }"));
        // A fixed policy holds the badge at the size of its text, so the layout neither stretches
        // nor cuts it.
        ids->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        heading->addWidget(ids, 0, Qt::AlignLeft);
    }
    auto *title = new QLabel(m_controller.title());
    title->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Wrapping lets a long title grow in height instead of forcing the row wider.
    title->setWordWrap(true);
    QFont f = vw::theme().theme().titleMedium.font();
    f.setBold(true);
    title->setFont(f);
    heading->addWidget(title);
    // The heading takes the spare width, which keeps the add button at the right edge.
    row->addLayout(heading, 1);
    // A read-only journal has no add button at all; addEnabled merely disables the one that is
    // shown.
    if (!m_controller.readonly()) {
        row->addWidget(new vw::AppButton(vw::ButtonSetup{.text = l10n::text(l10n::key::buttons_add),
                                                         .enabled = m_controller.addEnabled(),
                                                         .onPressedAsync = [c] { return c->onCreateDocumentTap(); },
                                                         .prefixIcon = vw::Icon::Add}));
    }
    m_toolbarHolder->addWidget(bar);
}

template <typename Kind>
void ShiftDocsView<Kind>::rebuildTable()
{
    // Null on the first build. Later the old table leaves the layout at once, since deleteLater
    // keeps it alive until the event loop runs and it would share the space with the new one.
    if (m_table) {
        m_tableHolder->removeWidget(m_table);
        m_table->deleteLater();
    }
    const SettingsStore *settings = m_services.find<SettingsStore>();
    const DocsSettingsModel docs = settings ? settings->docs() : DocsSettingsModel();
    const bool off = pagingOff<Kind>(docs);
    auto *c = &m_controller;
    std::shared_ptr<SettingsStore> store = m_services.shared<SettingsStore>();
    // Holds the store by shared pointer, as the menu can be used long after this method returns.
    // It inverts the value stored at the time of the tap, not the one the table was built with.
    const auto invert = [store] {
        if (!store)
            return;
        // Only this journal's switch is filled in, so the twin's paging is not part of the change.
        // The table is rebuilt through tablePagingChanged, not from here.
        DocsSettingsModel::Changes change;
        if constexpr (Kind::kProdOrders)
            change.pILTablePerPageDisabled = !store->docs().pILTablePerPageDisabled;
        else
            change.iLTablePerPageDisabled = !store->docs().iLTablePerPageDisabled;
        store->setDocs(change);
    };
    const int weights = 6;   // gross, tare and net are cells 7 to 9
    // The sums line asks for the table through this guarded pointer at call time: m_table does not
    // yet point to the new table while that is being constructed, and a destroyed view gives null
    // instead of a dangling pointer.
    QPointer<ShiftDocsView> self(this);
    // The paging switch overrides both size settings: with a page size of 20, paging off gives no
    // limit and no automatic size, paging on gives 20. Table state kept in the controller outlasts
    // the rebuild, as the new table gets the same one.
    m_table = new vw::AppTable(vw::AppTableSetup{
        .columns = journal::withCellMinimums(m_controller.columns()),
        .controller = &m_controller.table.controller,
        .actionColumn = true,
        .numberColumn = true,
        .filtered = true,
        .isEndDivider = true,
        .summLineBuilder = [self](const std::vector<double> &sums) -> QWidget * {
            return journal::summaryLine([self]() -> vw::AppTable * { return self ? self->table() : nullptr; }, sums,
                                        weights, Kind::kProdOrders ? QStringLiteral("vm.docsProdIncome")
                                                                   : QStringLiteral("vm.docsInmove"));
        },
        .actions = {journal::tableOptionsMenu(off, invert, &m_controller.table.docNumOrIdSwitch,
                                              [c](int v) { c->onDocNumOrIdSwitchTap(v); })},
        .maxRowsPerPage = off ? std::nullopt : std::optional<int>(docs.maxRowsPerPage),
        .isAutomaticMaxRowsPerPage = !off && docs.autoMaxRowsPerPage,
        .profile = appTableProfile(m_services),
        .horizontalScroll = true,
    });
    m_table->setObjectName(Kind::kProdOrders ? QStringLiteral("vm.docsProdIncomeTable") : QStringLiteral("vm.docsInmoveTable"));
    m_tableHolder->addWidget(m_table);
}

// The member definitions live in this source, and the header declares both instances extern; a
// further kind needs a line in each place.
template class ShiftDocsView<ProdIncomeJournal>;
template class ShiftDocsView<InmoveJournal>;

} // namespace vm
