#pragma once

#include "ui/widget/docs_feed/app_docs_feed_controller.h"

#include <QWidget>

#include <memory>

namespace vw {
class AppTable;
class AppTableController;
}

namespace vm {

class Services;

// The side column of a document journal: its small tables one under the
// other, each an equal share of the height, with a divider between two.
class AppDocsFeedColumn final : public QWidget {
public:
    // The program's column: the session lists of the container, and the
    // reverse-weighing dialog over this column's window.
    AppDocsFeedColumn(AppDocsFeedController::Setup setup, Services &services, QWidget *parent = nullptr);
    // Over a controller made elsewhere.
    AppDocsFeedColumn(std::unique_ptr<AppDocsFeedController> controller, Services &services, QWidget *parent = nullptr);
    ~AppDocsFeedColumn() override;

    AppDocsFeedController &controller() const { return *m_controller; }
    vw::AppTable *table(AppDocsFeedController::Section section) const;

private:
    void build(Services &services);

    std::unique_ptr<AppDocsFeedController> m_controller;
    std::vector<std::unique_ptr<vw::AppTableController>> m_tableControllers;
    std::map<AppDocsFeedController::Section, vw::AppTable *> m_tables;
    std::vector<Subscription> m_subscriptions;
};

} // namespace vm
