// The harvest trip's rules as tables: opening values, the texts of the
// lists, the container-group weight, the driver ids and the eighteen checks.

#include "ui/page/docs_concrete_hreestr_reis/reis_rules.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace vm::test {
namespace {

using S = DocStatuses;

// Minutes and seconds default to zero, so at(2024, 9, 1, 8) is 08:00:00 exactly and the
// second-by-second age cases below start from a round hour.
DateTime at(int year, int month, int day, int hour, int minute = 0, int second = 0)
{
    return DateTime::fromParts(year, month, day, hour, minute, second);
}

TEST(HreestrReisRulesTest, openingValues)
{
    // A trip without a parent gets -1 instead of an empty value, while a given id passes through
    // unchanged.
    EXPECT_EQ(reisParentId(std::nullopt), -1);
    EXPECT_EQ(reisParentId(42), 42);

    struct Night { int hour, minute; bool night; };
    // The rows sit on both sides of each edge. 22:00 is already night and 21:59 is not; 5:59 is
    // still night and 6:00 is not. The span wraps over midnight, so a plain "from <= hour < to"
    // comparison would fail for 0:00.
    for (const Night &row : {Night{21, 59, false}, Night{22, 0, true}, Night{0, 0, true}, Night{5, 59, true},
                             Night{6, 0, false}, Night{12, 0, false}})
        EXPECT_EQ(isNightShift(at(2024, 9, 1, row.hour, row.minute)), row.night) << row.hour << ":" << row.minute;

    const DateTime created = at(2024, 9, 1, 8);
    struct Age { qint64 seconds; bool older; };
    // The limit is 25 hours, whatever the name says: 24 * 3600 = 86400 s is not older, 89999 s is
    // not, and 90000 s is. The row with -3600 covers a clock that stands before the creation time,
    // which must not count as old.
    for (const Age &row : {Age{24 * 3600, false}, Age{25 * 3600 - 1, false}, Age{25 * 3600, true},
                           Age{48 * 3600, true}, Age{-3600, false}})
        EXPECT_EQ(isOlderThanDay(created, created.addSeconds(row.seconds)), row.older) << row.seconds;

    // The comparison covers order as well as content, so the offered statuses must keep their
    // sequence. From laboratory the one way on is closed, and closed offers nothing but itself.
    EXPECT_EQ(reisStatusList(S::laboratory), (QList<DocStatuses>{S::laboratory, S::closed}));
    EXPECT_EQ(reisStatusList(S::closed), (QList<DocStatuses>{S::closed}));
    // These three statuses share one full list, so a trip can still move between them in either
    // direction.
    for (S status : {S::draft, S::inWork, S::receivingVSD})
        EXPECT_EQ(reisStatusList(status),
                  (QList<DocStatuses>{S::draft, S::inWork, S::closed, S::receivingVSD, S::laboratory}));
}

TEST(HreestrReisRulesTest, theDefaultFundIsTheFirstOfTypeOneOfTheYear)
{
    // The funds share one name and the same isFromField value, so id, type and year are all that
    // can decide the choice.
    const auto fund = [](qint64 id, std::optional<FondTypes> type, std::optional<QString> year) {
        return FondModel{.id = id, .fndName = u"F"_s, .yearStr = year, .isFromField = true, .type = type};
    };
    // Fund 1 has the wrong type, 3 lacks a year and 6 lacks a type, so a missing value must not
    // count as a match. Funds 4 and 5 both fit 2024, and the earlier one in the list wins.
    const std::vector<FondModel> funds{fund(1, FondTypes::type2, u"2024"_s), fund(2, FondTypes::type1, u"2023"_s),
                                       fund(3, FondTypes::type1, std::nullopt), fund(4, FondTypes::type1, u"2024"_s),
                                       fund(5, FondTypes::type1, u"2024"_s), fund(6, std::nullopt, u"2024"_s)};
    ASSERT_TRUE(defaultReisFund(funds, 2024));
    EXPECT_EQ(defaultReisFund(funds, 2024)->id, 4);
    EXPECT_EQ(defaultReisFund(funds, 2023)->id, 2);
    // No fund carries 2025, so the result is empty; there is no falling back to a neighbouring
    // year. An empty list gives the same answer.
    EXPECT_FALSE(defaultReisFund(funds, 2025));
    EXPECT_FALSE(defaultReisFund({}, 2024));
}

TEST(HreestrReisRulesTest, listTexts)
{
    // The weight is written with one decimal even when it is whole, so 900 reads "900.0". An empty
    // second part keeps the " / " separator, as the next case shows.
    EXPECT_EQ(reisTareText(900, u"A123"_s), u"900.0 / A123"_s);
    EXPECT_EQ(reisTareText(912.5, u""_s), u"912.5 / "_s);
    // The parts drop out separately. Without a department the quotes stay but are empty, without a
    // field the whole bracket goes, department included, and without a material the comma goes
    // with it.
    EXPECT_EQ(reisHarvLotText({12, u"F7"_s, u"Dept"_s, at(2024, 9, 1, 0), u"Пшеница"_s}),
              u"12 (F7 «Dept») от 01.09.2024, Пшеница"_s);
    EXPECT_EQ(reisHarvLotText({12, u"F7"_s, std::nullopt, at(2024, 9, 1, 0), std::nullopt}),
              u"12 (F7 «») от 01.09.2024"_s);
    EXPECT_EQ(reisHarvLotText({3, std::nullopt, std::nullopt, at(2024, 10, 5, 0), u"Ячмень"_s}),
              u"3 от 05.10.2024, Ячмень"_s);
}

TEST(HreestrReisRulesTest, tareOfferedOnlyWithTheSettingAndBeforeClosing)
{
    struct Row { bool ppuTara, automat, chosen; S status; bool offered; };
    // The setting is required, together with at least one of the two other flags. The fourth row
    // has both flags but no setting and is refused. The last two rows have everything and are
    // refused for their status alone.
    for (const Row &row : {Row{true, false, true, S::draft, true}, Row{true, true, false, S::inWork, true},
                           Row{true, false, false, S::draft, false}, Row{false, true, true, S::draft, false},
                           Row{true, true, true, S::laboratory, false}, Row{true, true, true, S::closed, false}})
        EXPECT_EQ(reisTareOffered(row.ppuTara, row.automat, row.chosen, row.status), row.offered)
            << row.ppuTara << row.automat << row.chosen << row.status.value();
}

TEST(HreestrReisRulesTest, containerGroupWeight)
{
    const std::vector<std::optional<double>> two{300.0, 500.0};
    // The group's weight is what remains of the gross after the listed weights: 1200 - 300 - 500 =
    // 400.
    EXPECT_EQ(reisConGroupWeight(1200.0, two), 400.0);
    EXPECT_EQ(reisConGroupWeight(1200.0, {}), 1200.0);
    // Without a gross there is nothing to subtract from, so the result is empty and not a negative
    // number.
    EXPECT_FALSE(reisConGroupWeight(std::nullopt, two));
    // 800 - 300 - 500 = 0, and a remainder of zero is reported as no weight, not as 0.0.
    EXPECT_FALSE(reisConGroupWeight(800.0, two));   // nothing left
    // A group not yet weighed adds nothing instead of failing the whole apply.
    const std::vector<std::optional<double>> unweighed{300.0, std::nullopt};
    // The missing weight counts as zero here: 1200 - 300 = 900.
    EXPECT_EQ(reisConGroupWeight(1200.0, unweighed), 900.0);
}

TEST(HreestrReisRulesTest, aTripNamesItsDriverByOneIdOnly)
{
    // The flag decides which of the two fields receives the id, and the other stays empty. Without
    // a driver both are empty, whatever the flag.
    EXPECT_EQ(reisDriverIds(7, true), (ReisDriverIds{7, std::nullopt}));
    EXPECT_EQ(reisDriverIds(7, false), (ReisDriverIds{std::nullopt, 7}));
    EXPECT_EQ(reisDriverIds(std::nullopt, true), ReisDriverIds{});
    // A stored trip whose server driver is not in the list keeps the local one.
    EXPECT_EQ(reisLoadedDriver(std::nullopt, 5), 5);
    // With both ids present the first argument wins; the second is a fallback.
    EXPECT_EQ(reisLoadedDriver(9, 5), 9);
    EXPECT_EQ(reisLoadedDriver(std::nullopt, std::nullopt), std::nullopt);
}

TEST(HreestrReisRulesTest, aSiblingWithTheSameDriverAndAgentLendsItsDriverRegistry)
{
    // Builds a trip from the five values the sibling search is tested on. The id matters as well,
    // because a trip must not be matched with itself.
    const auto trip = [](qint64 id, std::optional<qint64> driverId, std::optional<qint64> driverLocalId,
                         std::optional<qint64> agn, std::optional<qint64> dreestr) {
        HreestrReisModel t;
        t.id = id;
        t.driverId = driverId;
        t.driverLocalId = driverLocalId;
        t.partyAgnId = agn;
        t.dreestrLocalId = dreestr;
        return t;
    };
    // The trip under test has a driver and an agent but no registry yet, which is the state in
    // which it looks for a sibling to borrow one from.
    const HreestrReisModel self = trip(1, 10, std::nullopt, 3, std::nullopt);
    struct Row { const char *what; HreestrReisModel other; bool joins; };
    // The first row fits, and each later row changes one thing in it, so a failure points at one
    // condition. The row "itself" matches on driver, agent and registry and is refused by its id
    // alone.
    const std::vector<Row> rows{
        {"same driver, agent, registry", trip(2, 10, std::nullopt, 3, 77), true},
        {"other agent", trip(2, 10, std::nullopt, 4, 77), false},
        {"no driver registry", trip(2, 10, std::nullopt, 3, std::nullopt), false},
        {"other driver", trip(2, 11, std::nullopt, 3, 77), false},
        {"itself", trip(1, 10, std::nullopt, 3, 77), false},
    };
    for (const Row &row : rows) {
        const std::vector<HreestrReisModel> siblings{row.other};
        EXPECT_EQ(reisDriverRegistrySibling(self, siblings).has_value(), row.joins) << row.what;
    }
    // A driver of this computer matches by its local id, both agents missing.
    const HreestrReisModel local = trip(1, std::nullopt, 5, std::nullopt, std::nullopt);
    // Trip 2 has a server driver and no local one, so its registry 70 must not be taken: two empty
    // ids do not make the same driver. Trips 3 and 4 both match local driver 5, and the first in
    // the list gives 71. The agents are empty on both sides, which counts as equal.
    const std::vector<HreestrReisModel> siblings{trip(2, 10, std::nullopt, std::nullopt, 70),
                                                 trip(3, std::nullopt, 5, std::nullopt, 71),
                                                 trip(4, std::nullopt, 5, std::nullopt, 72)};
    ASSERT_TRUE(reisDriverRegistrySibling(local, siblings));
    EXPECT_EQ(reisDriverRegistrySibling(local, siblings)->dreestrLocalId, 71);
}

// The numbers (1..18) of the checks that fail for `target`.
QList<int> failing(const ReisCheckState &state, DocStatuses target)
{
    // A check counts when it applies to the target status and also fails for the state. Its number
    // is its position in the table plus one, so inserting a check in the middle shifts the
    // expected numbers in the cases below.
    QList<int> out;
    const auto table = reisChecks();
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i].targets.contains(target) && table[i].fails(state))
            out.append(int(i) + 1);
    return out;
}

// Every check's subject and verdict, in the order their rows show.
QList<int> rowNumbers(const StatusTooltips &rows)
{
    QList<int> out;
    const auto table = reisChecks();
    // The search resumes after the last match. Rows are therefore recognised in table order only,
    // and two checks with equal texts would get successive numbers instead of the same one twice.
    std::size_t from = 0;
    for (const StatusButtonTooltip &row : rows) {
        for (std::size_t i = from; i < table.size(); ++i) {
            const StatusButtonTooltip expected = checkRow(table[i].labelEn, table[i].labelRu, table[i].verdictEn,
                                                          table[i].verdictRu, table[i].statusNum);
            // A row that equals no remaining check is skipped without a failure, so the result can
            // be shorter than the input. Comparing the result with the full expected list, or the
            // row count as well, is what exposes this.
            if (expected == row) {
                out.append(int(i) + 1);
                from = i + 1;
                break;
            }
        }
    }
    return out;
}

ReisCheckState complete()
{
    // A state in which no check fails, with a net that agrees with the weights: 15000 - 5000 =
    // 10000. The cases start from it and spoil one thing at a time, so a new check that needs
    // another field must have that field filled in here.
    return ReisCheckState{.brutto = 15000, .tara = 5000, .netto = 10000, .transport = true, .driver = true,
                          .material = true, .agent = true, .fund = true, .store = true, .tickets = 1,
                          .firstConGroups = 1};
}

TEST(HreestrReisRulesTest, theEighteenChecksByTargetStatus)
{
    EXPECT_EQ(reisChecks().size(), 18u);

    const ReisCheckState empty{};
    const DocValidation v = reisValidation(empty, S::draft, false);
    // Validated for draft, the rows already list what stands in the way of the later statuses,
    // such as 11 and 18, which block closing. The trip can still be saved as a draft, hence
    // statusValid below.
    EXPECT_EQ(rowNumbers(v.rows), (QList<int>{2, 3, 4, 5, 6, 8, 11, 16, 17, 18}));
    // Guards the line above: rowNumbers passes over a row it cannot identify, and the count would
    // then differ.
    EXPECT_EQ(v.rows.size(), 10u);
    EXPECT_EQ(v.disabled, (QList<DocStatuses>{S::inWork, S::closed, S::laboratory}));
    EXPECT_TRUE(v.statusValid);

    struct Row {
        const char *what;
        ReisCheckState state;
        QList<int> rows;                 // failing for the closed target
        QList<DocStatuses> disabled;
    };
    // Each case changes its own fresh copy of the complete state, so the cases do not affect one
    // another.
    const auto with = [](auto change) {
        ReisCheckState s = complete();
        change(s);
        return s;
    };
    // Zero and missing are different failures. A tare of 0 fails check 9 and blocks laboratory and
    // closed, while a missing tare fails 16 and blocks closed alone. For boxes it is the reverse:
    // a weight of 0.0 counts as weighed, but an empty weight, or no boxes at all, fails 12. In
    // "gross 0" the net is cleared too, so 17 fails instead of 10.
    const std::vector<Row> rows{
        {"complete", complete(), {}, {}},
        {"gross 0", with([](auto &s) { s.brutto = 0.0; s.netto = std::nullopt; }), {1, 17},
         {S::draft, S::inWork, S::closed, S::laboratory}},
        {"comment missing", with([](auto &s) { s.weightCommentNeed = true; }), {7}, {S::closed, S::laboratory}},
        {"comment given", with([](auto &s) { s.weightCommentNeed = true; s.weightComment = true; }), {}, {}},
        {"net 0", with([](auto &s) { s.netto = 0.0; }), {10}, {S::closed, S::laboratory}},
        {"net above gross", with([](auto &s) { s.netto = 16000.0; }), {10}, {S::closed, S::laboratory}},
        {"tare 0", with([](auto &s) { s.tara = 0.0; }), {9}, {S::closed, S::laboratory}},
        {"tare missing", with([](auto &s) { s.tara = std::nullopt; }), {16}, {S::closed}},
        {"no tickets", with([](auto &s) { s.tickets = 0; }), {11}, {S::closed}},
        {"box not weighed", with([](auto &s) { s.boxMode = true; s.boxWeights = {100.0, std::nullopt}; }), {12},
         {S::closed}},
        {"no boxes", with([](auto &s) { s.boxMode = true; }), {12}, {S::closed}},
        {"boxes weighed", with([](auto &s) { s.boxMode = true; s.boxWeights = {100.0, 0.0}; }), {}, {}},
        {"fields mismatch", with([](auto &s) { s.boxMode = true; s.boxWeights = {1.0}; s.fieldsMismatch = true; }),
         {13}, {S::closed}},
        {"mismatch outside box mode", with([](auto &s) { s.fieldsMismatch = true; }), {}, {}},
        {"mode 1 without groups", with([](auto &s) { s.mode1 = true; s.tickets = 0; s.firstConGroups = 0; }), {14},
         {S::closed}},
        {"admin edit skips lists",
         with([](auto &s) { s.adminEdit = true; s.tickets = 0; s.boxMode = true; s.mode1 = false; }), {}, {}},
        {"empty order list", with([](auto &s) { s.prodOrderList = true; }), {15}, {S::closed}},
        {"order chosen", with([](auto &s) { s.prodOrderList = true; s.prodOrder = true; }), {}, {}},
        {"no store", with([](auto &s) { s.store = false; }), {18}, {S::closed}},
        {"no driver", with([](auto &s) { s.driver = false; }), {3}, {S::inWork, S::closed, S::laboratory}},
    };
    for (const Row &row : rows) {
        const DocValidation out = reisValidation(row.state, S::closed, false);
        // The same list is reached in two ways, by running the table's own conditions and then by
        // reading back the texts of the rows shown. A row with the wrong text, or a missing row,
        // breaks the second even when the first holds.
        EXPECT_EQ(failing(row.state, S::closed), row.rows) << row.what;
        EXPECT_EQ(rowNumbers(out.rows), row.rows) << row.what;
        EXPECT_EQ(out.disabled, row.disabled) << row.what;
        EXPECT_EQ(out.statusValid, row.rows.isEmpty()) << row.what;
        EXPECT_FALSE(out.disabled.contains(S::receivingVSD)) << row.what;
    }
}

TEST(HreestrReisRulesTest, aLockedTripCannotBeClosedButSavesInItsStatus)
{
    // The last argument locks the trip. With a complete state no check can fail, so the disabled
    // closed status comes from the lock alone.
    const DocValidation v = reisValidation(complete(), S::inWork, true);
    EXPECT_EQ(v.disabled, (QList<DocStatuses>{S::closed}));
    EXPECT_TRUE(v.statusValid);
    // Receiving runs every level for the save though it is never disabled.
    ReisCheckState noStore = complete();
    noStore.store = false;
    const DocValidation receiving = reisValidation(noStore, S::receivingVSD, false);
    EXPECT_FALSE(receiving.statusValid);
    EXPECT_FALSE(receiving.disabled.contains(S::receivingVSD));
}

TEST(HreestrReisRulesTest, anAutomaticSaveOfASentStatusStillNeedsTheChecks)
{
    // The tare came in at the gross: the net is 0 and the laboratory check fails.
    ReisCheckState tareAtGross = complete();
    // With the tare equal to the gross, 15000 - 15000 = 0, so check 10 fails. It blocks laboratory
    // and closed but leaves draft and inWork valid.
    tareAtGross.tara = 15000.0;
    tareAtGross.netto = 0.0;
    struct Row { S status; bool forced, ticketEdit; bool allowed; };
    // The second row is an automatic save during ticket editing and passes, because ticket editing
    // does not hold back a forced save. The forced rows for laboratory, closed and receiving show
    // that being forced does not replace the checks.
    for (const Row &row : {Row{S::draft, true, false, true}, Row{S::inWork, true, true, true},
                           Row{S::laboratory, true, false, false}, Row{S::closed, true, false, false},
                           Row{S::receivingVSD, true, false, false}, Row{S::draft, false, false, true},
                           Row{S::laboratory, false, false, false}}) {
        // The permission is worked out for the status the trip would be saved in, so one set of
        // weights gives different answers from row to row.
        const bool saveEnabled = reisValidation(tareAtGross, row.status, false).statusValid;
        EXPECT_EQ(reisApplyAllowed(row.forced, saveEnabled, row.ticketEdit, row.status), row.allowed)
            << row.status.value() << row.forced;
    }
    // A complete trip saves in any status, automatically or not; ticket
    // editing holds the weigher's save only.
    for (S status : {S::draft, S::inWork, S::laboratory, S::closed, S::receivingVSD}) {
        const bool saveEnabled = reisValidation(complete(), status, false).statusValid;
        EXPECT_TRUE(reisApplyAllowed(true, saveEnabled, true, status)) << status.value();
        EXPECT_TRUE(reisApplyAllowed(false, saveEnabled, false, status)) << status.value();
        EXPECT_FALSE(reisApplyAllowed(false, saveEnabled, true, status)) << status.value();
    }
}

} // namespace
} // namespace vm::test
