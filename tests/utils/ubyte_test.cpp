/*
 * Tests an unsigned byte type that wraps its input, shifts by one bit with a carry, and converts
 * to and from text. The carry belongs to the result of a shift; construction and bitwise OR leave
 * it unset. Constructor, setter and parser wrap in the same way, so 256 gives 0 and the text "300"
 * gives 44.
 */
#include "utils/ubyte.h"

#include <gtest/gtest.h>

namespace vm {
namespace {

TEST(UByte, constructionKeepsLowEightBits)
{
    // What stays is the remainder modulo 256: 300 - 256 = 44, and -1 wraps to 255. No carry is
    // reported for the bits lost here.
    const std::pair<qint64, int> cases[] = {{0, 0}, {255, 255}, {256, 0}, {-1, 255}, {-2, 254}, {300, 44}, {0x1FF, 255}};
    for (const auto &[in, out] : cases) {
        const UByte b(in);
        EXPECT_EQ(b.value(), out) << in;
        EXPECT_FALSE(b.carry()) << in;
    }
    UByte b(7);
    b.setValue(513);
    EXPECT_EQ(b.value(), 1);
    EXPECT_TRUE(b[0]);
}

TEST(UByte, shiftsMoveOneBitAndReportTheBitPushedOut)
{
    struct Case { int value; bool left; int result; bool carry; };
    // 0xFF shifted left is 0x1FE: the low eight bits give 254 and the ninth becomes the carry. To
    // the right, 1 gives 0 and its lowest bit is the carry.
    const Case cases[] = {
        {0xFF, true, 254, true}, {0x80, false, 64, false}, {1, false, 0, true},
        {0x40, true, 0x80, false}, {0x80, true, 0, true}, {0, false, 0, false},
    };
    for (const Case &c : cases) {
        const UByte r = c.left ? (UByte(c.value) << 1) : (UByte(c.value) >> 1);
        EXPECT_EQ(r.value(), c.result) << c.value;
        EXPECT_EQ(r.carry(), c.carry) << c.value;
    }
    // The count has no effect: always one bit.
    EXPECT_EQ((UByte(0x80) >> 3).value(), 0x40);
    EXPECT_EQ((UByte(0x01) << 5).value(), 0x02);
    // Bitwise results start without a carry.
    EXPECT_FALSE(((UByte::xFF << 1) | UByte::x00).carry());
}

TEST(UByte, bitsAndBitwiseOperators)
{
    EXPECT_TRUE(UByte::x80[7]);
    for (int i = 0; i < 7; ++i)
        EXPECT_FALSE(UByte::x80[i]) << i;
    EXPECT_THROW((void)UByte::x80[8], std::out_of_range);
    EXPECT_THROW((void)UByte::x80[-1], std::out_of_range);
    EXPECT_EQ((UByte(0xF0) & UByte(0x3C)).value(), 0x30);
    EXPECT_EQ((UByte(0xF0) | UByte(0x0F)).value(), 0xFF);
    EXPECT_EQ((UByte(0xFF) ^ UByte(0x0F)).value(), 0xF0);
    EXPECT_EQ(UByte(5), UByte(261));
    EXPECT_NE(UByte(5), UByte(6));
    // 261 is 5 after wrapping, and equal values must hash alike or a QHash could hold them as two
    // keys.
    EXPECT_EQ(qHash(UByte(5)), qHash(UByte(261)));
}

TEST(UByte, texts)
{
    const std::tuple<int, const char *, const char *> cases[] = {
        {5, "x05", "5"}, {171, "xAB", "171"}, {0, "x00", "0"}, {255, "xFF", "255"}, {16, "x10", "16"}};
    for (const auto &[v, hex, dec] : cases) {
        EXPECT_EQ(UByte(v).toHexString(), QLatin1String(hex));
        EXPECT_EQ(UByte(v).toString(), QLatin1String(dec));
    }
    EXPECT_EQ(bytesToHex(QByteArray("\xC3\x05", 2)), QStringLiteral("xC3x05"));
    EXPECT_EQ(bytesToHex(QByteArray("\x01\xFF", 2), u", "), QStringLiteral("x01, xFF"));
    EXPECT_EQ(bytesToHex(QByteArray()), QString());
}

TEST(UByte, tryParseReadsIntegersInARadix)
{
    struct Case { const char16_t *text; std::optional<int> radix; std::optional<int> value; };
    // Without a radix, plain digits read as decimal and a 0x prefix switches to hexadecimal; a
    // bare x prefix is refused even with radix 16. Long integers wrap too, so the thirty-digit one
    // yields its remainder, 210.
    const Case cases[] = {
        {u"300", std::nullopt, 44},   {u"zz", 16, std::nullopt},   {u"1FF", 16, 255},
        {u"0A", 16, 10},              {u"0x1F", std::nullopt, 31}, {u" 12 ", std::nullopt, 12},
        {u"-1", std::nullopt, 255},   {u"+7", std::nullopt, 7},    {u"x0A", 16, std::nullopt},
        {u"", std::nullopt, std::nullopt}, {u"1.5", std::nullopt, std::nullopt}, {u"12a", std::nullopt, std::nullopt},
        {u"101", 2, 5},               {u"123456789012345678901234567890", std::nullopt, 210},
    };
    for (const Case &c : cases) {
        const auto r = UByte::tryParse(QStringView(c.text), c.radix);
        const QString label = QString::fromUtf16(c.text);
        // A mismatch ends the test here, so *c.value below is read only when both sides hold a
        // value.
        ASSERT_EQ(r.has_value(), c.value.has_value()) << label.toStdString();
        if (r) {
            EXPECT_EQ(r->value(), *c.value) << label.toStdString();
        }
    }
}

} // namespace
} // namespace vm
