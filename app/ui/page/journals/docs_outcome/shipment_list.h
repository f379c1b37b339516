#pragma once
// What the shipment journal lists of the shipments read for one order: this
// site's own shipments and the copies of those sent to it, the copies of an
// overload pair merged on the receiving site, each shipment decorated with its
// posting state, pending-record error mark and lock date, and beside them the
// waybill-number previews and the certificate statuses. Reads the database,
// writes nothing.

#include "domain/enums/fgis_merc_vsd_statuses.h"
#include "domain/model/docs/outcome_model.h"
#include "domain/model/mod/mod_introduce_model.h"
#include "domain/model/reference/zsk_model.h"
#include "domain/model/registry/outcome_task_model.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <optional>

namespace vm {

class WpCollectionsRepository;
struct JournalSession;

struct ShipmentList {
    // The shipments listed, in the order read.
    QList<OutcomeModel> shipments;
    // "У одного из связанных по перегрузке документов …": pairs left out.
    QStringList problems;
    // The waybill number each shipment without one will get.
    QHash<qint64, QString> ttnPreviews;
    // Only with certificates on: the certificate status of each shipment.
    QHash<qint64, std::optional<FgisMercVsdStatuses>> vsdStatuses;
    // Some unnumbered shipment is open and none is posted: numbers may be made.
    bool ttnGenerateVisible = false;

    struct Context {
        WpCollectionsRepository &repo;
        const JournalSession &session;
        const OutcomeTaskModel &order;
        qint64 zskId;                     // this site
        std::optional<ZskModel> site;     // its lock dates
        bool mercury = false;             // certificates on
    };
    // Takes the read list over: a journal of 100 000 large records is not copied.
    static ShipmentList of(QList<OutcomeModel> read, const Context &context);

    // One shipment as every list shows it (see DocsOutcomeController::summInfoFromDoc).
    static OutcomeModel decorated(const OutcomeModel &doc, WpCollectionsRepository &repo,
                                  const std::optional<ZskModel> &site, bool errors,
                                  const std::optional<ModIntroduceModel> &introduce);
};

} // namespace vm
