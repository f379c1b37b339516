#pragma once

#include "domain/model/reference/agnlist_model.h"
#include "domain/model/reference/fond_model.h"
#include "domain/model/reference/material_model.h"
#include "domain/model/reference/stock_remainder_model.h"
#include "domain/model/reference/store_model.h"
#include "domain/model/reference/storeplace_model.h"
#include "ui/widget/session_lists.h"
#include "utils/obs.h"

#include <QCoro/QCoroTask>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <vector>

namespace vm {

class Navigator;

// Opens the stock balance under its filters and gives the row the user
// picked, or none when the page was closed.
using StockBalanceOpener = std::function<QCoro::Task<std::optional<StockRemainderModel>>(QVariantMap filters)>;
// The stock balance route of the navigator.
StockBalanceOpener stockBalanceOpener(Navigator &navigator);

// The store, and where its cells are tracked the cell, of one document field
// (a page may hold several: a movement's sending and receiving store). The
// choice lives in the page's observables; this holds the stores offered and
// the cells of the chosen store.
class AppStoreController final {
public:
    struct Setup {
        // After every change of the store or the cell: the page's validation
        // or a refresh of lists that depend on the store.
        std::function<void()> onSelectionChanged;
        // The page's values the stock balance is filtered by.
        Obs<std::optional<MaterialModel>> *material = nullptr;
        Obs<std::optional<AgnlistModel>> *partyAgn = nullptr;
        Obs<std::optional<FondModel>> *partyFond = nullptr;
        Obs<std::optional<StoreModel>> *selectedStore = nullptr;   // required
        // Which stores this field offers; none: every store.
        std::function<bool(const StoreModel &)> storeFilter;
        std::optional<qint64> cropIdFilter;
        std::function<void(const StockRemainderModel &)> onStockRemainderSelected;
        // None: the field has no cell choice.
        Obs<std::optional<StoreplaceModel>> *selectedCell = nullptr;
    };
    AppStoreController(SessionLists session, StockBalanceOpener openStockBalance, Setup setup);
    AppStoreController(const AppStoreController &) = delete;
    AppStoreController &operator=(const AppStoreController &) = delete;

    // The stores offered, fixed when the controller is made (a later reload
    // of the reference data does not change an open document's choice).
    const std::vector<StoreModel> &storeList() const { return m_storeList; }
    // The cells of the chosen store; empty until a store is chosen.
    ObsList<StoreplaceModel> cellList;

    bool hasCellChoice() const { return m_setup.selectedCell != nullptr; }
    Obs<std::optional<StoreModel>> &selectedStore() const { return *m_setup.selectedStore; }
    Obs<std::optional<StoreplaceModel>> *selectedCell() const { return m_setup.selectedCell; }

    // The same store again changes nothing (the cell stays, nobody is told);
    // another store clears the cell before the page hears of it.
    void onStoreSelected(const std::optional<StoreModel> &store);
    void onCellSelected(const std::optional<StoreplaceModel> &cell);
    // Store, cell and lot picked together from the stock balance.
    QCoro::Task<> onStockBalanceTap();
    // The filters the stock balance opens with; an absent value is none.
    QVariantMap stockBalanceFilters() const;

    // The dropdown's texts: "12 (Ячейки)", and the second line "склад (А123ВС) у весовой".
    static QString storeLabel(const StoreModel &store);
    QString storeSubString(const StoreModel &store) const;
    static QString cellLabel(const StoreplaceModel &cell);
    static QString cellSubString(const StoreplaceModel &cell);

private:
    void applyStockRemainder(const StockRemainderModel &row);

    SessionLists m_session;
    StockBalanceOpener m_openStockBalance;
    Setup m_setup;
    std::vector<StoreModel> m_storeList;
};

} // namespace vm
