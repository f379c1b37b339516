/*
 * Checks the writer and the reader of the settings YAML against each other. The first test fixes
 * the exact output of YamlEmitter, the second sends difficult texts through the emitter and back
 * through the yaml helpers, and the third fixes how the helpers tell texts, numbers, booleans and
 * nulls apart. The last point is why the emitter quotes its texts: an unquoted 123 would come back
 * as a number and not as a text.
 */
#include "data/repository/settings/yaml_emitter.h"
#include "data/repository/settings/yaml_values.h"

#include <gtest/gtest.h>

namespace vm::test {
namespace {

// The form depends on the content. Single quotes are the normal case and leave backslashes as they
// are; an apostrophe switches to double quotes; a line break leads to a block. Keys come out in
// the order of the calls, and key 0 is accepted twice, so uniqueness is up to the caller.
TEST(SettingsYamlEmitter, writesQuotedTextsPlainNumbersAndNestedMappings)
{
    YamlEmitter e;
    e.key(0).text(QStringLiteral("C:\\data\\base.sqlite"));
    e.key(1).text(QStringLiteral("it's"));
    e.key(2).text(QStringLiteral("say \"hi\" to C:\\x"));
    e.key(-1).integer(2);
    e.key(0).beginMap();
    e.key(QStringLiteral("id")).integer(7);
    e.key(QStringLiteral("login")).null();
    e.key(QStringLiteral("signAdmin")).boolean(true);
    e.endMap();
    e.key(3).text(QStringLiteral("two\nlines"));
    EXPECT_EQ(e.result(), QStringLiteral("0: 'C:\\data\\base.sqlite'\n"
                                         "1: \"it's\"\n"
                                         "2: 'say \"hi\" to C:\\x'\n"
                                         "-1: 2\n"
                                         "0: \n"
                                         "  id: 7\n"
                                         "  login: null\n"
                                         "  signAdmin: true\n"
                                         "3: |-\n"
                                         "  two\n"
                                         "  lines\n"));
    // With an apostrophe in the text, double quotes are used, and inside them both the quote and
    // the backslash need a backslash in front.
    EXPECT_EQ(YamlEmitter::quoted(QStringLiteral("it's \"x\" \\"), 0), QStringLiteral("\"it's \\\"x\\\" \\\\\""));
    // A text ending in one line break takes "|", which keeps that break on reading; "two\nlines"
    // above has none and takes "|-", which strips it.
    EXPECT_EQ(YamlEmitter::quoted(QStringLiteral("end\n"), 0), QStringLiteral("|\n  end"));
}

// Whatever a text holds, yaml-cpp reads back the same text, as a text.
TEST(SettingsYamlEmitter, everyTextReadsBackUnchanged)
{
    const QString texts[] = {
        QString(),
        QStringLiteral(" "),
        QStringLiteral("true"),
        QStringLiteral("123"),
        QStringLiteral("null"),
        QStringLiteral("~"),
        QStringLiteral("#comment"),
        QStringLiteral("a: b"),
        QStringLiteral("- item"),
        QStringLiteral("it's"),
        QStringLiteral("'quoted'"),
        QStringLiteral("\"dq\""),
        QStringLiteral("back\\slash\\"),
        QStringLiteral("mix ' \" \\ end"),
        QStringLiteral("{\"adr\":null,\"responseTime\":100}"),
        QString::fromUtf8("Весы №1 — ёж"),
        QStringLiteral("line\n"),
        QStringLiteral("5\n"),
        QStringLiteral("null\n"),
        QStringLiteral("line\nline2"),
        QStringLiteral("a\n\n"),
        QStringLiteral("\n"),
        QStringLiteral("\n\nafter blanks"),
        QStringLiteral("  indented first\nsecond"),
        QStringLiteral("tab\there"),
        QStringLiteral("cr\r\nlf"),
        QStringLiteral("bell\x07"),
        QStringLiteral("trailing  "),
        QStringLiteral("it's\nmulti 'line'"),
    };
    // Each text is written inside a nested mapping and at top level, because the indentation of a
    // block differs between the two.
    for (const QString &t : texts) {
        SCOPED_TRACE(t.toStdString());
        YamlEmitter e;
        e.key(5).beginMap();
        e.key(QStringLiteral("v")).text(t);
        e.endMap();
        e.key(6).text(t);
        const YAML::Node doc = yaml::parse(e.result());
        const auto top = yaml::intKeyed(doc);
        // Two keys exactly: a text that broke out of its quotes or block could show up as a
        // further key or swallow the second one.
        ASSERT_EQ(top.size(), 2u) << e.result().toStdString();
        EXPECT_EQ(yaml::text(top.at(6)), t) << e.result().toStdString();
        // The helper's result can be empty, and an empty result is not equal to an empty string,
        // so the first text checks that too.
        EXPECT_EQ(yaml::text(top.at(5)["v"]), t) << e.result().toStdString();
    }
}

// Quoting decides the type: plain 5 is an integer and no text, '5' is a text and no integer.
// Asking for the wrong type yields nothing and does not convert. A key without a value and an
// absent key both count as null; the document is const, so looking up the absent key adds nothing.
TEST(SettingsYamlValues, plainScalarsFollowTheCoreSchema)
{
    const YAML::Node doc = yaml::parse(QStringLiteral("a: 5\nb: '5'\nc: true\nd: null\ne: word\nf: 1.5\ng:\nh: -12\n"));
    EXPECT_EQ(yaml::integer(doc["a"]), 5);
    EXPECT_FALSE(yaml::text(doc["a"]));
    EXPECT_EQ(yaml::text(doc["b"]), QStringLiteral("5"));
    EXPECT_FALSE(yaml::integer(doc["b"]));
    EXPECT_EQ(yaml::boolean(doc["c"]), true);
    EXPECT_FALSE(yaml::text(doc["c"]));
    EXPECT_TRUE(yaml::isNull(doc["d"]));
    EXPECT_TRUE(yaml::isNull(doc["g"]));
    EXPECT_TRUE(yaml::isNull(doc["missing"]));
    EXPECT_EQ(yaml::text(doc["e"]), QStringLiteral("word"));
    EXPECT_FALSE(yaml::text(doc["f"]));
    EXPECT_EQ(yaml::integer(doc["h"]), -12);
    // A document that is no mapping gives an empty map without an exception, whereas broken syntax
    // throws.
    EXPECT_TRUE(yaml::intKeyed(yaml::parse(QStringLiteral("just text"))).empty());
    EXPECT_TRUE(yaml::intKeyed(yaml::parse(QString())).empty());
    EXPECT_THROW(yaml::parse(QStringLiteral("a: 'open")), YAML::Exception);
}

} // namespace
} // namespace vm::test
