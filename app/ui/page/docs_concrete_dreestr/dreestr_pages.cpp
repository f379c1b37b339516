/*
 * Builds the widget trees of two driver registry pages, one for trips and one for internal
 * movements, and registers both under their routes. Shared builders make the title actions, error
 * panel, side card, table card and frame, filling the DreestrViewParts and the subscription list
 * that belong to the page. Data flows from the controller's observables through those
 * subscriptions into labels, fields and buttons, while taps go back as calls on the controller.
 * The callbacks hold plain pointers to the controller, so it has to outlive the page. The
 * movements page also replaces its whole table when the sort column changes.
 */
#include "ui/page/docs_concrete_dreestr/dreestr_pages.h"

#include "domain/store/store_tasks.h"
#include "ui/l18n/app_localization.h"
#include "ui/page/doc_core/doc_errors.h"
#include "ui/page/docs_concrete_dreestr/dreestr_inmove_page_controller.h"
#include "ui/page/docs_concrete_dreestr/dreestr_page_controller.h"
#include "ui/widget/app_button_tr.h"
#include "ui/widget/app_table/app_table_variant.h"
#include "ui/widget/modal_wrapper.h"
#include "ui/widget/styled_label.h"
#include "utils/services.h"
#include "vorn_widgets/theme/app_theme.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_card.h"
#include "vorn_widgets/widgets/app_table/app_table.h"
#include "vorn_widgets/widgets/app_text_field.h"
#include "vorn_widgets/widgets/dialogs/app_dialog.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

namespace vm {

namespace {

using namespace vw;

const QString kDreestrAdminEditText = QStringLiteral("Редактировать документ");
const QString kDreestrAdminApplyText = QStringLiteral("Применить изменения");

// The ids card and the administrator's button, for the title line.
std::vector<QWidget *> dreestrTitleActions(DreestrPageCore &c, DreestrViewParts &parts,
                                           std::vector<Subscription> &subscriptions)
{
    std::vector<QWidget *> actions;
    // For a user who is not an administrator the list stays empty and parts.ids and parts.admin
    // stay null, so code that uses them has to check first, as the movements page does for the
    // button.
    if (!c.isAdmin())
        return actions;
    const QString ids = c.idsText();
    // The ids are read once, while the page is built; with an empty text there is no card and
    // parts.ids stays null.
    if (!ids.isEmpty()) {
        parts.ids = styledLabel(ids, captionStyle, true);
        parts.ids->setObjectName(QStringLiteral("vm.dreestrIds"));
        actions.push_back(new AppCard(CardSetup{.elevation = 1, .children = {parts.ids}, .spacing = QMargins(8, 4, 8, 4)}));
    }
    DreestrPageCore *core = &c;
    // One button serves both steps: the handler looks at isAdminEdit at the moment of the press,
    // so the same callback first starts the edit and later applies it.
    parts.admin = new AppButton(ButtonSetup{.onPressed =
                                                [core] {
                                                    if (core->isAdminEdit.value())
                                                        core->onAdminSave();
                                                    else
                                                        core->onAdminEdit();
                                                },
                                            .text = kDreestrAdminEditText,
                                            .backgroundColor = theme().warningColor()});
    parts.admin->setObjectName(QStringLiteral("vm.dreestrAdmin"));
    AppButton *admin = parts.admin;
    // The button starts with the edit text; from here on its label follows each reported change of
    // the edit mode, whoever caused it.
    subscriptions.push_back(c.isAdminEdit.subscribe(
        [admin](bool on) { admin->setLabel(on ? kDreestrAdminApplyText : kDreestrAdminEditText); }));
    actions.push_back(admin);
    return actions;
}

// The error panel on the warning colour: the registry's error and the link error.
QWidget *dreestrErrorPanel(DreestrPageCore &c, DreestrViewParts &parts, std::vector<Subscription> &subscriptions)
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("vm.dreestrErrors"));
    // A plain QWidget does not paint its palette's Window colour by itself; without the auto fill
    // the warning colour set below would not show.
    panel->setAutoFillBackground(true);
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, theme().tableRowWarningColor());
    panel->setPalette(p);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(12, 8, 12, 8);
    parts.errorText = styledLabel(QString(), [](const AppThemeI &t) { return t.theme().bodyLarge; }, true);
    parts.errorText->setWordWrap(true);
    layout->addWidget(parts.errorText);
    parts.errorPanel = panel;
    DreestrPageCore *core = &c;
    QLabel *text = parts.errorText;
    // Rebuilds the whole text from the controller's current state instead of patching it, so it
    // does not matter which error changed. The order is fixed: the registry's own error, then the
    // send error, then the link error.
    const auto refresh = [core, panel, text] {
        QStringList lines;
        if (const auto error = core->docError())
            lines << DreestrPageCore::kDocErrorPrefix + *error;
        for (const DocErrorRow &row : errorRows({{DocErrorKind::sending, core->sendError.value().value_or(QString())}},
                                                false, false))
            lines << row.text;
        if (core->modSetDreestrError.value())
            lines << DreestrPageCore::kLinkError;
        // The separator stands between messages, so a single error shows without it. With a
        // registry error "A" and the link error set, the text is the prefixed "A", the dash line,
        // then kLinkError.
        text->setText(lines.join(QStringLiteral("\n―――\n")));
        // With no messages the panel is hidden, and a hidden widget takes no room in the body's
        // layout.
        panel->setVisible(!lines.isEmpty());
    };
    // docError has no subscription of its own here: it is read again whenever one of these two
    // observables reports a change.
    subscriptions.push_back(c.modSetDreestrError.subscribe([refresh](const auto &) { refresh(); }));
    subscriptions.push_back(c.sendError.subscribe([refresh](const auto &) { refresh(); }));
    refresh();
    return panel;
}

// The card "Дополнительно": the date (a tap picks one while `dateTap` is
// given) and the number (a tap generates one while editing).
QWidget *dreestrSideCard(DreestrPageCore &c, DreestrViewParts &parts, std::function<void()> dateTap,
                         std::vector<Subscription> &subscriptions)
{
    auto *fields = new QWidget;
    auto *column = new QVBoxLayout(fields);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(styledLabel(QStringLiteral("Дополнительно"), valueStyle));
    // Has to be worked out before dateTap is moved into the setup below: the initialisers run in
    // order, so by the time suffixIcon is set the function has already been moved from.
    const bool datePick = bool(dateTap);
    // Read-only means that typing cannot change the date; a new one arrives through docDateText,
    // which the subscription below copies into the field.
    auto *date = new AppTextFieldContent(QStringLiteral("Дата документа"),
                                         TextFieldSetup{.initialValue = c.docDateText.value(),
                                                        .onTap = std::move(dateTap),
                                                        .readOnly = true,
                                                        .suffixIcon = datePick ? Icon::Calendar : Icon::None});
    parts.date = date->field();
    parts.date->setObjectName(QStringLiteral("vm.dreestrDate"));
    column->addWidget(date);
    DreestrPageCore *core = &c;
    // The tap handler is fixed at construction while the edit mode can change later, so the
    // handler asks for the mode at each tap. The initial enabled state comes from the same flag
    // and is kept up to date by the last subscription below.
    auto *number = new AppTextFieldContent(QStringLiteral("Номер документа"),
                                           TextFieldSetup{.enabled = c.isAdminEdit.value(),
                                                          .initialValue = c.docNumText.value(),
                                                          .onTap = [core] {
                                                              if (core->isAdminEdit.value())
                                                                  core->onDocNumTap();
                                                          },
                                                          .readOnly = true});
    parts.number = number->field();
    parts.number->setObjectName(QStringLiteral("vm.dreestrNumber"));
    column->addWidget(number);
    AppTextField *dateField = parts.date;
    AppTextField *numberField = parts.number;
    // The lambdas capture the field pointers and not `parts`, so they do not depend on where the
    // caller keeps that structure.
    subscriptions.push_back(c.docDateText.subscribe([dateField](const QString &t) { dateField->setText(t); }));
    subscriptions.push_back(c.docNumText.subscribe([numberField](const QString &t) { numberField->setText(t); }));
    subscriptions.push_back(c.isAdminEdit.subscribe([numberField](bool on) { numberField->setEnabledState(on); }));
    auto *card = new AppCard(CardSetup{.elevation = 2, .children = {fields}, .spacing = QMargins(8, 8, 8, 8)});
    // Keeps the date and number fields from being squeezed when the card shares a row with the
    // much wider table.
    card->setMinimumWidth(200);
    return card;
}

// A card with a title line (the title and, when given, the print button) over its table.
// The "Печать" text button in a registry card's title line.
AppButton *dreestrPrintButton(std::function<void()> onPressed)
{
    auto *print = new AppButton(ButtonSetup{.onPressed = std::move(onPressed),
                                            .text = QStringLiteral("Печать"),
                                            .prefixIcon = Icon::Print,
                                            .textButton = true});
    print->setObjectName(QStringLiteral("vm.dreestrPrint"));
    return print;
}

// Transparent while there is nothing to print; it still takes the tap.
void fadePrint(AppButton *print, bool opaque)
{
    // The first call finds no effect and installs one, which the button then owns; later calls
    // reuse it. Setting a new effect each time would delete the previous one.
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(print->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(print);
        print->setGraphicsEffect(effect);
    }
    // Opacity is used instead of hiding so that the button keeps its place in the title line and
    // the layout does not jump when documents arrive.
    effect->setOpacity(opaque ? 1.0 : 0.0);
}

// Puts the title and the optional print button on one line over the table. `print` may be null, in
// which case the title stands alone.
QWidget *dreestrTableCard(const QString &title, AppButton *print, QWidget *table)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto *titleLine = new QHBoxLayout;
    titleLine->addWidget(styledLabel(title, valueStyle));
    if (print)
        titleLine->addWidget(print);
    // The stretch takes the rest of the line, so the title and the button stay together at the
    // left edge.
    titleLine->addStretch(1);
    column->addLayout(titleLine);
    column->addWidget(table, 1);
    return new AppCard(CardSetup{.elevation = 2, .children = {content}, .spacing = QMargins(8, 8, 8, 8)});
}

// The body: the error panel, then the main card beside the side column, or
// above it in a narrow window; the table keeps a readable width (the frame
// scrolls sideways below it).
class DreestrBody final : public QWidget {
public:
    // Widths in pixels, compared with the whole body including its margins: at 899 the cards are
    // stacked, at 900 they stand side by side.
    static constexpr int kStackBelowWidth = 900;
    static constexpr int kTableMinWidth = 900;

    DreestrBody(QWidget *errorPanel, QWidget *mainCard, QWidget *sideColumn)
    {
        auto *outer = new QVBoxLayout(this);
        outer->setContentsMargins(8, 8, 8, 8);
        outer->setSpacing(8);
        outer->addWidget(errorPanel);
        m_row = new QBoxLayout(QBoxLayout::LeftToRight);
        m_row->setSpacing(8);
        mainCard->setMinimumWidth(kTableMinWidth);
        // The factors 4 and 1 share out the row's width. In a body 1500 wide, 16 go to the margins
        // and 8 to the spacing, leaving 1476, or roughly 1181 for the main card and 295 for the
        // side. Aligning to the top keeps the shorter card from being stretched to the height of
        // the taller one.
        m_row->addWidget(mainCard, 4, Qt::AlignTop);
        m_row->addWidget(sideColumn, 1, Qt::AlignTop);
        outer->addLayout(m_row, 1);
        outer->addStretch(1);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // Turning the direction of the one layout moves the cards without reparenting or
        // rebuilding them, so their state and subscriptions are untouched.
        m_row->setDirection(width() < kStackBelowWidth ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    }

private:
    QBoxLayout *m_row = nullptr;
};

QWidget *dreestrBody(QWidget *errorPanel, QWidget *mainCard, QWidget *sideColumn)
{
    return new DreestrBody(errorPanel, mainCard, sideColumn);
}

// A column without children. With the default arguments its header has neither a tap handler nor
// an icon; the sortable columns of the movements page pass both.
TableColumn dreestrLeaf(const QString &label, int flex = 1, std::function<void()> onTap = {}, Icon icon = Icon::None)
{
    return TableColumn::expanded({.flex = flex, .label = label, .onTap = std::move(onTap), .suffixIcon = icon});
}

// A header spanning several columns. The callers pass a flex equal to the sum of the children's,
// for example 2 + 2 + 2 + 3 = 9 for the cargo group, so that a unit of flex means about the same
// width inside and outside a group. Keep the sums in step when changing a column.
TableColumn dreestrGroup(const QString &label, std::vector<TableColumn> children, int flex = 1)
{
    return TableColumn::expanded({.children = std::move(children), .flex = flex, .label = label});
}

// Fills the page with a scrollable ModalWrapper, without margins. The layout makes the frame a
// child of the page, so the returned pointer must not be deleted by the caller.
QWidget *dreestrFrame(QWidget *page, const QString &title, QWidget *body, std::vector<QWidget *> actions,
                      std::function<void()> close, Services &services)
{
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *frame = new ModalWrapper({.title = title,
                                    .child = body,
                                    .scrollable = true,
                                    .actions = std::move(actions),
                                    .closeRoute = std::move(close),
                                    .services = &services});
    layout->addWidget(frame);
    return frame;
}

} // namespace

// Builds the parts first and puts them into the frame at the end. Each observable is read once for
// the initial look and subscribed to for later changes, so a new part that follows the controller
// needs both.
DocsConcreteDreestrPage::DocsConcreteDreestrPage(DocsConcreteDreestrPageController &controller, Services &services,
                                                 std::function<void()> close, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DocsConcreteDreestrPage"));
    DocsConcreteDreestrPageController *c = &controller;
    std::vector<QWidget *> actions = dreestrTitleActions(controller, m_parts, m_subscriptions);
    QWidget *errors = dreestrErrorPanel(controller, m_parts, m_subscriptions);

    const auto wide = [](const QString &label) { return dreestrLeaf(label, 2); };
    // The leaves number 1 + 1 + 2 + 2 + 4 + 1 = 11, as many as the texts of a trip's row from
    // ppuRow. Adding, removing or moving a column here needs the same change there, or the values
    // land under the wrong headers.
    std::vector<TableColumn> columns{
        wide(QStringLiteral("Статус")),
        dreestrLeaf(QStringLiteral("Водитель"), 3),
        dreestrGroup(QStringLiteral("Транспорт"), {wide(QStringLiteral("Номер")), wide(QStringLiteral("Модель"))}, 4),
        dreestrGroup(QStringLiteral("Прицеп"), {wide(QStringLiteral("Номер")), wide(QStringLiteral("Модель"))}, 4),
        dreestrGroup(QStringLiteral("Груз"),
                     {wide(QStringLiteral("Брутто")), wide(QStringLiteral("Тара")), wide(QStringLiteral("Нетто")),
                      dreestrLeaf(QStringLiteral("Номенклатура"), 3)},
                     9),
        dreestrLeaf(l10n::text(l10n::key::browserPage_docStatusSubmitted), 2)};
    // The table is bound to the controller's own table object, so rows reach it without a
    // subscription in this constructor. The action column is left out for a registry that was
    // already closed when opened.
    AppTableSetup setup = appTableSub(services, std::move(columns), &controller.table,
                                      {.actionColumn = !controller.openedClosed(), .expanded = true});
    setup.numberColumn = true;
    m_table = new AppTable(std::move(setup));
    m_table->setObjectName(QStringLiteral("vm.dreestrTable"));
    m_table->setMinimumHeight(240);
    m_print = dreestrPrintButton([c] { c->onPrintTap(); });
    m_print->setActionEnabled(controller.printEnabled());
    // Two conditions act on the button: the status alone enables it, while its visibility also
    // needs at least one trip. A closed registry whose trips are not loaded yet therefore has an
    // enabled but transparent button, which is why ppuList is subscribed to as well.
    m_subscriptions.push_back(controller.status.subscribe([this, c](const DocStatuses &) {
        m_print->setActionEnabled(c->printEnabled());
        fadePrint(m_print, c->printEnabled() && !c->ppuList.empty());
    }));
    m_subscriptions.push_back(controller.ppuList.subscribe([this, c](const auto &) {
        fadePrint(m_print, c->printEnabled() && !c->ppuList.empty());
    }));
    fadePrint(m_print, controller.printEnabled() && !controller.ppuList.empty());
    QWidget *trips = dreestrTableCard(QStringLiteral("Приходная партия урожая   "), m_print, m_table);

    auto *side = new QWidget;
    auto *sideColumn = new QVBoxLayout(side);
    sideColumn->setContentsMargins(0, 0, 0, 0);
    // Decided once, from the status at build time. For anything but a draft the function stays
    // empty, and the side card then shows the date without the calendar icon or a tap handler.
    std::function<void()> dateTap;
    if (controller.status.value() == DocStatuses::draft)
        dateTap = [c] { c->onDocDateTap(); };
    sideColumn->addWidget(dreestrSideCard(controller, m_parts, std::move(dateTap), m_subscriptions));
    // A registry opened closed gets no save button, so saveButton() returns null for it. The
    // subscription is made inside this branch because its lambda uses m_save without a check.
    if (!controller.openedClosed()) {
        m_save = new AppButton(AppButtonTr::save(controller.canSave.value(), [c] { c->onSaveTap(); },
                                                 {.prefixIcon = Icon::Add}));
        m_save->setObjectName(QStringLiteral("vm.dreestrSave"));
        sideColumn->addWidget(m_save, 0, Qt::AlignRight);
        m_subscriptions.push_back(controller.canSave.subscribe([this](bool on) { m_save->setActionEnabled(on); }));
    }
    dreestrFrame(this, QStringLiteral("Реестр водителя"), dreestrBody(errors, trips, side), std::move(actions),
                 std::move(close), services);
}

// Differs from the trips page in the lock badge, the sortable table and the crop choice. It has no
// save button, and its date cannot be picked.
DocsConcreteDreestrInmovePage::DocsConcreteDreestrInmovePage(DocsConcreteDreestrInmovePageController &controller,
                                                             Services &services, std::function<void()> close,
                                                             QWidget *parent)
    : QWidget(parent), m_controller(controller), m_services(services)
{
    setObjectName(QStringLiteral("DocsConcreteDreestrInmovePage"));
    DocsConcreteDreestrInmovePageController *c = &controller;

    m_lock = new QWidget;
    m_lock->setObjectName(QStringLiteral("vm.dreestrLock"));
    auto *lockRow = new QHBoxLayout(m_lock);
    lockRow->setContentsMargins(0, 0, 0, 0);
    auto *lockIcon = new QLabel;
    lockIcon->setPixmap(iconPixmap(Icon::Lock, QColor(0xFFFF9800), 20, devicePixelRatioF()));
    lockRow->addWidget(lockIcon);
    lockRow->addWidget(styledLabel(l10n::text(l10n::key::glabels_lockedLabel), captionStyle));
    std::vector<QWidget *> actions{m_lock};
    // The lock badge comes first and the shared administrator's parts follow it; for other users
    // the loop adds nothing.
    for (QWidget *w : dreestrTitleActions(controller, m_parts, m_subscriptions))
        actions.push_back(w);
    QWidget *errors = dreestrErrorPanel(controller, m_parts, m_subscriptions);

    m_print = dreestrPrintButton([c] { c->onPrintTap(); });
    // The holder box stays in the card for the page's whole life while rebuildTable swaps the
    // table inside it. The minimum height sits on the box, so it holds for every table put there.
    auto *tableBox = new QWidget;
    m_tableHolder = new QVBoxLayout(tableBox);
    m_tableHolder->setContentsMargins(0, 0, 0, 0);
    tableBox->setMinimumHeight(240);
    QWidget *docs = dreestrTableCard(QStringLiteral("Перемещение   "), m_print, tableBox);
    // Needs m_tableHolder from just above; this first call puts in the initial table.
    rebuildTable();

    auto *side = new QWidget;
    auto *sideColumn = new QVBoxLayout(side);
    sideColumn->setContentsMargins(0, 0, 0, 0);
    sideColumn->addWidget(dreestrSideCard(controller, m_parts, {}, m_subscriptions));
    dreestrFrame(this, QStringLiteral("Реестр водителя по внутренним перемещениям"), dreestrBody(errors, docs, side),
                 std::move(actions), std::move(close), services);

    // The lock follows the shift journal; the administrator's button is offered while unlocked.
    const auto relock = [this, c] {
        const bool locked = c->locked();
        m_lock->setVisible(locked);
        if (m_parts.admin)
            m_parts.admin->setVisible(!locked);
    };
    m_subscriptions.push_back(controller.ireestr.subscribe([relock](const auto &) { relock(); }));
    relock();
    // Here visibility depends on the documents alone, and the button's enabled state is not
    // touched. The list arrives as an argument, so the same function serves the subscription and
    // the first call.
    const auto fade = [this](const std::vector<InmoveViewModel> &docs) { fadePrint(m_print, !docs.empty()); };
    m_subscriptions.push_back(controller.docList.subscribe(fade));
    fade(controller.docList.value());
    // The arrow and the tap handler are part of the column set given to the table at construction,
    // so a new sort column means a new table.
    m_subscriptions.push_back(controller.sortColumn.subscribe([this](int) { rebuildTable(); }));

    // The crop choice: one print button per crop; it stays open until closed.
    QPointer<QWidget> over(this);
    controller.showCropChoice = [c, over](QString title, std::vector<DreestrCropChoice> crops) {
        auto *buttons = new QWidget;
        auto *column = new QVBoxLayout(buttons);
        column->addWidget(styledLabel(QStringLiteral("Культура"), valueStyle));
        for (const DreestrCropChoice &crop : crops) {
            // The id is copied because the press comes long after the loop, and the callback's own
            // crop list, has gone.
            const qint64 id = crop.cropId;
            auto *button = new AppButton(ButtonSetup{.text = crop.name,
                                                     .onPressedAsync = [c, id] { return c->printCrop(id); },
                                                     .prefixIcon = Icon::Print});
            button->setObjectName(QStringLiteral("vm.dreestrCrop"));
            column->addWidget(button);
        }
        auto *dialog = new AppDialog({.title = title,
                                      .children = {new AppCard(CardSetup{.elevation = 1, .children = {buttons},
                                                                         .spacing = QMargins(8, 8, 8, 8)})}});
        dialog->setObjectName(QStringLiteral("vm.dreestrCropDialog"));
        // The buttons print through the page: the choice goes with it.
        if (over)
            QObject::connect(over.data(), &QObject::destroyed, dialog, [dialog] { dialog->close(); });
        // The dialog and the guarded pointer are parameters and not captures: a coroutine keeps
        // its parameters in its frame, while the captures would go with the temporary lambda at
        // the end of this statement. If the page is already gone, show receives null.
        runDetached([](AppDialog *d, QPointer<QWidget> w) -> QCoro::Task<> { co_await d->show(w.data()); }(dialog, over));
    };
}

// Builds a fresh table for the current sort column and puts it in place of the old one. The
// pointer returned by table() changes with every call, so it must not be kept across a sort.
void DocsConcreteDreestrInmovePage::rebuildTable()
{
    DocsConcreteDreestrInmovePageController *c = &m_controller;
    const int kept = c->sortColumn.value();
    // The kept value holds two things: its absolute value is the column's key and its sign the
    // direction. With -3 the column of key 3 gets the upward arrow, with 3 the downward one. Keys
    // start at 1, so 0 marks no column.
    const auto sortable = [c, kept](const QString &label, int key, int flex = 2) {
        Icon arrow = Icon::None;
        if (std::abs(kept) == key)
            arrow = kept < 1 ? Icon::ArrowUpward : Icon::ArrowDownward;
        // The tap hands the bare key to the controller; the new direction is not worked out here.
        // When sortColumn changes, the subscription made in the constructor leads back to
        // rebuildTable.
        return dreestrLeaf(label, flex, [c, key] { c->onSortTap(key); }, arrow);
    };
    // The sort keys run from 1 to 6 in the order of the sortable columns, across the groups. They
    // are what onSortTap receives, so a column that moves has to keep its key.
    std::vector<TableColumn> columns{
        dreestrGroup(QStringLiteral("Тип"), {dreestrLeaf(QStringLiteral("Статус"), 2), sortable(QStringLiteral("Тип"), 1, 5)}, 7),
        dreestrLeaf(QStringLiteral("Водитель"), 3),
        dreestrGroup(QStringLiteral("Транспорт"), {sortable(QStringLiteral("Номер"), 2), dreestrLeaf(QStringLiteral("Модель"), 2)}, 4),
        dreestrGroup(QStringLiteral("Прицеп"), {dreestrLeaf(QStringLiteral("Номер"), 2), dreestrLeaf(QStringLiteral("Модель"), 2)}, 4),
        dreestrGroup(QStringLiteral("Груз"),
                     {sortable(QStringLiteral("Брутто"), 3), sortable(QStringLiteral("Тара"), 4),
                      sortable(QStringLiteral("Нетто"), 5), sortable(QStringLiteral("Номенклатура"), 6, 3)},
                     9)};
    AppTableSetup setup = appTableSub(m_services, std::move(columns), &c->table, {.expanded = true});
    setup.numberColumn = true;
    auto *table = new AppTable(std::move(setup));
    table->setObjectName(QStringLiteral("vm.dreestrTable"));
    // On the first call there is no old table. Later the rebuild may be running inside a tap on
    // the old table's own header, so that table is taken out of the layout now and deleted when
    // control is back in the event loop.
    if (m_table) {
        m_tableHolder->removeWidget(m_table);
        m_table->deleteLater();
    }
    m_table = table;
    m_tableHolder->addWidget(table);
}

void registerDreestrPage(PageRegistry &pages)
{
    // The view factory may use a static_cast because the controller it receives comes from the
    // factory of the same binding; the two types have to be changed together.
    pages.add(route::docsConcreteDreestr,
              PageBinding{.makeController = [](const RouteContext &context) -> std::unique_ptr<PageController> {
                              return std::make_unique<DocsConcreteDreestrPageController>(DreestrPageLinks::of(context),
                                                                                         context.args);
                          },
                          .makeView = [](PageController *controller, const RouteContext &context) -> QWidget * {
                              // The close callback keeps the navigator's address and not the
                              // context, so it does not depend on how long the context reference
                              // stays valid.
                              Navigator *navigator = &context.navigator;
                              return new DocsConcreteDreestrPage(
                                  *static_cast<DocsConcreteDreestrPageController *>(controller), context.services,
                                  [navigator] { navigator->pop(); });
                          }});
}

void registerDreestrInmovePage(PageRegistry &pages)
{
    // Pairs the movements controller with its view in the same way; the cast again relies on both
    // factories naming the same controller type.
    pages.add(route::docsConcreteDreestrInmove,
              PageBinding{.makeController = [](const RouteContext &context) -> std::unique_ptr<PageController> {
                              return std::make_unique<DocsConcreteDreestrInmovePageController>(
                                  DreestrPageLinks::of(context), context.args);
                          },
                          .makeView = [](PageController *controller, const RouteContext &context) -> QWidget * {
                              Navigator *navigator = &context.navigator;
                              return new DocsConcreteDreestrInmovePage(
                                  *static_cast<DocsConcreteDreestrInmovePageController *>(controller),
                                  context.services, [navigator] { navigator->pop(); });
                          }});
}

} // namespace vm
