#include "ks_sample_models.h"
#include "ks_test_support.h"

#include "utils/json.h"

#include "data/source/remote/network/ks/api_model_converter.h"
#include "domain/enums/range_error.h"

namespace vm::test {
namespace {

class KsRepositoryTest : public KsServerTest {
protected:
    // Unwraps a successful outcome. On a failure it records the failure's text and returns a
    // default T, so the test goes on with an empty value instead of reading an optional that holds
    // nothing. Checks that follow may then fail as a consequence of the first one.
    template <typename T>
    T value(const std::shared_ptr<Outcome<T>> &outcome)
    {
        EXPECT_TRUE(outcome->value) << qPrintable(failureText(outcome));
        return outcome->value ? *outcome->value : T{};
    }
};

// A shipment record with the required members only.
Json shipmentRecord(qint64 id, const char *kind)
{
    // "_46" is empty but has to be there: a null in its place fails the record. The weights, the
    // status and the other optional members are left out, so tests that send the shipment must set
    // what sending needs.
    Json record = Json::parse(R"({"_1": 11, "_3": 13, "_7": 17, "_8": "2024-03-05", "_9": "ОТ", "_10": 1, "_13": 23,
        "_16": 26, "_20": 30, "_21": 31, "_22": 32, "_23": 0, "_46": ""})");
    record["_0"] = id;
    // A null kind leaves "_" out altogether, which gives a record without a kind.
    if (kind)
        record["_"] = kind;
    return record;
}

TEST_F(KsRepositoryTest, listRequest_carriesSignfullAndStartDate)
{
    const DateTime since = DateTime::fromParts(2024, 3, 5, 14, 7, 9);
    struct Case {
        KsRepository::Since since;
        bool full;
        const char *sent;
    };
    // Without a since-time the request asks for the full list whatever the flag says: signfull is
    // 1 and start_date null. With one, the flag decides. The last row turns 14:07:09 into
    // 11:07:09, so the test expects a local time zone three hours ahead of UTC.
    const Case cases[] = {
        {std::nullopt, false, R"({"method":"get_outcome_list","signfull":1,"start_date":null})"},
        {since, false, R"({"method":"get_outcome_list","signfull":0,"start_date":"05.03.2024 14:07:09"})"},
        {since, true, R"({"method":"get_outcome_list","signfull":1,"start_date":"05.03.2024 14:07:09"})"},
        // a since-time held in UTC is written from its own fields
        {since.toUtc(), false, R"({"method":"get_outcome_list","signfull":0,"start_date":"05.03.2024 11:07:09"})"},
    };
    for (const Case &c : cases) {
        run(repository->getOutcomeList(c.since, c.full));
        Json sent = server.body();
        // Copies out just the three members under test, since the body carries others such as
        // app_ver. They are added in the order of the expected text because the comparison is made
        // on the dumped string.
        Json own = Json::object();
        for (const char *k : {"method", "signfull", "start_date"})
            own[k] = sent[k];
        EXPECT_EQ(own.dump(), c.sent);
    }
}

TEST_F(KsRepositoryTest, everyList_asksForItsOwnMethod)
{
    using Download = std::function<std::shared_ptr<Outcome<bool>>()>;
    // The list calls return tasks of different result types. This adapter brings them to one
    // callable type by awaiting the call inside a Task<> and dropping its value, so that only
    // success or failure remains.
    auto list = [this](auto task) {
        return [this, task]() {
            // The callable is passed to the coroutine as a parameter and not captured by it.
            // Parameters are kept in the coroutine's frame, whereas captures belong to the lambda
            // object, which here is a temporary that may be gone when the coroutine resumes.
            return runVoid([](auto started) -> QCoro::Task<> { co_await started(); }(task));
        };
    };
    KsRepository &r = *repository;
    const std::vector<std::pair<const char *, Download>> downloads = {
        {"get_outcome_list", list([&r] { return r.getOutcomeList(std::nullopt, true); })},
        {"get_prod_income_list", list([&r] { return r.getProdIncomeList(std::nullopt, true); })},
        {"get_prodincome_box_list", list([&r] { return r.getProdincomeBoxList(std::nullopt, true); })},
        {"get_inmove_list", list([&r] { return r.getInmoveList(std::nullopt, true); })},
        {"get_inmove_list_box", list([&r] { return r.getInmoveBoxList(std::nullopt, true); })},
        {"get_harv_party_list", list([&r] { return r.getHreestrReisList(std::nullopt, true); })},
        {"get_harv_ticket_list", list([&r] { return r.getHreestrTicketList(std::nullopt, true); })},
        {"get_harv_con_group_list", list([&r] { return r.getHreestrConGroupList(std::nullopt, true); })},
        {"get_harv_box_list", list([&r] { return r.getHreestrBoxList(std::nullopt, true); })},
        {"get_hreestr_list_v2", list([&r] { return r.getHreestrList(std::nullopt, true); })},
        {"get_ireestr_list_v2", list([&r] { return r.getIreestrList(std::nullopt, true); })},
        {"get_driver_reestr_list", list([&r] { return r.getDriverReestrList(std::nullopt, true); })},
        {"get_outcome_task_list_v2", list([&r] { return r.getOutcomeTaskList(std::nullopt, true); })},
        {"get_vsd_list_v2", list([&r] { return r.getVsdList(std::nullopt, true); })},
    };
    for (const auto &[method, download] : downloads) {
        const auto outcome = download();
        EXPECT_TRUE(outcome->value) << method << ": " << qPrintable(failureText(outcome));
        // The pairs above give the method name by hand, so a call that asks for another list's
        // method is caught even when its empty answer would be read without error.
        EXPECT_EQ(server.requests().last().operation, QString::fromLatin1(method));
    }
}

TEST_F(KsRepositoryTest, listDownload_keepsTheAnswersOrderAndKinds)
{
    // The ids are deliberately out of order and the kinds cover "D", "I", "U", a lower-case "u"
    // and no kind at all.
    Json records = Json::array({shipmentRecord(3, "D"), shipmentRecord(1, "I"), shipmentRecord(2, "u"),
                                shipmentRecord(4, nullptr), shipmentRecord(5, "U")});
    server.store().value(QStringLiteral("get_outcome_list")) = records;
    const auto list = value(run(repository->getOutcomeList(std::nullopt, true)));
    ASSERT_EQ(list.size(), 5);
    const QList<qint64> ids = {3, 1, 2, 4, 5};
    // The expected kind numbers are 2 for "D", 0 for "I" and 1 for "U". The lower-case "u" and the
    // missing kind both give -1, so the kind is matched by exact case and an unknown one doesn't
    // fail the record.
    const QList<int> kinds = {2, 0, -1, -1, 1};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(list[i].object.serverId, ids[i]);
        EXPECT_EQ(list[i].recType.value(), kinds[i]);
        EXPECT_FALSE(list[i].taken);
    }
}

TEST_F(KsRepositoryTest, listAnswers_thatCannotBeRead_failWhole)
{
    struct Case {
        const char *name;
        QByteArray body;
        const char *text;   // part of the failure's text
    };
    // The first record is good and the second holds 2.0 where an integer is required. One bad
    // record must fail the whole list, with no partial result.
    Json badSecond = Json::object();
    badSecond["docs"] = Json::array({shipmentRecord(1, "I"), shipmentRecord(2, "I")});
    badSecond["docs"][1]["_0"] = 2.0;
    Json numberKind = Json::object();
    numberKind["docs"] = Json::array({shipmentRecord(1, "I")});
    numberKind["docs"][0]["_"] = 5;
    // Records are counted from zero in the failure texts, so the bad second record is reported as
    // number 1. Each row breaks the answer at a different level: the body, the list, an element,
    // or a member of an element.
    const Case cases[] = {
        {"record kind not a text", QByteArray::fromStdString(numberKind.dump()), R"(запись 0: "_": ожидался текст)"},
        {"server id past 64 bits",
         R"({"docs": [{"_0": 18446744073709551615, "_1": 11, "_3": 13, "_7": 17, "_8": "2024-03-05", "_9": "ОТ",
             "_10": 1, "_13": 23, "_16": 26, "_20": 30, "_21": 31, "_22": 32, "_23": 0, "_46": ""}]})",
         R"(запись 0: "_0": целое число вне допустимого диапазона)"},
        {"no docs", R"({"errorMessage": null})", R"(нет списка "docs")"},
        {"docs not a list", R"({"docs": {}})", R"(нет списка "docs")"},
        {"element not an object", R"({"docs": [5]})", "запись 0 не объект JSON"},
        {"errorMessage not a text", R"({"docs": [], "errorMessage": 5})", R"("errorMessage" не текст)"},
        {"5.0 for an integer in the second record", QByteArray::fromStdString(badSecond.dump()),
         R"(запись 1: "_0": ожидалось целое число)"},
        {"answer not an object", "[1, 2]", "ответ не объект JSON"},
        {"no body", "", "ответ без тела"},
    };
    for (const Case &c : cases) {
        server.answerNext({200, c.body});
        auto outcome = run(repository->getOutcomeList(std::nullopt, true));
        // Has to stop the test, because the checks below read the text of the failure.
        ASSERT_TRUE(outcome->failure) << c.name;
        // Each failure text begins with the method whose answer could not be read, and the
        // particular reason follows it.
        EXPECT_TRUE(
            failureText(outcome).startsWith(QStringLiteral("Ответ сервера на \"get_outcome_list\" не прочитан: ")))
            << qPrintable(failureText(outcome));
        EXPECT_TRUE(failureText(outcome).contains(QString::fromUtf8(c.text)))
            << c.name << ": " << qPrintable(failureText(outcome));
    }
}

TEST_F(KsRepositoryTest, listAnswer_withAnErrorText_isStillASuccess)
{
    // An error text next to a readable list doesn't turn the answer into a failure: the one record
    // is still delivered. An empty list is a success too.
    server.answerNext(
        StandInReply::json(Json{{"docs", Json::array({shipmentRecord(8, "I")})}, {"errorMessage", "warn"}}));
    EXPECT_EQ(value(run(repository->getOutcomeList(std::nullopt, true))).size(), 1);
    server.answerNext(StandInReply::json(Json{{"docs", Json::array()}}));
    EXPECT_TRUE(value(run(repository->getOutcomeList(std::nullopt, false))).isEmpty());
}

TEST_F(KsRepositoryTest, movementBoxes_comeInTheirOwnMember)
{
    const Json box = Json::parse(R"({"_0": 1, "_1": 2, "_3": 3, "_4": "2024-03-05T10:00:00", "_": "I"})");
    // The same box is offered first under "docs", where the other lists have their records, and
    // must be refused. Only when the store holds it under the method's own name can it be read.
    server.answerNext(StandInReply::json(Json{{"docs", Json::array({box})}}));
    EXPECT_TRUE(run(repository->getInmoveBoxList(std::nullopt, true))->failure);
    server.store().value(QStringLiteral("get_inmove_list_box")) = Json::array({box});
    const auto boxes = value(run(repository->getInmoveBoxList(std::nullopt, true)));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].object.boxNumber, 3);
    EXPECT_EQ(server.requests().last().operation, QStringLiteral("get_inmove_list_box"));
}

TEST_F(KsRepositoryTest, certificateList_rangeFailure_keepsItsText)
{
    // The first certificate is valid and the second has status 5, which is outside the
    // enumeration. The failure must be the range error's text alone, without the prefix about an
    // unreadable answer that other bad records get, hence the comparison for equality.
    server.store().value(QStringLiteral("get_vsd_list_v2")) =
        Json::parse(R"([{"_0": 5, "_7": 0}, {"_0": 6, "_7": 5}])");
    auto outcome = run(repository->getVsdList(std::nullopt, true));
    EXPECT_EQ(failureText(outcome), QStringLiteral("5 не входит в список элементов"));
}

TEST_F(KsRepositoryTest, updates_readTheirAnswerInFull)
{
    HreestrModel registry{.zskId = 3};
    registry.serverId = 90;
    // When several ids come back, the first one is the result: 5 from the list 5, 7.
    server.answerNext(StandInReply::json(Json::parse(R"({"ids": [5, 7]})")));
    EXPECT_EQ(value(run(repository->updateHreestr(registry))), 5);
    // A registry update needs an id in the answer, so an empty list is a failure. A shipment
    // update, tested below, accepts one.
    server.answerNext(StandInReply::json(Json::parse(R"({"ids": []})")));
    EXPECT_TRUE(
        failureText(run(repository->updateHreestr(registry))).contains(QStringLiteral("пустой список \"ids\"")));
    server.answerNext(StandInReply::json(Json::parse(R"({"ids": [18446744073709551615]})")));
    EXPECT_TRUE(failureText(run(repository->updateHreestr(registry))).contains(QStringLiteral("вне допустимого диапазона")));
    server.answerNext(StandInReply::json(Json::parse(R"({"ids": [1], "errorMessage": "x"})")));
    EXPECT_EQ(value(run(repository->updateHreestr(registry))), 1);

    // The record supplies the required members. The weights, their dates and the origin set below
    // complete the model for sending; further down, removing netto alone is enough to make the
    // call fail.
    OutcomeModel shipment = ApiModelConverter::toDomainOutcome(shipmentRecord(501, "I"));
    shipment.brutto = 1.0;
    shipment.bruttoDate = DateTime::fromParts(2024, 3, 5);
    shipment.tara = 1.0;
    shipment.taraDate = DateTime::fromParts(2024, 3, 5);
    shipment.netto = 0.0;
    shipment.stFromId = 28;
    // The shipment update reads "id" and not "ids". An empty list is enough for it, but the list
    // must be under that name and hold integers: "ids" and the text "1" are both refused.
    server.answerNext(StandInReply::json(Json::parse(R"({"id": []})")));
    EXPECT_TRUE(runVoid(repository->updateOutcome(shipment))->value) << "an empty id list completes an update";
    server.answerNext(StandInReply::json(Json::parse(R"({"ids": [1]})")));
    EXPECT_TRUE(runVoid(repository->updateOutcome(shipment))->failure) << "the shipment's answer is \"id\"";
    server.answerNext(StandInReply::json(Json::parse(R"({"id": ["1"]})")));
    EXPECT_TRUE(runVoid(repository->updateOutcome(shipment))->failure);

    // The number of requests is noted before the bad call. Comparing it afterwards shows that the
    // model is checked before anything goes out, so the server never sees half a document.
    const int before = int(server.requests().size());
    shipment.netto.reset();
    EXPECT_TRUE(runVoid(repository->updateOutcome(shipment))->failure);
    EXPECT_EQ(server.requests().size(), before) << "nothing is sent for a model that cannot be converted";
}

TEST_F(KsRepositoryTest, createsLinksAndCertificateRepaid)
{
    IreestrModel journal{.zskId = 3};
    server.answerNext(StandInReply::json(Json::parse(R"({"ids": [812]})")));
    EXPECT_EQ(value(run(repository->createIreestr(journal))), 812);
    server.answerNext(StandInReply::json(Json::parse(R"({"ids": []})")));
    EXPECT_TRUE(run(repository->createIreestr(journal))->failure);

    // Linking returns the document's own id from the model, 400, and not a number made by the
    // server. A registry that isn't set is sent as null.
    ModInmoveSetDreestrModel link;
    link.docLocalId = 400;
    EXPECT_EQ(value(run(repository->linkInmoveToReestr(link))), 400);
    EXPECT_EQ(server.body()["reestr_id"], nullptr);

    struct Case {
        const char *answer;
        bool result;
    };
    // Only 1 counts as success. Zero, null and a missing member are all an ordinary "false" and
    // not a failure, whereas the text "1", tried at the end, is an answer that can't be read.
    for (const Case &c : {Case{R"({"result": 1})", true}, Case{R"({"result": 0})", false},
                          Case{R"({"result": null})", false}, Case{"{}", false}}) {
        server.answerNext(StandInReply::json(Json::parse(c.answer)));
        EXPECT_EQ(value(run(repository->repaidVsd(501))), c.result) << c.answer;
    }
    EXPECT_EQ(server.body()["outcome_id"], 501);
    server.answerNext(StandInReply::json(Json::parse(R"({"result": "1"})")));
    EXPECT_TRUE(run(repository->repaidVsd(501))->failure);
}

TEST_F(KsRepositoryTest, partiesAndServerTime)
{
    server.store().value(QStringLiteral("parties")) = Json::array({4, 9});
    EXPECT_EQ(value(run(repository->getPartiesFromStorage(40))), (QList<qint64>{4, 9}));
    EXPECT_EQ(server.body()["storage"], 40);
    // No parties in a storage is a valid, empty result. An element that isn't an integer, as in
    // the next answer, fails the call.
    server.store().value(QStringLiteral("parties")) = Json::array();
    EXPECT_TRUE(value(run(repository->getPartiesFromStorage(40))).isEmpty());
    server.answerNext(StandInReply::json(Json::parse(R"({"parties": [{"name": 1}]})")));
    EXPECT_TRUE(run(repository->getPartiesFromStorage(40))->failure);

    server.store().value(QStringLiteral("server_time")) = "05.03.2024 14:07:09";
    EXPECT_EQ(value(run(repository->getServerTime())), DateTime::fromParts(2024, 3, 5, 14, 7, 9));
    // Index 1 is the place right after the opening brace. Finding "method" there with app_ver
    // directly behind it proves that no member of the call's own stands between them.
    EXPECT_EQ(server.body().dump().find("\"method\":\"get_time\",\"app_ver\""), 1u) << "the body is \"method\" alone";
    server.answerNext(StandInReply::json(Json::object()));
    EXPECT_TRUE(run(repository->getServerTime())->failure);
}

TEST_F(KsRepositoryTest, auth_storesTheToken_andAWrongPinIsRecognisable)
{
    // The stored login is in capitals while the calls below use small letters. The body check
    // shows that the repository converts the login before sending it.
    server.store().seed(R"({"users": [{"login": "IVANOV", "pin": 4321, "user_id": 7}]})");
    EXPECT_EQ(value(run(repository->auth(QStringLiteral("ivanov"), 4321))), 7);
    EXPECT_EQ(server.body()["login"], "IVANOV");
    // A successful login leaves the token in the shared holder, from where later requests take it.
    // The list call below shows that the server accepts it.
    EXPECT_TRUE(token->value.startsWith(QStringLiteral("token-")));
    EXPECT_EQ(server.acceptedToken(), token->value);
    EXPECT_TRUE(value(run(repository->getOutcomeList(std::nullopt, true))).isEmpty()) << "the new token is accepted";

    auto wrong = run(repository->auth(QStringLiteral("ivanov"), 1111));
    EXPECT_TRUE(isServerAuthorizationFailure(wrong->failure));
    EXPECT_EQ(failureText(wrong),
              QStringLiteral("Ошибка сервера [Статус: 403, код ошибки: -20002] : Ошибка авторизации."));

    // A server error during the same login, with the right pin, must not be classed as a wrong
    // pin.
    server.failNext(500, 500);
    EXPECT_FALSE(isServerAuthorizationFailure(run(repository->auth(QStringLiteral("ivanov"), 4321))->failure));
}

TEST_F(KsRepositoryTest, ownReads_crewWeighingPointsCertificateStoreAndPlacement)
{
    // One seed serves all five reads of this test. The members that are left out matter too: the
    // crew record stops at "_6", and the placement record has no "_1".
    server.store().seed(R"({
        "get_crew": [{"_0": 1, "_1": "Иванов И.", "_3": 7, "_4": "IVANOV", "_5": "4321", "_6": 1, "_": "I"}],
        "get_adm_wp": [{"id": 4, "wp_name": "Весы 1", "wp_desc": "въезд", "wp_zsk": 3}],
        "get_vsd": [{"_0": 501, "_2": "a1b2", "_7": 1}],
        "storage": [40],
        "get_inmove_stat": [{"_0": 40, "_2": 41, "_3": 5, "_4": 1}]
    })");
    const auto crew = value(run(repository->getCrew()));
    ASSERT_EQ(crew.size(), 1);
    EXPECT_EQ(crew[0].name, QStringLiteral("Иванов И."));
    EXPECT_EQ(crew[0].userId, 7);
    EXPECT_EQ(crew[0].pin, QStringLiteral("4321"));
    // "_6" is 1 and gives the administrator sign. The record has no member for the documents sign,
    // which therefore reads false.
    EXPECT_TRUE(crew[0].signAdmin);
    EXPECT_FALSE(crew[0].signDocs);

    const auto points = value(run(repository->getAdmWp()));
    ASSERT_EQ(points.size(), 1);
    EXPECT_EQ(points[0], (AdmWeightZoneModel{4, QStringLiteral("Весы 1"), QStringLiteral("въезд"), 3}));

    const auto certificate = value(run(repository->getVsd(501)));
    EXPECT_EQ(certificate.id, -1);
    EXPECT_EQ(certificate.outcomeId, 501);
    EXPECT_EQ(server.body()["outcome_id"], 501);

    // The answer is a list, of which the call delivers one id. An empty list is a success without
    // a value, so callers can tell "no storage" from a failed exchange.
    EXPECT_EQ(value(run(repository->getStoreHarvParty(9))), std::optional<qint64>(40));
    EXPECT_EQ(server.body()["party_id"], 9);
    server.store().value(QStringLiteral("storage")) = Json::array();
    EXPECT_EQ(value(run(repository->getStoreHarvParty(9))), std::nullopt);

    const auto placement = value(run(repository->getInmoveStat(400)));
    // The second field is 0 because the record has no "_1", and the 1 in "_4" becomes true.
    EXPECT_EQ(placement, (InmoveStatusResponseModel{40, 0, 41, 5, true}));
    // Unlike the storage lookup above, an empty placement list is a failure, since there is no
    // record to build a model from.
    server.store().value(QStringLiteral("get_inmove_stat")) = Json::array();
    EXPECT_TRUE(run(repository->getInmoveStat(400))->failure);
}

TEST_F(KsRepositoryTest, sentDocuments_comeBackWithTheirDownload)
{
    // Converting a record is a short way to get the required fields. The server id is then
    // cleared, because the document is to be sent as a new one.
    OutcomeModel shipment = ApiModelConverter::toDomainOutcome(shipmentRecord(0, "I"));
    shipment.serverId.reset();
    shipment.stFromId = 28;
    shipment.brutto = 25340.0;
    shipment.bruttoDate = DateTime::fromParts(2024, 3, 5, 7, 5, 9);
    shipment.tara = 12100.0;
    shipment.taraDate = DateTime::fromParts(2024, 3, 5, 8);
    shipment.netto = 13240.0;
    shipment.transportInputType = InputType::automatic;
    shipment.materialIsGOST = true;
    const qint64 id = value(run(repository->createOutcome(shipment)));
    EXPECT_GT(id, 0);

    auto list = value(run(repository->getOutcomeList(std::nullopt, true)));
    ASSERT_EQ(list.size(), 1);
    // The store marks a created document as an insert. After the update below, the same document
    // is listed once, as an update, and not a second time.
    EXPECT_EQ(list[0].recType, RecTypes::insert);
    OutcomeModel back = list[0].object;
    EXPECT_EQ(back.serverId, id);
    EXPECT_EQ(back.brutto, 25340.0);
    EXPECT_EQ(back.bruttoDate, shipment.bruttoDate);
    EXPECT_EQ(back.taraDate, shipment.taraDate);
    EXPECT_EQ(back.transportInputType, InputType::automatic);
    EXPECT_TRUE(back.materialIsGOST);
    EXPECT_EQ(back.docDate, shipment.docDate);

    // The id given by the server has to be put into the model before updating, as it says which
    // document is meant.
    shipment.serverId = id;
    shipment.netto = 13000.0;
    ASSERT_TRUE(runVoid(repository->updateOutcome(shipment))->value);
    list = value(run(repository->getOutcomeList(std::nullopt, true)));
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].recType, RecTypes::update);
    EXPECT_EQ(list[0].object.netto, 13000.0);

    // The same round trip for a journal, whose docDate and status must survive both the writing
    // and the reading of the record.
    IreestrModel journal{.zskId = 3};
    journal.docDate = DateTime::fromParts(2024, 3, 5);
    journal.wshiftId = 2;
    journal.weightUserId = 7;
    journal.status = DocStatuses::inWork;
    const qint64 journalId = value(run(repository->createIreestr(journal)));
    const auto journals = value(run(repository->getIreestrList(std::nullopt, true)));
    ASSERT_EQ(journals.size(), 1);
    EXPECT_EQ(journals[0].object.serverId, journalId);
    EXPECT_EQ(journals[0].object.docDate, journal.docDate);
    EXPECT_EQ(journals[0].object.status, DocStatuses::inWork);
}

// What is done to a document after it was sent (its posting, its place in a
// driver registry) is in its list record from then on, and an update keeps
// it; what the server was never told (the GUID) is not in the record at all,
// so the download knows it carries nothing of it.
TEST_F(KsRepositoryTest, postingAndDriverRegistry_stayInTheListRecords_andWhatWasNeverSentIsNotCarried)
{
    OutcomeModel shipment = ApiModelConverter::toDomainOutcome(shipmentRecord(0, "I"));
    shipment.serverId.reset();
    shipment.stFromId = 28;
    shipment.brutto = 25340.0;
    shipment.bruttoDate = DateTime::fromParts(2024, 3, 5, 7, 5, 9);
    shipment.tara = 12100.0;
    shipment.taraDate = DateTime::fromParts(2024, 3, 5, 8);
    shipment.netto = 13240.0;
    // A barcode that exists only in the local model. The server is never told of it, so the
    // downloaded record must not claim to carry the field.
    shipment.barcode = QStringLiteral("24cc1d8b-b660-479e-89da-16ae5d105dd7");
    shipment.serverId = value(run(repository->createOutcome(shipment)));
    // Posting is a call of its own and not part of the shipment model. The update that follows
    // sends a model whose introduceStatus was never set, and must still not undo the posting.
    ASSERT_TRUE(runVoid(repository->introduceDoc(IDocumentType::outcome, *shipment.serverId, true))->value);
    shipment.netto = 13000.0;
    ASSERT_TRUE(runVoid(repository->updateOutcome(shipment))->value);
    auto shipments = value(run(repository->getOutcomeList(std::nullopt, true)));
    ASSERT_EQ(shipments.size(), 1);
    EXPECT_TRUE(shipments[0].object.introduceStatus) << "the update keeps the posting";
    EXPECT_TRUE(shipments[0].object.introduceTimestamp);
    EXPECT_EQ(shipments[0].object.netto, 13000.0);
    // holds() takes a downloaded record and a pointer to a model field, and tells whether the
    // record carries that field. An empty field that was carried can thus be told from one the
    // server knows nothing about.
    EXPECT_TRUE(carried_fields::holds(shipments[0], &OutcomeModel::introduceStatus));
    EXPECT_TRUE(carried_fields::holds(shipments[0], &OutcomeModel::netto));
    EXPECT_FALSE(carried_fields::holds(shipments[0], &OutcomeModel::barcode)) << "the GUID was never sent";
    EXPECT_FALSE(carried_fields::holds(shipments[0], &OutcomeModel::sendingTimestamp)) << "no member fills it";
    // Withdrawing the posting must clear the time as well as the flag. A leftover time would
    // contradict the status.
    ASSERT_TRUE(runVoid(repository->introduceDoc(IDocumentType::outcome, *shipment.serverId, false))->value);
    shipments = value(run(repository->getOutcomeList(std::nullopt, true)));
    EXPECT_FALSE(shipments[0].object.introduceStatus) << "a withdrawn posting";
    EXPECT_FALSE(shipments[0].object.introduceTimestamp);

    HreestrReisModel trip;
    trip.status = DocStatuses::closed;
    trip.zskId = 3;
    trip.jurpersonId = 5;
    trip.parentId = 70;
    trip.partyFondId = 41;
    trip.partyAgnId = 42;
    trip.transportId = 501;
    trip.driverId = 601;
    trip.brutto = 21460.0;
    trip.bruttoDate = DateTime::fromParts(2024, 3, 5, 7);
    trip.materialId = 701;
    trip.dicmountId = 1;
    trip.serverId = value(run(repository->createHreestrReis(trip)));
    // The creation time is read before the link and the update, so that it can be compared after
    // both.
    const DateTime created = value(run(repository->getHreestrReisList(std::nullopt, true)))[0].object.createTimestamp;
    HreestrReisModDreestrModel link;
    link.hreestrReisId = trip.serverId;
    link.dreestrId = 55;
    ASSERT_TRUE(run(repository->linkPartyToReestr(link))->value);
    // The local trip knows nothing of the link: its dreestrId was not set. The update must change
    // the net weight and leave registry 55 in place.
    trip.netto = 13340.0;
    ASSERT_TRUE(runVoid(repository->updateHreestrReis(trip))->value);
    const auto trips = value(run(repository->getHreestrReisList(std::nullopt, true)));
    ASSERT_EQ(trips.size(), 1);
    EXPECT_EQ(trips[0].object.dreestrId, 55) << "the update keeps the driver registry";
    EXPECT_EQ(trips[0].object.netto, 13340.0);
    EXPECT_EQ(trips[0].object.createTimestamp, created) << "an update keeps the creation time";
    EXPECT_TRUE(carried_fields::holds(trips[0], &HreestrReisModel::dreestrId));
    // zskId was set to 3 in the model that was sent, yet the list record has no member for it, so
    // the download can't vouch for it.
    EXPECT_FALSE(carried_fields::holds(trips[0], &HreestrReisModel::zskId)) << "no member of the record";
    EXPECT_FALSE(carried_fields::holds(trips[0], &HreestrReisModel::barcode));
}

// A shipment order made at a point carries no number: the server numbers
// it in the series of the site's orders, after the orders it holds, and an
// update keeps the number.
TEST_F(KsRepositoryTest, shipmentOrdersMadeAtAPoint_areNumberedByTheServer_afterTheOrdersItHolds)
{
    // An order that is already in the store, with type 13, prefix "РО" and number 7. The two
    // orders created next must continue its series with 8 and 9.
    server.store().value(QStringLiteral("get_outcome_task_list_v2")) = Json::parse(
        R"([{"_0": 501, "_1": 13, "_2": "РО", "_3": 7, "_4": 31, "_5": 36, "_6": 37, "_11": "2024-03-05", "_13": 1}])");
    OutcomeTaskModel order = ksample::order();
    order.serverId.reset();
    const qint64 a = value(run(repository->createOutcomeTask(order)));
    const qint64 b = value(run(repository->createOutcomeTask(order)));
    // The first new order is updated before the list is read, so its expected number 8 also proves
    // that an update doesn't number it again.
    order.serverId = a;
    order.status = DocStatuses::closed;
    ASSERT_TRUE(runVoid(repository->updateOutcomeTask(order))->value) << "an update keeps the number";

    const auto list = value(run(repository->getOutcomeTaskList(std::nullopt, true)));
    ASSERT_EQ(list.size(), 3);
    struct Expected {
        qint64 serverId;
        qint64 number;
    };
    for (const Expected &e : {Expected{501, 7}, Expected{a, 8}, Expected{b, 9}}) {
        SCOPED_TRACE(e.serverId);
        // Orders are looked up by server id, because their place in the list isn't part of what is
        // tested.
        const auto found = std::find_if(list.begin(), list.end(), [&](const auto &r) { return r.object.serverId == e.serverId; });
        ASSERT_NE(found, list.end());
        EXPECT_EQ(found->object.docType, 13);
        EXPECT_EQ(found->object.docPref, QString::fromUtf8("РО"));
        EXPECT_EQ(found->object.docNum, e.number);
    }
}

TEST_F(KsRepositoryTest, harvestRegistries_areNumberedByTheServerInTheirOwnSeries_fromTheCursorOfItsReserves)
{
    // The site's kind of harvest registries beside the driver registries'
    // one, and numbers up to 40 of each already handed out to programs as
    // reserves.
    server.store().value(QStringLiteral("get_docs")) = Json::parse(
        R"([{"_0": 4, "_1": 5, "_2": "РП", "_3": 1, "_5": "doc_hreestr", "_6": "Реестр приемки зерна весовщиком", "_7": 1},
            {"_0": 5, "_1": 10, "_2": "РУ", "_3": 1, "_5": "doc_hreestr", "_6": "Реестр прихода урожая", "_7": 1}])");
    // The type and prefix pick the series, and count says how many numbers to reserve. Both series
    // get the same count, so a mix-up between them can't be explained by different starting
    // points.
    const QVariantMap drivers{{QStringLiteral("doc_type"), 5}, {QStringLiteral("doc_pref"), QString::fromUtf8("РП")},
                              {QStringLiteral("count"), 40}};
    const QVariantMap harvests{{QStringLiteral("doc_type"), 10}, {QStringLiteral("doc_pref"), QString::fromUtf8("РУ")},
                               {QStringLiteral("count"), 40}};
    for (const QVariantMap &reserve : {drivers, harvests}) {
        const QList<QVariantList> first = value(run(repository->getCollection(QStringLiteral("get_docnum_reserve"), reserve)));
        ASSERT_EQ(first.size(), 1);
        // The fourth value of the reserve row is its last number. Forty numbers from 1 end at 40,
        // which leaves the cursor of each series there.
        ASSERT_EQ(first[0].value(3).toLongLong(), 40);
    }

    HreestrModel registry;
    registry.zskId = 3;
    registry.wshiftId = 1;
    registry.whiftDate = DateTime::fromParts(2026, 12, 18);
    registry.weightUserId = 1001;
    registry.status = DocStatuses::inWork;
    const qint64 a = value(run(repository->createHreestr(registry)));
    // Two registries are created so that the numbers 41 and 42 show the cursor moving by one each
    // time.
    const qint64 b = value(run(repository->createHreestr(registry)));
    registry.serverId = a;
    registry.status = DocStatuses::closed;
    ASSERT_TRUE(run(repository->updateHreestr(registry))->value) << "an update keeps the number";

    const auto list = value(run(repository->getHreestrList(std::nullopt, true)));
    ASSERT_EQ(list.size(), 2);
    struct Expected {
        qint64 serverId;
        qint64 number;
    };
    for (const Expected &e : {Expected{a, 41}, Expected{b, 42}}) {
        const auto found = std::find_if(list.begin(), list.end(), [&](const auto &r) { return r.object.serverId == e.serverId; });
        ASSERT_NE(found, list.end());
        EXPECT_EQ(found->object.docType, 10);
        EXPECT_EQ(found->object.docPref, QString::fromUtf8("РУ")) << "not the driver registries' prefix";
        EXPECT_EQ(found->object.docNum, e.number);
    }
    const QList<QVariantList> next = value(run(repository->getCollection(QStringLiteral("get_docnum_reserve"), harvests)));
    ASSERT_EQ(next.size(), 1);
    // The third value of the row is the first number reserved. The harvest series has used 41 and
    // 42, so the next reserve begins at 43, while the driver series, untouched since its reserve
    // of 40, goes on at 41.
    EXPECT_EQ(next[0].value(2).toLongLong(), 43) << "a reserve after them never holds their numbers";
    const QList<QVariantList> nextDrivers = value(run(repository->getCollection(QStringLiteral("get_docnum_reserve"), drivers)));
    ASSERT_EQ(nextDrivers.size(), 1);
    EXPECT_EQ(nextDrivers[0].value(2).toLongLong(), 41) << "the driver registries' series is not used by them";
}

TEST_F(KsRepositoryTest, childrenSentWithTheirParentsServerId_comeBackUnderIt)
{
    HreestrBoxModel box;
    box.parentLocalId = 9;   // the trip's server id, as the sender places it
    box.number = 3;
    box.harvLotId = 14;
    box.typeId = 2;
    box.percent = 50;
    // The weight is left unset on purpose: it has to come back empty and not as zero, while the
    // percentage of 50 comes back as sent.
    const qint64 id = value(run(repository->createHreestrBox(box)));
    const auto boxes = value(run(repository->getHreestrBoxList(std::nullopt, true)));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].object.serverId, id);
    EXPECT_EQ(boxes[0].object.parentLocalId, 9);
    EXPECT_EQ(boxes[0].object.percent, 50);
    EXPECT_FALSE(boxes[0].object.weight);

    // The server posts only a trip it holds.
    server.store().putRecord(QStringLiteral("get_harv_party_list"), Json{{"_0", 9}});
    // The last argument false asks for the posting to be withdrawn, which reaches the server as
    // direction 0.
    ASSERT_TRUE(runVoid(repository->introduceDoc(IDocumentType::hreestrReis, 9, false))->value);
    EXPECT_EQ(server.store().value(QStringLiteral("introduce_doc"))[0]["direction"], 0);
    ModDocDeleteModel removal;
    removal.docType = IDocumentType::hreestrBox;
    // A deletion names the document by its server id together with its type, and the body must
    // carry that id.
    removal.docServerId = id;
    ASSERT_TRUE(runVoid(repository->deleteDoc(removal))->value);
    EXPECT_EQ(server.body()["doc_id"], id);
}

TEST_F(KsRepositoryTest, collections_comeAsRowsByPosition)
{
    // The first record leaves out "_2" and has null at "_3", and both must come out as invalid
    // values. Its highest position, 4, makes a row of five. The second record has only "_2" and
    // gives a row of three. The bare "_" is not a position and adds no cell.
    server.store().seed(R"({"get_agnlist": [
        {"_0": 26, "_1": "ООО Нива", "_3": null, "_4": 2.5, "_": "I"},
        {"_2": "only the third"}
    ]})");
    const auto rows = value(run(repository->getCollection(QStringLiteral("get_agnlist"))));
    ASSERT_EQ(rows.size(), 2);
    ASSERT_EQ(rows[0].size(), 5);
    EXPECT_EQ(rows[0][0], QVariant(qint64(26)));
    EXPECT_EQ(rows[0][1], QVariant(QStringLiteral("ООО Нива")));
    EXPECT_FALSE(rows[0][2].isValid());
    EXPECT_FALSE(rows[0][3].isValid());
    EXPECT_EQ(rows[0][4], QVariant(2.5));
    EXPECT_EQ(rows[1].size(), 3);
    EXPECT_EQ(server.body()["method"], "get_agnlist");

    // A cell must be a plain value. A list inside it, or an integer beyond the signed 64-bit
    // range, fails the whole collection.
    server.answerNext(StandInReply::json(Json::parse(R"({"docs": [{"_0": [1]}]})")));
    EXPECT_TRUE(run(repository->getCollection(QStringLiteral("get_agnlist")))->failure);
    server.answerNext(StandInReply::json(Json::parse(R"({"docs": [{"_0": 18446744073709551615}]})")));
    EXPECT_TRUE(failureText(run(repository->getCollection(QStringLiteral("get_agnlist"))))
                    .contains(QStringLiteral("вне допустимого диапазона")));
    // A made-up position sizes no row.
    for (const char *answer : {R"({"docs": [{"_0": 1, "_2000000": 1}]})", R"({"docs": [{"_2147483647": 1}]})",
                               R"({"docs": [{"_2000000000": 1}]})", R"({"docs": [{"_30000000": 1}]})"}) {
        server.answerNext(StandInReply::json(Json::parse(answer)));
        const auto few = value(run(repository->getCollection(QStringLiteral("get_agnlist"))));
        ASSERT_EQ(few.size(), 1) << answer;
        // A row is sized by its highest position, so "_2147483647" taken at its word would ask for
        // more than two thousand million cells. Such positions are dropped and the row keeps one
        // cell at most; the answer as a whole still succeeds.
        EXPECT_LE(few[0].size(), 1) << answer;
    }
    EXPECT_TRUE(run(repository->getCollection(QStringLiteral("get_unknown_list")))->failure)
        << "a collection the server does not know is its failure";
}

// Answers a hostile server may give: each ends in the normal failure of the
// exchange, with the same text whether the debug log is on or off, and the
// debug record is written.
TEST_F(KsRepositoryTest, hostileAnswers_failAsUnreadable_withAndWithoutTheDebugLog)
{
    // Wraps the inner text in the given number of brackets: depth 2 around "1" gives "[[1]]".
    const auto nested = [](int depth, const std::string &inner) {
        return std::string(std::size_t(depth), '[') + inner + std::string(std::size_t(depth), ']');
    };
    struct Case {
        const char *name;
        int status;
        QByteArray body;
        const char *text;   // part of the failure's text
    };
    // The deep nesting tests that reading doesn't exhaust the stack. The error answer with status
    // 500 fails with another text than the successful ones, because its body is looked at for an
    // error code and not for a list. In the last row 0xC3 opens a two-byte UTF-8 sequence that
    // 0x28 can't complete.
    const Case cases[] = {
        {"error code nested deep", 500,
         QByteArray::fromStdString("{\"errorCode\": " + nested(20000, "1") + "}"), "Body is not Map"},
        {"success nested deep", 200,
         QByteArray::fromStdString("{\"docs\": " + nested(30000, "") + "}"), "не прочитан"},
        {"success not UTF-8", 200, QByteArray("{\"docs\": [], \"x\": \"\xff\xfe\"}"), "не прочитан"},
        {"bytes that are no text", 200, QByteArray("\xc3\x28\xa0\xa1"), "не прочитан"},
    };
    for (const bool debug : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (debug ? ", debug log on" : ", debug log off"));
            debugMode = debug;
            // Cleared for each case, so the count below belongs to this one exchange: one record
            // with debugging on, none with it off.
            debugRecords.clear();
            server.answerNext({c.status, c.body});
            auto outcome = run(repository->getOutcomeList(std::nullopt, true));
            ASSERT_TRUE(outcome->failure);
            EXPECT_TRUE(failureText(outcome).contains(QString::fromUtf8(c.text))) << qPrintable(failureText(outcome));
            EXPECT_EQ(debugRecords.size(), debug ? 1u : 0u);
        }
    }
}

// The operations as the stand-in sees them when every connection closes
// once before the answer's header: a request that changes nothing goes
// again and is answered; a change goes once, for the server may have taken
// it, and fails for its sender to settle.
TEST_F(KsRepositoryTest, connectionClosedBeforeTheAnswer_repeatsEveryReadOnce_andNoChange)
{
    // Gives each read something it can accept on the repeated attempt. Crew, weighing points and
    // the collection may be empty, but the certificate and the placement need a record, and the
    // login needs a matching user.
    server.store().seed(R"({
        "users": [{"login": "IVANOV", "pin": 4321, "user_id": 7}],
        "server_time": "05.03.2024 14:07:09",
        "get_crew": [],
        "get_adm_wp": [],
        "get_vsd": [{"_0": 501, "_2": "a1b2", "_7": 1}],
        "storage": [40],
        "parties": [4],
        "get_inmove_stat": [{"_0": 40, "_2": 41, "_3": 5, "_4": 1}],
        "get_agnlist": []
    })");
    // The models are built once here, and the calls in the table below capture them by copy.
    const OutcomeModel shipment = ksample::shipment();
    const OutcomeTaskModel order = ksample::order();
    const IreestrModel journal = ksample::journal();
    const HreestrModel registry = ksample::harvestRegistry();
    const HreestrReisModel trip = ksample::trip();
    const ProdIncomeModel receipt = ksample::receipt();
    const InmoveModel movement = ksample::movement();
    const TaraModel tareEntry = ksample::tareEntry();
    const InmoveBoxModel movementBox = ksample::movementBox();
    const ProdincomeBoxModel receiptBox = ksample::box<ProdincomeBoxModel>();
    const HreestrBoxModel tripBox = ksample::box<HreestrBoxModel>();
    const HreestrTicketModel ticket = ksample::ticket();
    const HreestrConGroupModel group = ksample::group();
    const DreestrModel driverRegistry = ksample::driverRegistry();
    const NewDriverModel driver = ksample::newDriver();
    const NewPartyModel party = ksample::newParty();
    ModProdIncomeSetDreestrModel receiptLink;
    receiptLink.docLocalId = 300;
    ModInmoveSetDreestrModel movementLink;
    movementLink.docLocalId = 400;
    HreestrReisModDreestrModel tripLink;
    tripLink.hreestrReisId = 9;
    ModDocDeleteModel removal;
    removal.docType = IDocumentType::hreestrReis;
    removal.docServerId = 9;
    // A reserve of numbers is fetched like a collection, with these members added to the request.
    // The table below counts it as a read, so it is sent again after a closed connection.
    QVariantMap reserve;
    reserve.insert(QStringLiteral("doc_type"), 17);
    reserve.insert(QStringLiteral("doc_pref"), QStringLiteral("ОТ"));
    reserve.insert(QStringLiteral("count"), 5);

    KsRepository &r = *repository;
    using Call = std::function<std::shared_ptr<Outcome<bool>>()>;
    // Does the same as the adapter in the test of list methods: the result's type is dropped and
    // only success or failure is kept. The call starts when the returned function is invoked, not
    // when the table is built.
    auto op = [this](auto task) -> Call {
        return [this, task] { return runVoid([](auto started) -> QCoro::Task<> { co_await started(); }(task)); };
    };
    struct Case {
        const char *method;
        // True for an operation that alters documents on the server. It decides which outcome the
        // loop expects: one request and a failure, or two requests and a value. A new repository
        // operation needs a row with the right flag.
        bool changes;
        Call call;
    };
    const Case cases[] = {
        {"get_outcome_list", false, op([&r] { return r.getOutcomeList(std::nullopt, true); })},
        {"get_prod_income_list", false, op([&r] { return r.getProdIncomeList(std::nullopt, true); })},
        {"get_prodincome_box_list", false, op([&r] { return r.getProdincomeBoxList(std::nullopt, true); })},
        {"get_inmove_list", false, op([&r] { return r.getInmoveList(std::nullopt, true); })},
        {"get_inmove_list_box", false, op([&r] { return r.getInmoveBoxList(std::nullopt, true); })},
        {"get_harv_party_list", false, op([&r] { return r.getHreestrReisList(std::nullopt, true); })},
        {"get_harv_ticket_list", false, op([&r] { return r.getHreestrTicketList(std::nullopt, true); })},
        {"get_harv_con_group_list", false, op([&r] { return r.getHreestrConGroupList(std::nullopt, true); })},
        {"get_harv_box_list", false, op([&r] { return r.getHreestrBoxList(std::nullopt, true); })},
        {"get_hreestr_list_v2", false, op([&r] { return r.getHreestrList(std::nullopt, true); })},
        {"get_ireestr_list_v2", false, op([&r] { return r.getIreestrList(std::nullopt, true); })},
        {"get_driver_reestr_list", false, op([&r] { return r.getDriverReestrList(std::nullopt, true); })},
        {"get_outcome_task_list_v2", false, op([&r] { return r.getOutcomeTaskList(std::nullopt, true); })},
        {"get_vsd_list_v2", false, op([&r] { return r.getVsdList(std::nullopt, true); })},
        {"get_parties_from_storage", false, op([&r] { return r.getPartiesFromStorage(40); })},
        {"get_time", false, op([&r] { return r.getServerTime(); })},
        {"auth", false, op([&r] { return r.auth(QStringLiteral("ivanov"), 4321); })},
        {"get_crew", false, op([&r] { return r.getCrew(); })},
        {"get_adm_wp", false, op([&r] { return r.getAdmWp(); })},
        {"get_vsd", false, op([&r] { return r.getVsd(501); })},
        {"get_store_harv_party", false, op([&r] { return r.getStoreHarvParty(9); })},
        {"get_inmove_stat", false, op([&r] { return r.getInmoveStat(400); })},
        {"get_agnlist", false, op([&r] { return r.getCollection(QStringLiteral("get_agnlist")); })},
        {"get_docnum_reserve", false,
         op([&r, reserve] { return r.getCollection(QStringLiteral("get_docnum_reserve"), reserve); })},
        {"update_outcome", true, op([&r, shipment] { return r.updateOutcome(shipment); })},
        {"update_outcome_task", true, op([&r, order] { return r.updateOutcomeTask(order); })},
        {"update_inmove_reestr", true, op([&r, journal] { return r.updateIreestr(journal); })},
        {"update_hreestr", true, op([&r, registry] { return r.updateHreestr(registry); })},
        {"update_hreestr_reis", true, op([&r, trip] { return r.updateHreestrReis(trip); })},
        {"update_prod_income", true, op([&r, receipt] { return r.updateProdIncome(receipt); })},
        {"create_inmove_reestr", true, op([&r, journal] { return r.createIreestr(journal); })},
        {"create_outcome_task", true, op([&r, order] { return r.createOutcomeTask(order); })},
        {"link_prdincome_to_reestr", true, op([&r, receiptLink] { return r.linkProdIncomeToReestr(receiptLink); })},
        {"link_inmove_to_reestr", true, op([&r, movementLink] { return r.linkInmoveToReestr(movementLink); })},
        {"link_party_to_reestr", true, op([&r, tripLink] { return r.linkPartyToReestr(tripLink); })},
        {"repaid_vsd", true, op([&r] { return r.repaidVsd(501); })},
        {"create_outcome", true, op([&r, shipment] { return r.createOutcome(shipment); })},
        {"create_prod_income", true, op([&r, receipt] { return r.createProdIncome(receipt); })},
        {"create_hreestr", true, op([&r, registry] { return r.createHreestr(registry); })},
        {"create_hreestr_reis", true, op([&r, trip] { return r.createHreestrReis(trip); })},
        {"create_tw", true, op([&r, tareEntry] { return r.createTw(tareEntry); })},
        {"create_inmove", true, op([&r, movement] { return r.createInmove(movement); })},
        {"create_inmove_box", true, op([&r, movementBox] { return r.createInmoveBox(movementBox); })},
        {"create_prodincome_box", true, op([&r, receiptBox] { return r.createProdincomeBox(receiptBox); })},
        {"create_hreestr_box", true, op([&r, tripBox] { return r.createHreestrBox(tripBox); })},
        {"create_hreestr_ticket", true, op([&r, ticket] { return r.createHreestrTicket(ticket); })},
        {"create_hreestr_con_group", true, op([&r, group] { return r.createHreestrConGroup(group); })},
        {"create_driver_reestr", true, op([&r, driverRegistry] { return r.createDreestr(driverRegistry); })},
        {"create_driver", true, op([&r, driver] { return r.createDriver(driver); })},
        {"create_party", true, op([&r, party] { return r.createParty(party); })},
        {"introduce_doc", true, op([&r] { return r.introduceDoc(IDocumentType::outcome, 501, true); })},
        {"delete_doc", true, op([&r, removal] { return r.deleteDoc(removal); })},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.method);
        // The server's request list grows over the whole test, so each case looks only at the
        // entries added after this point.
        const qsizetype before = server.requests().size();
        // Set right before the call so that it hits the operation's first connection. It applies
        // to one connection only, which lets a repeated read succeed.
        server.closeBeforeHeaders(1);
        const auto outcome = c.call();
        int sent = 0;
        for (qsizetype i = before; i < server.requests().size(); ++i)
            sent += server.requests()[i].operation == QLatin1String(c.method) ? 1 : 0;
        // Compares all new requests with those of the expected method. A difference would mean
        // that something else went out as well, such as a new login.
        ASSERT_EQ(server.requests().size() - before, sent) << "only the operation itself went";
        if (c.changes) {
            // The connection closed before an answer came, so the client can't know whether the
            // change was made. Sending it again could create a second document; the call therefore
            // fails with the kind Unknown and leaves the decision to its caller.
            EXPECT_EQ(sent, 1) << "a change is never sent again";
            const auto error = httpFailure(outcome);
            ASSERT_TRUE(error) << qPrintable(failureText(outcome));
            EXPECT_EQ(error->kind(), HttpErrorKind::Unknown);
        } else {
            // The first request met the closed connection and the second was answered. Reading
            // twice changes nothing, so the caller simply gets the value.
            EXPECT_EQ(sent, 2) << "a read goes once more";
            EXPECT_TRUE(outcome->value) << qPrintable(failureText(outcome));
        }
    }
}

}   // namespace
}   // namespace vm::test
