// What the scale line and the options text may hold when they are damaged:
// the faults random input once found, each with its own case, and bounded,
// seeded random damage to valid frames and options texts that must end in a
// documented failure or a finite weight, never a crash or a hang.
#include "data/source/remote/network/rfid/response/data_response.h"
#include "device_connection/controller/weigher_device_controller.h"
#include "device_connection/errors.h"
#include "device_connection/options/options.h"
#include "device_connection/protocol/frame_text.h"
#include "device_connection/protocol/weigher_protocol.h"
#include "device_test_util.h"
#include "fake_connecter.h"
#include "fake_time.h"
#include "fuzz.h"
#include "indicator/indicator_frames.h"
#include "utils/exceptions.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <cmath>

namespace vm::test {
namespace {

using namespace std::chrono_literals;

const WeigherRDeviceProtocol &protocol(int id) { return *WeigherRDeviceProtocol::fromId(id); }

// ---- Options text ----

TEST(BadOptionsText, timesThatDoNotFitTheTimers_failTheParseAsRangeErrors)
{
    const char *texts[] = {
        R"({"responseTime":9223372036854776,"advancedOptions":""})",
        R"({"readTimerTime":9223372036854776,"advancedOptions":""})",
        R"({"responseTime":-9223372036854776,"advancedOptions":""})",
        R"({"responseTime":18446744073709551615,"advancedOptions":""})",
        R"({"readTimerTime":2147483648,"advancedOptions":""})",
        R"({"srcIndex":4294967296,"advancedOptions":""})",
    };
    for (const char *text : texts) {
        SCOPED_TRACE(text);
        try {
            (void)Options::parse(QString::fromLatin1(text));
            ADD_FAILURE() << "parsed";
        } catch (const DeviceError &e) {
            EXPECT_EQ(e.kind(), DeviceError::Kind::range);
        }
    }
    const Options longest = Options::parse(
        QStringLiteral(R"({"responseTime":2147483647,"readTimerTime":2147483647,"advancedOptions":""})"));
    EXPECT_EQ(longest.responseTime, 2147483647ms);
    EXPECT_EQ(longest.readTimerTime, 2147483647ms);
    // A read timer of 0 or less would spin the worker: it reads as the default.
    for (const char *timer : {"-2147483647", "0"}) {
        const Options spinning = Options::parse(
            QStringLiteral(R"({"readTimerTime":%1,"advancedOptions":""})").arg(QLatin1String(timer)));
        EXPECT_EQ(spinning.readTimerTime, Options().readTimerTime) << timer;
    }
}

// Found by the round trip of the random test: a blob text without a byte
// gave an empty blob, which the text form writes as no value.
TEST(BadOptionsText, blobTextWithoutAByte_isNoValueAndReadsBack)
{
    for (const char *v : {"", "abc", "1F"}) {
        SCOPED_TRACE(v);
        const AdvancedOption option = AdvancedOption::parse(QStringLiteral(R"({"t":3,"v":"%1"})").arg(QLatin1String(v)));
        EXPECT_TRUE(option.isEmpty());
        EXPECT_FALSE(option.blobValue());
        EXPECT_EQ(AdvancedOption::parse(option.toString()), option);
    }
    EXPECT_EQ(AdvancedOption::parse(QStringLiteral(R"({"t":3,"v":"x01xFF"})")).blobValue(), QByteArray("\x01\xFF", 2));
}

// ---- Weights that are no numbers ----

TEST(BadFrames, weightThatIsNoFiniteNumber_isAParseFailure)
{
    Options naisOptions = optionsWith(1);
    naisOptions.advancedOptions = choices({std::nullopt, std::nullopt});
    struct Case {
        const char *label;
        int id;
        QByteArray frame;
        Options options;
    };
    const Case cases[] = {
        {"Nais NaN", 9, bytes({0x00, 0x00, 0xC0, 0x7F}), naisOptions},
        {"Nais infinity", 9, bytes({0x00, 0x00, 0x80, 0x7F}), naisOptions},
        {"ASCII mode 0 NaN", 2, QByteArray("NaN="), Options()},
        {"ASCII mode 0 infinity", 2, QByteArray("ytinifnI="), Options()},
        {"VAD 1e999", 7, QByteArray(R"({"DinWeight":1e999,"Stable":1})"), Options()},
        {"VAD -1e999", 7, QByteArray(R"({"DinWeight":-1e999,"Stable":1})"), Options()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_FALSE(protocol(c.id).parseWeight(c.frame, c.options).has_value());
    }

    // Through the read timer of a stream protocol: the failure of the tick,
    // never a weight for the store.
    FakeClock clock;
    FakeTimerFactory timers(&clock);
    auto line = std::make_shared<FakeConnecter>();
    auto device = WeigherRDeviceController::fromType(timers);
    device->setConnecter(line);
    device->setProtocol(&protocol(2));
    device->setOptions(Options());
    line->feed("NaN=");
    timers.advanceMs(0);   // the first tick, which reads the frame
    EXPECT_FALSE(device->lastWeight());
    ASSERT_TRUE(device->lastException());
    EXPECT_TRUE(failureText(device->lastException()).contains(QString::fromUtf8("Сбой парсинга"))) << qPrintable(
        failureText(device->lastException()));
}

// A frame read whole whose weight lies beyond the scale's range, either way
// of zero, is refused with its reason; the bound itself is a weight. Through
// the read timer of a stream protocol, as the weighing worker reads it.
TEST(BadFrames, weightBeyondTheScalesRange_isRefusedWithItsReasonAndLeavesNoWeight)
{
    struct Case {
        const char *shown;
        std::optional<double> weight;   // none: refused
    };
    const Case cases[] = {
        {"99999999999", std::nullopt}, {"1000000.5", std::nullopt}, {"-1000001", std::nullopt},
        {"1000000", 1000000.0},        {"-1000000", -1000000.0},   {"25340", 25340.0},
    };
    FakeClock clock;
    FakeTimerFactory timers(&clock);
    auto line = std::make_shared<FakeConnecter>();
    auto device = WeigherRDeviceController::fromType(timers);
    device->setConnecter(line);
    device->setProtocol(&protocol(2));
    Options options;
    options.readTimerTime = 100ms;
    device->setOptions(options);
    timers.advanceMs(0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown);
        // The display text, reversed, then "=".
        QByteArray frame(c.shown);
        std::reverse(frame.begin(), frame.end());
        line->feed(frame + '=');
        timers.advanceMs(100);
        EXPECT_EQ(device->lastWeight(), c.weight);
        if (c.weight) {
            EXPECT_FALSE(device->lastException());
            continue;
        }
        ASSERT_TRUE(device->lastException());
        try {
            std::rethrow_exception(device->lastException());
        } catch (const WeightOutOfRange &refused) {
            EXPECT_EQ(refused.message(), QString::fromUtf8("Вес с весов не принят: %1 вне диапазона весов (от −1000000 "
                                                           "до 1000000). Проверьте индикатор и линию связи.")
                                             .arg(QString::fromLatin1(c.shown).replace(u'-', QChar(0x2212))));
        } catch (...) {
            ADD_FAILURE() << qPrintable(failureText(device->lastException()));
        }
    }
}

// ---- The frame search ----

// One frame followed by a long run of bytes that hold none: the search grows
// with the bytes read, not with their square.
TEST(BadFrames, longJunkAfterAFrame_isSearchedInLinearTime)
{
    // 200,000 bytes: a square-time search takes about a minute on them, a
    // linear one well under a second (a few seconds under the sanitizers).
    const QByteArray junk = QByteArray("0123456789").repeated(20000);
    for (int id : {1, 3, 6, 10}) {
        SCOPED_TRACE(id);
        IndicatorSetup setup;
        setup.protocolId = id;
        setup.weight = 1234.5;
        setup.srcIndex = id == 1 ? std::optional(0) : std::nullopt;
        Options options = optionsWith(1, setup.srcIndex, 0);
        options.advancedOptions = choices({0});
        const QByteArray frame = indicator_frames::weightFrame(setup);
        const qsizetype inFrame = protocol(id).indexOfCustomDataMask(options, true, frame).position;
        ASSERT_GE(inFrame, 0);
        QElapsedTimer took;
        took.start();
        const MaskSearch found = protocol(id).indexOfCustomDataMask(options, true, frame + junk);
        EXPECT_EQ(found.position, inFrame);
        EXPECT_LT(took.elapsed(), 20000) << "quadratic search";
    }
}

// ---- Random damage ----

// The controller's read, as the read timer and the request cycle run it:
// find the frame, then parse from it. Either a finite weight, none, or one of
// the failures the controller knows.
void readLikeTheController(const WeigherRDeviceProtocol &p, const Options &options, const QByteArray &bytes)
{
    try {
        const DataMask mask = p.weightDataMask(options).value_or(DataMask());
        const qsizetype position =
            mask.isEmpty() ? p.indexOfCustomDataMask(options, true, bytes).position : frame::lastFindMask(bytes, mask);
        if (position >= 0 && bytes.size() - position >= 2) {
            const std::optional<double> weight = p.parseWeight(bytes.mid(position), options);
            if (weight && !std::isfinite(*weight))
                ADD_FAILURE() << "a weight that is no finite number";
        }
    } catch (const DConnectionError &) {
    } catch (const FormatException &) {
    } catch (const DeviceError &) {
    }
    try {
        const std::optional<double> weight = p.parseWeight(bytes, options);
        if (weight && !std::isfinite(*weight))
            ADD_FAILURE() << "a weight that is no finite number";
    } catch (const DConnectionError &) {
    } catch (const FormatException &) {
    } catch (const DeviceError &) {
    }
}

TEST(BadFrames, randomDamageToFramesOfEveryProtocol_endsInAWeightOrADocumentedFailure)
{
    for (int id = 1; id <= 10; ++id) {
        SCOPED_TRACE(id);
        QList<QByteArray> frames;
        std::vector<Options> optionSets;
        for (const double weight : {0.0, 123.45, -250.5, 25340.0, 99999.0}) {
            for (int format : {0, 1, 2}) {
                IndicatorSetup setup;
                setup.protocolId = id;
                setup.weight = weight;
                setup.srcIndex = id == 1 || id == 3 ? std::optional(format % 2) : std::nullopt;
                setup.ci200aFormat = format;
                frames.append(indicator_frames::weightFrame(setup));
                frames.append(indicator_frames::garbage(setup) + indicator_frames::weightFrame(setup));
                Options options = optionsWith(1, setup.srcIndex, 0);
                options.advancedOptions = choices({format, format});
                optionSets.push_back(options);
            }
        }
        optionSets.push_back(Options());
        Mutator mutator(0xF4A3E + id, frames);
        int round = 0;
        fuzzCases(mutator, 10000, [&](const QByteArray &bytes) {
            readLikeTheController(protocol(id), optionSets[std::size_t(round++) % optionSets.size()], bytes);
        });
    }
}

TEST(BadOptionsText, randomDamageToOptionsTexts_endsInOptionsOrADocumentedFailure)
{
    QList<QByteArray> texts = {
        R"({"adr":"0A","mainAdr":null,"responseTime":100,"readTimerTime":1000,"srcIndex":null,"advancedOptions":""})",
        R"({"responseTime":9223372036854776,"advancedOptions":""})",
    };
    for (int id = 1; id <= 10; ++id) {
        Options options = optionsWith(0x21, 1, 0x0F);
        options.responseTime = 250ms;
        QList<AdvancedOption> advanced;
        for (int kind = 0; kind <= 4; ++kind) {
            AdvancedOption option = AdvancedOption::fromType(AdvancedOptionTypes(kind));
            option.setFromString(QStringLiteral("x1F"));
            advanced.append(option);
        }
        advanced[2].setString(QStringLiteral("текст, с запятой & знаками=%"));
        advanced[3].setBlob(QByteArray("\x01\xFF\x10", 3));
        advanced[4].setChoice(id % 3);
        options.advancedOptions = advanced;
        texts.append(options.toString().toUtf8());
    }
    Mutator mutator(0x0B7105, texts);
    fuzzCases(mutator, 60000, [](const QByteArray &text) {
        try {
            const Options o = Options::parse(QString::fromUtf8(text));
            if (o.responseTime > 2147483647ms || o.readTimerTime > 2147483647ms)
                ADD_FAILURE() << "a time the timers cannot hold";
            // What is read is what the text form writes back.
            if (!(Options::parse(o.toString()) == o))
                ADD_FAILURE() << "read back differently: " << o.toString().toStdString();
        } catch (const FormatException &) {
        } catch (const DeviceError &) {
        }
    });
}

// ---- RFID answers ----

// Nesting is refused before anything recursive (the copy of the value, its
// debug text) meets it, as a malformed answer.
TEST(BadRfidAnswer, deeplyNestedAnswer_isAMalformedAnswer)
{
    const QByteArray deep = QByteArray(20000, '[') + QByteArray(20000, ']');
    const QByteArray justTooDeep = R"({"id":1,"dtime":"t","x":)" + QByteArray(kMaxRfidAnswerDepth, '[')
                                   + QByteArray(kMaxRfidAnswerDepth, ']') + "}";
    for (const QByteArray &answer : {deep, justTooDeep}) {
        RfidAnswerTrail trail;
        try {
            (void)readRfidAnswer(answer, trail);
            ADD_FAILURE() << "read";
        } catch (const FormatException &e) {
            EXPECT_TRUE(e.message().startsWith(QString::fromUtf8("Ответ считывателя RFID не является JSON")));
        }
        EXPECT_FALSE(trail.json);
        EXPECT_TRUE(rfidDebugRecordText(trail).contains(QStringLiteral(":: JSON= null")));
    }
    const QByteArray deepEnough = R"({"id":1,"dtime":"t","x":)" + QByteArray(kMaxRfidAnswerDepth - 1, '[')
                                  + QByteArray(kMaxRfidAnswerDepth - 1, ']') + "}";
    RfidAnswerTrail trail;
    EXPECT_EQ(readRfidAnswer(deepEnough, trail).id, 1);
    // Brackets inside texts do not count.
    EXPECT_EQ(readRfidAnswer(R"({"id":2,"dtime":")" + QByteArray(100, '[') + R"("})", trail).id, 2);
}

TEST(BadRfidAnswer, randomDamageToAnswers_endsInAReadOrAMalformedAnswer)
{
    const QList<QByteArray> answers = {
        R"({"id":5,"dtime":"2024-03-05 14:07:09","weight":25340,"driver_code":"0042","driver_fio":"Иванов И. И.",)"
        R"("car_ext_id":71,"car_reg_no":"А123ВС","trailer_ext_id":72,"trailer_reg_no":"ВС1234"})",
        R"({"id":5,"dtime":"x","driver_code":null})",
        R"({"id":9223372036854775807,"dtime":"","weight":-1,"car_ext_id":null,"l":[1,{"a":[]}]})",
    };
    Mutator mutator(0x4F1D, answers);
    fuzzCases(mutator, 100000, [](const QByteArray &answer) {
        RfidAnswerTrail trail;
        try {
            (void)readRfidAnswer(answer, trail);
        } catch (const FormatException &) {
        }
        (void)rfidDebugRecordText(trail);
    });
}

} // namespace
} // namespace vm::test
