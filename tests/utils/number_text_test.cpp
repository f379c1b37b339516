/*
 * Checks that real numbers turn into short texts that read back to the same value, and that the
 * parsers turn down input that is not wholly a number. Formatting and parsing are tied together by
 * the round trip, so a change to one must keep the other in step.
 */
#include "utils/number_text.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vm {
namespace {

TEST(NumberText, realsPrintShortestWithPointZeroForWholeValues)
{
    // Plain digits are used for 0.000001 and for 1e20; the exponent form appears at 1.5e-7 and at
    // 1e21.
    const std::pair<double, const char *> cases[] = {
        {25340, "25340.0"}, {0.1, "0.1"},          {-12.5, "-12.5"},         {0, "0.0"},
        {1e21, "1e+21"},    {1e20, "100000000000000000000.0"}, {1.5e-7, "1.5e-7"}, {0.000001, "0.000001"},
        {123456.789, "123456.789"}, {0.30000000000000004, "0.30000000000000004"}, {NAN, "NaN"},
    };
    for (const auto &[value, text] : cases)
        EXPECT_EQ(realToText(value), QString::fromLatin1(text)) << text;
}

TEST(NumberText, realTextReadsBackExactly)
{
    for (double v : {0.1, 1.0 / 3, 25340.25, -7e-9, 6.02214076e23})
        EXPECT_EQ(parseReal(realToText(v)), v);
}

TEST(NumberText, strictParsersRefuseAnythingButANumber)
{
    EXPECT_EQ(parseReal(u" 12.5 "), 12.5);
    EXPECT_EQ(parseReal(u"-.5"), -0.5);
    EXPECT_EQ(parseReal(u"5."), 5.0);
    EXPECT_EQ(parseReal(u"1e3"), 1000.0);
    EXPECT_EQ(parseReal(u"-Infinity"), -INFINITY);
    EXPECT_EQ(parseReal(u"+7"), 7.0);
    // NaN is unequal to itself, so EXPECT_EQ could not check it.
    EXPECT_TRUE(std::isnan(*parseReal(u" NaN")));
    for (const char16_t *bad : {u"", u" ", u"12a", u"1,5", u".", u"e5", u"1e", u"--1", u"0x10", u"１２", u"-", u"+", u"!",
                                u"ТТН-5", u"Inf", u"N", u"I1"})
        EXPECT_FALSE(parseReal(bad)) << QString::fromUtf16(bad).toStdString();

    EXPECT_EQ(parseInt(u"42"), 42);
    EXPECT_EQ(parseInt(u"-7"), -7);
    EXPECT_EQ(parseInt(u"+7"), 7);
    // The twenty nines exceed the range of a 64-bit integer and are refused, not clamped.
    for (const char16_t *bad : {u"", u"4.0", u"abc", u"1 2", u"99999999999999999999", u"+-1", u"++1"})
        EXPECT_FALSE(parseInt(bad)) << QString::fromUtf16(bad).toStdString();
}

} // namespace
} // namespace vm
