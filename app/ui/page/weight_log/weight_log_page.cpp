/*
 * Shows logged runs as a sortable table whose rows expand into their lines, with a progress
 * indicator in its place until the controller reports it has loaded. The constructor builds a
 * fixed frame around an empty body and subscribes to the controller's observables. A change of
 * sort column or load state replaces the widget in that body, while a new rows revision only gives
 * the rows their expansion builders. Those builders look the run up in the page controller when
 * called, so the controller must outlive the table rows. The registration at the end ties the
 * controller and the view to the route.
 */
#include "ui/page/weight_log/weight_log_page.h"

#include "domain/store/settings/settings_store.h"
#include "ui/router/navigator.h"
#include "ui/widget/app_table/app_table_variant.h"
#include "ui/widget/app_wshift_alert.h"
#include "ui/widget/modal_wrapper.h"
#include "utils/date_format.h"
#include "utils/services.h"
#include "vorn_widgets/core/kit_env.h"
#include "vorn_widgets/theme/app_theme.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/divider.h"
#include "vorn_widgets/widgets/flow_layout.h"

#include <QFrame>
#include <QLabel>

namespace vm {

namespace {

using namespace vw;

// Without an explicit colour the label takes the one from the text style. The text can be selected
// with the mouse, so parts of a line can be copied without the copy button.
QLabel *styled(const QString &text, const TextStyle &style, std::optional<QColor> color = std::nullopt)
{
    auto *label = new QLabel(text);
    label->setFont(style.font());
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color.value_or(style.color));
    label->setPalette(pal);
    return label;
}

// The first character of the content selects the layout: '2' is a plain text line, '0' an outgoing
// byte line, and other characters give an incoming one. For example, "0x1Bx40" gives kind '0' and
// the rest "x1Bx40", which becomes an up arrow, OUT and two cards, 1B and 40.
QWidget *lineView(const WeightLogLine &line)
{
    const AppThemeI &t = theme();
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(8);
    // front() must not be called on an empty string, so empty content is shown as a text line with
    // no text.
    const QChar kind = line.content.isEmpty() ? QLatin1Char('2') : line.content.front();
    const QString rest = line.content.mid(1);
    auto *icon = new QLabel;
    if (kind == QLatin1Char('2')) {
        icon->setPixmap(iconPixmap(Icon::Info, t.greyTextColor(), 20, icon->devicePixelRatioF()));
        layout->addWidget(icon, 0, Qt::AlignTop);
        layout->addWidget(styled(rest, t.theme().bodyMedium), 1);
        return row;
    }
    // Skipping empty parts drops the piece before a leading 'x', so an empty list means that the
    // line carried no bytes. The arrow then takes the bad colour instead of the good one.
    const QStringList bytes = rest.split(QLatin1Char('x'), Qt::SkipEmptyParts);
    icon->setPixmap(iconPixmap(kind == QLatin1Char('0') ? Icon::ArrowUpward : Icon::ArrowDownward,
                               bytes.isEmpty() ? t.badColor() : t.goodColor(), 20, icon->devicePixelRatioF()));
    layout->addWidget(icon, 0, Qt::AlignTop);
    // A line without a time still gets an empty label, which keeps the order of the widgets in the
    // row.
    layout->addWidget(styled(line.time ? kDateFullTimeFormatter.format(*line.time) : QString(), t.theme().bodyMedium),
                      0, Qt::AlignTop);
    auto *direction = styled(kind == QLatin1Char('0') ? QStringLiteral("OUT ") : QStringLiteral("IN "),
                             t.theme().labelLarge);
    // One width for both words, so the byte boxes of a run line up.
    direction->setFixedWidth(QFontMetrics(direction->font()).horizontalAdvance(QStringLiteral("OUT ")) + 2);
    layout->addWidget(direction, 0, Qt::AlignTop);
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("vm.logBytes"));
    // The dot in the object name has to be escaped, or the style sheet would read what follows as
    // a class selector. Selecting by name also keeps the border off the byte cards, since QLabel
    // is itself a QFrame.
    box->setStyleSheet(QStringLiteral("QFrame#vm\\.logBytes { border: 1px solid %1; border-radius: 4px; }")
                           .arg(t.outlineColor().name()));
    auto *flow = new FlowLayout(box, 3, 3);
    flow->setContentsMargins(4, 4, 4, 4);
    for (const QString &b : bytes) {
        auto *card = styled(b + QLatin1Char(' '), t.theme().bodySmall, t.theme().bodyMedium.color);
        card->setObjectName(QStringLiteral("vm.logByte"));
        card->setContentsMargins(4, 1, 2, 1);
        card->setStyleSheet(QStringLiteral("background-color: %1; border-radius: 3px;").arg(t.theme().cardColor.name()));
        flow->addWidget(card);
    }
    QSizePolicy grow(QSizePolicy::Expanding, QSizePolicy::Preferred);
    grow.setHeightForWidth(true);
    box->setSizePolicy(grow);
    layout->addWidget(box, 1);
    return row;
}

} // namespace

QWidget *WeightLogPage::runDetail(const WeightLogRun &run)
{
    auto *detail = new QWidget;
    detail->setObjectName(QStringLiteral("vm.logRunDetail"));
    auto *column = new QVBoxLayout(detail);
    column->setContentsMargins(8, 4, 8, 8);
    column->setSpacing(2);
    // The click handler keeps its own copy of the text, because the run is only a reference and
    // may be gone when the button is pressed.
    const QString text = run.text;
    auto *copy = new AppButton(ButtonSetup{.onPressed = [text] { clipboard().setText(text); },
                                          .isMaxDence = true,
                                          .prefixIcon = Icon::Copy,
                                          .textButton = true,
                                          .tooltipMessage = QStringLiteral("Скопировать")});
    copy->setObjectName(QStringLiteral("vm.logCopy"));
    column->addWidget(copy, 0, Qt::AlignLeft);
    for (std::size_t i = 0; i < run.lines.size(); ++i) {
        // Dividers go between lines only, so three lines get two and a single line gets none.
        if (i > 0)
            column->addWidget(makeDivider());
        column->addWidget(lineView(run.lines[i]));
    }
    return detail;
}

WeightLogPage::WeightLogPage(WeightLogPageController &controller, Services &services, std::function<void()> close,
                             QWidget *parent)
    : QWidget(parent), m_controller(controller), m_services(services)
{
    // The body and its layout stay for the life of the page; rebuildTable() swaps only the widget
    // inside.
    m_body = new QWidget;
    auto *bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ModalWrapper({.title = QStringLiteral("Лог весов"),
                                        .child = m_body,
                                        .closeRoute = std::move(close),
                                        .services = &services}));
    m_subscriptions.push_back(controller.sortColumn.subscribe([this](int) { rebuildTable(); }));
    m_subscriptions.push_back(controller.loaded.subscribe([this](bool) { rebuildTable(); }));
    m_subscriptions.push_back(controller.rowsRevision.subscribe([this](int) { attachDetails(); }));
    attachDetails();
    rebuildTable();
}

// Works on a copy of the rows and hands it back to the table controller. Rows without an index, or
// with a builder already set, are left as they are, so repeated calls are harmless to rows already
// handled. With no rows it returns without touching the controller.
void WeightLogPage::attachDetails()
{
    std::vector<TableRow> rows = m_controller.tableController().rows();
    if (rows.empty())
        return;
    WeightLogPageController *c = &m_controller;
    for (TableRow &row : rows) {
        if (!row.index || row.expansionBuilder)
            continue;
        const int index = *row.index;
        // Captures the index rather than a pointer to the run, so the run is looked up afresh at
        // each expansion. If the controller no longer has a run for that index, the builder
        // returns null.
        row.expansionBuilder = [c, index]() -> QWidget * {
            const WeightLogRun *run = c->run(index);
            return run ? runDetail(*run) : nullptr;
        };
    }
    m_controller.tableController().setRows(std::move(rows), false);
}

void WeightLogPage::rebuildTable()
{
    // Deletion is deferred because a header tap can lead here through the sort column while the
    // old table is still handling that tap.
    if (m_table)
        m_table->deleteLater();
    if (!m_controller.loaded.value()) {
        m_table = ProgressWidget::progress(std::nullopt);
        m_body->layout()->addWidget(m_table);
        return;
    }
    const int sorted = m_controller.sortColumn.value();
    // The magnitude of the sort value is the column and its sign the direction: -2 puts an up
    // arrow on column 2, and 2 a down arrow. Zero matches no column, as they are numbered from 1.
    const auto arrow = [sorted](int column) {
        if (std::abs(sorted) != column)
            return Icon::None;
        return sorted < 0 ? Icon::ArrowUpward : Icon::ArrowDownward;
    };
    WeightLogPageController *c = &m_controller;
    std::vector<TableColumn> columns = {
        TableColumn::sized(180, {.config = TableColumnConfig{1, QStringLiteral("Время начала")},
                                 .label = QStringLiteral("Старт"),
                                 .onTap = [c] { c->onSortTap(1); },
                                 .suffixIcon = arrow(1)}),
        TableColumn::sized(150, {.config = TableColumnConfig{2, QStringLiteral("Число строк"), {}, true},
                                 .label = QStringLiteral("Число строк"),
                                 .onTap = [c] { c->onSortTap(2); },
                                 .suffixIcon = arrow(2)}),
        TableColumn::expanded({.config = TableColumnConfig{3, QStringLiteral("Число байтовых строк"), {}, true},
                               .label = QStringLiteral("Число байтовых строк"),
                               .onTap = [c] { c->onSortTap(3); },
                               .suffixIcon = arrow(3)}),
    };
    // The table widget is new on each rebuild but the table controller stays the same, so the rows
    // and their expansion builders carry over.
    m_table = new AppTable(appTableSub(m_services, std::move(columns), &m_controller.tableController(),
                                       {.expanded = true, .filtered = true}));
    m_table->setObjectName(QStringLiteral("vm.weightLogTable"));
    m_body->layout()->addWidget(m_table);
}

void registerWeightLogPage(PageRegistry &pages)
{
    pages.add(route::weighingLog,
              PageBinding{.makeController = [](const RouteContext &context) -> std::unique_ptr<PageController> {
                              // The settings store is optional here: without it the controller
                              // gets an empty path.
                              const SettingsStore *settings = context.services.find<SettingsStore>();
                              return std::make_unique<WeightLogPageController>(
                                  settings ? settings->global().weighingLogPath : QString());
                          },
                          .makeView = [](PageController *controller, const RouteContext &context) -> QWidget * {
                              Navigator *navigator = &context.navigator;
                              // The cast relies on makeController above creating exactly this
                              // controller type, so the two must be changed together.
                              return new WeightLogPage(*static_cast<WeightLogPageController *>(controller),
                                                       context.services, [navigator] { navigator->pop(); });
                          }});
}

} // namespace vm
