#pragma once

#include "utils/obs.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace vw {
class AppButton;
class AppDropdown;
class AppTextField;
}

namespace vm {

class DocsConcreteNewPartyPageController;
class PageRegistry;
class Services;

// The view of the new party page: fund, owner and income date in one card,
// the add button below it at the right.
class DocsConcreteNewPartyPage final : public QWidget {
public:
    DocsConcreteNewPartyPage(DocsConcreteNewPartyPageController &controller, Services &services,
                             std::function<void()> close, QWidget *parent = nullptr);

    // For tests and the screens.
    vw::AppDropdown *fondField() const { return m_fond; }
    vw::AppDropdown *agnField() const { return m_agn; }
    vw::AppTextField *dateField() const { return m_date; }
    vw::AppButton *addButton() const { return m_add; }

private:
    DocsConcreteNewPartyPageController &m_controller;
    vw::AppDropdown *m_fond = nullptr;
    vw::AppDropdown *m_agn = nullptr;
    vw::AppTextField *m_date = nullptr;
    vw::AppButton *m_add = nullptr;
    std::vector<Subscription> m_subscriptions;
};

// Registers the page under "/docs_concrete_new_party".
void registerNewPartyPage(PageRegistry &pages);

} // namespace vm
