/*
 * Builds the viewers' widgets over their controllers and registers them as browser sections and
 * routed pages. ViewerTableHost holds one AppTable and replaces it when the paging settings change
 * or when a view sees its sort key or column switch change, because columns and paging are handed
 * over only when a table is created. In a section the view owns its controller; on a routed page
 * it borrows the list of the page controller. Views with a host end their subscriptions first,
 * then delete the host, and only then close a controller they own.
 */
#include "ui/page/viewers/viewer_views.h"

#include "domain/store/settings/settings_store.h"
#include "domain/store/store_tasks.h"
#include "domain/store/wp_store/wp_store.h"
#include "ui/l18n/app_localization.h"
#include "ui/page/browser_core/browser_page_controller.h"
#include "ui/page/browser_core/browser_sections.h"
#include "ui/router/navigator.h"
#include "ui/widget/app_button_tr.h"
#include "ui/widget/app_table/app_table_variant.h"
#include "ui/widget/modal_wrapper.h"
#include "ui/widget/styled_label.h"
#include "ui/widget/sync_row/sync_row_components.h"
#include "utils/services.h"
#include "vorn_widgets/core/follow.h"
#include "vorn_widgets/theme/app_theme.h"
#include "vorn_widgets/utils/tr.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_content.h"
#include "vorn_widgets/widgets/app_popup_menu.h"
#include "vorn_widgets/widgets/app_switcher.h"
#include "vorn_widgets/widgets/app_table/app_table.h"
#include "vorn_widgets/widgets/app_table/table_body.h"
#include "vorn_widgets/widgets/dialogs/app_dialog.h"
#include "vorn_widgets/widgets/divider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace vm {

namespace {

using namespace vw;

// The pixmap is rendered at the label's device pixel ratio, so the icon stays sharp on scaled
// screens. The colour is painted into it, so a different colour needs a new label.
QLabel *iconLabel(Icon icon, const QColor &color, int size = 20)
{
    auto *label = new QLabel;
    label->setPixmap(iconPixmap(icon, color, size, label->devicePixelRatioF()));
    label->setFixedSize(size, size);
    return label;
}

TextStyle redOf(const TextStyle &style)
{
    return style.withColor(QColor(Qt::red));
}

// The table's rows-per-page settings of the document settings.
std::pair<std::optional<int>, bool> pagingOf(Services *services)
{
    // No container or no settings store gives no fixed row count with automatic paging on. A
    // stored count of 0 or less also means no fixed count, but keeps the stored automatic flag: 25
    // gives {25, flag}, 0 gives {nullopt, flag}.
    const SettingsStore *settings = services ? services->find<SettingsStore>() : nullptr;
    if (!settings)
        return {std::nullopt, true};
    const DocsSettingsModel &docs = settings->docs();
    return {docs.maxRowsPerPage > 0 ? std::optional<int>(docs.maxRowsPerPage) : std::nullopt, docs.autoMaxRowsPerPage};
}

// The header and paddings around a collection table's rows.
constexpr int kCollectionTableChrome = 76;

// A widget owning the controller of a table shown inside a row's expansion.
class SubTableHolder final : public QWidget {
public:
    // The table goes before the controller it draws from.
    ~SubTableHolder() override { qDeleteAll(findChildren<QWidget *>(Qt::FindDirectChildrenOnly)); }
    // Members are destroyed before the QWidget base deletes its children, so without the
    // destructor above the table would outlive this controller for a moment.
    vw::AppTableController controller;
};

// The menu of a list's more actions: one switch between two columns.
QWidget *switchMenu(Obs<int> *value, std::array<QString, 2> labels, std::array<qreal, 2> widths,
                    std::function<void(int)> onChanged)
{
    // The switcher comes from a function that holds copies of the labels, widths and handler.
    // `value` stays a raw pointer, so the observable must outlive the menu.
    auto *menu = new AppPopupMenu(
        {PopupEntry::group(QStringLiteral("Переключить столбцы:"),
                           {PopupEntry::control([value, labels, widths, onChanged] {
                               return new AppSwitcher(AppSwitcher::Setup{
                                   .value = value, .labels = labels, .widths = widths, .onChanged = onChanged});
                           })})},
        320, QStringLiteral("Доп. действия"));
    menu->setObjectName(QStringLiteral("vm.viewerSwitchMenu"));
    return menu;
}

// Takes its arguments by value because it runs detached: they live in the coroutine's frame while
// the dialog is open, long after the caller has returned.
QCoro::Task<> showSheet(InfoSheet sheet, QPointer<QWidget> over)
{
    // The close button has to exist before the dialog that receives it as an action, so its
    // handler reaches the dialog through this shared slot, which is filled once the dialog is
    // made. The inner QPointer turns null when the dialog is destroyed, and a press after that
    // does nothing.
    auto slot = std::make_shared<QPointer<AppDialog>>();
    auto *close = new AppButton(ButtonSetup{.onPressed =
                                                [slot] {
                                                    if (*slot)
                                                        (*slot)->close();
                                                },
                                            .text = tr(QStringLiteral("CLOSE"), QStringLiteral("ЗАКРЫТЬ")),
                                            .textButton = true});
    close->setObjectName(QStringLiteral("vm.infoClose"));
    auto *body = infoLinesView(sheet.lines);
    body->setObjectName(QStringLiteral("vm.infoLines"));
    // Wide enough that a name rarely wraps, narrow enough for the 640-wide window.
    body->setMinimumWidth(440);
    auto *dialog = new AppDialog({.title = sheet.title, .children = {body}, .actions = {close}, .buildVersionShow = true});
    dialog->setObjectName(QStringLiteral("vm.infoDialog"));
    *slot = dialog;
    co_await dialog->show(over.data());
}

} // namespace

// A group is laid out by calling this function again for its children with `topLevel` false, which
// narrows the spacing from 6 to 2 and leaves out the dividers. Groups may therefore nest to any
// depth, while only the outermost lines are separated. The returned widget has no parent; the
// caller must place it in a layout or a dialog.
QWidget *infoLinesView(const std::vector<InfoLine> &lines, bool topLevel)
{
    const AppThemeI &t = theme();
    const TextStyle label = t.getCaptionTextStyle();
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(topLevel ? 6 : 2);
    for (const InfoLine &line : lines) {
        // The not-found mark has no label of its own, so it skips the row of label and value and
        // stands alone in the column.
        if (line.kind == InfoLine::Kind::NotFound) {
            layout->addWidget(styledLabel(line.text, [label](const AppThemeI &) { return redOf(label); }));
        } else {
            auto *row = new QWidget;
            auto *rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(0, 0, 0, 0);
            rowLayout->setSpacing(8);
            rowLayout->addWidget(styledLabel(line.label, [](const AppThemeI &th) { return th.getCaptionTextStyle(); }),
                                 0, Qt::AlignTop);
            switch (line.kind) {
            case InfoLine::Kind::Text: {
                const bool red = line.red;
                auto *text = styledLabel(
                    line.text, [red](const AppThemeI &th) { return red ? redOf(th.theme().titleMedium) : th.theme().titleMedium; },
                    true);
                text->setWordWrap(true);
                rowLayout->addWidget(text, 1);
                break;
            }
            case InfoLine::Kind::Tick: rowLayout->addWidget(iconLabel(Icon::Check, t.goodColor())); break;
            case InfoLine::Kind::Group: rowLayout->addWidget(infoLinesView(line.children, false), 1); break;
            case InfoLine::Kind::Nothing:
            case InfoLine::Kind::NotFound: break;
            }
            // Text and Group values already take the free width through their stretch of 1. The
            // other kinds need this spacer, or the label and the tick would spread across the row.
            if (line.kind != InfoLine::Kind::Text && line.kind != InfoLine::Kind::Group)
                rowLayout->addStretch(1);
            layout->addWidget(row);
        }
        if (topLevel)
            layout->addWidget(makeDivider(Qt::Horizontal, t.greyTextColor()));
    }
    return column;
}

// Returns without waiting for the dialog to close. Nothing is reported back, so a caller cannot
// tell from here when the sheet is gone.
void showInfoSheet(InfoSheet sheet, QWidget *over)
{
    runDetached(showSheet(std::move(sheet), QPointer<QWidget>(over)));
}

// Each rebuild() replaces the table, so fetch this pointer again after a change of paging, sort
// key or columns instead of keeping it.
vw::AppTable *ViewerTableHost::table() const
{
    return m_table;
}

ViewerTableHost::ViewerTableHost(Setup setup, QWidget *parent) : QWidget(parent), m_setup(std::move(setup))
{
    // The layout must be installed before the first rebuild(), which adds the new table through
    // layout().
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The rows-per-page values are read only in rebuild(), so a change of the settings reaches the
    // screen by building a new table. Without a settings store there is nothing to follow, and the
    // defaults of pagingOf() stay.
    if (SettingsStore *settings = m_setup.services ? m_setup.services->find<SettingsStore>() : nullptr)
        m_subscriptions.push_back(settings->tablePagingChanged.subscribe([this] { rebuild(); }));
    rebuild();
}

// Makes a new table over the same controller, so the rows survive while the header, actions and
// paging are read afresh.
void ViewerTableHost::rebuild()
{
    // Deletion is deferred because the call may come from the old table itself: a tap on a
    // sortable header changes the sort key, whose subscription leads here while the header's
    // handler is still running. Deleting the table at once would destroy the code's own caller.
    if (m_table)
        m_table->deleteLater();
    const auto [rows, automatic] = pagingOf(m_setup.services);
    // `columns` and `actions` are functions called on each rebuild. The columns carry the sort
    // icons for the current key, so a stored list would show a stale direction. `actions` must
    // return new widgets each time, since the earlier ones were handed to the table now being
    // deleted.
    AppTableSetup setup{.columns = m_setup.columns(),
                        .controller = m_setup.controller,
                        .actionColumn = m_setup.actionColumn,
                        .numberColumn = false,
                        .filtered = true,
                        .expanded = true,
                        .isEndDivider = true,
                        .actions = m_setup.actions ? m_setup.actions() : std::vector<QWidget *>{},
                        .maxRowsPerPage = rows,
                        .isAutomaticMaxRowsPerPage = automatic};
    if (m_setup.services) {
        setup.profile = appTableProfile(*m_setup.services);
        // The wheel function is moved out first because assigning the kit profile replaces the
        // whole profile, including this field.
        if (m_setup.kitTable) {
            // The kit's variant: its own texts, with the settings' wheel paging.
            std::function<WheelPaging()> wheel = setup.profile.wheel;
            setup.profile = TableProfile::kit();
            setup.profile.wheel = std::move(wheel);
        }
    }
    m_table = new AppTable(std::move(setup));
    m_table->setObjectName(QStringLiteral("vm.viewerTable"));
    layout()->addWidget(m_table);
}

// Joins the controller and the view in both directions: the controller opens information dialogs
// through `showInfo`, and a new sort key makes the host rebuild so that the header icons follow
// it. The callbacks hold plain pointers to the view and the controller, which is why the
// destructor must undo them in its own order.
SortedViewerView::SortedViewerView(std::unique_ptr<SortedViewer> controller, Services &services, QWidget *parent)
    : QWidget(parent), m_controller(std::move(controller))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    SortedViewer *c = m_controller.get();
    c->showInfo = [this](InfoSheet sheet) { showInfoSheet(std::move(sheet), this); };
    m_host = new ViewerTableHost({.services = &services,
                                  .controller = &c->table(),
                                  .columns = [c] { return c->tableColumns(); },
                                  .kitTable = c->kitTable()});
    layout->addWidget(m_host);
    m_sortKey = c->sortKey().subscribe([this](int) { m_host->rebuild(); });
}

// The subscription goes first, since its handler calls into the host. The host is deleted by hand
// because, as a child widget, it would otherwise be deleted by ~QWidget, after the m_controller
// member is already destroyed. `showInfo` is emptied because it captures this view, so close() can
// no longer open a dialog over it.
SortedViewerView::~SortedViewerView()
{
    m_sortKey.reset();
    delete m_host;   // before the controller it draws from
    m_controller->showInfo = {};
    m_controller->close();
}

// Works with an owned or a borrowed controller. `owned` is either the same object as `controller`
// or null; when it is null, the caller must keep the controller alive for as long as the view is
// in use.
StockBalanceView::StockBalanceView(StockBalanceController &controller, Services &services,
                                   std::unique_ptr<StockBalanceController> owned, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_owned(std::move(owned))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *sync = stockBalanceSyncRow(services);
    layout->addWidget(sync);
    StockBalanceController *c = &controller;
    Services *s = &services;
    // Returns a function that makes the button, not the button itself. It keeps a copy of the row,
    // so a press reports the row the button was made for even if the controller has regrouped its
    // list since. The same function serves the main rows and the cell rows of an expansion.
    const auto selectButton = [c](const StockRemainderModel &row) -> CellControl {
        return [c, row]() -> QWidget * {
            auto *button = new AppButton(ButtonSetup{.onPressed = [c, row] { c->onItemSelected(row); },
                                                     .backgroundColor = theme().primaryColor(),
                                                     .isMaxDence = true,
                                                     .prefixIcon = Icon::Check});
            button->setObjectName(QStringLiteral("vm.stockPick"));
            return button;
        };
    };
    controller.setCellControls(
        {.selectButton = selectButton,
         .marker = [](bool green) -> CellControl {
             return [green]() -> QWidget * {
                 // A marker that is not green is transparent instead of absent, so it keeps its 20
                 // by 20 place and the rows stay aligned.
                 QLabel *marker = iconLabel(Icon::DoubleArrowDown, green ? theme().goodColor() : QColor(Qt::transparent));
                 marker->setObjectName(QStringLiteral("vm.stockMarker"));
                 return marker;
             };
         },
         .expansion = [c, s, selectButton](const StockGroup &group) -> QWidget * {
             // Each expansion gets a table and a table controller of its own, both held by this
             // widget, so several groups can be open at once without sharing rows.
             auto *holder = new SubTableHolder;
             auto *column = new QVBoxLayout(holder);
             column->setContentsMargins(40, 4, 8, 8);
             if (const std::optional<QString> caption = c->outsideCellsCaption(group))
                 column->addWidget(styledLabel(*caption, captionStyle));
             // The select column exists only in picker mode, and the rows below add their button
             // under the same condition. Both must change together: a picker row has three
             // elements (button, cell, remainder), any other row two. The remainder is rounded for
             // display only, so 12.5 shows as "13".
             std::vector<TableColumn> columns;
             if (c->isPicker())
                 columns.push_back(TableColumn::sized(70, {.label = QString()}));
             columns.push_back(TableColumn::sized(200, {.label = QStringLiteral("Ячейка")}));
             columns.push_back(TableColumn::expanded({.label = QStringLiteral("Остаток")}));
             std::vector<TableRow> rows;
             for (const StockRemainderModel &r : c->subRows(group)) {
                 TableRow row;
                 if (c->isPicker())
                     row.elements.push_back({selectButton(r), QString()});
                 row.elements.push_back(TableCell::label(c->cellNumber(r)));
                 row.elements.push_back(TableCell::label(cell_text::rounded(r.value)));
                 rows.push_back(std::move(row));
             }
             column->addWidget(new AppTable(appTableSub(*s, std::move(columns), &holder->controller, {.expanded = true})));
             holder->controller.setRows(std::move(rows));
             return holder;
         }});
    m_host = new ViewerTableHost(
        {.services = &services,
         .controller = &controller.table(),
         .columns = [c] { return c->tableColumns(); },
         .actions = [c] {
             return std::vector<QWidget *>{switchMenu(&c->materialOrCropSwitch,
                                                      {QStringLiteral("Материал"), QStringLiteral("Культура")},
                                                      {0.5, 0.5}, [c](int) { c->onMaterialOrCropSwitchTap(); })};
         }});
    layout->addWidget(m_host, 1);
    // The sort icons and the choice between material and crop both come from tableColumns(), which
    // the host reads only in rebuild(). Either change therefore needs a new table.
    m_subscriptions.push_back(controller.sortKey().subscribe([this](int) { m_host->rebuild(); }));
    m_subscriptions.push_back(controller.materialOrCropSwitch.subscribe([this](int) { m_host->rebuild(); }));
}

StockBalanceView::~StockBalanceView()
{
    // A picker's controller may already be gone (its route closed before the
    // view's deferred deletion): only an owned one is touched.
    m_subscriptions.clear();
    delete m_host;
    // A null m_owned means the list was borrowed, and closing it is left to the page controller
    // that owns it.
    if (m_owned) {
        m_owned->setCellControls({});
        m_owned->close();
    }
}

// Follows the same rule of ownership as StockBalanceView: a null `owned` means that the caller
// keeps the controller alive.
BoxListView::BoxListView(BoxListController &controller, Services &services, std::unique_ptr<BoxListController> owned,
                         QWidget *parent)
    : QWidget(parent), m_controller(controller), m_owned(std::move(owned))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(boxesSyncRow(services));
    // The colours are passed as plain values, so the controller can mark selected rows without
    // reaching for the theme.
    controller.setSelectionColors(theme().primaryColor(), theme().tableDividerColor());
    BoxListController *c = &controller;
    // `actionColumn` is a plain value, so whether the list is selectable is settled here for the
    // host's whole life. The columns and actions are functions and are asked again on each
    // rebuild.
    m_host = new ViewerTableHost(
        {.services = &services,
         .controller = &controller.table(),
         .columns = [c] { return c->tableColumns(); },
         .actionColumn = controller.isSelectable(),
         .actions = [c] {
             return std::vector<QWidget *>{switchMenu(&c->lotOrAgnSwitch,
                                                      {QStringLiteral("Лот"), QStringLiteral("Принадлежность")},
                                                      {0.2, 0.65}, [c](int v) { c->onLotOrAgnSwitchTap(v); })};
         }});
    layout->addWidget(m_host, 1);
    // The switch's column list replaces the table's.
    m_switch = controller.lotOrAgnSwitch.subscribe([this](int) { m_host->rebuild(); });
}

// The subscription must end before the host is deleted, or a late change of the switch would call
// rebuild() on a destroyed widget. An owned controller is closed last, when no table draws from it
// any more.
BoxListView::~BoxListView()
{
    m_switch.reset();
    delete m_host;
    if (m_owned)
        m_owned->close();
}

// Builds one expandable table for each section, in the controller's order. A section supplies the
// headers, a function that returns its rows and the sources that announce changes; `refill` joins
// them by reading the rows again and passing them to the table. m_headers and m_bodies grow
// together, so the same index in both belongs to the same section.
CollectionsView::CollectionsView(std::unique_ptr<CollectionsController> controller, QWidget *parent)
    : QWidget(parent), m_controller(std::move(controller))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    outer->addWidget(scroll);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(8, 8, 18, 8);
    column->setSpacing(4);
    CollectionsController *c = m_controller.get();
    for (const CollectionSection &section : c->sections()) {
        auto *body = new QWidget;
        auto *bodyLayout = new QVBoxLayout(body);
        bodyLayout->setContentsMargins(40, 0, 0, 8);
        auto *holder = new SubTableHolder;
        holder->setObjectName(QStringLiteral("vm.collectionTable"));
        auto *holderLayout = new QVBoxLayout(holder);
        holderLayout->setContentsMargins(0, 0, 0, 0);
        std::vector<TableColumn> columns;
        for (const QString &header : section.headers)
            columns.push_back(TableColumn::expanded({.label = header}));
        holderLayout->addWidget(new AppTable({.columns = std::move(columns),
                                              .controller = &holder->controller,
                                              .expanded = false,
                                              .isEndDivider = true}));
        bodyLayout->addWidget(holder);
        // The tick columns and the row function are copied because `refill` is kept by the
        // subscriptions and runs long after this loop and its `section` reference have ended.
        const QSet<int> ticks = section.tickColumns;
        const auto rowsOf = section.rows;
        auto refill = [holder, ticks, rowsOf] {
            std::vector<TableRow> rows;
            for (const QStringList &texts : rowsOf()) {
                TableRow row;
                for (int i = 0; i < texts.size(); ++i) {
                    // In a tick column any non-empty text is drawn as a check mark, with the text
                    // kept beside the control. An empty text falls through to an ordinary empty
                    // label, so no mark appears.
                    if (ticks.contains(i) && !texts[i].isEmpty())
                        row.elements.push_back({CellControl([] { return iconLabel(Icon::Check, theme().goodColor()); }),
                                                texts[i]});
                    else
                        row.elements.push_back(TableCell::label(texts[i]));
                }
                rows.push_back(std::move(row));
            }
            // As high as its rows: the section's table does not scroll on its own.
            const int count = std::max<int>(1, int(rows.size()));
            // An empty section still takes the height of one row. With three rows the minimum is
            // 76 + 3 * (kRowHeight + kDivider). The value is set again on each refill, so the
            // table also gives height back when rows disappear.
            holder->setMinimumHeight(kCollectionTableChrome + count * (TableBody::kRowHeight + TableBody::kDivider));
            holder->controller.setRows(std::move(rows));
        };
        // The table is filled once before the sources are connected, so it has its rows without
        // waiting for a change. After that each source of the section triggers the same full
        // refill.
        refill();
        for (const auto &source : section.sources)
            m_subscriptions.push_back(source(refill));
        // Without an add button the header stays null and the expansion gets only the title. With
        // one, the custom header has to show the title itself, next to the button.
        QWidget *header = nullptr;
        if (section.addButton) {
            header = new QWidget;
            auto *headerLayout = new QHBoxLayout(header);
            headerLayout->setContentsMargins(0, 0, 0, 0);
            headerLayout->addWidget(styledLabel(section.title, [](const AppThemeI &th) { return th.theme().titleMedium; }), 1);
            // Creating a party is a coroutine and a button press cannot await it, so it runs
            // detached.
            auto *add = new AppButton(AppButtonTr::add([c] { runDetached(c->onCreatePartyButtonPressed()); }));
            add->setObjectName(QStringLiteral("vm.partyAdd"));
            headerLayout->addWidget(add);
        }
        auto *expansion = new ExpansionWidget({.title = section.title, .header = header, .child = body});
        column->addWidget(expansion);
        m_headers.push_back(expansion->header());
        m_bodies.push_back(holder);
    }
    // Takes up the spare height, so collapsed sections stay together at the top.
    column->addStretch(1);
    scroll->setWidget(content);
}

// The refill functions hold raw pointers to the table holders, so their subscriptions end before
// any widget goes. The tables need no deletion by hand here: each draws from the controller inside
// its own holder, not from m_controller.
CollectionsView::~CollectionsView()
{
    m_subscriptions.clear();
    m_controller->close();
}

// The browser's refresh rows; nothing without a session to refresh.
QWidget *stockBalanceSyncRow(Services &services)
{
    WpStore *store = services.find<WpStore>();
    // An empty widget instead of null lets callers add the result to a layout or set its margins
    // without a check.
    if (!store)
        return new QWidget;
    auto *row = new SyncRowComponent(*store, {.kind = SyncRowController::Kind::stockBalance});
    row->setContentsMargins(8, 8, 8, 8);
    return row;
}

// Keeps the rule of stockBalanceSyncRow(): the result is never null, and the caller takes the
// widget over.
QWidget *boxesSyncRow(Services &services)
{
    WpStore *store = services.find<WpStore>();
    if (!store)
        return new QWidget;
    return new SyncRowComponent(*store, {.kind = SyncRowController::Kind::boxes});
}

// The view gets no `owned` controller, because the list belongs to the page controller. There are
// two ways out: a picked row leaves through the controller with a result, while the wrapper's own
// close calls `close`, which the route binds to a pop without one.
StockBalancePage::StockBalancePage(StockBalancePageController &controller, Services &services,
                                   std::function<void()> close, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ModalWrapper({.title = QStringLiteral("Складские остатки"),
                                        .child = new StockBalanceView(controller.list(), services),
                                        .closeRoute = std::move(close),
                                        .services = &services}));
}

// The cancel and accept buttons go to the page controller, which decides what the route closes
// with. `close` serves only the wrapper and bypasses the controller's handlers.
BoxListPage::BoxListPage(BoxListPageController &controller, Services &services, std::function<void()> close,
                         QWidget *parent)
    : QWidget(parent)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 8);
    column->addWidget(new BoxListView(controller.list(), services), 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BoxListPageController *c = &controller;
    auto *cancel = new AppButton(AppButtonTr::cancel([c] { c->onCancelTap(); }));
    cancel->setObjectName(QStringLiteral("vm.boxListCancel"));
    auto *accept = new AppButton(AppButtonTr::accept([c] { c->onApplyTap(); }));
    accept->setObjectName(QStringLiteral("vm.boxListAccept"));
    buttons->addWidget(cancel);
    buttons->addWidget(accept);
    buttons->setContentsMargins(8, 0, 8, 0);
    column->addLayout(buttons);
    std::vector<QWidget *> actions;
    // An empty caption adds no label, so the wrapper then receives an empty list of actions.
    if (const QString caption = controller.caption(); !caption.isEmpty()) {
        auto *label = styledLabel(caption, captionStyle);
        label->setObjectName(QStringLiteral("vm.boxListExcluded"));
        actions.push_back(label);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ModalWrapper({.title = controller.title(),
                                        .child = body,
                                        .actions = std::move(actions),
                                        .closeRoute = std::move(close),
                                        .services = &services}));
}

// The picker route and the browser's stock balance section bind to the same field, so an order
// chosen in one holds in the other. Null, when no browser is registered, makes the list use a sort
// key of its own.
Obs<int> *browserStockBalanceSortKey(Services &services)
{
    BrowserPageController *browser = services.find<BrowserPageController>();
    return browser ? &browser->stockBalanceSortColumn : nullptr;
}

// Registers sections that have a view but no section controller: the controller argument is
// ignored, and each view owns the viewer controller created along with it. The lifetime of a list
// is thus that of its widget.
void registerViewerSections(SectionRegistry &sections)
{
    // `make` is captured by copy because the registry calls the binding later, when this helper
    // and its parameters are gone.
    const auto section = [&sections](Pages page, std::function<QWidget *(const SectionContext &)> make) {
        sections.add(page, SectionBinding{.makeView = [make](SectionController *, const SectionContext &c) {
                                              return make(c);
                                          }});
    };
    section(Pages::oldCollections, [](const SectionContext &c) -> QWidget * {
        return new CollectionsView(std::make_unique<CollectionsController>(ViewerLinks::of(c.services, &c.navigator)));
    });
    section(Pages::collectionsHarvPlan, [](const SectionContext &c) -> QWidget * {
        // Only the list pointers are taken from the temporary links. The three sorted viewers
        // registered here get no refresh or route functions.
        return new SortedViewerView(
            std::make_unique<HarvPlanViewerController>(ViewerLinks::of(c.services, &c.navigator).lists), c.services);
    });
    section(Pages::collectionsHarvLot, [](const SectionContext &c) -> QWidget * {
        return new SortedViewerView(
            std::make_unique<HarvLotViewerController>(ViewerLinks::of(c.services, &c.navigator).lists), c.services);
    });
    section(Pages::collectionsMaterialSort, [](const SectionContext &c) -> QWidget * {
        return new SortedViewerView(
            std::make_unique<MaterialSortViewerController>(ViewerLinks::of(c.services, &c.navigator).lists),
            c.services);
    });
    section(Pages::collsStockBalance, [](const SectionContext &c) -> QWidget * {
        auto controller = std::make_unique<StockBalanceController>(StockBalanceController::Setup{
            .links = ViewerLinks::of(c.services, &c.navigator), .sortKey = &c.browser.stockBalanceSortColumn});
        // The reference is taken before the constructor call because the order of evaluating
        // arguments is unspecified: with `*controller` and std::move(controller) in one call, the
        // pointer could already be empty when it is dereferenced. Moving the unique_ptr does not
        // move the object, so the reference stays valid.
        StockBalanceController &list = *controller;
        return new StockBalanceView(list, c.services, std::move(controller));
    });
    section(Pages::boxList, [](const SectionContext &c) -> QWidget * {
        auto controller = std::make_unique<BoxListController>(
            BoxListController::Setup{.links = ViewerLinks::of(c.services, &c.navigator)});
        BoxListController &list = *controller;
        return new BoxListView(list, c.services, std::move(controller));
    });
}

// Registers the two picker routes. Here the controller and the view are made separately:
// makeController returns the owner of the list, and makeView receives that controller as a plain
// pointer. The static_cast in each makeView is correct only while makeController of the same
// binding creates exactly that type, so change both together.
void registerViewerPages(PageRegistry &pages)
{
    pages.add(route::stockBalance,
              PageBinding{.makeController = [](const RouteContext &context) -> std::unique_ptr<PageController> {
                              // The lambda is stored in the controller and outlives this call, so
                              // it captures the navigator's address and not the `context`
                              // reference. The navigator must outlive the page.
                              Navigator *navigator = &context.navigator;
                              return std::make_unique<StockBalancePageController>(
                                  ViewerLinks::of(context.services, navigator), context.args,
                                  browserStockBalanceSortKey(context.services),
                                  [navigator](QVariant result) { navigator->pop(std::move(result)); });
                          },
                          .makeView = [](PageController *controller, const RouteContext &context) -> QWidget * {
                              Navigator *navigator = &context.navigator;
                              return new StockBalancePage(*static_cast<StockBalancePageController *>(controller),
                                                          context.services, [navigator] { navigator->pop(); });
                          }});
    // Bound like the stock balance route, except that no sort key is passed. The controller's pop
    // carries a result, and the one given to the view carries none.
    pages.add(route::boxList,
              PageBinding{.makeController = [](const RouteContext &context) -> std::unique_ptr<PageController> {
                              Navigator *navigator = &context.navigator;
                              return std::make_unique<BoxListPageController>(
                                  ViewerLinks::of(context.services, navigator), context.args,
                                  [navigator](QVariant result) { navigator->pop(std::move(result)); });
                          },
                          .makeView = [](PageController *controller, const RouteContext &context) -> QWidget * {
                              Navigator *navigator = &context.navigator;
                              return new BoxListPage(*static_cast<BoxListPageController *>(controller),
                                                     context.services, [navigator] { navigator->pop(); });
                          }});
}

} // namespace vm
