/*
 * Keeps the store and cell selection of a form consistent and can fill both from a row picked on
 * the stock balance page. The page owns the selected values, and the controller writes to them
 * through the pointers in its setup. Choosing a store clears the cell and reloads the list of
 * cells; a picked stock row takes the same path, store first and then cell. onSelectionChanged is
 * called after the values have been written.
 */
#include "ui/widget/app_ed_form/app_store_controller.h"

#include "ui/router/navigator.h"
#include "ui/router/routes.h"

#include <stdexcept>

namespace vm {

namespace {

QCoro::Task<std::optional<StockRemainderModel>> openStockBalanceRoute(Navigator *navigator, QVariantMap filters)
{
    const QVariant result = co_await navigator->push(route::stockBalance, RouteArgs(std::move(filters)));
    // The page may close with no result or with one of another type; either counts as nothing
    // picked.
    if (result.metaType() != QMetaType::fromType<StockRemainderModel>())
        co_return std::nullopt;
    co_return result.value<StockRemainderModel>();
}

template <typename Model>
QVariant idOf(const Obs<std::optional<Model>> *value)
{
    // A missing observable and an empty value both give an invalid QVariant, so the filter's key
    // stays in the map without a value.
    if (!value || !value->value())
        return {};
    return QVariant::fromValue(value->value()->id);
}

QVariant optionalId(const std::optional<qint64> &id)
{
    return id ? QVariant::fromValue(*id) : QVariant();
}

} // namespace

StockBalanceOpener stockBalanceOpener(Navigator &navigator)
{
    Navigator *n = &navigator;
    // The lambda is not a coroutine itself. It passes the pointer to a coroutine function, whose
    // parameters are kept in the coroutine's own frame, so the task does not depend on the opener
    // still existing. The navigator does have to outlive the task.
    return [n](QVariantMap filters) { return openStockBalanceRoute(n, std::move(filters)); };
}

AppStoreController::AppStoreController(SessionLists session, StockBalanceOpener openStockBalance, Setup setup)
    : m_session(session), m_openStockBalance(std::move(openStockBalance)), m_setup(std::move(setup))
{
    if (!m_setup.selectedStore)
        throw std::logic_error("the store form needs the page's store value");
    if (m_session.storeList) {
        // The filter is applied once, to the list as it is now; later changes of the session's
        // list do not reach m_storeList. Without a filter every store is taken.
        for (const StoreModel &store : m_session.storeList->value()) {
            if (!m_setup.storeFilter || m_setup.storeFilter(store))
                m_storeList.push_back(store);
        }
    }
}

void AppStoreController::onStoreSelected(const std::optional<StoreModel> &store)
{
    // Choosing the same store again must not clear the cell that is already selected.
    if (store == m_setup.selectedStore->value())
        return;
    // The cell is cleared before the store changes, so an observer of the store does not see the
    // new store together with a cell of the old one.
    if (m_setup.selectedCell)
        m_setup.selectedCell->set(std::nullopt);
    m_setup.selectedStore->set(store);
    std::vector<StoreplaceModel> cells;
    if (store && m_session.storeplaceList) {
        for (const StoreplaceModel &cell : m_session.storeplaceList->value()) {
            if (cell.parentId == store->id)
                cells.push_back(cell);
        }
    }
    // With no store selected the list becomes empty. For a store with id 3 it holds the cells
    // whose parentId is 3.
    cellList.assign(std::move(cells));
    if (m_setup.onSelectionChanged)
        m_setup.onSelectionChanged();
}

void AppStoreController::onCellSelected(const std::optional<StoreplaceModel> &cell)
{
    if (m_setup.selectedCell)
        m_setup.selectedCell->set(cell);
    if (m_setup.onSelectionChanged)
        m_setup.onSelectionChanged();
}

QVariantMap AppStoreController::stockBalanceFilters() const
{
    return {
        {QStringLiteral("materialIdFilter"), idOf(m_setup.material)},
        {QStringLiteral("cropIdFilter"), optionalId(m_setup.cropIdFilter)},
        {QStringLiteral("partyFondIdFilter"), idOf(m_setup.partyFond)},
        {QStringLiteral("partyAgnIdFilter"), idOf(m_setup.partyAgn)},
    };
}

QCoro::Task<> AppStoreController::onStockBalanceTap()
{
    if (!m_openStockBalance)
        co_return;
    // The controller lives as long as its page, and the page cannot close
    // while the stock balance is open over it.
    const std::optional<StockRemainderModel> row = co_await m_openStockBalance(stockBalanceFilters());
    // Without a picked row the current selection stays as it was.
    if (row)
        applyStockRemainder(*row);
}

void AppStoreController::applyStockRemainder(const StockRemainderModel &row)
{
    if (m_setup.onStockRemainderSelected)
        m_setup.onStockRemainderSelected(row);
    // The store has to come first: it clears the old cell and fills cellList, which the next line
    // searches. For a row with store 3 and cell 12, cell 12 is looked up among the cells of store
    // 3. When the store changes, onSelectionChanged runs twice, once for each step.
    onStoreSelected(findById(m_storeList, row.storeId));
    onCellSelected(findById(cellList.value(), row.cellId));
}

QString AppStoreController::storeLabel(const StoreModel &store)
{
    return store.cellControl ? store.stNum + QStringLiteral(" (Ячейки)") : store.stNum;
}

// Joins the parts that are present: type Barn, machine number A1 and description north give "Barn
// (A1) north". A machine that is not in the list is left out together with its brackets.
QString AppStoreController::storeSubString(const StoreModel &store) const
{
    QString out = store.typeName.value_or(QString());
    if (m_session.allTechList) {
        if (const std::optional<TechModel> tech = findById(m_session.allTechList->value(), store.techId))
            out += QStringLiteral(" (") + tech->regnumb + u')';
    }
    if (store.description)
        out += u' ' + *store.description;
    return out;
}

QString AppStoreController::cellLabel(const StoreplaceModel &cell)
{
    return QString::number(cell.num);
}

QString AppStoreController::cellSubString(const StoreplaceModel &cell)
{
    return cell.description.value_or(QString());
}

} // namespace vm
