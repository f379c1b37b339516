#pragma once

#include "domain/model/docs/inmove_model.h"
#include "domain/model/docs/inmove_view_model.h"
#include "domain/model/docs/outcome_model.h"
#include "domain/model/docs/prod_income_model.h"
#include "domain/model/docs/small_records.h"
#include "domain/model/mod/hreestr_reis_mod_dreestr_model.h"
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

#include "utils/json_fwd.h"

#include <QList>
#include <QString>

#include <stdexcept>
#include <vector>

namespace vm {

// The server's answer could not be read: a member missing, of the wrong
// type, or a value that does not convert. The text names the operation, the
// record and the member; it is what the user sees.
class KsAnswerError final : public std::runtime_error {
public:
    explicit KsAnswerError(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

// A request cannot be built: a required field of the model has no value.
// Nothing has been sent.
class KsRequestError final : public std::runtime_error {
public:
    explicit KsRequestError(const QString &message);
};

// One member of a positional record, as the record layouts declare it.
struct KsRecordMember {
    enum class Type { integer, number, text };
    // How a text is read: the reader of a sample record needs to know.
    enum class TextForm { plain, calendarDate, dateTime, wholeNumber };

    int position;   // the key "_<position>"
    Type type;
    bool required;
    TextForm textForm = TextForm::plain;
};

// Conversions between the server's wire forms and the domain models: the
// positional records of the document lists (each member read with its JSON
// type, a required one present and not null), and the request bodies (every
// member present, null for an absent value, dates "dd.MM.yyyy", weighing
// times "dd.MM.yyyy HH:mm:ss", flags 1/0, statuses and input types as numbers).
// A record converter throws KsAnswerError; a body converter KsRequestError.
struct ApiModelConverter final {
    // The list operations' records; `method` names the operation in errors.
    static OutcomeModel toDomainOutcome(const Json &record);
    static ProdIncomeModel toDomainProdIncome(const Json &record);
    static ProdincomeBoxModel toDomainProdincomeBox(const Json &record);
    static InmoveModel toDomainInmove(const Json &record);
    static InmoveBoxModel toDomainInmoveBox(const Json &record);
    static HreestrReisModel toDomainHreestrReis(const Json &record);
    static HreestrTicketModel toDomainHreestrTicket(const Json &record);
    static HreestrConGroupModel toDomainHreestrConGroup(const Json &record);
    static HreestrBoxModel toDomainHreestrBox(const Json &record);
    static HreestrModel toDomainHreestr(const Json &record);
    static IreestrModel toDomainIreestr(const Json &record);
    static DreestrModel toDomainDreestr(const Json &record);
    static OutcomeTaskModel toDomainOutcomeTask(const Json &record);
    static FgisMercuryModel toDomainFgisMercuryItemResponse(const Json &record);
    // Records of this program's own operations (see the README): a person of
    // "get_crew", the placement of "get_inmove_stat", a weighing point of "get_adm_wp".
    static PersonModel toDomainPerson(const Json &record);
    static InmoveStatusResponseModel toDomainInmoveStatus(const Json &record);
    static AdmWeightZoneModel toDomainAdmWeightZone(const Json &object);

    // Which fields of the model a list record holds, by their place in the
    // model's field list: those its layout fills from a member the record
    // has (null or not). A field it does not hold is only the converter's
    // default. Empty for a model without a positional layout.
    template <class M>
    static std::vector<bool> carriedFields(const Json &record);

    // The members of a list operation's record, in key order; empty for an
    // operation that is no positional list.
    static QList<KsRecordMember> recordLayout(const QString &method);

    // Request bodies of the sending operations, "method" first.
    static Json toApiUpdateOutcome(const OutcomeModel &model);
    static Json toApiUpdateOutcomeTask(const OutcomeTaskModel &model);
    static Json toApiUpdateIreestr(const IreestrModel &model);
    static Json toApiUpdateHreestr(const HreestrModel &model);
    static Json toApiUpdateHreestrReis(const HreestrReisModel &model);
    static Json toApiUpdateProdIncome(const ProdIncomeModel &model);
    static Json toApiCreateIreestr(const IreestrModel &model);
    static Json toApiCreateOutcomeTask(const OutcomeTaskModel &model);
    static Json toApiLinkProdIncomeToReestr(const ModProdIncomeSetDreestrModel &model);
    static Json toApiLinkInmoveToReestr(const ModInmoveSetDreestrModel &model);
    static Json toApiLinkPartyToReestr(const HreestrReisModDreestrModel &model);

    // The server time text "dd.MM.yyyy HH:mm:ss" as local time.
    static DateTime toDomainServerTime(const QString &text);
};

}   // namespace vm
