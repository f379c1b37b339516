#pragma once

#include "domain/enums/i_document_type.h"
#include "domain/model/docs/inmove_model.h"
#include "domain/model/docs/outcome_model.h"
#include "domain/model/docs/prod_income_model.h"
#include "domain/model/docs/small_records.h"
#include "domain/model/mod/mod_doc_delete_model.h"
#include "domain/model/registry/dreestr_model.h"
#include "domain/model/registry/hreestr_box_model.h"
#include "domain/model/registry/hreestr_con_group_model.h"
#include "domain/model/registry/hreestr_model.h"
#include "domain/model/registry/hreestr_reis_model.h"
#include "domain/model/registry/hreestr_ticket_model.h"

#include "utils/json_fwd.h"

#include <QVariantMap>

namespace vm {

// Bodies of the operations whose wire form this program defines itself (the
// README lists them). They follow the known ones: keys in the server's
// spelling, every member present, null for an absent value, dates
// "dd.MM.yyyy", weighing times "dd.MM.yyyy HH:mm:ss", flags 1/0. A create of
// a kind that has an update body is that body without the server id; a
// child's "pid" and a document's registry links carry the server ids the
// sender placed in the link fields.
struct KsRequestBodies final {
    static Json createOutcome(const OutcomeModel &model);
    static Json createHreestr(const HreestrModel &model);
    static Json createHreestrReis(const HreestrReisModel &model);
    static Json createProdIncome(const ProdIncomeModel &model);
    static Json createInmove(const InmoveModel &model);
    static Json createInmoveBox(const InmoveBoxModel &model);
    static Json createProdincomeBox(const ProdincomeBoxModel &model);
    static Json createHreestrBox(const HreestrBoxModel &model);
    static Json createHreestrTicket(const HreestrTicketModel &model);
    static Json createHreestrConGroup(const HreestrConGroupModel &model);
    static Json createDreestr(const DreestrModel &model);
    static Json createDriver(const NewDriverModel &model);
    static Json createParty(const NewPartyModel &model);
    // The tare journal entry: site, shift, user, vehicle, trailer and driver
    // with their input types, weighing time and weight, shift date, comment.
    static Json createTw(const TaraModel &model);
    // Posting (direction true) or unposting of a document the server knows.
    static Json introduceDoc(IDocumentType docType, qint64 docServerId, bool direction);
    static Json deleteDoc(const ModDocDeleteModel &model);
    // A reference collection or number reserve: "method", then the members
    // (integers, reals, texts; an invalid value as null).
    static Json collection(const QString &method, const QVariantMap &members = {});
};

}   // namespace vm
