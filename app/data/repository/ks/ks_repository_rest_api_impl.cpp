/*
 * Turns each server operation into one JSON request and reads the answer back into domain models,
 * ids or plain rows. A body is built first, with its "method" member naming the operation;
 * ksrepo::call posts it through the shared HTTP client and gives back a JSON object, from which
 * the helpers take the list or member needed, checking types on the way. An answer that lacks a
 * list or text the operation depends on ends the coroutine with an exception, not with a partial
 * result. Macros define the operations that differ only in model, body or converter and list name.
 */
#include "data/repository/ks/ks_repository_rest_api_impl.h"

#include "data/source/remote/network/ks/api_model_converter.h"
#include "data/source/remote/network/ks/ks_http_client.h"
#include "data/source/remote/network/ks/ks_request_bodies.h"
#include "domain/repository/ks_answer_unreadable_error.h"
#include "domain/repository/token_repository.h"
#include "utils/json.h"
#include "utils/json_depth.h"
#include "utils/services.h"

#include <QLoggingCategory>

#include <limits>

namespace vm {

Q_LOGGING_CATEGORY(lcKsRepository, "vellmora.server.repository")

namespace ksrepo {

// Reads the name back out of the body, so that error texts can say which operation failed. It has
// to run before the body is moved into a call. A body without "method" gives an empty name.
QString methodOf(const Json &body)
{
    return QString::fromStdString(body.value("method", std::string()));
}

// For an answer that is a JSON object but holds the wrong thing. Being noreturn, it lets the
// callers use the checked value right after the test, with no else branch.
[[noreturn]] void answerFails(const QString &method, const QString &what)
{
    throw KsAnswerError(QStringLiteral("Ответ сервера на \"") + method + QStringLiteral("\" не прочитан: ") + what);
}

// An answer of which nothing could be read: the request may have been done
// on the server all the same.
[[noreturn]] void answerUnreadable(const QString &method, const QString &what)
{
    throw KsAnswerUnreadableError(QStringLiteral("Ответ сервера на \"") + method + QStringLiteral("\" не прочитан: ")
                                  + what);
}

// Posts the body and gives the answer, which must be a JSON object. Each
// operation says what it does to the server's data: the client sends only a
// request that changes nothing again after a connection closed under it.
QCoro::Task<Json> call(KsHttpClient &client, Json body, KsRequestEffect effect)
{
    const QString method = methodOf(body);
    const HttpResponse response = co_await client.post(body, effect);
    // The tests go from cheapest to dearest: a body at all, then its nesting, then its syntax.
    // Each of them ends in the unreadable error, since no member of the answer is known yet.
    if (response.body.isEmpty())
        answerUnreadable(method, QStringLiteral("ответ без тела"));
    // The depth is tested on the raw bytes, before the parser builds a tree from them.
    if (!withinServerAnswerDepth(response.body))
        answerUnreadable(method, QStringLiteral("ответ вложен глубже ") + QString::number(kMaxServerAnswerDepth)
                                     + QStringLiteral(" уровней"));
    // The last argument turns parse exceptions off: broken text gives a discarded value, which the
    // next test catches. Text such as [1,2] or 5 parses well but is refused there too, for not
    // being an object.
    Json answer =
        Json::parse(response.body.constData(), response.body.constData() + response.body.size(), nullptr, false);
    if (answer.is_discarded() || !answer.is_object())
        answerUnreadable(method, QStringLiteral("ответ не объект JSON"));
    co_return answer;
}

// "errorMessage" is read for its type: a text beside a valid answer is no
// failure. Gives the text where it says something.
std::optional<QString> checkErrorMessage(const Json &answer, const QString &method)
{
    const auto it = answer.find("errorMessage");
    // A missing member and a null one both count as no message; a number, list or object in its
    // place fails the whole answer.
    if (it != answer.end() && !it->is_null() && !it->is_string())
        answerFails(method, QStringLiteral("\"errorMessage\" не текст"));
    if (it == answer.end() || it->is_null())
        return std::nullopt;
    // Trimmed first, so a message of blanks alone is reported as none.
    const QString text = QString::fromStdString(it->get<std::string>()).trimmed();
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

// Gives a reference into `answer`, not a copy: the answer must stay alive as long as the list is
// used, so a temporary must not be passed.
const Json &arrayMember(const Json &answer, const char *name, const QString &method)
{
    const auto it = answer.find(name);
    if (it == answer.end() || !it->is_array())
        answerFails(method, QStringLiteral("нет списка \"") + QLatin1String(name) + QLatin1Char('"'));
    return *it;
}

// An integer of the answer that fits 64 signed bits; none for a larger one.
std::optional<qint64> fittingInteger(const Json &value)
{
    // The value must already be known to be an integer, as get would quietly cut a fraction off.
    // The parser keeps non-negative integers as unsigned, so only these can be too large:
    // 9223372036854775807 passes, while 9223372036854775808, one more, gives none instead of
    // wrapping to a negative number.
    if (value.is_number_unsigned()) {
        const quint64 n = value.get<quint64>();
        if (n > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(n);
    }
    return value.get<qint64>();
}

qint64 integerElement(const Json &value, const QString &method, const QString &where)
{
    // 5 passes, 5.0 does not, being a floating-point number to the parser. An integer too long
    // even for 64 unsigned bits is parsed as floating point as well, so it fails here and not in
    // the range test below.
    if (!value.is_number_integer())
        answerFails(method, where + QStringLiteral(": ожидалось целое число"));
    const std::optional<qint64> n = fittingInteger(value);
    if (!n)
        answerFails(method, where + QStringLiteral(": целое число вне допустимого диапазона"));
    return *n;
}

// "ids" or "id": a list of integers, possibly empty.
QList<qint64> idList(const Json &answer, const char *name, const QString &method)
{
    const Json &list = arrayMember(answer, name, method);
    QList<qint64> ids;
    // One bad element fails the whole list; no shortened list is given back.
    for (const Json &element : list)
        ids.append(integerElement(element, method, QLatin1String(name)));
    // Called for its type check alone: {"ids": [5], "errorMessage": 7} fails, while a text in
    // place of the 7 is dropped and the ids are returned.
    checkErrorMessage(answer, method);
    return ids;
}

// Elements after the first are ignored, but idList has checked them by then.
qint64 firstId(const QList<qint64> &ids, const char *name, const QString &method)
{
    if (ids.isEmpty())
        answerFails(method, QStringLiteral("пустой список \"") + QLatin1String(name) + QLatin1Char('"'));
    return ids.first();
}

// The since-time from its own calendar fields, no zone conversion.
Json sinceText(const KsRepository::Since &since)
{
    // Becomes a JSON null, so that the member is still sent when there is no since-time.
    if (!since)
        return nullptr;
    // Fields are padded with zeros to a fixed width: day 5 of month 3 starts the text with
    // "05.03.", and hour 7 is written "07".
    return QString::asprintf("%02d.%02d.%04d %02d:%02d:%02d", since->day(), since->month(), since->year(),
                             since->hour(), since->minute(), since->second())
        .toStdString();
}

// The records of one list answer converted in array order; the first record
// that fails ends the download.
template <class M>
RecList<M> recordsOf(const Json &answer, const char *arrayName, const QString &method, M (*convert)(const Json &),
                     std::vector<bool> (*carried)(const Json &) = nullptr)
{
    const Json &records = arrayMember(answer, arrayName, method);
    RecList<M> result;
    result.reserve(qsizetype(records.size()));
    // Counted by index because the error texts name the failing record by its place, starting from
    // 0.
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Json &record = records[i];
        if (!record.is_object())
            answerFails(method, QStringLiteral("запись ") + QString::number(i) + QStringLiteral(" не объект JSON"));
        // The converter and the kind test below throw without knowing the record or the method;
        // the handler adds both. Other exception types pass through unchanged.
        try {
            M model = convert(record);
            // The kind letter is optional: a missing "_" and a null one both go to
            // RecTypes::fromStr as an empty text. A kind of another type fails the record.
            const auto kind = record.find("_");
            const bool hasKind = kind != record.end() && !kind->is_null();
            if (hasKind && !kind->is_string())
                throw KsAnswerError(QStringLiteral("\"_\": ожидался текст"));
            const QString letter = hasKind ? QString::fromStdString(kind->get<std::string>()) : QString();
            result.append(RecObject<M>(RecTypes::fromStr(letter), std::move(model),
                                       carried ? carried(record) : std::vector<bool>()));
        } catch (const KsAnswerError &e) {
            answerFails(method, QStringLiteral("запись ") + QString::number(i) + QStringLiteral(": ") + e.message());
        }
    }
    // Read after the records, and a text here does not cost the caller the list: it travels along
    // in serverError and is logged as a warning.
    result.serverError = checkErrorMessage(answer, method);
    if (result.serverError)
        qCWarning(lcKsRepository).noquote() << QStringLiteral("the answer to \"") + method
                                                   + QStringLiteral("\" says something went wrong: ") + *result.serverError;
    return result;
}

// A coroutine that keeps `client`, `method` and `arrayName` as a reference and pointers across its
// suspension, so they must outlive the task. The callers pass string literals and the repository's
// own client.
template <class M>
QCoro::Task<RecList<M>> downloadList(KsHttpClient &client, const char *method, const char *arrayName,
                                              M (*convert)(const Json &), KsRepository::Since since, bool full)
{
    Json body = Json::object();
    body["method"] = method;
    // The condition groups as (full || !since): without a since-time the list is requested in full
    // even when `full` is false. With full = false and a time given the flag is 0; with full =
    // true it is 1, and the time is sent all the same.
    body["signfull"] = full || !since ? 1 : 0;
    body["start_date"] = sinceText(since);
    const Json answer = co_await call(client, std::move(body), KsRequestEffect::changesNothing);
    co_return recordsOf(answer, arrayName, QString::fromLatin1(method), convert, &ApiModelConverter::carriedFields<M>);
}

Json plainRequest(const char *method)
{
    Json body = Json::object();
    body["method"] = method;
    return body;
}

// A read of one document by its server id: the first record of "docs".
template <class M>
QCoro::Task<M> firstRecord(KsHttpClient &client, const char *method, const char *idKey, qint64 id,
                           M (*convert)(const Json &))
{
    Json body = plainRequest(method);
    body[idKey] = id;
    const Json answer = co_await call(client, std::move(body), KsRequestEffect::changesNothing);
    // The whole list is converted although one record is wanted, so a bad second record fails the
    // read too. A server message is logged by recordsOf but does not reach the caller.
    const QList<RecObject<M>> records = recordsOf(answer, "docs", QString::fromLatin1(method), convert);
    if (records.isEmpty())
        answerFails(QString::fromLatin1(method), QStringLiteral("пустой список \"docs\""));
    co_return records.first().object;
}

// The first "id" of a list of {"id": n} objects, as "parties" and "storage" carry them.
QList<qint64> idObjects(const Json &answer, const char *name, const QString &method)
{
    // Gives one id per element in the order of the array, duplicates included. An empty array
    // gives an empty list, which the callers can tell from a missing one, as that throws.
    QList<qint64> ids;
    for (const Json &element : arrayMember(answer, name, method)) {
        // The test for "id" must come before element["id"]: on a const object that operator
        // requires the key to exist.
        if (!element.is_object() || !element.contains("id"))
            answerFails(method, QLatin1String(name) + QStringLiteral(": элемент без \"id\""));
        ids.append(integerElement(element["id"], method, QLatin1String(name)));
    }
    checkErrorMessage(answer, method);
    return ids;
}

}   // namespace ksrepo

// The client is required, and its absence shows up here instead of at the first request. The token
// repository may be null; auth then leaves the new token unsaved.
KsRepositoryRestApiImpl::KsRepositoryRestApiImpl(std::shared_ptr<KsHttpClient> client,
                                                 std::shared_ptr<TokenRepository> token)
    : m_client(std::move(client)), m_token(std::move(token))
{
    if (!m_client)
        throw std::logic_error("the server repository needs the HTTP client");
}

void KsRepositoryRestApiImpl::setSessionRenewal(SessionRenewal renewal)
{
    m_client->setSessionRenewal(std::move(renewal));
}

std::shared_ptr<KsRepositoryRestApiImpl> KsRepositoryRestApiImpl::fromServices(const Services &services)
{
    return std::make_shared<KsRepositoryRestApiImpl>(services.shared<KsHttpClient>(),
                                                     services.shared<TokenRepository>());
}

// ---- document lists

#define VM_KS_LIST(Operation, Model, method, array, converter)                                                         \
    QCoro::Task<RecList<Model>> KsRepositoryRestApiImpl::Operation(Since since, bool full)                    \
    {                                                                                                                  \
        return ksrepo::downloadList<Model>(*m_client, method, array, &ApiModelConverter::converter, since, full);      \
    }

// These are plain functions that hand on the task of downloadList, whose frame holds its own copy
// of the since-time. The server's names do not follow from the C++ ones, and the array name may
// differ too: getInmoveBoxList reads "inmove_box" where the others read "docs".
VM_KS_LIST(getOutcomeList, OutcomeModel, "get_outcome_list", "docs", toDomainOutcome)
VM_KS_LIST(getProdIncomeList, ProdIncomeModel, "get_prod_income_list", "docs", toDomainProdIncome)
VM_KS_LIST(getProdincomeBoxList, ProdincomeBoxModel, "get_prodincome_box_list", "docs", toDomainProdincomeBox)
VM_KS_LIST(getInmoveList, InmoveModel, "get_inmove_list", "docs", toDomainInmove)
VM_KS_LIST(getInmoveBoxList, InmoveBoxModel, "get_inmove_list_box", "inmove_box", toDomainInmoveBox)
VM_KS_LIST(getHreestrReisList, HreestrReisModel, "get_harv_party_list", "docs", toDomainHreestrReis)
VM_KS_LIST(getHreestrTicketList, HreestrTicketModel, "get_harv_ticket_list", "docs", toDomainHreestrTicket)
VM_KS_LIST(getHreestrConGroupList, HreestrConGroupModel, "get_harv_con_group_list", "docs", toDomainHreestrConGroup)
VM_KS_LIST(getHreestrBoxList, HreestrBoxModel, "get_harv_box_list", "docs", toDomainHreestrBox)
VM_KS_LIST(getHreestrList, HreestrModel, "get_hreestr_list_v2", "docs", toDomainHreestr)
VM_KS_LIST(getIreestrList, IreestrModel, "get_ireestr_list_v2", "docs", toDomainIreestr)
VM_KS_LIST(getDriverReestrList, DreestrModel, "get_driver_reestr_list", "docs", toDomainDreestr)
VM_KS_LIST(getOutcomeTaskList, OutcomeTaskModel, "get_outcome_task_list_v2", "docs", toDomainOutcomeTask)
VM_KS_LIST(getVsdList, FgisMercuryModel, "get_vsd_list_v2", "docs", toDomainFgisMercuryItemResponse)

#undef VM_KS_LIST

// ---- sending operations

namespace ksrepo {

// Posts the body of a change; the answer's list ("ids" or "id") is read in
// full even when the caller takes nothing from it.
QCoro::Task<QList<qint64>> sendForIds(KsHttpClient &client, Json body, const char *listName)
{
    // Taken before the body is moved away on the next line; the checks of the answer still need
    // the name.
    const QString method = methodOf(body);
    const Json answer = co_await call(client, std::move(body), KsRequestEffect::changesServer);
    co_return idList(answer, listName, method);
}

// Unlike sendForFirstId, it accepts an empty list, but a missing list or an element that is no
// integer still fails.
QCoro::Task<> sendOnly(KsHttpClient &client, Json body, const char *listName)
{
    co_await sendForIds(client, std::move(body), listName);
}

// An empty list throws, although the request has been answered by then: a failure here does not
// show that the server left its data unchanged.
QCoro::Task<qint64> sendForFirstId(KsHttpClient &client, Json body, const char *listName)
{
    const QString method = methodOf(body);
    const QList<qint64> ids = co_await sendForIds(client, std::move(body), listName);
    co_return firstId(ids, listName, method);
}

// A create's answer names the new record by its server id, which is always
// positive: any other number is a failed answer, and the create one the
// server may have taken all the same.
QCoro::Task<qint64> sendForNewId(KsHttpClient &client, Json body, const char *listName)
{
    // An answer of [17, 18] gives 17, while [0] or [-1] throws below.
    const qint64 id = co_await sendForFirstId(client, std::move(body), listName);
    if (id <= 0)
        throw KsAnswerError(QStringLiteral("Сервер вернул неверный код документа: ") + QString::number(id));
    co_return id;
}

}   // namespace ksrepo

// One line per sending operation: its body, the answer's list ("id" or
// "ids") and whether the caller gets the list's first element. Coroutines,
// so that a model that cannot be sent fails the task, not the call.
#define VM_KS_SEND(Operation, Model, body, list)                                                                       \
    QCoro::Task<> KsRepositoryRestApiImpl::Operation(Model model)                                                      \
    {                                                                                                                  \
        co_await ksrepo::sendOnly(*m_client, body(model), list);                                                       \
    }
// Gives the first element whatever its sign; only an empty list or a bad element fails. For a new
// record use VM_KS_CREATE, which also refuses zero and negative numbers.
#define VM_KS_SEND_FOR_ID(Operation, Model, body, list)                                                                \
    QCoro::Task<qint64> KsRepositoryRestApiImpl::Operation(Model model)                                                \
    {                                                                                                                  \
        co_return co_await ksrepo::sendForFirstId(*m_client, body(model), list);                                       \
    }
// The list name is fixed to "ids", so it suits only operations whose answer uses that member.
#define VM_KS_CREATE(Operation, Model, body)                                                                           \
    QCoro::Task<qint64> KsRepositoryRestApiImpl::Operation(Model model)                                                \
    {                                                                                                                  \
        co_return co_await ksrepo::sendForNewId(*m_client, body(model), "ids");                                        \
    }

// The last argument must match the member the server answers with, "id" for some operations and
// "ids" for others. With the wrong one arrayMember throws after the change has already been sent.
VM_KS_SEND(updateOutcome, OutcomeModel, ApiModelConverter::toApiUpdateOutcome, "id")
VM_KS_SEND(updateOutcomeTask, OutcomeTaskModel, ApiModelConverter::toApiUpdateOutcomeTask, "ids")
VM_KS_SEND_FOR_ID(updateIreestr, IreestrModel, ApiModelConverter::toApiUpdateIreestr, "ids")
VM_KS_SEND_FOR_ID(updateHreestr, HreestrModel, ApiModelConverter::toApiUpdateHreestr, "ids")
VM_KS_SEND(updateHreestrReis, HreestrReisModel, ApiModelConverter::toApiUpdateHreestrReis, "ids")
VM_KS_SEND(updateProdIncome, ProdIncomeModel, ApiModelConverter::toApiUpdateProdIncome, "ids")
VM_KS_CREATE(createIreestr, IreestrModel, ApiModelConverter::toApiCreateIreestr)
VM_KS_CREATE(createOutcomeTask, OutcomeTaskModel, ApiModelConverter::toApiCreateOutcomeTask)
VM_KS_SEND_FOR_ID(linkProdIncomeToReestr, ModProdIncomeSetDreestrModel, ApiModelConverter::toApiLinkProdIncomeToReestr,
                  "id")
VM_KS_SEND_FOR_ID(linkInmoveToReestr, ModInmoveSetDreestrModel, ApiModelConverter::toApiLinkInmoveToReestr, "id")
VM_KS_SEND_FOR_ID(linkPartyToReestr, HreestrReisModDreestrModel, ApiModelConverter::toApiLinkPartyToReestr, "id")

QCoro::Task<bool> KsRepositoryRestApiImpl::repaidVsd(qint64 outcomeServerId)
{
    Json body = ksrepo::plainRequest("repaid_vsd");
    body["outcome_id"] = outcomeServerId;
    const Json answer = co_await ksrepo::call(*m_client, std::move(body), KsRequestEffect::changesServer);
    // No result, or a null one, counts as "no" and not as an error. Of the integers only 1 gives
    // true, so 0 and 2 both give false; a text or a JSON true throws.
    const auto it = answer.find("result");
    if (it == answer.end() || it->is_null())
        co_return false;
    co_return ksrepo::integerElement(*it, QStringLiteral("repaid_vsd"), QStringLiteral("\"result\"")) == 1;
}

// ---- reads

QCoro::Task<QList<qint64>> KsRepositoryRestApiImpl::getPartiesFromStorage(qint64 storageId)
{
    Json body = ksrepo::plainRequest("get_parties_from_storage");
    body["storage"] = storageId;
    const Json answer = co_await ksrepo::call(*m_client, std::move(body), KsRequestEffect::changesNothing);
    co_return ksrepo::idObjects(answer, "parties", QStringLiteral("get_parties_from_storage"));
}

QCoro::Task<DateTime> KsRepositoryRestApiImpl::getServerTime()
{
    const QString method = QStringLiteral("get_time");
    const Json answer =
        co_await ksrepo::call(*m_client, ksrepo::plainRequest("get_time"), KsRequestEffect::changesNothing);
    const auto it = answer.find("server_time");
    if (it == answer.end() || !it->is_string())
        ksrepo::answerFails(method, QStringLiteral("нет текста \"server_time\""));
    // The converter's error does not name the operation, so it is thrown again with the method in
    // front.
    try {
        co_return ApiModelConverter::toDomainServerTime(QString::fromStdString(it->get<std::string>()));
    } catch (const KsAnswerError &e) {
        ksrepo::answerFails(method, e.message());
    }
}

// ---- this program's own operations

QCoro::Task<std::optional<qint64>> KsRepositoryRestApiImpl::auth(QString login, qint64 pin)
{
    const QString method = QStringLiteral("auth");
    Json body = ksrepo::plainRequest("auth");
    // The login is sent in upper case, so "anna" and "Anna" make the same request.
    body["login"] = login.toUpper().toStdString();
    body["pin"] = pin;
    const Json answer = co_await ksrepo::call(*m_client, std::move(body), KsRequestEffect::changesNothing);
    const auto token = answer.find("token");
    if (token == answer.end() || !token->is_string())
        ksrepo::answerFails(method, QStringLiteral("нет текста \"token\""));
    // Stands before the token is stored: an answer with a malformed "errorMessage" throws here and
    // leaves the stored token as it was.
    ksrepo::checkErrorMessage(answer, method);
    // A failed write is only logged, and the sign-in goes on to give the user id.
    if (m_token && !m_token->setToken(QString::fromStdString(token->get<std::string>())))
        qCWarning(lcKsRepository) << "the new session token could not be written to the token file";
    // None means only that the answer names no integer user id; the token has been handed to the
    // repository by then.
    const auto user = answer.find("user_id");
    if (user == answer.end() || !user->is_number_integer())
        co_return std::nullopt;
    co_return user->get<qint64>();
}

QCoro::Task<QList<PersonModel>> KsRepositoryRestApiImpl::getCrew()
{
    const QString method = QStringLiteral("get_crew");
    const Json answer =
        co_await ksrepo::call(*m_client, ksrepo::plainRequest("get_crew"), KsRequestEffect::changesNothing);
    const QList<RecObject<PersonModel>> records =
        ksrepo::recordsOf(answer, "docs", method, &ApiModelConverter::toDomainPerson);
    QList<PersonModel> persons;
    // Only the models are passed on; the record kinds, though checked by recordsOf, are dropped.
    for (const auto &record : records)
        persons.append(record.object);
    co_return persons;
}

QCoro::Task<QList<AdmWeightZoneModel>> KsRepositoryRestApiImpl::getAdmWp()
{
    const QString method = QStringLiteral("get_adm_wp");
    const Json answer =
        co_await ksrepo::call(*m_client, ksrepo::plainRequest("get_adm_wp"), KsRequestEffect::changesNothing);
    QList<AdmWeightZoneModel> points;
    // Read without recordsOf, so a "_" member is not looked at here. One element the converter
    // refuses fails the whole list, and the error names the list but not the element's place.
    for (const Json &element : ksrepo::arrayMember(answer, "wp_list", method)) {
        try {
            points.append(ApiModelConverter::toDomainAdmWeightZone(element));
        } catch (const KsAnswerError &e) {
            ksrepo::answerFails(method, QStringLiteral("\"wp_list\": ") + e.message());
        }
    }
    ksrepo::checkErrorMessage(answer, method);
    co_return points;
}

QCoro::Task<FgisMercuryModel> KsRepositoryRestApiImpl::getVsd(qint64 outcomeServerId)
{
    // The single document goes through the same converter as the records of getVsdList, so a
    // change to that converter affects both reads.
    co_return co_await ksrepo::firstRecord(*m_client, "get_vsd", "outcome_id", outcomeServerId,
                                           &ApiModelConverter::toDomainFgisMercuryItemResponse);
}

QCoro::Task<std::optional<qint64>> KsRepositoryRestApiImpl::getStoreHarvParty(qint64 reisServerId)
{
    Json body = ksrepo::plainRequest("get_store_harv_party");
    body["party_id"] = reisServerId;
    const Json answer = co_await ksrepo::call(*m_client, std::move(body), KsRequestEffect::changesNothing);
    const QList<qint64> stores = ksrepo::idObjects(answer, "storage", QStringLiteral("get_store_harv_party"));
    // An empty "storage" list is a valid answer and gives none, while a missing list has already
    // thrown in idObjects. Of several stores the first is taken.
    if (stores.isEmpty())
        co_return std::nullopt;
    co_return stores.first();
}

QCoro::Task<InmoveStatusResponseModel> KsRepositoryRestApiImpl::getInmoveStat(qint64 inmoveServerId)
{
    co_return co_await ksrepo::firstRecord(*m_client, "get_inmove_stat", "inmove_id", inmoveServerId,
                                           &ApiModelConverter::toDomainInmoveStatus);
}

// Each create gives a positive server id or throws. deleteDoc returns nothing, but its "id" list
// must still be present and hold integers.
VM_KS_CREATE(createOutcome, OutcomeModel, KsRequestBodies::createOutcome)
VM_KS_CREATE(createProdIncome, ProdIncomeModel, KsRequestBodies::createProdIncome)
VM_KS_CREATE(createHreestr, HreestrModel, KsRequestBodies::createHreestr)
VM_KS_CREATE(createHreestrReis, HreestrReisModel, KsRequestBodies::createHreestrReis)
VM_KS_CREATE(createTw, TaraModel, KsRequestBodies::createTw)
VM_KS_CREATE(createInmove, InmoveModel, KsRequestBodies::createInmove)
VM_KS_CREATE(createInmoveBox, InmoveBoxModel, KsRequestBodies::createInmoveBox)
VM_KS_CREATE(createProdincomeBox, ProdincomeBoxModel, KsRequestBodies::createProdincomeBox)
VM_KS_CREATE(createHreestrBox, HreestrBoxModel, KsRequestBodies::createHreestrBox)
VM_KS_CREATE(createHreestrTicket, HreestrTicketModel, KsRequestBodies::createHreestrTicket)
VM_KS_CREATE(createHreestrConGroup, HreestrConGroupModel, KsRequestBodies::createHreestrConGroup)
VM_KS_CREATE(createDreestr, DreestrModel, KsRequestBodies::createDreestr)
VM_KS_CREATE(createDriver, NewDriverModel, KsRequestBodies::createDriver)
VM_KS_CREATE(createParty, NewPartyModel, KsRequestBodies::createParty)
VM_KS_SEND(deleteDoc, ModDocDeleteModel, KsRequestBodies::deleteDoc, "id")

#undef VM_KS_SEND
#undef VM_KS_SEND_FOR_ID
#undef VM_KS_CREATE

QCoro::Task<> KsRepositoryRestApiImpl::introduceDoc(IDocumentType docType, qint64 docServerId, bool direction)
{
    co_await ksrepo::sendOnly(*m_client, KsRequestBodies::introduceDoc(docType, docServerId, direction), "id");
}

// Turns records into rows by member name: "_N" fills column N. {"_": "a", "_0": 7, "_2": "x"}
// gives three columns: 7, an invalid QVariant for the absent "_1", and "x". Rows may differ in
// length, so a caller must check the size before it reads a late column.
QCoro::Task<QList<QVariantList>> KsRepositoryRestApiImpl::getCollection(QString method, QVariantMap members)
{
    // A number reserve sent again hands out other numbers; the ones of a lost
    // answer are lost either way.
    const Json answer =
        co_await ksrepo::call(*m_client, KsRequestBodies::collection(method, members), KsRequestEffect::changesNothing);
    const Json &records = ksrepo::arrayMember(answer, "docs", method);
    QList<QVariantList> rows;
    rows.reserve(qsizetype(records.size()));
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Json &record = records[i];
        if (!record.is_object())
            ksrepo::answerFails(method,
                                QStringLiteral("запись ") + QString::number(i) + QStringLiteral(" не объект JSON"));
        QVariantList row;
        for (auto it = record.begin(); it != record.end(); ++it) {
            const QString key = QString::fromStdString(it.key());
            bool isPosition = false;
            // The bare "_" of the record kind leaves an empty text that is no number, so it is
            // passed over. "_-1" does parse, which is why the sign is tested below.
            const int position = key.startsWith(QLatin1Char('_')) ? key.mid(1).toInt(&isPosition) : -1;
            // The record kind and any other member; and a position past every
            // collection's columns, which no row may be sized by.
            if (!isPosition || position < 0 || position >= kMaxCollectionColumns)
                continue;
            // Only ever grows the row, as members need not come in column order: sorted as text,
            // "_10" stands before "_2", and a plain resize to 3 would cut column 10 off again.
            if (row.size() <= position)
                row.resize(position + 1);
            const Json &value = it.value();
            // Integers are tested first because is_number holds for them too, and as doubles large
            // ids would lose digits. A null leaves the column an invalid QVariant, though the row
            // has already been sized to include it. Booleans, lists and objects fail the answer.
            if (value.is_number_integer()) {
                const std::optional<qint64> n = ksrepo::fittingInteger(value);
                if (!n)
                    ksrepo::answerFails(method, QStringLiteral("запись ") + QString::number(i) + QStringLiteral(": \"")
                                                    + key + QStringLiteral("\" вне допустимого диапазона"));
                row[position] = *n;
            } else if (value.is_number())
                row[position] = value.get<double>();
            else if (value.is_string())
                row[position] = QString::fromStdString(value.get<std::string>());
            else if (!value.is_null())
                ksrepo::answerFails(method, QStringLiteral("запись ") + QString::number(i) + QStringLiteral(": \"")
                                                + key + QStringLiteral("\" не число и не текст"));
        }
        // A record without any column still adds an empty row, so rows match the server's records
        // in number and order.
        rows.append(row);
    }
    ksrepo::checkErrorMessage(answer, method);
    co_return rows;
}

}   // namespace vm
