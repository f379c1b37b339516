/*
 * Covers the records around the documents: log entries and document changes with their JSON forms,
 * help topics read from nested maps, the common view of receipts and movements, the text of an
 * RFID read, and the wrapper for a pending record. The log and change tests start from golden
 * texts and then remove or spoil single keys to find where reading must fail and where a default
 * steps in. Failures come in different types, and the tests tell them apart: a wrong shape gives
 * ModelJsonError, a well-formed but unknown kind gives RangeError, and a bad topic map gives
 * std::invalid_argument.
 */
#include "domain/enums/range_error.h"
#include "domain/model/docs/inmove_view_model.h"
#include "domain/model/sys/doc_change_model.h"
#include "domain/model/sys/info_file_item.h"
#include "domain/model/sys/rec_object.h"
#include "domain/model/sys/sys_log_model.h"
#include "domain/store/rfid/rfid_data_model.h"
#include "model_test_support.h"

#include <gtest/gtest.h>

#include <QVariantList>

namespace vm::test {
namespace {

// The response body is itself JSON but is kept as text, so its quotes are escaped. Writing it as a
// nested object would change the field's type and break reading.
const std::string kFullLogJson =
    R"({"level":"SEVERE","createTimestamp":"2024-03-05T14:07:09.120120",)"
    R"("message":"000002 Unhandled async exception","errorNumber":2,"errorDescription":"Сервер недоступен",)"
    R"("error":"SocketException: refused","stackTrace":"#0 main","httpResponseContentType":"application/json",)"
    R"("httpResponseBody":"{\"errorCode\":\"X\"}"})";

const std::string kPlainLogJson =
    R"({"level":"INFO","createTimestamp":"2024-03-05T14:07:09.000","message":"start","errorNumber":null,)"
    R"("errorDescription":null,"error":null,"stackTrace":null,"httpResponseContentType":null,)"
    R"("httpResponseBody":null})";

TEST(SysLogModel, writesAndReadsEveryField)
{
    const SysLogModel full{.level = QStringLiteral("SEVERE"),
                           .createTimestamp = DateTime::fromParts(2024, 3, 5, 14, 7, 9, 120, 120),
                           .message = QStringLiteral("000002 Unhandled async exception"),
                           .errorNumber = 2,
                           .errorDescription = QString::fromUtf8("Сервер недоступен"),
                           .error = QStringLiteral("SocketException: refused"),
                           .stackTrace = QStringLiteral("#0 main"),
                           .httpResponseContentType = QStringLiteral("application/json"),
                           .httpResponseBody = QStringLiteral(R"({"errorCode":"X"})")};
    expectGolden(full, kFullLogJson);
}

TEST(SysLogModel, emptyOptionalsAreNull_andMayBeAbsentWhenRead)
{
    const SysLogModel plain{.level = QStringLiteral("INFO"),
                            .createTimestamp = DateTime::fromParts(2024, 3, 5, 14, 7, 9),
                            .message = QStringLiteral("start")};
    expectGolden(plain, kPlainLogJson);
    // The six optional keys are left out altogether. The result must equal the entry whose text
    // has them as null, so both spellings mean the same.
    const Json shortForm = Json::parse(R"({"level":"INFO","createTimestamp":"2024-03-05T14:07:09.000","message":"start"})");
    EXPECT_TRUE(SysLogModel::fromJson(shortForm) == plain);
}

TEST(SysLogModel, requiredTextsMustBeThere)
{
    for (const char *key : {"level", "createTimestamp", "message"}) {
        SCOPED_TRACE(key);
        Json json = Json::parse(kPlainLogJson);
        // Each key is tried twice, first absent and then as the number 5. Assigning through
        // json[key] puts the erased key back, so the second check is about the type and not about
        // absence.
        json.erase(key);
        EXPECT_THROW(SysLogModel::fromJson(json), ModelJsonError);
        json[key] = 5;
        EXPECT_THROW(SysLogModel::fromJson(json), ModelJsonError);
    }
}

// docServerId and stackTrace stay unset, so the base text shows them as null and the golden test
// can fill them in afterwards.
DocChangeModel change()
{
    return DocChangeModel{
        .id = 15,
        .buildNumber = 121,
        .userId = 28,
        .description = QStringLiteral("BaseChangeLog :: WpCollectionsRepositorySqliteImpl :: addDocOutcomeTask"),
        .docId = 12,
        .docType = IDocumentType::outcome,
        .createTimestamp = DateTime::fromParts(2024, 3, 5, 14, 7, 9, 120),
        .prevDocJson = QStringLiteral("{}"),
        .newDocJson = QStringLiteral(R"({"id":12,"brutto":25340.0})"),
    };
}

// The kind is written as the text of its code, "13", not as a number or a name. Both document
// snapshots are strings, so the real 25340.0 keeps its exact spelling inside newDocJson.
const std::string kChangeJson =
    R"({"id":15,"buildNumber":121,"userId":28,)"
    R"("description":"BaseChangeLog :: WpCollectionsRepositorySqliteImpl :: addDocOutcomeTask","docId":12,)"
    R"("docServerId":null,"docType":"13","createTimestamp":"2024-03-05T14:07:09.120","prevDocJson":"{}",)"
    R"("newDocJson":"{\"id\":12,\"brutto\":25340.0}","stackTrace":null})";

TEST(DocChangeModel, goldenJsonWithTheKindAsText)
{
    expectGolden(change(), kChangeJson);
    DocChangeModel withServer = change();
    withServer.docServerId = 900123;
    withServer.stackTrace = QStringLiteral("#0 addDoc");
    // The whole text is written out again because docServerId sits between docId and docType;
    // filling it in changes the middle of the record, not just its end.
    expectGolden(withServer, std::string(R"({"id":15,"buildNumber":121,"userId":28,)")
                                 + R"("description":"BaseChangeLog :: WpCollectionsRepositorySqliteImpl :: )"
                                 + R"(addDocOutcomeTask","docId":12,"docServerId":900123,"docType":"13",)"
                                 + R"("createTimestamp":"2024-03-05T14:07:09.120","prevDocJson":"{}",)"
                                 + R"("newDocJson":"{\"id\":12,\"brutto\":25340.0}","stackTrace":"#0 addDoc"})");
}

TEST(DocChangeModel, missingOrNullIdReadsAsMinusOne)
{
    Json json = Json::parse(kChangeJson);
    // id is more lenient than the other plain numbers: absent or null gives -1 and doesn't fail. A
    // userId of the wrong type, by contrast, throws in the next test.
    json.erase("id");
    EXPECT_EQ(DocChangeModel::fromJson(json).id, -1);
    json["id"] = nullptr;
    EXPECT_EQ(DocChangeModel::fromJson(json).id, -1);
    json.erase("stackTrace");
    EXPECT_EQ(DocChangeModel::fromJson(json).stackTrace, std::nullopt);
}

TEST(DocChangeModel, badKindOrShapeFailsToRead)
{
    Json json = Json::parse(kChangeJson);
    // "9" is a proper number but no known kind, so the range check rejects it. "outcome" isn't a
    // number and 13 isn't text, so those two fail earlier, as a wrong shape.
    json["docType"] = "9";
    EXPECT_THROW(DocChangeModel::fromJson(json), RangeError);
    json["docType"] = "outcome";
    EXPECT_THROW(DocChangeModel::fromJson(json), ModelJsonError);
    json["docType"] = 13;
    EXPECT_THROW(DocChangeModel::fromJson(json), ModelJsonError);

    // A fresh parse is needed: the bad docType left from above would throw by itself and hide
    // whether userId is checked.
    json = Json::parse(kChangeJson);
    json["userId"] = "28";
    EXPECT_THROW(DocChangeModel::fromJson(json), ModelJsonError);
    json = Json::parse(kChangeJson);
    json.erase("newDocJson");
    EXPECT_THROW(DocChangeModel::fromJson(json), ModelJsonError);
}

TEST(DocChangeModel, docTypeParse)
{
    EXPECT_EQ(DocChangeModel::docTypeParse(QStringLiteral("26")), IDocumentType::hreestrConGroup);
    // The codes have gaps: 14 is refused although 13 and 26 are kinds, so a check of lowest and
    // highest value wouldn't do.
    EXPECT_THROW(DocChangeModel::docTypeParse(QStringLiteral("14")), RangeError);
    // The whole text has to be a number; a parser that stops at the first non-digit would read
    // "1x" as 1.
    EXPECT_THROW(DocChangeModel::docTypeParse(QStringLiteral("1x")), ModelJsonError);
}

TEST(DocChangeModel, normalizeCutsTheStackTraceTo1000Characters)
{
    // Tests both sides of the limit: 1000 characters stay as they are, and with one more the
    // trailing b is dropped, which shows that the beginning is kept. An empty trace stays present
    // and a missing one stays missing.
    const QString exact(1000, QLatin1Char('a'));
    DocChangeModel entry = change();
    entry.stackTrace = exact;
    EXPECT_EQ(entry.normalize().stackTrace, exact);
    entry.stackTrace = exact + QLatin1Char('b');
    EXPECT_EQ(entry.normalize().stackTrace, exact);
    entry.stackTrace = QString();
    EXPECT_EQ(entry.normalize().stackTrace, QString());
    entry.stackTrace.reset();
    EXPECT_EQ(entry.normalize().stackTrace, std::nullopt);
}

TEST(InfoFileItem, readsNestedTopics)
{
    const QVariantMap child{{QStringLiteral("title"), QStringLiteral("Weighing")},
                            {QStringLiteral("path"), QStringLiteral("weighing.md")}};
    const QVariantMap root{{QStringLiteral("title"), QStringLiteral("Start")},
                           {QStringLiteral("path"), QStringLiteral("start.md")},
                           {QStringLiteral("children"), QVariantList{child}}};
    const InfoFileItem item = InfoFileItem::fromMap(root);
    EXPECT_EQ(item.title, QStringLiteral("Start"));
    // These two checks must stop the test, because the next lines dereference the list and read
    // its first element.
    ASSERT_TRUE(item.children);
    ASSERT_EQ(item.children->size(), 1);
    EXPECT_EQ(item.children->at(0).path, QStringLiteral("weighing.md"));
    // A topic without a children key has no list at all, which is not the same as an empty one.
    EXPECT_FALSE(item.children->at(0).children);

    // The path is required, so a title alone isn't enough. The same exception is expected when an
    // entry of children isn't a map, so one bad child fails the whole tree.
    EXPECT_THROW(InfoFileItem::fromMap({{QStringLiteral("title"), QStringLiteral("x")}}), std::invalid_argument);
    QVariantMap badChild = root;
    badChild[QStringLiteral("children")] = QVariantList{QStringLiteral("x")};
    EXPECT_THROW(InfoFileItem::fromMap(badChild), std::invalid_argument);
}

TEST(InmoveViewModel, takesStoresFromEachDocumentKind)
{
    // The movement has two zsk ids and the view only one: it takes the sending side, 3, not 4. The
    // view also keeps the source document in doc, where its type tells the two kinds apart.
    const InmoveViewModel move = InmoveViewModel::fromInmove(
        InmoveModel{.status = DocStatuses::closed, .stFromId = 1, .stToId = 2, .zskFromId = 3, .zskToId = 4, .userId = 5});
    EXPECT_EQ(move.storeFromId, 1);
    EXPECT_EQ(move.storeToId, 2);
    EXPECT_EQ(move.zskId, 3);
    EXPECT_EQ(move.status, DocStatuses::closed);
    EXPECT_TRUE(std::holds_alternative<InmoveModel>(move.doc));

    // For a receipt the stores come from other fields: pStoreId 6 becomes the source and hStoreId
    // 7 the destination.
    const InmoveViewModel receipt = InmoveViewModel::fromProdIncome(
        ProdIncomeModel{.pStoreId = 6, .hStoreId = 7, .zskId = 8, .ireestrLocalId = 9, .userId = 10});
    EXPECT_EQ(receipt.storeFromId, 6);
    EXPECT_EQ(receipt.storeToId, 7);
    EXPECT_EQ(receipt.zskId, 8);
    EXPECT_EQ(receipt.ireestrLocalId, 9);
    EXPECT_EQ(receipt.userId, 10);
    EXPECT_TRUE(std::holds_alternative<ProdIncomeModel>(receipt.doc));
}

TEST(RfidDataModel, textFormShowsNullForWhatTheReadDidNotResolve)
{
    const RfidDataModel driverOnly{.driver = DriverModel{.id = 12, .driverfio = QString::fromUtf8("Петров П.П.")},
                                   .trailer = std::nullopt,
                                   .transport = std::nullopt};
    // Only ids are printed, never the driver's name. The text puts transport before trailer
    // although the struct declares trailer first, so positions in the initializer don't match
    // those in the text.
    EXPECT_EQ(driverOnly.toString(), QStringLiteral("{driver: 12, transport: NULL, trailer: NULL}"));
    const RfidDataModel vehicles{.driver = std::nullopt, .trailer = TechModel{.id = 21}, .transport = TechModel{.id = 11}};
    EXPECT_EQ(vehicles.toString(), QStringLiteral("{driver: NULL, transport: 11, trailer: 21}"));
}

TEST(RecObject, isNotTakenWhenBuilt)
{
    const RecObject<InmoveBoxModel> record(RecTypes::update, InmoveBoxModel{.id = 3, .boxNumber = 100245});
    EXPECT_EQ(record.recType, RecTypes::update);
    EXPECT_EQ(record.object.boxNumber, 100245);
    // A new record starts as not taken, so code that looks for waiting records can rely on the
    // flag without setting it first.
    EXPECT_FALSE(record.taken);
}

} // namespace
} // namespace vm::test
