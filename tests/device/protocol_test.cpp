/*
 * Checks the weigher protocols, picked by numeric id, against literal byte frames in both
 * directions. The tests follow the life of an exchange: building request rows, finding the last
 * whole frame in what was read, then turning a frame into a weight. Most are tables of cases run
 * through one loop with the case's label in the trace. Three outcomes are kept apart throughout: a
 * value, an empty optional when there is nothing to give, and an exception whose type or kind is
 * part of the contract. The options passed in decide addresses, checksums and formats, so the same
 * bytes can give different results.
 */
#include "device_connection/errors.h"
#include "device_connection/protocol/frame_text.h"
#include "device_connection/protocol/weigher_protocol.h"
#include "device_test_util.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vm {
namespace {

using test::bytes;
using test::choices;
using test::optionsWith;

// The result of fromId is dereferenced with no check, so the id must be a known one. The tests
// here use ids 1 to 10.
const WeigherRDeviceProtocol &protocol(int id) { return *WeigherRDeviceProtocol::fromId(id); }

// Covers both rows a protocol can send. An empty expectation means the protocol has no such row:
// id 4 sends its address byte as the init row and has no weight row, while ids 2, 6 and 10 have no
// weight row at all.
TEST(ProtocolRows, requestAndInitRows)
{
    enum Row { init, weight };
    struct Case { int id; Row row; Options options; std::optional<QByteArray> expected; };
    // Addresses are coded differently by each protocol. Id 3 adds 0x20 and keeps one byte, so 1
    // gives 0x21 and 0xEC wraps to 0x0C. Id 9 adds 0x30, so 1 gives the digit 1 and 0xF0 wraps to
    // a space. Id 8 writes two decimal digits, padding 1 to 01 and cutting 123 to 12. For id 3
    // with checksum choice 1, the checksum is the XOR of the five header bytes: FF, 21, 20, 2E and
    // 02 give D2. An escaped checksum is 0x10 followed by its inverted bits, so 0x10 goes out as
    // 10 EF.
    const Case cases[] = {
        {1, init, optionsWith(1, 0), bytes({0xFF, 0x01, 0xA1, 0xA8, 0xFF, 0xFF})},
        {1, weight, optionsWith(1, 0), bytes({0xFF, 0x01, 0xC3, 0xE3, 0xFF, 0xFF})},
        {1, weight, optionsWith(1), bytes({0xFF, 0x01, 0xC3, 0xFF, 0xFF})},
        {1, init, optionsWith(1, 1), bytes({0xFF, 0x01, 0xA1, 0xFF, 0xFF})},
        {3, weight, optionsWith(1, 0, 0), bytes({0xFF, 0x21, 0x20, 0x2E, 0x02, 0x10, 0xFC, 0x03})},
        {3, weight, optionsWith(1, 1, 0), bytes({0xFF, 0x21, 0x20, 0x2E, 0x02, 0xD2, 0x03})},
        {3, weight, optionsWith(1, std::nullopt, 0), bytes({0xFF, 0x21, 0x20, 0x2E, 0x02, 0x03})},
        // A checksum of 0x10 or 0xFF is sent escaped; the header never is.
        {3, weight, optionsWith(0xC3, 1, 0), bytes({0xFF, 0xE3, 0x20, 0x2E, 0x02, 0x10, 0xEF, 0x03})},
        {3, weight, optionsWith(0xEC, 1, 0), bytes({0xFF, 0x0C, 0x20, 0x2E, 0x02, 0x10, 0x00, 0x03})},
        {3, weight, optionsWith(1, 5, 0), bytes({0xFF, 0x21, 0x20, 0x2E, 0x02, 0x03})},
        {4, init, optionsWith(0x21), bytes({0x21})},
        {4, weight, optionsWith(0x21), std::nullopt},
        {5, weight, Options(), bytes({0x10})},
        {7, weight, Options(), QByteArray("{\"TargetID\":1}")},
        {8, weight, optionsWith(1), bytes({0x44, 0x30, 0x31, 0x4B, 0x47, 0x0D, 0x0A})},
        {8, weight, optionsWith(42), QByteArray("D42KG\r\n")},
        {8, weight, optionsWith(123), QByteArray("D12KG\r\n")},
        {9, weight, optionsWith(1), QByteArray("W1GX")},
        {9, weight, optionsWith(0xF0), bytes({'W', 0x20, 'G', 'X'})},
        {2, weight, optionsWith(1), std::nullopt},
        {6, weight, optionsWith(1), std::nullopt},
        {10, weight, optionsWith(1), std::nullopt},
        {10, init, optionsWith(1), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "id " << c.id << " row " << c.row);
        const auto &p = protocol(c.id);
        const auto row = c.row == init ? p.initRequestRow(c.options) : p.weightRequestRow(c.options);
        // Must stay fatal: it proves that c.expected holds a value whenever row does, which the
        // comparison below relies on. A mismatch therefore ends the test, and later cases do not
        // run.
        ASSERT_EQ(row.has_value(), c.expected.has_value());
        if (row) {
            EXPECT_EQ(row->toHex(' '), c.expected->toHex(' '));
        }
    }
}

TEST(ProtocolRows, missingAddressesFailWithTheirMessages)
{
    // Runs a call that has to throw DConnectionError and compares its message. A call that returns
    // is reported as a failure, and an exception of another type leaves the lambda and fails the
    // test as a whole.
    const auto expectMessage = [](auto call, const QString &message) {
        try {
            call();
            ADD_FAILURE() << "no failure";
        } catch (const DConnectionError &e) {
            EXPECT_EQ(e.message(), message);
        }
    };
    const QString adr = QString::fromUtf8("Параметр «Сетевой адрес устройства» должен быть заполнен!");
    const QString main = QString::fromUtf8("Параметр «Сетевой адрес компьютера» должен быть заполнен!");
    expectMessage([] { protocol(1).weightRequestRow(Options()); }, adr);
    expectMessage([] { protocol(1).initRequestRow(Options()); }, adr);
    // The computer address is given and the device address is not, so this pins which of the two
    // is reported. The next call has them the other way round. For id 3 the search needs the
    // computer address as well, because it is part of the pattern.
    expectMessage([] { protocol(3).weightRequestRow(optionsWith(std::nullopt, 0, 0)); }, adr);
    expectMessage([] { protocol(3).weightRequestRow(optionsWith(1)); }, main);
    expectMessage([] { protocol(3).indexOfCustomDataMask(optionsWith(1), true, bytes({0xFF})); }, main);
    expectMessage([] { protocol(4).initRequestRow(Options()); }, adr);
    expectMessage([] { protocol(8).weightRequestRow(Options()); }, adr);
    expectMessage([] { protocol(9).weightRequestRow(Options()); }, adr);
    // Mode 2 without an address is a fault of the set-up, not of the line.
    EXPECT_THROW(protocol(10).indexOfCustomDataMask(Options(), true, QByteArray("x")), DeviceError);
}

// Where each protocol's own search puts the frame: the last place where the
// pattern matches, as a byte position.
TEST(ProtocolFrameSearch, lastPlaceWhereThePatternMatches)
{
    // A position of -1 stands for no match. Positions count bytes of read, from zero.
    struct Case { const char *label; int id; Options options; QByteArray read; qsizetype position; };
    Options mode2 = optionsWith(1);
    // A frame for address 1, which id 10 looks for as the byte 0x81. It is 17 bytes long: the
    // address byte, a space, a block of 13 characters and the line end. The block must be 11 to 16
    // characters for the pattern to match.
    const QByteArray m2frame = QByteArray("\x81 ", 2) + QByteArray("  1234.5  B  \r\n");
    // For id 1, without a checksum, four bytes stand between 0xC3 and the closing FF FF, and with
    // one there are five. In the overlapping case the match at byte 1 takes 01 02 03 FF as its
    // four bytes. Id 3 fixes the computer address but accepts any device address. Id 6 ignores
    // case and allows at most eight characters of number, so eleven digits do not match. In its
    // first case the frame at 0 is 11 characters plus a line end, which puts the last whole frame
    // at 13.
    const Case cases[] = {
        {"tenso with crc", 1, optionsWith(1, 0), bytes({0xFF, 0x01, 0xC3, 0x56, 0x34, 0x12, 0x83, 0x11, 0xFF, 0xFF}), 2},
        {"tenso no crc", 1, optionsWith(1), bytes({0x00, 0xFF, 0x01, 0xC3, 0x56, 0x34, 0x12, 0x83, 0xFF, 0xFF}), 3},
        {"tenso 0xFF sent as FF FE", 1, optionsWith(1), bytes({0xFF, 0x01, 0xC3, 0x56, 0x34, 0x12, 0xFF, 0xFE, 0xFF, 0xFF}), 2},
        {"tenso two frames", 1, optionsWith(1),
         bytes({0xC3, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xC3, 0x02, 0x00, 0x00, 0x00, 0xFF, 0xFF}), 7},
        // Overlapping matches: the pattern matches at byte 0 and again at byte 1, inside the first match.
        {"tenso overlapping", 1, optionsWith(1), bytes({0xC3, 0xC3, 0x01, 0x02, 0x03, 0xFF, 0xFF, 0xFF}), 1},
        {"tenso incomplete", 1, optionsWith(1), bytes({0xFF, 0x01, 0xC3, 0x56, 0x34}), -1},
        {"metrabus", 3, optionsWith(1, 0, 0), bytes({0x55, 0xFF, 0x20, 0x21, 0x2E, 0x02, 0x00, 0x01, 0x02, 0x9A, 0x03}), 1},
        {"metrabus other computer", 3, optionsWith(1, 0, 1), bytes({0xFF, 0x20, 0x21, 0x2E, 0x02, 0x00, 0x01, 0x02, 0x9A, 0x03}), -1},
        {"mode 1", 6, Options(), QByteArray("ww001.000kg\r\nww012.345kg\r\nww0"), 13},
        {"mode 1 upper case and comma", 6, Options(), QByteArray("xxWN012,345KG"), 2},
        {"mode 1 overlapping prefix", 6, Options(), QByteArray("www1kg"), 1},
        {"mode 1 nothing", 6, Options(), QByteArray("ww12345678901kg"), -1},
        {"mode 2", 10, mode2, QByteArray("junk") + m2frame + m2frame.left(6), 4},
        {"mode 2 two frames", 10, mode2, m2frame + m2frame, m2frame.size()},
        {"mode 2 CR inside is no frame", 10, mode2, QByteArray("\x81 12\r4.5  B  \r\n"), -1},
        {"mode 2 other address", 10, optionsWith(2), m2frame, -1},
        {"default search", 7, Options(), QByteArray("anything"), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const MaskSearch r = protocol(c.id).indexOfCustomDataMask(c.options, true, c.read);
        EXPECT_EQ(r.position, c.position);
        // A search that misses carries the text of its pattern, and one that hits carries no
        // description.
        EXPECT_EQ(r.description.has_value(), c.position == -1 && c.id != 7);
    }
}

// An empty read matches none of these patterns, so each search misses and hands back its
// description. The text is compared exactly, including the RegExp wrapper.
TEST(ProtocolFrameSearch, descriptionsNameTheExpression)
{
    // Bytes are written here as x and two hex digits, three characters each. So .{15} is five
    // bytes, and .{12}xFFxFE is four bytes followed by a last one of 0xFF sent as FF FE.
    EXPECT_EQ(protocol(1).indexOfCustomDataMask(optionsWith(1, 0), true, {}).description,
              QStringLiteral("RegExp(r'xC3(.{15}|.{12}xFFxFE)xFFxFF')"));
    // Without the checksum there is one byte less, so both counts drop by three characters.
    EXPECT_EQ(protocol(1).indexOfCustomDataMask(optionsWith(1), true, {}).description,
              QStringLiteral("RegExp(r'xC3(.{12}|.{9}xFFxFE)xFFxFF')"));
    // The computer address 0 appears as x20, while x.{2} leaves the device address open. The group
    // after x02 takes an escaped pair as a unit.
    EXPECT_EQ(protocol(3).indexOfCustomDataMask(optionsWith(1, 0, 0), true, {}).description,
              QStringLiteral("RegExp(r'xFFx20x.{2}x2Ex02(x10x00|x10xFC|x10xEF|.).+x03')"));
    EXPECT_EQ(protocol(6).indexOfCustomDataMask(Options(), true, {}).description,
              QStringLiteral("RegExp(r'(ww|wn)([0-9\\,\\.\\s]{1,8})(kg|lb)')"));
    // The address byte stands in the text as the raw character 0x81, whereas the space and line
    // end are spelled as escapes.
    EXPECT_EQ(protocol(10).indexOfCustomDataMask(optionsWith(1), true, {}).description,
              QStringLiteral("RegExp(r'") + QChar(0x81) + QStringLiteral("\\s(.{11,16})\\r\\n')"));
}

// A mask has one entry per byte of the frame. An entry with a value must match exactly, and an
// empty one accepts any byte.
TEST(ProtocolFrameSearch, dataMasks)
{
    const auto mask = [](int id, const Options &o) { return protocol(id).weightDataMask(o); };
    const auto cas = mask(4, Options());
    ASSERT_TRUE(cas);
    // The mask covers a whole 22-byte frame such as the first sample below: nine bytes of prefix,
    // the number from position 9, a space at 17, then kg and the line end. That is why entry 9 is
    // open while 2, 17 and 21 are fixed.
    ASSERT_EQ(cas->size(), 22);
    EXPECT_EQ((*cas)[2], UByte(','));
    EXPECT_EQ((*cas)[17], UByte(' '));
    EXPECT_EQ((*cas)[21], UByte('\n'));
    EXPECT_FALSE((*cas)[9]);

    Options ci = optionsWith(1);
    // Pairs of the format choice and the length of its mask. Format 1, for example, is an
    // eight-character number plus a line end, so 10. With no format chosen the mask still exists
    // and has a single entry.
    const std::pair<std::optional<int>, int> formats[] = {{0, 22}, {1, 10}, {2, 18}, {std::nullopt, 1}};
    for (const auto &[format, length] : formats) {
        ci.advancedOptions = choices({format});
        EXPECT_EQ(mask(8, ci)->size(), length);
    }
    ci.advancedOptions.reset();
    EXPECT_EQ(mask(8, ci)->size(), 1);   // missing options read as empty
    // Id 5 gives a mask with no entries, which is not the same as the ids below that give no mask.
    EXPECT_TRUE(mask(5, Options())->isEmpty());
    for (int id : {1, 2, 3, 6, 7, 9, 10})
        EXPECT_FALSE(mask(id, optionsWith(1))) << id;

    // The pattern fits at 0 and at 3, and the later place wins. A mask longer than the data gives
    // -1, and an empty one matches at the very end, hence 2 for two bytes.
    EXPECT_EQ(frame::lastFindMask(QByteArray("abcabc"), DataMask{UByte('a'), std::nullopt, UByte('c')}), 3);
    EXPECT_EQ(frame::lastFindMask(QByteArray("ab"), DataMask{UByte('a'), std::nullopt, UByte('c')}), -1);
    EXPECT_EQ(frame::lastFindMask(QByteArray("ab"), DataMask{}), 2);
}

// An empty weight means that parsing ends normally without a result. Frames that make parsing
// throw are in a table of their own further down.
struct ParseCase {
    const char *label;
    int id;
    Options options;
    QByteArray frame;
    std::optional<double> weight;
};

const QByteArray kCas1 = QByteArray("ST,GS,01,  1500.0 kg\r\n");
const QByteArray kCas2 = QByteArray("ST,GS,01,  -12.5  kg\r\n");

// Options for address 1 with one advanced choice, which id 8 reads as the layout of its frame.
Options ci(int format) { Options o = optionsWith(1); o.advancedOptions = choices({format}); return o; }
// Choices are told apart by their place in the list, so the order of result and correction
// matters. An empty choice still keeps its place.
Options nais(std::optional<int> result, std::optional<int> correction)
{
    Options o = optionsWith(1);
    o.advancedOptions = choices({result, correction});
    return o;
}
// One choice that may be left empty. Besides id 10 it also serves id 8, to stand for a list whose
// format was not chosen.
Options mode2(std::optional<int> stability)
{
    Options o = optionsWith(1);
    o.advancedOptions = choices({stability});
    return o;
}
// Puts address byte 0x81 and a space before the block and a line end after it, so the cases spell
// out only the number, the stability mark and the letter.
QByteArray m2(const char *block) { return QByteArray("\x81 ", 2) + QByteArray(block) + QByteArray("\r\n"); }

// Parsing takes the last usable frame from the bytes, so several cases add a second frame, leading
// garbage or a cut-off tail.
TEST(ProtocolParse, framesGiveTheirWeights)
{
    // Id 1 reads packed decimal digits, low byte first: 56 34 12 is 123456, and status 0x83 sets
    // the minus by bit 7 and three decimals by its low bits, giving -123.456. Id 3 undoes the
    // escapes first, so 10 00 05 becomes FF 05. Id 9 reads a little-endian float: 00 00 C8 42 is
    // 100, to which correction 2 adds 10 and correction 0 adds 1000. Its result choice 0 turns
    // 123.2 into 124, so it is not rounding to the nearest unit. Id 2 reverses the text before the
    // last equals sign: 543.21 becomes 12.345.
    const ParseCase cases[] = {
        {"tenso negative", 1, optionsWith(1), bytes({0xC3, 0x56, 0x34, 0x12, 0x83, 0xFF, 0xFF}), -123.456},
        {"tenso whole units", 1, optionsWith(1), bytes({0xC3, 0x56, 0x34, 0x12, 0x00, 0xFF, 0xFF}), 123456.0},
        {"tenso one decimal", 1, optionsWith(1), bytes({0xC3, 0x50, 0x12, 0x00, 0x01}), 125.0},
        {"tenso nibbles above 9 count", 1, optionsWith(1), bytes({0xC3, 0x0A, 0x00, 0x00, 0x00}), 10.0},
        // Bits 3 to 6 of the status say other things: the decimals are bits 0 to 2 alone.
        {"tenso status bits 3-6 set, two decimals", 1, optionsWith(1), bytes({0xC3, 0x56, 0x34, 0x12, 0x7A, 0xFF, 0xFF}),
         1234.56},
        {"tenso status bits 3-6 set, no decimals", 1, optionsWith(1), bytes({0xC3, 0x56, 0x34, 0x12, 0x78, 0xFF, 0xFF}),
         123456.0},
        {"tenso status bit 4 set, negative, three decimals", 1, optionsWith(1),
         bytes({0xC3, 0x56, 0x34, 0x12, 0x93, 0xFF, 0xFF}), -123.456},
        {"metrabus", 3, optionsWith(1, 0, 0), bytes({0xFF, 0x20, 0x21, 0x2E, 0x02, 0x00, 0x01, 0x02, 0x9A, 0x03}), 2580.0},
        {"metrabus stuffed data", 3, optionsWith(1, 0, 0),
         bytes({0xFF, 0x20, 0x21, 0x2E, 0x02, 0x00, 0x10, 0x00, 0x05, 0xCC, 0x03}), (255 * 256 + 5) * 10.0},
        {"metrabus stuffed 03", 3, optionsWith(1, 0, 0),
         bytes({0xFF, 0x20, 0x21, 0x2E, 0x02, 0x00, 0x00, 0x10, 0xFC, 0xCC, 0x03}), 30.0},
        {"cas", 4, optionsWith(1), kCas1, 1500.0},
        {"cas second of two frames", 4, optionsWith(1), kCas1 + kCas2, -12.5},
        {"cas garbage around", 4, optionsWith(1), QByteArray("\x01zz") + kCas2 + QByteArray("ST,G"), -12.5},
        {"cas spaces only", 4, optionsWith(1), QByteArray("ST,GS,01,         kg\r\n"), std::nullopt},
        {"cas no frame", 4, optionsWith(1), QByteArray("ST,GS"), std::nullopt},
        {"ci format 1", 8, ci(1), QByteArray("   123.4\r\n"), 123.4},
        {"ci format 0", 8, ci(0), kCas1, 1500.0},
        {"ci format 2", 8, ci(2), QByteArray("ST,GS,  -250.5kg\r\n"), -250.5},
        {"ci no format", 8, mode2(std::nullopt), QByteArray("   123.4\r\n"), std::nullopt},
        {"ci no options list", 8, optionsWith(1), QByteArray("   123.4\r\n"), std::nullopt},
        {"6.43", 5, Options(), QByteArray("=0012,50\x00", 9), 12.5},
        {"6.43 minus dropped", 5, Options(), QByteArray("xx=-012.50S"), 12.5},
        {"6.43 last equals", 5, Options(), QByteArray("=0001.00S=0002.00S"), 2.0},
        {"6.43 no status", 5, Options(), QByteArray("=0012,50"), std::nullopt},
        {"6.43 no equals", 5, Options(), QByteArray("0012,50SS"), std::nullopt},
        {"nais correction", 9, nais(std::nullopt, 2), bytes({0x00, 0x00, 0xC8, 0x42}), 110.0},
        {"nais rounding", 9, nais(0, std::nullopt), bytes({0x66, 0x66, 0xF6, 0x42}), 124.0},
        {"nais plain", 9, nais(std::nullopt, std::nullopt), bytes({0x00, 0x00, 0xC8, 0x42}), 100.0},
        {"nais corrections add", 9, nais(std::nullopt, 0), bytes({0x00, 0x00, 0xC8, 0x42}), 1100.0},
        {"nais no options list", 9, optionsWith(1), bytes({0x00, 0x00, 0xC8, 0x42}), 100.0},
        {"vad", 7, Options(), QByteArray("{\"TargetID\":1,\"DinWeight\":1234.5,\"Stable\":1}"), 1234.5},
        {"vad last key", 7, Options(), QByteArray("{\"DinWeight\":1,}{\"DinWeight\": 2.5 ,}"), 2.5},
        {"vad no number", 7, Options(), QByteArray("{\"DinWeight\":\"x\",}"), std::nullopt},
        {"vad no key", 7, Options(), QByteArray("{\"Weight\":1,}"), std::nullopt},
        {"mode 0", 2, Options(), QByteArray("00.0021=00.0021="), 1200.0},
        {"mode 0 reversed", 2, Options(), QByteArray("543.21="), 12.345},
        {"mode 0 partial group", 2, Options(), QByteArray("0021=00.0031=00."), 1300.0},
        {"mode 0 comma", 2, Options(), QByteArray("5,21="), 12.5},
        {"mode 0 no equals", 2, Options(), QByteArray("00.0021"), std::nullopt},
        {"mode 1", 6, Options(), QByteArray("ww012.345kg"), 12.345},
        {"mode 1 case and comma", 6, Options(), QByteArray("WW012,345KG"), 12.345},
        {"mode 1 pounds", 6, Options(), QByteArray("ww010.000lb"), 10.0 / 2.2046},
        {"mode 1 net", 6, Options(), QByteArray("wn   1.5kg\r\nww"), 1.5},
        {"mode 2 stable gross", 10, mode2(std::nullopt), m2("  1234.5  B  "), 1234.5},
        {"mode 2 lower b", 10, mode2(std::nullopt), m2("  1234.5  b  "), 1234.5},
        {"mode 2 unstable refused", 10, mode2(std::nullopt), m2("  1234.5 ?B  "), std::nullopt},
        {"mode 2 unstable let through", 10, mode2(0), m2("  1234.5 ?B  "), 1234.5},
        {"mode 2 net refused", 10, mode2(0), m2("  1234.5  N  "), std::nullopt},
        {"mode 2 no options list", 10, optionsWith(1), m2("  12,5  B  "), 12.5},
        {"mode 2 no options list unstable", 10, optionsWith(1), m2("  12,5 ?B  "), std::nullopt},
        {"mode 2 not a number", 10, mode2(0), m2("  12a.5  B  "), std::nullopt},
    };
    for (const ParseCase &c : cases) {
        SCOPED_TRACE(c.label);
        const auto w = protocol(c.id).parseWeight(c.frame, c.options);
        // Guards the dereference of c.weight below, and tells a missing weight from a weight of
        // zero.
        ASSERT_EQ(w.has_value(), c.weight.has_value());
        if (w) {
            // Compares within a few units in the last place, since scaling by decimals or pounds
            // is not exact in binary.
            EXPECT_DOUBLE_EQ(*w, *c.weight);
        }
    }
}

// Pins the kind of failure, because FormatException and the kinds of DeviceError are separate
// outcomes. Similar input can end differently: id 8 with an unknown format fails with range but
// with no format gives no weight, and id 10 gives no weight for a bad number where id 8 throws
// FormatException.
TEST(ProtocolParse, unreadableFramesFailWithTheirKind)
{
    // The first kind stands for FormatException. The other two stand for the DeviceError kinds of
    // the same name.
    enum Kind { format, range, argument };
    struct Case { const char *label; int id; Options options; QByteArray frame; Kind kind; };
    const Case cases[] = {
        {"ci field not a number", 8, ci(1), QByteArray("   1-2.4\r\n"), format},
        {"ci too short", 8, ci(0), QByteArray("ST,GS,01,  15"), range},
        {"ci unknown format", 8, ci(3), QByteArray("   123.4\r\n"), range},
        {"6.43 not a number", 5, Options(), QByteArray("=.......S"), format},
        {"nais too short", 9, nais(std::nullopt, std::nullopt), bytes({0x00, 0xC8, 0x42}), range},
        {"vad no comma", 7, Options(), QByteArray("{\"DinWeight\":1234.5}"), range},
        {"metrabus too short", 3, optionsWith(1, 0, 0), bytes({0xFF, 0x20, 0x21, 0x2E, 0x02, 0x00, 0x10, 0x03}), range},
        {"metrabus no end", 3, optionsWith(1, 0, 0), bytes({0xFF, 0x20, 0x21}), range},
        {"tenso too short", 1, optionsWith(1), bytes({0xC3, 0x56}), range},
        {"mode 0 not a number", 2, Options(), QByteArray("a.1="), format},
        {"mode 1 not a number", 6, Options(), QByteArray("ww1 2kg"), format},
        {"mode 2 no end of block", 10, mode2(0), QByteArray("\x81   1234.5  B  ", 16), argument},
        {"mode 2 line end right after the address", 10, mode2(0), QByteArray("\x81\r\n  1234.5  B  \r\n"), range},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        try {
            (void)protocol(c.id).parseWeight(c.frame, c.options);
            ADD_FAILURE() << "no failure";
        } catch (const FormatException &) {
            EXPECT_EQ(c.kind, format);
        } catch (const DeviceError &e) {
            EXPECT_EQ(c.kind == range ? DeviceError::Kind::range : DeviceError::Kind::argument, e.kind());
            // Needed because the choice above treats every kind but range as argument. Without
            // this line, a case expecting format would pass on a DeviceError of kind argument.
            EXPECT_NE(c.kind, format);
        }
    }
    try {
        protocol(10).parseWeight(QByteArray("\x81 1234.5 B"), mode2(0));
    } catch (const DeviceError &e) {
        // The text is an English prefix for the kind followed by the protocol's own message, and
        // both parts are fixed here.
        EXPECT_EQ(e.toText(), QString::fromUtf8("Invalid argument(s): Не найден конец блока данных!"));
    }
}

} // namespace
} // namespace vm
