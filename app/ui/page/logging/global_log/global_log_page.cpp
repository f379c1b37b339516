/*
 * Builds the widgets of the log page: a busy bar while the controller reads, then a filtered table
 * whose rows open into a detailed form of one record. The page installs its record form in the
 * controller and subscribes to the controller's sort order and loaded flag; a change of either
 * runs rebuildTable, which replaces the table widget. The rows live in the controller's table
 * controller, so a new widget picks them up without another reading. A record travels as JSON
 * through the clipboard: the form copies it out and the table's menu reads it back into the
 * exception dialog. The registration at the end ties the controller and the view to the route.
 */
#include "ui/page/logging/global_log/global_log_page.h"

#include "domain/store/settings/settings_store.h"
#include "domain/store/store_tasks.h"
#include "ui/router/navigator.h"
#include "ui/widget/app_popup_button.h"
#include "ui/widget/app_wshift_alert.h"
#include "ui/widget/dialogs/app_exception_dialog.h"
#include "ui/widget/modal_wrapper.h"
#include "utils/json.h"
#include "utils/services.h"
#include "vorn_widgets/core/kit_env.h"
#include "vorn_widgets/theme/app_theme.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_card.h"
#include "vorn_widgets/widgets/app_content.h"
#include "vorn_widgets/widgets/divider.h"
#include "vorn_widgets/widgets/safe_text_browser.h"
#include "vorn_widgets/widgets/app_table/app_table.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vm {

namespace {

// Log text can hold markup, and a QLabel left to guess the format could render it, so the format
// is fixed to plain text and the characters appear as logged. Without a colour the label keeps its
// inherited palette.
QLabel *selectable(const QString &text, std::optional<QColor> color = std::nullopt)
{
    auto *label = new QLabel(text);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    if (color) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, *color);
        label->setPalette(p);
    }
    return label;
}

QWidget *inCard(QWidget *child)
{
    return new vw::AppCard(vw::CardSetup{.elevation = 1, .children = {child}, .spacing = QMargins(8, 6, 8, 6)});
}

// A value in a card, with its label before it (or above it).
QWidget *rowValue(const std::optional<QString> &label, const QString &text, Qt::Orientation direction = Qt::Horizontal)
{
    if (!label)
        return inCard(selectable(text));
    auto *box = new QWidget;
    // The casts give both branches of the conditional the common type QBoxLayout*, which the
    // compiler can't deduce from two different derived pointers.
    QBoxLayout *layout = direction == Qt::Horizontal ? static_cast<QBoxLayout *>(new QHBoxLayout(box))
                                                     : static_cast<QBoxLayout *>(new QVBoxLayout(box));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(selectable(*label + QStringLiteral(": ")));
    // The stretch of 1 hands the spare room to the value, so the label before it keeps its natural
    // size.
    layout->addWidget(inCard(selectable(text)), 1);
    return box;
}

} // namespace

// Lays out three areas: the buttons on the left, the level and message on the right of a divider,
// and the optional error fields below both. It is static and uses nothing of a page, so the
// controller can call it through expansionBuilder for whichever row opens.
QWidget *GlobalLogPage::recordView(const SysLogModel &record)
{
    const vw::AppThemeI &t = vw::theme();
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("vm.logRecord"));
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(8, 4, 8, 8);
    auto *line = new QHBoxLayout;
    auto *buttons = new QVBoxLayout;
    // Serialized once here and captured as text, because the record is a reference that may be
    // gone when the button is pressed. This is the form showFromClipboard parses.
    const QString json = QString::fromStdString(record.toJson().dump());
    buttons->addWidget(new vw::AppButton(vw::ButtonSetup{.onPressed = [json] { vw::clipboard().setText(json); },
                                                        .text = QStringLiteral("Скопировать"),
                                                        .prefixIcon = vw::Icon::Copy,
                                                        .textButton = true}));
    // The dialog is offered for records with an error text. The handler takes its own copy of the
    // record, as it runs long after this function has returned.
    if (record.error) {
        vw::ButtonSetup open{.text = QStringLiteral("Открыть в диалоге"), .prefixIcon = vw::Icon::UnfoldMore, .textButton = true};
        open.onPressed = [record] { runDetached(AppExceptionDialog::fromSysLog(record)); };
        auto *button = new vw::AppButton(std::move(open));
        button->setObjectName(QStringLiteral("vm.logOpenInDialog"));
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    line->addLayout(buttons);
    line->addWidget(vw::makeDivider(Qt::Vertical));

    auto *main = new QVBoxLayout;
    const LogLevelInfo level = logLevelInfo(record.level);
    auto *card = new QWidget;
    auto *cardColumn = new QVBoxLayout(card);
    // A level that logLevelInfo doesn't know has no colour, so the theme's ordinary text colour
    // stands in.
    cardColumn->addWidget(selectable(levelText(record), level.color.value_or(t.theme().onSurface)));
    const bool exchange = isServerExchangeRecord(record);
    // Stays empty for an ordinary record, so the loop over the parts below adds no cards for it.
    // With three or four parts the cards replace the message; with one or two the whole message is
    // shown and the cards follow it.
    const std::vector<ExchangePart> parts = exchange ? serverExchangeParts(record.message) : std::vector<ExchangePart>();
    // A server record not in its written form shows its message as it stands.
    if (!exchange || parts.size() < 3)
        cardColumn->addWidget(selectable(fullText(record)));
    main->addWidget(inCard(card));
    for (const ExchangePart &part : parts)
        main->addWidget(new vw::AppContentCard(vw::ContentCardSetup{.title = part.caption, .children = {selectable(part.text)}}));
    main->addStretch(1);
    line->addLayout(main, 1);
    column->addLayout(line);

    // Each row is added when its field is present, so a record without error details gets no table
    // at all instead of an empty one.
    std::vector<std::pair<vw::AppContentTable::Label, QWidget *>> rows;
    if (record.errorNumber)
        rows.push_back({QStringLiteral("Номер ошибки:"), rowValue(std::nullopt, errorNumberText(record.errorNumber))});
    if (record.errorDescription)
        rows.push_back({QStringLiteral("Описание ошибки:"), rowValue(std::nullopt, *record.errorDescription)});
    if (record.error)
        rows.push_back({QStringLiteral("Ошибка:"), rowValue(std::nullopt, *record.error)});
    if (record.httpResponseContentType)
        rows.push_back({QStringLiteral("Тип содержимого ответа сервера:"), rowValue(std::nullopt, *record.httpResponseContentType)});
    auto *details = new QVBoxLayout;
    details->setContentsMargins(24, 0, 0, 0);
    if (!rows.empty())
        details->addWidget(new vw::AppContentTable(std::move(rows), false));
    // The body is rendered as HTML and not as a plain label, so it gets its own browser widget,
    // with a minimum height that keeps a short answer readable.
    if (record.httpResponseBody) {
        auto *bodyRow = new QHBoxLayout;
        bodyRow->addWidget(selectable(QStringLiteral("Тело ответа сервера:")), 0, Qt::AlignTop);
        auto *html = new vw::SafeTextBrowser;
        html->setHtml(*record.httpResponseBody);
        html->setMinimumHeight(120);
        bodyRow->addWidget(inCard(html), 1);
        details->addLayout(bodyRow);
    }
    // Vertical places the label above, leaving the full width to the long lines of the trace.
    if (record.stackTrace)
        details->addWidget(rowValue(QStringLiteral("Стек вызовов"), *record.stackTrace, Qt::Vertical));
    column->addLayout(details);
    column->addStretch(1);
    return view;
}

QCoro::Task<> GlobalLogPage::showFromClipboard()
{
    const QString text = vw::clipboard().text();
    // A text that is not a record throws here, before any dialog.
    const SysLogModel record = SysLogModel::fromJson(Json::parse(text.toStdString()));
    // The record is a local of the coroutine, so it stays alive until the dialog completes.
    co_await AppExceptionDialog::fromSysLog(record);
}

// The controller is already reading when this runs, so the page must cope with both a pending and
// a finished reading.
GlobalLogPage::GlobalLogPage(GlobalLogPageController &controller, Services &services, std::function<void()> close,
                             QWidget *parent)
    : QWidget(parent), m_controller(controller), m_services(services)
{
    // The lambda captures nothing of the page. Rows look the builder up when they open, so rows
    // built before this assignment use it too.
    controller.expansionBuilder = [](const SysLogModel &record) { return recordView(record); };
    m_body = new QWidget;
    auto *bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    // While the file is read: a busy bar in the middle of the body.
    m_busy = new QWidget;
    m_busy->setObjectName(QStringLiteral("vm.globalLogBusy"));
    auto *busyLayout = new QHBoxLayout(m_busy);
    busyLayout->addStretch(1);
    auto *bar = ProgressWidget::progress(std::nullopt);
    bar->setFixedWidth(kBusyWidth);
    busyLayout->addWidget(bar);
    busyLayout->addStretch(1);
    bodyLayout->addWidget(m_busy, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ModalWrapper(
        {.title = QStringLiteral("Общий лог"), .child = m_body, .closeRoute = std::move(close), .services = &services}));
    // Both handlers capture this and end in the same full rebuild: the sort column changes the
    // arrow in the header, the loaded flag swaps the busy bar for the table.
    m_subscriptions.push_back(controller.sortColumn.subscribe([this](int) { rebuildTable(); }));
    m_subscriptions.push_back(controller.loaded.subscribe([this](bool) { rebuildTable(); }));
    // Sets the first state without waiting for a change: the busy bar while the reading runs, or
    // the table if it has already ended.
    rebuildTable();
}

// Runs at construction and after each change of sort order or loaded flag. Until the records are
// there it shows the busy bar and makes no table, so m_table stays null.
void GlobalLogPage::rebuildTable()
{
    const bool loaded = m_controller.loaded.value();
    m_busy->setVisible(!loaded);
    if (!loaded)
        return;
    // Deletion is deferred because the rebuild can start inside the old table: a tap on the time
    // header calls onSortTap, which sets sortColumn, which calls this method. Deleting at once
    // would destroy the widget whose handler is still running.
    if (m_table)
        m_table->deleteLater();
    const int sorted = m_controller.sortColumn.value();
    // A plain pointer to the controller is captured by the header's tap handler, which keeps the
    // closure independent of the page.
    GlobalLogPageController *c = &m_controller;
    std::vector<vw::TableCellValue> levels;
    // Filter values for the type column. The first item must equal the raw level, since that is
    // what rowBuilder puts in the cell; the second is an optional readable label, and a null
    // leaves the level without one.
    const std::pair<const char *, const char16_t *> presets[] = {
        {"SEVERE", u"Ошибка"}, {"WARNING", u"Предупреждение"}, {"INFO", u"Информация"}, {"CONFIG", nullptr},
        {"FINE", u"Успешно"},  {"FINER", nullptr},             {"FINEST", nullptr}};
    for (const auto &[value, label] : presets) {
        const QString text = QString::fromLatin1(value);
        levels.push_back({text, text, label ? std::optional<QString>(QString::fromUtf16(label)) : std::nullopt});
    }
    // The type column is sized from the raw level names, the same texts its cells show. The
    // columns below must stand in the order of the cells in rowBuilder: type, time, error number,
    // info. The identifiers follow another order, 1, 2, 4, 3, and 2 is also the column number that
    // sorting uses.
    QStringList levelTexts;
    for (const vw::TableCellValue &level : levels)
        levelTexts << level.text;
    // "WARNING" and "SEVERE" whole: the type is what the weigher scans the log for.
    std::vector<vw::TableColumn> columns = {
        vw::TableColumn::sized(vw::cellTextsWidth(levelTexts, 50),
                               {.config = vw::TableColumnConfig{1, QStringLiteral("Тип"), levels},
                                    .label = QStringLiteral("Тип")}),
        vw::TableColumn::sized(150, {.config = vw::TableColumnConfig{2, QStringLiteral("Время"), {}, false, true},
                                     .label = QStringLiteral("Время"),
                                     .onTap = [c] { c->onSortTap(2); },
                                     .suffixIcon = sorted < 0 ? vw::Icon::ArrowUpward : vw::Icon::ArrowDownward}),
        vw::TableColumn::sized(50, {.config = vw::TableColumnConfig{4, QStringLiteral("Номер ошибки")},
                                    .label = QStringLiteral("Номер")}),
        vw::TableColumn::expanded({.config = vw::TableColumnConfig{3, QStringLiteral("Инфо")}, .label = QStringLiteral("Инфо")}),
    };
    // The more button: a menu at the pointer with the clipboard entry.
    auto *more = new QLabel;
    more->setPixmap(vw::iconPixmap(vw::Icon::MoreVert, vw::theme().theme().onSurface, 24));
    auto *menu = new AppPopupButton(more, {vw::PopupEntry::control([] {
                                        vw::ButtonSetup s{.text = QStringLiteral("Показать запись из буфера обмена"),
                                                          .prefixIcon = vw::Icon::PasteGo,
                                                          .textButton = true};
                                        // showFromClipboard is static, so the detached task
                                        // doesn't depend on this page staying open.
                                        s.onPressed = [] { runDetached(showFromClipboard()); };
                                        return new vw::AppCard(vw::CardSetup{.children = {new vw::AppButton(std::move(s))}});
                                    })});
    // The settings store may be absent; default table settings then apply. A maxRowsPerPage of 0
    // or less is passed on as no value, not as a limit of zero rows.
    const SettingsStore *settings = m_services.find<SettingsStore>();
    const DocsSettingsModel docs = settings ? settings->docs() : DocsSettingsModel();
    vw::AppTableSetup setup{.columns = std::move(columns),
                            .controller = &m_controller.tableController(),
                            .actionColumn = true,
                            .filtered = true,
                            .expanded = true,
                            .isEndDivider = true,
                            .actions = {menu},
                            .maxRowsPerPage = docs.maxRowsPerPage > 0 ? std::optional<int>(docs.maxRowsPerPage) : std::nullopt,
                            .isAutomaticMaxRowsPerPage = docs.autoMaxRowsPerPage};
    // The settings are captured by value, so the wheel keeps the values read at this rebuild until
    // the next one.
    setup.profile.wheel = [docs] {
        return vw::WheelPaging{docs.mouseScrollingPage, docs.mouseScrollingMinLengthFromTable,
                               docs.mouseScrollingMinDurationFromTable};
    };
    m_table = new vw::AppTable(std::move(setup));
    m_table->setObjectName(QStringLiteral("vm.globalLogTable"));
    m_body->layout()->addWidget(m_table);
}

void registerGlobalLogPage(PageRegistry &pages)
{
    pages.add(route::globalLog,
              PageBinding{.makeController = [](const RouteContext &context) -> std::unique_ptr<PageController> {
                              // Without a settings store the path is empty, which the controller
                              // treats as a log with no records: the page opens with an empty
                              // table.
                              const SettingsStore *settings = context.services.find<SettingsStore>();
                              return std::make_unique<GlobalLogPageController>(settings ? settings->global().logPath
                                                                                        : QString());
                          },
                          .makeView = [](PageController *controller, const RouteContext &context) -> QWidget * {
                              // The navigator's address is copied out because the close handler
                              // outlives this call, while the context is just a parameter of it.
                              // The cast before it relies on makeController of the same binding
                              // having made the controller.
                              Navigator *navigator = &context.navigator;
                              return new GlobalLogPage(*static_cast<GlobalLogPageController *>(controller),
                                                       context.services, [navigator] { navigator->pop(); });
                          }});
}

} // namespace vm
