#pragma once

#include "ui/page/settings/settings_page_controller.h"

#include <QWidget>

#include <array>
#include <memory>
#include <vector>

class QScrollArea;
class QTabWidget;

namespace vm {

class Services;

// The view of the settings page: five tabs, each a column of cards over one
// form of the controller, and the bar of the file buttons and accept. A tab
// is rebuilt from its form when the controller tells it the form changed.
class SettingsPage final : public QWidget {
public:
    enum Tab { global, docs, weighing, rfid, connection, tabCount };

    SettingsPage(SettingsPageController &controller, Services &services, std::function<void()> close,
                 QWidget *parent = nullptr);
    ~SettingsPage() override;

    QTabWidget *tabs() const { return m_tabs; }
    QWidget *tabContent(Tab tab) const;

private:
    void rebuild(Tab tab);
    QWidget *buildGlobal(std::vector<Subscription> &subs);
    QWidget *buildDocs(std::vector<Subscription> &subs);
    QWidget *buildWeighing(std::vector<Subscription> &subs);
    QWidget *buildRfid(std::vector<Subscription> &subs);
    QWidget *buildConnection(std::vector<Subscription> &subs);

    SettingsPageController &m_controller;
    Services &m_services;
    QTabWidget *m_tabs = nullptr;
    std::array<QScrollArea *, tabCount> m_areas{};
    std::array<std::vector<Subscription>, tabCount> m_tabSubscriptions;
    std::vector<Subscription> m_subscriptions;
};

} // namespace vm
