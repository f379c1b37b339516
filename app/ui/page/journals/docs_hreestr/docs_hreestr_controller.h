#pragma once
// The harvest trip journal: the trips of one opened harvest registry with
// their posting state, marks, driver filter, reverse weighings, the
// registry's status, removal, the forming of the driver registries and the
// prints of the weigher's and the driver's registries. The same controller
// serves the verification list of trips (no toolbar, no actions, a warning
// mark on every row, its own row tap). Plain C++ over observables.

#include "domain/model/mod/mod_introduce_model.h"
#include "domain/model/registry/hreestr_model.h"
#include "domain/model/registry/hreestr_reis_model.h"
#include "ui/page/doc_core/page_print.h"
#include "ui/page/journals/docs_hreestr/harvest_journal_links.h"
#include "ui/page/journals/docs_hreestr/harvest_prints.h"
#include "ui/page/journals/journal/driver_filter.h"
#include "ui/page/journals/journal/journal_core.h"
#include "ui/page/journals/journal/journal_flows.h"
#include "ui/page/journals/journal/journal_session.h"
#include "ui/page/journals/journal/parent_status_move.h"
#include "ui/page/journals/journal/status_close_flow.h"
#include "ui/router/page_life.h"
#include "ui/router/routes.h"
#include "ui/widget/dialogs/reverse_weighing_controller.h"
#include "ui/widget/docs_feed/app_docs_feed_controller.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vm {

class WpDocsStore;

// The component's own fields: journal mode (the browser page) or the
// verification list.
struct HarvestJournalMode {
    bool isJournal = true;
    bool isWarningList = false;
    std::function<void(HreestrReisModel)> onRowTap;
    std::optional<QList<qint64>> reisIdList;
};

class DocsHreestrController final {
public:
    DocsHreestrController(HarvestJournalLinks links, HreestrModel reestr, HarvestJournalMode mode = {});
    ~DocsHreestrController();
    DocsHreestrController(const DocsHreestrController &) = delete;
    DocsHreestrController &operator=(const DocsHreestrController &) = delete;

    // The form in which every list shows a trip: posting state from its
    // pending posting record, "." for an error of a pending record, and the
    // site's harvest lock date when the registry is locked or the trip was
    // made on or before the lock day. Nothing is written.
    static HreestrReisModel summInfoFromDoc(bool reestrLocked, const HreestrReisModel &trip, WpDocsStore &docs,
                                            const std::optional<ZskModel> &site, bool errors = true,
                                            const std::optional<ModIntroduceModel> &introduce = std::nullopt);

    // Reads the trips again, keeps the driver filter while there are trips.
    QCoro::Task<> reload();
    // A different id list of the verification page.
    void didUpdateWidget(std::optional<QList<qint64>> reisIdList);

    // ---- derived values
    bool locked() const;
    bool readonly() const;
    bool isAdmin() const;
    bool isSupport() const;
    bool hasSignDocs() const;
    bool isJournal() const { return m_mode.isJournal; }
    const HreestrModel &reestr() const { return m_reestr; }
    std::optional<WorkShiftModel> wshift() const;
    QString title() const;
    // "Srv: 5 Local: 3", for administrators.
    QString idCardText() const;
    bool appModeConGroups() const;

    // ---- rows, columns, sort
    vw::TableRow getTableRow(const HreestrReisModel &trip, int number) const;
    std::vector<vw::TableColumn> columns();
    void onSortTap(int column);
    int sortColumn() const { return m_sortColumn->value(); }
    Obs<int> &sortColumnMemory() { return *m_sortColumn; }
    void onDocNumOrIdSwitchTap(int value);
    QCoro::Task<> tablePerPageStatusInvert();
    bool pagingDisabled() const;

    // ---- driver filter and feed
    void onActiveDriverTap(std::optional<DriverModel> driver, std::optional<DriverModel> newDriver);

    // ---- actions
    QCoro::Task<> onRowTap(HreestrReisModel trip, int number);
    QCoro::Task<> openDocument(std::optional<HreestrReisModel> doc, std::optional<HreestrReisModel> docTemplate,
                               std::optional<int> index);
    QCoro::Task<> onCreateDocumentTap();
    QCoro::Task<> onActiveDriverActionTap(std::optional<DriverModel> driver, std::optional<DriverModel> newDriver);
    QCoro::Task<> onReverseWeighingTap(qint64 id, qint64 number, ReverseWeighingResult result);
    QCoro::Task<> onRowRemoveTap(HreestrReisModel trip, int number);
    // The removal test of one trip; true when it was removed. `number` names the row in the texts.
    static QCoro::Task<bool> removeDoc(HreestrReisModel trip, WpDocsStore &docs, const journal::JournalDialogs &dialogs,
                                       std::optional<int> number);
    QCoro::Task<> reloadRow(HreestrReisModel trip, int number);
    // The panel's choice (only Closed is offered; refused while blocked).
    bool selectStatus(DocStatuses status);
    QCoro::Task<> onSaveStatusTap();
    QCoro::Task<> onStatusChange();
    void rootClearModUpdate();
    // One driver registry per owner of the chosen driver's trips, each formed
    // in one transaction; true when all were formed.
    QCoro::Task<bool> onUpdateDreestrTap();
    void onBackTap();

    // ---- prints
    QCoro::Task<> onPrintTap();
    QCoro::Task<> onPrintDreestrTap();
    void print(const PrintRequest &request);
    std::optional<qint64> fieldDeptIdFromReis(const HreestrReisModel &trip) const;

    // ---- the error panel
    QStringList errorLines() const;

    // ---- state
private:
    // Before the references into them.
    HarvestJournalLinks m_links;
    HreestrModel m_reestr;
    HarvestJournalMode m_mode;
    PageLife m_life;
    journal::ParentStatusMove m_status;
    journal::DriverFilter m_driverFilter;
    HarvestPrints m_prints;

public:
    journal::StatusCloseFlow &flow;
    Obs<std::optional<QString>> modUpdateError;
    Obs<bool> modUpdateCleared{false};
    ObsList<HreestrReisModel> trips;
    ObsList<DriverModel> &drivers;
    ObsList<DriverModel> &newDrivers;
    Obs<std::optional<DriverModel>> &activeDriver;
    Obs<std::optional<DriverModel>> &activeNewDriver;
    ObsList<DocFeedView> reverseWeightingList;
    Obs<bool> isDreestrUpdateNeeded{false};
    // Told when the stored registry brought what the server gave it (its id, its number).
    Obs<int> reestrRead{0};
    Obs<bool> isDreestrPrintReady{false};
    // The last failure to show (a route without a page, a database error).
    Obs<std::optional<QString>> actionError;
    // The last print choice offered (kept also where no dialog shows it).
    std::optional<HarvestPrintChoice> &lastPrintChoice;
    journal::JournalTable table;
    const std::vector<HreestrReisModel> &gruppedDataList() const { return m_grouped; }
    // The rows in display order (numbered 1, 2, 3 …).
    const std::vector<std::pair<HreestrReisModel, int>> &rows() const { return m_rows; }

private:
    std::optional<ZskModel> site() const;
    void sortRows(bool goToFirstPage);
    void reloadGroupedList();
    void updateReverseWeightingList();
    void setDocStatus();
    void refreshRows();
    QString driverName(const HreestrReisModel &trip) const;
    qint64 userId() const;
    void settleStatus(bool sent);
    // Takes the server's id and number of the registry as stored now.
    void readStoredReestr();
    bool tripsOpen() const;
    // The shift check before a new trip: true when the user may go on.
    QCoro::Task<bool> shiftAccepted();
    QCoro::Task<> sendThenReload();

    Obs<int> m_ownSort{-10};
    Obs<int> *m_sortColumn;
    std::vector<HreestrReisModel> m_grouped;
    std::vector<std::pair<HreestrReisModel, int>> m_rows;
    journal::ReloadGeneration m_generation;
    std::vector<Subscription> m_followStored;   // last: it ends before what it reads
};

} // namespace vm
