/*
 * Drives two dialogs, one that creates or edits a single box and one that picks a journal, and
 * shows them along with the bulk box form. MoveBoxDialog keeps its state in observables: the
 * widgets push choices into its handlers, which run validate again, and subscriptions carry the
 * values back to the widgets. Its create and save coroutines call the functions supplied in
 * MoveBoxLinks, then end in finish, which closes the view through onClosed. start must run before
 * buildMoveBoxDialog, because the number field is decided once, from errors that start reads.
 * WidgetMoveDialogs awaits each view and turns the way it closed into a result.
 */
#include "ui/page/docs_concrete_moves/move_box_dialogs.h"

#include "domain/repository/wp_collections_repository.h"
#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_sys_store.h"
#include "ui/page/doc_core/page_dialogs.h"
#include "ui/page/doc_core/page_life.h"
#include "ui/page/docs_concrete_hreestr_reis/lists/trip_box_list.h"
#include "ui/page/docs_concrete_hreestr_reis/lists/trip_box_views.h"
#include "ui/page/docs_concrete_hreestr_reis/lists/trip_view_parts.h"
#include "ui/page/docs_concrete_moves/move_rules.h"
#include "ui/widget/app_button_tr.h"
#include "ui/widget/model_variant.h"
#include "ui/widget/record_error_panel.h"
#include "utils/date_format.h"
#include "vorn_widgets/core/follow.h"
#include "vorn_widgets/core/icons.h"
#include "vorn_widgets/theme/app_theme.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_dropdown.h"
#include "vorn_widgets/widgets/app_text_field.h"
#include "vorn_widgets/widgets/dialogs/app_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace vm {

namespace {

// The amber of the administrator's "Отменить удаление".
const QColor kMoveBoxWithdrawColor = QColor(0xFF, 0xA0, 0x00);

// Holds the dialog busy for one press; released however the press ends.
class MoveBoxBusy final {
public:
    explicit MoveBoxBusy(bool &flag) : m_flag(flag) { m_flag = true; }
    ~MoveBoxBusy() { m_flag = false; }
    // A copy would clear the flag when it dies, while the first press is still running, so copying
    // is ruled out.
    MoveBoxBusy(const MoveBoxBusy &) = delete;
    MoveBoxBusy &operator=(const MoveBoxBusy &) = delete;

private:
    // The flag is borrowed, so its owner must outlive this object.
    bool &m_flag;
};

// Keeps the first three ASCII digits of the text: "1a2 345" gives "12345" and then "123". Text
// without digits gives an empty string.
QString moveBoxDigits(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        // isDigit also accepts the decimal digits of other scripts; the limit of 128 leaves just 0
        // to 9.
        if (c.isDigit() && c.unicode() < 128)
            digits += c;
    }
    return digits.left(3);
}

// Folds three cases into "no error": no record, a record without an error, and an error with empty
// text. Callers can then test has_value alone.
std::optional<QString> moveBoxRecordError(const auto &record)
{
    if (!record || !record->error || record->error->isEmpty())
        return std::nullopt;
    return record->error;
}

} // namespace

// ---- the box dialog

MoveBoxDialog::MoveBoxDialog(MoveBoxLinks links, Setup setup) : m_links(std::move(links)), m_setup(std::move(setup))
{
    const SessionLists &lists = m_links.session;
    // An existing box fills the fields from its own values; a new one starts with just the lot of
    // the first row, if that lot is in the session list.
    if (m_setup.box) {
        const MoveBox &b = *m_setup.box;
        lot.set(findById(itemsOf(lists.harvLotList), b.harvLotId));
        packageType.set(findById(itemsOf(lists.packageTypeList), b.typeId));
        // A box without a percent shows an empty field, not a zero.
        percentText.set(b.percent ? QString::number(*b.percent) : QString());
        numberText.set(QString::number(b.number));
    } else {
        lot.set(findById(itemsOf(lists.harvLotList), m_setup.firstRowLot));
    }
    // The fields above were set directly, not through the handlers, so the state of the save
    // button has to be worked out here once.
    validate();
}

// Looks up the update and delete records stored for this box and kind of document. A new box has
// no id to look up by, so both errors stay empty.
void MoveBoxDialog::start()
{
    if (!m_setup.box)
        return;
    WpCollectionsRepository &repository = m_links.docs.repository();
    updateError.set(moveBoxRecordError(repository.getModDocUpdateFromDoc(m_setup.box->id, m_links.kind)));
    deleteError.set(moveBoxRecordError(repository.getModDocDeleteFromDoc(m_setup.box->id, m_links.kind)));
}

QString MoveBoxDialog::title() const
{
    if (!m_setup.box)
        return QStringLiteral("Добавление ящика");
    const QString number = QString::number(m_setup.box->number);
    // A box marked as deleted gets the same plain title as one opened for reading.
    if (m_setup.readOnly || m_setup.box->signDel)
        return u"Ящик №" + number;
    return u"Редактирование ящика №" + number;
}

// Gives the ids for an administrator looking at an existing box, for example "Srv: 12 Local: 34".
// A box without a server id shows the local part alone.
std::optional<QString> MoveBoxDialog::idsText() const
{
    if (!m_setup.box || !m_links.isAdmin)
        return std::nullopt;
    QString text;
    if (m_setup.box->serverId)
        text = u"Srv: " + QString::number(*m_setup.box->serverId) + u' ';
    return text + u"Local: " + QString::number(m_setup.box->id);
}

// History sits on the id card, so it needs the ids to be shown, and it is left out when the dialog
// was itself opened from the change log.
bool MoveBoxDialog::showsHistory() const { return idsText().has_value() && !m_links.fromChLog; }

// The field leads to a new number through onNumberTap, so it is offered under narrow conditions:
// an existing box, an administrator, a dialog open for editing, and an error on the box or on its
// update record.
bool MoveBoxDialog::showsNumberField() const
{
    return m_setup.box && m_links.isAdmin && !m_setup.readOnly &&
           (m_setup.box->error.has_value() || updateError().has_value());
}

// Lists the errors in a fixed order: the document, its deletion, its correction. The flag asks for
// a withdraw button, which just the deletion line can have, and just for an administrator.
std::vector<MoveBoxErrorLine> MoveBoxDialog::errorLines() const
{
    std::vector<MoveBoxErrorLine> lines;
    if (m_setup.box && m_setup.box->error)
        lines.push_back({u"Ошибка документа: " + *m_setup.box->error, false});
    if (deleteError())
        lines.push_back({u"Ошибка удаления документа: " + *deleteError(), m_links.isAdmin});
    if (updateError())
        lines.push_back({u"Ошибка корректировки документа: " + *updateError(), false});
    return lines;
}

// Parsed from the text on each call, so percentText is the one place that holds the value and the
// two cannot drift apart.
std::optional<qint64> MoveBoxDialog::percent() const { return percentFromText(percentText()); }

// Must follow each change of lot, package type or percent: the create and save handlers refuse to
// run while saveEnabled is false, and the button follows the same value.
void MoveBoxDialog::validate()
{
    saveEnabled.set(lot().has_value() && packageType().has_value() && percentAccepted(percent()));
}

void MoveBoxDialog::onLotChosen(std::optional<HarvLotModel> chosen)
{
    lot.set(std::move(chosen));
    validate();
}

void MoveBoxDialog::onPackageTypeChosen(std::optional<PackageTypeModel> chosen)
{
    packageType.set(std::move(chosen));
    validate();
}

void MoveBoxDialog::onPercentTyped(const QString &text)
{
    // Stores the filtered text, which the subscription in buildMoveBoxDialog writes back to the
    // field: a pasted "1500" becomes "150". Whether that number is acceptable is left to validate.
    percentText.set(moveBoxDigits(text));
    validate();
}

// Takes the same path as typing, so the field, the filter and the save button all follow a quick
// percent.
void MoveBoxDialog::onQuickPercent(int value) { onPercentTyped(QString::number(value)); }

void MoveBoxDialog::finish(bool saved)
{
    // Once a save has been recorded, later calls stop here. This matters because boxDialog calls
    // cancel after the view has closed, whichever way it closed.
    if (m_result)
        return;
    // Set before onClosed runs, so that a call coming back in while the view closes already finds
    // the result.
    m_result = saved;
    if (onClosed)
        onClosed(saved);
}

QCoro::Task<> MoveBoxDialog::onCreateTap()
{
    // Stops a second press while the first is awaited, a press after the dialog has ended, and a
    // call for a box that already exists, which belongs to onSaveTap.
    if (m_busy || m_result || !saveEnabled() || m_setup.box || !m_links.create)
        co_return;
    // Keeps the dialog alive across the awaits even if the view lets go of it. It is declared
    // before busy, so it is destroyed after it, and busy can still clear the member flag.
    const std::shared_ptr<MoveBoxDialog> keep = shared_from_this();
    MoveBoxBusy busy(m_busy);
    // C++ does not allow co_await inside a catch block, so the exception is carried out of it and
    // shown afterwards.
    std::exception_ptr failure;
    try {
        const qint64 lotId = lot()->id;
        const qint64 typeId = packageType()->id;
        const std::optional<qint64> share = percent();
        co_await m_links.life.guard(m_links.create(lotId, typeId, share));
    } catch (const std::exception &) {
        failure = std::current_exception();
    }
    if (failure) {
        // The dialog stays open with the choices made; the weigher is told why.
        co_await m_links.life.guard(m_links.dialogs.failure(failure, QStringLiteral("Создание ящика")));
        co_return;
    }
    // The dialog ends first, and the send with its reload is started after that.
    finish(true);
    if (m_links.sendThenReload)
        m_links.sendThenReload();
}

QCoro::Task<> MoveBoxDialog::onSaveTap()
{
    if (m_busy || m_result || !saveEnabled() || !m_setup.box || !m_links.save)
        co_return;
    const std::shared_ptr<MoveBoxDialog> keep = shared_from_this();
    MoveBoxBusy busy(m_busy);
    // Edits go into a copy, so fields the dialog does not offer, the id among them, reach save
    // unchanged and the box as opened stays as it was.
    MoveBox box = *m_setup.box;
    if (m_newNumber)
        box.number = *m_newNumber;
    box.harvLotId = lot()->id;
    box.typeId = packageType()->id;
    box.percent = percent();
    co_await m_links.life.guard(m_links.save(box));
    // The new number is passed on to sys only after save has returned. A number generated and then
    // dropped by cancelling never gets this far.
    if (m_newNumber)
        m_links.sys.toNextGlobalNum(*m_newNumber);
    finish(true);
    if (m_links.sendThenReload)
        m_links.sendThenReload();
}

// Prepares a new number without touching the box: it waits in m_newNumber until onSaveTap writes
// it. Declining the question changes nothing.
QCoro::Task<> MoveBoxDialog::onNumberTap()
{
    const std::shared_ptr<MoveBoxDialog> keep = shared_from_this();
    PageMessage question{QStringLiteral("Редактирование"), QStringLiteral("Сгенерировать новый номер коробки?"),
                         std::nullopt, PageMessage::Tone::none};
    if (!co_await m_links.life.guard(m_links.dialogs.confirm(std::move(question))))
        co_return;
    std::exception_ptr failure;
    try {
        // If this throws, the assignment does not happen, so m_newNumber and the text shown keep
        // their earlier values.
        m_newNumber = m_links.sys.getCheckedNextGlobalNum();
    } catch (const std::exception &) {
        failure = std::current_exception();
    }
    if (failure) {
        co_await m_links.life.guard(m_links.dialogs.failure(failure, QStringLiteral("Номер ящика")));
        co_return;
    }
    numberText.set(QString::number(*m_newNumber));
}

QCoro::Task<> MoveBoxDialog::onWithdrawDeletionTap()
{
    // modDeleteCleared is set at the end of a successful run, so a later press does nothing.
    if (!m_setup.box || !m_links.restore || modDeleteCleared())
        co_return;
    const std::shared_ptr<MoveBoxDialog> keep = shared_from_this();
    WpCollectionsRepository &repository = m_links.docs.repository();
    const std::optional<ModDocDeleteModel> record = repository.getModDocDeleteFromDoc(m_setup.box->id, m_links.kind);
    if (!record)
        co_return;
    repository.removeModDocDeleteList(QList<qint64>{record->id});
    // Starts from the box as it was opened, so a lot, type or percent changed in the dialog but
    // not yet saved does not go along with the restore.
    MoveBox box = *m_setup.box;
    box.signDel = false;
    co_await m_links.life.guard(m_links.restore(box));
    // The error panel follows this value and switches to its withdrawn state.
    modDeleteCleared.set(true);
}

void MoveBoxDialog::onHistoryTap()
{
    if (m_setup.box && m_links.history)
        m_links.history(*m_setup.box);
}

// Widget callbacks are plain functions and cannot await, so they hand their coroutines to the
// page's life to run.
void MoveBoxDialog::spawn(QCoro::Task<> task) { m_links.life.spawn(std::move(task)); }

// ---- the journal choice

std::vector<JournalChoiceRow> journalChoiceRows(const QList<IreestrModel> &journals,
                                                const std::vector<WorkShiftModel> &shifts,
                                                const std::vector<PersonModel> &persons)
{
    std::vector<JournalChoiceRow> rows;
    for (const IreestrModel &j : journals) {
        JournalChoiceRow row;
        row.localId = j.id;
        const auto shift = findById(shifts, j.wshiftId);
        // Shift number 2 gives "2 смена за" followed by the journal's date. When the shift is not
        // in the list, the number part is left empty.
        row.title = (shift ? QString::number(shift->shiftNumb) : QString()) + u" смена за " +
                    kDateFormatter.format(j.docDate);
        // The journal names its weigher by user id, not by person id. Persons without a user id
        // are passed over before the value is read, and with no match the subtitle stays empty.
        const auto person =
            findFirst(persons, [&j](const PersonModel &p) { return p.userId && *p.userId == j.weightUserId; });
        if (person)
            row.subtitle = person->name;
        rows.push_back(std::move(row));
    }
    return rows;
}

namespace {

// One journal of the choice: the mark, the title over the weigher; a click chooses it.
class MoveJournalCard final : public QWidget {
public:
    MoveJournalCard(const JournalChoiceRow &row, std::function<void()> onTap)
        : m_onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("vm.journalChoice.") + QString::number(row.localId));
        setCursor(Qt::PointingHandCursor);
        auto *line = new QHBoxLayout(this);
        line->setContentsMargins(8, 6, 8, 6);
        line->setSpacing(8);
        // The mark has no picture until setChosen is called, so whoever builds the card must call
        // it once.
        m_mark = new QLabel;
        line->addWidget(m_mark, 0, Qt::AlignVCenter);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto *title = new QLabel(row.title);
        title->setFont(vw::theme().theme().bodyLarge.font());
        texts->addWidget(title);
        if (!row.subtitle.isEmpty()) {
            auto *subtitle = new QLabel(row.subtitle);
            subtitle->setFont(vw::theme().theme().bodySmall.font());
            texts->addWidget(subtitle);
        }
        line->addLayout(texts, 1);
    }

    // Changes both signs of the choice: the icon at once, and the background through update, since
    // paintEvent reads m_chosen.
    void setChosen(bool on)
    {
        m_chosen = on;
        m_mark->setPixmap(vw::iconPixmap(on ? vw::Icon::CheckCircle : vw::Icon::Circle, vw::theme().primaryColor(), 22,
                                         devicePixelRatioF()));
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_chosen)
            return;
        QPainter painter(this);
        painter.fillRect(rect(), vw::theme().tableRowSelectedColor());
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Qt sends the release to the widget that took the press, even when the pointer has left
        // it. The rectangle test lets the user cancel by dragging off the card.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
    QLabel *m_mark = nullptr;
    bool m_chosen = false;
};

} // namespace

// ---- the widgets

vw::AppDialog *buildMoveBoxDialog(std::shared_ptr<MoveBoxDialog> dialog)
{
    // The callbacks below capture this raw pointer, while the shared one is passed to the holder
    // and to the error panel. A callback added here must not outlive them.
    MoveBoxDialog *d = dialog.get();
    const SessionLists session = d->session();
    auto *body = new QWidget;
    body->setMinimumWidth(440);
    auto *holder = new TripListHolder<MoveBoxDialog>(dialog, body);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *panel = new RecordErrorPanel({.objectName = QStringLiteral("vm.moveBox.errors"),
                                        .withdrawName = QStringLiteral("vm.moveBox.withdraw"),
                                        .lines =
                                            [d] {
                                                std::vector<RecordErrorLine> out;
                                                for (const MoveBoxErrorLine &l : d->errorLines())
                                                    out.push_back({l.text, l.withdrawButton});
                                                return out;
                                            },
                                        .withdrawn = [d] { return d->modDeleteCleared(); },
                                        .withdrawColor = kMoveBoxWithdrawColor,
                                        .onWithdraw = [d] { d->spawn(d->onWithdrawDeletionTap()); },
                                        .owner = dialog});
    // A change of either error rebuilds the lines; a withdrawn deletion just switches the state of
    // the panel already there.
    panel->keep(d->updateError.subscribe([panel](const auto &) { panel->rebuild(); }));
    panel->keep(d->deleteError.subscribe([panel](const auto &) { panel->rebuild(); }));
    panel->keep(d->modDeleteCleared.subscribe([panel](bool done) { panel->setWithdrawn(done); }));
    // The subscriptions react to later changes, so the first set of lines is filled in by hand.
    panel->rebuild();
    column->addWidget(panel);
    column->addWidget(tripListGap(8));

    if (d->showsNumberField()) {
        // Typing is off: a tap asks onNumberTap for a number, and the subscription below shows it.
        auto *number = new vw::AppTextFieldContent(QStringLiteral("Номер документа"),
                                                   {.initialValue = d->numberText(),
                                                    .onTap = [d] { d->spawn(d->onNumberTap()); },
                                                    .readOnly = true});
        number->setObjectName(QStringLiteral("vm.moveBox.number"));
        holder->subscriptions.push_back(
            d->numberText.subscribe([number](const QString &t) { number->field()->setText(t); }));
        column->addWidget(number);
        column->addWidget(tripListGap(8));
    }

    // When reading only, the lot, type and percent are still shown but disabled, and the quick
    // percents and the save button are not built at all.
    const bool editable = !d->readOnly();
    auto *lot = new vw::AppDropdownContent(
        QStringLiteral("Лот"), {.items = tripLotItems(session),
                                .value = variantOf(d->lot()),
                                .onChanged = [d](const QVariant &v) { d->onLotChosen(modelOf<HarvLotModel>(v)); },
                                .enabled = editable,
                                .required = true});
    lot->setObjectName(QStringLiteral("vm.moveBox.lot"));
    column->addWidget(lot);
    column->addWidget(tripListGap(8));
    auto *type = new vw::AppDropdownContent(
        QStringLiteral("Вид упаковки"),
        {.items = tripPackageItems(session),
         .value = variantOf(d->packageType()),
         .onChanged = [d](const QVariant &v) { d->onPackageTypeChosen(modelOf<PackageTypeModel>(v)); },
         .enabled = editable,
         .required = true});
    type->setObjectName(QStringLiteral("vm.moveBox.type"));
    column->addWidget(type);
    column->addWidget(tripListGap(8));
    auto *percent = tripPercentField(QStringLiteral("Процент заполнения"), d->percentText(), editable,
                                     [d](const QString &t) { d->onPercentTyped(t); });
    percent->setObjectName(QStringLiteral("vm.moveBox.percent"));
    column->addWidget(percent);
    holder->subscriptions.push_back(d->percentText.subscribe([percent](const QString &t) {
        // Writes back only when the filter changed something or a quick percent was pressed, so
        // ordinary typing is not overwritten with the same text.
        if (percent->field()->text() != t)
            percent->field()->setText(t);
    }));
    if (editable)
        column->addWidget(tripQuickPercents([d](int v) { d->onQuickPercent(v); }));
    column->addWidget(tripListGap(16));

    auto *cancel = new vw::AppButton(AppButtonTr::cancel([d] { d->cancel(); }));
    cancel->setObjectName(QStringLiteral("vm.moveBox.cancel"));
    std::vector<QWidget *> actions{cancel};
    if (editable) {
        const bool isNew = d->isNew();
        // One button serves both cases, chosen when the view is built. Each handler checks again
        // that the box is absent or present.
        auto *save = new vw::AppButton({.onPressed = [d, isNew] { d->spawn(isNew ? d->onCreateTap() : d->onSaveTap()); },
                                        .text = isNew ? QStringLiteral("Создать") : QStringLiteral("Сохранить"),
                                        .backgroundColor = vw::theme().saveButtonColor(),
                                        .enabled = d->saveEnabled()});
        save->setObjectName(QStringLiteral("vm.moveBox.save"));
        holder->subscriptions.push_back(d->saveEnabled.subscribe([save](bool on) { save->setActionEnabled(on); }));
        actions.push_back(save);
    }
    QWidget *suffix = nullptr;
    // Without ids the title gets no suffix. With ids but no history, the card receives an empty
    // function in place of the action.
    if (const std::optional<QString> ids = d->idsText())
        suffix = tripIdCard(*ids,
                            d->showsHistory() ? std::function<void()>([d] { d->onHistoryTap(); }) : std::function<void()>(),
                            QStringLiteral("История"), QStringLiteral("vm.moveBox.history"));
    auto *shown = new vw::AppDialog({.title = d->title(),
                                     .children = {body},
                                     .actions = actions,
                                     .buildVersionShow = true,
                                     .titleSuffix = suffix});
    // finish may run after the dialog widget has been destroyed; the QPointer is null by then and
    // the close is skipped.
    QPointer<vw::AppDialog> slot(shown);
    d->onClosed = [slot](bool saved) {
        if (slot)
            slot->close(QVariant(saved));
    };
    return shown;
}

vw::AppDialog *buildJournalChoiceDialog(std::shared_ptr<JournalChoice> choice)
{
    JournalChoice *c = choice.get();
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("vm.journalChoice"));
    body->setMinimumWidth(360);
    auto *holder = new TripListHolder<JournalChoice>(choice, body);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    std::vector<std::pair<qint64, MoveJournalCard *>> cards;
    for (const JournalChoiceRow &row : c->rows) {
        const qint64 id = row.localId;
        auto *card = new MoveJournalCard(row, [c, id] { c->selected.set(id); });
        column->addWidget(card);
        cards.emplace_back(id, card);
    }
    // Captures the card list by value because the local vector ends with this function. With cards
    // 5, 7 and 9 and 7 selected, just the second is marked; an empty selection equals no id and
    // clears them all.
    const auto follow = [cards](const std::optional<qint64> &chosen) {
        for (const auto &[id, card] : cards)
            card->setChosen(chosen == id);
    };
    // Gives each card its first mark, including a choice made before the dialog was opened.
    follow(c->selected());
    holder->subscriptions.push_back(c->selected.subscribe(follow));

    // The buttons are created before the dialog they close, so they share a slot that is filled
    // once the dialog exists.
    auto slot = std::make_shared<QPointer<vw::AppDialog>>();
    auto *cancel = new vw::AppButton(AppButtonTr::cancel([slot] {
        if (*slot)
            (*slot)->close();
    }));
    cancel->setObjectName(QStringLiteral("vm.journalChoice.cancel"));
    auto *ok = new vw::AppButton(AppButtonTr::ok([slot] {
        if (*slot)
            (*slot)->close(QVariant(true));
    }));
    ok->setObjectName(QStringLiteral("vm.journalChoice.ok"));
    auto *shown = new vw::AppDialog({.title = QStringLiteral("Выбор журнала для привязки"),
                                     .children = {body},
                                     .actions = {cancel, ok},
                                     .buildVersionShow = true});
    *slot = shown;
    return shown;
}

QCoro::Task<> WidgetMoveDialogs::boxDialog(std::shared_ptr<MoveBoxDialog> dialog)
{
    vw::AppDialog *shown = buildMoveBoxDialog(dialog);
    co_await shown->show(m_over);
    dialog->cancel();   // closed by its own button or a click outside: ends as not saved
}

QCoro::Task<bool> WidgetMoveDialogs::bulkBoxes(std::shared_ptr<BulkBoxForm> form)
{
    vw::AppDialog *shown = buildBulkBoxDialog(form, m_session);
    const std::optional<QVariant> result = co_await shown->show(m_over);
    // Closing without a value or with false counts as a refusal. The form is asked again after
    // closing, so an OK with a form that cannot create also returns false.
    co_return result && result->toBool() && form->canCreate();
}

QCoro::Task<bool> WidgetMoveDialogs::journalChoice(std::shared_ptr<JournalChoice> choice)
{
    vw::AppDialog *shown = buildJournalChoiceDialog(std::move(choice));
    const std::optional<QVariant> result = co_await shown->show(m_over);
    // Tells only whether OK was pressed; the chosen id is read from the selected value of the
    // choice, which the caller shares.
    co_return result && result->toBool();
}

} // namespace vm
