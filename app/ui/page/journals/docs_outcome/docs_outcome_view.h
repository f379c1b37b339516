#pragma once

#include "domain/enums/doc_statuses.h"
#include "ui/widget/session_lists.h"
#include "utils/obs.h"
#include "vorn_widgets/widgets/app_table/app_table.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QVBoxLayout;

namespace vm {

class DocsOutcomeController;
class Services;

// The screen of the shipment journal: toolbar, error panel, date banner, the
// feed column beside the table. Built once; its parts follow the controller.
class DocsOutcomeView final : public QWidget {
public:
    DocsOutcomeView(DocsOutcomeController &controller, Services &services, SessionLists session,
                    std::function<void()> onBack, QWidget *parent = nullptr);
    ~DocsOutcomeView() override;

    vw::AppTable *table() const { return m_table; }
    DocsOutcomeController &controller() const { return m_controller; }
    QWidget *errorPanel() const { return m_errorPanel; }
    QWidget *banner() const { return m_banner; }

private:
    void rebuildToolbar();
    void rebuildPanels();
    void rebuildTable();
    QWidget *summaryLine(const std::vector<double> &sums);

    DocsOutcomeController &m_controller;
    Services &m_services;
    std::function<void()> m_onBack;
    QVBoxLayout *m_toolbarHolder = nullptr;
    QVBoxLayout *m_panelHolder = nullptr;
    QVBoxLayout *m_tableHolder = nullptr;
    QPointer<QWidget> m_toolbar;
    QPointer<QWidget> m_errorPanel;
    QPointer<QWidget> m_banner;
    QPointer<vw::AppTable> m_table;
    // The controller's blocked statuses in the status panel's form.
    Obs<QList<DocStatuses>> m_blocked;
    std::vector<Subscription> m_subscriptions;
};

} // namespace vm
