/*
 * Puts a paged, filterable table together from a header block, a scrolling body, a page switcher
 * floating over the rows and an optional summary line. Filter conditions, the current page and the
 * sums live in the controller, and the widgets here show its state. User actions such as pressing
 * a chip, a preset or a page button change the controller, whose signals then call the refresh
 * methods that update the widgets. The constructor's order matters: the column tree is final
 * before the header and body take pointers to it, and the header exists before the body reports
 * its scroll strip.
 */
#include "vorn_widgets/widgets/app_table/app_table.h"

#include "vorn_widgets/core/follow.h"
#include "vorn_widgets/core/paint.h"
#include "vorn_widgets/theme/app_theme.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_card.h"
#include "vorn_widgets/widgets/app_table/filter_dialogs.h"
#include "vorn_widgets/widgets/app_table/table_body.h"
#include "vorn_widgets/widgets/app_table/table_header.h"
#include "vorn_widgets/widgets/app_table/table_texts.h"
#include "vorn_widgets/widgets/flow_layout.h"
#include "vorn_widgets/widgets/tap_area.h"

#include <QFontMetricsF>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>

namespace vw {

namespace {

// Width of the action column and of the number column, which the constructor puts in front of the
// caller's own columns.
constexpr double kExtraColumnWidth = 40;

// The header block: the page background, casting a shadow downwards.
class HeaderBlock final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Fills the background only; the shadow below it is painted by the ShadowStrip that the
    // constructor adds after the header.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), theme().theme().pageBackground);
    }
};

// A strip that casts the table's shadow downwards (top) or upwards (bottom).
class ShadowStrip final : public QWidget {
public:
    explicit ShadowStrip(bool upwards) : m_up(upwards) { setFixedHeight(4); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QColor shadow = theme().tableShadowColor();
        // The gradient starts at the edge where the shadow is densest. The downward strip runs
        // from y = 0 to 4, the upward one from y = 4 to 0, so the same two colour stops serve
        // both.
        QLinearGradient g(0, m_up ? height() : 0, 0, m_up ? 0 : height());
        g.setColorAt(0, shadow);
        // The end stop keeps the shadow's red, green and blue and drops only the alpha, so the
        // strip fades without changing hue.
        g.setColorAt(1, QColor(shadow.red(), shadow.green(), shadow.blue(), 0));
        p.fillRect(rect(), g);
    }

private:
    bool m_up;
};

// The button is returned without a parent; the chip's row layout adopts it when it is added.
AppButton *clearButton(std::function<void()> onPressed)
{
    return new AppButton(ButtonSetup{.onPressed = std::move(onPressed), .isVeryMaxDence = true,
                                    .prefixIcon = Icon::Clear, .textButton = true});
}

} // namespace

// Order matters throughout: settle the columns, hand the shape to the controller, build the
// widgets, subscribe, then run the first filter pass. The controller is held by plain pointer and
// is not deleted here, so it has to outlive the table.
AppTable::AppTable(AppTableSetup setup, QWidget *parent) : QWidget(parent), m_setup(std::move(setup))
{
    // Checked once, up front: controller() dereferences the pointer without a test everywhere
    // else.
    if (!m_setup.controller)
        throw std::invalid_argument("AppTable needs its controller");
    AppTableController &c = *m_setup.controller;
    const TableProfile &profile = m_setup.profile;
    // One profile value overrides both paddings. Without it they differ only vertically: 0 around
    // the titles, 10 around the data, with 10 at the sides of both so that titles and cells line
    // up.
    m_contentPadding = profile.contentPadding.value_or(QMargins(10, 0, 10, 0));
    m_dataPadding = profile.contentPadding.value_or(QMargins(10, 10, 10, 10));

    std::vector<TableColumn> columns = m_setup.columns;
    if (m_setup.actionColumn)
        columns.insert(columns.begin(), TableColumn::sized(kExtraColumnWidth));
    // The action column is already at index 0 when there is one, so the number column goes to
    // index 1, otherwise to 0. With both flags and three caller columns the order is action,
    // number, then the three.
    if (m_setup.numberColumn) {
        columns.insert(columns.begin() + (m_setup.actionColumn ? 1 : 0),
                       TableColumn::sized(kExtraColumnWidth, {.label = QStringLiteral("    №")}));
    }
    // All columns become children of a single root, so the header and the body each need just one
    // pointer for the whole tree.
    TableColumn root = TableColumn::expanded({.children = std::move(columns)});
    c.attach(TableShape{.actionColumn = m_setup.actionColumn,
                        .numberColumn = m_setup.numberColumn,
                        .hasSummLine = bool(m_setup.summLineBuilder),
                        .isAutomaticMaxRowsPerPage = m_setup.isAutomaticMaxRowsPerPage,
                        .wheel = profile.wheel});
    // initFilter returns a new tree that replaces root, so it has to run before root is moved into
    // m_root.
    if (m_setup.filtered) {
        int counter = 0;
        root = c.initFilter(root, counter);
        // The dialog callback is stored in the controller, which can outlive this widget. The
        // QPointer turns null when the table is destroyed, and the language flag is copied so that
        // the callback does not read the table for it.
        QPointer<AppTable> self(this);
        const bool ru = russian();
        c.setColumnFilterDialog([self, ru](int id, FilterItem current, const FilterNames &names) {
            return columnFilterDialog(id, std::move(current), names, ru, self);
        });
    }
    c.setInitialSums(std::size_t(root.size));
    // On the heap because the header and the body keep the raw pointer; the tree must not be
    // replaced while they use it.
    m_root = std::make_unique<TableColumn>(std::move(root));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // Takes the titles, the rows and what stands below them. It is the outer layout itself, or the
    // scrolled content's layout when the table scrolls sideways.
    QVBoxLayout *column = outer;
    if (m_setup.horizontalScroll) {
        m_hscroll = new QScrollArea;
        m_hscroll->setObjectName(QStringLiteral("vw.tableHorizontalScroll"));
        m_hscroll->setFrameShape(QFrame::NoFrame);
        // The content fills the viewport while there is room and scrolls only once its minimum
        // width is larger. The vertical bar is off because the rows scroll inside the body.
        m_hscroll->setWidgetResizable(true);
        m_hscroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_hscroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        m_hscroll->viewport()->setAutoFillBackground(false);
        auto *content = new QWidget;
        content->setAutoFillBackground(false);
        column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        m_hscroll->setWidget(content);
    }
    // Called before the scroll area is added to the outer layout, so that the counts and filter
    // rows stand above it and do not move sideways.
    buildHeaderBlock(outer, column);
    if (m_hscroll)
        outer->addWidget(m_hscroll, 1);
    column->addWidget(new ShadowStrip(false));
    // Created after buildHeaderBlock, because onRightStrip goes through m_header, which that call
    // sets.
    m_body = new TableBody(c, m_root.get(),
                           {.actionColumn = m_setup.actionColumn,
                            .numberColumn = m_setup.numberColumn,
                            .dataPadding = m_dataPadding,
                            .paintSelected = profile.paintSelected,
                            .actionTooltip = profile.actionTooltip,
                            .russianTexts = russian(),
                            .wheel = profile.wheel,
                            // The body's scroll bar stands right of the rows: the header
                            // leaves that strip free, so every title stands over its cells.
                            .onRightStrip = [this](int strip) { m_header->setRightStrip(strip); }});
    // The body's height decides the automatic page size and its corner holds the page switcher, so
    // eventFilter has to hear its resizes.
    m_body->installEventFilter(this);
    if (m_setup.expanded) {
        column->addWidget(m_body, 1);
    } else {
        m_body->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        column->addWidget(m_body);
    }
    // The switcher belongs to no layout. It is a child of the body itself, not of its viewport, so
    // it stays put while the rows scroll, and placeSwitcher sets its geometry by hand.
    m_switcher = buildPageSwitcher();
    m_switcher->setParent(m_body);
    if (m_hscroll) {
        connect(m_hscroll->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int) { placeSwitcher(); });
    }
    // This flag also creates the holder of the summary line: without it refreshSummary returns
    // early, even when a summLineBuilder is set.
    if (m_setup.isEndDivider) {
        column->addWidget(new ShadowStrip(true));
        m_summaryHolder = new QWidget;
        auto *holder = new QVBoxLayout(m_summaryHolder);
        holder->setContentsMargins(0, 0, 0, 0);
        column->addWidget(m_summaryHolder);
    }

    // The body takes the new rows first: a bar shown or hidden above it
    // resizes it at once, and a resize lays out the rows the body holds.
    const auto redrawAll = [this] {
        m_body->refresh();
        refreshCounts();
        refreshFilterBar();
        refreshSwitcher();
        refreshSummary();
    };
    // The callbacks capture this, so their subscriptions are kept in a member that goes away with
    // the table.
    m_subscriptions.push_back(c.tableRefresh.subscribe(redrawAll));
    m_subscriptions.push_back(c.bodyRefresh.subscribe([this] { m_body->refresh(); }));
    // Turning a page changes the rows, the counts and the switcher; the filter bar and the summary
    // line are left as they are.
    m_subscriptions.push_back(c.pageSwitcherRefresh.subscribe([this] {
        m_body->refresh();
        refreshCounts();
        refreshSwitcher();
    }));
    m_subscriptions.push_back(c.pageSwitcherVisible.subscribe([this](bool) { refreshSwitcher(); }));
    // The expression shows in two places: refreshCounts decides whether the box with the add
    // button is visible, refreshFilterBar whether there is a chip.
    m_subscriptions.push_back(c.filterExpression().subscribe([this](const std::shared_ptr<FilterExpression> &) {
        refreshCounts();
        refreshFilterBar();
    }));
    // The counts label gets its font and colour set by hand from the theme, so a theme change has
    // to run refreshCounts again.
    followThemeAndLanguage(this, [this] {
        refreshCounts();
        update();
    });

    // The first pass, then the fixed page size.
    c.onFilter();
    c.setMaxRowPerPage(m_setup.maxRowsPerPage);
    // Draws the starting state explicitly, whichever signals the two calls above have raised.
    redrawAll();
}

AppTable::~AppTable()
{
    *m_alive = false;
}

// Fills the header in one of two ways. When both arguments are the same layout, the filter rows
// and the titles share one block; otherwise the filter rows go to column and the titles to
// headerColumn, inside the scrolled content.
void AppTable::buildHeaderBlock(QVBoxLayout *column, QVBoxLayout *headerColumn)
{
    auto *block = new HeaderBlock;
    auto *layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    const TableProfile &profile = m_setup.profile;
    // Without filtering, the counts label, the expression box and the filter bar stay null, and
    // their refresh methods return early on that. The caller's action widgets are placed only in
    // this row too.
    if (m_setup.filtered) {
        auto *row = new QWidget;
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(m_contentPadding.left(), 4, m_contentPadding.right(), 0);
        m_counts = new QLabel;
        m_counts->setObjectName(QStringLiteral("vw.tableCounts"));
        m_counts->setTextInteractionFlags(Qt::TextSelectableByMouse);
        rowLayout->addWidget(m_counts);
        m_expressionBox = new QFrame;
        m_expressionBox->setObjectName(QStringLiteral("vw.tableExpressionBox"));
        auto *boxFlow = new FlowLayout(m_expressionBox, 4, 2);
        boxFlow->setContentsMargins(6, 2, 6, 2);
        rowLayout->addWidget(m_expressionBox);
        rowLayout->addStretch(1);
        for (QWidget *action : m_setup.actions)
            rowLayout->addWidget(action);
        layout->addWidget(row);
        if (!profile.isFilterViewHide) {
            m_filterBar = new AppCard({.elevation = 2, .spacing = {4, 4, 4, 4}});
            m_filterBar->setObjectName(QStringLiteral("vw.tableFilterBar"));
            // Its chips wrap onto further lines: the bar grows with them.
            QSizePolicy grow(QSizePolicy::Preferred, QSizePolicy::Preferred);
            grow.setHeightForWidth(true);
            m_filterBar->setSizePolicy(grow);
            auto *inner = new QWidget;
            m_filterFlow = new FlowLayout(inner, 6, 4);
            m_filterBar->layout()->addWidget(inner);
            auto *barHolder = new QWidget;
            auto *barLayout = new QVBoxLayout(barHolder);
            // The 4 taken off each side equals the card's own spacing: with the default padding of
            // 10 the holder leaves 6.
            barLayout->setContentsMargins(m_contentPadding.left() - 4, 0, m_contentPadding.right() - 4, 0);
            barLayout->addWidget(m_filterBar);
            layout->addWidget(barHolder);
        }
    }
    m_header = new TableHeader(m_root.get(), QMargins(m_contentPadding.left(), 8, m_contentPadding.right(), 0));
    if (headerColumn == column) {
        layout->addWidget(m_header);
        column->addWidget(block);
        return;
    }
    // Sideways scrolling: the titles move with the cells, the rows above stay.
    if (layout->count() > 0)
        column->addWidget(block);
    else
        delete block;
    // The titles need their own background once they are in the scrolled column. The first block
    // was deleted above if it had no rows, as no layout had adopted it.
    auto *titles = new HeaderBlock;
    auto *titlesLayout = new QVBoxLayout(titles);
    titlesLayout->setContentsMargins(0, 0, 0, 0);
    titlesLayout->addWidget(m_header);
    m_header->setKeepTitlesWhole(true);
    headerColumn->addWidget(titles);
}

// Updates the counts text and rebuilds the expression box beside it. Does nothing for an
// unfiltered table or before the theme is initialized, since fonts and colours are read from it.
void AppTable::refreshCounts()
{
    if (!m_counts || !NorvTheme::instance().isInitialized())
        return;
    const TextStyle style = theme().getCaptionTextStyle();
    m_counts->setFont(style.font());
    QPalette pal = m_counts->palette();
    pal.setColor(QPalette::WindowText, style.color);
    m_counts->setPalette(pal);
    m_counts->setText(table_texts::counts(russian(), m_setup.profile.isFilterViewHide, controller()));

    // The expression box and its buttons.
    const TableProfile &profile = m_setup.profile;
    // A hidden filter view never shows the box, and presets keep it always shown. Otherwise it is
    // there only while no expression is set; once there is one, the chip in the filter bar gives
    // access to it.
    const bool noExpression = !controller().filterExpression().value();
    const bool shown = profile.isFilterViewHide
                           ? false
                           : (profile.customFilterExpressions.has_value() || noExpression);
    // The cast relies on buildHeaderBlock having given the box a FlowLayout. The contents are made
    // anew on each call, so no pointer to these buttons may be kept.
    auto *flow = static_cast<FlowLayout *>(m_expressionBox->layout());
    flow->clearAll();
    m_expressionBox->setVisible(shown);
    if (!shown)
        return;
    // Set again only when the theme changed it: each setting parses the
    // sheet and polishes the box anew, at every filter step.
    const QString boxSheet = QStringLiteral("QFrame#vw\\.tableExpressionBox { border: 1px solid %1; border-radius: 4px; }")
                                 .arg(theme().outlineColor().name());
    if (m_expressionBox->styleSheet() != boxSheet)
        m_expressionBox->setStyleSheet(boxSheet);
    flow->addWidget(passiveLabel(table_texts::expressionsCaption(russian()), style, style.color));
    if (profile.customFilterExpressions) {
        for (const auto &[label, expression] : *profile.customFilterExpressions) {
            const auto preset = expression;
            flow->addWidget(new AppButton(ButtonSetup{.onPressed =
                                                         [this, preset] {
                                                             // Each press hands over a fresh copy, so editing the
                                                             // active expression later cannot alter the preset. A
                                                             // null preset clears the expression.
                                                             controller().setFilterExpression(preset ? preset->copy() : nullptr);
                                                             controller().onFilter();
                                                         },
                                                     .text = label,
                                                     .isMaxDence = true}));
        }
    }
    // With an expression set, as can happen beside presets, editing goes through its chip, so the
    // add button is left out.
    if (noExpression) {
        auto *add = new AppButton(ButtonSetup{.onPressed = [this] { editExpression(); },
                                             .isMaxDence = true,
                                             .suffixIcon = Icon::Add,
                                             .textButton = true});
        add->setObjectName(QStringLiteral("vw.tableAddExpression"));
        flow->addWidget(add);
    }
}

// Builds one chip: title, symbol, value and a clear button. The handlers keep only the key and a
// guarded table pointer, not the condition, which may be changed or removed while the chip still
// exists.
QWidget *AppTable::conditionChip(int key, const FilterItem &condition)
{
    const AppThemeI &t = theme();
    const TextStyle body = t.theme().bodyMedium;
    const TextStyle title = t.theme().titleMedium;
    QPointer<AppTable> self(this);
    auto *chip = new TapArea([self, key] {
        if (!self)
            return;
        // Looked up again at the click. A null pointer means the key is gone, an empty optional
        // that the key holds no condition; in both cases no dialog opens.
        const std::optional<FilterItem> *stored = self->controller().filterValues().find(key);
        if (!stored || !*stored)
            return;
        self->controller().openColumnFilter(key);
    }, true);
    chip->setObjectName(QStringLiteral("vw.tableConditionChip"));
    chip->setToolTip(FilterItem::operationName(condition.symbolPosition()));
    auto *row = new QHBoxLayout(chip);
    row->setContentsMargins(10, 4, 4, 5);
    row->setSpacing(6);
    // filterNames is keyed by position while a condition is keyed by column id, hence the search
    // through the values.
    const TableColumnConfig *config = nullptr;
    for (const auto &[position, c] : controller().filterNames()) {
        if (c.id == key) {
            config = &c;
            break;
        }
    }
    // A condition can name a column that this table does not have. Its chip then shows the id and
    // a note, and still gets the clear button below so that it can be removed.
    if (!config) {
        row->addWidget(passiveLabel(table_texts::missingColumn(russian(), key), body, t.greyTextColor()));
        row->addWidget(passiveLabel(table_texts::filterDisabled(russian()), body, QColor::fromRgba(0xFFF44336)));
    } else {
        row->addWidget(passiveLabel(config->title, body, t.primaryColor()));
        row->addWidget(passiveLabel(condition.symbol(), title, t.goodColor()));
        // Empty and NotEmpty compare with no value, so their chips end at the symbol.
        const int op = condition.symbolPosition();
        if (op != int(FilterOp::Empty) && op != int(FilterOp::NotEmpty))
            row->addWidget(filterValueLabel(key, condition.valueText(), title, controller().filterNames()));
    }
    row->addWidget(clearButton([self, key] {
        if (!self)
            return;
        // Removes the key itself rather than leaving an empty entry, then filters again with what
        // remains.
        self->controller().filterValues().remove(key);
        self->controller().onFilter();
    }));
    return chip;
}

QWidget *AppTable::expressionChip()
{
    const AppThemeI &t = theme();
    QPointer<AppTable> self(this);
    auto *chip = new TapArea([self] {
        if (self)
            self->editExpression();
    }, true);
    chip->setObjectName(QStringLiteral("vw.tableExpressionChip"));
    auto *row = new QHBoxLayout(chip);
    row->setContentsMargins(10, 4, 4, 5);
    auto *label = passiveLabel(table_texts::filterExpression(russian()), t.theme().bodyMedium, t.primaryColor());
    // The same readable form as the editor's summary: columns by their titles.
    const auto &expression = controller().filterExpression().value();
    chip->setToolTip(expression ? expression->toText(controller().filterNames(), russian()) : QString());
    row->addWidget(label);
    row->addWidget(clearButton([self] {
        if (!self)
            return;
        self->controller().setFilterExpression(nullptr);
        self->controller().onFilter();
    }));
    return chip;
}

// Rebuilds the bar from scratch: the clean button first, then the expression chip, then one chip
// for each condition that is set.
void AppTable::refreshFilterBar()
{
    if (!m_filterBar || !NorvTheme::instance().isInitialized())
        return;
    m_filterFlow->clearAll();
    // Entries may be present without a condition and do not count. With key 3 empty and key 5 set
    // the bar shows one condition chip; with key 3 alone, and no expression, it is hidden.
    bool anyCondition = false;
    for (const auto &[key, condition] : controller().filterValues())
        anyCondition = anyCondition || condition.has_value();
    const auto &expression = controller().filterExpression().value();
    // An expression whose lists are there but empty still has its chip and
    // CLEAN: the box of the "+" stays hidden while any expression is set, so
    // without them an accepted empty expression could not be edited or removed.
    const bool expressionShown = expression && (expression->expressions || expression->items);
    const bool visible = anyCondition || expressionShown;
    m_filterBar->setVisible(visible);
    if (!visible)
        return;
    QPointer<AppTable> self(this);
    auto *clean = new AppButton(ButtonSetup{.onPressed =
                                               [self] {
                                                   if (!self)
                                                       return;
                                                   // Conditions and expression are both dropped before
                                                   // the single onFilter call, so the rows are filtered
                                                   // once, with nothing left of either.
                                                   self->controller().filterValues().clear();
                                                   self->controller().setFilterExpression(nullptr);
                                                   self->controller().onFilter();
                                               },
                                           .text = table_texts::clean(),
                                           .isMaxDence = true});
    clean->setObjectName(QStringLiteral("vw.tableClean"));
    m_filterFlow->addWidget(clean);
    if (expressionShown)
        m_filterFlow->addWidget(expressionChip());
    for (const auto &[key, condition] : controller().filterValues()) {
        if (condition)
            m_filterFlow->addWidget(conditionChip(key, *condition));
    }
}

// A coroutine that button handlers start without waiting for it: they return while the editor is
// still open. The editor is held by the coroutine itself and so lives until the end.
QCoro::Task<> AppTable::editExpression()
{
    QPointer<AppTable> self(this);
    auto editor = std::make_shared<FilterExpressionEditor>(controller().filterNames(), russian());
    const std::optional<bool> applied = co_await editor->show(controller().filterExpression().value(), this);
    // The table may have been destroyed while the editor was open, so self is tested before any
    // member is touched. An empty or false answer leaves the current expression as it was.
    if (!self || !applied || !*applied)
        co_return;
    self->controller().setFilterExpression(editor->expression());
    self->controller().onFilter();
}

QWidget *AppTable::buildPageSwitcher()
{
    auto *card = new AppCard({.elevation = 4, .vertical = false, .spacing = {6, 2, 6, 2}});
    card->setObjectName(QStringLiteral("vw.tablePageSwitcher"));
    // Makes Qt send the card hover events, which eventFilter passes on to the controller.
    card->setAttribute(Qt::WA_Hover);
    card->installEventFilter(this);
    auto *inner = new QWidget;
    auto *row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    AppTableController &c = controller();
    const auto pageButton = [&](Icon icon, std::function<void()> go, const char *name) {
        auto *b = new AppButton(ButtonSetup{.onPressed = std::move(go),
                                           .disabledBackgroundColor = theme().theme().cardColor,
                                           .isVeryMaxDence = true,
                                           .suffixIcon = icon,
                                           .textButton = true});
        b->setObjectName(QString::fromLatin1(name));
        // The order of creation is a contract: refreshSwitcher addresses first, previous, next and
        // last as indexes 0 to 3.
        m_pageButtons.push_back(b);
        return b;
    };
    // Capturing c by reference binds to the controller object, not to the local name, so the
    // handlers stay valid after this method returns.
    row->addWidget(pageButton(Icon::FirstPage, [&c] { c.goToFirstPage(); }, "vw.pageFirst"));
    row->addWidget(pageButton(Icon::ChevronLeft, [&c] { c.goToPrevPage(); }, "vw.pagePrev"));
    auto *label = new QLabel(table_texts::page(russian()));
    label->setObjectName(QStringLiteral("vw.pageLabel"));
    row->addWidget(label);
    m_pageField = new QLineEdit;
    m_pageField->setObjectName(QStringLiteral("vw.pageField"));
    m_pageField->setFixedWidth(50);
    m_pageField->setFrame(false);
    m_pageField->setAlignment(Qt::AlignCenter);
    // At most five digits, so the number always fits an int. The empty text is acceptable as well,
    // which lets Enter through on an empty field.
    m_pageField->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), m_pageField));
    // The text is passed on as typed, then the number: "12" gives 12, while an empty field fails
    // to convert and gives nullopt. The field is the connection's context, so the handler goes
    // away with it.
    QObject::connect(m_pageField, &QLineEdit::returnPressed, m_pageField, [this] {
        bool ok = false;
        const int page = m_pageField->text().toInt(&ok);
        controller().setPageNumText(m_pageField->text());
        controller().onPageNumEditingComplete(ok ? std::optional<int>(page) : std::nullopt);
    });
    row->addWidget(m_pageField);
    m_pageCount = new QLabel;
    m_pageCount->setObjectName(QStringLiteral("vw.pageCount"));
    m_pageCount->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(m_pageCount);
    row->addWidget(pageButton(Icon::ChevronRight, [&c] { c.goToNextPage(); }, "vw.pageNext"));
    row->addWidget(pageButton(Icon::LastPage, [&c] { c.goToLastPage(); }, "vw.pageLast"));
    card->layout()->addWidget(inner);
    return card;
}

// Shows the switcher only for an expanded table that is paged. The four buttons appear while the
// mouse is over it; the page field and the page count stay.
void AppTable::refreshSwitcher()
{
    AppTableController &c = controller();
    const bool paged = m_setup.expanded && c.isPaged();
    m_switcher->setVisible(paged);
    if (!paged)
        return;
    const bool hovered = c.pageSwitcherVisible.value();
    const int current = c.currentPage().value_or(0);
    const int pages = c.pagesCount();
    // The fallbacks switch both directions off when there is no current page: 1 is not above 1,
    // and pages is not below pages. On page 1 of 3 only forward works, on page 3 of 3 only back.
    const bool backOk = c.currentPage().value_or(1) > 1;
    const bool forwardOk = c.currentPage().value_or(pages) < pages;
    m_pageButtons[0]->setVisible(hovered);
    m_pageButtons[1]->setVisible(hovered);
    m_pageButtons[2]->setVisible(hovered);
    m_pageButtons[3]->setVisible(hovered);
    m_pageButtons[0]->setActionEnabled(backOk);
    m_pageButtons[1]->setActionEnabled(backOk);
    m_pageButtons[2]->setActionEnabled(forwardOk);
    m_pageButtons[3]->setActionEnabled(forwardOk);
    // A field with focus is left alone, so that a refresh does not overwrite a number being typed.
    if (!m_pageField->hasFocus())
        m_pageField->setText(c.pageNumText().value_or(QString()));
    m_pageField->setPlaceholderText(current > 0 ? QString::number(current) : QString());
    m_pageCount->setText(table_texts::pageCount(pages));
    // Comes last, since the buttons and texts set above change the width the card needs.
    placeSwitcher();
}

// Pins the switcher to the lower right corner of the body. The test for null is needed because the
// body's event filter is installed before the switcher is built.
void AppTable::placeSwitcher()
{
    if (!m_switcher || !m_body)
        return;
    // Buttons just shown or hidden: the layouts take them in before measuring.
    for (QLayout *layout : m_switcher->findChildren<QLayout *>())
        layout->activate();
    if (m_switcher->layout())
        m_switcher->layout()->activate();
    const QSize s = m_switcher->sizeHint();
    // Scrolled sideways: at the right edge of what is in view.
    int right = m_body->width() - m_body->verticalScrollBar()->width();
    // The body can be wider than the view, so the nearer of two edges counts. With a usable body
    // width of 986, a scroll offset of 200 and a viewport of 600, right becomes 800, and a card
    // 180 wide is placed at x = 610.
    if (m_hscroll)
        right = std::min(right, m_hscroll->horizontalScrollBar()->value() + m_hscroll->viewport()->width());
    m_switcher->setGeometry(right - 10 - s.width(), m_body->height() - s.height(), s.width(), s.height());
    m_switcher->raise();
}

// Asks the builder for a new line at each call; it may return null, and then nothing is added.
void AppTable::refreshSummary()
{
    if (!m_summaryHolder || !m_setup.summLineBuilder)
        return;
    // Deleted later, not at once, so that a refresh started from inside the old line does not
    // destroy it during its own event.
    if (m_summary)
        m_summary->deleteLater();
    const std::vector<double> sums = controller().summList().value_or(std::vector<double>{});
    m_summary = m_setup.summLineBuilder(sums);
    if (m_summary)
        m_summaryHolder->layout()->addWidget(m_summary);
}

// Returns early on unchanged values, so a page that passes the same sizes again does not lose its
// current page.
void AppTable::setPageSize(std::optional<int> maxRowsPerPage, bool isAutomaticMaxRowsPerPage)
{
    if (maxRowsPerPage == m_setup.maxRowsPerPage && isAutomaticMaxRowsPerPage == m_setup.isAutomaticMaxRowsPerPage)
        return;
    AppTableController &c = controller();
    const bool paged = c.maxRowsPerPage().value_or(0) >= 1 || isAutomaticMaxRowsPerPage;
    m_setup.maxRowsPerPage = maxRowsPerPage;
    m_setup.isAutomaticMaxRowsPerPage = isAutomaticMaxRowsPerPage;
    // The automatic flag is part of the shape, so the controller has to be attached again with the
    // new one.
    TableShape shape{.actionColumn = m_setup.actionColumn,
                     .numberColumn = m_setup.numberColumn,
                     .hasSummLine = bool(m_setup.summLineBuilder),
                     .isAutomaticMaxRowsPerPage = isAutomaticMaxRowsPerPage,
                     .wheel = m_setup.profile.wheel};
    c.attach(shape);
    c.setCurrentPage(paged ? std::optional<int>(1) : std::nullopt);
    if (c.pageNumText())
        c.setPageNumText(QStringLiteral("1"));
    c.setMaxRowPerPage(maxRowsPerPage);
    // Last, because it reads the new flag from m_setup and the new page size from the controller;
    // a fixed size makes it return at once.
    measure();
}

// Works out how many rows fit the body, at 30 pixels a row, for an expanded table with automatic
// size. A fixed page size of 1 or more takes precedence.
void AppTable::measure()
{
    if (!m_setup.expanded || !m_setup.isAutomaticMaxRowsPerPage || controller().maxRowsPerPage().value_or(0) >= 1)
        return;
    // With the default padding a height of 600 leaves 600 - 10 - 10 - 16 = 564, and 564 / 30 =
    // 18.8 gives 18 rows. A height under 66 gives 0 or less, which is passed on as it is.
    const int available = m_body->height() - m_dataPadding.top() - m_dataPadding.bottom() - 16;
    controller().setAutomaticMaxRowPerPage(int(std::floor(available / 30.0)));
}

void AppTable::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Needed besides the body's own resize: with sideways scrolling the view can change its width
    // while the body keeps the same size.
    placeSwitcher();
}

// Watches the body for resizes and the switcher for the mouse. It only listens: the base class
// gets each event afterwards, so none is swallowed here.
bool AppTable::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_body && event->type() == QEvent::Resize) {
        measure();
        placeSwitcher();
    }
    if (watched == m_switcher) {
        // Hover and plain enter events are treated alike, so the controller may be told twice
        // about one entry and has to accept that.
        if (event->type() == QEvent::HoverEnter || event->type() == QEvent::Enter)
            controller().onPageSwitcherMouseEnter();
        else if (event->type() == QEvent::HoverLeave || event->type() == QEvent::Leave)
            controller().onPageSwitcherMouseExit();
    }
    return QWidget::eventFilter(watched, event);
}

// Takes the widest text, rounded up and with 2 pixels to spare: 57.3 becomes 60, or 80 if atLeast
// is 80. An empty list gives atLeast. The font comes from the theme, so call it again after a
// theme change.
double cellTextsWidth(const QStringList &texts, double atLeast)
{
    const QFontMetricsF metrics(theme().theme().labelLarge.font());
    double width = atLeast;
    for (const QString &text : texts)
        width = std::max(width, std::ceil(metrics.horizontalAdvance(text)) + 2);
    return width;
}

} // namespace vw
