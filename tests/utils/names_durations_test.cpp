/*
 * Pins the exact texts that duration formatting, name shortening and text limiting must give. The
 * first three tests run tables of cases, each row an input with its expected text, while the last
 * checks single values around the length limit. The tests share no state, so a case can be added
 * or moved freely. Names go through fromUtf8 because they hold Cyrillic, which fromLatin1 would
 * garble.
 */
#include "utils/duration_format.h"
#include "utils/name_operations.h"
#include "utils/string_as_limit.h"

#include <gtest/gtest.h>

namespace vm {
namespace {

using namespace std::chrono;

TEST(DurationFormat, partsAndFullTextOfDurations)
{
    struct Case {
        Duration value;
        const char *hh, *mm, *ss, *full;
    };
    // Hours are a running total, not a time of day: 25 h stays "25" and 100 h takes three digits.
    // Fractions are cut, not rounded, so 25:59:59.999 does not become 26:00:00.
    const Case cases[] = {
        {hours(1) + minutes(2) + seconds(3), "01", "02", "03", "01:02:03"},
        {seconds(59), "00", "00", "59", "00:00:59"},
        {hours(100), "100", "00", "00", "100:00:00"},
        {hours(25) + minutes(59) + seconds(59) + milliseconds(999), "25", "59", "59", "25:59:59"},
        {hours(10), "10", "00", "00", "10:00:00"},
        {Duration(0), "00", "00", "00", "00:00:00"},
        {-(hours(1) + seconds(5)), "-01", "00", "05", "-01:00:05"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.full);
        // For a negative value the sign sits on the hours alone: -(1 h 5 s) gives "-01", "00" and
        // "05", so the parts joined with colons equal the full text.
        EXPECT_EQ(DurationFormat::formatHH(c.value), QString::fromLatin1(c.hh));
        EXPECT_EQ(DurationFormat::formatMM(c.value), QString::fromLatin1(c.mm));
        EXPECT_EQ(DurationFormat::formatSS(c.value), QString::fromLatin1(c.ss));
        EXPECT_EQ(DurationFormat::formatHHMMSS(c.value), QString::fromLatin1(c.full));
    }
}

TEST(NameOperations, toFioShortensLaterWordsToInitials)
{
    struct Case {
        const char *name;
        const char *fio;
    };
    const Case cases[] = {
        {"Иванов Иван Петрович", "Иванов И. П."},
        {"Иванов И. П.", "Иванов И. П."},
        {"Иванов Иван П", "Иванов И. П."},
        {"", ""},
        {"Иванов", "Иванов"},
        {"Иванов  Иван", "Иванов И."},      // runs of blanks leave no trace
        {" Иванов Иван", " И. И."},         // the empty first piece turns the surname into an initial
        {"Иванов .", "Иванов .."},          // a lone full stop is no initial
        {"Иванов Ив. Петр.", "Иванов Ив. Петр."},   // short forms with a stop stay whole
        {"Петров-Водкин Кузьма Сергеевич ", "Петров-Водкин К. С."},
        {"Smith 𝒜lice", "Smith 𝒜."},        // a letter outside the basic plane stays whole
    };
    for (const auto &c : cases)
        EXPECT_EQ(NameOperations::toFio(QString::fromUtf8(c.name)), QString::fromUtf8(c.fio)) << c.name;
}

TEST(NameOperations, toNormalRegisterCapitalisesEveryWordAndKeepsBlanks)
{
    struct Case {
        const char *text;
        const char *normal;
    };
    const Case cases[] = {
        {"иВАНОВ иван", "Иванов Иван"},
        {"ПЕТРОВ  пётр ", "Петров  Пётр "},
        {"", ""},
        {"o'NEIL", "O'neil"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NameOperations::toNormalRegister(QString::fromUtf8(c.text)), QString::fromUtf8(c.normal)) << c.text;
    // Order matters: the register is put right first, so the surname, which toFio keeps whole,
    // comes out as "Сидоров" and not in capitals.
    EXPECT_EQ(NameOperations::toFio(NameOperations::toNormalRegister(QString::fromUtf8("СИДОРОВ СИДОР СИДОРОВИЧ"))),
              QString::fromUtf8("Сидоров С. С."));
}

TEST(StringAsLimit, keepsUpToAThousandCharacters)
{
    EXPECT_EQ(stringAsLimit(std::nullopt), std::nullopt);
    EXPECT_EQ(stringAsLimit(QString()), QString());
    const QString exact(1000, QLatin1Char('a'));
    EXPECT_EQ(stringAsLimit(exact), exact);
    EXPECT_EQ(stringAsLimit(exact + QLatin1Char('b')), exact);
    EXPECT_EQ(stringAsLimit(QString(5000, QChar(0x0416))), QString(1000, QChar(0x0416)));

    // A pair cut in half would be written as a replacement character.
    const QString pairAtTheEdge = QString(999, QLatin1Char('a')) + QString::fromUtf8("𝒜") + QLatin1Char('z');
    // 999 letters plus the two UTF-16 units of the pair make 1001, so a plain cut at 1000 would
    // keep half of the pair; the whole pair goes and 999 units remain.
    EXPECT_EQ(stringAsLimit(pairAtTheEdge), QString(999, QLatin1Char('a')));
}

} // namespace
} // namespace vm
