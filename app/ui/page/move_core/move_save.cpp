/*
 * Carries out an apply as one fixed sequence over MoveSaveCalls: corrections, then an add or an
 * update with its registry steps, then posting, reloads and notices. The stored document decides
 * between add and update, and comparing it with the built one decides whether anything is written.
 * applyMove is a coroutine that holds policy, calls and stored by reference, so the caller must
 * keep them alive until the task ends.
 */
#include "ui/page/move_core/move_save.h"

#include "ui/page/move_core/move_rules.h"

namespace vm {

namespace {

// The driver of a stored document changed when neither its server id nor
// its local id stays the same.
template <typename Doc>
bool driverChanged(const Doc &built, const Doc &stored)
{
    // An id missing from the built document counts as not the same. Server id 5 on both sides
    // means unchanged even if the local id was dropped.
    return (!built.driverId || built.driverId != stored.driverId) &&
           (!built.driverLocalId || built.driverLocalId != stored.driverLocalId);
}

// A correction is made from scale value, saved weight and time, without a document id, so it can
// be written before a new document has one.
template <typename Doc>
void writeCorrections(MoveSaveCalls<Doc> &calls, const MoveWeights &w)
{
    const auto one = [&](std::optional<double> scale, std::optional<double> saved, std::optional<DateTime> at) {
        if (auto c = WeightCorrectionModel::forSavedWeight(scale, saved, at.value_or(DateTime{})))
            calls.addCorrection(*c);
    };
    one(w.scaleBrutto, w.brutto, w.bruttoDate);
    one(w.scaleTara, w.tara, w.taraDate);
}

} // namespace

QString applyReason(const MovePolicy &policy, const QString &reason)
{
    return QString::fromUtf16(policy.reasonPrefix) + QStringLiteral(" (0), onApplyTap (") + reason +
           QLatin1Char(')');
}

template <typename Doc>
QCoro::Task<MoveApplied<Doc>> applyMove(const MovePolicy &policy, MoveSaveCalls<Doc> &calls, Doc built,
                                        const std::optional<Doc> &stored, MoveApplyState state, QString reason)
{
    writeCorrections(calls, state.weights);
    // The page's "no journal" (-1) is never stored as a journal id.
    built.ireestrLocalId = journalId(built.ireestrLocalId);
    MoveApplied<Doc> out{built};
    const bool closed = built.status == DocStatuses::closed;
    if (!stored) {
        built.id = -1;
        // Only out.doc receives the new id; built keeps -1. The steps after this must use
        // out.doc.id.
        out.doc = built;
        out.doc.id = calls.add(built);
        out.added = out.written = true;
        calls.toNextNum(built.docNum);
        if (closed && !state.adminEdit)
            calls.attach(out.doc.id, out.doc.ireestrLocalId);
    } else {
        bool dreestrReset = false;
        // An administrator's change of driver cuts the registry link, whether it is in the
        // document already or still pending. The link is cleared before the comparison and update
        // below, so the update stores the document without it.
        if (state.adminEdit && journalId(stored->ireestrLocalId) && driverChanged(built, *stored) &&
            (built.dreestrLocalId || calls.hasPendingRegistryLink(built.id))) {
            built.dreestrLocalId.reset();
            dreestrReset = true;
            calls.detachFromRegistry(built.id);
        }
        out.doc = built;
        // A save that changes nothing writes nothing: no change log row, no
        // update record for the server.
        out.written = dreestrReset || !(built == *stored);
        if (out.written)
            calls.update(built, applyReason(policy, reason));
        // An administrator's edit attaches again only after the reset above; otherwise the
        // existing link is left alone.
        if (closed && (!state.adminEdit || dreestrReset) && out.written)
            calls.attach(built.id, built.ireestrLocalId);
    }
    // Awaited, so the reloads below start only after the posting has finished.
    if (!state.adminEdit)
        co_await calls.post(out.doc.id);
    if (policy.applyReloadsBoxes)
        co_await calls.reloadBoxes();
    calls.reloadJournal();
    if (out.written)
        calls.docsUpdated();
    if (closed)
        calls.shortSend();
    co_return out;
}

// The template's body is visible only in this file. Another document type needs a line here and
// its extern twin in the header.
template QCoro::Task<MoveApplied<ProdIncomeModel>>
applyMove(const MovePolicy &, MoveSaveCalls<ProdIncomeModel> &, ProdIncomeModel, const std::optional<ProdIncomeModel> &,
          MoveApplyState, QString);
template QCoro::Task<MoveApplied<InmoveModel>>
applyMove(const MovePolicy &, MoveSaveCalls<InmoveModel> &, InmoveModel, const std::optional<InmoveModel> &,
          MoveApplyState, QString);

} // namespace vm
