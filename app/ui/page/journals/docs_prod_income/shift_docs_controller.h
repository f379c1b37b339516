#pragma once
// The journals of one shift journal's documents: production receipts and
// internal movements are twins, one controller over a traits type each.
// Beside the table a driver-registry pick (and for receipts a production
// order pick) narrows the rows.

#include "domain/model/docs/inmove_model.h"
#include "domain/model/docs/prod_income_model.h"
#include "domain/model/mod/mod_introduce_model.h"
#include "domain/model/reference/material_model.h"
#include "domain/model/registry/ireestr_model.h"
#include "domain/store/wp_docs_inmove_store.h"
#include "ui/page/journals/journal/journal_core.h"
#include "ui/page/journals/journal/journal_session.h"
#include "ui/router/page_life.h"
#include "ui/router/routes.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vm {

class AppWshiftAlertController;
class Clock;
class SettingsStore;
class WpDocsStore;

struct ShiftJournalLinks {
    JournalSession session;
    ObsList<ProdOrderModel> *prodOrderList = nullptr;   // the site's orders (status 1 are offered)
    std::shared_ptr<WpDocsStore> docs;
    std::shared_ptr<SettingsStore> settings;
    std::shared_ptr<const Clock> clock;
    journal::JournalDialogs dialogs;
    journal::PageOpener openRoute;
    std::function<QCoro::Task<bool>()> shortSend;
    // The driver registries of the opened shift journal, and their rebuild.
    ObsList<DreestrInmoveItemInfo> *dreestrItems = nullptr;
    std::function<void()> reloadRegistries;
    // The browser page's memory; none: the journal keeps its own.
    Obs<int> *sortColumn = nullptr;
    Obs<std::optional<ProdOrderModel>> *selectedProdOrder = nullptr;
    // "В журнал": back to the shift journal section.
    std::function<void()> toShiftJournal;
    // The browser page's server time; none: the journal keeps its own (empty).
    Obs<std::optional<DateTime>> *actualDateTime = nullptr;
};

struct ProdIncomeJournal;
struct InmoveJournal;

template <typename Kind>
class ShiftDocsController final {
public:
    using Model = typename Kind::Model;

    ShiftDocsController(ShiftJournalLinks links, std::optional<IreestrModel> ireestr);
    ~ShiftDocsController();
    ShiftDocsController(const ShiftDocsController &) = delete;
    ShiftDocsController &operator=(const ShiftDocsController &) = delete;
    // The journal goes: nothing of it runs after an await any more.
    void close() { m_life.end(); }

    static Model summInfoFromDoc(const Model &doc, WpDocsStore &docs, const std::optional<ZskModel> &site,
                                 bool errors = true,
                                 const std::optional<ModIntroduceModel> &introduce = std::nullopt);
    static QCoro::Task<bool> removeDoc(Model doc, WpDocsStore &docs, const journal::JournalDialogs &dialogs);

    void getData();
    void onDreestrInmoveItemTap(std::optional<DreestrInmoveItemInfo> item);
    // Receipts only: the production order pick (none: all).
    void onProdOrderTap(std::optional<ProdOrderModel> order, bool push = true);
    void onSortTap(int column);
    void onDocNumOrIdSwitchTap(int value);
    vw::TableRow getTableRow(const Model &doc, int index) const;
    std::vector<vw::TableColumn> columns();

    bool locked() const;
    bool readonly() const;
    bool isAdmin() const;
    bool isOldTrips() const { return m_ireestr && m_ireestr->id == -1; }
    bool hasShiftJournal() const { return m_ireestr.has_value(); }
    // "Srv: <server id> Local: <local id>" (the server part only with one).
    QString idsText() const;
    // The add button: receipts need a picked order; neither on a closed journal.
    bool addEnabled() const;
    QString title() const;
    // The shift journal's work shift, none without one (or for old trips).
    const std::optional<WorkShiftModel> &workShift() const { return m_workShift; }
    // What the status panel shows: the journal's own status, never a move.
    std::vector<DocStatuses> statusList() const;
    // The shift checks over the server time: the banner and the question on adding.
    AppWshiftAlertController &wshiftAlert() const { return *m_wshiftAlert; }

    QCoro::Task<> onRowTap(Model doc, int index);
    void reloadRow(const Model &doc, int index);
    QCoro::Task<> onRowRemoveTap(Model doc, int index);
    QCoro::Task<> onCreateDocumentTap();

    Obs<DocStatuses> ireestrStatus;
    // Always empty: the panel here changes nothing.
    Obs<QList<DocStatuses>> disabledStatuses;
    Obs<std::optional<DreestrInmoveItemInfo>> selectedDreestrItem;
    ObsList<ProdOrderModel> prodOrderList;
    Obs<std::optional<QString>> actionError;
    // Told when the stored shift journal brought what the server gave it (its id).
    Obs<int> ireestrRead{0};
    journal::JournalTable table;
    const std::vector<Model> &docs() const { return m_docs; }
    const std::vector<std::pair<Model, int>> &rows() const { return m_rows; }
    Obs<int> &sortColumnMemory() { return *m_sortColumn; }
    Obs<std::optional<ProdOrderModel>> &selectedProdOrder() { return *m_selectedProdOrder; }
    ObsList<DreestrInmoveItemInfo> *dreestrItems() const { return m_links.dreestrItems; }
    void toShiftJournal() const
    {
        if (m_links.toShiftJournal)
            m_links.toShiftJournal();
    }

private:
    std::optional<ZskModel> site() const;
    void readStoredIreestr();
    void sortRows(bool goToFirstPage);
    void buildRows(const std::vector<Model> &from);
    std::vector<Model> registryDocs() const;
    QCoro::Task<> openDocument(std::optional<Model> doc, std::optional<int> index);
    QCoro::Task<> removeRow(Model doc, int index);
    QCoro::Task<> createDocument();

    ShiftJournalLinks m_links;
    std::optional<IreestrModel> m_ireestr;
    Obs<int> m_ownSort{Kind::kDefaultSort};
    Obs<int> *m_sortColumn;
    Obs<std::optional<ProdOrderModel>> m_ownOrder;
    Obs<std::optional<ProdOrderModel>> *m_selectedProdOrder;
    std::vector<Model> m_docs;
    std::vector<std::pair<Model, int>> m_rows;   // with each row's index
    std::optional<WorkShiftModel> m_workShift;
    Obs<std::optional<DateTime>> m_ownTime;
    std::unique_ptr<AppWshiftAlertController> m_wshiftAlert;
    PageLife m_life;
    std::vector<Subscription> m_followStored;   // last: it ends before what it reads
};

// Production receipts (kind 3) and internal movements (kind 4).
struct ProdIncomeJournal {
    using Model = ProdIncomeModel;
    static constexpr int kDefaultSort = 4;
    static constexpr bool kProdOrders = true;
};
struct InmoveJournal {
    using Model = InmoveModel;
    static constexpr int kDefaultSort = 3;
    static constexpr bool kProdOrders = false;
};

using DocsProdIncomeController = ShiftDocsController<ProdIncomeJournal>;
using DocsInmoveController = ShiftDocsController<InmoveJournal>;

extern template class ShiftDocsController<ProdIncomeJournal>;
extern template class ShiftDocsController<InmoveJournal>;

} // namespace vm
