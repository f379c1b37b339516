/*
 * Pins the text form of BuildVersion and the texts of the exception types. A version is written as
 * three dotted numbers, a plus, the build number and, after a dash, a type; parse() must undo
 * toString() and throw a FormatException for anything incomplete. The expected strings contain the
 * current value of kAppBuildVersion, so they have to change along with it.
 */
#include "utils/build_version.h"
#include "utils/exceptions.h"
#include "utils/http_error.h"

#include <gtest/gtest.h>

namespace vm {
namespace {

TEST(BuildVersion, textFormsOfTheRunningBuild)
{
    EXPECT_EQ(kAppBuildVersion.toString(), QStringLiteral("0.10.24+124-b"));
    EXPECT_EQ(kAppBuildVersion.toStringWithoutAType(), QStringLiteral("0.10.24+124"));
    EXPECT_EQ(kAppBuildVersion.build, 124);
    EXPECT_EQ(BuildVersion::parse(kAppBuildVersion.toString()), kAppBuildVersion);
}

TEST(BuildVersion, parseReadsTheFourNumbersAndTheType)
{
    struct Case {
        const char *text;
        BuildVersion expected;
    };
    // Expected values list the type first, then the numbers in text order. Without a dash the type
    // is "a", but a dash with nothing after it gives an empty type. Only the first dash after the
    // build number separates, so "4-rc-2" has the type "rc-2".
    const Case cases[] = {
        {"1.2.3+4", {QStringLiteral("a"), 1, 2, 3, 4}},
        {"1.2.3+4-rc", {QStringLiteral("rc"), 1, 2, 3, 4}},
        {"0.10.21+121-b", {QStringLiteral("b"), 0, 10, 21, 121}},
        {"1.2.3+4-rc-2", {QStringLiteral("rc-2"), 1, 2, 3, 4}},
        {"1.2.3+4-", {QString(), 1, 2, 3, 4}},
        {"1.2.3+-4", {QStringLiteral("a"), 1, 2, 3, -4}},   // a leading dash is the build's sign
        {"10.0.0+1234567", {QStringLiteral("a"), 10, 0, 0, 1234567}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(BuildVersion::parse(QString::fromLatin1(c.text)), c.expected) << c.text;
}

TEST(BuildVersion, malformedTextFailsWithAnEmptyFormatException)
{
    // Covers missing, misplaced, empty and non-numeric parts. The last text has the right shape,
    // but 99999999999 is above 2147483647, the largest 32-bit int, and must fail rather than wrap.
    for (const char *text : {"1.2.3", "1.2+3", "1+2.3", "", "a.2.3+4", "1.2.3+x", "1.2.3+4x-b", "1..3+4",
                             "1.2.3+99999999999"}) {
        // Caught by hand rather than with EXPECT_THROW, because the exception's contents are
        // checked too.
        try {
            BuildVersion::parse(QString::fromLatin1(text));
            ADD_FAILURE() << "parsed " << text;
        } catch (const FormatException &e) {
            EXPECT_TRUE(e.message().isEmpty()) << text;
            // With an empty message the text is the bare type name, without the colon that appears
            // when there is a message.
            EXPECT_STREQ(e.what(), "FormatException");
        }
    }
}

TEST(BuildVersion, equalityTakesEveryField)
{
    const BuildVersion v{QStringLiteral("b"), 0, 10, 24, 124};
    EXPECT_EQ(v, kAppBuildVersion);
    // Each value differs from v in one field only, so a comparison that skipped that field would
    // be noticed.
    for (BuildVersion other : {BuildVersion{QStringLiteral("a"), 0, 10, 24, 124}, BuildVersion{QStringLiteral("b"), 0, 10, 24, 125},
                               BuildVersion{QStringLiteral("b"), 0, 10, 23, 124}, BuildVersion{QStringLiteral("b"), 1, 10, 24, 124}})
        EXPECT_NE(other, v) << other.toString().toStdString();
}

TEST(Exceptions, textForms)
{
    const ArgumentException onlyMessage(QStringLiteral("no hopper volume"));
    // Labels are printed even when their values are empty, so the text keeps one shape.
    EXPECT_EQ(onlyMessage.toString(),
              QStringLiteral("ArgumentException{message: argDescription: , argValue: , message: no hopper volume}"));
    EXPECT_TRUE(onlyMessage.argDescription().isEmpty());
    // The constructor takes the message first, but the text prints it last.
    const ArgumentException full(QStringLiteral("bad"), QStringLiteral("techId"), QStringLiteral("17"));
    EXPECT_EQ(full.toString(), QStringLiteral("ArgumentException{message: argDescription: techId, argValue: 17, message: bad}"));
    // what() carries the same text in UTF-8, so it must be decoded as UTF-8 to compare equal.
    EXPECT_EQ(QString::fromUtf8(full.what()), full.toString());
    // The failure text for the log is the exception's own text.
    EXPECT_EQ(errDescription(full), full.toString());
    EXPECT_EQ(errDescription(FormatException(QStringLiteral("Неверная дата"))),
              QStringLiteral("FormatException: Неверная дата"));
}

} // namespace
} // namespace vm
