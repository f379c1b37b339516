#pragma once

// The dialog of one unloading ticket of a harvest trip: a new ticket typed
// by its number (or, with tickets issued by the server, scanned and attached),
// or a stored one shown, changed or restored from a refused deletion.

#include "domain/model/reference/driver_model.h"
#include "domain/model/reference/tech_model.h"
#include "ui/page/boxes/trip_list_links.h"
#include "utils/obs.h"

#include <memory>
#include <utility>
#include <vector>

namespace vm {

class PageLife;
class Timer;

// A part of a save-button tooltip row: 0 plain, 1 red, 2 green.
struct TripTooltipPart {
    QString text;
    int type = 0;
    bool operator==(const TripTooltipPart &) const = default;
};
using TripTooltipRow = std::vector<TripTooltipPart>;

// "[100-199], [300-349]"
QString tripRangesText(const std::vector<DriverTiketSeriesModel> &ranges);
bool tripRangesHold(const std::vector<DriverTiketSeriesModel> &ranges, qint64 number);
// The day at midnight plus hours and minutes, none unless all three are there;
// the hours and minutes are not bounded (25:70 is 02:10 of the next day).
std::optional<DateTime> tripUnloadDate(const std::optional<DateTime> &day, const QString &hours, const QString &minutes);
// Surname starts with the query, then contains it, then another word or the
// whole name contains it; an empty query gives the whole list.
std::vector<DriverModel> tripFindDrivers(const std::vector<DriverModel> &drivers, const QString &query);

class TripTicketDialog final : public std::enable_shared_from_this<TripTicketDialog> {
public:
    struct Setup {
        std::optional<qint64> ticketId;   // none: a new ticket
        qint64 tripId = 0;
        bool readOnly = false;
        std::vector<HarvPlanModel> offeredPlans;
        bool isAdmin = false;
        bool fromChLog = false;
    };
    TripTicketDialog(const TripTicketLinks &links, PageLife &life, Setup setup);
    ~TripTicketDialog();
    TripTicketDialog(const TripTicketDialog &) = delete;
    TripTicketDialog &operator=(const TripTicketDialog &) = delete;

    // Reads the ticket and what the dialog offers; the pending records of a
    // stored ticket arrive after it.
    QCoro::Task<> start();

    Obs<std::optional<QString>> docError;
    Obs<std::optional<QString>> modUpdateError;
    Obs<std::optional<QString>> modDeleteError;
    Obs<bool> isDeleted{false};
    Obs<bool> isReadonly{true};
    Obs<bool> isModDeleteCleared{false};
    Obs<bool> isTechEmpty{false};
    Obs<int> numberInputMode{1};   // new-number form: 1 scan field, 0 drop-down
    Obs<QString> numberText;
    Obs<std::optional<QString>> numberError;   // under the scan field
    Obs<std::optional<HreestrTicketModel>> selectedTicket;
    Obs<std::optional<HarvPlanModel>> selectedPlan;
    Obs<std::optional<TechModel>> selectedTech;
    Obs<std::optional<DriverModel>> selectedDriver;
    Obs<std::optional<DriverModel>> selectedBDriver;
    Obs<QString> bunkerText;
    Obs<std::optional<DateTime>> unloadDay;
    Obs<QString> hourText;
    Obs<QString> minuteText;
    Obs<QString> noteText;
    Obs<bool> isSaveEnabled{false};
    Obs<std::vector<TripTooltipRow>> tooltipRows;

    bool isNew() const { return !m_setup.ticketId.has_value(); }
    bool serverTickets() const;
    // The new-number form: tickets issued by the server, or a stored one that has such a number.
    bool newNumberForm() const;
    const std::optional<HreestrTicketModel> &ticket() const { return m_ticket; }
    QString title() const;
    std::optional<QString> idsText() const;
    bool showsHistory() const;
    std::vector<std::pair<QString, bool>> errorLines() const;   // text, withdraw button
    const std::vector<HarvPlanModel> &offeredPlans() const { return m_setup.offeredPlans; }
    std::vector<TechModel> offeredTechs() const;
    const std::vector<HreestrTicketModel> &freeTickets() const { return m_freeTickets; }
    std::vector<DriverModel> findDrivers(const QString &query) const;        // combine operators
    std::vector<DriverModel> findBunkerists(const QString &query) const;     // all drivers
    std::vector<HreestrTicketModel> findFreeTickets(const QString &query) const;
    QString driverSubtitle(const std::optional<DriverModel> &driver) const;
    std::optional<QString> oldNumberMessage(const QString &text) const;
    std::optional<QString> newNumberMessage(const QString &number) const;
    std::optional<DateTime> unloadDate() const;

    void onNumberTyped(const QString &text);   // the old-form number
    void onPlanSelected(std::optional<HarvPlanModel> plan);
    QCoro::Task<> onTechSelected(std::optional<TechModel> tech);
    void onDriverSelected(std::optional<DriverModel> driver);
    void onBDriverSelected(std::optional<DriverModel> driver);
    void onBunkerTyped(const QString &text);
    void onNoteTyped(const QString &text);
    void onHourTyped(const QString &text);
    void onMinuteTyped(const QString &text);
    QCoro::Task<> onUnloadDateTap();
    void onClearUnloadTime();
    // The scan field: the number is taken once the field was still for the reading delay.
    void onScanChanged(const QString &text);
    void onNewTicketSelected(std::optional<HreestrTicketModel> ticket);
    void onNumberModeSwitch();
    // The save button: ignored while a save runs and after closing.
    QCoro::Task<> onSaveTap();
    QCoro::Task<> onWithdrawDeletionTap();
    void onHistoryTap();
    void cancel() { finish(false); }
    void spawn(QCoro::Task<> task);

    std::function<void(bool saved)> onClosed;
    std::optional<bool> result() const { return m_result; }

private:
    void validate();
    void scanDue();
    QCoro::Task<bool> addTicket();
    QCoro::Task<bool> updateTicket(HreestrTicketModel given);
    std::vector<DriverTiketSeriesModel> rangesOf(qint64 driverId) const;
    std::optional<qint64> typedNumber() const;
    qint64 userId() const;
    void finish(bool saved);

    TripTicketLinks m_links;
    PageLife &m_life;
    Setup m_setup;
    std::optional<HreestrTicketModel> m_ticket;
    std::vector<HreestrTicketModel> m_freeTickets;
    std::vector<HreestrTicketModel> m_usedTickets;
    std::vector<DriverModel> m_drivers;
    std::unique_ptr<Timer> m_scanTimer;
    std::optional<bool> m_result;
    bool m_busy = false;
};

} // namespace vm
