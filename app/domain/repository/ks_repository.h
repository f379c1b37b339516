#pragma once

#include "domain/enums/i_document_type.h"
#include "domain/model/docs/inmove_model.h"
#include "domain/model/docs/inmove_view_model.h"
#include "domain/model/docs/outcome_model.h"
#include "domain/model/docs/prod_income_model.h"
#include "domain/model/docs/small_records.h"
#include "domain/model/mod/hreestr_reis_mod_dreestr_model.h"
#include "domain/model/mod/mod_doc_delete_model.h"
#include "domain/model/mod/mod_set_dreestr_models.h"
#include "domain/model/reference/person_model.h"
#include "domain/model/reference/weight_zone_model.h"
#include "domain/model/registry/dreestr_model.h"
#include "domain/model/registry/hreestr_box_model.h"
#include "domain/model/registry/hreestr_con_group_model.h"
#include "domain/model/registry/hreestr_model.h"
#include "domain/model/registry/hreestr_reis_model.h"
#include "domain/model/registry/hreestr_ticket_model.h"
#include "domain/model/registry/ireestr_model.h"
#include "domain/model/registry/outcome_task_model.h"
#include "domain/model/sys/rec_object.h"
#include "utils/date_time.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QVariantList>
#include <QVariantMap>
#include <QString>

#include <functional>
#include <optional>

namespace vm {

// The central server as the stores and loaders see it: one asynchronous
// operation per server method. Every operation fails with the HTTP client's
// HttpException for a failed exchange, with KsAnswerError for an answer it
// cannot read and with KsRequestError for a model it cannot send; no
// operation returns a partial result.
class KsRepository {
public:
    virtual ~KsRepository() = default;

    // Document lists: the documents changed after `since` (all of them when
    // `full` or when there is no since-time), each with its record kind, in
    // the order of the server's answer. Link fields hold server ids.
    using Since = std::optional<DateTime>;
    virtual QCoro::Task<RecList<OutcomeModel>> getOutcomeList(Since since, bool full) = 0;
    virtual QCoro::Task<RecList<ProdIncomeModel>> getProdIncomeList(Since since, bool full) = 0;
    virtual QCoro::Task<RecList<ProdincomeBoxModel>> getProdincomeBoxList(Since since, bool full) = 0;
    virtual QCoro::Task<RecList<InmoveModel>> getInmoveList(Since since, bool full) = 0;
    virtual QCoro::Task<RecList<InmoveBoxModel>> getInmoveBoxList(Since since, bool full) = 0;
    virtual QCoro::Task<RecList<HreestrReisModel>> getHreestrReisList(Since since, bool full) = 0;
    virtual QCoro::Task<RecList<HreestrTicketModel>> getHreestrTicketList(Since since, bool full) = 0;
    virtual QCoro::Task<RecList<HreestrConGroupModel>> getHreestrConGroupList(Since since, bool full) = 0;
    virtual QCoro::Task<RecList<HreestrBoxModel>> getHreestrBoxList(Since since, bool full) = 0;
    virtual QCoro::Task<RecList<HreestrModel>> getHreestrList(Since since, bool full) = 0;
    virtual QCoro::Task<RecList<IreestrModel>> getIreestrList(Since since, bool full) = 0;
    virtual QCoro::Task<RecList<DreestrModel>> getDriverReestrList(Since since, bool full) = 0;
    virtual QCoro::Task<RecList<OutcomeTaskModel>> getOutcomeTaskList(Since since, bool full) = 0;
    virtual QCoro::Task<RecList<FgisMercuryModel>> getVsdList(Since since, bool full) = 0;

    // Updates of documents the server knows. The caller has put the server
    // ids of linked documents into the link fields.
    virtual QCoro::Task<> updateOutcome(OutcomeModel model) = 0;
    virtual QCoro::Task<> updateOutcomeTask(OutcomeTaskModel model) = 0;
    virtual QCoro::Task<qint64> updateIreestr(IreestrModel model) = 0;
    virtual QCoro::Task<qint64> updateHreestr(HreestrModel model) = 0;
    virtual QCoro::Task<> updateHreestrReis(HreestrReisModel model) = 0;
    virtual QCoro::Task<> updateProdIncome(ProdIncomeModel model) = 0;

    // Creates answer the new server id; links the id the server gives them.
    virtual QCoro::Task<qint64> createIreestr(IreestrModel model) = 0;
    virtual QCoro::Task<qint64> createOutcomeTask(OutcomeTaskModel model) = 0;
    virtual QCoro::Task<qint64> linkProdIncomeToReestr(ModProdIncomeSetDreestrModel model) = 0;
    virtual QCoro::Task<qint64> linkInmoveToReestr(ModInmoveSetDreestrModel model) = 0;
    virtual QCoro::Task<qint64> linkPartyToReestr(HreestrReisModDreestrModel model) = 0;
    // True when the server reports the shipment's certificate repaid.
    virtual QCoro::Task<bool> repaidVsd(qint64 outcomeServerId) = 0;

    // The ids of the parties held in a store.
    virtual QCoro::Task<QList<qint64>> getPartiesFromStorage(qint64 storageId) = 0;
    // The server's clock, as local time.
    virtual QCoro::Task<DateTime> getServerTime() = 0;

    // Operations whose wire form is this program's own (see the README).

    // Signs in: stores the token the server returns and gives the user id
    // (none when the answer carries no number). A wrong login or PIN fails
    // with an HttpException whose server error code is the authorisation code
    // (isServerAuthorizationFailure).
    virtual QCoro::Task<std::optional<qint64>> auth(QString login, qint64 pin) = 0;
    // The persons who may sign in at the site.
    virtual QCoro::Task<QList<PersonModel>> getCrew() = 0;
    // The weighing points an administrator may bind this computer to.
    virtual QCoro::Task<QList<AdmWeightZoneModel>> getAdmWp() = 0;
    // The certificate state of one shipment; id -1, the shipment's server id.
    virtual QCoro::Task<FgisMercuryModel> getVsd(qint64 outcomeServerId) = 0;
    // The store holding a harvest party (a trip's server id), if any.
    virtual QCoro::Task<std::optional<qint64>> getStoreHarvParty(qint64 reisServerId) = 0;
    // Where the server has an internal movement now.
    virtual QCoro::Task<InmoveStatusResponseModel> getInmoveStat(qint64 inmoveServerId) = 0;
    // New documents; each answers the new server id.
    virtual QCoro::Task<qint64> createOutcome(OutcomeModel model) = 0;
    virtual QCoro::Task<qint64> createProdIncome(ProdIncomeModel model) = 0;
    virtual QCoro::Task<qint64> createHreestr(HreestrModel model) = 0;
    virtual QCoro::Task<qint64> createHreestrReis(HreestrReisModel model) = 0;
    virtual QCoro::Task<qint64> createTw(TaraModel model) = 0;
    virtual QCoro::Task<qint64> createInmove(InmoveModel model) = 0;
    virtual QCoro::Task<qint64> createInmoveBox(InmoveBoxModel model) = 0;
    virtual QCoro::Task<qint64> createProdincomeBox(ProdincomeBoxModel model) = 0;
    virtual QCoro::Task<qint64> createHreestrBox(HreestrBoxModel model) = 0;
    virtual QCoro::Task<qint64> createHreestrTicket(HreestrTicketModel model) = 0;
    virtual QCoro::Task<qint64> createHreestrConGroup(HreestrConGroupModel model) = 0;
    virtual QCoro::Task<qint64> createDreestr(DreestrModel model) = 0;
    virtual QCoro::Task<qint64> createDriver(NewDriverModel model) = 0;
    virtual QCoro::Task<qint64> createParty(NewPartyModel model) = 0;
    // Posts (direction true) or unposts a document the server knows.
    virtual QCoro::Task<> introduceDoc(IDocumentType docType, qint64 docServerId, bool direction) = 0;
    // Deletes a document on the server by its server id.
    virtual QCoro::Task<> deleteDoc(ModDocDeleteModel model) = 0;
    // A reference collection or number reserve, "method" and the given
    // members in the body (none for a collection): the records of the
    // answer's "docs" as rows, value i from member "_i" (an integer as qint64,
    // a real as double, a text as QString, a missing or null member as an
    // invalid QVariant). The loader maps value i to column i of the
    // collection's table.
    virtual QCoro::Task<QList<QVariantList>> getCollection(QString method, QVariantMap members = {}) = 0;

    // Who signs in again when the server refuses the session of a request
    // other than the sign-in (status 401): it gets the token the request
    // carried and tells whether the request may go once more with the token
    // then current. None (the default): a refused request fails as it came.
    using SessionRenewal = std::function<QCoro::Task<bool>(QString refusedToken)>;
    virtual void setSessionRenewal(SessionRenewal renewal) { static_cast<void>(renewal); }
};

}   // namespace vm
