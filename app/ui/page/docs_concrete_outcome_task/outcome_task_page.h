#pragma once

#include "utils/obs.h"

#include <QWidget>

#include <functional>
#include <map>
#include <vector>

class QBoxLayout;
class QHBoxLayout;
class QVBoxLayout;

namespace vw {
class AppButton;
class AppDropdown;
class AppTextField;
class AppTickBox;
}

namespace vm {

class DocsConcreteOutcomeTaskPageController;
class PageRegistry;
class Services;

// The shipment order's view: a progress bar while loading, then the card of
// kind flags, choices, date and declaration, the edit or add button with the
// reasons it is disabled as its tooltip, and the history button. Built anew
// (after the event that changed it) whenever the controller's state changes.
class DocsConcreteOutcomeTaskPage final : public QWidget {
public:
    DocsConcreteOutcomeTaskPage(DocsConcreteOutcomeTaskPageController &controller, Services &services,
                                std::function<void()> close, QWidget *parent = nullptr);

    // For tests and the screens, valid until the next rebuild.
    vw::AppButton *editButton() const { return m_edit; }
    vw::AppButton *addButton() const { return m_add; }
    vw::AppButton *historyButton() const { return m_history; }
    vw::AppDropdown *dropdown(const QString &caption) const;
    vw::AppTickBox *tickBox(const QString &caption) const;
    vw::AppTextField *dateField() const { return m_date; }
    // Builds now what a change asked for.
    void rebuildNow();

protected:
    // The two columns stand one above the other in a narrow window.
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeColumns();

    void scheduleRebuild();
    void buildActions();
    QWidget *buildForm();

    DocsConcreteOutcomeTaskPageController &m_controller;
    Services &m_services;
    QHBoxLayout *m_actions = nullptr;
    QVBoxLayout *m_body = nullptr;
    QWidget *m_content = nullptr;
    QBoxLayout *m_columns = nullptr;
    vw::AppButton *m_edit = nullptr;
    vw::AppButton *m_add = nullptr;
    vw::AppButton *m_history = nullptr;
    vw::AppTextField *m_date = nullptr;
    std::map<QString, vw::AppDropdown *> m_dropdowns;
    std::map<QString, vw::AppTickBox *> m_ticks;
    bool m_pending = false;
    std::vector<Subscription> m_subscriptions;
};

// Registers the page under "/docs_concrete_outcome_task".
void registerOutcomeTaskPage(PageRegistry &pages);

} // namespace vm
