#pragma once

// The unloading tickets of a harvest trip: the rows of the ticket table, the
// opening, adding and removal of a ticket and the ticket edit mode of a
// closed trip.

#include "domain/model/reference/driver_model.h"
#include "domain/model/reference/tech_model.h"
#include "ui/page/boxes/trip_list_links.h"
#include "utils/obs.h"

#include <QStringList>

#include <cstdint>
#include <vector>

namespace vm {

class PageLife;

// A computed weight as the trip's tables show it: the whole part in bold,
// then the point and two decimals; the cell's text is both together.
struct TripWeightCell {
    QString whole;      // "1234"
    QString fraction;   // ".05"
    QString text() const { return whole + fraction; }
    bool operator==(const TripWeightCell &) const = default;
};
std::optional<TripWeightCell> tripWeightCell(const std::optional<double> &weight);

// One row of the ticket table.
struct TripTicketRow {
    HreestrTicketModel ticket;   // as listed: a refused pending change carries the mark
    int index = 0;
    // Ticket, field, bunkerist, combine operator, harvester, quantity.
    QStringList cells;
    std::optional<TripWeightCell> weight;
    bool weightMissing = false;   // a net weight without the ticket's share: the warning icon
    bool warning = false;
    bool deleted = false;
    bool locked = false;          // the three dots, no removal
    bool opensReadOnly = true;
    bool serverTickets = false;
    bool operator==(const TripTicketRow &) const = default;
};

// The driver as a ticket row names him: "Иванов И.И.".
QString tripDriverShortName(const std::vector<DriverModel> &drivers, const std::optional<qint64> &id);

class TripTicketList final {
public:
    TripTicketList(TripTicketLinks links, TripListContext context, PageLife &life);
    ~TripTicketList();
    TripTicketList(const TripTicketList &) = delete;
    TripTicketList &operator=(const TripTicketList &) = delete;

    Obs<std::vector<TripTicketRow>> rows;
    Obs<bool> isTicketEdit{false};
    Obs<bool> isLoaded{false};

    // Reads the trip's tickets and marks those whose pending change the server
    // refused; a load overtaken by a later one drops what it read.
    QCoro::Task<> load();

    bool mayOpen() const;
    bool mayRemove() const;
    bool serverTickets() const;
    TripTicketRow rowOf(const HreestrTicketModel &ticket, int index) const;
    // The harvesters: field machines with a bunker.
    std::vector<TechModel> harvesters() const;

    QCoro::Task<> onRowTap(HreestrTicketModel ticket, bool forceReadOnly);
    QCoro::Task<> onNewTap();
    QCoro::Task<> onRemoveTap(HreestrTicketModel ticket);
    QCoro::Task<> onEditTap();
    void onEditClose();
    // The page switched the ticket edit mode itself: the rows follow, nothing else.
    void followEditMode(bool on);

    const TripTicketLinks &links() const { return m_links; }
    const TripListContext &context() const { return m_context; }
    PageLife &life() const { return m_life; }

private:
    QCoro::Task<> open(std::optional<qint64> ticketId, bool readOnly);
    QCoro::Task<> sendAndReload();
    void rebuildRows();

    TripTicketLinks m_links;
    TripListContext m_context;
    PageLife &m_life;
    std::uint64_t m_generation = 0;
};

} // namespace vm
