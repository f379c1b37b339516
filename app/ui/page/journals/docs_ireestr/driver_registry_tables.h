#pragma once
// The two tables of driver registries: the list of the registries of harvest
// trips (their driver from the trips, a "." mark for a failed trip link,
// removal of a new one), and the contents of an opened shift journal (the
// registries of its internal movements and production receipts, their
// drivers and document counts, and the journal's own status).

#include "domain/model/registry/dreestr_model.h"
#include "domain/model/registry/ireestr_model.h"
#include "ui/page/doc_core/doc_send_failure.h"
#include "ui/page/journals/journal/journal_core.h"
#include "ui/page/journals/journal/journal_session.h"
#include "ui/page/journals/journal/status_close_flow.h"
#include "ui/router/page_life.h"
#include "ui/router/routes.h"

#include <QCoro/QCoroTask>
#include <QHash>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vm {

class WpDocsStore;
enum class Pages;

struct DriverRegistryLinks {
    JournalSession session;
    std::shared_ptr<WpDocsStore> docs;
    journal::JournalDialogs dialogs;
    journal::PageOpener openRoute;
    std::function<QCoro::Task<bool>()> shortSend;
    // The browser page's memory shared by both tables; none: its own.
    Obs<int> *sortColumn = nullptr;
    // The shift journal's contents only.
    std::function<QCoro::Task<std::optional<DocStatuses>>(DocStatuses selected)> chooseStatus;
    std::function<void(std::optional<IreestrModel>)> setOpenedIreestr;
    std::function<void(Pages)> toPage;
};

// The driver's name of a registry: the first driver id of its documents in the
// drivers, else the first local driver id in the unsent new drivers.
template <typename Doc>
QString registryDriverName(const JournalSession &s, const QList<Doc> &docs)
{
    std::optional<qint64> id;
    std::optional<qint64> localId;
    for (const Doc &d : docs) {
        if (!id && d.driverId)
            id = d.driverId;
        if (!localId && d.driverLocalId)
            localId = d.driverLocalId;
    }
    if (const DriverModel *d = journal::findIn(journal::listOf(s.driverList), id))
        return d->driverfio;
    if (const DriverModel *d = journal::findIn(journal::listOf(s.unsentNewDriverList), localId))
        return d->driverfio;
    return {};
}

class DocsDreestrListController final {
public:
    explicit DocsDreestrListController(DriverRegistryLinks links);
    ~DocsDreestrListController();
    DocsDreestrListController(const DocsDreestrListController &) = delete;
    DocsDreestrListController &operator=(const DocsDreestrListController &) = delete;
    // The list goes: nothing of it runs after an await any more.
    void close() { m_life.end(); }

    void getData();
    void onSortTap(int column);
    int sortColumn() const { return m_sortColumn->value(); }
    Obs<int> &sortColumnMemory() { return *m_sortColumn; }
    std::vector<vw::TableRow> getTableRows() const;
    QStringList getRow(const DreestrModel &m) const;
    std::vector<vw::TableColumn> columns();
    QCoro::Task<> onRowTap(DreestrModel m);
    // Removes a new (status 0) registry after the user's yes; any other is refused.
    QCoro::Task<bool> onRowRemoveTap(DreestrModel m);

    ObsList<DreestrModel> driverRegistries;
    QHash<qint64, QString> driverNames;
    vw::AppTableController tableController;
    Obs<std::optional<QString>> actionError;

private:
    void sortAndShow();
    QCoro::Task<> openRegistry(DreestrModel m);
    QCoro::Task<bool> removeRegistry(DreestrModel m);

    DriverRegistryLinks m_links;
    Obs<int> m_ownSort{3};
    Obs<int> *m_sortColumn;
    PageLife m_life;
};

class DocsIreestrController final {
public:
    DocsIreestrController(DriverRegistryLinks links, IreestrModel ireestr, bool isAdmin, qint64 userId);
    ~DocsIreestrController();
    DocsIreestrController(const DocsIreestrController &) = delete;
    DocsIreestrController &operator=(const DocsIreestrController &) = delete;
    // The journal goes: nothing of it runs after an await any more.
    void close() { m_life.end(); }

    void getData();
    bool isOldTrips() const { return !m_localId.has_value(); }
    // The journal's date on or before the end of the day of the earlier of the
    // site's internal-movement and production-receipt lock dates.
    bool locked() const;
    bool isAdmin() const { return m_isAdmin; }
    const IreestrModel &ireestr() const { return m_ireestr; }
    QString title() const;
    QString idCardText() const;
    void onSortTap(int column);
    int sortColumn() const { return m_sortColumn->value(); }
    Obs<int> &sortColumnMemory() { return *m_sortColumn; }
    std::vector<vw::TableRow> getTableRows() const;
    QStringList getRow(const DreestrModel &m) const;
    std::vector<vw::TableColumn> columns();
    void onDocNumOrIdSwitchTap(int value);
    QCoro::Task<> onRowTap(DreestrModel m);
    void toInmoveTap();
    void toProdIncomeTap();
    void onBackTap();
    QCoro::Task<> onSaveStatusTap();
    QCoro::Task<> onStatusChange();

    journal::StatusCloseFlow flow;
    ObsList<DreestrModel> driverRegistries;
    QHash<qint64, QString> driverNames;
    QHash<qint64, qint64> documentCounts;
    vw::AppTableController tableController;
    Obs<int> showIds{0};
    Obs<std::optional<QString>> actionError;
    // Told when the stored journal brought what the server gave it (its id).
    Obs<int> ireestrRead{0};
    // Why the journal's send did not reach the server, while it waits.
    Obs<std::optional<QString>> &sendError = m_sendFailure.text;
    std::optional<WorkShiftModel> wshift() const;

private:
    void sortAndShow();
    // Takes the server's id of the journal as stored now.
    void readStoredIreestr();
    bool anyRegistryOpen() const;
    QCoro::Task<> openRegistry(DreestrModel m);
    QCoro::Task<> changeStatus();
    // The journal has changes the server has not received.
    bool sendWaits() const;

    DriverRegistryLinks m_links;
    IreestrModel m_ireestr;
    bool m_isAdmin;
    qint64 m_userId;
    std::optional<qint64> m_localId;
    Obs<int> m_ownSort{3};
    Obs<int> *m_sortColumn;
    PageLife m_life;
    Obs<std::exception_ptr> m_noSignInFailure;
    DocSendFailure m_sendFailure{m_links.session.docsSendSignInFailure ? *m_links.session.docsSendSignInFailure
                                                                       : m_noSignInFailure,
                                 [this] { return sendWaits(); }};
    std::vector<Subscription> m_followStored;   // last: it ends before what it reads
};

} // namespace vm
