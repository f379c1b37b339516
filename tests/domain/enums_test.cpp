/*
 * Pins the codes, text forms and fallback rules of the domain enums. The lookups fall into two
 * families: strict ones throw RangeError for an unknown code, while lenient ones return a fallback
 * member or a value that equals no named member. The tests share no state and can run in any
 * order; rangeErrorOf serves the strict cases by turning a thrown error into text that can be
 * compared. The AppMode tests go through parse and toString, so they also fix the JSON text in
 * which a list of modes is written.
 */
#include "domain/enums/app_modes.h"
#include "domain/enums/connection_status.h"
#include "domain/enums/dreestr_types.h"
#include "domain/enums/fgis_merc_r_statuses.h"
#include "domain/enums/fgis_merc_vsd_statuses.h"
#include "domain/enums/fond_types.h"
#include "domain/enums/global_doc_types.h"
#include "domain/enums/i_document_type.h"
#include "domain/enums/input_type.h"
#include "domain/enums/languages.h"
#include "domain/enums/periodicity.h"
#include "domain/enums/prod_order_material_directionals.h"
#include "domain/enums/range_error.h"
#include "domain/enums/rec_types.h"
#include "domain/enums/storing_types.h"
#include "domain/enums/weighing_platform.h"

#include <gtest/gtest.h>

#include <functional>

namespace vm::test {
namespace {

// The message of the RangeError `f` throws, or a marker when it throws none.
QString rangeErrorOf(const std::function<void()> &f)
{
    // Only RangeError is turned into text. An exception of an unrelated type passes through and
    // makes GoogleTest fail the calling test.
    try {
        f();
    } catch (const RangeError &e) {
        return e.message();
    }
    // A lookup that wrongly accepts its code ends here, so the comparison fails with this marker
    // shown beside the expected message.
    return QStringLiteral("<no RangeError>");
}

TEST(IDocumentType, membersInListOrder_areTheValidKinds)
{
    // The codes are gathered in the order values() gives them, so the comparison below checks the
    // order as well as the set.
    QList<int> codes;
    for (const auto &t : IDocumentType::values())
        codes.append(t.value());
    // The order is not numeric: 24 stands between 4 and 5, and 26 comes before 25. The codes 9,
    // 10, 12 and 14 are gaps. The extra parentheses keep the macro from splitting its arguments at
    // the commas inside the braces.
    EXPECT_EQ(codes, (QList<int>{0, 1, 2, 3, 4, 24, 5, 6, 7, 8, 23, 26, 25, 11, 13, 15, 16, 17, 18, 19, 20, 21, 22}));
    // The members span 0 to 26, so the loop goes two codes past each end and also hits the gaps: 9
    // must be refused and 26 accepted.
    for (int code = -2; code <= 28; ++code) {
        const bool member = codes.contains(code);
        EXPECT_EQ(IDocumentType::isMember(code), member) << code;
        // fromIndex throws for a non-member, so the round trip is tried for members only.
        if (member) {
            EXPECT_EQ(IDocumentType::fromIndex(code).value(), code);
        }
    }
}

TEST(IDocumentType, fromIndexOfANonMember_failsWithTheRangeErrorText)
{
    // The message begins with the refused code, sign included.
    EXPECT_EQ(rangeErrorOf([] { IDocumentType::fromIndex(9); }), QStringLiteral("9 не входит в список элементов"));
    EXPECT_EQ(rangeErrorOf([] { IDocumentType::fromIndex(-3); }), QStringLiteral("-3 не входит в список элементов"));
    EXPECT_EQ(IDocumentType::fromIndex(26), IDocumentType::hreestrConGroup);
    EXPECT_EQ(IDocumentType::outcome.labelKey(), QStringLiteral("browserPage_type_13"));
}

TEST(EnumLookups, strictLookupsFailOnUnknownCodes)
{
    EXPECT_EQ(rangeErrorOf([] { FgisMercVsdStatuses::fromIndex(2); }), QStringLiteral("2 не входит в список элементов"));
    EXPECT_EQ(rangeErrorOf([] { FgisMercRStatuses::fromIndex(4); }), QStringLiteral("4 не входит в список элементов"));
    EXPECT_EQ(rangeErrorOf([] { Languages::fromIndex(2); }), QStringLiteral("2 не входит в список элементов"));
    // Zero is no fond type, although IDocumentType does have a member 0. A code of 0 therefore
    // cannot stand for "not set" here.
    EXPECT_EQ(rangeErrorOf([] { FondTypes::fromIndex(0); }), QStringLiteral("0 не входит в список элементов"));
    EXPECT_EQ(rangeErrorOf([] { ProdOrderMaterialDirectionals::fromInt(2); }),
              QStringLiteral("2 не входит в список элементов"));

    // A negative code can be a real member: -1 is canceled, so a sign check is no substitute for
    // the lookup.
    EXPECT_EQ(FgisMercVsdStatuses::fromIndex(-1), FgisMercVsdStatuses::canceled);
    EXPECT_EQ(FgisMercRStatuses::fromIndex(2), FgisMercRStatuses::allowedWithConditions);
    EXPECT_EQ(Languages::fromIndex(1), Languages::ru);
    EXPECT_EQ(FondTypes::fromIndex(3), FondTypes::type3);
    EXPECT_EQ(ProdOrderMaterialDirectionals::fromInt(1), ProdOrderMaterialDirectionals::direction1);
}

TEST(EnumLookups, labelKeys)
{
    // The number at the end of a label key is not the enum code. The key of canceled ends in 0
    // while its code is -1, and the key of completed ends in 2, a code that fromIndex refuses.
    EXPECT_EQ(FgisMercVsdStatuses::canceled.labelKey(), QStringLiteral("browserPage_mercVsdSt_0"));
    EXPECT_EQ(FgisMercVsdStatuses::completed.labelKey(), QStringLiteral("browserPage_mercVsdSt_2"));
    EXPECT_EQ(Languages::ru.labelKey(), QStringLiteral("gLanguages_1"));
    // These two are plain enums, so labelKey is a free function rather than a method. The doubled
    // "settingsPage" belongs to the key and must stay.
    EXPECT_EQ(labelKey(Periodicity::sec30), QStringLiteral("settingsPage_settingsPage_weighing_sPeriodicity_6"));
    EXPECT_EQ(labelKey(WeighingPlatform::digital), QStringLiteral("wPlatforms_1"));
}

TEST(InputType, fromIndex_keepsEmpty_andReadsUnknownAsManual)
{
    // An absent index stays absent instead of becoming manual, so "not recorded" remains distinct
    // from "entered by hand"; only a present but unknown code such as 5 falls back.
    EXPECT_EQ(InputType::fromIndex(std::nullopt), std::nullopt);
    EXPECT_EQ(InputType::fromIndex(5), InputType::manual);
    EXPECT_EQ(InputType::fromIndex(1), InputType::automatic);
    EXPECT_EQ(InputType::automatic.code(), QStringLiteral("automatic"));
}

TEST(RecTypes, fromStr_matchesTheExactLetterOnly)
{
    EXPECT_EQ(RecTypes::fromStr(u"I"), RecTypes::insert);
    EXPECT_EQ(RecTypes::fromStr(u"U"), RecTypes::update);
    EXPECT_EQ(RecTypes::fromStr(u"D"), RecTypes::remove);
    // Matching is case-sensitive. A lower-case letter does not throw but gives a value with code
    // -1 and an empty letter.
    const RecTypes unknown = RecTypes::fromStr(u"i");
    EXPECT_EQ(unknown.value(), -1);
    EXPECT_TRUE(unknown.letter().isEmpty());
    // The unknown value must differ from all three operations, so that code comparing against them
    // takes none of the branches.
    EXPECT_NE(unknown, RecTypes::insert);
    EXPECT_NE(unknown, RecTypes::update);
    EXPECT_NE(unknown, RecTypes::remove);
}

TEST(Periodicity, periodsAndSettingsIndexes)
{
    // Periods are in seconds. Even manually has a finite one: 315360000 is 3650 days of 86400
    // seconds.
    const std::pair<Periodicity, qint64> periods[] = {
        {Periodicity::manually, 315360000}, {Periodicity::daily, 86400}, {Periodicity::hour3, 10800},
        {Periodicity::min15, 900},          {Periodicity::min5, 300},    {Periodicity::min1, 60},
        {Periodicity::sec30, 30}};
    for (const auto &[p, seconds] : periods)
        EXPECT_EQ(period(p).count(), seconds) << toString(p);
    EXPECT_EQ(periodicityFromIndex(0), Periodicity::manually);
    // Indexes past either end fall back to manually, the same member that index 0 gives.
    EXPECT_EQ(periodicityFromIndex(9), Periodicity::manually);
    EXPECT_EQ(periodicityFromIndex(-1), Periodicity::manually);
    EXPECT_EQ(periodicityFromIndex(6), Periodicity::sec30);
    EXPECT_EQ(toString(Periodicity::hour3), QStringLiteral("Periodicity.hour3"));
}

TEST(PlainEnums, weighingPlatformAndConnectionStatusTexts)
{
    EXPECT_EQ(weighingPlatformFromIndex(1), WeighingPlatform::digital);
    EXPECT_EQ(weighingPlatformFromIndex(0), WeighingPlatform::mechanical);
    // Only 1 selects digital among the indexes tried; the unknown 2 reads as mechanical, just like
    // 0.
    EXPECT_EQ(weighingPlatformFromIndex(2), WeighingPlatform::mechanical);
    EXPECT_EQ(toString(WeighingPlatform::mechanical), QStringLiteral("WeighingPlatform.mechanical"));
    EXPECT_EQ(toString(ConnectionStatus::connected), QStringLiteral("ConnectionStatus.connected"));
    EXPECT_EQ(toString(ConnectionStatus::error), QStringLiteral("ConnectionStatus.error"));
}

TEST(AppMode, parseDropsEmptyAndNonIntegerParts)
{
    // The list splits at semicolons into "1", "", "x" and "3". The empty and the non-integer part
    // are dropped without an error, leaving codes 1 and 3 in that order.
    const AppMode mode = AppMode::parse(QStringLiteral(R"({"modes":"1;;x;3"})"));
    // ASSERT rather than EXPECT, because the lines below index the list and must not run when it
    // is shorter.
    ASSERT_EQ(mode.modes().size(), 2);
    EXPECT_EQ(mode.modes()[0], AppModes::conGroups);
    EXPECT_EQ(mode.modes()[1], AppModes::mixedCargoShape);
}

TEST(AppMode, toStringKeepsListOrder_equalityIgnoresIt)
{
    const AppMode a(QList<AppModes>{AppModes::mixedCargoShape, AppModes::conGroups});
    EXPECT_EQ(a.toString(), QStringLiteral(R"({"modes":"3;1"})"));
    // The same members in another order are equal, but a list that lacks one of them is not.
    EXPECT_EQ(a, AppMode(QList<AppModes>{AppModes::conGroups, AppModes::mixedCargoShape}));
    EXPECT_NE(a, AppMode(QList<AppModes>{AppModes::conGroups}));
    // No modes still writes the key with an empty text. The key has to be there, since parse
    // throws on an object without it.
    EXPECT_EQ(AppMode().toString(), QStringLiteral(R"({"modes":""})"));
    // Equality ignores order, so this round trip shows that the members survive; the text check
    // above covers the order.
    EXPECT_EQ(AppMode::parse(a.toString()), a);
}

TEST(AppMode, unknownCodesAreKeptButEqualNoMember)
{
    // Being an integer, 7 passes the filter that drops "x", and its number is kept even though no
    // member has it.
    const AppMode mode = AppMode::parse(QStringLiteral(R"({"modes":"7"})"));
    ASSERT_EQ(mode.modes().size(), 1);
    EXPECT_EQ(mode.modes()[0].value(), 7);
    for (const auto &m : AppModes::values())
        EXPECT_NE(mode.modes()[0], m);
    // The direct lookup behaves differently from parse: it replaces the unknown 7 with none, so
    // the number is lost.
    EXPECT_EQ(AppModes::fromInt(7), AppModes::none);
}

TEST(AppMode, fromWorkPoint)
{
    EXPECT_EQ(AppMode::fromWorkPoint(1, false), AppMode(QList<AppModes>{AppModes::conGroups}));
    // The first argument picks the cargo mode and the flag appends ticketsOnServer. With 0 and no
    // flag the list stays empty.
    EXPECT_EQ(AppMode::fromWorkPoint(2, true),
              AppMode(QList<AppModes>{AppModes::mixedCargoShape, AppModes::ticketsOnServer}));
    EXPECT_EQ(AppMode::fromWorkPoint(0, false), AppMode());
}

TEST(AppMode, parseOfMalformedTextThrows)
{
    // The first text is a bare word and no JSON at all; the second is valid JSON without the
    // "modes" key. The type of the exception is left open.
    EXPECT_ANY_THROW(AppMode::parse(QStringLiteral("modes")));
    EXPECT_ANY_THROW(AppMode::parse(QStringLiteral("{}")));
}

TEST(Languages, fromCodes_givesRussianOnlyWithoutCountry)
{
    EXPECT_EQ(Languages::fromCodes(u"ru"), Languages::ru);
    // Any country, even the matching one, turns the result into English, so a caller who wants
    // Russian must pass the language code alone.
    EXPECT_EQ(Languages::fromCodes(u"ru", u"RU"), Languages::en);
    EXPECT_EQ(Languages::fromCodes(u"en"), Languages::en);
    EXPECT_EQ(Languages::fromCodes(u"de"), Languages::en);
    EXPECT_EQ(Languages::ru.code(), QStringLiteral("ru"));
}

TEST(StoringTypes, missesGiveTheMemberWithoutValue)
{
    EXPECT_EQ(StoringTypes::fromInt(5), StoringTypes::fromInt(std::nullopt));
    EXPECT_EQ(StoringTypes::fromInt(5).value(), std::nullopt);
    EXPECT_EQ(StoringTypes::fromInt(1), StoringTypes::type1);
    // Code 0 is a real storing type and must not be mistaken for the member without a value.
    EXPECT_NE(StoringTypes::fromInt(0), StoringTypes::noValue);
    // The member without a value hashes as -1. The global qualifier picks Qt's own hash for int,
    // to compare against.
    EXPECT_EQ(qHash(StoringTypes::noValue), ::qHash(-1));
}

TEST(DreestrAndGlobalTypes, lookupsFallBackToTheFirstMember)
{
    // Index and value are separate lookups. Both fall back to harvest when nothing matches, here
    // for index 5 and value -1.
    EXPECT_EQ(DreestrTypes::fromIndex(1), DreestrTypes::inmove);
    EXPECT_EQ(DreestrTypes::fromValue(1).index(), 1);
    EXPECT_EQ(DreestrTypes::fromIndex(5), DreestrTypes::harvest);
    EXPECT_EQ(DreestrTypes::fromValue(-1), DreestrTypes::harvest);
    EXPECT_EQ(GlobalDocTypes::fromIndex(3), GlobalDocTypes::boxNumbers);
    EXPECT_EQ(qHash(GlobalDocTypes::fromIndex(7)), 0u);
}

} // namespace
} // namespace vm::test
