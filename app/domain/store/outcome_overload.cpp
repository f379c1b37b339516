/*
 * Decides whether a shipment is above the maximum for its axles and splits it into two documents.
 * checkOverload supplies the verdict and the maximum; commitOverloadSplit takes that maximum,
 * builds both halves with overloadChild and overloadParent and stores them in one transaction.
 * With maximum 40, tare 15 and gross 50, the parent gets gross 40 and net 25, the child gross 25
 * and net 10, and the nets add up to the original 35.
 */
#include "domain/store/outcome_overload.h"

#include "domain/model/mod/mod_introduce_model.h"
#include "domain/repository/wp_collections_repository.h"
#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_sys_store.h"

#include <QUuid>

namespace vm {

OverloadCheck checkOverload(const OutcomeModel &doc, const std::vector<TechModel> &vehicles,
                            const std::vector<TechModel> &trailers,
                            const std::vector<MaxVehileWeightModel> &maxWeights)
{
    qint64 axes = 0;
    bool hasTrailer = false;
    for (const TechModel &v : vehicles) {
        if (doc.transportId && v.id == *doc.transportId) {
            axes += v.axesCount.value_or(0);
            break;
        }
    }
    for (const TechModel &t : trailers) {
        // The trailer flag is set only when the trailer is found in the list; an unknown id counts
        // as no trailer and adds no axles.
        if (doc.trailerId && t.id == *doc.trailerId) {
            axes += t.axesCount.value_or(0);
            hasTrailer = true;
            break;
        }
    }
    const MaxVehileWeightModel *entry = nullptr;
    for (const MaxVehileWeightModel &m : maxWeights) {
        // Both the axle sum and the trailer flag must match exactly; there is no fallback to a
        // near count.
        if (m.axesCount == axes && m.signTrailer == hasTrailer) {
            entry = &m;
            break;
        }
    }
    OverloadCheck check;
    if (!entry) {
        check.verdict = OverloadCheck::noMaximum;
        return check;
    }
    check.max = entry->value;
    const double gross = doc.brutto.value_or(0);
    const double tare = doc.tara.value_or(0);
    if (gross <= check.max)
        return check;
    // The left side is the child's gross: the rest plus the tare. With maximum 40 and tare 15,
    // gross 50 gives 25 and can be split; gross 70 gives 45 and is too heavy, the highest possible
    // being 65.
    if (tare + gross - check.max > check.max) {
        check.verdict = OverloadCheck::tooHeavy;
        check.highestGross = check.max * 2 - tare;
        return check;
    }
    check.verdict = OverloadCheck::split;
    return check;
}

OutcomeModel overloadChild(const OutcomeModel &doc, double max, qint64 docNum, const QString &barcode)
{
    const auto later = [](const std::optional<DateTime> &d) -> std::optional<DateTime> {
        return d ? std::optional<DateTime>(d->addSeconds(kOverloadChildShiftSeconds)) : std::nullopt;
    };
    // Starts from a full copy, so whatever is not reset below, such as the tare and the status,
    // carries over from the original.
    OutcomeModel child = doc;
    // A placeholder until commitOverloadSplit puts in the id the repository returns.
    child.id = -1;
    child.serverId = std::nullopt;
    child.sendingTimestamp = std::nullopt;
    child.barcode = barcode;
    child.docNum = docNum;
    child.ttnNumber = doc.ttnNumber ? std::optional<QString>(*doc.ttnNumber + QStringLiteral("-П")) : std::nullopt;
    child.overloadLocalId = doc.id;
    child.docDate = doc.docDate.addSeconds(kOverloadChildShiftSeconds);
    child.bruttoDate = later(doc.bruttoDate);
    child.taraDate = later(doc.taraDate);
    child.brutto = doc.brutto.value_or(0) - max + doc.tara.value_or(0);
    child.netto = doc.brutto.value_or(0) - max;
    child.isOverloaded = false;
    return child;
}

OutcomeModel overloadParent(const OutcomeModel &doc, double max)
{
    OutcomeModel parent = doc;
    parent.brutto = max;
    parent.netto = max - doc.tara.value_or(0);
    parent.isOverloaded = true;
    parent.status = DocStatuses::closed;
    return parent;
}

OverloadSplit commitOverloadSplit(WpDocsStore &docs, WpSysStore &numbers, const OutcomeModel &doc, double max,
                                  qint64 userId, const QString &reason, const DateTime &now)
{
    OverloadSplit out;
    docs.repository().runInTransaction([&] {
        const qint64 number = numbers.getCheckedNextNum(numbering_kind::outcome());
        out.child = overloadChild(doc, max, number, QUuid::createUuid().toString(QUuid::WithoutBraces));
        // The child is stored first because its posting record below refers to it by this id.
        out.child.id = docs.repository().addDocOutcome(out.child);
        // The cursor moves on only after the child has been stored with the number.
        numbers.toNextNum(numbering_kind::outcome(), number);
        // sendingTimestamp is not set, so the posting starts as unsent.
        ModIntroduceModel posting;
        posting.id = -1;
        posting.docType = IDocumentType::outcome;
        posting.docLocalId = out.child.id;
        posting.introduceDirection = true;
        posting.createTimestamp = now;
        docs.repository().addModIntroduce(posting);
        out.parent = overloadParent(doc, max);
        docs.updateDocOutcome(out.parent, true, userId, reason);
        // The parent's own pending posting goes to the queue again after its closing.
        if (const std::optional<ModIntroduceModel> own =
                docs.repository().getModIntroduceFromDoc(doc.id, IDocumentType::outcome))
            docs.repository().addModIntroduce(*own);
    });
    return out;
}

} // namespace vm
