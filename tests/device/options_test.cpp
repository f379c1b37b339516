/*
 * Checks how options are written as text and read back, from the whole object down to one advanced
 * option and the percent-encoding beneath it. An advanced option becomes a small JSON object, is
 * percent-encoded, and joins the others with commas inside one string field of the outer JSON.
 * Parsing undoes these layers in turn, and the tests place errors at different layers to see which
 * kind of exception comes out.
 */
#include "device_connection/errors.h"
#include "device_connection/options/options.h"
#include "device_test_util.h"

#include <gtest/gtest.h>

namespace vm {
namespace {

using namespace std::chrono_literals;

TEST(Options, emptyTextAndMinimalObjectDefaults)
{
    const Options empty = Options::parse(QString());
    EXPECT_EQ(empty.responseTime, 100ms);
    EXPECT_EQ(empty.readTimerTime, 500ms);
    EXPECT_FALSE(empty.adr || empty.mainAdr || empty.srcIndex || empty.advancedOptions);

    const Options minimal = Options::parse(QStringLiteral("{\"advancedOptions\":\"\"}"));
    EXPECT_EQ(minimal.responseTime, 100ms);
    // An object without readTimerTime gives 1000 ms, while the empty text above gives 500 ms. The
    // two defaults differ, so they must not be merged.
    EXPECT_EQ(minimal.readTimerTime, 1000ms);
    EXPECT_FALSE(minimal.advancedOptions);
}

TEST(Options, textFormIsExact)
{
    Options o;
    o.adr = UByte(10);
    // 150900 microseconds are 150.9 ms and are written as 150: the fraction is cut, not rounded.
    o.responseTime = std::chrono::microseconds(150900);
    o.readTimerTime = 2000ms;
    o.srcIndex = 1;
    EXPECT_EQ(o.toString(), QStringLiteral("{\"adr\":\"0A\",\"mainAdr\":null,\"responseTime\":150,\"readTimerTime\":2000,"
                                           "\"srcIndex\":1,\"advancedOptions\":\"\"}"));
    o.advancedOptions = test::choices({2, std::nullopt});
    // Sections count from 0, and the five fields before advancedOptions take 0 to 4. From 5 on the
    // rest is kept whole, with the plain comma that separates the entries; commas inside an entry
    // are written as %2C.
    EXPECT_EQ(o.toString().section(u',', 5),
              QStringLiteral("\"advancedOptions\":\"%7B%22t%22%3A4%2C%22v%22%3A%222%22%7D,"
                             "%7B%22t%22%3A4%2C%22v%22%3A%22null%22%7D\"}"));
}

TEST(Options, addressesReadAsHexadecimal)
{
    // Text that is not a plain hexadecimal number leaves the address empty instead of throwing.
    // The x prefix is refused here, although a Byte option accepts it.
    const std::pair<const char *, std::optional<int>> cases[] = {
        {"\"0A\"", 10}, {"\"1FF\"", 255}, {"\"x0A\"", std::nullopt}, {"null", std::nullopt}, {"\"\"", std::nullopt}};
    for (const auto &[text, value] : cases) {
        const Options o = Options::parse(QStringLiteral("{\"adr\":%1,\"mainAdr\":%1,\"advancedOptions\":\"\"}")
                                             .arg(QLatin1String(text)));
        EXPECT_EQ(o.adr.has_value(), value.has_value()) << text;
        if (o.adr) {
            EXPECT_EQ(o.adr->value(), *value);
            EXPECT_EQ(o.mainAdr, o.adr);
        }
    }
    EXPECT_TRUE(Options::parse(QStringLiteral("{\"adr\":\"0A\",\"advancedOptions\":\"\"}")).toString().startsWith(
        QStringLiteral("{\"adr\":\"0A\",")));
}

TEST(Options, badTextsFailWithTheirKind)
{
    enum Kind { format, type, range };
    const std::pair<const char *, Kind> cases[] = {
        {"{\"adr\":\"01\",\"responseTime\":100}", type},           // no advancedOptions
        {"{\"advancedOptions\":null}", type},
        {"{\"advancedOptions\":5}", type},
        {"{\"adr\":1,\"advancedOptions\":\"\"}", type},
        {"{\"responseTime\":\"100\",\"advancedOptions\":\"\"}", type},
        {"{\"responseTime\":100.5,\"advancedOptions\":\"\"}", type},
        {"{\"srcIndex\":true,\"advancedOptions\":\"\"}", type},
        {"[1]", type},
        {"not json", format},
        {"{\"advancedOptions\":\"%7B%22t%22%3A5%2C%22v%22%3A%22%22%7D\"}", range},   // "t" of 5
        {"{\"advancedOptions\":\"%7B%22t%22%3A3%2C%22v%22%3A%22x%22%7D\"}", format}, // blob "x"
        {"{\"advancedOptions\":\"%7Bbad\"}", format},
        {"{\"advancedOptions\":\"%ZZ\"}", format},
    };
    for (const auto &[text, kind] : cases) {
        SCOPED_TRACE(text);
        try {
            (void)Options::parse(QString::fromUtf8(text));
            ADD_FAILURE() << "parsed";
        } catch (const FormatException &) {
            EXPECT_EQ(kind, format);
        } catch (const DeviceError &e) {
            // A format case that arrived as a DeviceError would be expected as type here, so the
            // check after this one is needed to reject it.
            EXPECT_EQ(e.kind(), kind == range ? DeviceError::Kind::range : DeviceError::Kind::type);
            EXPECT_NE(kind, format);
        }
    }
}

TEST(AdvancedOption, valueTextsPerKind)
{
    // valueText is what goes in, written is what toString() gives back. Byte takes 1FF and writes
    // xFF, Int turns 4.2 into an empty value, and Blob skips what stands before the first x, so
    // junkx01 becomes x01.
    struct Case { AdvancedOptionTypes type; const char *valueText; bool empty; const char *written; };
    const Case cases[] = {
        {AdvancedOptionTypes::Byte, "x0A", false, "x0A"},     {AdvancedOptionTypes::Byte, "1FF", false, "xFF"},
        {AdvancedOptionTypes::Byte, "null", true, "null"},    {AdvancedOptionTypes::Byte, "xZZ", true, "null"},
        {AdvancedOptionTypes::Int, "-42", false, "-42"},      {AdvancedOptionTypes::Int, "4.2", true, "null"},
        {AdvancedOptionTypes::String, "a%2Cb+c", false, "a%2Cb+c"}, {AdvancedOptionTypes::String, "", true, ""},
        {AdvancedOptionTypes::Blob, "x01xFF", false, "x01xFF"}, {AdvancedOptionTypes::Blob, "", true, ""},
        {AdvancedOptionTypes::Blob, "junkx01", false, "x01"},
        {AdvancedOptionTypes::Choice, "2", false, "2"},       {AdvancedOptionTypes::Choice, "null", true, "null"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.valueText);
        auto option = AdvancedOption::fromType(c.type);
        EXPECT_TRUE(option.isEmpty());
        option.setFromString(QLatin1String(c.valueText));
        EXPECT_EQ(option.isEmpty(), c.empty);
        const QString text = option.toString();
        // The value text is put in last, so that the %2C in one of the cases is not taken for a
        // marker.
        EXPECT_EQ(text, QStringLiteral("{\"t\":%1,\"v\":\"%2\"}").arg(int(c.type)).arg(QLatin1String(c.written)));
        EXPECT_EQ(AdvancedOption::parse(text), option);
    }
    auto blob = AdvancedOption::fromType(AdvancedOptionTypes::Blob);
    blob.setFromString(QStringLiteral("x01xFF"));
    EXPECT_EQ(blob.blobValue(), QByteArray("\x01\xFF", 2));
    // An x must be followed by a byte: a lone x fails, and so does the doubled one in x01xx02.
    EXPECT_THROW(blob.setFromString(QStringLiteral("x")), FormatException);
    EXPECT_THROW(blob.setFromString(QStringLiteral("x01xx02")), FormatException);
    EXPECT_THROW(AdvancedOption::parse(QStringLiteral("{\"t\":5,\"v\":\"\"}")), DeviceError);
    EXPECT_THROW(AdvancedOption::parse(QStringLiteral("{\"t\":1,\"v\":1}")), DeviceError);
}

TEST(Options, roundTripKeepsEveryValue)
{
    Options o;
    o.adr = UByte(0xFE);
    o.mainAdr = UByte(0);
    o.responseTime = 75ms;
    o.readTimerTime = 300ms;
    o.srcIndex = 0;
    QList<AdvancedOption> list;
    auto s = AdvancedOption::fromType(AdvancedOptionTypes::String);
    // Comma, quote, plus and percent have a meaning in one layer or another, so they must be
    // escaped to survive.
    s.setString(QString::fromUtf8("a, \"quoted\" текст+100%"));
    list.append(s);
    auto b = AdvancedOption::fromType(AdvancedOptionTypes::Byte);
    b.setByte(UByte(0x0A));
    list.append(b);
    list.append(AdvancedOption::fromType(AdvancedOptionTypes::Int));
    auto blob = AdvancedOption::fromType(AdvancedOptionTypes::Blob);
    // The length is given because the first byte is zero and would end a C string.
    blob.setBlob(QByteArray("\x00\x10\xFF", 3));
    list.append(blob);
    list.append(test::choices({1}));
    o.advancedOptions = list;

    const Options back = Options::parse(o.toString());
    EXPECT_EQ(back, o);
    EXPECT_EQ(back.advancedOptions->at(0).stringValue(), s.stringValue());
    // Appending a list adds its entries, so the choice stands at 4, after string, byte, int and
    // blob. Position 7 is past the end and gives an empty result instead of failing.
    EXPECT_EQ(back.choiceAt(4), 1);
    EXPECT_EQ(back.choiceAt(7), std::nullopt);
}

TEST(QueryComponent, encodesLikeAFormField)
{
    EXPECT_EQ(encodeQueryComponent(QStringLiteral("Az09-._~ ,\"")), QStringLiteral("Az09-._~+%2C%22"));
    EXPECT_EQ(encodeQueryComponent(QString::fromUtf8("ё")), QStringLiteral("%D1%91"));
    // Lower-case hex digits are accepted, though encoding writes upper case, and a plus turns back
    // into a space.
    EXPECT_EQ(decodeQueryComponent(QStringLiteral("a+b%2C%d1%91")), QString::fromUtf8("a b,ё"));
    EXPECT_THROW(decodeQueryComponent(QStringLiteral("%2")), FormatException);
}

} // namespace
} // namespace vm
