// The stock-balance and box lists over 10 000 rows, refreshed after their
// session list changed (grouping, sorting, lookups by id, cells, the table's
// rows), beside a plain loop that looks the same names up in hash maps of
// its own, writes the same cells by hand and gives the rows to a table
// controller too, so the times of one run compare. Each viewer runs once more
// with the zone fixed as TZ=UTC, where the C library never reads a zone file:
// a viewer that looks the local zone up again for every date cell is several
// times slower in the zone the machine has than in that run.

#include "ui/page/viewers/box_list_controller.h"
#include "ui/page/viewers/stock_balance_controller.h"
#include "utils/date_format.h"

#include <benchmark/benchmark.h>

#include <QHash>

#include <ctime>

namespace {

using namespace vm;

constexpr int kViewerRows = 10000;
// Ids in every reference list run from 0 to 399, so a row's id taken modulo this number has a
// match in its list.
constexpr int kViewerReferenceItems = 400;

// Every reference list of 400 items, and 10 000 rows of stock and of boxes.
struct ViewerBenchLists {
    OwnedViewerLists owned;

    ViewerBenchLists()
    {
        std::vector<StoreModel> stores;
        std::vector<MaterialModel> materials;
        std::vector<FondModel> fonds;
        std::vector<AgnlistModel> agns;
        std::vector<StoreplaceModel> cells;
        std::vector<HarvLotModel> lots;
        std::vector<HarvPlanModel> plans;
        for (int i = 0; i < kViewerReferenceItems; ++i) {
            stores.push_back(StoreModel{.id = i, .stNum = QStringLiteral("С-%1").arg(i)});
            materials.push_back(MaterialModel{.id = i, .matname = QStringLiteral("Материал %1").arg(i), .cropId = i % 20});
            fonds.push_back(FondModel{.id = i, .fndName = QStringLiteral("Фонд %1").arg(i)});
            agns.push_back(AgnlistModel{.id = i, .agnName = QStringLiteral("Контрагент %1").arg(i)});
            cells.push_back(StoreplaceModel{.id = i, .parentId = i, .num = i});
            // Lot i and plan i share fieldId i, so each lot leads to a plan through its field.
            lots.push_back(HarvLotModel{.id = i, .fieldId = i, .number = i});
            plans.push_back(HarvPlanModel{.id = i, .fieldId = i, .fieldNum = QString::number(i), .deptName = QStringLiteral("Отд.")});
        }
        std::vector<StockRemainderModel> stock;
        std::vector<BoxModel> boxes;
        for (int i = 0; i < kViewerRows; ++i) {
            // Four rows a position: one outside cells, three in cells.
            const int position = i / 4;
            // Store, material and agent all repeat every 400 positions, and only the fond,
            // position / 400, tells the repeats apart. Positions 1 and 401 both have store 1,
            // material 7 and agent 3, but fonds 0 and 1. The 10 000 rows thus make 2500 different
            // combinations.
            stock.push_back(StockRemainderModel{.storeId = position % kViewerReferenceItems,
                                                .cellId = i % 4 == 0 ? std::nullopt : std::optional<qint64>(i % kViewerReferenceItems),
                                                .materialId = (position * 7) % kViewerReferenceItems,
                                                .partyFondId = (position / kViewerReferenceItems) % kViewerReferenceItems,
                                                .partyAgnId = (position * 3) % kViewerReferenceItems,
                                                .value = 10.0 + i * 0.25});
            // Multipliers 7, 11 and 3 share no factor with 400, so materials, lots and agents use
            // all the ids; 5 does share one, so only 80 fonds occur. The minutes stay within one
            // hour of one day.
            boxes.push_back(BoxModel{.id = i, .number = 100000 + i, .weight = 12.5 + i % 7,
                                     .bruttoDate = DateTime::fromParts(2026, 12, 17, 9, i % 60), .storageId = i % kViewerReferenceItems,
                                     .materialId = (i * 7) % kViewerReferenceItems, .harvLotId = (i * 11) % kViewerReferenceItems,
                                     .agnId = (i * 3) % kViewerReferenceItems, .fondId = (i * 5) % kViewerReferenceItems});
        }
        owned.storeList.assign(std::move(stores));
        owned.materialList.assign(std::move(materials));
        owned.fondList.assign(std::move(fonds));
        owned.agnList.assign(std::move(agns));
        owned.storeplaceList.assign(std::move(cells));
        owned.harvLotList.assign(std::move(lots));
        owned.harvPlanList.assign(std::move(plans));
        owned.stockRemainderList.assign(std::move(stock));
        owned.boxList.assign(std::move(boxes));
    }
    // The links are a view of the lists owned here, so this object has to outlive a controller
    // built from them.
    ViewerLinks links()
    {
        ViewerLinks l;
        l.lists = owned.view();
        return l;
    }
};

// Built on the first call, by whichever benchmark runs first, and then shared by the rest. The
// callers ask for it before their loops, so the building is not timed. They only read the lists or
// call notify(), which leaves the same data for each benchmark.
ViewerBenchLists &viewerBenchLists()
{
    static ViewerBenchLists instance;
    return instance;
}

// When an id occurs twice the first item wins. The field is a pointer to a member, applied through
// std::invoke.
template <typename Model, typename Field>
QHash<qint64, QString> viewerNamesOf(const std::vector<Model> &items, Field field)
{
    QHash<qint64, QString> out;
    for (const Model &m : items)
        if (!out.contains(m.id))
            out.insert(m.id, std::invoke(field, m));
    return out;
}

void BM_StockBalanceRefresh10k_PlainLoop(benchmark::State &state)
{
    ViewerBenchLists &l = viewerBenchLists();
    // The table is made and attached once, outside the timing; the maps, the grouping and the rows
    // are made again in every pass.
    vw::AppTableController table;
    table.attach({});
    for (auto _ : state) {
        // The same names and texts by hand: maps, positions, one text list a position.
        const auto stores = viewerNamesOf(l.owned.storeList.value(), &StoreModel::stNum);
        const auto materials = viewerNamesOf(l.owned.materialList.value(), &MaterialModel::matname);
        const auto fonds = viewerNamesOf(l.owned.fondList.value(), &FondModel::fndName);
        const auto agns = viewerNamesOf(l.owned.agnList.value(), &AgnlistModel::agnName);
        // Which rows fall together is decided by the model's own equality and hash. The map holds
        // an index into groups, not a pointer, because groups may move its items as it grows.
        QHash<StockRemainderModel, qsizetype> positions;
        std::vector<std::pair<StockRemainderModel, double>> groups;
        for (const StockRemainderModel &r : l.owned.stockRemainderList.value()) {
            auto it = positions.constFind(r);
            if (it == positions.constEnd()) {
                // The size is read before the append, so it is the index the new group is about to
                // get.
                it = positions.insert(r, qsizetype(groups.size()));
                groups.emplace_back(r, 0.0);
            }
            // The group keeps its first row whole, and only rows with a cell add to the sum beside
            // it. The row without a cell comes first in each four of the test data, so its value
            // is the one kept in the group.
            if (r.cellId)
                groups[std::size_t(*it)].second += r.value;
        }
        // Highest store id first. Groups of the same store come out in no fixed order, since
        // std::sort is not stable. The indexes in positions no longer fit after this step and are
        // not used again.
        std::sort(groups.begin(), groups.end(),
                  [](const auto &a, const auto &b) { return a.first.storeId > b.first.storeId; });
        std::vector<vw::TableRow> rows;
        rows.reserve(groups.size());
        for (const auto &[r, cells] : groups) {
            vw::TableRow row;
            // An id missing from a map gives an empty text. The amount shows the first row's
            // value, then the sum in cells, both rounded: when the first four rows form one group,
            // 10.0 and 10.25 + 10.5 + 10.75 = 31.5 give "10 +(32)".
            row.elements = {vw::TableCell::label(QString()), vw::TableCell::label(stores.value(r.storeId)),
                            vw::TableCell::label(materials.value(r.materialId)),
                            vw::TableCell::label(fonds.value(r.partyFondId)),
                            vw::TableCell::label(agns.value(r.partyAgnId)),
                            vw::TableCell::label(QString::number(std::llround(r.value)) + QStringLiteral(" +(")
                                                 + QString::number(std::llround(cells)) + QLatin1Char(')')),
                            vw::TableCell::label(QString())};
            rows.push_back(std::move(row));
        }
        table.setRows(std::move(rows));
        benchmark::DoNotOptimize(table.rows().data());
    }
    // Counts the stock rows read, not the fewer grouped rows shown, so the rate compares with the
    // viewer's.
    state.SetItemsProcessed(state.iterations() * kViewerRows);
}

// The zone as TZ=UTC while it lives, then the machine's again.
class UtcZone final {
public:
    // Whether TZ was set is kept apart from its text, because an empty TZ and an unset one are
    // different states to restore. Both are read before the body changes the variable.
    UtcZone() : m_had(qEnvironmentVariableIsSet("TZ")), m_previous(qgetenv("TZ"))
    {
        qputenv("TZ", "UTC");
        // Makes the C library take up the new TZ now. The variable belongs to the whole process,
        // so other threads would see the change too.
        tzset();
    }
    ~UtcZone()
    {
        if (m_had)
            qputenv("TZ", m_previous);
        else
            qunsetenv("TZ");
        tzset();
    }
    // A copy would put the old zone back a second time, possibly while another guard is still in
    // force.
    UtcZone(const UtcZone &) = delete;
    UtcZone &operator=(const UtcZone &) = delete;

private:
    bool m_had;
    QByteArray m_previous;
};

void BM_StockBalanceRefresh10k_Viewer(benchmark::State &state)
{
    ViewerBenchLists &l = viewerBenchLists();
    StockBalanceController c({.links = l.links()});
    c.table().attach({});
    for (auto _ : state) {
        // Tells the listeners of a change without changing the list, so each pass starts from the
        // same data. The controller is built before the loop and its construction is not timed.
        l.owned.stockRemainderList.notify();
        benchmark::DoNotOptimize(c.table().rows().data());
    }
    state.SetItemsProcessed(state.iterations() * kViewerRows);
}

void BM_BoxListRefresh10k_PlainLoop(benchmark::State &state)
{
    ViewerBenchLists &l = viewerBenchLists();
    vw::AppTableController table;
    table.attach({});
    for (auto _ : state) {
        const auto stores = viewerNamesOf(l.owned.storeList.value(), &StoreModel::stNum);
        const auto materials = viewerNamesOf(l.owned.materialList.value(), &MaterialModel::matname);
        const auto fonds = viewerNamesOf(l.owned.fondList.value(), &FondModel::fndName);
        // With a repeated id the last lot wins here, unlike in viewerNamesOf, where the first
        // does.
        QHash<qint64, HarvLotModel> lots;
        for (const HarvLotModel &lot : l.owned.harvLotList.value())
            lots.insert(lot.id, lot);
        // Keyed by field, not by the plan's own id, because a lot refers to its plan through
        // fieldId.
        QHash<qint64, HarvPlanModel> plans;
        for (const HarvPlanModel &plan : l.owned.harvPlanList.value())
            plans.insert(plan.fieldId, plan);
        std::vector<vw::TableRow> rows;
        rows.reserve(l.owned.boxList.size());
        for (const BoxModel &b : l.owned.boxList.value()) {
            // Stays empty for an unknown lot and is the bare number when the field has no plan.
            // Box 1 has lot 11 on field 11, which gives "11 (11 «Отд.»)".
            QString lot;
            if (const auto it = lots.constFind(b.harvLotId); it != lots.constEnd()) {
                lot = QString::number(it->number);
                if (const auto p = plans.constFind(it->fieldId); p != plans.constEnd())
                    lot += QStringLiteral(" (") + p->fieldNum + QStringLiteral(" «") + p->deptName.value_or(QString())
                           + QStringLiteral("»)");
            }
            vw::TableRow row;
            // Number, weight and date keep their raw value beside the text, while the names are
            // plain labels. A weight of 12.5 is written "12.50".
            row.elements = {vw::TableCell{b.number, QString::number(b.number)},
                            vw::TableCell::label(stores.value(b.storageId)),
                            vw::TableCell::label(materials.value(b.materialId)), vw::TableCell::label(fonds.value(b.fondId)),
                            vw::TableCell::label(lot), vw::TableCell{b.weight, QString::number(b.weight, 'f', 2)},
                            vw::TableCell{b.bruttoDate, kDateTimeFormatter.format(b.bruttoDate)}};
            row.actionIcon = vw::Icon::Circle;
            // Taken before the append, so it equals the row's own position, starting at 0.
            row.index = int(rows.size());
            rows.push_back(std::move(row));
        }
        table.setRows(std::move(rows));
        benchmark::DoNotOptimize(table.rows().data());
    }
    state.SetItemsProcessed(state.iterations() * kViewerRows);
}

void BM_BoxListRefresh10k_Viewer(benchmark::State &state)
{
    ViewerBenchLists &l = viewerBenchLists();
    BoxListController c({.links = l.links()});
    c.table().attach({});
    for (auto _ : state) {
        l.owned.boxList.notify();
        benchmark::DoNotOptimize(c.table().rows().data());
    }
    state.SetItemsProcessed(state.iterations() * kViewerRows);
}

void BM_StockBalanceRefresh10k_ViewerInUtc(benchmark::State &state)
{
    // Set before the inner call so that the controller is built, refreshed and destroyed under
    // UTC; the old zone returns after that.
    const UtcZone utc;
    BM_StockBalanceRefresh10k_Viewer(state);
}

void BM_BoxListRefresh10k_ViewerInUtc(benchmark::State &state)
{
    // The guard covers the controller's whole life here too, so the date cells of every pass are
    // written under UTC.
    const UtcZone utc;
    BM_BoxListRefresh10k_Viewer(state);
}

BENCHMARK(BM_StockBalanceRefresh10k_PlainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StockBalanceRefresh10k_Viewer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StockBalanceRefresh10k_ViewerInUtc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoxListRefresh10k_PlainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoxListRefresh10k_Viewer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoxListRefresh10k_ViewerInUtc)->Unit(benchmark::kMillisecond);

} // namespace
