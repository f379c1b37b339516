/*
 * Draws the feed tables of a journal from the row lists kept by AppDocsFeedController. build()
 * makes one table for each section the controller reports, fills it, and subscribes to the
 * matching list so that a change redraws that table's rows as a whole. Taps go the other way,
 * through the callbacks the controller has put into each FeedRow. Teardown has an order to keep:
 * subscriptions, then tables, then the table controllers they draw from.
 */
#include "ui/widget/docs_feed/app_docs_feed_column.h"

#include "domain/store/wp_store/wp_store.h"
#include "ui/widget/app_table/app_table_variant.h"
#include "ui/widget/dialogs/reverse_weighing_dialog.h"
#include "utils/services.h"
#include "vorn_widgets/theme/app_theme.h"
#include "vorn_widgets/widgets/app_table/app_table.h"
#include "vorn_widgets/widgets/app_table/app_table_controller.h"
#include "vorn_widgets/widgets/app_table/table_header.h"
#include "vorn_widgets/widgets/divider.h"
#include "vorn_widgets/widgets/layout_options.h"

#include <QPointer>
#include <QVBoxLayout>

namespace vm {

namespace {

using Section = AppDocsFeedController::Section;

// All arguments are copied into the frame, so the caller's lambda may vanish during the wait. If
// the column is already gone, over is null and the dialog opens without a parent window; the
// services must still exist.
QCoro::Task<std::optional<ReverseWeighingResult>> openDialog(Services *services, QPointer<QWidget> over,
                                                             ReverseWeighingSetup setup)
{
    co_return co_await ReverseWeighingDialog::show(std::move(setup), *services, over ? over->window() : nullptr);
}

// There is no default label, so compilers that check switches over enums can point out a new
// FeedIcon left out here. The final return covers values outside the enum.
vw::Icon iconOf(FeedIcon icon)
{
    switch (icon) {
    case FeedIcon::none: return vw::Icon::None;
    case FeedIcon::clear: return vw::Icon::Clear;
    case FeedIcon::add: return vw::Icon::Add;
    case FeedIcon::truck: return vw::Icon::Truck;
    }
    return vw::Icon::None;
}

// Runs for the first fill and again for each change of a list. The theme colour is read on every
// run, so rows made earlier keep the old colour until their list changes.
std::vector<vw::TableRow> tableRows(const std::vector<FeedRow> &rows)
{
    // The theme's data is read only once it is initialised; before that, plain blue stands in.
    const bool themed = vw::NorvTheme::instance().isInitialized();
    const QColor primary = themed ? vw::NorvTheme::instance().data().primaryColor() : QColor(Qt::blue);
    const QColor lightGrey(0xBD, 0xBD, 0xBD);
    std::vector<vw::TableRow> out;
    out.reserve(rows.size());
    for (const FeedRow &r : rows) {
        std::optional<QColor> color;   // none: the table draws no sign
        // Add gets the primary colour, while the clear and truck signs are light grey.
        if (r.icon != FeedIcon::none)
            color = r.icon == FeedIcon::add ? primary : lightGrey;
        out.push_back(vw::TableRow::fromLabels(
            r.labels, {.actionIcon = iconOf(r.icon),
                       .actionIconColor = color,
                       .onActionTap = r.onAction,
                       .onRowTap = r.onTap,
                       .selected = r.selected}));
    }
    return out;
}

// With no WpStore the lists are left empty, which the controller accepts: its follow() skips null
// sources.
SessionLists sessionOf(Services &services)
{
    if (WpStore *store = services.find<WpStore>())
        return SessionLists::of(*store);
    return {};
}

} // namespace

AppDocsFeedColumn::AppDocsFeedColumn(AppDocsFeedController::Setup setup, Services &services, QWidget *parent)
    : QWidget(parent)
{
    // The opener is copied by the controller's tap coroutine and may be called after this column
    // is deleted, so it holds a QPointer and not this.
    QPointer<QWidget> self(this);
    Services *s = &services;
    m_controller = std::make_unique<AppDocsFeedController>(
        sessionOf(services), std::move(setup),
        [s, self](ReverseWeighingSetup dialog) { return openDialog(s, self, std::move(dialog)); });
    build(services);
}

AppDocsFeedColumn::AppDocsFeedColumn(std::unique_ptr<AppDocsFeedController> controller, Services &services,
                                     QWidget *parent)
    : QWidget(parent), m_controller(std::move(controller))
{
    build(services);
}

AppDocsFeedColumn::~AppDocsFeedColumn()
{
    // The tables draw from the table controllers this column owns: they go first.
    m_subscriptions.clear();
    // As children of this widget the tables would otherwise be deleted by the base destructor,
    // which runs after m_tableControllers is already destroyed. Deleting a child also detaches it
    // from its parent, so it is not deleted twice.
    for (auto &[section, table] : m_tables)
        delete table;
}

// Null for a section this column does not show.
vw::AppTable *AppDocsFeedColumn::table(Section section) const
{
    const auto it = m_tables.find(section);
    return it == m_tables.end() ? nullptr : it->second;
}

void AppDocsFeedColumn::build(Services &services)
{
    vw::setFlex(this, 2);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const std::vector<Section> sections = m_controller->sections();
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const Section section = sections[i];
        if (i > 0)
            column->addWidget(vw::makeDivider());
        const FeedSectionHead head = AppDocsFeedController::head(section);
        std::vector<vw::TableColumn> leaves;
        for (const FeedColumn &c : head.columns)
            leaves.push_back(vw::TableColumn::expanded({.flex = c.flex, .label = c.name}));
        // The leaf columns hang under one group column, giving a header of two levels: for reverse
        // weighing, the group title sits above a document column of flex 1 and a transport column
        // of flex 5.
        std::vector<vw::TableColumn> columns{vw::TableColumn::expanded({.children = leaves, .label = head.group})};
        auto controller = std::make_unique<vw::AppTableController>();
        auto *table = new vw::AppTable(appTableSub(services, std::move(columns), controller.get(),
                                                   {.actionColumn = true,
                                                    .contentPadding = QMargins(0, 10, 0, 10),
                                                    .expanded = true}));
        // The name ends in the enum's number, so reordering Section renames the tables.
        table->setObjectName(QStringLiteral("vm.docsFeed.%1").arg(int(section)));
        // The column takes its share of the row, but never so little that a
        // title is cut: the journal beside it gives way instead.
        table->header()->setKeepTitlesWhole(true);
        column->addWidget(table, 1);
        m_tables[section] = table;

        // Each Section needs a case here, because rows is dereferenced right after the switch.
        ObsList<FeedRow> *rows = nullptr;
        switch (section) {
        case Section::prodOrders: rows = &m_controller->prodOrderRows; break;
        case Section::drivers: rows = &m_controller->driverRows; break;
        case Section::dreestrItems: rows = &m_controller->dreestrItemRows; break;
        case Section::reverseWeighing: rows = &m_controller->reverseWeighingRows; break;
        }
        // The bare pointer stays good after the unique_ptr moves into m_tableControllers, since
        // the object itself does not move.
        vw::AppTableController *tc = controller.get();
        tc->setRows(tableRows(rows->value()));
        m_subscriptions.push_back(rows->subscribe([tc](const std::vector<FeedRow> &r) { tc->setRows(tableRows(r)); }));
        m_tableControllers.push_back(std::move(controller));
    }
    if (sections.empty())
        column->addStretch(1);
}

} // namespace vm
