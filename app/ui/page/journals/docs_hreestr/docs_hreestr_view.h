#pragma once

#include "domain/enums/doc_statuses.h"
#include "ui/widget/session_lists.h"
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
class DocsHreestrController;
class Services;
struct HarvestPrintChoice;
struct PrintRequest;

// The screen of the harvest trip journal: in journal mode the toolbar with
// the registry's status, the error panel, the shift banner and the feed
// column beside the table; in the verification list the table alone.
class DocsHreestrView final : public QWidget {
public:
    DocsHreestrView(DocsHreestrController &controller, Services &services, SessionLists session,
                    AppWshiftAlertController *wshiftAlert, QWidget *parent = nullptr);
    ~DocsHreestrView() override;

    vw::AppTable *table() const { return m_table; }
    QWidget *toolbar() const { return m_toolbar; }
    QWidget *errorPanel() const { return m_errorPanel; }

private:
    void rebuildToolbar();
    void rebuildPanels();
    void rebuildTable();
    QWidget *summaryLine(const std::vector<double> &sums);

    DocsHreestrController &m_controller;
    Services &m_services;
    QVBoxLayout *m_toolbarHolder = nullptr;
    QVBoxLayout *m_panelHolder = nullptr;
    QVBoxLayout *m_tableHolder = nullptr;
    QPointer<QWidget> m_toolbar;
    QPointer<QWidget> m_errorPanel;
    QPointer<vw::AppTable> m_table;
    Obs<QList<DocStatuses>> m_blocked;
    std::vector<Subscription> m_subscriptions;
};

// The content of the print choice: cards of cards with print buttons; a
// button prints and leaves the dialog open.
QWidget *harvestPrintChoiceContent(const HarvestPrintChoice &choice, std::function<void(PrintRequest)> onPrint);
// The administrator's status dialog's content: one card per status (In work,
// Closed), the selected one checked.
QWidget *harvestStatusChoiceContent(Obs<DocStatuses> &selected);

// The program's dialogs over the main window.
QCoro::Task<> showHarvestPrintChoice(HarvestPrintChoice choice, std::function<void(PrintRequest)> onPrint);
QCoro::Task<std::optional<DocStatuses>> chooseHarvestStatus(DocStatuses selected);

} // namespace vm
