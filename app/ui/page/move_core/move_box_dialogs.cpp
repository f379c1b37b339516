/*
 * Backs the dialogs for one move box and for choosing the journal to bind to. The box dialog
 * passes its base class the facts it starts from, then runs create, save, withdraw-deletion and
 * history through callbacks in the links, each of which may be left empty. Create and save finish
 * the dialog first and only then trigger the send-and-reload callback. The journal choice turns
 * journals into rows, shows them as cards and keeps the picked id in a shared observable, while
 * the dialog's result says only whether OK was pressed.
 */
#include "ui/page/move_core/move_box_dialogs.h"

#include "domain/repository/wp_collections_repository.h"
#include "domain/store/wp_docs_store.h"
#include "ui/page/boxes/trip_box_list.h"
#include "ui/page/boxes/trip_box_views.h"
#include "ui/page/boxes/trip_view_parts.h"
#include "ui/page/doc_core/page_dialogs.h"
#include "ui/router/page_life.h"
#include "ui/widget/app_button_tr.h"
#include "utils/date_format.h"
#include "vorn_widgets/core/follow.h"
#include "vorn_widgets/core/icons.h"
#include "vorn_widgets/theme/app_theme.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/dialogs/app_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace vm {

namespace {

// Folds three cases into "nothing to show": no record, a record without an error, and a record
// whose error text is empty.
std::optional<QString> moveBoxRecordError(const auto &record)
{
    if (!record || !record->error || record->error->isEmpty())
        return std::nullopt;
    return record->error;
}

// Evaluated in the constructor's base-class initializer, before `links` and `setup` are moved into
// the members, so both are still intact here.
BoxDialogState::Facts moveBoxDialogFacts(const MoveBoxLinks &links, const MoveBoxDialog::Setup &setup)
{
    BoxDialogState::Facts facts{.box = setup.box,
                                .readOnly = setup.readOnly,
                                .isAdmin = links.isAdmin,
                                .fromChLog = links.fromChLog,
                                .numberOnUpdateError = true};
    // The first row's lot is looked up only when a new box is being made; an existing box leaves
    // `firstLot` unset.
    if (!setup.box)
        facts.firstLot = findById(itemsOf(links.session.harvLotList), setup.firstRowLot);
    return facts;
}

} // namespace

// ---- the box dialog

MoveBoxDialog::MoveBoxDialog(MoveBoxLinks links, Setup setup)
    : BoxDialogState({links.session, links.dialogs, links.sys, links.life}, moveBoxDialogFacts(links, setup)),
      m_links(std::move(links)), m_box(std::move(setup.box))
{
}

// Loads the errors left on the box's update and delete records. A dialog creating a box has no id
// to look them up by, so it returns at once.
void MoveBoxDialog::start()
{
    if (!m_box)
        return;
    WpCollectionsRepository &repository = m_links.docs.repository();
    updateError.set(moveBoxRecordError(repository.getModDocUpdateFromDoc(m_box->id, m_links.kind)));
    deleteError.set(moveBoxRecordError(repository.getModDocDeleteFromDoc(m_box->id, m_links.kind)));
}

QCoro::Task<> MoveBoxDialog::onCreateTap()
{
    if (!mayStore() || m_box || !m_links.create)
        co_return;
    // The coroutine frame holds its own reference, so the members used after the await stay valid
    // even if the other owners let go meanwhile.
    const std::shared_ptr<BoxDialogState> keep = shared_from_this();
    Busy busy(*this);
    std::exception_ptr failure;
    try {
        // `lot()` and `packageType()` are dereferenced unchecked, so this relies on the
        // `mayStore()` test above. The values are copied out before the coroutine suspends.
        const qint64 lotId = lot()->id;
        const qint64 typeId = packageType()->id;
        const std::optional<qint64> share = percent();
        co_await m_links.life.guard(m_links.create(lotId, typeId, share));
    } catch (const std::exception &) {
        // C++ forbids `co_await` inside a catch handler, so the exception is stored here and
        // reported after the block.
        failure = std::current_exception();
    }
    if (failure) {
        // The dialog stays open with the choices made; the weigher is told why.
        co_await m_links.life.guard(m_links.dialogs.failure(failure, QStringLiteral("Создание ящика")));
        co_return;
    }
    finish(true);
    if (m_links.sendThenReload)
        m_links.sendThenReload();
}

QCoro::Task<> MoveBoxDialog::onSaveTap()
{
    if (!mayStore() || !m_box || !m_links.save)
        co_return;
    const std::shared_ptr<BoxDialogState> keep = shared_from_this();
    Busy busy(*this);
    // An exception coming out of this await leaves the coroutine, so the number is not committed
    // and the dialog is not finished.
    co_await m_links.life.guard(m_links.save(edited(*m_box)));
    commitNewNumber();
    finish(true);
    if (m_links.sendThenReload)
        m_links.sendThenReload();
}

// Does nothing once `modDeleteCleared` is set, so a tap after a completed withdrawal has no
// effect.
QCoro::Task<> MoveBoxDialog::onWithdrawDeletionTap()
{
    if (!m_box || !m_links.restore || modDeleteCleared())
        co_return;
    const std::shared_ptr<BoxDialogState> keep = shared_from_this();
    WpCollectionsRepository &repository = m_links.docs.repository();
    // Read again at the tap, not kept from `start()`, because the removal below needs the record's
    // own id, not the box's.
    const std::optional<ModDocDeleteModel> record = repository.getModDocDeleteFromDoc(m_box->id, m_links.kind);
    if (!record)
        co_return;
    repository.removeModDocDeleteList(QList<qint64>{record->id});
    // The deletion sign is cleared on a copy; `m_box` itself keeps its old value.
    MoveBox box = *m_box;
    box.signDel = false;
    co_await m_links.life.guard(m_links.restore(box));
    modDeleteCleared.set(true);
}

void MoveBoxDialog::onHistoryTap()
{
    if (m_box && m_links.history)
        m_links.history(*m_box);
}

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
        // With shift number 2 the title reads "2 смена за" and the date. A journal whose shift is
        // not found still gets a row, without the number.
        row.title = (shift ? QString::number(shift->shiftNumb) : QString()) + u" смена за " +
                    kDateFormatter.format(j.docDate);
        // Matches on `userId`, not the person's own id, and passes over persons without one. With
        // no match the subtitle stays empty and the card leaves out that label.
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

    // The mark has no picture until this has run once, so a new card needs a first call.
    // `update()` schedules the repaint that adds or removes the background.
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
        // Qt delivers the release to the widget that took the press, even outside its bounds, so
        // dragging off the card before letting go cancels the click.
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
    return buildBoxDialog(std::move(dialog), QStringLiteral("vm.moveBox"));
}

vw::AppDialog *buildJournalChoiceDialog(std::shared_ptr<JournalChoice> choice)
{
    // The card callbacks capture this raw pointer and so need the choice to outlive them; the
    // holder is given the shared one.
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
    // Captures the card list by value because the subscription outlives this function. With cards
    // 4 and 7 and 7 chosen, only the second is marked; an empty choice equals no id and marks
    // none.
    const auto follow = [cards](const std::optional<qint64> &chosen) {
        for (const auto &[id, card] : cards)
            card->setChosen(chosen == id);
    };
    follow(c->selected());
    holder->subscriptions.push_back(c->selected.subscribe(follow));

    // The buttons must exist before the dialog that takes them, yet they close it. They share this
    // slot, filled once the dialog is built; QPointer turns null if the dialog is destroyed,
    // making a later tap harmless.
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
    // `dialog` is copied into both arguments: their evaluation order is unspecified, so moving it
    // into one could leave the other empty.
    return showBoxDialog(buildMoveBoxDialog(dialog), dialog, m_over);
}

QCoro::Task<bool> WidgetMoveDialogs::bulkBoxes(std::shared_ptr<BulkBoxForm> form)
{
    return showBulkBoxDialog(std::move(form), m_session, m_over);
}

QCoro::Task<bool> WidgetMoveDialogs::journalChoice(std::shared_ptr<JournalChoice> choice)
{
    vw::AppDialog *shown = buildJournalChoiceDialog(std::move(choice));
    const std::optional<QVariant> result = co_await shown->show(m_over);
    // Only OK closes with a true value; cancel passes none, which gives false. True does not prove
    // a journal was picked, so the caller reads `selected` from its own pointer.
    co_return result && result->toBool();
}

} // namespace vm
