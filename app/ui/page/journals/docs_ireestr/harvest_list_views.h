#pragma once
// The screens of the registry lists of the harvest and shift sections: one
// table with its options menu and add button, rebuilt when the sort, the
// number/ID switch or the paging settings change; the shift journal's
// contents add their header (status, titles, links to the two journals) and
// the shift banner.

#include "domain/enums/doc_statuses.h"
#include "utils/obs.h"
#include "vorn_widgets/widgets/app_table/app_table.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace vm {

class AppWshiftAlertController;
class DocsIreestrController;
class Services;

struct HarvestTableSetup {
    QString objectName;
    std::function<std::vector<vw::TableColumn>()> columns;
    vw::AppTableController *controller = nullptr;
    Obs<int> *sortColumn = nullptr;
    // The number/ID switch; none: the table has no options menu.
    Obs<int> *showIds = nullptr;
    std::function<void(int)> onSwitch;
    // The add button; none: no button.
    std::function<QCoro::Task<>()> onAdd;
    bool actionColumn = true;
    Obs<std::optional<QString>> *actionError = nullptr;
};

class HarvestTableView final : public QWidget {
public:
    HarvestTableView(HarvestTableSetup setup, Services &services, QWidget *header = nullptr, QWidget *parent = nullptr);
    ~HarvestTableView() override;
    vw::AppTable *table() const { return m_table; }

private:
    void rebuildTable();

    HarvestTableSetup m_setup;
    Services &m_services;
    QVBoxLayout *m_holder = nullptr;
    QPointer<vw::AppTable> m_table;
    std::vector<Subscription> m_subscriptions;
};

// The header of an opened shift journal above its table.
class ShiftJournalHeader final : public QWidget {
public:
    ShiftJournalHeader(DocsIreestrController &controller, AppWshiftAlertController *wshiftAlert,
                       QWidget *parent = nullptr);
    ~ShiftJournalHeader() override;

private:
    void rebuild();

    DocsIreestrController &m_controller;
    QVBoxLayout *m_holder = nullptr;
    Obs<QList<DocStatuses>> m_blocked;
    std::vector<Subscription> m_subscriptions;
};

} // namespace vm
