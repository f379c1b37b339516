/*
 * Makes a new registry from the trips named in the route, or shows and saves again a stored one;
 * whether m_doc is set decides between the two. Loading fills one list with the trips already
 * linked and another with the added ones, and the rows and the save check read both. A save writes
 * the registry, its links and its number in one transaction, then starts the short send in the
 * background. The save check is a stored result, so it must run again after the lists change.
 */
#include "ui/page/docs_concrete_dreestr/dreestr_page_controller.h"

#include "domain/repository/wp_collections_repository.h"
#include "domain/store/store_tasks.h"
#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_store/wp_store.h"
#include "domain/store/wp_sys_store.h"
#include "ui/l18n/app_localization.h"
#include "ui/page/doc_core/doc_gone.h"
#include "ui/page/doc_core/page_dialogs.h"
#include "ui/page/doc_core/page_print.h"
#include "utils/clock.h"
#include "utils/number_text.h"

#include <QDate>

#include <algorithm>

namespace vm {

namespace {

// The midnight `days` away from the day of `at`.
DateTime dreestrMidnight(const DateTime &at, int days)
{
    // QDate carries the shift over month and year ends: 31 December at 15:40 with 1 day becomes 1
    // January at 00:00.
    const QDate day = QDate(at.year(), at.month(), at.day()).addDays(days);
    return DateTime::fromParts(day.year(), day.month(), day.day());
}

} // namespace

DocsConcreteDreestrPageController::DocsConcreteDreestrPageController(DreestrPageLinks links, const RouteArgs &args)
    : DreestrPageCore(links, args.model<DreestrModel>(QStringLiteral("dreestrDoc")), kAdminSaveReason)
{
    if (m_doc) {
        status.set(m_doc->status);
        m_openedClosed = m_doc->status == DocStatuses::closed;
        takeRegistry();
    } else {
        m_ppuIds = args.integers(QStringLiteral("dreestrDocPpuList")).value_or(QList<qint64>());
    }
    updateDocDate();
}

void DocsConcreteDreestrPageController::start()
{
    if (!m_doc) {
        m_life.spawn([](DocsConcreteDreestrPageController *self) -> QCoro::Task<> {
            // The call writes into this local by reference, which holds because the coroutine
            // awaits report before its frame ends. After a failure the number field stays as it
            // was.
            std::optional<qint64> number;
            std::function<void()> call = [self, &number] {
                number = self->m_links.sys.getCheckedNextNum(numbering_kind::dreestr());
            };
            QString log = QStringLiteral("DocsConcreteDreestrPage, next number");
            const bool ok = co_await self->report(std::move(call), std::move(log));
            if (ok && number)
                self->docNumText.set(QString::number(*number));
        }(this));
    } else {
        examineLinks();
    }
    saveValidator();
    loadPpuList();
}

void DocsConcreteDreestrPageController::examineLinks()
{
    bool failed = false;
    for (const HreestrReisModDreestrModel &link :
         m_links.docs.repository().getModHreestrReisModDreestrListFromDreestr(m_doc->id))
        failed = failed || (link.error && !link.error->isEmpty());
    modSetDreestrError.set(failed ? std::optional<QString>(QString()) : std::nullopt);
}

// Runs at start and again on return from a trip's page, so that the linked trips, the rows and the
// save check follow what the repository holds now.
void DocsConcreteDreestrPageController::loadPpuList()
{
    WpCollectionsRepository &repo = m_links.docs.repository();
    if (m_doc) {
        QList<HreestrReisModel> trips = repo.getDocHreestrReisListFromDreestrAsMod(m_doc->id);
        for (HreestrReisModel &trip : trips) {
            const auto link = repo.getModHreestrReisModDreestrFromPpu(trip.id);
            // The trip's own row carries the mark of a link the server refused.
            if (link && link->error && !link->error->isEmpty() && !trip.error)
                trip.error = QStringLiteral(".");
        }
        ppuList.assign(std::vector<HreestrReisModel>(trips.begin(), trips.end()));
    }
    loadAddedPpu();
    // The first linked trip gives m_zskId, or the first added one when none is linked; with no
    // trips it keeps its value. A new registry is stored with it.
    if (!ppuList.value().empty())
        m_zskId = ppuList.value().front().zskId;
    else if (!addedPpuList.value().empty())
        m_zskId = addedPpuList.value().front().zskId;
    table.setRows(tableRows());
    saveValidator();
}

// Trips the repository does not find are skipped while their ids are kept: ids 4, 9 and 12 with 9
// missing give 4 and 12, in that order.
void DocsConcreteDreestrPageController::loadAddedPpu()
{
    if (m_ppuIds.isEmpty())
        return;
    WpCollectionsRepository &repo = m_links.docs.repository();
    // A reload reads every named trip again, the ones missing at the first load included.
    std::vector<HreestrReisModel> trips;
    for (qint64 id : m_ppuIds)
        if (auto trip = repo.getDocHreestrReis(id))
            trips.push_back(std::move(*trip));
    addedPpuList.assign(std::move(trips));
}

QStringList DocsConcreteDreestrPageController::ppuRow(const HreestrReisModel &trip) const
{
    namespace c = dreestr_cells;
    const WpStore &s = m_links.session;
    return {c::statusLabel(trip.status.value()),
            c::driverName(s, trip.driverId, trip.driverLocalId),
            c::regnumb(s, trip.transportId),
            c::transportModel(s, trip.transportId),
            c::trailerRegnumb(s, trip.trailerId),
            c::trailerModel(s, trip.trailerId),
            c::weight(trip.brutto),
            c::weight(trip.tara),
            c::weight(trip.netto),
            c::materialName(s, trip.materialId),
            trip.serverId ? l10n::text(l10n::key::browserPage_docStatusYes) : QString()};
}

std::vector<vw::TableRow> DocsConcreteDreestrPageController::tableRows()
{
    std::vector<vw::TableRow> rows;
    const auto add = [&](const HreestrReisModel &trip) {
        vw::TableRow::LabelOpts opts;
        // Presence alone decides, so the "." that loadPpuList sets marks the row just as a real
        // text does.
        opts.warning = trip.error.has_value();
        opts.onRowTap = [this, trip] { m_life.spawn(onRowPressed(trip)); };
        rows.push_back(vw::TableRow::fromLabels(ppuRow(trip), opts));
    };
    for (const HreestrReisModel &trip : addedPpuList.value())
        add(trip);
    for (const HreestrReisModel &trip : ppuList.value())
        add(trip);
    return rows;
}

// all_of is true for an empty list, so the emptiness check comes first; after it either list may
// be empty on its own. No linked trips and two closed added ones pass, while a single unclosed
// trip fails the check.
bool DocsConcreteDreestrPageController::validateFromStatus() const
{
    if (m_zskId < 0 || (ppuList.value().empty() && addedPpuList.value().empty()))
        return false;
    const auto closed = [](const HreestrReisModel &trip) { return trip.status == DocStatuses::closed; };
    return std::all_of(ppuList.value().begin(), ppuList.value().end(), closed)
           && std::all_of(addedPpuList.value().begin(), addedPpuList.value().end(), closed);
}

// A closed registry can be saved again whatever the statuses of its trips are.
void DocsConcreteDreestrPageController::saveValidator()
{
    canSave.set(status.value() == DocStatuses::closed || validateFromStatus());
}

QCoro::Task<> DocsConcreteDreestrPageController::onRowPressed(HreestrReisModel trip)
{
    RouteArgs args(QVariantMap{{QStringLiteral("hreestrReisDoc"), QVariant::fromValue(trip)}});
    co_await m_life.guard(m_links.navigator.push(route::docsConcreteHreestrReis, std::move(args)));
    // The trip may have changed on its own page, and its status decides whether saving is allowed.
    loadPpuList();
}

QCoro::Task<> DocsConcreteDreestrPageController::onDocDatePressed()
{
    if (status.value() != DocStatuses::draft)
        co_return;
    // On 10 June at 15:40 the range runs from 9 June 00:00 to 11 June 00:00. The picked date stays
    // in the page until onApplyTap stores it.
    const DatePick pick{m_docDate, dreestrMidnight(m_links.seams.clock.now(), -1),
                        dreestrMidnight(m_links.seams.clock.now(), 1)};
    const std::optional<DateTime> picked = co_await m_life.guard(m_links.seams.dialogs.pickDate(pick));
    if (!picked)
        co_return;
    m_docDate = *picked;
    updateDocDate();
}

// Builds the registry in a local, writes it, and updates the page last, so that a refusal or a
// failed write returns false with m_doc and status unchanged.
QCoro::Task<bool> DocsConcreteDreestrPageController::onApplyTap()
{
    // The saving flag turns away a second tap while the first is still waiting for the write.
    if (!canSave.value() || m_saving)
        co_return false;
    const DateTime now = m_links.seams.clock.now();
    DreestrModel stored;
    if (!m_doc) {
        const auto &wp = m_links.session.currentWp.value();
        // The number comes from the field's text; one that does not parse ends the save before
        // anything is written.
        const std::optional<qint64> number = parseInt(docNumText.value());
        if (!wp || !number) {
            QString text = !wp ? kNoWorkPoint : kBadNumber;
            co_await m_life.guard(m_links.seams.dialogs.error(std::move(text)));
            co_return false;
        }
        const collections::DocModel kind = m_links.sys.getInfo(numbering_kind::dreestr());
        stored = DreestrModel{.id = -1,
                              .status = DocStatuses::closed,
                              .zskId = m_zskId,
                              .jurpersonId = wp->jurpersonId,
                              .docType = kind.doctype,
                              .docDate = m_docDate,
                              .docPref = kind.docpref,
                              .docNum = *number,
                              .docStatus = 0,
                              .reestrType = DreestrTypes::harvest,
                              .createTimestamp = now};
    } else {
        stored = *m_doc;
        stored.status = DocStatuses::closed;
        stored.docDate = m_docDate;
        stored.error.reset();
        stored.changeTimestamp.reset();
    }
    m_saving = true;
    // The call below holds this copy and the registry by reference; both live in this frame, which
    // waits for report. A reload during the wait cannot change the copy.
    const std::vector<HreestrReisModel> added = addedPpuList.value();
    const bool isNew = !m_doc;
    // The registry, its links and its number are one change: a trip that a
    // download removed since the page read it (the server no longer holding
    // it) leaves nothing written, and the page says it as of any removed
    // document.
    std::function<void()> call = [this, &stored, &added, isNew, now] {
        WpDocsStore &docs = m_links.docs;
        sayingWhenDocumentGone([&] {
            docs.repository().runInTransaction([&] {
                // The registry goes first because the links below need its local id, which a new
                // one gets only here.
                if (isNew) {
                    // The store queues a registry added closed for the short send.
                    stored.id = docs.repository().addDocDreestr(stored);
                } else {
                    docs.updateDocDreestr(stored, userId(), kSaveReason);
                }
                for (const HreestrReisModel &trip : added) {
                    // Both sides are named by server and local id. A new registry has been given
                    // no server id here, so its local id ties the link to it.
                    HreestrReisModDreestrModel link{.id = -1,
                                                    .hreestrReisId = trip.serverId,
                                                    .hreestrReisLocalId = trip.id,
                                                    .dreestrId = stored.serverId,
                                                    .dreestrLocalId = stored.id,
                                                    .timestamp = now};
                    docs.repository().addModHreestrReisModDreestr(link);
                }
                // Only a new registry uses up a number, and doing it last inside the transaction
                // means a failed save does not.
                if (isNew)
                    m_links.sys.toNextNum(numbering_kind::dreestr(), stored.docNum);
            });
        });
    };
    QString log = QStringLiteral("DocsConcreteDreestrPage, onApplyTap");
    const bool ok = co_await report(std::move(call), std::move(log));
    // Reset before the result is checked, so a failed save can be tried again.
    m_saving = false;
    if (!ok)
        co_return false;
    // Shown closed only once it is stored closed.
    m_doc = stored;
    m_ppuIds.clear();
    status.set(DocStatuses::closed);
    // Runs on after the page has closed.
    runDetached([](WpStore &session) -> QCoro::Task<> { co_await session.docsShortSendingSynchronize(true); }(
        m_links.session));
    co_return true;
}

QCoro::Task<> DocsConcreteDreestrPageController::onSavePressed()
{
    if (!canSave.value())
        co_return;
    // The page closes, handing true to its opener, only after the registry is stored; a failure
    // leaves it open.
    const bool stored = co_await onApplyTap();
    if (stored)
        m_links.navigator.pop(QVariant(true));
}

QCoro::Task<> DocsConcreteDreestrPageController::onPrintPressed()
{
    if (!printEnabled() || ppuList.empty())
        co_return;
    // The registry's trips make one driver's registry, the form the harvest
    // journal prints for a driver's closed trips.
    PrintRequest request{PrintForm::sp8, {}};
    // The ids follow the order of ppuList; trips held only in addedPpuList are not printed.
    for (const HreestrReisModel &trip : ppuList.value())
        request.ids << trip.id;
    std::function<void()> call = [this, request] { m_links.seams.print.print(request); };
    co_await report(std::move(call), QStringLiteral("DocsConcreteDreestrPage, print"));
}

} // namespace vm
