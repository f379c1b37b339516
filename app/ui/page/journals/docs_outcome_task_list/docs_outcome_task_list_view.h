#pragma once

#include "ui/page/journals/docs_outcome_task_list/docs_outcome_task_list_controller.h"
#include "vorn_widgets/widgets/app_table/app_table.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class QVBoxLayout;

namespace vm {

class Services;

// The shipment order list: one table with the number/ID switch and, for a
// user with the right to documents, "ДОБАВИТЬ".
class DocsOutcomeTaskListView final : public QWidget {
public:
    DocsOutcomeTaskListView(DocsOutcomeTaskListController &controller, Services &services, QWidget *parent = nullptr);
    ~DocsOutcomeTaskListView() override;
    vw::AppTable *table() const { return m_table; }

private:
    void rebuildTable();

    DocsOutcomeTaskListController &m_controller;
    Services &m_services;
    QVBoxLayout *m_holder = nullptr;
    QPointer<vw::AppTable> m_table;
    std::vector<Subscription> m_subscriptions;
};

} // namespace vm
