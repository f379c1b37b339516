#pragma once

#include "ui/page/weight_log/weight_log_page_controller.h"

#include <QWidget>

namespace vm {

class PageRegistry;
class Services;

// The view of the weight log page: the runs in the data table inside the
// page frame; a run opens to its lines and a copy button.
class WeightLogPage final : public QWidget {
public:
    WeightLogPage(WeightLogPageController &controller, Services &services, std::function<void()> close,
                  QWidget *parent = nullptr);
    QWidget *table() const { return m_table; }
    // The opened detail of a run.
    static QWidget *runDetail(const WeightLogRun &run);

private:
    void rebuildTable();
    // The controller's rows, each opening to its run's lines.
    void attachDetails();

    WeightLogPageController &m_controller;
    Services &m_services;
    QWidget *m_body;
    QWidget *m_table = nullptr;
    std::vector<Subscription> m_subscriptions;
};

// Registers the page under "/weighing_log".
void registerWeightLogPage(PageRegistry &pages);

} // namespace vm
