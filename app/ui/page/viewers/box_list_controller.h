#pragma once

#include "ui/page/viewers/viewer_base.h"
#include "ui/router/navigator.h"
#include "vorn_widgets/widgets/app_table/app_table_controller.h"

#include <QColor>

#include <memory>

namespace vm {

// The boxes in stock, filtered by agent, fund, lot and excluded numbers, in
// the list's order; with a selection callback rows toggle their selection
// by box number. Every creation starts one box refresh.
class BoxListController final {
public:
    struct Setup {
        ViewerLinks links;
        // With a selection callback: the store whose number the "Склад"
        // column is preset to.
        std::optional<qint64> storeIdFilter;
        std::optional<qint64> agnId;
        std::optional<qint64> fondId;
        std::optional<qint64> lotId;
        std::optional<QList<qint64>> excludeNumbers;
        std::function<void(const QList<qint64> &)> onSelectedListChanged;
    };

    explicit BoxListController(Setup setup);
    ~BoxListController();
    BoxListController(const BoxListController &) = delete;
    BoxListController &operator=(const BoxListController &) = delete;

    bool isSelectable() const { return bool(m_setup.onSelectedListChanged); }
    // 0: the lot column, 1: the agent column.
    Obs<int> lotOrAgnSwitch{0};
    vw::AppTableController &table() { return m_table; }
    const std::vector<BoxModel> &shown() const { return m_shown; }
    // The selected numbers, the earliest first.
    QList<qint64> selection() const { return QList<qint64>(m_selection.begin(), m_selection.end()); }
    // The selection without the numbers no longer listed.
    QList<qint64> listedSelection() const;

    QStringList rowTexts(const BoxModel &box) const;
    std::vector<vw::TableColumn> tableColumns() const;
    // The tick and the background of a selected row (the view's theme).
    void setSelectionColors(QColor tick, QColor background);

    void onRowTap(const BoxModel &box, int index);
    void onLotOrAgnSwitchTap(int value);
    void close();

private:
    std::vector<ColumnDesc<BoxModel>> columns() const;
    void refresh();
    void rebuildRows(std::optional<bool> goToFirstPage);
    vw::TableRow tableRow(const BoxModel &box, int index) const;
    bool isSelected(qint64 number) const;
    QString lotText(const BoxModel &box) const;

    Setup m_setup;
    vw::AppTableController m_table;
    IdIndex<StoreModel> m_stores;
    IdIndex<MaterialModel> m_materials;
    IdIndex<FondModel> m_fonds;
    IdIndex<HarvLotModel> m_lots;
    IdIndex<HarvPlanModel, &HarvPlanModel::fieldId> m_plansByField;
    IdIndex<AgnlistModel> m_agns;
    std::vector<ColumnDesc<BoxModel>> m_columns;
    std::vector<BoxModel> m_shown;
    std::vector<qint64> m_selection;
    QColor m_tick;
    QColor m_selectedBackground;
    Subscription m_dataUpdateSubscription;
};

// "(Исключён 1 ящик.)", "(Исключено 3 ящика.)", "(Исключено 5 ящиков.)";
// empty for no excluded numbers.
QString excludedCaption(const std::optional<QList<qint64>> &excludeNumbers);

// The picker of "/box_list": the list with the route's filters, closing
// with the selected numbers or with none.
class BoxListPageController final : public PageController {
public:
    BoxListPageController(ViewerLinks links, const RouteArgs &args, std::function<void(QVariant)> closeWith);

    QString title() const;
    QString caption() const { return excludedCaption(m_excludeNumbers); }
    BoxListController &list() { return *m_list; }
    const QList<qint64> &selection() const { return m_selection; }

    void onSelectedListChanged(const QList<qint64> &numbers) { m_selection = numbers; }
    // Closes with the selected numbers still listed (possibly none).
    void onApplyTap();
    void onCancelTap();
    void close() override;

private:
    std::optional<AgnlistModel> m_agn;
    std::optional<FondModel> m_fond;
    std::optional<HarvLotModel> m_lot;
    std::optional<QList<qint64>> m_excludeNumbers;
    QList<qint64> m_selection;
    std::function<void(QVariant)> m_closeWith;
    std::unique_ptr<BoxListController> m_list;
};

} // namespace vm
