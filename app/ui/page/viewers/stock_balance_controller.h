#pragma once

#include "ui/page/viewers/viewer_base.h"
#include "vorn_widgets/widgets/app_table/app_table_controller.h"

#include <memory>

namespace vm {

// One stock position (store, material, fund, agent) of the stock balance:
// the quantity outside cells and the quantities in its cells.
struct StockGroup {
    // The first row of the position without a cell, else its first row.
    StockRemainderModel representative;
    std::vector<StockRemainderModel> cellRows;   // in list order
    double cellSum = 0;
    double total = 0;   // every row of the position, with and without a cell
};

// The stock balance list: the session's stock remainders grouped by
// position, in the order of the shared sort key, filtered by the preset
// filters of a picker. Every creation starts one stock-balance refresh.
class StockBalanceController final {
public:
    struct Setup {
        ViewerLinks links;
        // The sort key the browser page keeps; none: one of this list's own.
        Obs<int> *sortKey = nullptr;
        std::optional<qint64> materialIdFilter;
        std::optional<qint64> cropIdFilter;
        std::optional<qint64> partyFondIdFilter;
        std::optional<qint64> partyAgnIdFilter;
        // Present in picker mode: called with the picked row.
        std::function<void(const StockRemainderModel &)> onItemSelected;
    };
    // Controls of a row that the view makes (none under tests: empty cells).
    struct CellControls {
        std::function<vw::CellControl(const StockRemainderModel &)> selectButton;
        std::function<vw::CellControl(bool green)> marker;
        std::function<QWidget *(const StockGroup &)> expansion;
    };

    explicit StockBalanceController(Setup setup);
    ~StockBalanceController();
    StockBalanceController(const StockBalanceController &) = delete;
    StockBalanceController &operator=(const StockBalanceController &) = delete;

    bool isPicker() const { return bool(m_setup.onItemSelected); }
    Obs<int> &sortKey() { return *m_sortKey; }
    // 0 shows materials, 1 crops.
    Obs<int> materialOrCropSwitch{0};
    vw::AppTableController &table() { return m_table; }
    const std::vector<StockGroup> &groups() const { return m_groups; }

    // The five texts of a group row: store, material or crop, fund, agent, remainder.
    QStringList rowTexts(const StockGroup &group) const;
    QString remainderText(const StockGroup &group) const;
    // "Остаток вне ячеек: 120", or none when the group has nothing outside cells.
    std::optional<QString> outsideCellsCaption(const StockGroup &group) const;
    // The cell rows of a group in the order of the sort key.
    std::vector<StockRemainderModel> subRows(const StockGroup &group) const;
    QString cellNumber(const StockRemainderModel &row) const;

    std::vector<vw::TableColumn> tableColumns();
    void setCellControls(CellControls controls);
    void onSortTap(int column);
    void onMaterialOrCropSwitchTap();
    void onItemSelected(const StockRemainderModel &row);
    void close();

private:
    void refresh();
    void sortGroups();
    void pushRows(std::optional<bool> goToFirstPage);
    vw::TableRow tableRow(const StockGroup &group) const;
    QString storeNum(qint64 id) const;
    QString materialName(qint64 id) const;
    QString cropName(qint64 materialId) const;
    QString fondName(qint64 id) const;
    QString agnName(qint64 id) const;
    void presetFilters();

    Setup m_setup;
    std::unique_ptr<Obs<int>> m_ownSortKey;
    Obs<int> *m_sortKey;
    vw::AppTableController m_table;
    IdIndex<StoreModel> m_stores;
    IdIndex<MaterialModel> m_materials;
    IdIndex<CropModel> m_crops;
    IdIndex<FondModel> m_fonds;
    IdIndex<AgnlistModel> m_agns;
    IdIndex<StoreplaceModel> m_cells;
    std::vector<StockGroup> m_groups;
    CellControls m_controls;
    Subscription m_dataUpdateSubscription;
};

} // namespace vm

#include "ui/router/navigator.h"

namespace vm {

// The picker of "/stock_balance": the list with the route's four filters,
// closing with the picked row or with none.
class StockBalancePageController final : public PageController {
public:
    StockBalancePageController(ViewerLinks links, const RouteArgs &args, Obs<int> *sortKey,
                               std::function<void(QVariant)> closeWith);

    StockBalanceController &list() { return *m_list; }
    void onItemSelected(const StockRemainderModel &row);
    void close() override;

private:
    std::function<void(QVariant)> m_closeWith;
    std::unique_ptr<StockBalanceController> m_list;
};

} // namespace vm
