#pragma once

#include "ui/widget/app_ed_form/app_store_controller.h"

#include <QPointer>
#include <QWidget>

namespace vw {
class AppDropdownContent;
}

namespace vm {

// The store of a document field as a searchable drop-down and, where the
// field has a cell choice, the cell beside it. The stock balance button
// picks store, cell and lot together.
class AppStoreForm final : public QWidget {
public:
    struct Setup {
        AppStoreController *controller = nullptr;   // required; outlives the form
        QString label;                              // "Склад", "Склад получатель", ...
        bool showStockBalance = false;
        std::vector<QWidget *> extraActions;
        bool enabled = true;
        std::optional<int> flex;
    };
    explicit AppStoreForm(Setup setup, QWidget *parent = nullptr);

    vw::AppDropdownContent *storeDropdown() const { return m_store; }
    vw::AppDropdownContent *cellDropdown() const { return m_cell; }

private:
    void rebuildCell();

    Setup m_setup;
    vw::AppDropdownContent *m_store = nullptr;
    QPointer<vw::AppDropdownContent> m_cell;
    std::vector<Subscription> m_subscriptions;
};

} // namespace vm
