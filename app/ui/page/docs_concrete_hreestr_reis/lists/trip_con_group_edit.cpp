/*
 * Edits one of a trip's two container-group lists in memory and writes it back on save. start()
 * has to run before rows are shown or changed, because it loads both m_old, the stored state, and
 * m_rows, the working copy. The change handlers address a row by its index in m_rows, then call
 * validate(), which compares both copies and sets saveEnabled and tooltipRows. Where a row's
 * controls must be built anew they also bump layout. onSaveTap() writes m_rows out, and finish()
 * records the outcome and reports it once.
 */
#include "ui/page/docs_concrete_hreestr_reis/lists/trip_con_group_edit.h"

#include "domain/repository/wp_collections_repository.h"
#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_store/wp_store.h"
#include "domain/store/wp_sys_store.h"
#include "vorn_widgets/utils/tr.h"

#include <algorithm>

namespace vm {

namespace {

// Clears the busy flag however a save ends.
class ConGroupSaveBusy final {
public:
    explicit ConGroupSaveBusy(bool &flag) : m_flag(flag) { m_flag = true; }
    ~ConGroupSaveBusy() { m_flag = false; }
    // A second guard on the same flag would clear it on its own death, while the first one still
    // stands for a running save.
    ConGroupSaveBusy(const ConGroupSaveBusy &) = delete;
    ConGroupSaveBusy &operator=(const ConGroupSaveBusy &) = delete;

private:
    bool &m_flag;
};

} // namespace

TripConGroupEdit::TripConGroupEdit(TripConGroupLinks links, Kind kind, qint64 tripId)
    : m_links(links), m_kind(kind), m_tripId(tripId)
{
    // Rows of the second list have no field, so both choice lists stay empty for it.
    if (m_kind != Kind::first)
        return;
    const std::vector<HarvLotModel> &lots = m_links.session.harvLotList.value();
    // A plan is offered when at least one lot lies on its field, since otherwise there would be no
    // cell to pick. The first plan of a field wins: plans for fields 5, 5 and 7 with lots on field
    // 5 alone give one entry.
    for (const HarvPlanModel &plan : m_links.session.harvPlanList.value()) {
        if (std::ranges::none_of(lots, [&](const HarvLotModel &l) { return l.fieldId == plan.fieldId; }))
            continue;
        if (std::ranges::any_of(m_fieldList, [&](const HarvPlanModel &p) { return p.fieldId == plan.fieldId; }))
            continue;
        m_fieldList.push_back(plan);
        // Subdivisions come from the offered plans, so each one leads to at least one field. A
        // plan lacking either the id or the name adds none.
        if (plan.deptId && plan.deptName &&
            std::ranges::none_of(m_subdivisionList, [&](const TripSubdivision &s) { return s.id == *plan.deptId; }))
            m_subdivisionList.push_back({*plan.deptId, *plan.deptName});
    }
}

QString TripConGroupEdit::title() const
{
    return m_kind == Kind::first ? vw::tr(QStringLiteral("First weigh-in"), QStringLiteral("Первое взвешивание"))
                                 : vw::tr(QStringLiteral("Second weigh-in"), QStringLiteral("Второе взвешивание"));
}

void TripConGroupEdit::start()
{
    WpCollectionsRepository &repository = m_links.docs.repository();
    // Whether fieldId is set decides the list a group belongs to; TripConGroupLists::loadList()
    // splits by the same test, and the two must agree.
    const auto ofList = [this](const HreestrConGroupModel &g) { return g.fieldId.has_value() == (m_kind == Kind::first); };
    m_old.clear();
    // The stored copy also takes groups flagged as deleted, so onSaveTap() can find their party
    // numbers too; m_rows leaves them out.
    for (const HreestrConGroupModel &g : repository.getDocHreestrConGroupListFromReis(m_tripId))
        if (ofList(g))
            m_old.push_back(g);
    m_rows.clear();
    for (const HreestrConGroupModel &g : repository.getDocHreestrConGroupListFromReis(m_tripId))
        if (ofList(g) && !g.signDel)
            m_rows.push_back(g);
    std::ranges::stable_sort(m_rows, [](const HreestrConGroupModel &a, const HreestrConGroupModel &b) {
        return a.compareTo(b) < 0;
    });
    // The map is keyed by row index, so it can be filled only after the sort. A row whose field
    // has no offered plan, or whose plan names no subdivision, gets no entry.
    std::map<int, TripSubdivision> subdivisions;
    for (int i = 0; i < int(m_rows.size()); ++i) {
        if (!m_rows[i].fieldId)
            continue;
        const auto plan = findFirst(m_fieldList, [&](const HarvPlanModel &p) { return p.fieldId == *m_rows[i].fieldId; });
        if (!plan || !plan->deptId)
            continue;
        if (const auto s = findFirst(m_subdivisionList, [&](const TripSubdivision &d) { return d.id == *plan->deptId; }))
            subdivisions[i] = *s;
    }
    // This goes before the layout bump: the widgets rebuilt by that bump read the subdivisions
    // while they are being made.
    rowSubdivisions.set(std::move(subdivisions));
    validate();
    layout.set(layout() + 1);
}

// Returns 0 for a negative id, which means no type is chosen, and for a type that isn't in the
// session's list, so the row's gross weight becomes 0 as well.
double TripConGroupEdit::unitWeight(qint64 typeId) const
{
    if (typeId < 0)
        return 0;
    const auto type = findById(m_links.session.packageTypeList.value(), typeId);
    return type ? type->weight : 0;
}

// The index must be valid in m_rows. A row with no known type is not flat, so validate() still
// asks it for a field and a cell.
bool TripConGroupEdit::flatRow(int i) const
{
    const auto type = findById(m_links.session.packageTypeList.value(), m_rows[std::size_t(i)].typeId);
    return type && type->height == 0;
}

void TripConGroupEdit::onAdd()
{
    HreestrConGroupModel row;
    // A negative id marks a row that isn't stored yet: onRemove() erases such a row outright, and
    // onSaveTap() adds it instead of updating it.
    row.id = -1;
    row.parentLocalId = m_tripId;
    row.status = DocStatuses::closed;
    // Both this and the zero count are gaps to validate(), so a fresh row blocks saving until it
    // is filled in or removed.
    row.typeId = -1;
    row.count = 0;
    row.signDel = false;
    if (m_kind == Kind::last)
        row.netto = 0;
    m_rows.push_back(row);
    validate();
    layout.set(layout() + 1);
}

// An unsaved row disappears, while a stored one is flagged and keeps its place until the save. The
// later rows move up after an erase, so their subdivision keys must follow: with entries for rows
// 0 and 2, removing row 1 leaves them at 0 and 1.
void TripConGroupEdit::onRemove(int i)
{
    std::map<int, TripSubdivision> subdivisions = rowSubdivisions();
    subdivisions.erase(i);
    if (m_rows[std::size_t(i)].id < 0) {
        m_rows.erase(m_rows.begin() + i);
        std::map<int, TripSubdivision> shifted;
        for (const auto &[row, s] : subdivisions)
            shifted[row > i ? row - 1 : row] = s;
        subdivisions = std::move(shifted);
    } else {
        m_rows[std::size_t(i)].signDel = true;
    }
    if (m_kind == Kind::first)
        rowSubdivisions.set(std::move(subdivisions));
    validate();
    layout.set(layout() + 1);
}

// Works because onRemove() leaves a stored row in place with its values; a row with a negative id
// was erased there and can't come back.
void TripConGroupEdit::onCancelDelete(int i)
{
    m_rows[std::size_t(i)].signDel = false;
    validate();
    layout.set(layout() + 1);
}

// Leaves layout alone, since a rebuild would replace the text field while the user is typing in
// it.
void TripConGroupEdit::onCountChanged(const QString &text, int i)
{
    bool ok = false;
    qint64 number = text.toLongLong(&ok);
    // Text that isn't a number, the empty text included, counts as 0, which validate() reports as
    // a missing amount.
    if (!ok)
        number = 0;
    HreestrConGroupModel &row = m_rows[std::size_t(i)];
    if (number == row.count)
        return;
    row.count = number;
    // The gross weight follows type and count: 4 containers of 12.5 give 50.
    // onPackageTypeChanged() repeats this for a new type.
    row.brutto = unitWeight(row.typeId) * double(number);
    validate();
}

void TripConGroupEdit::onPackageTypeChanged(std::optional<PackageTypeModel> type, int i)
{
    HreestrConGroupModel &row = m_rows[std::size_t(i)];
    row.typeId = type ? type->id : -1;
    row.brutto = unitWeight(row.typeId) * double(row.count);
    // A type without height takes no field or cell. The field becomes -1 rather than unset,
    // because an unset field would move the row to the second list.
    if (m_kind == Kind::first && type && type->height == 0) {
        row.fieldId = -1;
        row.harvLotId.reset();
        row.netto = 0;
    }
    validate();
    layout.set(layout() + 1);
}

// The sort belongs to the lot, so both change together and both are emptied without a lot.
// Validation is left to the callers.
void TripConGroupEdit::setLot(std::optional<HarvLotModel> lot, int i)
{
    HreestrConGroupModel &row = m_rows[std::size_t(i)];
    row.harvLotId = lot ? std::optional(lot->id) : std::nullopt;
    row.sortId = lot ? lot->sortId : std::nullopt;
}

void TripConGroupEdit::onHarvLotChanged(std::optional<HarvLotModel> lot, int i)
{
    setLot(std::move(lot), i);
    validate();
    layout.set(layout() + 1);
}

// Sets the field and whatever follows from it, the subdivision and the lot; validate() and the
// layout bump are the callers' part.
void TripConGroupEdit::setField(std::optional<HarvPlanModel> plan, int i)
{
    HreestrConGroupModel &row = m_rows[std::size_t(i)];
    // Keeps the -1 of a flat row: replacing it with an unset field would change the list the row
    // belongs to.
    if (!plan && row.fieldId == -1)
        return;
    const std::optional<qint64> fieldId = plan ? std::optional(plan->fieldId) : std::nullopt;
    // Choosing the same field again leaves the row's lot as it is.
    if (row.fieldId != fieldId) {
        std::map<int, TripSubdivision> subdivisions = rowSubdivisions();
        // A subdivision already chosen for the row is kept; the plan's own one fills an empty
        // place.
        if (plan && !subdivisions.contains(i) && plan->deptId) {
            if (const auto s = findFirst(m_subdivisionList, [&](const TripSubdivision &d) { return d.id == *plan->deptId; })) {
                subdivisions[i] = *s;
                rowSubdivisions.set(std::move(subdivisions));
            }
        }
        std::optional<HarvLotModel> lot;
        if (plan) {
            std::vector<HarvLotModel> ofField;
            for (const HarvLotModel &l : m_links.session.harvLotList.value())
                if (l.fieldId == plan->fieldId)
                    ofField.push_back(l);
            // A field's sole lot is chosen at once. With two lots, or none, the lot is cleared,
            // because the old one belongs to the previous field.
            if (ofField.size() == 1)
                lot = ofField.front();
        }
        setLot(lot, i);
    }
    row.fieldId = fieldId;
}

void TripConGroupEdit::onFieldChanged(std::optional<HarvPlanModel> plan, int i)
{
    setField(std::move(plan), i);
    validate();
    layout.set(layout() + 1);
}

// Clearing the subdivision clears the field too. A different one picks its field anew, and the
// same one again leaves the field alone.
void TripConGroupEdit::onSubdivisionChanged(std::optional<TripSubdivision> subdivision, int i)
{
    std::map<int, TripSubdivision> subdivisions = rowSubdivisions();
    const auto current = subdivisions.find(i);
    if (!subdivision && current == subdivisions.end())
        return;
    if (!subdivision) {
        subdivisions.erase(current);
        rowSubdivisions.set(std::move(subdivisions));
        setField(std::nullopt, i);
    } else if (current == subdivisions.end() || current->second.id != subdivision->id) {
        std::vector<HarvPlanModel> plans;
        for (const HarvPlanModel &p : m_fieldList)
            if (p.deptId == subdivision->id)
                plans.push_back(p);
        // A subdivision with one field selects it, and setField() may go on to select that field's
        // sole lot. With several fields the old choice is cleared and left to the user.
        setField(plans.size() == 1 ? std::optional(plans.front()) : std::nullopt, i);
        // setField() may have stored a subdivision for this row itself, so the map is read again
        // before the user's choice is written over it.
        subdivisions = rowSubdivisions();
        subdivisions[i] = *subdivision;
        rowSubdivisions.set(std::move(subdivisions));
    } else {
        subdivisions[i] = *subdivision;
        rowSubdivisions.set(std::move(subdivisions));
    }
    validate();
    layout.set(layout() + 1);
}

// Must run after every change to m_rows, since saveEnabled and the tooltip come from here alone.
// Rows flagged as deleted are exempt from the gap checks.
void TripConGroupEdit::validate()
{
    bool typeGap = false, countGap = false, fieldGap = false, cellGap = false;
    for (int i = 0; i < int(m_rows.size()); ++i) {
        const HreestrConGroupModel &row = m_rows[std::size_t(i)];
        if (row.signDel)
            continue;
        typeGap |= row.typeId < 0;
        countGap |= row.count == 0;
        if (m_kind == Kind::first && !flatRow(i)) {
            fieldGap |= !row.fieldId.has_value();
            cellGap |= !row.harvLotId.has_value();
        }
    }
    std::vector<TripTooltipRow> rows;
    // Each kind of gap adds one line however many rows have it: a plain part of type 0 and a part
    // of type 1, which conGroupTooltip() shows in red.
    const auto add = [&](bool gap, QString plain, QString red) {
        if (gap)
            rows.push_back({{std::move(plain), 0}, {std::move(red), 1}});
    };
    const QString notFilled = QStringLiteral("NOT FILLED!");
    add(typeGap, vw::tr(QStringLiteral("Container type "), QStringLiteral("Тип тары ")), vw::tr(notFilled, QStringLiteral("НЕ ЗАПОЛНЕН!")));
    add(countGap, vw::tr(QStringLiteral("Amount "), QStringLiteral("Количество ")), vw::tr(notFilled, QStringLiteral("НЕ ЗАПОЛНЕНО!")));
    add(fieldGap, vw::tr(QStringLiteral("Field "), QStringLiteral("Поле ")), vw::tr(notFilled, QStringLiteral("НЕ ЗАПОЛНЕНО!")));
    add(cellGap, vw::tr(QStringLiteral("Cell "), QStringLiteral("Клетка ")), vw::tr(notFilled, QStringLiteral("НЕ ЗАПОЛНЕНА!")));
    // Taken before the line about no changes is added, so that line doesn't count as a gap.
    const bool valid = rows.empty();
    // Weights are not compared, as an edit changes them through the type and the count. The second
    // list leaves out field, lot and sort as well.
    const auto same = [this](const HreestrConGroupModel &a, const HreestrConGroupModel &b) {
        const bool base = a.typeId == b.typeId && a.count == b.count && a.signDel == b.signDel;
        if (m_kind == Kind::last)
            return base;
        return base && a.fieldId == b.fieldId && a.harvLotId == b.harvLotId && a.sortId == b.sortId;
    };
    const auto holds = [&](const std::vector<HreestrConGroupModel> &in, const HreestrConGroupModel &g) {
        return std::ranges::any_of(in, [&](const HreestrConGroupModel &o) { return same(o, g); });
    };
    // Each side must find its match in the other, whatever the order. A new row changes the size,
    // and a flagged one differs in signDel.
    const bool unchanged = m_old.size() == m_rows.size() &&
                           std::ranges::all_of(m_old, [&](const auto &g) { return holds(m_rows, g); }) &&
                           std::ranges::all_of(m_rows, [&](const auto &g) { return holds(m_old, g); });
    if (unchanged)
        rows.push_back({{vw::tr(QStringLiteral("No changes."), QStringLiteral("Без изменений.")), 0}});
    tooltipRows.set(std::move(rows));
    saveEnabled.set(valid && !unchanged);
}

// The first outcome stands. The result is set before the callback, so a cancel() that follows the
// closing of the dialog can't turn a save into a cancel.
void TripConGroupEdit::finish(bool saved)
{
    if (m_result)
        return;
    m_result = saved;
    if (onClosed)
        onClosed(saved);
}

void TripConGroupEdit::onSaveTap()
{
    if (m_busy || m_result || !saveEnabled())
        return;
    ConGroupSaveBusy busy(m_busy);
    WpCollectionsRepository &repository = m_links.docs.repository();
    if (m_kind == Kind::first) {
        // Rows without a lot get no party number. A lot found in the stored groups keeps its
        // number; otherwise the next one is drawn and passed to toNextNum() before the following
        // row asks.
        for (HreestrConGroupModel &row : m_rows) {
            if (row.signDel || !row.harvLotId)
                continue;
            const auto stored = findFirst(m_old, [&](const HreestrConGroupModel &g) { return g.harvLotId == row.harvLotId; });
            qint64 number = 0;
            if (stored && stored->purtNumber) {
                number = *stored->purtNumber;
            } else {
                number = m_links.sys.getCheckedNextNum(numbering_kind::conGroupParty());
                m_links.sys.toNextNum(numbering_kind::conGroupParty(), number);
            }
            row.purtNumber = number;
        }
    }
    // Holds stored ids alone, because onRemove() erases unsaved rows instead of flagging them.
    QList<qint64> removed;
    for (const HreestrConGroupModel &row : m_rows)
        if (row.signDel)
            removed << row.id;
    if (!removed.isEmpty())
        repository.removeDocHreestrConGroupList(removed);
    const std::optional<PersonModel> user = m_links.session.currentUser();
    // Stays -1 when nobody is signed in or the person has no user id.
    const qint64 userId = user ? user->userId.value_or(-1) : -1;
    const QString reason = (m_kind == Kind::first ? QStringLiteral("first_con_group_list_edit_dialog")
                                                  : QStringLiteral("last_con_group_list_edit_dialog")) +
                           QStringLiteral(" (0), show, result == true");
    // Takes every stored row that isn't flagged, including those the user left untouched.
    for (const HreestrConGroupModel &row : m_rows)
        if (!row.signDel && row.id >= 0)
            m_links.docs.updateDocHreestrConGroup(row, true, userId, reason);
    for (const HreestrConGroupModel &row : m_rows)
        if (!row.signDel && row.id < 0)
            repository.addDocHreestrConGroup(row);
    // The busy guard clears m_busy after this returns, so the object has to outlive the onClosed
    // callback.
    finish(true);
}

} // namespace vm
