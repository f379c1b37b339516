/*
 * Supplies the two sets of rules that turn the generic journal::RegistryList into the harvest
 * registry list and the shift journal list: where rows are read, when they count as locked, and
 * how they are sorted and drawn. For each kind, prepare() fills list.counts, which the sort keys
 * and the cells read later, so it has to run before them. The column numbers join the parts: the
 * number a header passes to onSortTap() is the one sortKey() switches on. The strings from cells()
 * have no numbers and must follow the leaf columns from left to right.
 */
#include "ui/page/journals/docs_hreestr_list/harvest_registry_lists.h"

#include "ui/l18n/app_localization.h"
#include "ui/page/journals/journal/registry_list_impl.h"
#include "ui/router/routes.h"
#include "utils/date_format.h"

namespace vm {

namespace {

using vw::TableCellValue;
using vw::TableColumn;
using vw::TableColumnConfig;

// Each preset uses the displayed label as its value as well, because the status cell holds text
// and not a status number.
std::vector<TableCellValue> harvestStatusPresets()
{
    std::vector<TableCellValue> statuses;
    for (const DocStatuses st : {DocStatuses::draft, DocStatuses::inWork, DocStatuses::closed}) {
        const QString t = l10n::text(st.labelKey());
        statuses.push_back({t, t, std::nullopt});
    }
    // Being locked is a flag on the row and not one of the DocStatuses values, so its preset is
    // added by hand after the loop.
    statuses.push_back({QStringLiteral("Заблокирован"), QStringLiteral("Заблокирован"), std::nullopt});
    return statuses;
}

// Turns the shift's id into the number shown to users; a shift missing from the session's list
// gives an empty string.
QString harvestShiftNumber(const JournalSession &s, qint64 wshiftId)
{
    const WorkShiftModel *w = journal::findIn(journal::listOf(s.workShiftList), wshiftId);
    return w ? QString::number(w->shiftNumb) : QString();
}

// A sortable leaf: its header tap and icon.
template <typename List>
TableColumn harvestLeaf(List &list, QString label, int flex, TableColumnConfig config, int sort = 0)
{
    TableColumn::ExpandedOpts o{.config = std::move(config), .flex = flex, .label = std::move(label)};
    // Sort numbers start at 1, so 0 marks a column without sorting: it gets neither a tap handler
    // nor an icon. The icon is worked out while the columns are built, so it shows the sort of
    // that moment until they are built again.
    if (sort) {
        // The handler keeps a bare pointer, so the list has to outlive the columns made from it.
        auto *self = &list;
        o.onTap = [self, sort] { self->onSortTap(sort); };
        o.suffixIcon = journal::sortIcon(list.sortColumn(), sort);
    }
    return TableColumn::expanded(std::move(o));
}

// An opaque orange: red 255, green 152, blue 0. QColor ignores the leading FF when it is built
// from such a number.
const QColor kHarvestLockColor{0xFFFF9800};

} // namespace

// Scans the whole list and returns the first match. Persons without an id are skipped, so they can
// never match.
QString registryWeigherName(ObsList<PersonModel> *persons, qint64 weightUserId)
{
    for (const PersonModel &p : journal::listOf(persons)) {
        if (p.userId && *p.userId == weightUserId)
            return p.name;
    }
    return {};
}

// ---- the harvest registry list

QString HreestrListKind::route()
{
    return route::docsConcreteHreestr;
}

QString HreestrListKind::argKey()
{
    return QStringLiteral("hreestrDoc");
}

QList<HreestrModel> HreestrListKind::read(WpCollectionsRepository &repo)
{
    return repo.getDocHreestrList();
}

std::optional<HreestrModel> HreestrListKind::readOne(WpCollectionsRepository &repo, qint64 id)
{
    return repo.getDocHreestr(id);
}

std::optional<DateTime> HreestrListKind::lockDate(const ZskModel &site)
{
    return site.harvLockDate;
}

void HreestrListKind::prepare(List &list)
{
    // Tallies all trips in one pass instead of asking the repository once per registry. Trips
    // without a parent are left out. With trips under parents 7, 7 and 9 and registries 7 and 8 in
    // the list, the counts become 2 for 7 and 0 for 8, and the tally for 9 is not used.
    QHash<qint64, qint64> all;
    for (const HreestrReisModel &t : list.links().docs->repository().getDocHreestrReisList()) {
        if (t.parentLocalId)
            ++all[*t.parentLocalId];
    }
    // Zeros are written too. The map is not cleared here, so a registry that lost its last trip
    // would otherwise keep the count of an earlier load.
    for (const HreestrModel &m : list.items.value())
        list.counts.insert(m.id, all.value(m.id));
}

std::optional<journal::SortKey> HreestrListKind::sortKey(const List &list, int column, const HreestrModel &m)
{
    // The cases are the sort numbers used in columns(). The other columns have no key. Status
    // sorts by its numeric value and not by its label.
    switch (column) {
    case 1: return qint64(m.status.value());
    // A registry without a number sorts as -1, below number 0.
    case 3: return m.docNum.value_or(-1);
    case 6: return m.whiftDate.microsecondsSinceEpoch();
    case 7: return registryWeigherName(list.links().personList, m.weightUserId);
    case 8: return list.counts.value(m.id);
    default: return std::nullopt;
    }
}

QStringList HreestrListKind::cells(const List &list, const HreestrModel &m)
{
    const JournalSession &s = list.links().session;
    QStringList out{journal::statusText(m.status, m.locked)};
    // Both branches add exactly two strings, so the cells after them stay under their headers
    // whichever way the switch stands. A row has eight strings in either mode.
    if (list.showIds.value() == 0)
        out << m.docPref.value_or(QString()) << (m.docNum ? QString::number(*m.docNum) : QString());
    else
        out << (m.serverId ? QString::number(*m.serverId) : QString()) << QString::number(m.id);
    const ZskModel *zsk = journal::findIn(journal::listOf(s.zskList), m.zskId);
    out << (zsk ? zsk->name : QString()) << harvestShiftNumber(s, m.wshiftId) << kDateFormatter.format(m.whiftDate)
        << registryWeigherName(list.links().personList, m.weightUserId) << QString::number(list.counts.value(m.id));
    return out;
}

std::vector<TableColumn> HreestrListKind::columns(List &list)
{
    std::vector<TableColumn> document{
        harvestLeaf(list, QStringLiteral("Статус"), 1, {1, QStringLiteral("Статус документа"), harvestStatusPresets()}, 1)};
    if (list.showIds.value() == 0) {
        document.push_back(harvestLeaf(list, QStringLiteral("Префикс"), 1, {2, QStringLiteral("Префикс документа")}));
        document.push_back(harvestLeaf(list, QStringLiteral("Номер"), 1,
                                       {3, QStringLiteral("Номер документа"), std::nullopt, true}, 3));
    } else {
        // The ID columns have numbers of their own, 9 and 10, and cannot be sorted. While they are
        // shown, a sort by document number (3) has no header icon, but sortKey() still answers for
        // it.
        std::vector<TableColumn> ids{
            harvestLeaf(list, QStringLiteral("Сервер"), 3, {9, QStringLiteral("Серверный ID документа")}),
            harvestLeaf(list, QStringLiteral("Локальный"), 2,
                        {10, QStringLiteral("Локальный ID документа"), std::nullopt, true})};
        document.push_back(TableColumn::expanded({.children = ids, .flex = 2, .label = QStringLiteral("ID")}));
    }
    std::vector<TableColumn> shift{
        harvestLeaf(list, QStringLiteral("Номер"), 1, {5, QStringLiteral("Номер смены"), std::nullopt, true}),
        harvestLeaf(list, QStringLiteral("Дата"), 1, {6, QStringLiteral("Дата смены"), std::nullopt, false, true}, 6)};
    return {TableColumn::expanded({.children = document, .flex = 2, .label = QStringLiteral("Документ")}),
            harvestLeaf(list, QStringLiteral("ЗСК"), 1, {4, QStringLiteral("ЗСК")}),
            TableColumn::expanded({.children = shift, .flex = 2, .label = QStringLiteral("Смена")}),
            harvestLeaf(list, QStringLiteral("Весовщик"), 1, {7, QStringLiteral("Весовщик")}, 7),
            harvestLeaf(list, QStringLiteral("Документов"), 1, {8, QStringLiteral("Число документов"), std::nullopt, true},
                        8)};
}

void HreestrListKind::rowOptions(const List &list, const HreestrModel &m, vw::TableRow::LabelOpts &opts)
{
    // The icon only informs, so any tap handler is cleared.
    opts.onActionTap = {};
    // The lock comes before the warning: a locked row in a warning list shows the lock. The last
    // branch resets both fields, so nothing stays from earlier options.
    if (m.locked) {
        opts.actionIcon = vw::Icon::Lock;
        opts.actionIconColor = kHarvestLockColor;
    } else if (list.links().isWarningList) {
        opts.actionIcon = vw::Icon::Warning;
        opts.actionIconColor = QColor(Qt::red);
    } else {
        opts.actionIcon = vw::Icon::None;
        opts.actionIconColor.reset();
    }
}

// ---- the shift journal list

QString IreestrListKind::route()
{
    return route::docsIreestr;
}

QString IreestrListKind::argKey()
{
    return QStringLiteral("ireestrDoc");
}

QList<IreestrModel> IreestrListKind::read(WpCollectionsRepository &repo)
{
    return repo.getDocIreestrList();
}

std::optional<IreestrModel> IreestrListKind::readOne(WpCollectionsRepository &repo, qint64 id)
{
    return repo.getDocIreestr(id);
}

std::optional<DateTime> IreestrListKind::lockDate(const ZskModel &site)
{
    // The journal holds both kinds: the earlier of their two lock dates.
    return site.inmoveReestrLockDate();
}

// A made-up row that has no stored record. The negative zskId is what isOldTrips() tests and what
// DocsIreestrController recognises, and the id of -1 is the key of its count, so neither can be
// changed alone. The minimum date puts it before every dated journal in ascending order.
IreestrModel IreestrListKind::oldTripsEntry()
{
    IreestrModel m;
    m.id = -1;
    m.serverId = -1;
    m.sendingTimestamp = kMinDateTime;
    m.status = DocStatuses::closed;
    m.zskId = -1;
    m.wshiftId = -1;
    m.docDate = kMinDateTime;
    m.locked = true;
    m.weightUserId = -1;
    return m;
}

void IreestrListKind::prepare(List &list)
{
    WpCollectionsRepository &repo = list.links().docs->repository();
    // A journal's count adds two kinds of document: 3 internal movements and 2 production receipts
    // give 5.
    for (const IreestrModel &m : list.items.value()) {
        list.counts.insert(m.id, repo.getDocInmoveListFromIreestr(m.id).size()
                                     + repo.getDocProdIncomeListFromIreestr(m.id).size());
    }
    // An empty journal id asks for the documents that belong to no journal.
    const qint64 orphans =
        repo.getDocInmoveListFromIreestr(std::nullopt).size() + repo.getDocProdIncomeListFromIreestr(std::nullopt).size();
    // The extra row appears only when such documents exist. Nothing checks whether it is already
    // there, so this must run on freshly read items; a second run over the same items would add it
    // twice.
    if (orphans > 0) {
        std::vector<IreestrModel> withOld = list.items.value();
        withOld.push_back(oldTripsEntry());
        list.items.assign(std::move(withOld));
        list.counts.insert(-1, orphans);
    }
}

std::optional<journal::SortKey> IreestrListKind::sortKey(const List &list, int column, const IreestrModel &m)
{
    // These numbers differ from those of the harvest registries: here 3 is the date, 4 the weigher
    // and 5 the number of documents.
    switch (column) {
    case 1: return qint64(m.status.value());
    case 3: return m.docDate.microsecondsSinceEpoch();
    case 4: return registryWeigherName(list.links().personList, m.weightUserId);
    case 5: return list.counts.value(m.id);
    default: return std::nullopt;
    }
}

QStringList IreestrListKind::cells(const List &list, const IreestrModel &m)
{
    const JournalSession &s = list.links().session;
    const bool old = isOldTrips(m);
    // The old-trips row is marked locked, so its label is taken from the closed status directly,
    // without statusText(), which is also given the lock flag.
    QStringList out{old ? l10n::text(DocStatuses::closed.labelKey()) : journal::statusText(m.status, m.locked)};
    // The number mode adds one string and the ID mode two, so a row has five or six cells, in step
    // with the columns. The old-trips row leaves these blank, as its ids are only the placeholder
    // -1.
    if (list.showIds.value() == 0)
        out << (old ? QString() : harvestShiftNumber(s, m.wshiftId));
    else
        out << (old || !m.serverId ? QString() : QString::number(*m.serverId)) << (old ? QString() : QString::number(m.id));
    // The date cell carries the name of the old-trips row, which hides its artificial minimum
    // date.
    out << (old ? QStringLiteral("Старые рейсы") : kDateFormatter.format(m.docDate))
        << (old ? QString() : registryWeigherName(list.links().personList, m.weightUserId))
        << QString::number(list.counts.value(m.id));
    return out;
}

std::vector<TableColumn> IreestrListKind::columns(List &list)
{
    std::vector<TableColumn> shift;
    if (list.showIds.value() == 0) {
        shift.push_back(harvestLeaf(list, QStringLiteral("Номер"), 1, {2, QStringLiteral("Номер смены"), std::nullopt, true}));
    } else {
        // In this list the pair of IDs takes the place of the shift number, inside the shift group
        // and not the document group.
        std::vector<TableColumn> ids{
            harvestLeaf(list, QStringLiteral("Сервер"), 3, {6, QStringLiteral("Серверный ID документа")}),
            harvestLeaf(list, QStringLiteral("Локальный"), 2,
                        {7, QStringLiteral("Локальный ID документа"), std::nullopt, true})};
        shift.push_back(TableColumn::expanded({.children = ids, .flex = 1, .label = QStringLiteral("ID")}));
    }
    shift.push_back(
        harvestLeaf(list, QStringLiteral("Дата"), 2, {3, QStringLiteral("Дата смены"), std::nullopt, false, true}, 3));
    std::vector<TableColumn> document{
        harvestLeaf(list, QStringLiteral("Статус"), 1, {1, QStringLiteral("Статус документа"), harvestStatusPresets()}, 1)};
    return {TableColumn::expanded({.children = document, .flex = 1, .label = QStringLiteral("Документ")}),
            TableColumn::expanded({.children = shift, .flex = 3, .label = QStringLiteral("Смена")}),
            harvestLeaf(list, QStringLiteral("Весовщик"), 3, {4, QStringLiteral("Весовщик")}, 4),
            harvestLeaf(list, QStringLiteral("Документов"), 1, {5, QStringLiteral("Число документов"), std::nullopt, true},
                        5)};
}

// The list argument is not used: a journal row shows a lock or nothing, and has no warning icon.
void IreestrListKind::rowOptions(const List &, const IreestrModel &m, vw::TableRow::LabelOpts &opts)
{
    opts.onActionTap = {};
    opts.actionIcon = m.locked ? vw::Icon::Lock : vw::Icon::None;
    if (m.locked)
        opts.actionIconColor = kHarvestLockColor;
    else
        opts.actionIconColor.reset();
}

// The bodies come from registry_list_impl.h, included above, while the header declares both
// instantiations extern. Other files therefore link against these two lines and would have
// unresolved symbols without them.
template class journal::RegistryList<HreestrListKind>;
template class journal::RegistryList<IreestrListKind>;

} // namespace vm
