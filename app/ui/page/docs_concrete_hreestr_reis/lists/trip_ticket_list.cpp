/*
 * Builds and keeps the ticket rows of one harvest trip, and runs opening, adding, removing and
 * edit mode for them. Stored tickets are read by load() and turned by rowOf() into finished rows,
 * whose locks and warnings depend on document status, edit mode and weights. A change of edit mode
 * therefore rebuilds the rows from the tickets already held, while a saved or removed ticket leads
 * to a fresh read. After such a change a short send runs in the background and ends in one more
 * load(), so loads can overlap; a generation counter lets the newest one win.
 */
#include "ui/page/docs_concrete_hreestr_reis/lists/trip_ticket_list.h"

#include "domain/repository/wp_collections_repository.h"
#include "domain/store/settings/settings_store.h"
#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_store/wp_store.h"
#include "ui/page/boxes/trip_box_list.h"
#include "ui/page/doc_core/doc_errors.h"
#include "ui/page/doc_core/page_dialogs.h"
#include "ui/page/docs_concrete_hreestr_reis/lists/trip_ticket_dialog.h"
#include "ui/router/page_life.h"
#include "utils/date_format.h"
#include "utils/name_operations.h"
#include "vorn_widgets/utils/tr.h"

#include <algorithm>
#include <cmath>

namespace vm {

namespace {

// The newer text number wins over the numeric one; a ticket with neither gives an empty string.
QString ticketListNumber(const HreestrTicketModel &t)
{
    if (t.talonNumbNew)
        return *t.talonNumbNew;
    return t.talonNumb ? QString::number(*t.talonNumb) : QString();
}

// The bunker count as the journals show it: "2.0", "1.5".
QString ticketListBunkers(const std::optional<double> &fill)
{
    if (!fill)
        return {};
    QString text = QString::number(*fill, 'g', QLocale::FloatingPointShortest);
    // The shortest form drops a zero fraction, so 2.0 comes out as "2" and gets ".0" back.
    // Exponent forms such as "1e+20" stay as they are, since a suffix there would not read as a
    // number.
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += u".0";
    return text;
}

} // namespace

// Splits the weight at the point, which stays with the second part: 12.5 becomes "12.50", then
// "12" and ".50". No weight gives no cell at all, which differs from a weight of zero.
std::optional<TripWeightCell> tripWeightCell(const std::optional<double> &weight)
{
    if (!weight)
        return std::nullopt;
    const QString text = QString::number(*weight, 'f', 2);
    const qsizetype point = text.indexOf(u'.');
    return TripWeightCell{text.left(point), text.mid(point)};
}

QString tripDriverShortName(const std::vector<DriverModel> &drivers, const std::optional<qint64> &id)
{
    const std::optional<DriverModel> driver = findById(drivers, id);
    return driver ? NameOperations::toFio(NameOperations::toNormalRegister(driver->driverfio)) : QString();
}

TripTicketList::TripTicketList(TripTicketLinks links, TripListContext context, PageLife &life)
    : m_links(std::move(links)), m_context(std::move(context)), m_life(life)
{
}

TripTicketList::~TripTicketList() = default;

// Outside the laboratory status a ticket opens for changes only in edit mode.
bool TripTicketList::mayOpen() const
{
    return m_context.currentStatus() == DocStatuses::laboratory || isTicketEdit();
}

// Stricter than mayOpen(): edit mode is not enough once the document is posted, though the
// laboratory status still allows removal.
bool TripTicketList::mayRemove() const
{
    return m_context.currentStatus() == DocStatuses::laboratory || (isTicketEdit() && !m_context.isPosted());
}

bool TripTicketList::serverTickets() const
{
    return m_links.settings.global().appMode.contains(AppModes::ticketsOnServer);
}

// Techs with no bunker volume, or a volume of zero, are left out, so rowOf() shows a blank
// harvester for a ticket that refers to one.
std::vector<TechModel> TripTicketList::harvesters() const
{
    std::vector<TechModel> out;
    for (const TechModel &t : m_links.session.fieldWorkTechList.value()) {
        if (t.harvbunkVol && *t.harvbunkVol > 0)
            out.push_back(t);
    }
    return out;
}

TripTicketRow TripTicketList::rowOf(const HreestrTicketModel &ticket, int index) const
{
    const std::vector<DriverModel> &drivers = m_links.session.driverList.value();
    const std::vector<HarvPlanModel> plans = m_context.harvPlans ? m_context.harvPlans() : std::vector<HarvPlanModel>{};
    QString field;
    // The field number comes from the first plan with the same field; without a match the cell
    // stays empty.
    if (ticket.fieldId) {
        if (const auto plan = findFirst(plans, [&](const HarvPlanModel &p) { return p.fieldId == *ticket.fieldId; }))
            field = plan->fieldNum;
    }
    const std::optional<TechModel> harvester = findById(harvesters(), ticket.techId);
    TripTicketRow row;
    row.ticket = ticket;
    row.index = index;
    row.cells = {ticketListNumber(ticket),
                 field,
                 tripDriverShortName(drivers, ticket.bDriverId),
                 tripDriverShortName(drivers, ticket.driverId),
                 harvester ? harvester->regnumb : QString(),
                 ticketListBunkers(ticket.bunkerFill)};
    const std::optional<double> netto = m_context.netto ? m_context.netto() : std::nullopt;
    row.weight = tripWeightCell(ticket.culcWeight);
    // A missing ticket weight counts as a problem only once the document has a net weight; before
    // that there is nothing to derive it from, and the row shows no warning.
    row.weightMissing = !ticket.culcWeight && netto.has_value();
    row.warning = ticket.error.has_value() || row.weightMissing;
    row.deleted = ticket.signDel;
    row.serverTickets = serverTickets();
    // Any one of these conditions locks the row. A bunker count of exactly 0 lifts only the
    // mayRemove() condition, while an absent count does not. With server tickets, a row that has
    // the old numeric number is locked whatever the status.
    row.locked = ticket.signDel || m_context.isReadonly() ||
                 (!mayRemove() && !(ticket.bunkerFill && *ticket.bunkerFill == 0)) ||
                 (ticket.talonNumb.has_value() && row.serverTickets);
    row.opensReadOnly = !mayOpen();
    return row;
}

// Recomputes locks and cells without reading storage; each ticket keeps its index and the error
// mark set by load().
void TripTicketList::rebuildRows()
{
    std::vector<TripTicketRow> out;
    for (const TripTicketRow &row : rows())
        out.push_back(rowOf(row.ticket, row.index));
    rows.set(std::move(out));
}

QCoro::Task<> TripTicketList::load()
{
    if (const std::optional<qint64> trip = m_context.trip()) {
        // Each load marks its own copy; one overtaken while it waited drops it.
        const std::uint64_t generation = ++m_generation;
        QList<HreestrTicketModel> tickets = co_await m_life.guard(m_links.reads.tickets(*trip));
        for (HreestrTicketModel &ticket : tickets) {
            // The deletion error is asked for only when there is no update error, as one refusal
            // is enough to mark the row. The mark replaces the error text in this in-memory copy
            // only.
            std::optional<QString> refused =
                co_await m_life.guard(m_links.reads.updateError(ticket.id, IDocumentType::hreestrTicket));
            if (!refused)
                refused = co_await m_life.guard(m_links.reads.deleteError(ticket.id, IDocumentType::hreestrTicket));
            if (refused)
                ticket.error = QString::fromUtf16(kTripRowErrorMark);
        }
        // If a second load starts while the first waits, the counter goes from 1 to 2 and the
        // first, still holding 1, stops here. It then skips isLoaded and changed() too, leaving
        // both to the newer load.
        if (generation != m_generation)
            co_return;
        std::vector<TripTicketRow> built;
        for (int i = 0; i < tickets.size(); ++i)
            built.push_back(rowOf(tickets[i], i));
        rows.set(std::move(built));
    }
    // Reached without a trip as well: the rows stay untouched, but the list still counts as
    // loaded.
    isLoaded.set(true);
    m_context.changed();
}

// Only the id is passed on, so the dialog reads the ticket itself instead of relying on the row's
// copy.
QCoro::Task<> TripTicketList::onRowTap(HreestrTicketModel ticket, bool forceReadOnly)
{
    co_await open(ticket.id, forceReadOnly || m_context.isReadonly());
}

QCoro::Task<> TripTicketList::onNewTap() { co_await open(std::nullopt, false); }

// Shared path for new and stored tickets; an empty id means a new one. Without a trip nothing
// opens.
QCoro::Task<> TripTicketList::open(std::optional<qint64> ticketId, bool readOnly)
{
    const std::optional<qint64> trip = m_context.trip();
    if (!trip)
        co_return;
    TripTicketDialog::Setup setup;
    setup.ticketId = ticketId;
    setup.tripId = *trip;
    setup.readOnly = readOnly;
    setup.offeredPlans = m_context.offeredPlans ? m_context.offeredPlans() : std::vector<HarvPlanModel>{};
    setup.isAdmin = m_context.isAdmin;
    setup.fromChLog = m_context.fromChLog;
    // The dialog derives from enable_shared_from_this, so it has to be owned by a shared_ptr. Its
    // start() finishes before the opener shows it.
    auto dialog = std::make_shared<TripTicketDialog>(m_links, m_life, std::move(setup));
    co_await m_life.guard(dialog->start());
    // A dialog closed without saving leaves the list as it was, with no reload and no send.
    if (!co_await m_life.guard(m_links.opener.ticketDialog(dialog)))
        co_return;
    co_await load();
    // Spawned rather than awaited, so the saved ticket is already on screen while the send runs.
    m_life.spawn(sendAndReload());
}

// The checks run from refusal to question: last ticket, lock date, then confirmation. The ticket
// is taken by value because a load may replace the rows while a dialog is awaited.
QCoro::Task<> TripTicketList::onRemoveTap(HreestrTicketModel ticket)
{
    // Rows already marked as deleted do not count: with two rows, one of them marked, live is 1
    // and removal is refused outside the laboratory status.
    const auto live = std::ranges::count_if(rows(), [](const TripTicketRow &r) { return !r.ticket.signDel; });
    if (live <= 1 && m_context.currentStatus() != DocStatuses::laboratory) {
        PageMessage refusal{QStringLiteral("Внимание!"), QStringLiteral("Существование документа БЕЗ талонов ЗАПРЕЩЕНО!"),
                            std::nullopt, PageMessage::Tone::error};
        co_await m_life.guard(m_links.dialogs.message(std::move(refusal)));
        co_return;
    }
    const QString number = ticket.talonNumb ? QString::number(*ticket.talonNumb) : ticket.talonNumbNew.value_or(QString());
    if (ticket.lockDate) {
        const QString lock = kDateTimeFormatter.format(*ticket.lockDate);
        PageMessage refusal{vw::tr(QStringLiteral("Attention!"), QStringLiteral("Внимание!")),
                            vw::tr(u"Editing the " + number + u" coupon is prohibited!\r\n(From " + lock + u")!",
                                   u"Редактирование талона " + number + u" запрещено!\r\n(От " + lock + u")!"),
                            std::nullopt, PageMessage::Tone::error};
        co_await m_life.guard(m_links.dialogs.message(std::move(refusal)));
        co_return;
    }
    PageMessage question{QStringLiteral("Удалить?"), u"Вы действительно хотите удалить выгрузку:\r\nТалон: " + number + u'?',
                         std::nullopt, PageMessage::Tone::none};
    if (!co_await m_life.guard(m_links.dialogs.confirm(std::move(question))))
        co_return;
    // With server tickets the record is kept and updated with the deletion sign; otherwise it is
    // removed from the repository by id.
    if (serverTickets()) {
        HreestrTicketModel flagged = ticket;
        // The mark put there by load() is for display only and must not be stored with the ticket;
        // any other error text is kept.
        if (flagged.error && *flagged.error == QString::fromUtf16(kTripRowErrorMark))
            flagged.error.reset();
        flagged.signDel = true;
        // -1 stands in when there is no current user or the user has no id.
        const std::optional<PersonModel> user = m_links.session.currentUser();
        m_links.docs.updateDocHreestrTicket(flagged, true, user ? user->userId.value_or(-1) : -1,
                                            QStringLiteral("docs_concrete_hreestr_reis_page_controller (6), onTicketRowRemoveTap"),
                                            true);
    } else {
        const QList<qint64> ids{ticket.id};
        m_links.docs.repository().removeOldDocHreestrTicketList(ids);
    }
    m_context.changed();
    m_life.spawn(sendAndReload());
    co_await load();
}

// A document lock is checked first and leaves edit mode off. Otherwise polling stops for as long
// as the tickets are edited, and onEditClose() resumes it.
QCoro::Task<> TripTicketList::onEditTap()
{
    if (const std::optional<DateTime> lock = m_context.locked()) {
        PageMessage refusal = lockRefusal(*lock);
        co_await m_life.guard(m_links.dialogs.message(std::move(refusal)));
        co_return;
    }
    isTicketEdit.set(true);
    if (m_context.stopPoll)
        m_context.stopPoll();
    // Row locks and read-only opening depend on isTicketEdit, so the rows are rebuilt after the
    // flag changes.
    rebuildRows();
}

void TripTicketList::onEditClose()
{
    isTicketEdit.set(false);
    rebuildRows();
    if (m_context.resumePoll)
        m_context.resumePoll();
}

// Takes over an edit mode set elsewhere without touching the poll, unlike onEditTap() and
// onEditClose(). An unchanged value returns early and spares a rebuild.
void TripTicketList::followEditMode(bool on)
{
    if (isTicketEdit() == on)
        return;
    isTicketEdit.set(on);
    rebuildRows();
}

// Without a send function this is a plain reload.
QCoro::Task<> TripTicketList::sendAndReload()
{
    if (m_links.shortSend) {
        try {
            co_await m_life.guard(m_links.shortSend());
        } catch (const std::exception &) {
            // The send reports its own failures; the list still shows what is stored.
        }
    }
    co_await load();
}

} // namespace vm
