// Request bodies of the sending operations. Each body is one table: key,
// conversion, model field, required or not; the key order is the body's.

#include "data/source/remote/network/ks/api_model_converter.h"

#include "data/source/remote/network/ks/ks_request_bodies.h"
#include "utils/date_format.h"
#include "utils/json.h"

#include <variant>

namespace vm {

namespace ksbody {

// Builds the JSON that goes out when a document or reference record is created, updated, linked,
// introduced or deleted. The public methods at the end pair a method name with a constant table,
// and bodyOf walks that table: it reads the model field each row points at, converts it by its
// type, and lets the row's Put adjust dates, flags and id checks. A missing required value or a
// refused id ends the build with KsRequestError, which nothing here catches, so it reaches the
// caller. introduceDoc and collection take their values as arguments and fill the body by hand,
// outside those checks. Only constant tables are shared, so the calls need no order.
enum class Put {
    // Null comes only from an optional without a value. A text field that holds an empty string is
    // still sent as "".
    value,        // integer, real or text as it stands; empty as null
    date,         // "dd.MM.yyyy"
    // This is also the fallback for times: a DateTime field under any Put other than date is
    // written with hours, minutes and seconds.
    dateTime,     // "dd.MM.yyyy HH:mm:ss"
    // No branch tests for flag, status or inputType; the field's type decides the conversion. So
    // flag yields 1 or 0 because the field is a bool, and on a qint64 field holding 5 it would
    // send 5.
    flag,         // 1 or 0
    status,       // the status number
    inputType,    // the number, or null
    // Takes effect only on a DocStatuses field. The other statuses all collapse to 0, so the
    // receiver cannot tell them apart from this key.
    inWorkFlag,   // 1 when the status is "in work", otherwise 0
    // Works only on an optional field and is tested before the required mark, so an empty field is
    // sent as 0 and is not refused.
    presence,     // 1 when the field has a value, otherwise 0
    // The test covers every negative number, not just -1, and applies to qint64 fields, plain or
    // optional. Zero passes, and so does an empty optional, which goes out as null.
    realId,       // an id the server must know: -1 (this system's "none") is refused
};

// Lists the field types a row may point at. A field of another type does not compile until it is
// added here, and it then also needs a valueOf overload or a branch in formatted, because bodyOf
// is compiled for each alternative whether or not a table uses it.
template <class M>
using Source =
    std::variant<qint64 M::*, std::optional<qint64> M::*, double M::*, std::optional<double> M::*, QString M::*,
                 std::optional<QString> M::*, DateTime M::*, std::optional<DateTime> M::*, bool M::*, DocStatuses M::*,
                 std::optional<InputType> M::*, DreestrTypes M::*, IDocumentType M::*>;

// One row of a body. M ties the row to its model, so a pointer to a member of an unrelated model
// is rejected at compile time.
template <class M>
struct Member {
    // Only the pointer is kept, not the text. The rows use string literals, which live as long as
    // the program.
    const char *key;
    Put put;
    // A pointer to member names a field without any object; bodyOf applies it to the model it is
    // given, so one table serves every instance.
    Source<M> source;
    // Consulted only for optional fields whose Put is not presence. On a plain field the mark
    // changes nothing, since such a field has a value at all times.
    bool required = false;
};

// Lets a row end in the word "required" instead of a bare true. Rows that leave it out get the
// member's default, false.
constexpr bool required = true;

// The valueOf overloads are chosen by the exact type of the field, with the optional already
// unwrapped by bodyOf. They know nothing of Put; whatever depends on it is settled earlier, in
// formatted.
Json valueOf(qint64 v)
{
    return v;
}
// Kept apart from the integer overload so that a weight or percentage held as a real keeps its
// fraction: 12.5 is sent as 12.5.
Json valueOf(double v)
{
    return v;
}
// Sends a number, not JSON true or false. Without this overload a bool argument would be ambiguous
// between the qint64 and double ones.
Json valueOf(bool v)
{
    return v ? 1 : 0;
}
// toStdString gives UTF-8, which is the encoding JSON text needs, so Cyrillic names and comments
// survive. A null QString becomes "" here, not a JSON null.
Json valueOf(const QString &v)
{
    return v.toStdString();
}
Json valueOf(DocStatuses v)
{
    return v.value();
}
// The models hold this type only inside an optional as far as Source allows, so an empty input
// type never gets here: bodyOf has already written null for it.
Json valueOf(InputType v)
{
    return v.value();
}
Json valueOf(DreestrTypes v)
{
    return v.value();
}
Json valueOf(IDocumentType v)
{
    return v.value();
}

// Converts one present value. The branches are chosen at compile time from the field type, and put
// is then looked at only where one type has more than one written form: times and statuses. For an
// optional field the caller must have checked that it holds a value.
template <class T>
Json formatted(const T &value, Put put)
{
    // Times are sent as text in one of two layouts. The same moment at 07:40 keeps its time under
    // dateTime and is cut to the day under date.
    if constexpr (std::is_same_v<T, DateTime>) {
        return (put == Put::date ? kDateFormatter : kDateTimeFormatter).format(value).toStdString();
    } else if constexpr (std::is_same_v<T, DocStatuses>) {
        // Reduces the status to a yes or no. With the status equal to inWork the key gets 1; with
        // any other status it gets 0, whatever its number is.
        if (put == Put::inWorkFlag)
            return value == DocStatuses::inWork ? 1 : 0;
        // Under every other Put the full status number is sent, so status and value give the same
        // result for this type.
        return value.value();
    } else {
        // For the remaining types put has no influence on the value written here; presence and
        // realId are dealt with in bodyOf, around this call.
        return valueOf(value);
    }
}

// Tells bodyOf at compile time whether a field can be empty. It matches only a bare std::optional,
// so bodyOf strips const and the reference from the field type before asking.
template <class T>
struct IsOptional : std::false_type {
};
// Chosen for optionals by partial specialization; everything else falls to the false version
// above.
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {
};

// Yields the type inside an optional, or the type itself when there is none, so that one test for
// qint64 covers both qint64 and std::optional<qint64> fields.
template <class T>
struct Plain {
    using type = T;
};
template <class T>
struct Plain<std::optional<T>> {
    using type = T;
};

// Fills a body from a table, row by row. M is deduced from the model and from the table, so a
// table that belongs to a different model does not compile. Count comes from the array, so a row
// added to a table is picked up with no number to maintain. The body is local: when a row throws,
// nothing half-filled reaches the caller.
template <class M, std::size_t Count>
Json bodyOf(const char *method, const M &model, const Member<M> (&members)[Count])
{
    Json body = Json::object();
    // Written before the rows, so the method name is the first key inserted. A table must not have
    // a row with the key "method", since it would overwrite this value.
    body["method"] = method;
    // Rows are handled in table order, which sets the order of insertion and also which problem is
    // reported: with several required values missing, the exception names the first one in the
    // table. A key listed twice would keep the later value.
    for (const Member<M> &member : members) {
        // The generic lambda is compiled once for each alternative of Source, and visit runs the
        // one matching the pointer stored in the row. That is why the type questions inside use if
        // constexpr: has_value, for instance, does not exist on a plain field.
        std::visit(
            [&](auto pointer) {
                // Binds a reference to the field of this model, so texts are not copied before
                // conversion.
                const auto &field = model.*pointer;
                using FieldType = std::remove_cvref_t<decltype(field)>;
                // Only optional fields have the three outcomes of value, null or refusal; a plain
                // field goes straight to its conversion.
                if constexpr (IsOptional<FieldType>::value) {
                    // Must come before the value test. Otherwise a filled field would send its
                    // content, and an empty one null or an exception, where the key needs 1 or 0.
                    if (member.put == Put::presence) {
                        body[member.key] = field.has_value() ? 1 : 0;
                    } else if (field.has_value()) {
                        // The dereference is valid because has_value was tested in this branch's
                        // condition.
                        body[member.key] = formatted(*field, member.put);
                    } else if (member.required) {
                        // Stops the whole request rather than sending a null for a required key.
                        // The text carries the method and the JSON key, not the model field: an
                        // outcome without a driver names "create_outcome" and "driver".
                        throw KsRequestError(QStringLiteral("Запрос \"") + QLatin1String(method)
                                             + QStringLiteral("\" не составлен: нет значения для \"")
                                             + QLatin1String(member.key) + QLatin1Char('"'));
                    } else {
                        // The key is written even when there is nothing to send, so the bodies of
                        // one method all have the same set of keys and an empty field shows as an
                        // explicit null.
                        body[member.key] = nullptr;
                    }
                } else {
                    // A plain field cannot be empty, so neither null nor the required mark plays a
                    // part. Zero, an empty text or a false flag is sent as it is.
                    body[member.key] = formatted(field, member.put);
                }
                // Limits the id check to integer fields. It looks at the unwrapped type, so it
                // works the same for ids that may be empty and for ids that may not.
                if constexpr (std::is_same_v<typename Plain<FieldType>::type, qint64>) {
                    // Runs after the value is stored and reads it back from the body. The integer
                    // test comes first because an empty optional has been stored as null, and
                    // reading null as a number would throw a JSON error. With zskId at -1,
                    // createDreestr fails with a text that ends by naming "zsk" = -1.
                    if (member.put == Put::realId && body[member.key].is_number_integer()
                        && body[member.key].template get<qint64>() < 0)
                        throw KsRequestError(QStringLiteral("Запрос \"") + QLatin1String(method)
                                             + QStringLiteral("\" не отправлен: \"") + QLatin1String(member.key)
                                             + QStringLiteral("\" = ") + QString::fromStdString(body[member.key].dump())
                                             + QStringLiteral(" не указывает на объект сервера"));
                }
            },
            member.source);
    }
    // Reached only when every row was accepted, so a returned body has all its required optional
    // values filled.
    return body;
}

// ---- the bodies

using OM = OutcomeModel;
// "outcome_id" first, then the shipment itself; a new shipment sends the rest.
#define VM_OUTCOME_BODY_MEMBERS                                                                                        \
    {"mobile_status", Put::status, &OM::status},                                                                       \
    {"doc_type", Put::value, &OM::docType},                                                                            \
    {"doc_date", Put::date, &OM::docDate},                                                                             \
    {"doc_pref", Put::value, &OM::docPref},                                                                            \
    {"doc_num", Put::value, &OM::docNum},                                                                              \
    {"ttn_numb", Put::value, &OM::ttnNumber},                                                                          \
    {"material", Put::value, &OM::materialId, required},                                                               \
    {"material_is_gost", Put::flag, &OM::materialIsGOST},                                                              \
    {"dicmount", Put::value, &OM::dicmountId, required},                                                               \
    {"st_from", Put::value, &OM::stFromId, required},                                                                  \
    {"parent_id", Put::value, &OM::parentId},                                                                          \
    {"task_id", Put::value, &OM::taskLocalId},                                                                         \
    {"overload_id", Put::value, &OM::overloadLocalId},                                                                 \
    {"is_overloaded", Put::flag, &OM::isOverloaded},                                                                   \
    {"stoper", Put::value, &OM::stoperId, required},                                                                   \
    {"agn_from", Put::value, &OM::agnFromId},                                                                          \
    {"agn_to", Put::value, &OM::agnToId, required},                                                                    \
    {"jurperson_from", Put::value, &OM::jurpersonFromId},                                                              \
    {"zsk_from", Put::value, &OM::zskFromId},                                                                          \
    {"zsk_to", Put::value, &OM::zskToId},                                                                              \
    {"cargp_from", Put::value, &OM::cargoPointFromId},                                                                 \
    {"cargp_to", Put::value, &OM::cargoPointToId},                                                                     \
    {"st_place", Put::value, &OM::cellFromId},                                                                         \
    {"transport", Put::value, &OM::transportId, required},                                                             \
    {"sign_input_type_transport", Put::inputType, &OM::transportInputType},                                            \
    {"trailer", Put::value, &OM::trailerId},                                                                           \
    {"sign_input_type_trailer", Put::inputType, &OM::trailerInputType},                                                \
    {"driver", Put::value, &OM::driverId, required},                                                                   \
    {"sign_input_type_driver", Put::inputType, &OM::driverInputType},                                                  \
    {"brutto", Put::value, &OM::brutto, required},                                                                     \
    {"brutto_date", Put::dateTime, &OM::bruttoDate, required},                                                         \
    {"tara", Put::value, &OM::tara, required},                                                                         \
    {"tara_jrn", Put::value, &OM::taraId},                                                                             \
    {"tara_date", Put::dateTime, &OM::taraDate, required},                                                             \
    {"netto", Put::value, &OM::netto, required},                                                                       \
    {"party", Put::value, &OM::partyId},                                                                               \
    {"party_fond", Put::value, &OM::partyFondId},                                                                      \
    {"party_agn", Put::value, &OM::partyAgnId},                                                                        \
    {"faceacc", Put::value, &OM::faceaccId},                                                                           \
    {"payer_id", Put::value, &OM::payerId},                                                                            \
    {"work_shift", Put::value, &OM::wshiftId},                                                                         \
    {"wt_user", Put::value, &OM::weightUserId},                                                                        \
    {"sdecnumb", Put::value, &OM::declarationNumb},                                                                    \
    {"stock_fac", Put::value, &OM::personalStorageFaceaccId},                                                          \
    {"stock_dept", Put::value, &OM::personalStorageFaceaccDeptId},                                                     \
    {"prod_order", Put::value, &OM::prodOrderId},                                                                      \
    {"brutto_input_type", Put::inputType, &OM::bruttoInputType},                                                       \
    {"tara_input_type", Put::inputType, &OM::taraInputType},                                                           \
    {"weight_comment", Put::value, &OM::weightComment},                                                                \
    {"ch_user_weight_comment", Put::value, &OM::chUserWeightCommentId}

// Puts the server id in front of the shared rows. An update whose serverId is empty is refused
// before anything is sent, since the body would not say which shipment to change. In the shared
// rows, task_id and overload_id are copied from the Local fields exactly as they stand; no id is
// translated here.
const Member<OM> kUpdateOutcome[] = {{"outcome_id", Put::value, &OM::serverId, required}, VM_OUTCOME_BODY_MEMBERS};
// The same rows without outcome_id, so a change to the macro alters both the create and the update
// body, with the same required marks.
const Member<OM> kCreateOutcome[] = {VM_OUTCOME_BODY_MEMBERS};

using OTM = OutcomeTaskModel;
// The rows before the place where the update body inserts its status. They are split from the tail
// for that reason: the create table joins head and tail directly, while the update table puts one
// row between them.
#define VM_OUTCOME_TASK_BODY_HEAD                                                                                      \
    {"task_date", Put::date, &OTM::docDate},                                                                           \
    {"material", Put::value, &OTM::materialId},                                                                        \
    {"party_fond", Put::value, &OTM::partyFondId},                                                                     \
    {"party_agn", Put::value, &OTM::partyAgnId},                                                                       \
    {"zsk_from", Put::value, &OTM::zskFromId},                                                                         \
    {"agn_to", Put::value, &OTM::agnToId},                                                                             \
    {"zsk_to", Put::value, &OTM::zskToId},                                                                             \
    {"cargp_from", Put::value, &OTM::cargoPointFromId},                                                                \
    {"cargp_to", Put::value, &OTM::cargoPointToId},                                                                    \
    {"facc", Put::value, &OTM::faceaccId},                                                                             \
    {"payer_id", Put::value, &OTM::payerId}
// Two keys come from one field. With prodOrderId at 7451 the body has from_prod 1 and prod_order
// 7451; with it empty, from_prod is 0 and prod_order is null. Both rows have to go on pointing at
// the same field, or the flag and the id could disagree.
#define VM_OUTCOME_TASK_BODY_TAIL                                                                                      \
    {"sdecnumb", Put::value, &OTM::declarationNumb},                                                                   \
    {"from_prod", Put::presence, &OTM::prodOrderId},                                                                   \
    {"prod_order", Put::value, &OTM::prodOrderId}

// Here the status sits between payer_id and sdecnumb and is sent under "status" as the in-work
// flag, unlike the other documents, which send the full number under "mobile_status".
const Member<OTM> kUpdateOutcomeTask[] = {
    {"id", Put::value, &OTM::serverId, required},
    VM_OUTCOME_TASK_BODY_HEAD,
    {"status", Put::inWorkFlag, &OTM::status},
    VM_OUTCOME_TASK_BODY_TAIL,
};
// A new order carries no status.
const Member<OTM> kCreateOutcomeTask[] = {VM_OUTCOME_TASK_BODY_HEAD, VM_OUTCOME_TASK_BODY_TAIL};

using IRM = IreestrModel;
// None of these rows is marked required, so an empty optional goes out as null and a create from
// this table is not refused for a missing value.
#define VM_IREESTR_BODY_MEMBERS                                                                                        \
    {"zsk", Put::value, &IRM::zskId},                                                                                  \
    {"doc_date", Put::date, &IRM::docDate},                                                                            \
    {"work_shift", Put::value, &IRM::wshiftId},                                                                        \
    {"weight_user", Put::value, &IRM::weightUserId},                                                                   \
    {"mobile_status", Put::status, &IRM::status}
// The server id travels as "reestr_id" and is the only required row, so it alone can stop this
// update.
const Member<IRM> kUpdateIreestr[] = {{"reestr_id", Put::value, &IRM::serverId, required}, VM_IREESTR_BODY_MEMBERS};
const Member<IRM> kCreateIreestr[] = {VM_IREESTR_BODY_MEMBERS};

using HM = HreestrModel;
// mobid carries the model's own id, which is a different number from serverId. It is sent on
// create and on update alike.
#define VM_HREESTR_BODY_MEMBERS                                                                                        \
    {"mobid", Put::value, &HM::id},                                                                                    \
    {"zsk_id", Put::value, &HM::zskId},                                                                                \
    {"whift_date", Put::date, &HM::whiftDate},                                                                         \
    {"wshift", Put::value, &HM::wshiftId},                                                                             \
    {"user_id", Put::value, &HM::weightUserId},                                                                        \
    {"stoper", Put::value, &HM::stoperId},                                                                             \
    {"mobile_status", Put::status, &HM::status}
// Two ids are in this body: "id" is the server's and "mobid" is the model's own. Swapping the
// fields would still compile, as long as their types are both in Source, so take care when editing
// these rows.
const Member<HM> kUpdateHreestr[] = {{"id", Put::value, &HM::serverId, required}, VM_HREESTR_BODY_MEMBERS};
// With no "id" row, the model's own id in mobid is the only id of the register itself in this
// body.
const Member<HM> kCreateHreestr[] = {VM_HREESTR_BODY_MEMBERS};

using RM = HreestrReisModel;
// Gross weight and its time are required, while tara, tara_date and netto are not, so a trip that
// has been weighed only once can be sent with those optionals as null. The parent id, batch year,
// supplier, transport, driver and material rows named by required must be filled even then.
#define VM_HREESTR_REIS_BODY_MEMBERS                                                                                   \
    {"mobile_status", Put::status, &RM::status},                                                                       \
    {"zsk_id", Put::value, &RM::zskId},                                                                                \
    {"jurperson", Put::value, &RM::jurpersonId},                                                                       \
    {"pid", Put::value, &RM::parentId, required},                                                                      \
    {"fond", Put::value, &RM::partyFondId, required},                                                                  \
    {"agn", Put::value, &RM::partyAgnId, required},                                                                    \
    {"transport", Put::value, &RM::transportId, required},                                                             \
    {"sign_input_type_transport", Put::inputType, &RM::transportInputType},                                            \
    {"trailer", Put::value, &RM::trailerId},                                                                           \
    {"sign_input_type_trailer", Put::inputType, &RM::trailerInputType},                                                \
    {"driver", Put::value, &RM::driverId, required},                                                                   \
    {"sign_input_type_driver", Put::inputType, &RM::driverInputType},                                                  \
    {"storage", Put::value, &RM::storageId},                                                                           \
    {"brutto", Put::value, &RM::brutto, required},                                                                     \
    {"brutto_date", Put::dateTime, &RM::bruttoDate, required},                                                         \
    {"taraw_id", Put::value, &RM::taraLocalId},                                                                        \
    {"tara", Put::value, &RM::tara},                                                                                   \
    {"tara_date", Put::dateTime, &RM::taraDate},                                                                       \
    {"netto", Put::value, &RM::netto},                                                                                 \
    {"material", Put::value, &RM::materialId, required},                                                               \
    {"harv_lot", Put::value, &RM::harvLotId},                                                                          \
    {"dicmount", Put::value, &RM::dicmountId},                                                                         \
    {"sign_night", Put::flag, &RM::signNight},                                                                         \
    {"prod_order", Put::value, &RM::prodOrderId},                                                                      \
    {"wp_id", Put::value, &RM::wpId},                                                                                  \
    {"brutto_input_type", Put::inputType, &RM::bruttoInputType},                                                       \
    {"tara_input_type", Put::inputType, &RM::taraInputType},                                                           \
    {"switch_to_box", Put::flag, &RM::switchToBox},                                                                    \
    {"weight_comment", Put::value, &RM::weightComment},                                                                \
    {"ch_user_weight_comment", Put::value, &RM::chUserWeightCommentId}
// The trip's own server id goes out as "reis_id". The parent's id is a separate required row,
// "pid", so both must be present for an update.
const Member<RM> kUpdateHreestrReis[] = {{"reis_id", Put::value, &RM::serverId, required},
                                         VM_HREESTR_REIS_BODY_MEMBERS};
const Member<RM> kCreateHreestrReis[] = {VM_HREESTR_REIS_BODY_MEMBERS};

using PM = ProdIncomeModel;
// Unlike the trip, this body requires both weighings: gross, tare, net and the two times. The
// transport is required but the driver is not. ireestr_id is copied from ireestrLocalId without
// translation.
#define VM_PROD_INCOME_BODY_MEMBERS                                                                                    \
    {"doc_type", Put::value, &PM::docType},                                                                            \
    {"doc_date", Put::date, &PM::docDate},                                                                             \
    {"doc_pref", Put::value, &PM::docPref},                                                                            \
    {"doc_num", Put::value, &PM::docNum},                                                                              \
    {"techlist", Put::value, &PM::techId, required},                                                                   \
    {"material", Put::value, &PM::materialId, required},                                                               \
    {"dicmount", Put::value, &PM::dicmountId, required},                                                               \
    {"p_store", Put::value, &PM::pStoreId, required},                                                                  \
    {"h_store", Put::value, &PM::hStoreId},                                                                            \
    {"h_place", Put::value, &PM::hCellId},                                                                             \
    {"p_stoper_in", Put::value, &PM::pStoperInId},                                                                     \
    {"p_stoper_out", Put::value, &PM::pStoperOutId},                                                                   \
    {"h_stoper_in", Put::value, &PM::hStoperInId},                                                                     \
    {"jurperson", Put::value, &PM::jurpersonId},                                                                       \
    {"zsk", Put::value, &PM::zskId},                                                                                   \
    {"transport", Put::value, &PM::transportId, required},                                                             \
    {"sign_input_type_transport", Put::inputType, &PM::transportInputType},                                            \
    {"trailer", Put::value, &PM::trailerId},                                                                           \
    {"sign_input_type_trailer", Put::inputType, &PM::trailerInputType},                                                \
    {"driver", Put::value, &PM::driverId},                                                                             \
    {"sign_input_type_driver", Put::inputType, &PM::driverInputType},                                                  \
    {"brutto", Put::value, &PM::brutto, required},                                                                     \
    {"tara", Put::value, &PM::tara, required},                                                                         \
    {"tara_jrn", Put::value, &PM::taraId},                                                                             \
    {"netto", Put::value, &PM::netto, required},                                                                       \
    {"brutto_date", Put::dateTime, &PM::bruttoDate, required},                                                         \
    {"tara_date", Put::dateTime, &PM::taraDate, required},                                                             \
    {"techoper", Put::value, &PM::techoperId, required},                                                               \
    {"party", Put::value, &PM::partyId},                                                                               \
    {"work_shift", Put::value, &PM::wshiftId},                                                                         \
    {"user_id", Put::value, &PM::userId},                                                                              \
    {"prod_order", Put::value, &PM::prodOrderId},                                                                      \
    {"prod_order_in", Put::value, &PM::prodOrderInId},                                                                 \
    {"ireestr_id", Put::value, &PM::ireestrLocalId},                                                                   \
    {"brutto_input_type", Put::inputType, &PM::bruttoInputType},                                                       \
    {"tara_input_type", Put::inputType, &PM::taraInputType},                                                           \
    {"switch_to_box", Put::flag, &PM::switchToBox},                                                                    \
    {"weight_comment", Put::value, &PM::weightComment},                                                                \
    {"ch_user_weight_comment", Put::value, &PM::chUserWeightCommentId}
// Adds income_id as a required first row, so a receipt with an empty serverId cannot be sent as an
// update.
const Member<PM> kUpdateProdIncome[] = {{"income_id", Put::value, &PM::serverId, required},
                                        VM_PROD_INCOME_BODY_MEMBERS};
const Member<PM> kCreateProdIncome[] = {VM_PROD_INCOME_BODY_MEMBERS};

using PSM = ModProdIncomeSetDreestrModel;
// Both ids are taken from Local fields and copied unchanged, and neither is marked required, so an
// empty optional is sent as null instead of stopping the request.
const Member<PSM> kLinkProdIncome[] = {
    {"reestr_id", Put::value, &PSM::dreestrLocalId},
    {"prodincome_id", Put::value, &PSM::docLocalId},
};
using ISM = ModInmoveSetDreestrModel;
// Has the same shape as the receipt link, but the document goes under "inmove_id", so the two
// tables cannot be exchanged.
const Member<ISM> kLinkInmove[] = {
    {"reestr_id", Put::value, &ISM::dreestrLocalId},
    {"inmove_id", Put::value, &ISM::docLocalId},
};
using LPM = HreestrReisModDreestrModel;
// The key party_id is filled from hreestrReisId, the trip's id. It is the required one; an empty
// optional dreestrId still goes out, as null.
const Member<LPM> kLinkParty[] = {
    {"reestr_id", Put::value, &LPM::dreestrId},
    {"party_id", Put::value, &LPM::hreestrReisId, required},
};

using TW = TaraModel;
// The body has two times in different layouts: w_date keeps the time of day, while whift_date is
// cut to the day. No row is required, so a missing optional value does not stop this request.
const Member<TW> kCreateTw[] = {
    {"zsk", Put::value, &TW::zskId},
    {"work_shift", Put::value, &TW::wshiftId},
    {"user_id", Put::value, &TW::userId},
    {"transport", Put::value, &TW::transportId},
    {"sign_input_type_transport", Put::inputType, &TW::transportInputType},
    {"trailer", Put::value, &TW::trailerId},
    {"sign_input_type_trailer", Put::inputType, &TW::trailerInputType},
    {"driver", Put::value, &TW::driverId},
    {"sign_input_type_driver", Put::inputType, &TW::driverInputType},
    {"w_date", Put::dateTime, &TW::wDate},
    {"w_val", Put::value, &TW::wVal},
    {"weight_input_type", Put::inputType, &TW::weightInputType},
    {"whift_date", Put::date, &TW::whiftDate},
    {"scomment", Put::value, &TW::scomment},
};

using IM = InmoveModel;
// There is no update body for this model, so the rows stand in the table itself instead of a
// shared macro. Both stores, the transport and both weighings are required, while the driver may
// be empty. dreestr_id and ireestr_id are copied from the Local fields as they are.
const Member<IM> kCreateInmove[] = {
    {"mobile_status", Put::status, &IM::status},
    {"doc_type", Put::value, &IM::docType},
    {"doc_date", Put::date, &IM::docDate},
    {"doc_pref", Put::value, &IM::docPref},
    {"doc_num", Put::value, &IM::docNum},
    {"material", Put::value, &IM::materialId, required},
    {"dicmount", Put::value, &IM::dicmountId, required},
    {"st_from", Put::value, &IM::stFromId, required},
    {"st_place_from", Put::value, &IM::cellFrom},
    {"stoper_from", Put::value, &IM::stoperFromId},
    {"st_to", Put::value, &IM::stToId, required},
    {"st_place_to", Put::value, &IM::cellTo},
    {"stoper_to", Put::value, &IM::stoperToId},
    {"jurperson", Put::value, &IM::jurpersonId},
    {"zsk_from", Put::value, &IM::zskFromId},
    {"zsk_to", Put::value, &IM::zskToId},
    {"transport", Put::value, &IM::transportId, required},
    {"sign_input_type_transport", Put::inputType, &IM::transportInputType},
    {"trailer", Put::value, &IM::trailerId},
    {"sign_input_type_trailer", Put::inputType, &IM::trailerInputType},
    {"driver", Put::value, &IM::driverId},
    {"sign_input_type_driver", Put::inputType, &IM::driverInputType},
    {"brutto", Put::value, &IM::brutto, required},
    {"brutto_date", Put::dateTime, &IM::bruttoDate, required},
    {"tara", Put::value, &IM::tara, required},
    {"tara_jrn", Put::value, &IM::taraId},
    {"tara_date", Put::dateTime, &IM::taraDate, required},
    {"netto", Put::value, &IM::netto, required},
    {"party", Put::value, &IM::partyId},
    {"party_fond", Put::value, &IM::partyFondId},
    {"party_agn", Put::value, &IM::partyAgnId},
    {"dreestr_id", Put::value, &IM::dreestrLocalId},
    {"ireestr_id", Put::value, &IM::ireestrLocalId},
    {"work_shift", Put::value, &IM::wshiftId},
    {"user_id", Put::value, &IM::userId},
    {"prod_order", Put::value, &IM::prodOrderId},
    {"prod_order_out", Put::value, &IM::prodOrderOutId},
    {"harv_lot", Put::value, &IM::harvLotId},
    {"brutto_input_type", Put::inputType, &IM::bruttoInputType},
    {"tara_input_type", Put::inputType, &IM::taraInputType},
    {"switch_to_box", Put::flag, &IM::switchToBox},
    {"weight_comment", Put::value, &IM::weightComment},
    {"ch_user_weight_comment", Put::value, &IM::chUserWeightCommentId},
};

using IBM = InmoveBoxModel;
// Does not share the BoxBody layout: the number is sent as "box_number", and there are no weight,
// percent, type or lot keys.
const Member<IBM> kCreateInmoveBox[] = {
    {"pid", Put::value, &IBM::parentLocalId},
    {"party", Put::value, &IBM::partyId},
    {"box_number", Put::value, &IBM::boxNumber},
};

// The production receipt's boxes and the trip's boxes share one body.
template <class B>
struct BoxBody {
    // Each box model gets its own array, built from the same field names, so B must have all of
    // these members or the table does not compile. A row changed here changes both
    // create_prodincome_box and create_hreestr_box.
    static inline const Member<B> members[] = {
        {"pid", Put::value, &B::parentLocalId},  {"number", Put::value, &B::number},
        {"harv_lot", Put::value, &B::harvLotId}, {"type", Put::value, &B::typeId},
        {"weight", Put::value, &B::weight},      {"percent", Put::value, &B::percent},
        {"party", Put::value, &B::partyId},
    };
};

using TM = HreestrTicketModel;
// The parent is the only required row: a ticket whose optional parentLocalId is empty is refused,
// while the other optional details may go as null.
const Member<TM> kCreateTicket[] = {
    {"pid", Put::value, &TM::parentLocalId, required},
    {"field", Put::value, &TM::fieldId},
    {"tech", Put::value, &TM::techId},
    {"driver", Put::value, &TM::driverId},
    {"bunker_fill", Put::value, &TM::bunkerFill},
    {"culc_weight", Put::value, &TM::culcWeight},
    {"talon_numb", Put::value, &TM::talonNumb},
    {"snote", Put::value, &TM::snote},
    {"unload_date", Put::dateTime, &TM::unloadDate},
    {"b_driver", Put::value, &TM::bDriverId},
};

using GM = HreestrConGroupModel;
// Here pid is not marked required, in contrast to the ticket, so an empty optional parent goes out
// as null.
const Member<GM> kCreateConGroup[] = {
    {"pid", Put::value, &GM::parentLocalId},
    {"field", Put::value, &GM::fieldId},
    {"harv_lot", Put::value, &GM::harvLotId},
    {"sort", Put::value, &GM::sortId},
    {"type", Put::value, &GM::typeId},
    {"count", Put::value, &GM::count},
    {"brutto", Put::value, &GM::brutto},
    {"netto", Put::value, &GM::netto},
    {"purt_number", Put::value, &GM::purtNumber},
};

using DM = DreestrModel;
// The one table that uses realId. A negative zskId is refused here, whereas the zsk rows of the
// other tables pass on whatever number the model holds.
const Member<DM> kCreateDreestr[] = {
    {"zsk", Put::realId, &DM::zskId},
    {"doc_type", Put::value, &DM::docType},
    {"doc_date", Put::date, &DM::docDate},
    {"doc_pref", Put::value, &DM::docPref},
    {"doc_num", Put::value, &DM::docNum},
    {"doc_status", Put::value, &DM::docStatus},
    {"reestr_type", Put::value, &DM::reestrType},
};

using NDM = NewDriverModel;
// The licence date is sent without a time, and sign_fired goes as 1 or 0. No row is required, so
// an empty optional name part or licence detail becomes null.
const Member<NDM> kCreateDriver[] = {
    {"zsk", Put::value, &NDM::zskId},
    {"fio", Put::value, &NDM::fio},
    {"fname", Put::value, &NDM::fname},
    {"lname", Put::value, &NDM::lname},
    {"sname", Put::value, &NDM::sname},
    {"agn", Put::value, &NDM::agnId},
    {"sign_fired", Put::flag, &NDM::signFired},
    {"lic_ser", Put::value, &NDM::licSer},
    {"lic_number", Put::value, &NDM::licNumber},
    {"lic_date", Put::date, &NDM::licDate},
    {"key_numb", Put::value, &NDM::keyNumb},
};

using NPM = NewPartyModel;
// income_date is sent as a day without a time. Nothing here is required, so checks that the batch
// is complete have to be made before this call.
const Member<NPM> kCreateParty[] = {
    {"zsk", Put::value, &NPM::zskId},   {"jurperson", Put::value, &NPM::jurpersonId}, {"agn", Put::value, &NPM::agnId},
    {"fond", Put::value, &NPM::fondId}, {"income_date", Put::date, &NPM::incomeDate},
};

using DDM = ModDocDeleteModel;
// The type and the server id go together, since one delete method serves several kinds of
// document. docServerId is not marked required, so this table does not stop an empty optional one.
const Member<DDM> kDeleteDoc[] = {
    {"doc_type", Put::value, &DDM::docType},
    {"doc_id", Put::value, &DDM::docServerId},
};

#undef VM_OUTCOME_BODY_MEMBERS
#undef VM_OUTCOME_TASK_BODY_HEAD
#undef VM_OUTCOME_TASK_BODY_TAIL
#undef VM_IREESTR_BODY_MEMBERS
#undef VM_HREESTR_BODY_MEMBERS
#undef VM_HREESTR_REIS_BODY_MEMBERS
#undef VM_PROD_INCOME_BODY_MEMBERS

}   // namespace ksbody

// Throws KsRequestError when serverId or another required value is empty, so the caller must be
// ready for it before sending. The same holds for the other methods whose table has required or
// realId rows.
Json ApiModelConverter::toApiUpdateOutcome(const OutcomeModel &m)
{
    return ksbody::bodyOf("update_outcome", m, ksbody::kUpdateOutcome);
}
Json ApiModelConverter::toApiUpdateOutcomeTask(const OutcomeTaskModel &m)
{
    return ksbody::bodyOf("update_outcome_task", m, ksbody::kUpdateOutcomeTask);
}
// The name sent is "update_inmove_reestr", which does not follow the model's name. The server sees
// only this text, so renaming the C++ method must leave it alone.
Json ApiModelConverter::toApiUpdateIreestr(const IreestrModel &m)
{
    return ksbody::bodyOf("update_inmove_reestr", m, ksbody::kUpdateIreestr);
}
Json ApiModelConverter::toApiUpdateHreestr(const HreestrModel &m)
{
    return ksbody::bodyOf("update_hreestr", m, ksbody::kUpdateHreestr);
}
// A trip without a tare is accepted here, but one without a server id, parent or gross weight is
// not.
Json ApiModelConverter::toApiUpdateHreestrReis(const HreestrReisModel &m)
{
    return ksbody::bodyOf("update_hreestr_reis", m, ksbody::kUpdateHreestrReis);
}
Json ApiModelConverter::toApiUpdateProdIncome(const ProdIncomeModel &m)
{
    return ksbody::bodyOf("update_prod_income", m, ksbody::kUpdateProdIncome);
}
Json ApiModelConverter::toApiCreateIreestr(const IreestrModel &m)
{
    return ksbody::bodyOf("create_inmove_reestr", m, ksbody::kCreateIreestr);
}
Json ApiModelConverter::toApiCreateOutcomeTask(const OutcomeTaskModel &m)
{
    return ksbody::bodyOf("create_outcome_task", m, ksbody::kCreateOutcomeTask);
}
// The text is spelled "prdincome" here, while the create and update calls spell it "prod_income";
// the literals are sent as written.
Json ApiModelConverter::toApiLinkProdIncomeToReestr(const ModProdIncomeSetDreestrModel &m)
{
    return ksbody::bodyOf("link_prdincome_to_reestr", m, ksbody::kLinkProdIncome);
}
Json ApiModelConverter::toApiLinkInmoveToReestr(const ModInmoveSetDreestrModel &m)
{
    return ksbody::bodyOf("link_inmove_to_reestr", m, ksbody::kLinkInmove);
}
// Expects the trip's id in hreestrReisId and throws when that optional is empty; an empty register
// id is let through as null.
Json ApiModelConverter::toApiLinkPartyToReestr(const HreestrReisModDreestrModel &m)
{
    return ksbody::bodyOf("link_party_to_reestr", m, ksbody::kLinkParty);
}

// Bodies of this program's own creates: the update body of the same kind
// without the server id.
Json KsRequestBodies::createOutcome(const OutcomeModel &m)
{
    return ksbody::bodyOf("create_outcome", m, ksbody::kCreateOutcome);
}
// Takes the same model as toApiUpdateHreestr, but does not look at serverId: calling it for a
// register that already has one still builds a create body.
Json KsRequestBodies::createHreestr(const HreestrModel &m)
{
    return ksbody::bodyOf("create_hreestr", m, ksbody::kCreateHreestr);
}
Json KsRequestBodies::createHreestrReis(const HreestrReisModel &m)
{
    return ksbody::bodyOf("create_hreestr_reis", m, ksbody::kCreateHreestrReis);
}
Json KsRequestBodies::createTw(const TaraModel &m)
{
    return ksbody::bodyOf("create_tw", m, ksbody::kCreateTw);
}
Json KsRequestBodies::createInmove(const InmoveModel &m)
{
    return ksbody::bodyOf("create_inmove", m, ksbody::kCreateInmove);
}
Json KsRequestBodies::createInmoveBox(const InmoveBoxModel &m)
{
    return ksbody::bodyOf("create_inmove_box", m, ksbody::kCreateInmoveBox);
}
// Shares its key layout with createHreestrBox. Only the method text and the model type differ, so
// the text is what tells the receiver which kind of parent pid refers to.
Json KsRequestBodies::createProdincomeBox(const ProdincomeBoxModel &m)
{
    return ksbody::bodyOf("create_prodincome_box", m, ksbody::BoxBody<ProdincomeBoxModel>::members);
}
Json KsRequestBodies::createHreestrBox(const HreestrBoxModel &m)
{
    return ksbody::bodyOf("create_hreestr_box", m, ksbody::BoxBody<HreestrBoxModel>::members);
}
Json KsRequestBodies::createHreestrTicket(const HreestrTicketModel &m)
{
    return ksbody::bodyOf("create_hreestr_ticket", m, ksbody::kCreateTicket);
}
Json KsRequestBodies::createHreestrConGroup(const HreestrConGroupModel &m)
{
    return ksbody::bodyOf("create_hreestr_con_group", m, ksbody::kCreateConGroup);
}
// Goes out as "create_driver_reestr". It is the one method here that throws because of a value
// that is present: a negative zskId.
Json KsRequestBodies::createDreestr(const DreestrModel &m)
{
    return ksbody::bodyOf("create_driver_reestr", m, ksbody::kCreateDreestr);
}
Json KsRequestBodies::createDriver(const NewDriverModel &m)
{
    return ksbody::bodyOf("create_driver", m, ksbody::kCreateDriver);
}
Json KsRequestBodies::createParty(const NewPartyModel &m)
{
    return ksbody::bodyOf("create_party", m, ksbody::kCreateParty);
}
Json KsRequestBodies::deleteDoc(const ModDocDeleteModel &m)
{
    return ksbody::bodyOf("delete_doc", m, ksbody::kDeleteDoc);
}
// Needs no table because its values arrive as arguments. The keys are inserted as method,
// doc_type, doc_id, direction. docServerId is copied as given, without the negative id check, so
// the caller has to pass a real server id.
Json KsRequestBodies::introduceDoc(IDocumentType docType, qint64 docServerId, bool direction)
{
    Json body = Json::object();
    body["method"] = "introduce_doc";
    body["doc_type"] = docType.value();
    body["doc_id"] = docServerId;
    // Sent as a number, in line with the flags of the table bodies: true gives 1 and false gives
    // 0.
    body["direction"] = direction ? 1 : 0;
    return body;
}
// Builds a body for a method whose parameters are known only at run time. QVariantMap iterates in
// ascending key order, so after "method" the keys are inserted sorted, not in the order in which
// the caller added them. A member named "method" would replace the method name.
Json KsRequestBodies::collection(const QString &method, const QVariantMap &members)
{
    Json body = Json::object();
    body["method"] = method.toStdString();
    for (auto it = members.cbegin(); it != members.cend(); ++it) {
        const QVariant &value = it.value();
        // Indexing creates the key with a null value, which the switch then fills. The reference
        // is used only within this pass, because inserting a later key may move the stored
        // elements.
        Json &member = body[it.key().toStdString()];
        // The choice rests on the type held by the QVariant, not on whether it could be converted:
        // the text "5" stays text, and a whole number held as a double stays a real.
        switch (value.typeId()) {
        case QMetaType::Int:
        // Both integer widths are read as 64-bit, so an int and a qint64 holding the same number
        // give the same JSON. Unsigned types are not listed and fall to the default.
        case QMetaType::LongLong:
            member = value.toLongLong();
            break;
        // Needs its own case to be sent as 1 or 0, matching valueOf(bool) in the table bodies.
        case QMetaType::Bool:
            member = value.toBool() ? 1 : 0;
            break;
        case QMetaType::Double:
            member = value.toDouble();
            break;
        case QMetaType::QString:
            member = value.toString().toStdString();
            break;
        // An invalid QVariant ends here and gives an explicit null, which is how a caller sends an
        // empty member. So does any type not listed, such as a date or a list, without an error; a
        // date has to be passed as already formatted text.
        default:
            member = nullptr;
        }
    }
    return body;
}

// The create counterpart of toApiUpdateProdIncome: it has the same rows and required marks, but no
// income_id, so an empty serverId does not matter.
Json KsRequestBodies::createProdIncome(const ProdIncomeModel &m)
{
    return ksbody::bodyOf("create_prod_income", m, ksbody::kCreateProdIncome);
}

}   // namespace vm
