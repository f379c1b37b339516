#pragma once

#include "ui/page/docs_concrete_hreestr_reis/reis_tabs.h"
#include "utils/obs.h"

#include <QWidget>

#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QBoxLayout;
class QLabel;
class QVBoxLayout;

namespace vw {
class AppDialog;
class AppButton;
class AppDropdown;
class AppDropdownContent;
class AppTickBox;
}

namespace vm {

class AppWeighingForm;
class DocErrorPanel;
class DocsConcreteHreestrReisPageController;
class ModalWrapper;
class PageRegistry;
class Services;

// The view of the harvest trip page: the vehicle and the weights on the
// left, the cargo and the trip's lists in the middle, the extras and the
// save buttons on the right (stacked one under another in a narrow window).
// Each list has its section, an empty slot until its list is placed there
// with setTabContent.
class DocsConcreteHreestrReisPage final : public QWidget {
public:
    static constexpr int kStackBelowWidth = 1100;

    DocsConcreteHreestrReisPage(DocsConcreteHreestrReisPageController &controller, Services &services,
                                std::function<void()> close, QWidget *parent = nullptr);
    ~DocsConcreteHreestrReisPage() override;

    // Places a list into its section (the section owns it from now on); a
    // second call replaces the first content.
    void setTabContent(ReisTab tab, QWidget *content);
    // The section of a list: hidden where the trip has no such list.
    QWidget *tabSection(ReisTab tab) const;
    QWidget *tabContent(ReisTab tab) const;

    // For tests and the screens.
    ModalWrapper *frame() const { return m_frame; }
    vw::AppButton *applyButton() const { return m_apply; }
    vw::AppButton *okButton() const { return m_ok; }
    vw::AppDropdown *transportField() const { return m_transport; }
    vw::AppDropdown *driverField() const { return m_driver; }
    vw::AppDropdown *materialField() const { return m_material; }
    DocErrorPanel *errorPanel() const { return m_errors; }
    // Where the header's actions stand (the id label, the print and edit buttons).
    // The page's own header actions (the frame's header also holds the title and status panel).
    std::vector<QWidget *> headerActions() const { return {std::begin(m_headerSlots), std::end(m_headerSlots)}; }
    AppWeighingForm *weighingForm() const { return m_weighing; }
    vw::AppButton *registryButton() const { return m_registry; }
    vw::AppButton *storeRefreshButton() const { return m_storeRefresh; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildLeft(Services &services);
    QWidget *buildMiddle(Services &services);
    QWidget *buildRight(Services &services);
    QWidget *buildSection(ReisTab tab);
    void rebuildHeader();
    void rebuildWeighing();
    void refreshFields();
    void refreshErrors();

    DocsConcreteHreestrReisPageController &m_controller;
    Services &m_services;
    ModalWrapper *m_frame = nullptr;
    QWidget *m_headerSlots[5] = {};
    DocErrorPanel *m_errors = nullptr;
    QBoxLayout *m_columns = nullptr;
    QVBoxLayout *m_weighingHolder = nullptr;
    AppWeighingForm *m_weighing = nullptr;
    bool m_weighingBruttoEnabled = false;
    bool m_weighingTaraEnabled = false;
    vw::AppDropdown *m_transport = nullptr;
    vw::AppDropdown *m_trailer = nullptr;
    vw::AppDropdown *m_driver = nullptr;
    vw::AppDropdownContent *m_driverContent = nullptr;
    QLabel *m_transportMark = nullptr;
    QLabel *m_trailerMark = nullptr;
    QLabel *m_driverMark = nullptr;
    vw::AppDropdown *m_lot = nullptr;
    vw::AppDropdown *m_material = nullptr;
    vw::AppDropdown *m_agent = nullptr;
    vw::AppDropdown *m_fund = nullptr;
    QWidget *m_storeForm = nullptr;
    vw::AppButton *m_storeRefresh = nullptr;
    vw::AppButton *m_registry = nullptr;
    std::shared_ptr<QPointer<vw::AppDialog>> m_moveDialog = std::make_shared<QPointer<vw::AppDialog>>();
    QWidget *m_comment = nullptr;
    QWidget *m_prodOrderBox = nullptr;
    vw::AppDropdown *m_prodOrder = nullptr;
    vw::AppTickBox *m_night = nullptr;
    vw::AppTickBox *m_mixed = nullptr;
    QWidget *m_introduceForm = nullptr;
    QWidget *m_taraBox = nullptr;
    vw::AppDropdown *m_tara = nullptr;
    QWidget *m_saveRow = nullptr;
    vw::AppButton *m_apply = nullptr;
    vw::AppButton *m_ok = nullptr;
    QWidget *m_mismatch = nullptr;
    QWidget *m_sections[3] = {};
    QLabel *m_sectionTitles[3] = {};
    QVBoxLayout *m_sectionBodies[3] = {};
    QWidget *m_contents[3] = {};
    std::vector<Subscription> m_subscriptions;
};

// Registers the page under "/docs_concrete_hreestr_reis".
void registerHreestrReisPage(PageRegistry &pages);

} // namespace vm
