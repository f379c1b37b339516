#pragma once

// What the lists of a harvest trip (boxes, tickets, container groups) take of
// the trip page and of the stores. The lists never hold the page: they read
// the trip through TripListContext and tell it through its callbacks, so each
// list and dialog runs (and is tested) without the page.

#include "domain/enums/doc_statuses.h"
#include "domain/enums/i_document_type.h"
#include "domain/model/reference/harv_plan_model.h"
#include "domain/model/registry/hreestr_box_model.h"
#include "domain/model/registry/hreestr_con_group_model.h"
#include "domain/model/registry/hreestr_ticket_model.h"
#include "ui/widget/session_lists.h"
#include "utils/date_time.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>
#include <optional>

namespace vm {

class Clock;
class PageDialogs;
class PagePrint;
class SettingsStore;
class WpCollectionsRepository;
class WpDocsStore;
class WpSysStore;
class TimerFactory;
class TripBoxDialog;
class TripTicketDialog;
class WpStore;
struct BulkBoxForm;

// The trip as its lists see it. Every callback may be left empty.
struct TripListContext {
    std::function<std::optional<qint64>()> tripId;   // the local id; none while unsaved
    std::function<DocStatuses()> status;             // the status chosen on the page
    std::function<bool()> readonly;
    std::function<std::optional<DateTime>()> lockDate;
    std::function<bool()> posted;                    // the posting flag of the trip
    std::function<std::optional<HarvLotModel>()> selectedLot;
    std::function<std::optional<double>()> netto;
    std::function<std::optional<double>()> tara;
    std::function<std::optional<double>()> brutto;
    // The container groups changed: the page re-reads the trip's net weight.
    std::function<void()> nettoReload;
    // The plans the Field cells look up, and those a ticket's field is chosen from.
    std::function<std::vector<HarvPlanModel>()> harvPlans;
    std::function<std::vector<HarvPlanModel>()> offeredPlans;
    // A list changed: the page checks the ticket and box fields and its statuses again.
    std::function<void()> listChanged;
    // An edit mode of a closed trip starts (the closed-trip re-read stops) or ends
    // (the trip is re-read at once and the re-read re-armed).
    std::function<void()> stopPoll;
    std::function<void()> resumePoll;
    bool isAdmin = false;
    bool fromChLog = false;

    std::optional<qint64> trip() const { return tripId ? tripId() : std::nullopt; }
    DocStatuses currentStatus() const { return status ? status() : DocStatuses::draft; }
    bool isReadonly() const { return readonly && readonly(); }
    std::optional<DateTime> locked() const { return lockDate ? lockDate() : std::nullopt; }
    bool isPosted() const { return posted && posted(); }
    void changed() const
    {
        if (listChanged)
            listChanged();
    }
};

// The reads of the lists. The stores answer at once; the seam is awaited so
// that a list never trusts what it read before a wait.
class TripPartReads {
public:
    virtual ~TripPartReads() = default;
    virtual QCoro::Task<QList<HreestrBoxModel>> boxes(qint64 tripId) = 0;
    virtual QCoro::Task<QList<HreestrTicketModel>> tickets(qint64 tripId) = 0;
    virtual QCoro::Task<QList<HreestrConGroupModel>> conGroups(qint64 tripId) = 0;
    // The server's error of the record's pending update, none without one.
    virtual QCoro::Task<std::optional<QString>> updateError(qint64 localId, IDocumentType kind) = 0;
    // The server's error of the record's pending deletion, none without one.
    virtual QCoro::Task<std::optional<QString>> deleteError(qint64 localId, IDocumentType kind) = 0;
    // Whether a deletion of the record is pending.
    virtual QCoro::Task<bool> deletePending(qint64 localId, IDocumentType kind) = 0;
};

// The reads over the document repository.
class StoreTripPartReads final : public TripPartReads {
public:
    explicit StoreTripPartReads(WpCollectionsRepository &repository) : m_repository(repository) {}
    QCoro::Task<QList<HreestrBoxModel>> boxes(qint64 tripId) override;
    QCoro::Task<QList<HreestrTicketModel>> tickets(qint64 tripId) override;
    QCoro::Task<QList<HreestrConGroupModel>> conGroups(qint64 tripId) override;
    QCoro::Task<std::optional<QString>> updateError(qint64 localId, IDocumentType kind) override;
    QCoro::Task<std::optional<QString>> deleteError(qint64 localId, IDocumentType kind) override;
    QCoro::Task<bool> deletePending(qint64 localId, IDocumentType kind) override;

private:
    WpCollectionsRepository &m_repository;
};

// The dialogs the lists open: the application shows them over the page, the
// tests answer them from a script.
class TripListDialogs {
public:
    virtual ~TripListDialogs() = default;
    // Shows the box dialog; completes when it has closed.
    virtual QCoro::Task<> boxDialog(std::shared_ptr<TripBoxDialog> dialog) = 0;
    // The choices of a bulk creation: true when "Создать" was pressed.
    virtual QCoro::Task<bool> bulkBoxes(std::shared_ptr<BulkBoxForm> form) = 0;
};

// The stores and seams of the box list and its dialogs.
struct TripBoxLinks {
    SessionLists session;
    WpDocsStore &docs;
    WpSysStore &sys;
    const SettingsStore &settings;
    TripPartReads &reads;
    PageDialogs &dialogs;
    PagePrint &print;
    TripListDialogs &opener;
    // The short send of the sending queue (the session store's, full reset).
    std::function<QCoro::Task<>()> shortSend;
    // Opens the change log of a record over the page.
    std::function<void(IDocumentType kind, std::optional<qint64> serverId, qint64 localId)> openChangeLog;
};

// The ticket dialog, shown over the page: completes with true when it saved.
class TripTicketDialogs {
public:
    virtual ~TripTicketDialogs() = default;
    virtual QCoro::Task<bool> ticketDialog(std::shared_ptr<TripTicketDialog> dialog) = 0;
};

// The stores and seams of the ticket list and its dialog.
struct TripTicketLinks {
    WpStore &session;   // drivers, machines, plans, the signed-in user and the work point
    WpDocsStore &docs;
    const SettingsStore &settings;   // application modes, site, scan delay
    TripPartReads &reads;
    PageDialogs &dialogs;
    TimerFactory &timers;
    const Clock &clock;
    TripTicketDialogs &opener;
    std::function<QCoro::Task<>()> shortSend;
    std::function<void(IDocumentType kind, std::optional<qint64> serverId, qint64 localId)> openChangeLog;
};

} // namespace vm
