/*
 * Pins the checksum functions to known sums and the protocol registry to its fixed content. The
 * registry tests check the list itself, then the lookups by id and by old index, and then the two
 * conversions that turn another protocol's options, or old settings, into a protocol's own. Ids,
 * order and names are compared literally, so changing a registry entry means changing these tests
 * too.
 */
#include "device_connection/protocol/crc8.h"
#include "device_connection/protocol/weigher_protocol.h"
#include "device_test_util.h"
#include "domain/model/settings/weighing_settings_model.h"

#include <gtest/gtest.h>

namespace vm {
namespace {

using test::bytes;

TEST(Crc8, goldenValues)
{
    // The sums are held as int and the computed byte is read as quint8, because a plain char may
    // be signed and 0xD2 would then compare as a negative number. As a worked case, the XOR of FF,
    // 21, 20, 2E and 02 runs DE, FE, D0, D2.
    struct Case { const Crc8 *crc; QByteArray input; int expected; };
    const Case cases[] = {
        {&CRC::crc8_XOR(), QByteArray(), 0x00},
        {&CRC::crc8_XOR(), bytes({0xFF, 0x21, 0x20, 0x2E, 0x02}), 0xD2},
        {&CRC::crc8_XOR(), QByteArray("123456789"), 0x31},
        {&CRC::crc8_X8_X5_X4_X0(), QByteArray("123456789"), 0xA1},
        {&CRC::crc8_X8_X5_X4_X0(), bytes({0x01}), 0x5E},
        {&CRC::crc8_X8_X5_X4_X0(), bytes({0x02}), 0xBC},
        {&CRC::crc8_X8_X5_X4_X0(), bytes({0xFF}), 0x35},
        {&CRC::crc8_X8_X5_X4_X0(), bytes({0xFF, 0x21, 0x20, 0x2E, 0x02}), 0x03},
        {&CRC::crc8_px_101101001b_x69(), QByteArray("123456789"), 0xE7},
        {&CRC::crc8_px_101101001b_x69(), QByteArray("abc"), 0xFD},
        {&CRC::crc8_px_101101001b_x69(), bytes({0x01, 0xA1}), 0xA8},
        {&CRC::crc8_px_101101001b_x69(), bytes({0x01, 0xC3}), 0xE3},
        {&CRC::crc8_px_101101001b_x69(), QByteArray(), 0x00},
    };
    for (const Case &c : cases) {
        // Copy taken before the call, so that the last check of the loop can tell whether
        // compute() changed its input.
        const QByteArray before = c.input;
        const QByteArray sum = c.crc->compute(c.input);
        ASSERT_EQ(sum.size(), 1);
        EXPECT_EQ(quint8(sum[0]), c.expected) << c.input.toHex().constData();
        EXPECT_EQ(c.input, before);
    }
}

TEST(ProtocolRegistry, holdsTheTenProtocolsInOrder)
{
    const auto all = WeigherRDeviceProtocol::implements();
    // Fatal, since the loop below indexes ten entries.
    ASSERT_EQ(all.size(), 10);
    const char *names[] = {"Tenso-M", "ASCII streaming mode: [0.000=..]", "Metrabus", "Cas", "6.43",
                           "ASCII streaming mode: [ww000.000kg..]", "VAD", "CI-200A", "Nais",
                           "ASCII streaming mode: МИКРОСИМ"};
    // Indexed like the names: ids 2, 4, 6 and 10 have subtype index 1, the others 0.
    const int subTypes[] = {0, 1, 0, 1, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(all[i]->info().id, i + 1);
        EXPECT_EQ(all[i]->info().version, 0);
        EXPECT_EQ(all[i]->info().subType.index(), subTypes[i]);
        EXPECT_EQ(all[i]->protocolInfo().name, QString::fromUtf8(names[i]));
        EXPECT_EQ(all[i]->textValues().nameEn, QString::fromUtf8(names[i]));
        EXPECT_EQ(all[i]->hasInitAnswer(), i == 0);
    }
    EXPECT_EQ(all[6]->textValues().nameRu, QString::fromUtf8("ВАД"));
    EXPECT_EQ(all[2]->protocolInfo().crcNames, (QStringList{QStringLiteral("CRC-8-Dallas/Maxim"), QStringLiteral("CRC XOR")}));
    // The position is one less than the id, so all[7] is id 8. The end-to-end fixture pads its
    // list of options up to these counts.
    EXPECT_EQ(all[7]->protocolInfo().advancedOptions.count(), 1);
    EXPECT_EQ(all[8]->protocolInfo().advancedOptions.count(), 2);
    EXPECT_EQ(all[9]->protocolInfo().advancedOptions.count(), 1);
    EXPECT_EQ(all[0]->protocolInfo().advancedOptions.count(), 0);
    // A new configuration's protocol, named by the settings without this library, is the first.
    EXPECT_EQ(all[0]->info().id, kDefaultWeigherProtocolId);
    // The info text carries the subtype in its middle figure and leaves out the id: id 3 with
    // subtype 0 gives 0_0_0, id 4 with subtype 1 gives 0_1_0.
    EXPECT_EQ(all[2]->toString(), QStringLiteral("{\"protocol\": \"WeigherRDeviceProtocol\": {\"info\": \"0_0_0\"}}"));
    EXPECT_EQ(all[3]->info().toString(), QStringLiteral("0_1_0"));
}

TEST(ProtocolRegistry, lookupByIdAndOldIndex)
{
    EXPECT_EQ(WeigherRDeviceProtocol::fromId(3)->protocolInfo().name, QStringLiteral("Metrabus"));
    EXPECT_EQ(WeigherRDeviceProtocol::fromId(3, 0)->protocolInfo().name, QStringLiteral("Metrabus"));
    // The second argument must match as well: id 3 exists, yet with 1 the result is null, the same
    // as for an unknown id.
    EXPECT_EQ(WeigherRDeviceProtocol::fromId(3, 1), nullptr);
    EXPECT_EQ(WeigherRDeviceProtocol::fromId(11), nullptr);
    // Old indexes follow an order of their own: index 1 is id 5 and index 3 is id 9. Ids 8 and 10
    // have no old index, so index 8 gives null.
    const int ids[] = {1, 5, 3, 9, 2, 6, 4, 7};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(WeigherRDeviceProtocol::fromOldIndex(i)->info().id, ids[i]);
    EXPECT_EQ(WeigherRDeviceProtocol::fromOldIndex(8), nullptr);
    EXPECT_EQ(WeigherRDeviceProtocol::fromOldIndex(-1), nullptr);
}

TEST(ProtocolRegistry, fromOtherOptionsKeepsWhatTheProtocolUses)
{
    // Address 5, source index 1 and main address 0, in the helper's order. The zero is a value
    // that is set, so an empty mainAdr below means it was dropped.
    Options metrabus = test::optionsWith(5, 1, 0);
    metrabus.responseTime = std::chrono::milliseconds(250);
    metrabus.readTimerTime = std::chrono::milliseconds(700);
    metrabus.advancedOptions = test::choices({1});

    const Options tenso = WeigherRDeviceProtocol::fromId(1)->fromOtherOptions(metrabus);
    EXPECT_EQ(tenso.adr, UByte(5));
    EXPECT_FALSE(tenso.mainAdr);
    const Options vad = WeigherRDeviceProtocol::fromId(7)->fromOtherOptions(metrabus);
    EXPECT_FALSE(vad.adr);
    EXPECT_FALSE(vad.mainAdr);
    for (const Options &o : {tenso, vad}) {
        EXPECT_EQ(o.responseTime, std::chrono::milliseconds(250));
        EXPECT_EQ(o.readTimerTime, std::chrono::milliseconds(700));
        EXPECT_FALSE(o.srcIndex);
        EXPECT_FALSE(o.advancedOptions);
    }
}

TEST(ProtocolRegistry, fromOldOptionsPerProtocol)
{
    // For id 3, a decides the source index, true giving 0 and false 1, and unset flags leave it
    // empty. For id 1 the pair true, false gives 0 and the pair false, true leaves it empty. For
    // the other ids listed it stays empty whatever the flags.
    struct Case { int id; std::optional<bool> a, b; std::optional<int> adr, mainAdr, src; };
    const Case cases[] = {
        {1, true, false, 7, std::nullopt, 0},         {1, false, true, 7, std::nullopt, std::nullopt},
        {3, true, true, 7, 2, 0},                      {3, false, true, 7, 2, 1},
        {3, std::nullopt, std::nullopt, 7, 2, std::nullopt},
        {4, true, true, 7, std::nullopt, std::nullopt}, {8, true, true, 7, std::nullopt, std::nullopt},
        {9, true, true, 7, std::nullopt, std::nullopt}, {10, true, true, 7, std::nullopt, std::nullopt},
        {2, true, true, std::nullopt, std::nullopt, std::nullopt}, {5, true, true, std::nullopt, std::nullopt, std::nullopt},
        {6, true, true, std::nullopt, std::nullopt, std::nullopt}, {7, true, true, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        // 263 is 256 + 7, so the address comes out as 7. The 2 is the main address, which id 3
        // alone keeps. With no time given the response time falls back to 100 ms.
        const Options o = WeigherRDeviceProtocol::fromId(c.id)->fromOldOptions(263, c.a, c.b, 2, std::nullopt);
        SCOPED_TRACE(c.id);
        EXPECT_EQ(o.adr.has_value(), c.adr.has_value());
        if (o.adr) {
            EXPECT_EQ(o.adr->value(), *c.adr);   // 263 cut to a byte
        }
        EXPECT_EQ(o.mainAdr.has_value(), c.mainAdr.has_value());
        EXPECT_EQ(o.srcIndex, c.src);
        EXPECT_EQ(o.responseTime, std::chrono::milliseconds(100));
        EXPECT_EQ(o.readTimerTime, std::chrono::milliseconds(500));
        EXPECT_FALSE(o.advancedOptions);
    }
    // The last argument is the old response time in milliseconds, and it replaces the 100 ms.
    const Options timed = WeigherRDeviceProtocol::fromId(5)->fromOldOptions(std::nullopt, {}, {}, {}, 320);
    EXPECT_EQ(timed.responseTime, std::chrono::milliseconds(320));
}

} // namespace
} // namespace vm
