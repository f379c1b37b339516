/*
 * Supplies the order-specific parts of the generic registry list: where orders are read from, how
 * they sort, what their cells say and which headers stand above them. prepare() fills the shipment
 * counts that sortKey() and cells() later look up by order id. Header taps built in columns() send
 * a sort number back to the list, and sortKey() gives that number its meaning. The cells and the
 * headers are written separately, so their order and their reaction to showIds have to be kept in
 * step by hand.
 */
#include "ui/page/journals/docs_outcome_task_list/docs_outcome_task_list_controller.h"

#include "ui/l18n/app_localization.h"
#include "ui/page/journals/journal/registry_list_impl.h"
#include "utils/date_format.h"

namespace vm {

namespace {

// A missing list, an absent id and an id not in the list all give an empty name, so the cell is
// blank. The scan stops at the first match.
template <typename T>
QString siteNameById(ObsList<T> *list, const std::optional<qint64> &id)
{
    if (!list || !id)
        return {};
    for (const T &item : list->value()) {
        if (item.id == *id)
            return item.name;
    }
    return {};
}

} // namespace

QString OutcomeTaskListKind::route()
{
    return QStringLiteral("/docs_concrete_outcome_task");
}

QString OutcomeTaskListKind::argKey()
{
    return QStringLiteral("outcomeTaskDoc");
}

QList<OutcomeTaskModel> OutcomeTaskListKind::read(WpCollectionsRepository &repo)
{
    return repo.getDocOutcomeTaskList();
}

std::optional<OutcomeTaskModel> OutcomeTaskListKind::readOne(WpCollectionsRepository &repo, qint64 id)
{
    return repo.getDocOutcomeTask(id);
}

std::optional<DateTime> OutcomeTaskListKind::lockDate(const ZskModel &site)
{
    return site.outcomeLockDate;
}

// Runs one count query per order and keeps the results, so that sorting and drawing need no
// database reads. It has to run after items is filled and before sortKey() or cells(), since an id
// without an entry there reads as a default value.
void OutcomeTaskListKind::prepare(journal::RegistryList<OutcomeTaskListKind> &list)
{
    WpCollectionsRepository &repo = list.links().docs->repository();
    for (const OutcomeTaskModel &m : list.items.value())
        list.counts.insert(m.id, repo.getDocOutcomeCountFromRnoAndZskId(m.id, list.links().zskId));
}

QString OutcomeTaskListKind::direction(const OutcomeTaskModel &m, qint64 zskId)
{
    // An order with no sender counts as incoming. For site 7, sender 7 gives "Исходящий", while
    // sender 3 or none gives "Входящий".
    QString text = m.zskFromId && *m.zskFromId == zskId ? QStringLiteral("Исходящий") : QStringLiteral("Входящий");
    if (m.prodOrderId)
        text += QStringLiteral(" (из производства)");
    return text;
}

// These numbers are the ones columns() passes to onSortTap, not the TableColumnConfig ids: the
// date is sort 4 but config 5, the count sort 5 but config 8. A column without a case here, such
// as the material, has no key.
std::optional<journal::SortKey> OutcomeTaskListKind::sortKey(const journal::RegistryList<OutcomeTaskListKind> &list,
                                                             int column, const OutcomeTaskModel &m)
{
    switch (column) {
    // Orders by the numeric value of the status, not by its label; the lock plays no part.
    case 1: return qint64(m.status.value());
    // Outgoing orders get 0 and incoming ones 1, by the same test as direction(). Orders from
    // production are not set apart.
    case 2: return qint64(m.zskFromId && *m.zskFromId == list.links().zskId ? 0 : 1);
    // An order without a number sorts as number 0.
    case 3: return m.docNum.value_or(0);
    case 4: return m.docDate.microsecondsSinceEpoch();
    case 5: return list.counts.value(m.id);
    default: return std::nullopt;
    }
}

// One text per lowest-level header of columns(), from left to right: 8 cells with the document
// number shown, 9 with the two ids. A cell added or moved here needs the same change there.
QStringList OutcomeTaskListKind::cells(const journal::RegistryList<OutcomeTaskListKind> &list,
                                       const OutcomeTaskModel &m)
{
    const JournalSession &s = list.links().session;
    QStringList out{journal::statusText(m.status, m.locked), direction(m, list.links().zskId)};
    if (list.showIds.value() == 0) {
        out << (m.docNum ? QString::number(*m.docNum) : QString());
    } else {
        // The server id may be absent and then leaves an empty cell, which must still be added or
        // the later cells would shift one column to the left.
        out << (m.serverId ? QString::number(*m.serverId) : QString()) << QString::number(m.id);
    }
    QString material;
    if (const MaterialModel *mat = journal::findIn(journal::listOf(s.materialList), m.materialId))
        material = mat->matname;
    out << material << kDateFormatter.format(m.docDate) << siteNameById(s.zskList, m.zskFromId)
        << siteNameById(s.zskList, m.zskToId) << QString::number(list.counts.value(m.id));
    return out;
}

std::vector<vw::TableColumn> OutcomeTaskListKind::columns(journal::RegistryList<OutcomeTaskListKind> &list)
{
    using vw::TableColumn;
    using vw::TableColumnConfig;
    using vw::TableCellValue;
    // The sort icons are fixed when the headers are built, so a change of sorting shows only in
    // headers built again.
    const int sort = list.sortColumn();
    // The tap callbacks keep this bare pointer, so the list must outlive the columns returned.
    auto *self = &list;
    // Adds the tap and the sort icon to a header's options. It takes only the options of expanded
    // columns, which is why the fixed-width date column repeats both by hand with sort number 4.
    const auto tap = [self, sort](TableColumn::ExpandedOpts o, int n) {
        o.onTap = [self, n] { self->onSortTap(n); };
        o.suffixIcon = journal::sortIcon(sort, n);
        return o;
    };
    std::vector<TableCellValue> statuses;
    for (const DocStatuses st : {DocStatuses::draft, DocStatuses::inWork, DocStatuses::closed}) {
        const QString t = l10n::text(st.labelKey());
        statuses.push_back({t, t, std::nullopt});
    }
    // Being locked is a separate flag on the order rather than a DocStatuses value, so the loop
    // above cannot supply this choice.
    statuses.push_back({QStringLiteral("Заблокирован"), QStringLiteral("Заблокирован"), std::nullopt});
    std::vector<TableCellValue> directions;
    // The four texts direction() can build: each way, with and without the production suffix. A
    // change of wording there has to be repeated here.
    for (const char *d : {"Входящий", "Исходящий", "Входящий (из производства)", "Исходящий (из производства)"})
        directions.push_back({QString::fromUtf8(d), QString::fromUtf8(d), std::nullopt});
    std::vector<TableColumn> document{
        TableColumn::expanded(tap({.config = TableColumnConfig{1, QStringLiteral("Статус документа"), statuses},
                                   .label = QStringLiteral("Статус")},
                                  1)),
        TableColumn::expanded(tap({.config = TableColumnConfig{2, QStringLiteral("Направление движения"), directions},
                                   .label = QStringLiteral("Направление")},
                                  2))};
    // Must test showIds as cells() does, since one header gives way to two. The id headers take
    // new config ids, 9 and 10, so the columns after them keep theirs, and they have no tap, which
    // leaves sort 3 without a header in this mode.
    if (list.showIds.value() == 0) {
        document.push_back(TableColumn::expanded(
            tap({.config = TableColumnConfig{3, QStringLiteral("Номер документа"), std::nullopt, true},
                 .label = QStringLiteral("Номер")},
                3)));
    } else {
        std::vector<TableColumn> ids{
            TableColumn::expanded({.config = TableColumnConfig{9, QStringLiteral("Серверный ID документа")},
                                   .flex = 3,
                                   .label = QStringLiteral("Сервер")}),
            TableColumn::expanded({.config = TableColumnConfig{10, QStringLiteral("Локальный ID документа"),
                                                               std::nullopt, true},
                                   .flex = 2,
                                   .label = QStringLiteral("Локальный")})};
        document.push_back(TableColumn::expanded({.children = ids, .flex = 2, .label = QStringLiteral("ID")}));
    }
    std::vector<TableColumn> sites{
        TableColumn::expanded({.config = TableColumnConfig{6, QStringLiteral("ЗСК Отправитель")},
                               .label = QStringLiteral("Отправитель")}),
        TableColumn::expanded({.config = TableColumnConfig{7, QStringLiteral("ЗСК Получатель")},
                               .label = QStringLiteral("Получатель")})};
    return {TableColumn::expanded({.children = document, .flex = 3, .label = QStringLiteral("Документ")}),
            // The first letter of this header is Latin in the program it replaces; kept as users know it.
            TableColumn::expanded({.config = TableColumnConfig{4, QStringLiteral("Материал")},
                                   .flex = 2,
                                   .label = QStringLiteral("Mатериал")}),
            TableColumn::sized(80, {.config = TableColumnConfig{5, QStringLiteral("Дата"), std::nullopt, false, true},
                                    .label = QStringLiteral("Дата"),
                                    .onTap = [self] { self->onSortTap(4); },
                                    .suffixIcon = journal::sortIcon(sort, 4)}),
            TableColumn::expanded({.children = sites, .flex = 4, .label = QStringLiteral("ЗСК")}),
            TableColumn::expanded(tap({.config = TableColumnConfig{8, QStringLiteral("Число документов"),
                                                                   std::nullopt, true},
                                       .label = QStringLiteral("Документов")},
                                      5))};
}

// Generates the list's member functions for this kind here, where the definitions from
// registry_list_impl.h are visible.
template class journal::RegistryList<OutcomeTaskListKind>;

} // namespace vm
