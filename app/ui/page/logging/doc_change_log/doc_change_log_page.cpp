/*
 * Turns change log entries into widgets: a table whose rows expand into an entry view, and a
 * dialog that shows the same view for one entry. The page first installs callbacks on its
 * controller, then has it rebuild its rows so that they carry the expansion callback, and last
 * creates the table on the controller's table controller. Row expansion and dialog both get their
 * content from docChangeBuilder, which ends in a field table that redraws itself when one of its
 * two switches moves. An entry reaches the dialog from a row's button or as JSON from the
 * clipboard. A change of sorting or paging settings replaces the table widget, while entries and
 * rows stay with the controller.
 */
#include "ui/page/logging/doc_change_log/doc_change_log_page.h"

#include "domain/store/settings/settings_store.h"
#include "domain/store/store_tasks.h"
#include "domain/store/wp_store/wp_store.h"
#include "ui/page/logging/doc_change_log/doc_change_entry.h"
#include "ui/widget/app_button_tr.h"
#include "ui/widget/app_popup_button.h"
#include "ui/widget/app_table/app_table_variant.h"
#include "ui/widget/dialogs/app_alert_dialog.h"
#include "ui/widget/modal_wrapper.h"
#include "utils/date_format.h"
#include "utils/json.h"
#include "utils/services.h"
#include "vorn_widgets/core/kit_env.h"
#include "vorn_widgets/theme/app_theme.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_card.h"
#include "vorn_widgets/widgets/app_content.h"
#include "vorn_widgets/widgets/app_switcher.h"
#include "vorn_widgets/widgets/dialogs/app_dialog.h"
#include "vorn_widgets/widgets/divider.h"
#include "vorn_widgets/widgets/flow_layout.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

namespace vm {

namespace {

// The label comes back without a parent, so the caller has to put it into a layout or hand it to
// another widget. Word wrap is on by default here; a caller that needs one line turns it off
// afterwards.
QLabel *entryText(const QString &text, std::optional<QColor> color = std::nullopt,
                  std::optional<vw::TextStyle> style = std::nullopt)
{
    auto *label = new QLabel(text);
    // QLabel guesses the format by default, so a logged text such as "<b>1</b>" would show as a
    // bold 1 instead of as written.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    if (style)
        label->setFont(style->font());
    if (color) {
        // Works on a copy of the label's own palette, so roles other than WindowText keep their
        // colours.
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, *color);
        label->setPalette(p);
    }
    return label;
}

// A value on one line where its row has room for it, wrapped where it has
// not (a narrow window): cut at the row's edge, its ID would be lost.
class ValueText final : public QLabel {
public:
    // measureLine comes last because it also leaves word wrap switched on, which the constructor
    // does not do elsewhere.
    explicit ValueText(const QString &text) : QLabel(text)
    {
        setTextFormat(Qt::PlainText);
        setTextInteractionFlags(Qt::TextSelectableByMouse);
        measureLine();
    }
    // A wrapping QLabel would hint a narrower block of several lines. Returning the stored
    // one-line size asks the layout for the full width, and wrapping starts when less is given.
    QSize sizeHint() const override { return m_line; }

protected:
    void changeEvent(QEvent *event) override
    {
        // The base class goes first so that the label has taken over the new font or style before
        // it is measured; otherwise m_line would keep the old width.
        QLabel::changeEvent(event);
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            measureLine();
    }

private:
    void measureLine()
    {
        // Wrap has to be off while measuring, or the hint would describe wrapped text. The call
        // names QLabel::sizeHint because this class's own override returns m_line, the value being
        // computed. Wrap goes back on before updateGeometry tells the parent layout that the hint
        // may have changed.
        setWordWrap(false);
        m_line = QLabel::sizeHint();
        setWordWrap(true);
        updateGeometry();
    }
    QSize m_line;
};

// The null and flag kinds return from inside the switch; a text leaves it and is wrapped in a card
// below. The view has no parent, so the caller must place it.
QWidget *valueView(const DocChangeValue &value)
{
    const vw::AppThemeI &t = vw::theme();
    switch (value.kind) {
    case DocChangeValue::Kind::null:
        return entryText(QStringLiteral("NULL"), t.applyButtonColor());
    case DocChangeValue::Kind::flag: {
        auto *icon = new QLabel;
        icon->setPixmap(vw::iconPixmap(value.flag ? vw::Icon::Check : vw::Icon::RadioOff,
                                       value.flag ? QColor(0x43, 0xA0, 0x47) : QColor(0xD3, 0x2F, 0x2F), 20));
        return icon;
    }
    case DocChangeValue::Kind::text:
        break;
    }
    auto *card = new vw::AppCard(
        vw::CardSetup{.elevation = 1, .children = {new ValueText(value.text)}, .spacing = QMargins(6, 3, 6, 3)});
    // Its wrapped lines make it taller than its one-line hint.
    card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    return card;
}

// The field table of one entry; rebuilt when a switch changes.
class FieldTable final : public QWidget {
public:
    // Keeps its own copy of the entry, because rebuild reads it again on each switch change, long
    // after the builder's reference has ended. The lookups are copied as bare pointers, so the
    // stores must outlive this widget.
    FieldTable(DocChangeModel entry, DocChangeLookups lookups) : m_entry(std::move(entry)), m_lookups(lookups)
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        auto *switches = new QWidget;
        auto *flow = new vw::FlowLayout(switches, 8, 8);
        flow->setContentsMargins(0, 0, 0, 0);
        // The switcher gets the address of the member and works on it directly. Position 0 shows
        // the changed fields, position 1 the whole document.
        flow->addWidget(new vw::AppSwitcher(vw::AppSwitcher::Setup{
            .value = &difference, .labels = {QStringLiteral("Разница"), QStringLiteral("Всё")}}));
        flow->addWidget(new vw::AppSwitcher(vw::AppSwitcher::Setup{
            .value = &naming, .labels = {QStringLiteral("Псевдоним"), QStringLiteral("Параметр")}}));
        column->addWidget(switches);
        m_holder = new QWidget;
        new QVBoxLayout(m_holder);
        m_holder->layout()->setContentsMargins(0, 0, 0, 0);
        column->addWidget(m_holder);
        m_subscriptions.push_back(difference.subscribe([this](int) { rebuild(); }));
        m_subscriptions.push_back(naming.subscribe([this](int) { rebuild(); }));
        // Fills the table for the starting positions 0 and 0: changed fields, labelled by alias.
        rebuild();
    }

    vm::Obs<int> difference{0};
    vm::Obs<int> naming{0};

private:
    void rebuild()
    {
        // Deleting a layout item does not delete its widget, so both are deleted, the widget
        // first. Deleting at once is possible because the switches that trigger a rebuild sit
        // outside m_holder and are not destroyed while they are still notifying.
        while (QLayoutItem *item = m_holder->layout()->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        // The two switches count in opposite senses: 1 on the first means all fields, 0 on the
        // second means aliases. With difference 1 and naming 0 the call is docChangeTable(entry,
        // true, true, lookups), so each field shows under its alias.
        const DocChangeTable table = docChangeTable(m_entry, difference.value() == 1, naming.value() == 0, m_lookups);
        if (!table.readable) {
            // Not JSON objects: the texts as they are.
            m_holder->layout()->addWidget(entryText(QStringLiteral("До: ") + m_entry.prevDocJson));
            m_holder->layout()->addWidget(entryText(QStringLiteral("После: ") + m_entry.newDocJson));
            return;
        }
        const QColor arrowColor = vw::theme().primaryColor();
        std::vector<std::pair<vw::AppContentTable::Label, QWidget *>> rows;
        for (const DocChangeRow &row : table.rows) {
            // One line holds before, arrow and after in a flow layout, so a long value moves to
            // the next line instead of widening the table.
            auto *line = new QWidget;
            auto *flow = new vw::FlowLayout(line, 6, 4);
            flow->setContentsMargins(0, 0, 0, 0);
            flow->addWidget(valueView(row.before));
            flow->addWidget(entryText(QStringLiteral("⇒"), arrowColor));
            flow->addWidget(valueView(row.after));
            rows.push_back({row.label, line});
        }
        m_holder->layout()->addWidget(new vw::AppContentTable(std::move(rows), false));
    }

    DocChangeModel m_entry;
    DocChangeLookups m_lookups;
    QWidget *m_holder = nullptr;
    // Declared after the observables, and members are destroyed in reverse order, so the
    // subscriptions go before the values they refer to.
    std::vector<Subscription> m_subscriptions;
};

DocChangeLookups lookupsOf(const DocChangeLogPageController &c)
{
    return {c.wpStore(), c.sysStore()};
}

} // namespace

// Needs nothing but its arguments, which lets the detached dialog use it without a page.
QWidget *DocChangeLogPage::docChangeBuilder(const DocChangeModel &entry, const DocChangeLookups &lookups)
{
    const vw::AppThemeI &t = vw::theme();
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("vm.docChangeEntry"));
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(4, 4, 4, 4);
    // Gives the reference below something lasting to bind to when there is no store; the user then
    // reads as a bare ID.
    static const std::vector<PersonModel> none;
    const std::vector<PersonModel> &persons = lookups.store ? lookups.store->personList.value() : none;
    const std::pair<QString, QString> header[] = {
        {QStringLiteral("Сборка приложения: "), QString::number(entry.buildNumber)},
        {QStringLiteral("Время: "), kDateFullTimeFormatter.format(entry.createTimestamp)},
        {QStringLiteral("Инициатор: "), docChangeUserText(entry.userId, persons)},
        {QStringLiteral("Тип: "), docKindLabel(entry.docType.value())},
    };
    for (const auto &[caption, value] : header) {
        auto *line = new QHBoxLayout;
        QLabel *captionLabel = entryText(caption, t.greyTextColor(), t.getCaptionTextStyle());
        // entryText turned wrapping on. The caption stays on one line, and the value beside it
        // takes the remaining width through its stretch of 1.
        captionLabel->setWordWrap(false);
        line->addWidget(captionLabel);
        QLabel *v = entryText(value, t.primaryColor(), t.getCaptionTextStyle());
        v->setObjectName(QStringLiteral("vm.docChangeHeaderValue"));
        line->addWidget(v, 1);
        column->addLayout(line);
    }
    column->addWidget(new vw::AppContent(vw::ContentSetup{.title = QStringLiteral("Описание"), .content = entryText(entry.description)}));
    column->addWidget(vw::makeDivider());
    // The stack trace is optional; its closing divider is added with it, so an entry without one
    // does not show two dividers in a row.
    if (entry.stackTrace) {
        column->addWidget(entryText(*entry.stackTrace));
        column->addWidget(vw::makeDivider());
    }
    column->addWidget(new FieldTable(entry, lookups));
    column->addStretch(1);
    return view;
}

// A coroutine that callers start detached: its parameters are taken by value so that they live in
// its frame after the caller has returned.
QCoro::Task<> DocChangeLogPage::openRowInDialog(DocChangeModel entry, QString title, DocChangeLookups lookups)
{
    // The button is needed to build the dialog, yet its handler has to close that dialog. The
    // shared holder breaks the circle: it is empty when the button is made and filled once the
    // dialog exists. QPointer turns null when the dialog is destroyed, so a late press does
    // nothing.
    auto holder = std::make_shared<QPointer<vw::AppDialog>>();
    vw::ButtonContinueOpts opts{.autofocus = true};
    auto *ok = new vw::AppButton(AppButtonTr::continue_(
        [holder] {
            if (*holder)
                (*holder)->close();
        },
        opts));
    auto *dialog = new vw::AppDialog(vw::DialogSetup{.title = std::move(title),
                                                     .children = {docChangeBuilder(entry, lookups)},
                                                     .actions = {ok},
                                                     .buildVersionShow = true,
                                                     .intrinsic = false});
    *holder = dialog;
    co_await dialog->show();
}

DocChangeLogPage::DocChangeLogPage(DocChangeLogPageController &controller, Services &services, std::function<void()> close,
                                   QWidget *parent)
    : QWidget(parent), m_controller(controller), m_services(services)
{
    // The controller filled its rows in its own constructor, before this callback existed, so
    // those rows cannot expand. The callback must be set before refreshRows below, which builds
    // them again with it. It holds the page pointer, so rows may be expanded only while the page
    // lives.
    controller.expansionBuilder = [this](const DocChangeModel &entry) { return rowExpansion(entry); };
    // The lambda captures nothing and takes its text by value, so the coroutine does not depend on
    // the lambda object after its first suspension.
    controller.attention = [](QString text) -> QCoro::Task<> { co_await AppAlertDialog::attention(text).show(); };
    controller.refreshRows(false);
    // Stays in place for the life of the frame; rebuildTable swaps the table inside its layout, so
    // the layout must exist before the first call.
    m_body = new QWidget;
    auto *bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ModalWrapper({.title = QStringLiteral("Лог коррекций документов"),
                                        .child = m_body,
                                        .closeRoute = std::move(close),
                                        .services = &services}));
    // The sort arrow is chosen when the columns are built, so a new sort order needs new columns
    // and with them a new table.
    m_subscriptions.push_back(controller.sortColumn.subscribe([this](int) { rebuildTable(); }));
    if (auto *settings = services.find<SettingsStore>())
        m_subscriptions.push_back(settings->tablePagingChanged.subscribe([this] { rebuildTable(); }));
    rebuildTable();
}

QWidget *DocChangeLogPage::rowExpansion(const DocChangeModel &entry)
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    auto *buttons = new QVBoxLayout;
    // Dumped once here, so the button carries the finished text. The menu item in rebuildTable
    // reads clipboard text back through DocChangeModel::fromJson.
    const QString json = QString::fromStdString(entry.toJson().dump());
    buttons->addWidget(new vw::AppButton(vw::ButtonSetup{.onPressed = [json] { vw::clipboard().setText(json); },
                                                        .text = QStringLiteral("Скопировать"),
                                                        .prefixIcon = vw::Icon::Copy,
                                                        .textButton = true}));
    const DocChangeLookups lookups = lookupsOf(m_controller);
    vw::ButtonSetup open{.text = QStringLiteral("Открыть в диалоге"), .prefixIcon = vw::Icon::UnfoldMore, .textButton = true};
    // Captures copies, because the button is pressed long after the entry reference has ended. No
    // page pointer is needed, as openRowInDialog is static.
    open.onPressed = [entry, lookups] {
        runDetached(openRowInDialog(entry, QStringLiteral("Запись лога изменений"), lookups));
    };
    buttons->addWidget(new vw::AppButton(std::move(open)));
    if (m_controller.offersGoToDoc(entry)) {
        vw::ButtonSetup go{.text = QStringLiteral("Перейти к документу"), .prefixIcon = vw::Icon::PasteGo, .textButton = true};
        DocChangeLogPageController *c = &m_controller;
        // Returns the task itself, so the button receives the running jump instead of a detached
        // one.
        go.onPressedAsync = [c, entry] { return c->goToDoc(entry); };
        auto *button = new vw::AppButton(std::move(go));
        button->setObjectName(QStringLiteral("vm.goToDoc"));
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    row->addLayout(buttons);
    row->addWidget(vw::makeDivider(Qt::Vertical));
    row->addWidget(docChangeBuilder(entry, lookups), 1);
    return box;
}

void DocChangeLogPage::rebuildTable()
{
    // A tap on the time header sets sortColumn, which can lead here while the old table is still
    // handling that tap. deleteLater keeps it alive until control is back in the event loop.
    if (m_table)
        m_table->deleteLater();
    std::vector<vw::TableColumn> columns = docChangeLogColumns(m_controller);
    auto *more = new QLabel;
    more->setPixmap(vw::iconPixmap(vw::Icon::MoreVert, vw::theme().theme().onSurface, 24));
    const DocChangeLookups lookups = lookupsOf(m_controller);
    auto *menu = new AppPopupButton(more, {vw::PopupEntry::control([lookups] {
                                        vw::ButtonSetup s{.text = QStringLiteral("Показать запись из буфера обмена"),
                                                          .prefixIcon = vw::Icon::PasteGo,
                                                          .textButton = true};
                                        s.onPressed = [lookups] {
                                            // Anything that is not an entry is ignored.
                                            try {
                                                // Parsing finishes before a dialog is made, so a
                                                // text that makes it throw leaves the screen as it
                                                // was.
                                                const DocChangeModel entry =
                                                    DocChangeModel::fromJson(jsonFromText(vw::clipboard().text()));
                                                runDetached(openRowInDialog(
                                                    entry, QStringLiteral("Запись лога изменений из буфера обмена"), lookups));
                                            } catch (const std::exception &) {
                                            }
                                        };
                                        return new vw::AppCard(vw::CardSetup{.children = {new vw::AppButton(std::move(s))}});
                                    })});
    const SettingsStore *settings = m_services.find<SettingsStore>();
    // Without a settings store the model's defaults decide the paging.
    const DocsSettingsModel docs = settings ? settings->docs() : DocsSettingsModel();
    // The new widget is attached to the controller's existing table controller, so the rows do not
    // have to be set again. A row limit of 25 is passed as 25; 0 or a negative number becomes
    // nullopt, meaning no limit is given.
    vw::AppTableSetup setup = appTableSub(m_services, std::move(columns), &m_controller.tableController(),
                                          {.actions = {menu},
                                           .expanded = true,
                                           .filtered = true,
                                           .isAutomaticMaxRowsPerPage = docs.autoMaxRowsPerPage,
                                           .maxRowsPerPage = docs.maxRowsPerPage > 0 ? std::optional<int>(docs.maxRowsPerPage)
                                                                                     : std::nullopt});
    setup.isEndDivider = true;
    m_table = new vw::AppTable(std::move(setup));
    m_table->setObjectName(QStringLiteral("vm.docChangeLogTable"));
    m_body->layout()->addWidget(m_table);
}

void registerDocChangeLogPage(PageRegistry &pages)
{
    pages.add(route::docChangeLog,
              PageBinding{.makeController = [](const RouteContext &context) -> std::unique_ptr<PageController> {
                              return std::make_unique<DocChangeLogPageController>(context.services, context.navigator,
                                                                                  context.args);
                          },
                          .makeView = [](PageController *controller, const RouteContext &context) -> QWidget * {
                              // The close callback outlives this call, so it keeps a pointer to
                              // the navigator instead of the context reference.
                              Navigator *navigator = &context.navigator;
                              // The cast relies on makeController of this same binding, which
                              // creates exactly this controller type.
                              return new DocChangeLogPage(*static_cast<DocChangeLogPageController *>(controller),
                                                          context.services, [navigator] { navigator->pop(); });
                          }});
}

} // namespace vm
