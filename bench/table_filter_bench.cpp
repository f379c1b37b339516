// Filtering and summing a journal of 100 000 rows through the table
// controller, beside a plain loop over the same values.
#include "vorn_widgets/widgets/app_table/app_table_controller.h"

#include "utils/number_text.h"

#include <benchmark/benchmark.h>

namespace {

using namespace vw;

// The upper bound keeps i * 137 in journal() near 13.7 million, well inside int; a much larger row
// count would need a wider type there.
constexpr int kRows = 100000;

std::vector<TableRow> journal()
{
    std::vector<TableRow> rows;
    rows.reserve(kRows);
    const QStringList drivers = {QStringLiteral("Иванов И.И."), QStringLiteral("Петров П.П."),
                                 QStringLiteral("Сидоренко А.В."), QStringLiteral("Кузнецов Д.С.")};
    for (int i = 0; i < kRows; ++i) {
        // 137 shares no factor with 10000, so the remainders pass through every value from 0 to
        // 9999 before repeating. Row 1 weighs 20137, row 73 weighs 20001, and each weight occurs
        // ten times in the 100 000 rows.
        const double brutto = 20000 + (i * 137) % 10000;
        rows.push_back(TableRow{.elements = {TableCell{qint64(i), std::nullopt},
                                             TableCell{drivers[i % 4], std::nullopt},
                                             TableCell{brutto, std::nullopt},
                                             TableCell{brutto - 11000, std::nullopt}}});
    }
    return rows;
}

void controllerFilterAndSum(benchmark::State &state)
{
    AppTableController controller;
    controller.attach(TableShape{.hasSummLine = true});
    int leaves = 0;
    std::vector<TableColumn> columns;
    // The last flag is true for ids 3 and 4 only, the two weight columns.
    for (int id = 1; id <= 4; ++id)
        columns.push_back(TableColumn::expanded({.config = TableColumnConfig{id, QString::number(id), {}, id >= 3}}));
    controller.initFilter(TableColumn::expanded({.children = std::move(columns)}), leaves);
    controller.setRows(journal());
    // Filters are keyed by column id, counted from 1, while cells are indexed from 0: key 2 is
    // elements[1], the driver, and key 3 is elements[2], the brutto.
    controller.filterValues().set(2, FilterItem::contains({CellValue{}, QStringLiteral("ов"), std::nullopt}));
    controller.filterValues().set(3, FilterItem::fromStringOperation(QStringLiteral(">="),
                                                                     TableCellValue{CellValue{25000.0}, QStringLiteral("25000"), {}}));
    for (auto _ : state) {
        controller.onFilter();
        benchmark::DoNotOptimize(controller.summList()->at(2));
    }
    state.counters["shown"] = double(controller.filteredCount());
}
BENCHMARK(controllerFilterAndSum)->Unit(benchmark::kMillisecond);

// The same test and sums written by hand over the same cells.
void plainLoop(benchmark::State &state)
{
    const std::vector<TableRow> rows = journal();
    // Needle and cell text are both upper-cased, so the match ignores case.
    const QString needle = QStringLiteral("ов").toUpper();
    for (auto _ : state) {
        std::vector<std::size_t> kept;
        std::vector<double> sums(4, 0.0);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const TableRow &row = rows[i];
            if (!std::get<QString>(row.elements[1].value).toUpper().contains(needle))
                continue;
            // Half the rows reach 25000, and a quarter of those carry the one name without the
            // needle, so 37 500 rows stay.
            if (std::get<double>(row.elements[2].value) < 25000.0)
                continue;
            kept.push_back(i);
            sums[0] += double(std::get<qint64>(row.elements[0].value));
            // A driver name that does not parse as a number adds 0.
            sums[1] += vm::parseReal(std::get<QString>(row.elements[1].value)).value_or(0);
            sums[2] += std::get<double>(row.elements[2].value);
            sums[3] += std::get<double>(row.elements[3].value);
        }
        benchmark::DoNotOptimize(sums[2]);
        benchmark::DoNotOptimize(kept.size());
    }
}
BENCHMARK(plainLoop)->Unit(benchmark::kMillisecond);

} // namespace
