#include "data/repository/ks/ks_repository_rest_api_impl.h"

#include "data/source/remote/network/ks/api_model_converter.h"
#include "data/source/remote/network/ks/ks_http_client.h"
#include "data/source/remote/network/ks/ks_request_bodies.h"
#include "domain/repository/token_repository.h"
#include "utils/json.h"
#include "utils/services.h"

#include <QLoggingCategory>

namespace vm {

Q_LOGGING_CATEGORY(lcKsRepository, "vellmora.server.repository")

namespace {

QString methodOf(const Json &body)
{
    return QString::fromStdString(body.value("method", std::string()));
}

[[noreturn]] void answerFails(const QString &method, const QString &what)
{
    throw KsAnswerError(QStringLiteral("Ответ сервера на \"") + method + QStringLiteral("\" не прочитан: ") + what);
}

// Posts the body and gives the answer, which must be a JSON object.
QCoro::Task<Json> call(KsHttpClient &client, Json body)
{
    const QString method = methodOf(body);
    const HttpResponse response = co_await client.post(body);
    if (response.body.isEmpty())
        answerFails(method, QStringLiteral("ответ без тела"));
    Json answer = Json::parse(response.body.constData(), response.body.constData() + response.body.size(), nullptr, false);
    if (answer.is_discarded() || !answer.is_object())
        answerFails(method, QStringLiteral("ответ не объект JSON"));
    co_return answer;
}

// "errorMessage" is read for its type only: a text beside a valid answer is no failure.
void checkErrorMessage(const Json &answer, const QString &method)
{
    const auto it = answer.find("errorMessage");
    if (it != answer.end() && !it->is_null() && !it->is_string())
        answerFails(method, QStringLiteral("\"errorMessage\" не текст"));
}

const Json &arrayMember(const Json &answer, const char *name, const QString &method)
{
    const auto it = answer.find(name);
    if (it == answer.end() || !it->is_array())
        answerFails(method, QStringLiteral("нет списка \"") + QLatin1String(name) + QLatin1Char('"'));
    return *it;
}

qint64 integerElement(const Json &value, const QString &method, const QString &where)
{
    if (!value.is_number_integer())
        answerFails(method, where + QStringLiteral(": ожидалось целое число"));
    return value.is_number_unsigned() ? qint64(value.get<quint64>()) : value.get<qint64>();
}

// "ids" or "id": a list of integers, possibly empty.
QList<qint64> idList(const Json &answer, const char *name, const QString &method)
{
    const Json &list = arrayMember(answer, name, method);
    QList<qint64> ids;
    for (const Json &element : list)
        ids.append(integerElement(element, method, QLatin1String(name)));
    checkErrorMessage(answer, method);
    return ids;
}

qint64 firstId(const QList<qint64> &ids, const char *name, const QString &method)
{
    if (ids.isEmpty())
        answerFails(method, QStringLiteral("пустой список \"") + QLatin1String(name) + QLatin1Char('"'));
    return ids.first();
}

// The since-time from its own calendar fields, no zone conversion.
Json sinceText(const KsRepository::Since &since)
{
    if (!since)
        return nullptr;
    return QString::asprintf("%02d.%02d.%04d %02d:%02d:%02d", since->day(), since->month(), since->year(),
                             since->hour(), since->minute(), since->second())
        .toStdString();
}

// The records of one list answer converted in array order; the first record
// that fails ends the download.
template <class M>
QList<RecObject<M>> recordsOf(const Json &answer, const char *arrayName, const QString &method,
                              M (*convert)(const Json &))
{
    const Json &records = arrayMember(answer, arrayName, method);
    QList<RecObject<M>> result;
    result.reserve(qsizetype(records.size()));
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Json &record = records[i];
        if (!record.is_object())
            answerFails(method, QStringLiteral("запись ") + QString::number(i) + QStringLiteral(" не объект JSON"));
        try {
            M model = convert(record);
            const auto kind = record.find("_");
            const QString letter = kind != record.end() && kind->is_string() ? QString::fromStdString(kind->get<std::string>())
                                                                             : QString();
            result.append(RecObject<M>(RecTypes::fromStr(letter), std::move(model)));
        } catch (const KsAnswerError &e) {
            answerFails(method, QStringLiteral("запись ") + QString::number(i) + QStringLiteral(": ") + e.message());
        }
    }
    checkErrorMessage(answer, method);
    return result;
}

template <class M>
QCoro::Task<QList<RecObject<M>>> downloadList(KsHttpClient &client, const char *method, const char *arrayName,
                                              M (*convert)(const Json &), KsRepository::Since since, bool full)
{
    Json body = Json::object();
    body["method"] = method;
    body["signfull"] = full || !since ? 1 : 0;
    body["start_date"] = sinceText(since);
    const Json answer = co_await call(client, std::move(body));
    co_return recordsOf(answer, arrayName, QString::fromLatin1(method), convert);
}

Json plainRequest(const char *method)
{
    Json body = Json::object();
    body["method"] = method;
    return body;
}

// The first "id" of a list of {"id": n} objects, as "parties" and "storage" carry them.
QList<qint64> idObjects(const Json &answer, const char *name, const QString &method)
{
    QList<qint64> ids;
    for (const Json &element : arrayMember(answer, name, method)) {
        if (!element.is_object() || !element.contains("id"))
            answerFails(method, QLatin1String(name) + QStringLiteral(": элемент без \"id\""));
        ids.append(integerElement(element["id"], method, QLatin1String(name)));
    }
    checkErrorMessage(answer, method);
    return ids;
}

} // namespace

KsRepositoryRestApiImpl::KsRepositoryRestApiImpl(std::shared_ptr<KsHttpClient> client,
                                                 std::shared_ptr<TokenRepository> token)
    : m_client(std::move(client)), m_token(std::move(token))
{
    if (!m_client)
        throw std::logic_error("the server repository needs the HTTP client");
}

std::shared_ptr<KsRepositoryRestApiImpl> KsRepositoryRestApiImpl::fromServices(const Services &services)
{
    return std::make_shared<KsRepositoryRestApiImpl>(services.shared<KsHttpClient>(),
                                                     services.shared<TokenRepository>());
}

// ---- document lists

#define VM_KS_LIST(Operation, Model, method, array, converter)                                                         \
    QCoro::Task<QList<RecObject<Model>>> KsRepositoryRestApiImpl::Operation(Since since, bool full)                    \
    {                                                                                                                  \
        return downloadList<Model>(*m_client, method, array, &ApiModelConverter::converter, since, full);              \
    }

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

namespace {

// Posts the body; the answer's list ("ids" or "id") is read in full even
// when the caller takes nothing from it.
QCoro::Task<QList<qint64>> sendForIds(KsHttpClient &client, Json body, const char *listName)
{
    const QString method = methodOf(body);
    const Json answer = co_await call(client, std::move(body));
    co_return idList(answer, listName, method);
}

QCoro::Task<qint64> sendForFirstId(KsHttpClient &client, Json body, const char *listName)
{
    const QString method = methodOf(body);
    const QList<qint64> ids = co_await sendForIds(client, std::move(body), listName);
    co_return firstId(ids, listName, method);
}

} // namespace

QCoro::Task<> KsRepositoryRestApiImpl::updateOutcome(OutcomeModel model)
{
    co_await sendForIds(*m_client, ApiModelConverter::toApiUpdateOutcome(model), "id");
}

QCoro::Task<> KsRepositoryRestApiImpl::updateOutcomeTask(OutcomeTaskModel model)
{
    co_await sendForIds(*m_client, ApiModelConverter::toApiUpdateOutcomeTask(model), "ids");
}

QCoro::Task<qint64> KsRepositoryRestApiImpl::updateIreestr(IreestrModel model)
{
    return sendForFirstId(*m_client, ApiModelConverter::toApiUpdateIreestr(model), "ids");
}

QCoro::Task<qint64> KsRepositoryRestApiImpl::updateHreestr(HreestrModel model)
{
    return sendForFirstId(*m_client, ApiModelConverter::toApiUpdateHreestr(model), "ids");
}

QCoro::Task<> KsRepositoryRestApiImpl::updateHreestrReis(HreestrReisModel model)
{
    co_await sendForIds(*m_client, ApiModelConverter::toApiUpdateHreestrReis(model), "ids");
}

QCoro::Task<> KsRepositoryRestApiImpl::updateProdIncome(ProdIncomeModel model)
{
    co_await sendForIds(*m_client, ApiModelConverter::toApiUpdateProdIncome(model), "ids");
}

QCoro::Task<qint64> KsRepositoryRestApiImpl::createIreestr(IreestrModel model)
{
    return sendForFirstId(*m_client, ApiModelConverter::toApiCreateIreestr(model), "ids");
}

QCoro::Task<qint64> KsRepositoryRestApiImpl::createOutcomeTask(OutcomeTaskModel model)
{
    return sendForFirstId(*m_client, ApiModelConverter::toApiCreateOutcomeTask(model), "ids");
}

QCoro::Task<qint64> KsRepositoryRestApiImpl::linkProdIncomeToReestr(ModProdIncomeSetDreestrModel model)
{
    return sendForFirstId(*m_client, ApiModelConverter::toApiLinkProdIncomeToReestr(model), "id");
}

QCoro::Task<qint64> KsRepositoryRestApiImpl::linkInmoveToReestr(ModInmoveSetDreestrModel model)
{
    return sendForFirstId(*m_client, ApiModelConverter::toApiLinkInmoveToReestr(model), "id");
}

QCoro::Task<qint64> KsRepositoryRestApiImpl::linkPartyToReestr(HreestrReisModDreestrModel model)
{
    return sendForFirstId(*m_client, ApiModelConverter::toApiLinkPartyToReestr(model), "id");
}

QCoro::Task<bool> KsRepositoryRestApiImpl::repaidVsd(qint64 outcomeServerId)
{
    Json body = plainRequest("repaid_vsd");
    body["outcome_id"] = outcomeServerId;
    const Json answer = co_await call(*m_client, std::move(body));
    const auto it = answer.find("result");
    if (it == answer.end() || it->is_null())
        co_return false;
    co_return integerElement(*it, QStringLiteral("repaid_vsd"), QStringLiteral("\"result\"")) == 1;
}

// ---- reads

QCoro::Task<QList<qint64>> KsRepositoryRestApiImpl::getPartiesFromStorage(qint64 storageId)
{
    Json body = plainRequest("get_parties_from_storage");
    body["storage"] = storageId;
    const Json answer = co_await call(*m_client, std::move(body));
    co_return idObjects(answer, "parties", QStringLiteral("get_parties_from_storage"));
}

QCoro::Task<DateTime> KsRepositoryRestApiImpl::getServerTime()
{
    const QString method = QStringLiteral("get_time");
    const Json answer = co_await call(*m_client, plainRequest("get_time"));
    const auto it = answer.find("server_time");
    if (it == answer.end() || !it->is_string())
        answerFails(method, QStringLiteral("нет текста \"server_time\""));
    try {
        co_return ApiModelConverter::toDomainServerTime(QString::fromStdString(it->get<std::string>()));
    } catch (const KsAnswerError &e) {
        answerFails(method, e.message());
    }
}

// ---- this program's own operations

QCoro::Task<std::optional<qint64>> KsRepositoryRestApiImpl::auth(QString login, qint64 pin)
{
    const QString method = QStringLiteral("auth");
    Json body = plainRequest("auth");
    body["login"] = login.toUpper().toStdString();
    body["pin"] = pin;
    const Json answer = co_await call(*m_client, std::move(body));
    const auto token = answer.find("token");
    if (token == answer.end() || !token->is_string())
        answerFails(method, QStringLiteral("нет текста \"token\""));
    checkErrorMessage(answer, method);
    if (m_token && !m_token->setToken(QString::fromStdString(token->get<std::string>())))
        qCWarning(lcKsRepository) << "the new session token could not be written to the token file";
    const auto user = answer.find("user_id");
    if (user == answer.end() || !user->is_number_integer())
        co_return std::nullopt;
    co_return user->get<qint64>();
}

QCoro::Task<QList<PersonModel>> KsRepositoryRestApiImpl::getCrew()
{
    const QString method = QStringLiteral("get_crew");
    const Json answer = co_await call(*m_client, plainRequest("get_crew"));
    const QList<RecObject<PersonModel>> records = recordsOf(answer, "docs", method, &ApiModelConverter::toDomainPerson);
    QList<PersonModel> persons;
    for (const auto &record : records)
        persons.append(record.object);
    co_return persons;
}

QCoro::Task<QList<AdmWeightZoneModel>> KsRepositoryRestApiImpl::getAdmWp()
{
    const QString method = QStringLiteral("get_adm_wp");
    const Json answer = co_await call(*m_client, plainRequest("get_adm_wp"));
    QList<AdmWeightZoneModel> points;
    for (const Json &element : arrayMember(answer, "wp_list", method)) {
        try {
            points.append(ApiModelConverter::toDomainAdmWeightZone(element));
        } catch (const KsAnswerError &e) {
            answerFails(method, QStringLiteral("\"wp_list\": ") + e.message());
        }
    }
    checkErrorMessage(answer, method);
    co_return points;
}

QCoro::Task<FgisMercuryModel> KsRepositoryRestApiImpl::getVsd(qint64 outcomeServerId)
{
    const QString method = QStringLiteral("get_vsd");
    Json body = plainRequest("get_vsd");
    body["outcome_id"] = outcomeServerId;
    const Json answer = co_await call(*m_client, std::move(body));
    const auto records =
        recordsOf(answer, "docs", method, &ApiModelConverter::toDomainFgisMercuryItemResponse);
    if (records.isEmpty())
        answerFails(method, QStringLiteral("пустой список \"docs\""));
    co_return records.first().object;
}

QCoro::Task<std::optional<qint64>> KsRepositoryRestApiImpl::getStoreHarvParty(qint64 reisServerId)
{
    Json body = plainRequest("get_store_harv_party");
    body["party_id"] = reisServerId;
    const Json answer = co_await call(*m_client, std::move(body));
    const QList<qint64> stores = idObjects(answer, "storage", QStringLiteral("get_store_harv_party"));
    if (stores.isEmpty())
        co_return std::nullopt;
    co_return stores.first();
}

QCoro::Task<InmoveStatusResponseModel> KsRepositoryRestApiImpl::getInmoveStat(qint64 inmoveServerId)
{
    const QString method = QStringLiteral("get_inmove_stat");
    Json body = plainRequest("get_inmove_stat");
    body["inmove_id"] = inmoveServerId;
    const Json answer = co_await call(*m_client, std::move(body));
    const auto records = recordsOf(answer, "docs", method, &ApiModelConverter::toDomainInmoveStatus);
    if (records.isEmpty())
        answerFails(method, QStringLiteral("пустой список \"docs\""));
    co_return records.first().object;
}

QCoro::Task<qint64> KsRepositoryRestApiImpl::createOutcome(OutcomeModel model)
{
    return sendForFirstId(*m_client, KsRequestBodies::createOutcome(model), "ids");
}

QCoro::Task<qint64> KsRepositoryRestApiImpl::createProdIncome(ProdIncomeModel model)
{
    return sendForFirstId(*m_client, KsRequestBodies::createProdIncome(model), "ids");
}

QCoro::Task<qint64> KsRepositoryRestApiImpl::createHreestr(HreestrModel model)
{
    return sendForFirstId(*m_client, KsRequestBodies::createHreestr(model), "ids");
}

QCoro::Task<qint64> KsRepositoryRestApiImpl::createHreestrReis(HreestrReisModel model)
{
    return sendForFirstId(*m_client, KsRequestBodies::createHreestrReis(model), "ids");
}

QCoro::Task<qint64> KsRepositoryRestApiImpl::createTw(TaraModel model)
{
    return sendForFirstId(*m_client, KsRequestBodies::createTw(model), "ids");
}

#define VM_KS_CREATE(Operation, Model)                                                                                 \
    QCoro::Task<qint64> KsRepositoryRestApiImpl::Operation(Model model)                                                \
    {                                                                                                                  \
        return sendForFirstId(*m_client, KsRequestBodies::Operation(model), "ids");                                    \
    }

VM_KS_CREATE(createInmove, InmoveModel)
VM_KS_CREATE(createInmoveBox, InmoveBoxModel)
VM_KS_CREATE(createProdincomeBox, ProdincomeBoxModel)
VM_KS_CREATE(createHreestrBox, HreestrBoxModel)
VM_KS_CREATE(createHreestrTicket, HreestrTicketModel)
VM_KS_CREATE(createHreestrConGroup, HreestrConGroupModel)
VM_KS_CREATE(createDreestr, DreestrModel)
VM_KS_CREATE(createDriver, NewDriverModel)
VM_KS_CREATE(createParty, NewPartyModel)

#undef VM_KS_CREATE

QCoro::Task<> KsRepositoryRestApiImpl::introduceDoc(IDocumentType docType, qint64 docServerId, bool direction)
{
    co_await sendForIds(*m_client, KsRequestBodies::introduceDoc(docType, docServerId, direction), "id");
}

QCoro::Task<> KsRepositoryRestApiImpl::deleteDoc(ModDocDeleteModel model)
{
    co_await sendForIds(*m_client, KsRequestBodies::deleteDoc(model), "id");
}

QCoro::Task<QList<QVariantList>> KsRepositoryRestApiImpl::getCollection(QString method, QVariantMap members)
{
    const Json answer = co_await call(*m_client, KsRequestBodies::collection(method, members));
    const Json &records = arrayMember(answer, "docs", method);
    QList<QVariantList> rows;
    rows.reserve(qsizetype(records.size()));
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Json &record = records[i];
        if (!record.is_object())
            answerFails(method, QStringLiteral("запись ") + QString::number(i) + QStringLiteral(" не объект JSON"));
        QVariantList row;
        for (auto it = record.begin(); it != record.end(); ++it) {
            const QString key = QString::fromStdString(it.key());
            bool isPosition = false;
            const int position = key.startsWith(QLatin1Char('_')) ? key.mid(1).toInt(&isPosition) : -1;
            if (!isPosition || position < 0)
                continue;   // the record kind and any other member
            if (row.size() <= position)
                row.resize(position + 1);
            const Json &value = it.value();
            if (value.is_number_integer())
                row[position] = value.is_number_unsigned() ? qint64(value.get<quint64>()) : value.get<qint64>();
            else if (value.is_number())
                row[position] = value.get<double>();
            else if (value.is_string())
                row[position] = QString::fromStdString(value.get<std::string>());
            else if (!value.is_null())
                answerFails(method, QStringLiteral("запись ") + QString::number(i) + QStringLiteral(": \"") + key
                                        + QStringLiteral("\" не число и не текст"));
        }
        rows.append(row);
    }
    checkErrorMessage(answer, method);
    co_return rows;
}

} // namespace vm
