/*
 * Checks how server records, whose members are keyed "_0", "_1" and so on, become domain models,
 * and how unreadable ones are refused. The text table kRecordLayoutTable is parsed once into
 * Layout and Row values. From each row the helpers derive a sample value, a differing second value
 * and a value of the wrong JSON type, and listReaders() pairs each list method with its converter
 * so that one test can drive them all. The later tests start from a sample or hand-written record,
 * patch a few members and check defaults, status mappings and error texts. The certificate record
 * and the server time have no row in listReaders() and are tested directly.
 */
#include "data/source/remote/network/ks/api_model_converter.h"
#include "domain/model/docs/inmove_view_model.h"
#include "domain/model/reference/person_model.h"
#include "ks_record_layout_table.h"
#include "domain/enums/range_error.h"
#include "utils/json.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <sstream>

namespace vm::test {
namespace {

using Member = KsRecordMember;

// One member of a list record as the record tables give it.
struct Row {
    int position;
    Member::Type type;
    bool required;
    // Names the conversion the member goes through. It chooses the sample values in sampleValues()
    // and, for "date", "time" and "whole", the text form expected from the converter.
    std::string conv;
    // Names, as they appear in the model's JSON, of the fields that must change when this member
    // changes. An empty set, written "-" in the table, means that changing the member must leave
    // the model as it was.
    std::set<std::string> fields;
};

// The rows stay in the order of the table, because the layout test compares them index by index
// with what the converter declares.
struct Layout {
    QString method;
    std::vector<Row> rows;
};

// Parses the table on the first call and hands out the same vector afterwards. A line that doesn't
// begin with a space opens a new method; an indented line adds a row to the method opened last.
// For instance, an indented "8 text yes date docDate" would give position 8, type text, required,
// conversion "date" and the single field docDate.
const std::vector<Layout> &layouts()
{
    static const std::vector<Layout> parsed = [] {
        std::vector<Layout> all;
        std::istringstream lines(kRecordLayoutTable);
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream words(line);
            // Empty lines have to be skipped before the next test, since front() must not be
            // called on an empty string.
            if (line.empty())
                continue;
            if (line.front() != ' ') {
                all.push_back({QString::fromStdString(line), {}});
                continue;
            }
            Row row;
            std::string type, required, fields;
            // Extraction with >> skips runs of spaces, so the columns may be aligned freely, but
            // no column may be left blank: the words after it would each move one place to the
            // left.
            words >> row.position >> type >> required >> row.conv >> fields;
            // Words other than "integer" and "number" are taken as text, so a misspelt type in the
            // table shows up later as a mismatch with the declared type and not as a parse error.
            row.type = type == "integer" ? Member::Type::integer
                       : type == "number" ? Member::Type::number
                                          : Member::Type::text;
            row.required = required == "yes";
            // Splits the last column at commas, so "a,b" gives two names. It reuses line as its
            // buffer, which does no harm because words already holds its own copy and the outer
            // loop refills line before reading it again.
            for (std::istringstream names(fields); std::getline(names, line, ',');) {
                if (line != "-")
                    row.fields.insert(line);
            }
            // Relies on a method line having come before the first indented line; back() on an
            // empty vector is undefined.
            all.back().rows.push_back(row);
        }
        return all;
    }();
    return parsed;
}

// Finds a layout by a linear search. The reference stays valid for the whole run because the
// parsed vector is static and const. An unknown method throws, so a misspelt name in a test can't
// pass as a record without members.
const Layout &layoutOf(const QString &method)
{
    for (const Layout &layout : layouts()) {
        if (layout.method == method)
            return layout;
    }
    throw std::logic_error("no record table for " + method.toStdString());
}

// The model a list's converter makes of a record, as JSON keyed by field name.
template <class M>
std::function<Json(const Json &)> reader(M (*convert)(const Json &))
{
    // The lambda hides the model type M behind a common signature, which lets converters with
    // different results share one map. Going through toJson() also lets changedFields() compare
    // the models by field name.
    return [convert](const Json &record) { return convert(record).toJson(); };
}

// Writes an empty optional as null instead of leaving the field out, so that a change between "no
// value" and a value is seen under the field's name.
Json optionalJson(const auto &value)
{
    return value ? Json(*value) : Json(nullptr);
}

// The key is the method name used in the record table, and the two must match one to one. Most
// entries rely on the model's toJson(); get_crew and get_inmove_stat build their JSON by hand, so
// a field added to either of those models must be added here too before the table can name it.
const std::map<QString, std::function<Json(const Json &)>> &listReaders()
{
    static const std::map<QString, std::function<Json(const Json &)>> readers = {
        {QStringLiteral("get_outcome_list"), reader(&ApiModelConverter::toDomainOutcome)},
        {QStringLiteral("get_prod_income_list"), reader(&ApiModelConverter::toDomainProdIncome)},
        {QStringLiteral("get_prodincome_box_list"), reader(&ApiModelConverter::toDomainProdincomeBox)},
        {QStringLiteral("get_inmove_list"), reader(&ApiModelConverter::toDomainInmove)},
        {QStringLiteral("get_inmove_list_box"), reader(&ApiModelConverter::toDomainInmoveBox)},
        {QStringLiteral("get_harv_party_list"), reader(&ApiModelConverter::toDomainHreestrReis)},
        {QStringLiteral("get_harv_ticket_list"), reader(&ApiModelConverter::toDomainHreestrTicket)},
        {QStringLiteral("get_harv_con_group_list"), reader(&ApiModelConverter::toDomainHreestrConGroup)},
        {QStringLiteral("get_harv_box_list"), reader(&ApiModelConverter::toDomainHreestrBox)},
        {QStringLiteral("get_hreestr_list_v2"), reader(&ApiModelConverter::toDomainHreestr)},
        {QStringLiteral("get_ireestr_list_v2"), reader(&ApiModelConverter::toDomainIreestr)},
        {QStringLiteral("get_driver_reestr_list"), reader(&ApiModelConverter::toDomainDreestr)},
        {QStringLiteral("get_outcome_task_list_v2"), reader(&ApiModelConverter::toDomainOutcomeTask)},
        {QStringLiteral("get_crew"),
         [](const Json &r) {
             // The names in the object below must be spelt as in the table's fields column. A
             // field that is named there but left out here makes the comparison of changed fields
             // fail.
             const PersonModel p = ApiModelConverter::toDomainPerson(r);
             return Json{{"id", p.id},
                         {"name", p.name.toStdString()},
                         {"post", p.post.toStdString()},
                         {"userId", optionalJson(p.userId)},
                         {"login", p.login ? Json(p.login->toStdString()) : Json(nullptr)},
                         {"pin", p.pin ? Json(p.pin->toStdString()) : Json(nullptr)},
                         {"signAdmin", p.signAdmin},
                         {"signDocs", p.signDocs},
                         {"signMobile", p.signMobile},
                         {"signSupport", p.signSupport}};
         }},
        {QStringLiteral("get_inmove_stat"),
         [](const Json &r) {
             const InmoveStatusResponseModel s = ApiModelConverter::toDomainInmoveStatus(r);
             return Json{{"stFromId", s.stFromId},
                         {"cellFrom", s.cellFrom},
                         {"stToId", s.stToId},
                         {"cellTo", s.cellTo},
                         {"docStatus", s.docStatus}};
         }},
    };
    return readers;
}

// Builds the JSON name of a member, for example "_7" for position 7.
std::string key(int position)
{
    return "_" + std::to_string(position);
}

// A value each conversion reads, and a second one it reads differently.
std::pair<Json, Json> sampleValues(const Row &row)
{
    // The conversion is tested before the type, because it says more: a text member with
    // conversion "date" needs a date that can be read, while plain text can be "x". Both values of
    // a pair must be valid, and they must convert to different results, or the member would seem
    // to fill no field.
    const std::string &c = row.conv;
    if (c == "real")
        return {2.5, 7.5};
    if (c == "date")
        return {"2024-03-05", "2024-04-06"};
    if (c == "time")
        return {"2024-03-05T14:07:09", "2024-04-06T10:00:00"};
    if (c == "whole")
        return {"1024", "77"};
    if (c == "status")
        return {1, 2};
    // These need 0 as the second value. With the general pair 1 and 7, a "flag>0" member would
    // read true both times and no change would be seen.
    if (c == "flag>0" || c == "flag=1" || c == "input" || c == "order" || c == "regtype")
        return {1, 0};
    if (row.type == Member::Type::text)
        return {"x", "y"};
    return {1, 7};
}

// Translates the table's conversion into the text form the converter should declare. Conversions
// that don't concern a text's form, and plain text itself, expect TextForm::plain.
Member::TextForm textFormOf(const Row &row)
{
    if (row.conv == "date")
        return Member::TextForm::calendarDate;
    if (row.conv == "time")
        return Member::TextForm::dateTime;
    if (row.conv == "whole")
        return Member::TextForm::wholeNumber;
    return Member::TextForm::plain;
}

// Gives a number to a text member and the text "5" to a numeric one. The latter looks like a
// number on purpose: a reader that quietly parsed it would be caught.
Json wrongType(const Row &row)
{
    return row.type == Member::Type::text ? Json(5) : Json("5");
}

// Fills each member of the layout, optional ones included, with its first sample value. Tests can
// then change or remove one member and know that the others are present and readable.
Json sampleRecord(const QString &method)
{
    Json record = Json::object();
    for (const Row &row : layoutOf(method).rows)
        record[key(row.position)] = sampleValues(row).first;
    // The record kind sits under the bare "_" and has no position, so it can't come from the rows.
    record["_"] = "I";
    return record;
}

// Returns the text of the KsAnswerError thrown by the conversion, or an empty string when it
// succeeds. Other exceptions pass through and fail the test, so an error of the wrong type isn't
// mistaken for a refusal.
template <class Convert>
std::string answerError(const Convert &convert, const Json &record)
{
    try {
        convert(record);
    } catch (const KsAnswerError &e) {
        return e.what();
    }
    return {};
}

// The fields whose values differ between two converted models.
std::set<std::string> changedFields(const Json &before, const Json &after)
{
    // Walks the second model, so a field that appears only there counts as changed, as does one
    // whose value differs.
    std::set<std::string> changed;
    for (const auto &[name, value] : after.items()) {
        if (!before.contains(name) || before[name] != value)
            changed.insert(name);
    }
    return changed;
}

TEST(KsRecordLayoutTest, everyList_readsItsSample_andRejectsEachMissingRequiredOrMistypedMember)
{
    // Equal sizes here and the lookup of each method below together tie the table to the readers:
    // a list added on one side only fails the test.
    ASSERT_EQ(layouts().size(), listReaders().size());
    for (const Layout &layout : layouts()) {
        SCOPED_TRACE(layout.method.toStdString());
        ASSERT_TRUE(listReaders().contains(layout.method));
        const auto &convert = listReaders().at(layout.method);

        // The converter declares exactly the table's members, each as the table has it.
        const QList<Member> declared = ApiModelConverter::recordLayout(layout.method);
        // Has to stop the test on a mismatch, because the loop below uses the same index for both
        // lists.
        ASSERT_EQ(std::size_t(declared.size()), layout.rows.size());
        for (std::size_t i = 0; i < layout.rows.size(); ++i) {
            const Row &row = layout.rows[i];
            const Member &m = declared[qsizetype(i)];
            SCOPED_TRACE(key(row.position));
            EXPECT_EQ(m.position, row.position);
            EXPECT_EQ(m.type, row.type);
            EXPECT_EQ(m.required, row.required);
            EXPECT_EQ(m.textForm, textFormOf(row));
        }

        // The unchanged sample must convert first. Otherwise the errors provoked below could come
        // from some other member.
        const Json sample = sampleRecord(layout.method);
        ASSERT_EQ(answerError(convert, sample), "");
        const Json model = convert(sample);
        for (const Row &row : layout.rows) {
            SCOPED_TRACE(key(row.position));
            // Each row starts from a fresh copy of the sample, so the effects of one member's
            // changes never reach the next.
            Json record = sample;
            // Only this member differs from the sample, so the changed fields must be exactly the
            // ones the table lists: neither a missing field nor an extra one is accepted.
            record[key(row.position)] = sampleValues(row).second;
            EXPECT_EQ(changedFields(model, convert(record)), row.fields) << "the fields this member fills";

            // A member that is absent and one that is null are tried in turn. They must behave
            // alike: the same error text for a required member, no error for an optional one.
            record.erase(key(row.position));
            const std::string missing = answerError(convert, record);
            record[key(row.position)] = nullptr;
            const std::string null = answerError(convert, record);
            if (row.required) {
                // The text is searched for the quoted member name followed by the reason, for
                // example "_7" in quotes and then the reason. This proves that the error points at
                // the member that was removed.
                EXPECT_NE(missing.find("\"" + key(row.position) + "\": нет обязательного значения"),
                          std::string::npos)
                    << missing;
                EXPECT_EQ(null, missing);
            } else {
                EXPECT_EQ(missing, "");
                EXPECT_EQ(null, "");
            }
            record[key(row.position)] = wrongType(row);
            EXPECT_NE(answerError(convert, record), "") << "a member of another JSON type is refused";
            // A JSON number written with a fraction is a floating-point value even when the
            // fraction is zero. Integer members must refuse it, while "number" members are not put
            // to this test.
            if (row.type == Member::Type::integer) {
                record[key(row.position)] = 5.0;
                EXPECT_NE(answerError(convert, record), "") << "5.0 is no integer";
            }
        }
    }
}

// Pins the positions of the thirteen document lists independently of the table text, so a mistake
// made both in the table and in the converter still shows. get_crew and get_inmove_stat are not
// among the cases.
TEST(KsRecordLayoutTest, layouts_haveTheirGapsAndLastMembers)
{
    // Keeps the declared order, so the comparison below also demands that members are declared by
    // ascending position.
    auto positions = [](const QString &method) {
        QList<int> p;
        for (const Member &m : ApiModelConverter::recordLayout(method))
            p.append(m.position);
        return p;
    };
    struct Case {
        const char *method;
        int last;
        // Positions up to the last one for which the converter must declare no member.
        QList<int> gaps;
    };
    const Case cases[] = {
        {"get_outcome_list", 59, {38}},         {"get_prod_income_list", 46, {}},    {"get_inmove_list", 49, {34}},
        {"get_prodincome_box_list", 9, {}},     {"get_inmove_list_box", 5, {}},      {"get_harv_party_list", 38, {}},
        {"get_harv_ticket_list", 14, {}},       {"get_harv_con_group_list", 11, {}}, {"get_harv_box_list", 9, {}},
        {"get_hreestr_list_v2", 13, {8}},       {"get_ireestr_list_v2", 7, {}},      {"get_driver_reestr_list", 10, {}},
        {"get_outcome_task_list_v2", 23, {14}},
    };
    for (const Case &c : cases) {
        QList<int> expected;
        // Counts up to and including the last position. For last 13 and gap 8 the expected list is
        // 0 to 7 and then 9 to 13, thirteen positions in all.
        for (int i = 0; i <= c.last; ++i) {
            if (!c.gaps.contains(i))
                expected.append(i);
        }
        EXPECT_EQ(positions(QString::fromLatin1(c.method)), expected) << c.method;
    }
}

// A shipment record with a value at each position except the gap at 38. The ids differ from one
// another, so a converter that reads a neighbouring position yields a wrong id and not an equal
// one. The times are written in several forms: with "T", with a space, and with a closing "Z".
Json outcomeRecord()
{
    return Json::parse(R"({
      "_0": 501, "_1": 11, "_2": 12, "_3": 13, "_4": 14, "_5": 15, "_6": 16, "_7": 17, "_8": "2024-03-05",
      "_9": "ОТ", "_10": 1024, "_11": 21, "_12": 22, "_13": 23, "_14": 24, "_15": 25, "_16": 26, "_17": 27,
      "_18": 28, "_19": 29, "_20": 30, "_21": 31, "_22": 32, "_23": 1, "_24": 25340, "_25": "2024-03-05T07:05:09",
      "_26": 12100.5, "_27": "2024-03-05 08:00:00", "_28": 33, "_29": 13239.5, "_30": 34, "_31": "any",
      "_32": 35, "_33": 36, "_34": 37, "_35": "2024-03-05T09:00:00Z", "_36": 38, "_37": "Д-1",
      "_39": "2024-03-01T00:00:00", "_40": 40, "_41": 41, "_42": 42, "_43": "ТТН-7", "_44": 1, "_45": 45,
      "_46": "kept", "_47": "2024-03-05T10:00:00", "_48": 48, "_49": 49, "_50": "2000000012345", "_51": 1,
      "_52": 0, "_53": 1, "_54": 1, "_55": 0, "_56": 1, "_57": "перевес", "_58": 58, "_59": 1, "_": "U"
    })");
}

TEST(KsOutcomeRecordTest, fullRecord_fillsEveryField)
{
    const OutcomeModel m = ApiModelConverter::toDomainOutcome(outcomeRecord());
    // Starts from a default model and sets only what the record should fill. The comparison of
    // whole models therefore also catches a field that is filled when it shouldn't be.
    OutcomeModel expected;
    expected.serverId = 501;
    expected.status = DocStatuses::inWork;
    expected.barcode = QStringLiteral("2000000012345");
    expected.docType = 17;
    expected.docDate = DateTime::fromParts(2024, 3, 5);
    expected.docPref = QStringLiteral("ОТ");
    expected.docNum = 1024;
    expected.ttnNumber = QStringLiteral("ТТН-7");
    expected.materialId = 31;
    expected.materialIsGOST = true;
    expected.dicmountId = 32;
    expected.stFromId = 28;
    expected.cellFromId = 29;
    expected.stoperId = 30;
    expected.agnFromId = 21;
    expected.agnToId = 26;
    expected.jurpersonFromId = 23;
    expected.zskFromId = 24;
    expected.zskToId = 25;
    expected.cargoPointFromId = 22;
    expected.cargoPointToId = 27;
    expected.transportId = 11;
    // The input types come from 0 and 1 in the record: "_54" is 1 and reads as automatic, while
    // "_55", for the trailer, is 0 and reads as manual.
    expected.transportInputType = InputType::automatic;
    expected.trailerId = 12;
    expected.trailerInputType = InputType::manual;
    expected.driverId = 13;
    expected.driverInputType = InputType::automatic;
    expected.brutto = 25340.0;
    expected.bruttoInputType = InputType::automatic;
    expected.bruttoDate = DateTime::fromParts(2024, 3, 5, 7, 5, 9);
    expected.tara = 12100.5;
    expected.taraInputType = InputType::manual;
    expected.taraId = 33;
    expected.taraDate = DateTime::fromParts(2024, 3, 5, 8);
    expected.netto = 13239.5;
    expected.introduceStatus = true;
    // The last argument goes with the "Z" that ends "_35" and marks the time as UTC. The record's
    // other times carry no zone and are expected without it.
    expected.introduceTimestamp = DateTime::fromParts(2024, 3, 5, 9, 0, 0, 0, 0, true);
    expected.partyId = 35;
    expected.partyFondId = 36;
    expected.partyAgnId = 37;
    expected.faceaccId = 38;
    expected.payerId = 45;
    expected.wshiftId = 34;
    expected.parentId = 15;
    expected.taskLocalId = 14;
    expected.weightUserId = 40;
    expected.declarationNumb = QStringLiteral("Д-1");
    expected.prodIncomeLocalId = 41;
    expected.overloadLocalId = 42;
    expected.isOverloaded = true;
    expected.personalStorageFaceaccId = 48;
    expected.prodOrderId = 49;
    expected.lockDate = DateTime::fromParts(2024, 3, 1);
    expected.changeTimestamp = DateTime::fromParts(2024, 3, 5, 10);
    expected.weightComment = QStringLiteral("перевес");
    expected.chUserWeightCommentId = 58;
    EXPECT_EQ(m, expected);
    // The id in the record goes to serverId. The model's own id stays at -1, because a converted
    // record has not been given a local one.
    EXPECT_EQ(m.id, -1);
}

TEST(KsOutcomeRecordTest, conversionsOfSingleMembers)
{
    struct Case {
        const char *name;
        // A JSON object whose members replace those of the full record. A null here stays in the
        // record as null and does not remove the member.
        const char *patch;
        std::function<void(const OutcomeModel &)> check;
    };
    // Several of these rules differ only in how they treat odd values: a null status reads as
    // closed but an unknown one, 9, as draft; the GOST flag is true for 1 and false for 2, whereas
    // the introduce flag is true for 5 as well.
    const Case cases[] = {
        {"status missing: closed", R"({"_44": null})", [](auto &m) { EXPECT_EQ(m.status, DocStatuses::closed); }},
        {"status 9: draft", R"({"_44": 9})", [](auto &m) { EXPECT_EQ(m.status, DocStatuses::draft); }},
        {"status 2", R"({"_44": 2})", [](auto &m) { EXPECT_EQ(m.status, DocStatuses::laboratory); }},
        {"barcode null: empty text", R"({"_50": null})", [](auto &m) { EXPECT_EQ(m.barcode, QString()); }},
        {"GOST 2: false", R"({"_53": 2})", [](auto &m) { EXPECT_FALSE(m.materialIsGOST); }},
        {"GOST null: false", R"({"_53": null})", [](auto &m) { EXPECT_FALSE(m.materialIsGOST); }},
        {"overloaded null: false", R"({"_59": null})", [](auto &m) { EXPECT_FALSE(m.isOverloaded); }},
        {"introduce 0: false", R"({"_23": 0})", [](auto &m) { EXPECT_FALSE(m.introduceStatus); }},
        {"introduce 5: true", R"({"_23": 5})", [](auto &m) { EXPECT_TRUE(m.introduceStatus); }},
        {"gross only", R"({"_27": null, "_26": null, "_29": null})",
         [](auto &m) {
             EXPECT_TRUE(m.bruttoDate);
             EXPECT_FALSE(m.taraDate);
             EXPECT_FALSE(m.tara);
         }},
        {"date with a time after the day", R"({"_8": "2024-03-05T10:00:00"})",
         [](auto &m) { EXPECT_EQ(m.docDate, DateTime::fromParts(2024, 3, 5)); }},
        {"input type 7: manual", R"({"_54": 7})", [](auto &m) { EXPECT_EQ(m.transportInputType, InputType::manual); }},
        {"input type null: empty", R"({"_54": null})", [](auto &m) { EXPECT_FALSE(m.transportInputType); }},
        {"members only type-tested may be missing", R"({"_6": null, "_31": null})",
         [](auto &m) { EXPECT_EQ(m.serverId, 501); }},
    };
    for (const Case &c : cases) {
        Json record = outcomeRecord();
        // Kept in a named variable because items() refers to the object it is called on, which
        // must live as long as the loop.
        const Json patch = Json::parse(c.patch);
        for (const auto &[k, v] : patch.items())
            record[k] = v;
        SCOPED_TRACE(c.name);
        c.check(ApiModelConverter::toDomainOutcome(record));
    }
}

TEST(KsOutcomeRecordTest, badTexts_failTheRecord)
{
    // The patches cover a date in the wrong order, a day that doesn't exist (30 February), a word
    // in place of a time, null for a required member, 5.0 for an integer, and a number written as
    // text. Each one alone must fail the whole record.
    for (const char *patch : {R"({"_8": "05.03.2024"})", R"({"_8": "2024-02-30"})", R"({"_25": "вчера"})",
                              R"({"_46": null})", R"({"_0": 5.0})", R"({"_24": "12340"})"}) {
        Json record = outcomeRecord();
        const Json members = Json::parse(patch);
        for (const auto &[k, v] : members.items())
            record[k] = v;
        EXPECT_THROW(ApiModelConverter::toDomainOutcome(record), KsAnswerError) << patch;
    }
}

// Builds the sample record of a method and applies the patch to it. The text "<missing>" removes
// the member, and any other value, null included, is stored, so tests can tell the two kinds of
// absence apart.
Json withMembers(const QString &method, const char *patch)
{
    Json record = sampleRecord(method);
    const Json members = Json::parse(patch);
    for (const auto &[k, v] : members.items()) {
        // The type is checked first, because asking a value that isn't a string for a std::string
        // throws.
        if (v.is_string() && v.get<std::string>() == "<missing>")
            record.erase(k);
        else
            record[k] = v;
    }
    return record;
}

TEST(KsDocumentRecordsTest, receiptsMovementsAndBoxes)
{
    // The receipt's number travels as text: "1024" must become the integer 1024, and "A", tried
    // below, must fail the record. With "_37" removed the status falls back to closed.
    const auto receipt = ApiModelConverter::toDomainProdIncome(
        withMembers(QStringLiteral("get_prod_income_list"), R"({"_4": "1024", "_41": 1, "_37": "<missing>"})"));
    EXPECT_EQ(receipt.docNum, 1024);
    EXPECT_TRUE(receipt.switchToBox);
    EXPECT_EQ(receipt.status, DocStatuses::closed);
    EXPECT_EQ(receipt.id, -1);
    EXPECT_THROW(
        ApiModelConverter::toDomainProdIncome(withMembers(QStringLiteral("get_prod_income_list"), R"({"_4": "A"})")),
        KsAnswerError);
    EXPECT_FALSE(
        ApiModelConverter::toDomainProdIncome(withMembers(QStringLiteral("get_prod_income_list"), R"({"_41": 0})"))
            .switchToBox);

    const auto movement = ApiModelConverter::toDomainInmove(withMembers(
        QStringLiteral("get_inmove_list"), R"({"_9": 17, "_23": null, "_24": "<missing>", "_38": "<missing>"})"));
    // The value 17 stands only at "_9" in this record, so finding it at both ends shows that one
    // member fills both fields.
    EXPECT_EQ(movement.zskFromId, 17);
    EXPECT_EQ(movement.zskToId, 17);
    EXPECT_EQ(movement.wshiftId, -1);
    EXPECT_EQ(movement.status, DocStatuses::closed);

    // Without "_4" the weight is an empty optional and not zero. The two ids checked against -1
    // have no value in this record, and 77 from "_1" becomes the parent's id.
    const auto box = ApiModelConverter::toDomainProdincomeBox(
        withMembers(QStringLiteral("get_prodincome_box_list"), R"({"_4": null, "_1": 77})"));
    EXPECT_FALSE(box.weight);
    EXPECT_EQ(box.parentLocalId, 77);
    EXPECT_EQ(box.zskId, -1);
    EXPECT_EQ(box.jurpersonId, -1);
    EXPECT_EQ(box.status, DocStatuses::closed);

    const auto inmoveBox = ApiModelConverter::toDomainInmoveBox(
        withMembers(QStringLiteral("get_inmove_list_box"), R"({"_5": "<missing>"})"));
    EXPECT_FALSE(inmoveBox.changeTimestamp);
}

TEST(KsDocumentRecordsTest, tripsTicketsAndGroups)
{
    const QString trips = QStringLiteral("get_harv_party_list");
    EXPECT_EQ(ApiModelConverter::toDomainHreestrReis(withMembers(trips, R"({"_25": "<missing>"})")).status,
              DocStatuses::closed);
    EXPECT_EQ(ApiModelConverter::toDomainHreestrReis(withMembers(trips, R"({"_25": 1})")).status, DocStatuses::inWork);
    EXPECT_EQ(ApiModelConverter::toDomainHreestrReis(withMembers(trips, R"({"_25": 8})")).status, DocStatuses::draft);
    // A trip weighed loaded but not yet empty: tare, its date and net weight must stay empty
    // rather than become zero, and a null barcode becomes an empty text.
    const auto grossOnly = ApiModelConverter::toDomainHreestrReis(
        withMembers(trips, R"({"_8": null, "_9": null, "_10": null, "_29": null})"));
    EXPECT_FALSE(grossOnly.tara);
    EXPECT_FALSE(grossOnly.taraDate);
    EXPECT_FALSE(grossOnly.netto);
    EXPECT_EQ(grossOnly.barcode, QString());
    EXPECT_EQ(grossOnly.zskId, -1);
    EXPECT_EQ(grossOnly.jurpersonId, -1);
    EXPECT_TRUE(ApiModelConverter::toDomainHreestrReis(withMembers(trips, R"({"_19": 1})")).signNight);
    EXPECT_FALSE(ApiModelConverter::toDomainHreestrReis(withMembers(trips, R"({"_19": 0, "_33": null})")).switchToBox);

    const auto ticket = ApiModelConverter::toDomainHreestrTicket(
        withMembers(QStringLiteral("get_harv_ticket_list"), R"({"_1": null})"));
    EXPECT_FALSE(ticket.parentLocalId);
    EXPECT_EQ(ticket.status, DocStatuses::closed);

    const auto group = ApiModelConverter::toDomainHreestrConGroup(
        withMembers(QStringLiteral("get_harv_con_group_list"), R"({"_7": null, "_8": null})"));
    EXPECT_FALSE(group.brutto);
    EXPECT_FALSE(group.netto);
    EXPECT_EQ(group.status, DocStatuses::closed);
}

TEST(KsDocumentRecordsTest, registriesAndOrders)
{
    const QString registries = QStringLiteral("get_hreestr_list_v2");
    // For harvest registries a missing, a null and a zero status all read as closed. Journals
    // below treat zero differently, as draft, so the status rule can't be shared between the
    // lists.
    for (const char *patch : {R"({"_10": "<missing>"})", R"({"_10": null})", R"({"_10": 0})"})
        EXPECT_EQ(ApiModelConverter::toDomainHreestr(withMembers(registries, patch)).status, DocStatuses::closed)
            << patch;
    EXPECT_EQ(ApiModelConverter::toDomainHreestr(withMembers(registries, R"({"_10": 1})")).status, DocStatuses::inWork);
    EXPECT_EQ(ApiModelConverter::toDomainHreestr(withMembers(registries, R"({"_10": 9})")).status, DocStatuses::draft);
    EXPECT_TRUE(ApiModelConverter::toDomainHreestr(withMembers(registries, R"({"_11": 1})")).locked);
    EXPECT_FALSE(ApiModelConverter::toDomainHreestr(withMembers(registries, R"({"_11": 2})")).locked);
    // Here absent ids become 0, unlike the -1 used for receipts and trips.
    const auto bare = ApiModelConverter::toDomainHreestr(withMembers(
        registries, R"({"_1": "<missing>", "_2": null, "_7": null, "_9": "<missing>", "_6": "<missing>"})"));
    EXPECT_EQ(bare.zskId, 0);
    EXPECT_EQ(bare.wshiftId, 0);
    EXPECT_EQ(bare.weightUserId, 0);
    EXPECT_EQ(bare.stoperId, 0);
    // The clock is read again after the conversion, so the two times can't be equal. A distance of
    // up to 60 seconds, that is 60,000,000 microseconds, is accepted.
    EXPECT_LE(qAbs(DateTime::currentLocal().microsecondsSinceEpoch() - bare.whiftDate.microsecondsSinceEpoch()),
              qint64(60) * 1000000)
        << "a missing shift date is the moment of conversion";

    const QString journals = QStringLiteral("get_ireestr_list_v2");
    EXPECT_EQ(ApiModelConverter::toDomainIreestr(withMembers(journals, R"({"_5": null})")).status, DocStatuses::closed);
    EXPECT_EQ(ApiModelConverter::toDomainIreestr(withMembers(journals, R"({"_5": 0})")).status, DocStatuses::draft);
    EXPECT_EQ(ApiModelConverter::toDomainIreestr(withMembers(journals, R"({"_3": "2024-03-05"})")).docDate,
              DateTime::fromParts(2024, 3, 5));

    const QString drivers = QStringLiteral("get_driver_reestr_list");
    EXPECT_EQ(ApiModelConverter::toDomainDreestr(withMembers(drivers, R"({"_7": null})")).reestrType,
              DreestrTypes::fromValue(0));
    EXPECT_EQ(ApiModelConverter::toDomainDreestr(withMembers(drivers, R"({"_7": 1})")).reestrType,
              DreestrTypes::fromValue(1));
    // The number 2 in "_6" is kept as it is in docStatus and has no effect on status, which is
    // closed.
    const auto driverRegistry = ApiModelConverter::toDomainDreestr(withMembers(drivers, R"({"_6": 2})"));
    EXPECT_EQ(driverRegistry.status, DocStatuses::closed);
    EXPECT_EQ(driverRegistry.docStatus, 2);

    const QString orders = QStringLiteral("get_outcome_task_list_v2");
    // For shipment orders zero and negative numbers mean closed and 2 means in work, a third rule
    // beside those of registries and journals.
    EXPECT_EQ(ApiModelConverter::toDomainOutcomeTask(withMembers(orders, R"({"_13": 0})")).status, DocStatuses::closed);
    EXPECT_EQ(ApiModelConverter::toDomainOutcomeTask(withMembers(orders, R"({"_13": -3})")).status,
              DocStatuses::closed);
    EXPECT_EQ(ApiModelConverter::toDomainOutcomeTask(withMembers(orders, R"({"_13": 2})")).status, DocStatuses::inWork);
    // The destination comes before the origin in this record: "_15" fills cargoPointToId and "_16"
    // cargoPointFromId. Different numbers make a swap visible.
    const auto order = ApiModelConverter::toDomainOutcomeTask(withMembers(orders, R"({"_15": 150, "_16": 160})"));
    EXPECT_EQ(order.cargoPointToId, 150);
    EXPECT_EQ(order.cargoPointFromId, 160);
    EXPECT_THROW(ApiModelConverter::toDomainOutcomeTask(withMembers(orders, R"({"_12": "x"})")), KsAnswerError);
}

TEST(KsCertificateRecordTest, readsServerDatesAndStrictStatuses)
{
    // Empty texts count as no value for the identifier and the date. The remaining members are
    // absent, which this record permits: the ids become -1 and the regionalization status takes
    // index 0.
    const auto empty = ApiModelConverter::toDomainFgisMercuryItemResponse(Json::parse(R"({"_2": "", "_3": ""})"));
    EXPECT_EQ(empty.id, -1);
    EXPECT_EQ(empty.outcomeId, -1);
    EXPECT_FALSE(empty.vsdUuid);
    EXPECT_FALSE(empty.vsdDocDate);
    EXPECT_FALSE(empty.vsdStatus);
    EXPECT_EQ(empty.regionalizationStatus, FgisMercRStatuses::fromIndex(0));

    // Dates in this record use the server's day.month.year pattern, and -1 is an accepted status
    // index.
    const auto full = ApiModelConverter::toDomainFgisMercuryItemResponse(Json::parse(
        R"({"_0": 501, "_1": 2, "_2": "a1b2", "_3": "05.03.2024 14:07:09", "_4": 9, "_5": "ART-1",
            "_6": "01.03.2024 00:00:00", "_7": -1, "errorMessage": null})"));
    EXPECT_EQ(full.outcomeId, 501);
    EXPECT_EQ(full.vsdUuid, QStringLiteral("a1b2"));
    EXPECT_EQ(full.vsdDocDate, DateTime::fromParts(2024, 3, 5, 14, 7, 9));
    EXPECT_EQ(full.prodactionDate, DateTime::fromParts(2024, 3, 1));
    EXPECT_EQ(full.vsdStatus, FgisMercVsdStatuses::fromIndex(-1));
    EXPECT_EQ(full.materialArticulNumber, QStringLiteral("ART-1"));

    // A try block is used instead of EXPECT_THROW because the message matters as well. ADD_FAILURE
    // covers the case in which nothing is thrown.
    try {
        ApiModelConverter::toDomainFgisMercuryItemResponse(Json::parse(R"({"_7": 5})"));
        ADD_FAILURE() << "status 5 accepted";
    } catch (const RangeError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("5 не входит в список элементов"));
    }
    // The ISO form, which the list records use for their times, is refused here.
    EXPECT_THROW(ApiModelConverter::toDomainFgisMercuryItemResponse(Json::parse(R"({"_3": "2024-03-05T14:07:09"})")),
                 KsAnswerError);
    EXPECT_THROW(ApiModelConverter::toDomainFgisMercuryItemResponse(Json::parse(R"({"errorMessage": 5})")),
                 KsAnswerError);
}

// As in every other record, an integer past 64 bits is refused with the
// member that holds it named.
TEST(KsCertificateRecordTest, anIntegerOutOfRange_isRefusedWithItsMemberNamed)
{
    for (const char *member : {"_0", "_1", "_4", "_7"}) {
        SCOPED_TRACE(member);
        Json record = Json::parse(R"({"_0": 501, "_1": 2, "_4": 9, "_7": -1})");
        // Parsed from text to get 2^64 - 1, which fits an unsigned 64-bit integer but exceeds the
        // signed maximum of 9223372036854775807. A plain cast would turn it into -1, which is a
        // valid value for "_7".
        record[member] = Json::parse("18446744073709551615");
        EXPECT_EQ(answerError([](const Json &r) { ApiModelConverter::toDomainFgisMercuryItemResponse(r); }, record),
                  "\"" + std::string(member) + "\": целое число вне допустимого диапазона");
    }
}

TEST(KsServerTimeTest, readsTheServerPattern)
{
    EXPECT_EQ(ApiModelConverter::toDomainServerTime(QStringLiteral("05.03.2024 14:07:09")),
              DateTime::fromParts(2024, 3, 5, 14, 7, 9));
    // Even with a space in place of the "T", a year-first time doesn't match the server's pattern
    // and must throw.
    EXPECT_THROW(ApiModelConverter::toDomainServerTime(QStringLiteral("2024-03-05 14:07:09")), KsAnswerError);
}

}   // namespace
}   // namespace vm::test
