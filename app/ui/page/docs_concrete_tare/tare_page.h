#pragma once

#include "utils/obs.h"

#include <QWidget>

#include <vector>

class QBoxLayout;
class QLabel;

namespace vw {
class AppButton;
class AppDropdown;
class AppTextField;
}

namespace vm {

class AppWeighingForm;
class DocsConcreteTaraPageController;
class PageRegistry;
class Services;

// The view of the tare weighing page: the weighing form with the tare row on
// the left; date, shift, weigher, vehicle, trailer, driver and note on the
// right; the save button below, with what a save still lacks beside it.
class DocsConcreteTaraPage final : public QWidget {
public:
    static constexpr int kStackBelowWidth = 960;

    DocsConcreteTaraPage(DocsConcreteTaraPageController &controller, Services &services, std::function<void()> close,
                         QWidget *parent = nullptr);

    // For tests and the screens.
    vw::AppButton *saveButton() const { return m_save; }
    vw::AppTextField *dateField() const { return m_date; }
    vw::AppDropdown *transportField() const { return m_transport; }
    vw::AppDropdown *driverField() const { return m_driver; }
    QLabel *missingLabel() const { return m_missing; }
    AppWeighingForm *weighingForm() const { return m_weighing; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildRightCard(Services &services);
    void updateMissing();

    DocsConcreteTaraPageController &m_controller;
    AppWeighingForm *m_weighing = nullptr;
    vw::AppTextField *m_date = nullptr;
    vw::AppDropdown *m_transport = nullptr;
    vw::AppDropdown *m_trailer = nullptr;
    vw::AppDropdown *m_driver = nullptr;
    vw::AppButton *m_save = nullptr;
    QLabel *m_missing = nullptr;
    QBoxLayout *m_columns = nullptr;
    std::vector<Subscription> m_subscriptions;
};

// Registers the page under "/docs_concrete_tare".
void registerTarePage(PageRegistry &pages);

} // namespace vm
