/*
 * Pins the JSON form of the ticket, group and box models, and the sort order of groups. For each
 * model a builder gives a filled record and a hand-written text gives its expected JSON;
 * expectGolden compares the written text exactly, then parses the golden text and compares the
 * resulting model. A second, sparsely filled record per model shows what unset fields look like.
 * The group order is checked first pair by pair through compareTo and then by sorting a whole
 * list.
 */
#include "domain/model/registry/hreestr_box_model.h"
#include "domain/model/registry/hreestr_con_group_model.h"
#include "domain/model/registry/hreestr_ticket_model.h"
#include "model_test_support.h"

#include <gtest/gtest.h>

namespace vm::test {
namespace {

// All 21 fields are set, and similar ones differ, such as driver 402 and bDriverId 403, so a
// dropped or swapped key shows up in the golden comparison. A field added to the model belongs
// here and in both golden texts.
HreestrTicketModel fullTicket()
{
    return HreestrTicketModel{.id = 201,
                              .serverId = 8001,
                              .sendingTimestamp = august2024(1, 16),
                              .status = DocStatuses::closed,
                              .zskId = 7,
                              .jurpersonId = 3,
                              .parentLocalId = 101,
                              .fieldId = 1201,
                              .techId = 310,
                              .driverId = 402,
                              .bunkerFill = 1.5,
                              .culcWeight = 7544.75,
                              .talonNumb = 123456,
                              .talonNumbNew = QStringLiteral("A-123456"),
                              .bDriverId = 403,
                              .unloadDate = august2024(1, 12, 30),
                              .snote = QString::fromUtf8("второй бункер"),
                              .error = QString::fromUtf8("Сервер недоступен"),
                              .lockDate = august2024(31),
                              .signDel = true,
                              .changeTimestamp = august2024(1, 16, 5, 1, 7)};
}

// Written by hand from the field table.
const std::string kFullTicketJson =
    R"({"id":201,"serverId":8001,"sendingTimestamp":"2024-08-01T16:00:00.000","status":"3","zskId":7,)"
    R"("jurpersonId":3,"parentLocalId":101,"fieldId":1201,"techId":310,"driverId":402,"bunkerFill":1.5,)"
    R"("culcWeight":7544.75,"talonNumb":123456,"talonNumbNew":"A-123456","bDriverId":403,)"
    R"("unloadDate":"2024-08-01T12:30:00.000","snote":"второй бункер","error":"Сервер недоступен",)"
    R"("lockDate":"2024-08-31T00:00:00.000","signDel":true,"changeTimestamp":"2024-08-01T16:05:01.007"})";

// A new ticket: no share of the net weight yet, and no server number text.
const std::string kNewTicketJson =
    R"({"id":-1,"serverId":null,"sendingTimestamp":null,"status":"3","zskId":7,"jurpersonId":3,)"
    R"("parentLocalId":101,"fieldId":null,"techId":null,"driverId":402,"bunkerFill":null,"culcWeight":0.0,)"
    R"("talonNumb":null,"talonNumbNew":null,"bDriverId":null,"unloadDate":null,"snote":null,"error":null,)"
    R"("lockDate":null,"signDel":false,"changeTimestamp":null})";

TEST(HreestrTicketModel, json_matchesGoldenTextsAndReadsBack)
{
    // The declared count and the number of keys written are checked separately, so a field that
    // reaches only one of the two is noticed.
    EXPECT_EQ(HreestrTicketModel::kFieldCount, 21);
    EXPECT_EQ(fullTicket().toJson().size(), 21u);
    expectGolden(fullTicket(), kFullTicketJson);
    // Optional fields left out are written as null rather than skipped. The plain ones show their
    // defaults: id -1, culcWeight 0.0 and signDel false.
    expectGolden(HreestrTicketModel{.status = DocStatuses::closed, .zskId = 7, .jurpersonId = 3,
                                    .parentLocalId = 101, .driverId = 402},
                 kNewTicketJson);
}

// The creation time, 14:10, is earlier than the change time, 15:00, so exchanging the two similar
// keys cannot go unnoticed. The whole number in netto must keep its decimal part and appear as
// 1000.0.
HreestrConGroupModel fullGroup()
{
    return HreestrConGroupModel{.id = 301,
                                .serverId = 7001,
                                .sendingTimestamp = august2024(2, 9),
                                .status = DocStatuses::closed,
                                .parentLocalId = 101,
                                .fieldId = 1201,
                                .harvLotId = 81,
                                .sortId = 17,
                                .typeId = 4,
                                .count = 12,
                                .brutto = 1240.5,
                                .netto = 1000.0,
                                .error = QStringLiteral("HTTP 500"),
                                .purtNumber = 33,
                                .signDel = false,
                                .changeTimestamp = august2024(1, 15),
                                .createTimestamp = august2024(1, 14, 10)};
}

// `error` before `purtNumber`, `changeTimestamp` before `createTimestamp`.
const std::string kFullGroupJson =
    R"({"id":301,"serverId":7001,"sendingTimestamp":"2024-08-02T09:00:00.000","status":"3",)"
    R"("parentLocalId":101,"fieldId":1201,"harvLotId":81,"sortId":17,"typeId":4,"count":12,)"
    R"("brutto":1240.5,"netto":1000.0,"error":"HTTP 500","purtNumber":33,"signDel":false,)"
    R"("changeTimestamp":"2024-08-01T15:00:00.000","createTimestamp":"2024-08-01T14:10:00.000"})";

// Here typeId and count are no optionals: they fall back to -1 and 0, while an unset brutto or
// netto is null.
const std::string kNewGroupJson =
    R"({"id":-1,"serverId":null,"sendingTimestamp":null,"status":"3","parentLocalId":101,"fieldId":null,)"
    R"("harvLotId":null,"sortId":null,"typeId":-1,"count":0,"brutto":null,"netto":null,"error":null,)"
    R"("purtNumber":null,"signDel":false,"changeTimestamp":null,"createTimestamp":null})";

TEST(HreestrConGroupModel, json_matchesGoldenTextsAndReadsBack)
{
    EXPECT_EQ(HreestrConGroupModel::kFieldCount, 17);
    EXPECT_EQ(fullGroup().toJson().size(), 17u);
    expectGolden(fullGroup(), kFullGroupJson);
    // Only the status and the parent are given, so the golden text fixes the default of every
    // other field.
    expectGolden(HreestrConGroupModel{.status = DocStatuses::closed, .parentLocalId = 101}, kNewGroupJson);
}

// Builds a group from just the values that compareTo is tested on, under one fixed parent. The lot
// is the last parameter but is initialised before the type, because designated initialisers must
// follow the order in which the fields are declared.
HreestrConGroupModel group(std::optional<qint64> fieldId, std::optional<DateTime> created, qint64 typeId,
                           std::optional<qint64> lot)
{
    return HreestrConGroupModel{.parentLocalId = 1, .fieldId = fieldId, .harvLotId = lot, .typeId = typeId,
                                .createTimestamp = created};
}

// The keys apply in turn: whether a field is present, creation time, type, lot. A later key counts
// only when the earlier ones tie.
TEST(HreestrConGroupModel, compareTo_ordersFirstWeighingThenCreationTypeAndLot)
{
    // The expected result is exactly -1, 0 or 1, not merely a sign, since it is compared for
    // equality. The name is printed when a row fails.
    struct Case {
        const char *name;
        HreestrConGroupModel a;
        HreestrConGroupModel b;
        int expected;
    };
    // Later keys often point the other way, so that an answer taken from the wrong key fails. In
    // "earlier creation first" the left group has type 9 and lot 99 against 1 and 1, yet must come
    // first. The first row shows that field ids 1 and 2 tie: only the presence of a field matters,
    // not its number.
    const Case cases[] = {
        {"different fields, all else equal", group(1, august2024(1, 8), 4, 81), group(2, august2024(1, 8), 4, 81), 0},
        {"field first despite a later creation", group(1, august2024(1, 9), 4, 81), group(std::nullopt, august2024(1, 8), 4, 81),
         -1},
        {"without a field after one with it", group(std::nullopt, august2024(1, 8), 4, 81), group(1, august2024(1, 9), 4, 81),
         1},
        {"earlier creation first", group(1, august2024(1, 8), 9, 99), group(1, august2024(1, 9), 1, 1), -1},
        {"later creation second", group(std::nullopt, august2024(1, 9), 1, 1), group(std::nullopt, august2024(1, 8), 9, 9),
         1},
        {"smaller type first", group(1, august2024(1, 8), 3, 90), group(1, august2024(1, 8), 4, 10), -1},
        {"larger type second", group(1, august2024(1, 8), 5, 10), group(1, august2024(1, 8), 4, 90), 1},
        {"both without a lot", group(1, august2024(1, 8), 4, std::nullopt), group(1, august2024(1, 8), 4, std::nullopt), 0},
        {"without a lot second", group(1, august2024(1, 8), 4, std::nullopt), group(1, august2024(1, 8), 4, 81), 1},
        {"with a lot first", group(1, august2024(1, 8), 4, 81), group(1, august2024(1, 8), 4, std::nullopt), -1},
        {"smaller lot first", group(1, august2024(1, 8), 4, 80), group(1, august2024(1, 8), 4, 81), -1},
        {"larger lot second", group(1, august2024(1, 8), 4, 82), group(1, august2024(1, 8), 4, 81), 1},
        // A group never stored has no creation time: it sorts as the newest.
        {"unstored after stored", group(1, std::nullopt, 1, 1), group(1, august2024(1, 8), 9, 9), 1},
        {"stored before unstored", group(1, august2024(1, 8), 9, 9), group(1, std::nullopt, 1, 1), -1},
        {"two unstored go on to the type", group(1, std::nullopt, 1, 1), group(1, std::nullopt, 2, 1), -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.a.compareTo(c.b), c.expected) << c.name;
}

TEST(HreestrConGroupModel, compareTo_sortsATripsGroupsIntoTheirNaturalOrder)
{
    // The input is deliberately out of order. The three groups with a field share the creation
    // time 9:00, so the type decides and field 6 with type 3 leads. The two of type 4 are split by
    // lot, 70 before none. The groups without a field follow, 8:00 before 10:00, even though 8:00
    // is the earliest time of all.
    QList<HreestrConGroupModel> groups{
        group(std::nullopt, august2024(1, 10), 2, std::nullopt),   // second weighing
        group(5, august2024(1, 9), 4, std::nullopt),
        group(5, august2024(1, 9), 4, 70),
        group(std::nullopt, august2024(1, 8), 3, std::nullopt),    // second weighing, created first
        group(6, august2024(1, 9), 3, 90),
    };
    // A sort needs a strict "less than", so only a negative result counts and a tie gives false.
    // The stable sort then leaves tied groups in their input order.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const auto &a, const auto &b) { return a.compareTo(b) < 0; });
    // Pairs of field id and type id, in the expected order.
    const QList<std::pair<std::optional<qint64>, qint64>> order{{6, 3}, {5, 4}, {5, 4}, {std::nullopt, 3},
                                                                {std::nullopt, 2}};
    for (int i = 0; i < groups.size(); ++i) {
        EXPECT_EQ(groups[i].fieldId, order[i].first) << i;
        EXPECT_EQ(groups[i].typeId, order[i].second) << i;
    }
    // Positions 1 and 2 both read as field 5, type 4 in the table above, so the lot is what proves
    // their order.
    EXPECT_EQ(groups[1].harvLotId, 70);
    EXPECT_EQ(groups[2].harvLotId, std::nullopt);
}

// Everything but the error is filled in, so the golden text also shows a null in the middle of an
// otherwise complete box.
HreestrBoxModel fullBox()
{
    return HreestrBoxModel{.id = 401,
                           .serverId = 6401,
                           .sendingTimestamp = august2024(2, 10),
                           .status = DocStatuses::closed,
                           .zskId = 7,
                           .jurpersonId = 3,
                           .parentLocalId = 101,
                           .number = 100045,
                           .harvLotId = 81,
                           .typeId = 4,
                           .weight = 512.25,
                           .percent = 85,
                           .partyId = 501,
                           .error = std::nullopt,
                           .signDel = false,
                           .changeTimestamp = august2024(1, 15, 30),
                           .createTimestamp = august2024(1, 15)};
}

// The order of keys is part of the expected text, because the comparison is made on the text and
// not on parsed objects.
const std::string kFullBoxJson =
    R"({"id":401,"serverId":6401,"sendingTimestamp":"2024-08-02T10:00:00.000","status":"3","zskId":7,)"
    R"("jurpersonId":3,"parentLocalId":101,"number":100045,"harvLotId":81,"typeId":4,"weight":512.25,)"
    R"("percent":85,"partyId":501,"error":null,"signDel":false,"changeTimestamp":"2024-08-01T15:30:00.000",)"
    R"("createTimestamp":"2024-08-01T15:00:00.000"})";

// A missing weight is null, unlike the ticket's culcWeight, which defaults to 0.0. The box can
// thus tell "not weighed" from a weight of zero.
const std::string kBoxWithoutWeightJson =
    R"({"id":-1,"serverId":null,"sendingTimestamp":null,"status":"3","zskId":7,"jurpersonId":3,)"
    R"("parentLocalId":101,"number":100046,"harvLotId":81,"typeId":4,"weight":null,"percent":100,)"
    R"("partyId":null,"error":null,"signDel":false,"changeTimestamp":null,)"
    R"("createTimestamp":"2024-08-01T15:00:00.000"})";

TEST(HreestrBoxModel, json_matchesGoldenTextsAndReadsBack)
{
    // As with the other models, the constant and the written keys must both follow when a field is
    // added, here from 17.
    EXPECT_EQ(HreestrBoxModel::kFieldCount, 17);
    EXPECT_EQ(fullBox().toJson().size(), 17u);
    expectGolden(fullBox(), kFullBoxJson);
    // The creation time is given but the change time is not, so the text must hold a time for one
    // and null for the other.
    expectGolden(HreestrBoxModel{.status = DocStatuses::closed, .zskId = 7, .jurpersonId = 3, .parentLocalId = 101,
                                 .number = 100046, .harvLotId = 81, .typeId = 4, .percent = 100,
                                 .createTimestamp = august2024(1, 15)},
                 kBoxWithoutWeightJson);
}

} // namespace
} // namespace vm::test
