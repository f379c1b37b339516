#pragma once
// The three sortable reference viewers (harvest lots, harvest plans,
// material sorts): one core over a session list and a column list, and per
// viewer its columns, lookups and information dialog.

#include "ui/page/viewers/viewer_base.h"
#include "vorn_widgets/widgets/app_table/app_table_controller.h"

#include <memory>

namespace vm {

// A session list shown as rows in the order of a signed sort key, rebuilt
// whenever the list changes (staying on its page), each row tapping to `onRowTap`.
template <typename Model>
class SortedListCore final {
public:
    SortedListCore(ObsList<Model> *list, int initialKey) : sortKey(initialKey), m_list(list) {}
    SortedListCore(const SortedListCore &) = delete;
    SortedListCore &operator=(const SortedListCore &) = delete;

    Obs<int> sortKey;
    std::vector<ColumnDesc<Model>> columns;
    std::function<void(const Model &, int index)> onRowTap;

    // The first filling, then the subscription; run once the columns are set.
    void start()
    {
        refresh(std::nullopt);
        if (m_list)
            m_subscription = m_list->subscribe([this](const auto &) { refresh(false); });
    }
    void refresh(std::optional<bool> goToFirstPage)
    {
        const std::vector<Model> &items = listItems(m_list);
        const std::vector<std::size_t> order = sortedOrder(columns, items, sortKey.value());
        std::vector<vw::TableRow> rows;
        rows.reserve(items.size());
        for (const std::size_t i : order) {
            vw::TableRow row;
            row.elements = rowCells(columns, items[i]);
            row.index = int(i);
            row.onRowTap = [this, i] {
                const std::vector<Model> &now = listItems(m_list);
                if (onRowTap && i < now.size())
                    onRowTap(now[i], int(i));
            };
            rows.push_back(std::move(row));
        }
        m_order = order;
        m_table.setRows(std::move(rows), goToFirstPage);
    }
    void onSortTap(int column)
    {
        sortKey.set(sort_key::tapped(sortKey.value(), column));
        refresh(std::nullopt);
    }
    std::vector<vw::TableColumn> tableColumns()
    {
        return vm::tableColumns<Model>(columns, sortKey.value(), [this](int n) { onSortTap(n); });
    }
    // The list's positions in the shown order.
    const std::vector<std::size_t> &order() const { return m_order; }
    vw::AppTableController &table() { return m_table; }
    void close() { m_subscription.reset(); }

private:
    ObsList<Model> *m_list;
    vw::AppTableController m_table;
    std::vector<std::size_t> m_order;
    Subscription m_subscription;
};

// What the three viewers have in common for their views.
class SortedViewer {
public:
    virtual ~SortedViewer() = default;
    virtual vw::AppTableController &table() = 0;
    virtual Obs<int> &sortKey() = 0;
    virtual std::vector<vw::TableColumn> tableColumns() = 0;
    virtual void close() = 0;
    // Set by the view: shows a tapped row's information dialog.
    std::function<void(InfoSheet)> showInfo;
    // Whether the view is the kit's table (with wheel paging) or the application's.
    virtual bool kitTable() const { return false; }
};

template <typename Model>
class SortedViewerOf : public SortedViewer {
public:
    SortedViewerOf(ObsList<Model> *list, int initialKey) : m_core(list, initialKey)
    {
        m_core.onRowTap = [this](const Model &m, int) {
            if (showInfo)
                showInfo(info(m));
        };
    }
    vw::AppTableController &table() override { return m_core.table(); }
    Obs<int> &sortKey() override { return m_core.sortKey; }
    std::vector<vw::TableColumn> tableColumns() override { return m_core.tableColumns(); }
    void close() override { m_core.close(); }
    void onSortTap(int column) { m_core.onSortTap(column); }
    SortedListCore<Model> &core() { return m_core; }
    virtual InfoSheet info(const Model &m) const = 0;

protected:
    SortedListCore<Model> m_core;
};

// Harvest lots: sorted by harvest date, oldest first, at the start.
class HarvLotViewerController final : public SortedViewerOf<HarvLotModel> {
public:
    explicit HarvLotViewerController(const ViewerLists &lists);
    InfoSheet info(const HarvLotModel &lot) const override;
    bool kitTable() const override { return true; }

private:
    IdIndex<HarvPlanModel, &HarvPlanModel::fieldId> m_plansByField;
    IdIndex<MaterialModel> m_materials;
    IdIndex<CropModel> m_crops;
    IdIndex<MatGroupModel> m_groups;
    IdIndex<MaterialSortModel> m_sorts;
};

// Harvest plans: by id, largest first, at the start.
class HarvPlanViewerController final : public SortedViewerOf<HarvPlanModel> {
public:
    explicit HarvPlanViewerController(const ViewerLists &lists);
    InfoSheet info(const HarvPlanModel &plan) const override;

private:
    IdIndex<CropModel> m_crops;
    IdIndex<MaterialModel> m_materials;
    IdIndex<MatGroupModel> m_groups;
};

// Material sorts: by id, largest first, at the start.
class MaterialSortViewerController final : public SortedViewerOf<MaterialSortModel> {
public:
    explicit MaterialSortViewerController(const ViewerLists &lists);
    InfoSheet info(const MaterialSortModel &sort) const override;

private:
    IdIndex<CropModel> m_crops;
};

} // namespace vm
