#pragma once
// The views of the reference viewers and of the two pickers: long-lived
// widgets over their controllers, rebuilt from the controllers' observables.

#include "ui/page/viewers/box_list_controller.h"
#include "ui/page/viewers/collections_controller.h"
#include "ui/page/viewers/sorted_viewers.h"
#include "ui/page/viewers/stock_balance_controller.h"

#include <QPointer>
#include <QWidget>

namespace vw {
class AppTable;
}

namespace vm {

class PageRegistry;
class Services;

// The lines of an information dialog, top to bottom; a divider after each
// top-level line.
QWidget *infoLinesView(const std::vector<InfoLine> &lines, bool topLevel = true);
// The dialog of a tapped row, shown without waiting for it.
void showInfoSheet(InfoSheet sheet, QWidget *over);

// A table that follows its controller's column list and the paging settings:
// rebuilt when `rebuildOn` fires.
class ViewerTableHost final : public QWidget {
public:
    struct Setup {
        Services *services = nullptr;
        vw::AppTableController *controller = nullptr;
        std::function<std::vector<vw::TableColumn>()> columns;
        bool actionColumn = false;
        bool kitTable = false;   // the kit's variant (wheel paging of the settings); else the application's
        std::function<std::vector<QWidget *>()> actions;
    };
    explicit ViewerTableHost(Setup setup, QWidget *parent = nullptr);
    void rebuild();
    vw::AppTable *table() const;

private:
    Setup m_setup;
    QPointer<vw::AppTable> m_table;
    std::vector<Subscription> m_subscriptions;
};

class SortedViewerView final : public QWidget {
public:
    SortedViewerView(std::unique_ptr<SortedViewer> controller, Services &services, QWidget *parent = nullptr);
    ~SortedViewerView() override;
    SortedViewer &controller() { return *m_controller; }
    ViewerTableHost *host() const { return m_host; }

private:
    std::unique_ptr<SortedViewer> m_controller;
    ViewerTableHost *m_host;
    Subscription m_sortKey;
};

class StockBalanceView final : public QWidget {
public:
    // `controller` is owned by the caller (the picker page) or, with `owned`, by the view.
    StockBalanceView(StockBalanceController &controller, Services &services,
                     std::unique_ptr<StockBalanceController> owned = {}, QWidget *parent = nullptr);
    ~StockBalanceView() override;
    ViewerTableHost *host() const { return m_host; }

private:
    StockBalanceController &m_controller;
    std::unique_ptr<StockBalanceController> m_owned;
    ViewerTableHost *m_host;
    std::vector<Subscription> m_subscriptions;
};

class BoxListView final : public QWidget {
public:
    BoxListView(BoxListController &controller, Services &services, std::unique_ptr<BoxListController> owned = {},
                QWidget *parent = nullptr);
    ~BoxListView() override;
    ViewerTableHost *host() const { return m_host; }

private:
    BoxListController &m_controller;
    std::unique_ptr<BoxListController> m_owned;
    ViewerTableHost *m_host;
    Subscription m_switch;
};

class CollectionsView final : public QWidget {
public:
    explicit CollectionsView(std::unique_ptr<CollectionsController> controller, QWidget *parent = nullptr);
    ~CollectionsView() override;
    CollectionsController &controller() { return *m_controller; }
    // The section tables in order, for tests.
    const std::vector<QWidget *> &sectionBodies() const { return m_bodies; }
    const std::vector<QWidget *> &sectionHeaders() const { return m_headers; }

private:
    std::unique_ptr<CollectionsController> m_controller;
    std::vector<QWidget *> m_bodies;
    std::vector<QWidget *> m_headers;
    std::vector<Subscription> m_subscriptions;
};

// The stock-balance and box refresh rows above the two lists.
QWidget *stockBalanceSyncRow(Services &services);
QWidget *boxesSyncRow(Services &services);

class StockBalancePage final : public QWidget {
public:
    StockBalancePage(StockBalancePageController &controller, Services &services, std::function<void()> close,
                     QWidget *parent = nullptr);
};

class BoxListPage final : public QWidget {
public:
    BoxListPage(BoxListPageController &controller, Services &services, std::function<void()> close,
                QWidget *parent = nullptr);
};

// The sort key the browser page keeps for the stock balance; none without a browser page.
Obs<int> *browserStockBalanceSortKey(Services &services);

// "/stock_balance" and "/box_list".
void registerViewerPages(PageRegistry &pages);

class SectionRegistry;
// The browser's sections oldCollections, collectionsHarvPlan, collectionsHarvLot,
// collectionsMaterialSort, collsStockBalance and boxList.
void registerViewerSections(SectionRegistry &sections);

} // namespace vm
