/*
 * Builds the widgets of the trip's box list: the section with its table, the single-box dialog and
 * the bulk creation dialog. Data flows from the observables of the list, dialog state or form into
 * the widgets through subscriptions, and user actions go back as calls on those objects, with
 * coroutines spawned rather than awaited. Callbacks capture raw pointers, so each dialog body gets
 * a holder that keeps the shared state and the subscriptions with it. The section instead refers
 * to a list that must outlive it. The show functions at the end await the window and turn its
 * closing into a result.
 */
#include "ui/page/boxes/trip_box_views.h"

#include "ui/l18n/app_localization.h"
#include "ui/page/boxes/box_rules.h"
#include "ui/page/boxes/trip_box_dialog.h"
#include "ui/page/boxes/trip_box_list.h"
#include "ui/page/boxes/trip_view_parts.h"
#include "ui/router/page_life.h"
#include "ui/widget/app_button_tr.h"
#include "ui/widget/app_table/app_table_variant.h"
#include "ui/widget/model_variant.h"
#include "ui/widget/record_error_panel.h"
#include "ui/widget/styled_label.h"
#include "vorn_widgets/core/follow.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_card.h"
#include "vorn_widgets/widgets/app_dropdown.h"
#include "vorn_widgets/widgets/app_table/app_table.h"
#include "vorn_widgets/widgets/app_table/app_table_controller.h"
#include "vorn_widgets/widgets/app_text_field.h"
#include "vorn_widgets/widgets/dialogs/app_dialog.h"
#include "vorn_widgets/widgets/divider.h"

#include <QHBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace vm {

namespace {

// The least width of the box table's type, lot and nomenclature columns.
constexpr double kTripBoxFlexMinWidth = 120;

// The amber of the administrator's "Отменить удаление".
const QColor kBoxWithdrawColor = QColor(0xFF, 0xA0, 0x00);

// The "%" after the typed percentage, inside the field's right edge.
class TripPercentSuffix final : public QLabel {
public:
    // The edit is the label's parent, so the label goes away with it and m_edit stays valid for
    // the label's whole life.
    explicit TripPercentSuffix(QLineEdit *edit) : QLabel(QStringLiteral("%"), edit), m_edit(edit)
    {
        setObjectName(QStringLiteral("vm.tripBox.percentSuffix"));
        // Clicks on the sign pass through to the edit, so it still takes focus there.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        edit->installEventFilter(this);
        place();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The position depends on the edit's size and font, so a change of either places the sign
        // again; events are only watched, not consumed.
        if (watched == m_edit && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange))
            place();
        return QLabel::eventFilter(watched, event);
    }

private:
    // The right text margin keeps typed digits from running under the sign. With an edit of 200 by
    // 30 and a label of 12 by 14 the margin is 18 and the label sits at x 182, y 8. The font is
    // copied first because adjustSize() measures with it.
    void place()
    {
        setFont(m_edit->font());
        adjustSize();
        m_edit->setTextMargins(0, 0, width() + 6, 0);
        move(m_edit->width() - width() - 6, (m_edit->height() - height()) / 2);
    }
    QLineEdit *m_edit;
};

} // namespace

// The percentage field with its "%" suffix; `typed` gets every change.
vw::AppTextFieldContent *tripPercentField(const QString &title, const QString &initial, bool enabled,
                                          std::function<void(const QString &)> typed)
{
    // The filter limits input to three digits, so a value such as 999 can still be typed; the
    // validator is what objects to it. An empty message from percentMessage() means the text is
    // accepted.
    auto *field = new vw::AppTextFieldContent(
        title, {.autovalidateMode = vw::AutovalidateMode::Always,
                .decoration = vw::InputDecoration{QString(), QStringLiteral("100%")},
                .enabled = enabled,
                .initialValue = initial,
                .inputFormatters = tripListChars(&tripListAsciiDigit, 3),
                .onChanged = std::move(typed),
                .validator = [](const QString &text) -> std::optional<QString> {
                    const QString message = percentMessage(percentFromText(text));
                    return message.isEmpty() ? std::nullopt : std::optional(message);
                }});
    // Not leaked: the suffix makes itself a child of the line edit.
    new TripPercentSuffix(field->field()->lineEdit());
    return field;
}

// The callback is copied into each button, since the buttons live on after this function returns.
QWidget *tripQuickPercents(std::function<void(int)> pick)
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    for (const int value : {25, 50, 75}) {
        auto *button = new vw::AppButton({.onPressed = [pick, value] { pick(value); },
                                          .text = QString::number(value) + u'%',
                                          .textButton = true});
        button->setObjectName(QStringLiteral("vm.tripBox.percent%1").arg(value));
        line->addWidget(button, 1);
    }
    return row;
}

vw::DropdownItems tripLotItems(const SessionLists &session)
{
    vw::DropdownItems items;
    items.items = variantsOf(itemsOf(session.harvLotList));
    // The session is captured by value because the dropdown asks for labels long after the
    // caller's reference may have gone; the label needs it to find the plan and the material.
    items.label = [session](const QVariant &v) { return tripLotText(modelOf<HarvLotModel>(v), session); };
    items.subtitle = [](const QVariant &v) -> std::optional<QString> { return tripLotSubText(modelOf<HarvLotModel>(v)); };
    // Choices are matched by id, so a lot taken from elsewhere, such as the page's selected lot,
    // still finds its entry in the list.
    items.equals = sameId<HarvLotModel>;
    return items;
}

vw::DropdownItems tripPackageItems(const SessionLists &session)
{
    vw::DropdownItems items;
    items.items = variantsOf(itemsOf(session.packageTypeList));
    items.label = [](const QVariant &v) { return tripPackageText(modelOf<PackageTypeModel>(v)); };
    items.subtitle = [](const QVariant &v) -> std::optional<QString> {
        return tripPackageSubText(modelOf<PackageTypeModel>(v));
    };
    items.equals = sameId<PackageTypeModel>;
    return items;
}

namespace {

// The error panel of the box dialog: rebuilt as the pending records arrive.
RecordErrorPanel *boxErrorPanel(std::shared_ptr<BoxDialogState> dialog, const QString &names)
{
    // Taken before the pointer is moved into owner below; the lambdas use this raw pointer and
    // rely on owner to keep the dialog state alive.
    BoxDialogState *d = dialog.get();
    auto *panel = new RecordErrorPanel({.objectName = names + u".errors",
                                        .withdrawName = names + u".withdraw",
                                        .lines =
                                            [d] {
                                                std::vector<RecordErrorLine> out;
                                                for (const BoxErrorLine &l : d->errorLines())
                                                    out.push_back({l.text, l.withdrawButton});
                                                return out;
                                            },
                                        .withdrawn = [d] { return d->modDeleteCleared(); },
                                        .withdrawColor = kBoxWithdrawColor,
                                        .onWithdraw = [d] { d->spawn(d->onWithdrawDeletionTap()); },
                                        .owner = std::move(dialog)});
    // Both errors arrive separately, as start() reads them one after the other, so each one
    // rebuilds the lines. The subscriptions are kept by the panel.
    panel->keep(d->updateError.subscribe([panel](const auto &) { panel->rebuild(); }));
    panel->keep(d->deleteError.subscribe([panel](const auto &) { panel->rebuild(); }));
    panel->keep(d->modDeleteCleared.subscribe([panel](bool done) { panel->setWithdrawn(done); }));
    // Fills the panel with what is known already, since a read may have ended before the panel was
    // built.
    panel->rebuild();
    return panel;
}

// Keeps a dialog's controller and the subscriptions on it with the body widget.
std::vector<vw::TableRow> tripBoxTableRows(TripBoxList &list, const std::vector<TripBoxRow> &rows)
{
    std::vector<vw::TableRow> out;
    out.reserve(rows.size());
    TripBoxList *l = &list;
    for (const TripBoxRow &r : rows) {
        vw::TableRow row;
        // Number, percentage and weight cells carry the raw value beside their text, so a full box
        // holds 100 next to "100%" and a box without a weight holds 0 next to an empty text. The
        // order must match the seven columns of TripBoxSection.
        row.elements.push_back({r.box.number, r.cells.value(0)});
        for (int i = 1; i <= 4; ++i)
            row.elements.push_back(vw::TableCell::label(r.cells.value(i)));
        row.elements.push_back({r.percentValue, r.cells.value(5)});
        row.elements.push_back({r.weightValue, r.cells.value(6)});
        row.warning = r.warning;
        row.deleted = r.deleted;
        row.index = r.index;
        if (r.deleted)
            row.backgroundColor = kTripListDeletedRowColor;
        // The handlers own a copy of the box, because the row vector they were built from is
        // replaced on every load.
        const HreestrBoxModel box = r.box;
        if (r.removable) {
            row.actionIcon = vw::Icon::Delete;
            row.actionIconColor = QColor(Qt::red);
            row.onActionTap = [l, box] { l->life().spawn(l->onRemoveTap(box)); };
        } else {
            // No action handler is set here, so the icon is a plain sign; the row itself can still
            // be tapped, even when the box is marked for deletion.
            row.actionIcon = vw::Icon::MoreHoriz;
        }
        row.onRowTap = [l, box] { l->life().spawn(l->onRowTap(box)); };
        out.push_back(std::move(row));
    }
    return out;
}

} // namespace

// The controller is created in the initialiser list because the table setup below takes its raw
// pointer. The list is captured as a pointer in the button handlers, and the coroutines they start
// are run by the list's PageLife, not by this widget.
TripBoxSection::TripBoxSection(TripBoxList &list, Services &services, QWidget *parent)
    : QWidget(parent), m_list(list), m_tableController(std::make_unique<vw::AppTableController>())
{
    setObjectName(QStringLiteral("vm.tripBoxes"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    const TripSectionHead head = tripSectionHead();
    m_title = head.title;
    m_title->setObjectName(QStringLiteral("vm.tripBoxes.title"));
    TripBoxList *l = &list;
    m_bulk = tripSectionAddButton(l10n::text(l10n::key::tripLists_addBoxes), [l] { l->life().spawn(l->onGenerateTap()); });
    m_bulk->setObjectName(QStringLiteral("vm.tripBoxes.bulk"));
    m_add = tripSectionAddButton(l10n::text(l10n::key::tripLists_addBox), [l] { l->life().spawn(l->onAddTap()); });
    m_add->setObjectName(QStringLiteral("vm.tripBoxes.add"));
    head.row->addWidget(m_bulk);
    head.row->addWidget(m_add);

    // The order follows the cells of tripBoxCells(); a new column has to be added in both places
    // and in tripBoxTableRows(). The three flexible columns share the spare width equally and
    // never shrink below 120 each, 360 together.
    std::vector<vw::TableColumn> columns{
        vw::TableColumn::sized(100, {.label = QStringLiteral("№")}),
        vw::TableColumn::expanded({.flex = 1, .label = l10n::text(l10n::key::tripLists_type), .minWidth = kTripBoxFlexMinWidth}),
        vw::TableColumn::expanded({.flex = 1, .label = l10n::text(l10n::key::tripLists_lot), .minWidth = kTripBoxFlexMinWidth}),
        vw::TableColumn::sized(100, {.label = l10n::text(l10n::key::tripLists_field)}),
        vw::TableColumn::expanded({.flex = 1, .label = l10n::text(l10n::key::tripLists_nomenclature), .minWidth = kTripBoxFlexMinWidth}),
        vw::TableColumn::sized(50, {.label = QStringLiteral("%")}),
        vw::TableColumn::sized(150, {.label = l10n::text(l10n::key::tripLists_weight)}),
    };
    vw::AppTableSetup table =
        appTableSub(services, std::move(columns), m_tableController.get(), {.actionColumn = true, .expanded = true});
    // The fixed columns alone take 450 pixels: in a narrow window the table
    // scrolls sideways instead of squeezing the type, lot and nomenclature away.
    table.horizontalScroll = true;
    m_table = new vw::AppTable(std::move(table));
    m_table->setObjectName(QStringLiteral("vm.tripBoxes.table"));
    m_card = new vw::AppCard({.children = {head.widget, m_table}, .spacing = QMargins(4, 4, 4, 4)});
    outer->addWidget(m_card);

    // New rows replace the table's content and also refresh the head, since both the count and the
    // empty-list warning depend on them.
    m_subscriptions.push_back(list.rows.subscribe([this](const std::vector<TripBoxRow> &rows) {
        m_tableController->setRows(tripBoxTableRows(m_list, rows));
        refresh();
    }));
    // Edit mode changes which buttons the section offers, even when the list of boxes is the same.
    m_subscriptions.push_back(list.isBoxEdit.subscribe([this](bool) { refresh(); }));
    // The subscriptions serve later changes; the rows the list holds now are put in by hand.
    m_tableController->setRows(tripBoxTableRows(m_list, list.rows()));
    refresh();
}

// The callbacks capture this, so they are dropped before the members they use are destroyed.
TripBoxSection::~TripBoxSection() { m_subscriptions.clear(); }

// The count includes boxes marked for deletion, as they remain listed. The card warns only where
// boxes can be added, so an empty list that the user cannot change stays without a warning.
void TripBoxSection::refresh()
{
    const std::size_t count = m_list.rows().size();
    m_title->setText(l10n::text(l10n::key::tripLists_boxes) + u" (" + QString::number(count) + u')');
    const bool readonly = m_list.context().isReadonly();
    const bool editable = m_list.editable();
    for (vw::AppButton *button : {m_add, m_bulk})
        showTripSectionAction(button, readonly, editable);
    m_card->setWarning(editable && count == 0);
}

// Builds the window for any BoxDialogState; names is the prefix that gives the widgets their
// object names, for example "vm.tripBox.lot". Whether the box is new and whether it is read-only
// are read once here, so a change of either would need a new window.
vw::AppDialog *buildBoxDialog(std::shared_ptr<BoxDialogState> dialog, const QString &names)
{
    BoxDialogState *d = dialog.get();
    const SessionLists session = d->session();
    auto *body = new QWidget;
    body->setMinimumWidth(440);
    // Owns a share of the dialog state together with the body widget, which keeps the raw d in the
    // callbacks valid.
    auto *holder = new TripListHolder<BoxDialogState>(dialog, body);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(boxErrorPanel(dialog, names));
    column->addWidget(tripListGap(8));

    if (d->showsNumberField()) {
        // The number cannot be typed: a tap starts onNumberTap(), and the text follows numberText
        // through the subscription.
        auto *number = new vw::AppTextFieldContent(QStringLiteral("Номер документа"),
                                                   {.initialValue = d->numberText(),
                                                    .onTap = [d] { d->spawn(d->onNumberTap()); },
                                                    .readOnly = true});
        number->setObjectName(names + u".number");
        holder->subscriptions.push_back(
            d->numberText.subscribe([number](const QString &t) { number->field()->setText(t); }));
        column->addWidget(number);
        column->addWidget(tripListGap(8));
    }

    const bool editable = !d->readOnly();
    auto *lot = new vw::AppDropdownContent(
        QStringLiteral("Лот"), {.items = tripLotItems(session),
                                .value = variantOf(d->lot()),
                                .onChanged = [d](const QVariant &v) { d->onLotChosen(modelOf<HarvLotModel>(v)); },
                                .enabled = editable,
                                .required = true});
    lot->setObjectName(names + u".lot");
    column->addWidget(lot);
    column->addWidget(tripListGap(8));
    auto *type = new vw::AppDropdownContent(
        QStringLiteral("Вид упаковки"),
        {.items = tripPackageItems(session),
         .value = variantOf(d->packageType()),
         .onChanged = [d](const QVariant &v) { d->onPackageTypeChosen(modelOf<PackageTypeModel>(v)); },
         .enabled = editable,
         .required = true});
    type->setObjectName(names + u".type");
    column->addWidget(type);
    column->addWidget(tripListGap(8));
    auto *percent = tripPercentField(QStringLiteral("Процент заполнения"), d->percentText(), editable,
                                     [d](const QString &t) { d->onPercentTyped(t); });
    percent->setObjectName(names + u".percent");
    column->addWidget(percent);
    // Quick percentages change the state first and reach the field this way. Typed text comes back
    // here too, and the comparison skips it: setText() on a line edit would send the cursor to its
    // end in the middle of typing.
    holder->subscriptions.push_back(d->percentText.subscribe([percent](const QString &t) {
        if (percent->field()->text() != t)
            percent->field()->setText(t);
    }));
    // A read-only dialog gets neither the quick percentages nor the save button, which leaves
    // cancel as its only action.
    if (editable)
        column->addWidget(tripQuickPercents([d](int v) { d->onQuickPercent(v); }));
    column->addWidget(tripListGap(16));

    auto *cancel = new vw::AppButton(AppButtonTr::cancel([d] { d->cancel(); }));
    cancel->setObjectName(names + u".cancel");
    std::vector<QWidget *> actions{cancel};
    if (editable) {
        const bool isNew = d->isNew();
        // One button serves both cases, chosen when the window is built: a new box is created, a
        // stored one is saved. The handler is spawned, as a click cannot wait for a coroutine.
        auto *save = new vw::AppButton({.onPressed = [d, isNew] { d->spawn(isNew ? d->onCreateTap() : d->onSaveTap()); },
                                        .text = isNew ? QStringLiteral("Создать") : QStringLiteral("Сохранить"),
                                        .backgroundColor = vw::theme().saveButtonColor(),
                                        .enabled = d->saveEnabled()});
        save->setObjectName(names + u".save");
        holder->subscriptions.push_back(d->saveEnabled.subscribe([save](bool on) { save->setActionEnabled(on); }));
        actions.push_back(save);
    }
    QWidget *suffix = nullptr;
    // The id card appears only if the state has ids to show; an empty function is passed when
    // there is no history to open.
    if (const std::optional<QString> ids = d->idsText())
        suffix = tripIdCard(*ids,
                            d->showsHistory() ? std::function<void()>([d] { d->onHistoryTap(); }) : std::function<void()>(),
                            QStringLiteral("История"), names + u".history");
    return tripClosingDialog(
        {.title = d->title(), .children = {body}, .actions = actions, .buildVersionShow = true, .titleSuffix = suffix},
        d->onClosed);
}

vw::AppDialog *buildTripBoxDialog(std::shared_ptr<TripBoxDialog> dialog)
{
    return buildBoxDialog(std::move(dialog), QStringLiteral("vm.tripBox"));
}

// Edits the given form in place, so the caller finds the choices in its own shared copy once the
// window has closed. The window's value says only whether creation was confirmed.
vw::AppDialog *buildBulkBoxDialog(std::shared_ptr<BulkBoxForm> form, SessionLists session)
{
    BulkBoxForm *f = form.get();
    auto *body = new QWidget;
    body->setMinimumWidth(440);
    auto *holder = new TripListHolder<BulkBoxForm>(form, body);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *count = new vw::AppTextFieldContent(QStringLiteral("Число ящиков"),
                                              {.autofocus = true,
                                               .initialValue = f->countText(),
                                               .inputFormatters = tripListChars(&tripListAsciiDigit, 3),
                                               .onChanged = [f](const QString &t) { f->countText.set(t); },
                                               .required = true});
    count->setObjectName(QStringLiteral("vm.tripBulk.count"));
    column->addWidget(count);
    column->addWidget(tripListGap(8));
    auto *lot = new vw::AppDropdownContent(
        QStringLiteral("Лот"), {.items = tripLotItems(session),
                                .value = variantOf(f->lot()),
                                .onChanged = [f](const QVariant &v) { f->lot.set(modelOf<HarvLotModel>(v)); },
                                .required = true});
    lot->setObjectName(QStringLiteral("vm.tripBulk.lot"));
    column->addWidget(lot);
    column->addWidget(tripListGap(8));
    auto *type = new vw::AppDropdownContent(
        QStringLiteral("Вид упаковки"),
        {.items = tripPackageItems(session),
         .value = variantOf(f->packageType()),
         .onChanged = [f](const QVariant &v) { f->packageType.set(modelOf<PackageTypeModel>(v)); },
         .required = true});
    type->setObjectName(QStringLiteral("vm.tripBulk.type"));
    column->addWidget(type);
    column->addWidget(tripListGap(8));
    auto *percent = tripPercentField(QStringLiteral("Начальный процент заполнения"), f->percentText(), true,
                                     [f](const QString &t) { f->percentText.set(t); });
    percent->setObjectName(QStringLiteral("vm.tripBulk.percent"));
    column->addWidget(percent);
    holder->subscriptions.push_back(f->percentText.subscribe([percent](const QString &t) {
        if (percent->field()->text() != t)
            percent->field()->setText(t);
    }));
    // Sets the form's text, and the subscription above carries it to the field; picking 50 puts
    // "50" in both.
    column->addWidget(tripQuickPercents([f](int v) { f->percentText.set(QString::number(v)); }));
    column->addWidget(tripListGap(16));

    // The buttons need the window and the window needs the buttons, so they share a slot that is
    // filled once the window exists. QPointer turns null when the window is deleted, which the
    // handlers check.
    auto slot = std::make_shared<QPointer<vw::AppDialog>>();
    auto *cancel = new vw::AppButton(AppButtonTr::cancel([slot] {
        if (*slot)
            (*slot)->close();
    }));
    cancel->setObjectName(QStringLiteral("vm.tripBulk.cancel"));
    auto *create = new vw::AppButton({.onPressed =
                                          [slot, f] {
                                              // Checked again at the click, so the window cannot
                                              // return true with an incomplete form.
                                              if (*slot && f->canCreate())
                                                  (*slot)->close(QVariant(true));
                                          },
                                      .text = QStringLiteral("Создать"),
                                      .backgroundColor = vw::theme().saveButtonColor(),
                                      .enabled = f->canCreate()});
    create->setObjectName(QStringLiteral("vm.tripBulk.create"));
    // All four inputs feed canCreate(), so each of them has to be subscribed; an input left out
    // would leave the button in an outdated state.
    const auto follow = [f, create](const auto &) { create->setActionEnabled(f->canCreate()); };
    holder->subscriptions.push_back(f->countText.subscribe(follow));
    holder->subscriptions.push_back(f->lot.subscribe(follow));
    holder->subscriptions.push_back(f->packageType.subscribe(follow));
    holder->subscriptions.push_back(f->percentText.subscribe(follow));
    auto *shown = new vw::AppDialog({.title = QStringLiteral("Создание ящиков"),
                                     .children = {body},
                                     .actions = {cancel, create},
                                     .buildVersionShow = true});
    *slot = shown;
    return shown;
}

QCoro::Task<> showBoxDialog(vw::AppDialog *shown, std::shared_ptr<BoxDialogState> dialog, QWidget *over)
{
    // The shared pointer taken by value keeps the state alive until the window has closed and
    // cancel() has run.
    co_await shown->show(over);
    dialog->cancel();   // closed by its own button or a click outside: ends as not saved
}

QCoro::Task<bool> showBulkBoxDialog(std::shared_ptr<BulkBoxForm> form, SessionLists session, QWidget *over)
{
    // The form is copied, not moved, because it is read again after the wait.
    vw::AppDialog *shown = buildBulkBoxDialog(form, std::move(session));
    const std::optional<QVariant> result = co_await shown->show(over);
    // Closing without a value, by cancel or otherwise, gives false; only the confirmed value
    // together with a complete form gives true.
    co_return result && result->toBool() && form->canCreate();
}

QCoro::Task<> WidgetTripListDialogs::boxDialog(std::shared_ptr<TripBoxDialog> dialog)
{
    // The pointer is copied for both calls: the window and the waiting coroutine each hold the
    // dialog.
    return showBoxDialog(buildTripBoxDialog(dialog), dialog, m_over);
}

QCoro::Task<bool> WidgetTripListDialogs::bulkBoxes(std::shared_ptr<BulkBoxForm> form)
{
    // The session lists are copied into the coroutine, so the open window keeps the lists it
    // started with.
    return showBulkBoxDialog(std::move(form), m_session, m_over);
}

} // namespace vm
