#pragma once

#include "ui/page/docs_concrete_outcome/outcome_rules.h"

namespace vm {

class WpDocsStore;
class WpSysStore;

namespace outcome {

struct SplitWritten {
    OutcomeModel main;
    OutcomeModel difference;   // with its local id
};

// Stores a split shipment: the main document at the maximum (added when it
// is new) and its difference document under the next free number of the
// shipment numbering with its posting record (made at `now`), then moves
// the numbering on. One transaction: when
// the difference document cannot be made (no number left, no waybill number,
// no weighing times) or any write fails, neither document changes and the
// numbering stays; the failure reaches the caller.
SplitWritten writeOverloadSplit(WpDocsStore &docs, WpSysStore &numbering, OutcomeModel mainAtMaximum,
                                DifferenceSource source, qint64 userId, const QString &reason,
                                const DateTime &now);

} // namespace outcome
} // namespace vm
