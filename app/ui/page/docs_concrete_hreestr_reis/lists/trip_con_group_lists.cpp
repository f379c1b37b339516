/*
 * Loads a trip's container groups into two observable row lists, works out the empty vehicle's
 * weight from the second, and runs the dialogs and the edit mode around them. load() reads both
 * lists through loadList(), which sorts the groups, marks refused ones and turns them into display
 * rows with rowOf(). The tap handlers open a dialog, wait for it and read the lists again. Waiting
 * goes through the page's life guard, and a counter per list keeps an overtaken read from
 * replacing a newer one.
 */
#include "ui/page/docs_concrete_hreestr_reis/lists/trip_con_group_lists.h"

#include "domain/store/settings/settings_store.h"
#include "domain/store/wp_store/wp_store.h"
#include "ui/page/boxes/trip_box_list.h"
#include "ui/page/doc_core/doc_errors.h"
#include "ui/page/doc_core/page_dialogs.h"
#include "ui/router/page_life.h"

#include <algorithm>

namespace vm {

TripConGroupLists::TripConGroupLists(TripConGroupLinks links, const SettingsStore &settings, TripPartReads &reads,
                                     PageDialogs &dialogs, TripConGroupDialogs &opener, TripListContext context,
                                     PageLife &life)
    : m_links(links), m_settings(settings), m_reads(reads), m_dialogs(dialogs), m_opener(opener),
      m_context(std::move(context)), m_life(life)
{
}

bool TripConGroupLists::modeOn() const { return m_settings.global().appMode.contains(AppModes::conGroups); }

bool TripConGroupLists::editable() const
{
    return m_context.currentStatus() == DocStatuses::laboratory || isConGroupsEdit();
}

// The cells must match the table columns in number and order, with the count last, because
// conGroupTableRows() treats the last cell as the number.
TripConGroupRow TripConGroupLists::rowOf(const HreestrConGroupModel &group, int index) const
{
    WpStore &session = m_links.session;
    TripConGroupRow row;
    row.group = group;
    row.index = index;
    row.warning = group.error.has_value();
    row.deleted = group.signDel;
    const QString count = QString::number(group.count);
    // No field means the second list: two cells and no net weight.
    if (!group.fieldId) {
        const auto type = findById(session.packageTypeList.value(), group.typeId);
        row.cells = {type ? type->shortName : QString(), count};
        return row;
    }
    // A plan, lot or sort that isn't found leaves its cell empty, so the other cells stay under
    // their columns.
    QString field;
    if (const auto plan = findFirst(session.harvPlanList.value(), [&](const HarvPlanModel &p) { return p.fieldId == *group.fieldId; }))
        field = plan->fieldNum;
    QString cell;
    // A lot with number 12 and description North reads "12, North"; without a description it is
    // just the number.
    if (const auto lot = findById(session.harvLotList.value(), group.harvLotId))
        cell = QString::number(lot->number) + (lot->description ? u", " + *lot->description : QString());
    QString variety;
    if (const auto sort = findById(session.materialSortList.value(), group.sortId))
        variety = sort->name;
    row.cells = {field, cell, variety, count};
    row.netto = tripWeightCell(group.netto);
    return row;
}

QCoro::Task<> TripConGroupLists::loadList(TripConGroupEdit::Kind kind, bool isInit)
{
    const bool first = kind == TripConGroupEdit::Kind::first;
    // Each list has its own counter, so loading one doesn't cancel a running read of the other.
    std::uint64_t &counter = first ? m_firstGeneration : m_lastGeneration;
    const std::uint64_t generation = ++counter;
    QList<HreestrConGroupModel> read = co_await m_life.guard(m_reads.conGroups(*m_context.trip()));
    std::vector<HreestrConGroupModel> groups;
    // The read returns the groups of both lists, and the presence of a field picks those of this
    // one.
    for (const HreestrConGroupModel &g : read)
        if (g.fieldId.has_value() == first)
            groups.push_back(g);
    std::ranges::stable_sort(groups, [](const auto &a, const auto &b) { return a.compareTo(b) < 0; });
    // A group that brings its own error keeps it. For the others a refused update is looked up
    // first and a refused deletion only if there was none; the row gets the common mark, not the
    // error's text.
    for (HreestrConGroupModel &g : groups) {
        if (g.error)
            continue;
        std::optional<QString> refused = co_await m_life.guard(m_reads.updateError(g.id, IDocumentType::hreestrConGroup));
        if (!refused)
            refused = co_await m_life.guard(m_reads.deleteError(g.id, IDocumentType::hreestrConGroup));
        if (refused)
            g.error = QString::fromUtf16(kTripRowErrorMark);
    }
    // Another call may have started during the waits above. If this one took 4 and the counter now
    // stands at 5, its rows are dropped and the newer call sets them.
    if (generation != counter)
        co_return;
    std::vector<TripConGroupRow> rows;
    for (int i = 0; i < int(groups.size()); ++i)
        rows.push_back(rowOf(groups[std::size_t(i)], i));
    (first ? firstRows : lastRows).set(std::move(rows));
    // The net weight is reloaded after a later change, not on the first load, and only if the trip
    // has a gross weight. The callbacks are optional, so each is tested first.
    if (!isInit && m_context.brutto && m_context.brutto() && m_context.nettoReload)
        m_context.nettoReload();
    m_context.changed();
}

QCoro::Task<> TripConGroupLists::load(bool isInit)
{
    if (!modeOn() || !m_context.trip())
        co_return;
    // The lists load one after the other, and the weight below needs the second one's rows already
    // set.
    co_await loadList(TripConGroupEdit::Kind::first, isInit);
    co_await loadList(TripConGroupEdit::Kind::last, isInit);
    const std::optional<double> tara = m_context.tara ? m_context.tara() : std::nullopt;
    if (!tara) {
        conGroupWeight.set(std::nullopt);
    } else {
        double sum = 0;
        for (const TripConGroupRow &r : lastRows())
            sum += r.group.brutto.value_or(0);
        // The containers still on the vehicle are taken off the tare: 8200 less groups of 150 and
        // 50 gives 8000. Without a tare there is no weight to show.
        conGroupWeight.set(*tara - sum);
    }
    m_context.changed();
}

// The dialog works on its own copy of the groups, filled by start() before it opens. After a
// cancel nothing is read or saved; after a save the list is reloaded before the trip is saved.
QCoro::Task<> TripConGroupLists::onActionTap(TripConGroupEdit::Kind kind)
{
    const std::optional<qint64> trip = m_context.trip();
    if (!trip)
        co_return;
    auto edit = std::make_shared<TripConGroupEdit>(m_links, kind, *trip);
    edit->start();
    if (!co_await m_life.guard(m_opener.editDialog(edit)))
        co_return;
    co_await loadList(kind, false);
    if (saveTrip) {
        const QString reason = kind == TripConGroupEdit::Kind::first ? QStringLiteral("onFirstConGroupActionTap")
                                                                     : QStringLiteral("onLastConGroupActionTap");
        co_await m_life.guard(saveTrip(reason));
    }
}

// The group is taken by value, since the row it came from may be replaced while the card is open.
QCoro::Task<> TripConGroupLists::onRowTap(HreestrConGroupModel group)
{
    if (!m_context.trip())
        co_return;
    // The card reads the group anew: the row's refusal mark is not passed on.
    auto card = std::make_shared<OpenConGroupDialog>(m_links, group.id, m_context.fromChLog);
    card->openChangeLog = openChangeLog;
    card->start();
    co_await m_life.guard(m_opener.groupDialog(card));
    co_await loadList(TripConGroupEdit::Kind::last, false);
    co_await loadList(TripConGroupEdit::Kind::first, false);
}

// While the trip is locked the user gets the refusal and the mode stays off. Otherwise polling
// stops for as long as the mode is on, and onEditClose() resumes it.
QCoro::Task<> TripConGroupLists::onEditTap()
{
    if (const std::optional<DateTime> lock = m_context.locked()) {
        PageMessage refusal = lockRefusal(*lock);
        co_await m_life.guard(m_dialogs.message(std::move(refusal)));
        co_return;
    }
    isConGroupsEdit.set(true);
    if (m_context.stopPoll)
        m_context.stopPoll();
}

void TripConGroupLists::onEditClose()
{
    isConGroupsEdit.set(false);
    if (m_context.resumePoll)
        m_context.resumePoll();
}

} // namespace vm
