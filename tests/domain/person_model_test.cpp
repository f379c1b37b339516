/*
 * Checks that comparePin accepts an entered number only if its plain decimal text equals the
 * stored text, character for character.
 */
#include "domain/model/reference/person_model.h"

#include <gtest/gtest.h>

namespace vm::test {
namespace {

TEST(PersonModel, comparePin_matchesOnlyTheExactDecimalText)
{
    struct Case {
        std::optional<QString> stored;
        qint64 entered;
        bool matches;
    };
    // The stored text isn't converted to a number: "0123" and " 1234" would then match 123 and
    // 1234. A PIN without text, or none at all, must not match 0 either.
    const Case cases[] = {
        {QStringLiteral("1234"), 1234, true},
        {QStringLiteral("1234"), 1235, false},
        {QStringLiteral("0123"), 123, false},   // leading zeros can never be typed as a number
        {QStringLiteral("0"), 0, true},
        {QStringLiteral(" 1234"), 1234, false},
        {QString(), 0, false},
        {std::nullopt, 0, false},
    };
    for (const auto &c : cases) {
        const PersonModel person{.id = 1, .name = QStringLiteral("Иванов И.И."), .pin = c.stored};
        EXPECT_EQ(person.comparePin(c.entered), c.matches)
            << c.stored.value_or(QStringLiteral("<none>")).toStdString() << " vs " << c.entered;
    }
}

} // namespace
} // namespace vm::test
