#pragma once
// The shipment journal: the shipments of one opened shipment order, with the
// merge of overload pairs on the receiving site, the driver filter, the
// reverse-weighing feed, sorting and removal. Plain C++ over observables.

#include "domain/enums/fgis_merc_vsd_statuses.h"
#include "domain/model/docs/outcome_model.h"
#include "domain/model/mod/mod_introduce_model.h"
#include "domain/model/registry/outcome_task_model.h"
#include "domain/store/outcome_overload.h"
#include "ui/page/journals/docs_outcome/outcome_journal_links.h"
#include "ui/page/journals/docs_outcome/shipment_second_weighing.h"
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
#include <QHash>
#include <QList>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vm {

class WpDocsStore;

class DocsOutcomeController final {
public:
    DocsOutcomeController(OutcomeJournalLinks links, OutcomeTaskModel order);
    ~DocsOutcomeController();
    DocsOutcomeController(const DocsOutcomeController &) = delete;
    DocsOutcomeController &operator=(const DocsOutcomeController &) = delete;

    // The form in which every list shows a shipment: posting state from its
    // pending posting record, "." for an error of a pending record, and the
    // site's outcome lock date when it falls on or before the lock day.
    static OutcomeModel summInfoFromDoc(const OutcomeModel &doc, WpDocsStore &docs,
                                        const std::optional<ZskModel> &site, bool errors = true,
                                        const std::optional<ModIntroduceModel> &introduce = std::nullopt);

    // Reads everything again; a reload that a newer one overtook leaves no trace.
    QCoro::Task<> reload();

    // ---- derived values
    bool isMain() const;
    bool isMainIncome() const;
    bool locked() const;
    bool readonly() const;
    bool isAdmin() const;
    bool isSupport() const;
    bool isRotten(const std::optional<DateTime> &date) const;
    // The server's time of the browser page, none before its first read.
    std::optional<DateTime> serverNow() const;
    bool hasSignDocs() const;

    // ---- rows, columns, sort
    vw::TableRow getTableRow(const OutcomeModel &doc, int number) const;
    std::vector<vw::TableColumn> columns();
    void onSortTap(int column);
    int sortColumn() const { return m_sortColumn->value(); }
    void onDocNumOrIdSwitchTap(int value);
    // The position of the gross cell among a row's cells.
    int grossCellPosition() const;
    QCoro::Task<> tablePerPageStatusInvert();
    bool isMercury() const;

    // ---- driver filter and feed
    void onActiveDriverTap(std::optional<DriverModel> driver, std::optional<DriverModel> newDriver);

    // ---- actions
    QCoro::Task<> onRowTap(OutcomeModel doc, int number);
    QCoro::Task<> openDocument(std::optional<OutcomeModel> doc, std::optional<OutcomeModel> docTemplate,
                               std::optional<int> index);
    QCoro::Task<> onRowRemoveTap(OutcomeModel doc, int number);
    // The removal test of one shipment; true when it was removed.
    static QCoro::Task<bool> removeDoc(OutcomeModel doc, WpDocsStore &docs, const journal::JournalDialogs &dialogs);
    QCoro::Task<> reloadRow(OutcomeModel doc, int number);
    // The split at a closing weighing: the parent as the caller saves it,
    // or none when the split was refused or declined (nothing written).
    QCoro::Task<std::optional<OutcomeModel>> overload(OutcomeModel doc);
    QCoro::Task<> onCreateDocumentTap();
    // A new shipment from the driver's latest one (by gross date), or empty
    // when the driver has none here.
    QCoro::Task<> onActiveDriverActionTap(std::optional<DriverModel> driver, std::optional<DriverModel> newDriver);
    // Waybill numbers for the listed shipments of this site that have none.
    QCoro::Task<> onTtnGenerate();
    // ---- the order's status
    // The panel's choice (not saved); a blocked target is refused.
    bool selectStatus(DocStatuses target);
    DocStatuses prevStatus() const { return m_status.flow.prevStatus(); }
    const std::vector<DocStatuses> &statusList() const { return m_status.flow.statusList(); }
    // "ЗАКРЫТЬ": saves the edited status and refreshes the browser's copy.
    QCoro::Task<> onSaveStatusTap();
    // The administrator's change of a closed order.
    QCoro::Task<> onStatusChange();
    // "ПЕЧАТЬ РЕЕСТРА"
    QCoro::Task<> onPrintTap();
    // Opens the order's own page, then reloads.
    QCoro::Task<> onOutcomeTaskOpenTap();
    // Deletes the order's pending update record ("Очистить обновления").
    void rootClearModUpdate();
    Obs<bool> modUpdateCleared{false};
    // The second weighing from the feed: the gross on an outgoing order, the
    // tare otherwise; closing runs the split when the vehicle is overloaded.
    QCoro::Task<> onReverseWeighingTap(qint64 id, qint64 number, ReverseWeighingResult result);
    // "Заблокировано при использовании ФГИС" while certificates are handled.
    std::optional<QString> rewerseWeightBlockedReason() const;
    Obs<int> &sortColumnMemory() { return *m_sortColumn; }

    // ---- the error panel: lines with their three-character codes
    QStringList errorLines() const;

    // ---- state
    const OutcomeTaskModel &order() const { return m_order; }
private:
    // Before the references into them.
    OutcomeJournalLinks m_links;
    OutcomeTaskModel m_order;
    PageLife m_life;
    journal::ParentStatusMove m_status;
    journal::DriverFilter m_driverFilter;
    ShipmentSecondWeighing m_secondWeighing;

public:
    // Edited on the panel, waiting for "ЗАКРЫТЬ".
    Obs<DocStatuses> &status;
    // As stored: what the journal shows.
    Obs<DocStatuses> &savedStatus;
    // The shipments as read, kept in the read's own list: a journal of
    // 100 000 large records is not moved into another.
    Obs<QList<OutcomeModel>> outcomeList;   // every replacement is told (setForced)
    ObsList<DriverModel> &drivers;
    ObsList<DriverModel> &newDrivers;
    Obs<std::optional<DriverModel>> &activeDriver;
    Obs<std::optional<DriverModel>> &activeNewDriver;
    ObsList<DocFeedView> reverseWeightingList;
    ObsList<DocStatuses> &blockedStatuses;
    Obs<QStringList> docLoadingErrMessages;
    Obs<std::optional<QString>> modUpdateError;
    Obs<bool> ttnGenerateVisible{false};
    // Told when the stored order brought what the server gave it (its id, its number).
    Obs<int> orderRead{0};
    // The last failure to show (a route without a page, a database error).
    Obs<std::optional<QString>> actionError;
    QHash<qint64, QString> generatedTtnNumbers;
    QHash<qint64, std::optional<FgisMercVsdStatuses>> vsdStatuses;
    journal::JournalTable table;
    const std::vector<OutcomeModel> &gruppedDataList() const { return m_grouped; }
    // The rows in display order (numbered 1, 2, 3 …), each with its shipment.
    std::vector<std::pair<OutcomeModel, int>> rows() const;
    int reloadCount() const { return m_reloads; }

private:
    std::optional<ZskModel> site() const;
    // Takes from the stored order what a send or a download gave it.
    void readStoredOrder();
    void settleStatus(bool sent);
    void sortRows(bool goToFirstPage);
    // Hands the rows of `m_rows` to the table in their order.
    void showRows(bool goToFirstPage);
    // No text the rows of `m_rows` show holds a line break: found from the
    // few sources of their texts, not by making every cell's.
    bool rowsOneLine() const;
    void reloadGroupedList();
    void updateReverseWeightingList();
    void setDocStatus();
    bool shipmentsOpen() const;
    void reloadRowList(const std::vector<std::pair<OutcomeModel, int>> &docs);
    QString driverName(const OutcomeModel &doc) const;
    // What each cell of a row shows, in the current column set.
    enum class Cell { status, posting, ttn, serverId, localId, vsd, date, driver, gross, tare, net, point, store };
    std::vector<Cell> cellKinds() const;
    // The text of one cell; the table asks for it only for what it shows.
    std::optional<QString> cellText(const OutcomeModel &m, Cell kind) const;
    // A row of the shipment at this position of `outcomeList`, its texts made lazily.
    // The journal's read-only state is the same for every row: worked out
    // once by the caller, as it reads the site and the clock's time zone.
    vw::TableRow tableRowAt(std::size_t index, int number, bool journalReadonly) const;
    // The cell at a position of the row of the shipment at `index`; `withText`:
    // with the text its row makes only when shown.
    vw::TableCell tableCellAt(std::size_t index, std::size_t position, bool withText) const;
    // Adds the cells of that row to the table's sums, one per cell.
    void addRowSums(std::size_t index, std::vector<double> &sums) const;
    const OutcomeModel *rowDoc(int number) const;
    QCoro::Task<bool> acceptOrderDate();
    qint64 userId() const;

    Obs<int> m_ownSort{3};
    Obs<int> *m_sortColumn;
    std::vector<OutcomeModel> m_grouped;
    // Display order: positions in `outcomeList` with their row numbers.
    std::vector<std::pair<std::size_t, int>> m_rows;
    std::vector<Cell> m_cellKinds;
    // Shortened driver names by driver id (and local id of a new driver), per load.
    mutable QHash<qint64, QString> m_driverNames;
    mutable QHash<qint64, QString> m_newDriverNames;
    journal::ReloadGeneration m_generation;
    int m_reloads = 0;
    std::vector<Subscription> m_followStored;   // last: it ends before what it reads
};

} // namespace vm
