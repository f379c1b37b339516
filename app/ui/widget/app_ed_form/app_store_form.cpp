/*
 * Lays out a store drop-down and, where the controller has a cell choice, a cell drop-down beside
 * it. A pick goes from the drop-down to the controller; changes of the page's observables come
 * back through the subscriptions, whoever made them. The store widget is built once and only gets
 * new values, while the cell widget is replaced whenever the store or the list of cells changes.
 * The callbacks hold the controller as a plain pointer, so it has to outlive the form.
 */
#include "ui/widget/app_ed_form/app_store_form.h"

#include "ui/widget/model_variant.h"
#include "vorn_widgets/core/overlay.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_dropdown.h"
#include "vorn_widgets/widgets/layout_options.h"

#include <QHBoxLayout>

namespace vm {

namespace {

// A free coroutine takes the pointer into its own frame. A coroutine lambda would read it from its
// closure, which may be gone after the first suspension.
QCoro::Task<> openStockBalance(AppStoreController *controller)
{
    co_await controller->onStockBalanceTap();
}

} // namespace

AppStoreForm::AppStoreForm(Setup setup, QWidget *parent) : QWidget(parent), m_setup(std::move(setup))
{
    AppStoreController *c = m_setup.controller;
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);

    vw::DropdownItems stores;
    stores.items = variantsOf(c->storeList());
    stores.label = [](const QVariant &v) {
        const auto s = modelOf<StoreModel>(v);
        return s ? AppStoreController::storeLabel(*s) : QString();
    };
    stores.subtitle = [c](const QVariant &v) -> std::optional<QString> {
        const auto s = modelOf<StoreModel>(v);
        if (!s)
            return std::nullopt;
        return c->storeSubString(*s);
    };
    stores.equals = sameId<StoreModel>;
    std::vector<QWidget *> suffix;
    // A disabled form offers no actions at all: neither the stock balance button nor the page's
    // extraActions are placed.
    if (m_setup.enabled) {
        if (m_setup.showStockBalance) {
            auto *balance = new vw::AppButton({.isMaxDence = true,
                                               .onPressedAsync = [c] { return openStockBalance(c); },
                                               .prefixIcon = vw::Icon::Search,
                                               .textButton = true,
                                               .tooltipMessage = QStringLiteral("Остатки")});
            balance->setObjectName(QStringLiteral("vm.storeForm.stockBalance"));
            balance->setMinimumWidth(20);
            suffix.push_back(balance);
        }
        suffix.insert(suffix.end(), m_setup.extraActions.begin(), m_setup.extraActions.end());
    }
    m_store = new vw::AppDropdownContent(
        m_setup.label, {.items = std::move(stores),
                       .value = variantOf(c->selectedStore().value()),
                       .onChanged = [c](const QVariant &v) { c->onStoreSelected(modelOf<StoreModel>(v)); },
                       .enabled = m_setup.enabled,
                       .flex = c->hasCellChoice() ? std::optional(3) : m_setup.flex,
                       .required = true,
                       .suffixActions = std::move(suffix)});
    m_store->setObjectName(QStringLiteral("vm.storeForm.store"));
    // With a cell the stretch is 3 to 1: of a row 416 pixels wide, 16 go to the spacing, 300 to
    // the store and 100 to the cell, as far as their size limits allow.
    row->addWidget(m_store, c->hasCellChoice() ? 3 : 1);
    m_subscriptions.push_back(c->selectedStore().subscribe([this](const std::optional<StoreModel> &s) {
        m_store->dropdown()->setValue(variantOf(s));
        rebuildCell();
    }));
    if (c->hasCellChoice()) {
        m_subscriptions.push_back(c->selectedCell()->subscribe([this](const std::optional<StoreplaceModel> &cell) {
            // m_cell is null until the first rebuildCell, so a change of the cell may find no
            // widget to update.
            if (m_cell)
                m_cell->dropdown()->setValue(variantOf(cell));
        }));
        m_subscriptions.push_back(c->cellList.subscribe([this](const auto &) { rebuildCell(); }));
        rebuildCell();
    }
    if (m_setup.flex)
        vw::setFlex(this, m_setup.flex);
}

void AppStoreForm::rebuildCell()
{
    AppStoreController *c = m_setup.controller;
    if (!c->hasCellChoice())
        return;
    // Whether the cell is required, and can be cleared, follows the store.
    const std::optional<StoreModel> &store = c->selectedStore().value();
    // A store with cellControl makes the cell required and takes the clear button away; without a
    // store the cell is optional.
    const bool tracked = store && store->cellControl;
    auto *layout = static_cast<QHBoxLayout *>(this->layout());
    int at = layout->count();
    if (m_cell) {
        // The index is taken before the delete, which removes the old widget from the layout at
        // once. With the store at 0 and the cell at 1, the new cell goes in at 1 again; on the
        // first build it is appended.
        at = layout->indexOf(m_cell);
        delete m_cell.data();
    }
    vw::DropdownItems cells;
    cells.items = variantsOf(c->cellList.value());
    cells.label = [](const QVariant &v) {
        const auto cell = modelOf<StoreplaceModel>(v);
        return cell ? AppStoreController::cellLabel(*cell) : QString();
    };
    cells.subtitle = [](const QVariant &v) -> std::optional<QString> {
        const auto cell = modelOf<StoreplaceModel>(v);
        if (!cell)
            return std::nullopt;
        return AppStoreController::cellSubString(*cell);
    };
    cells.equals = sameId<StoreplaceModel>;
    // An empty cell list disables the field even when the cell is required.
    m_cell = new vw::AppDropdownContent(
        QStringLiteral("Ячейка"), {.items = std::move(cells),
                                   .value = variantOf(c->selectedCell()->value()),
                                   .onChanged = [c](const QVariant &v) { c->onCellSelected(modelOf<StoreplaceModel>(v)); },
                                   .enabled = m_setup.enabled && !c->cellList.empty(),
                                   .flex = 1,
                                   .required = tracked,
                                   .showClearButton = !tracked});
    m_cell->setObjectName(QStringLiteral("vm.storeForm.cell"));
    layout->insertWidget(at, m_cell, 1);
}

} // namespace vm
