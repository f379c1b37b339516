// The stock-balance and box lists over 10 000 rows, refreshed after their
// session list changed (grouping, sorting, lookups by id, cells, the table's
// rows), beside a plain loop that looks the same names up in hash maps
// built for it and writes the same texts, so the times of one run compare.

#include "ui/page/viewers/box_list_controller.h"
#include "ui/page/viewers/stock_balance_controller.h"
#include "utils/date_format.h"

#include <benchmark/benchmark.h>

#include <QHash>

namespace {

using namespace vm;

constexpr int kRows = 10000;
constexpr int kReferenceItems = 400;

// Every reference list of 400 items, and 10 000 rows of stock and of boxes.
struct Lists {
    OwnedViewerLists owned;

    Lists()
    {
        std::vector<StoreModel> stores;
        std::vector<MaterialModel> materials;
        std::vector<FondModel> fonds;
        std::vector<AgnlistModel> agns;
        std::vector<StoreplaceModel> cells;
        std::vector<HarvLotModel> lots;
        std::vector<HarvPlanModel> plans;
        for (int i = 0; i < kReferenceItems; ++i) {
            stores.push_back(StoreModel{.id = i, .stNum = QStringLiteral("С-%1").arg(i)});
            materials.push_back(MaterialModel{.id = i, .matname = QStringLiteral("Материал %1").arg(i), .cropId = i % 20});
            fonds.push_back(FondModel{.id = i, .fndName = QStringLiteral("Фонд %1").arg(i)});
            agns.push_back(AgnlistModel{.id = i, .agnName = QStringLiteral("Контрагент %1").arg(i)});
            cells.push_back(StoreplaceModel{.id = i, .parentId = i, .num = i});
            lots.push_back(HarvLotModel{.id = i, .fieldId = i, .number = i});
            plans.push_back(HarvPlanModel{.id = i, .fieldId = i, .fieldNum = QString::number(i), .deptName = QStringLiteral("Отд.")});
        }
        std::vector<StockRemainderModel> stock;
        std::vector<BoxModel> boxes;
        for (int i = 0; i < kRows; ++i) {
            // Four rows a position: one outside cells, three in cells.
            const int position = i / 4;
            stock.push_back(StockRemainderModel{.storeId = position % kReferenceItems,
                                                .cellId = i % 4 == 0 ? std::nullopt : std::optional<qint64>(i % kReferenceItems),
                                                .materialId = (position * 7) % kReferenceItems,
                                                .partyFondId = (position / kReferenceItems) % kReferenceItems,
                                                .partyAgnId = (position * 3) % kReferenceItems,
                                                .value = 10.0 + i * 0.25});
            boxes.push_back(BoxModel{.id = i, .number = 100000 + i, .weight = 12.5 + i % 7,
                                     .bruttoDate = DateTime::fromParts(2026, 12, 17, 9, i % 60), .storageId = i % kReferenceItems,
                                     .materialId = (i * 7) % kReferenceItems, .harvLotId = (i * 11) % kReferenceItems,
                                     .agnId = (i * 3) % kReferenceItems, .fondId = (i * 5) % kReferenceItems});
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
    ViewerLinks links()
    {
        ViewerLinks l;
        l.lists = owned.view();
        return l;
    }
};

Lists &lists()
{
    static Lists instance;
    return instance;
}

template <typename Model, typename Field>
QHash<qint64, QString> namesOf(const std::vector<Model> &items, Field field)
{
    QHash<qint64, QString> out;
    for (const Model &m : items)
        if (!out.contains(m.id))
            out.insert(m.id, std::invoke(field, m));
    return out;
}

void BM_StockBalanceRefresh10k_PlainLoop(benchmark::State &state)
{
    Lists &l = lists();
    for (auto _ : state) {
        // The same names and texts by hand: maps, positions, one text list a position.
        const auto stores = namesOf(l.owned.storeList.value(), &StoreModel::stNum);
        const auto materials = namesOf(l.owned.materialList.value(), &MaterialModel::matname);
        const auto fonds = namesOf(l.owned.fondList.value(), &FondModel::fndName);
        const auto agns = namesOf(l.owned.agnList.value(), &AgnlistModel::agnName);
        QHash<StockRemainderModel, qsizetype> positions;
        std::vector<std::pair<StockRemainderModel, double>> groups;
        for (const StockRemainderModel &r : l.owned.stockRemainderList.value()) {
            auto it = positions.constFind(r);
            if (it == positions.constEnd()) {
                it = positions.insert(r, qsizetype(groups.size()));
                groups.emplace_back(r, 0.0);
            }
            if (r.cellId)
                groups[std::size_t(*it)].second += r.value;
        }
        std::vector<QStringList> rows;
        rows.reserve(groups.size());
        for (const auto &[r, cells] : groups)
            rows.push_back({stores.value(r.storeId), materials.value(r.materialId), fonds.value(r.partyFondId),
                            agns.value(r.partyAgnId),
                            QString::number(std::llround(r.value)) + QStringLiteral(" +(")
                                + QString::number(std::llround(cells)) + QLatin1Char(')')});
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_StockBalanceRefresh10k_Viewer(benchmark::State &state)
{
    Lists &l = lists();
    StockBalanceController c({.links = l.links()});
    c.table().attach({});
    for (auto _ : state) {
        l.owned.stockRemainderList.notify();
        benchmark::DoNotOptimize(c.table().rows().data());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_BoxListRefresh10k_PlainLoop(benchmark::State &state)
{
    Lists &l = lists();
    for (auto _ : state) {
        const auto stores = namesOf(l.owned.storeList.value(), &StoreModel::stNum);
        const auto materials = namesOf(l.owned.materialList.value(), &MaterialModel::matname);
        const auto fonds = namesOf(l.owned.fondList.value(), &FondModel::fndName);
        QHash<qint64, HarvLotModel> lots;
        for (const HarvLotModel &lot : l.owned.harvLotList.value())
            lots.insert(lot.id, lot);
        QHash<qint64, HarvPlanModel> plans;
        for (const HarvPlanModel &plan : l.owned.harvPlanList.value())
            plans.insert(plan.fieldId, plan);
        std::vector<QStringList> rows;
        rows.reserve(l.owned.boxList.size());
        for (const BoxModel &b : l.owned.boxList.value()) {
            QString lot;
            if (const auto it = lots.constFind(b.harvLotId); it != lots.constEnd()) {
                lot = QString::number(it->number);
                if (const auto p = plans.constFind(it->fieldId); p != plans.constEnd())
                    lot += QStringLiteral(" (") + p->fieldNum + QStringLiteral(" «") + p->deptName.value_or(QString())
                           + QStringLiteral("»)");
            }
            rows.push_back({QString::number(b.number), stores.value(b.storageId), materials.value(b.materialId),
                            fonds.value(b.fondId), lot, QString::number(b.weight, 'f', 2),
                            kDateTimeFormatter.format(b.bruttoDate)});
        }
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_BoxListRefresh10k_Viewer(benchmark::State &state)
{
    Lists &l = lists();
    BoxListController c({.links = l.links()});
    c.table().attach({});
    for (auto _ : state) {
        l.owned.boxList.notify();
        benchmark::DoNotOptimize(c.table().rows().data());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BM_StockBalanceRefresh10k_PlainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StockBalanceRefresh10k_Viewer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoxListRefresh10k_PlainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoxListRefresh10k_Viewer)->Unit(benchmark::kMillisecond);

} // namespace
