// The fields a waiting update changed: which a save finds, and their stored form.

#include "domain/model/docs/outcome_model.h"
#include "domain/model/mod/changed_fields.h"

#include <gtest/gtest.h>

namespace vm::test {
namespace {

TEST(ChangedFieldsTest, aSave_findsTheFieldsItChangedAndKeepsTheFirstBaseOfEach)
{
    OutcomeModel before;
    before.id = 4;
    before.transportId = 11;
    before.tara = 15000;
    before.changeTimestamp = DateTime::fromParts(2024, 3, 1, 9);
    OutcomeModel after = before;
    after.transportId = 12;
    after.changeTimestamp = DateTime::fromParts(2024, 3, 1, 10);   // stamped by the save: no change of the weigher's
    after.error = QStringLiteral("сбой");
    const DateTime first = DateTime::fromParts(2024, 3, 1, 10);
    ChangedFields changed = withChanges(before, after, first, {});
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0].name, QStringLiteral("transportId"));
    EXPECT_EQ(changed[0].base, Json(11));
    EXPECT_TRUE(changed[0].at == first);

    // Changed again, and the tare now too: the vehicle keeps the server's value as its base.
    OutcomeModel again = after;
    again.transportId = 13;
    again.tara = std::nullopt;
    const DateTime second = DateTime::fromParts(2024, 3, 1, 11);
    changed = withChanges(after, again, second, changed);
    ASSERT_EQ(changed.size(), 2);
    EXPECT_EQ(changed[0].base, Json(11));
    EXPECT_TRUE(changed[0].at == second);
    EXPECT_EQ(changed[1].name, QStringLiteral("tara"));
    EXPECT_EQ(changed[1].base, Json(15000.0));

    // Stored and read back whole.
    const std::optional<ChangedFields> read = changedFieldsFrom(changedFieldsText(changed));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 2);
    for (qsizetype i = 0; i < 2; ++i) {
        EXPECT_EQ((*read)[i].name, changed[i].name);
        EXPECT_EQ((*read)[i].base, changed[i].base);
        EXPECT_TRUE((*read)[i].at == changed[i].at);
    }
    OutcomeModel base = again;
    ASSERT_TRUE(readField(base, &OutcomeModel::tara, "tara", (*read)[1].base));
    EXPECT_EQ(base.tara, 15000);
}

// An update of an older build kept no fields, and a damaged text tells none:
// which fields changed is not known (the download keeps the update whole).
TEST(ChangedFieldsTest, noStoredTextOrAnUnreadableOne_tellsNoFields)
{
    EXPECT_FALSE(changedFieldsFrom(std::nullopt));
    for (const char *text : {"", "{", "{}", "[1]", R"([{"base": 1}])", R"([{"field": 5, "base": 1}])",
                             R"([{"field": "tara", "base": 1, "at": "never"}])"})
        EXPECT_FALSE(changedFieldsFrom(QString::fromUtf8(text))) << text;
    const std::optional<ChangedFields> none = changedFieldsFrom(QStringLiteral("[]"));
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->isEmpty());
}

} // namespace
} // namespace vm::test
