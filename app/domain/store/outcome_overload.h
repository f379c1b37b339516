#pragma once
// The split of an overloaded shipment: what the vehicle may carry by its
// axles, and the one store operation that turns a shipment above it into a
// closed parent at the maximum and an open child with the rest.

#include "domain/model/docs/outcome_model.h"
#include "domain/model/reference/tech_model.h"

#include <QString>

#include <optional>
#include <vector>

namespace vm {

class WpDocsStore;
class WpSysStore;

// The child's dates lie three hours after the parent's.
inline constexpr qint64 kOverloadChildShiftSeconds = 10800;

struct OverloadCheck {
    enum Verdict { notNeeded, noMaximum, tooHeavy, split };
    Verdict verdict = notNeeded;
    double max = 0;
    // For tooHeavy: the highest gross two shipments can take (2 × max − tare).
    double highestGross = 0;
};

// Whether the shipment (with gross and tare) must be split: by the axles of
// its vehicle plus trailer and the maximum of that count and trailer flag.
// A gross equal to the maximum is not split.
OverloadCheck checkOverload(const OutcomeModel &doc, const std::vector<TechModel> &vehicles,
                            const std::vector<TechModel> &trailers,
                            const std::vector<MaxVehileWeightModel> &maxWeights);

// The child of a split: a new unsent shipment with its own number and its
// own barcode, the weight above the maximum, three hours later.
OutcomeModel overloadChild(const OutcomeModel &doc, double max, qint64 docNum, const QString &barcode);
// The parent of a split: at the maximum, flagged overloaded, closed.
OutcomeModel overloadParent(const OutcomeModel &doc, double max);

struct OverloadSplit {
    OutcomeModel parent;   // as saved
    OutcomeModel child;    // as saved, with its local id
};

// One savepoint: the next free number, the child, the number cursor, the
// child's posting record and the closed parent (saved with `reason`). Either
// all of it is written or, when a step throws, none of it (the failure reaches
// the caller).
OverloadSplit commitOverloadSplit(WpDocsStore &docs, WpSysStore &numbers, const OutcomeModel &doc, double max,
                                  qint64 userId, const QString &reason, const DateTime &now);

} // namespace vm
