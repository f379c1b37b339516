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

class PageRegistry;
class Services;
class ShiftRegistryPageController;

// The small form of a new shift registry: one card (shift, weigher, date and,
// for a harvest registry, site and store operation) and the save button.
class ShiftRegistryPage final : public QWidget {
public:
    ShiftRegistryPage(ShiftRegistryPageController &controller, Services &services, std::function<void()> close,
                      QWidget *parent = nullptr);

    vw::AppDropdown *shiftField() const { return m_shift; }
    vw::AppTextField *dateField() const { return m_date; }
    vw::AppButton *saveButton() const { return m_save; }

private:
    vw::AppDropdown *m_shift = nullptr;
    vw::AppTextField *m_date = nullptr;
    vw::AppButton *m_save = nullptr;
    std::vector<Subscription> m_subscriptions;
};

// Register the pages under "/docs_concrete_hreestr" and "/docs_ireestr".
void registerHreestrPage(PageRegistry &pages);
void registerIreestrPage(PageRegistry &pages);

} // namespace vm
