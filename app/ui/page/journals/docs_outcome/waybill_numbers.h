#pragma once
// The waybill numbers the shipment journal makes for the listed shipments of
// this site that have none: "<legal person's code>-<prefix>-<number>", an
// overload child's after its parent with "-П", a receiving copy's after its
// original. An outgoing order numbers after this site's legal person, an
// incoming one after the sender's.

#include "domain/model/docs/outcome_model.h"

#include <QList>
#include <QString>

namespace vm {

class WpDocsStore;
struct JournalSession;

struct WaybillNumbering {
    WpDocsStore &docs;
    const JournalSession &session;
    qint64 zskId;         // this site
    bool outgoing;        // the order leaves this site
    bool ownIncoming;     // an order from outside to this site
    qint64 userId;
    QString saveTag;

    // Numbers and saves every shipment of `listed` that needs one; false when
    // none was numbered (none needed one, or an incoming order's original is
    // not here).
    bool run(const QList<OutcomeModel> &listed) const;
};

} // namespace vm
