/*
 * Checks which fields decide whether two DriverModel values are equal. Each test changes a copy of
 * one fully filled driver: the staff flags and the short birthday must not affect equality or the
 * hash, while every other field must break equality.
 */
#include "domain/model/reference/driver_model.h"

#include <gtest/gtest.h>

#include <QSet>

#include <functional>

namespace vm::test {
namespace {

DriverModel sampleDriver()
{
    return DriverModel{.id = 42,
                       .driverfio = QStringLiteral("Петров Пётр Петрович"),
                       .drvTabnumb = QStringLiteral("000117"),
                       .keyNumb = QStringLiteral("K-5"),
                       .signFired = false,
                       .lic = QStringLiteral("77 АА 123456"),
                       .licDate = DateTime::fromParts(2019, 5, 20),
                       .agnId = 9,
                       .shortBirthday = QStringLiteral("01.02"),
                       .dismissed = false};
}

TEST(DriverModel, equality_ignoresStaffFlagsAndBirthday)
{
    const DriverModel base = sampleDriver();
    const std::function<void(DriverModel &)> ignored[] = {
        [](DriverModel &d) { d.dismissed = true; },
        [](DriverModel &d) { d.signFired = true; },
        [](DriverModel &d) { d.shortBirthday.reset(); },
    };
    // Each change goes to a fresh copy, so one field is tested at a time.
    for (const auto &change : ignored) {
        DriverModel other = base;
        change(other);
        EXPECT_EQ(base, other);
        // Equal drivers must hash alike, or a QSet could keep both.
        EXPECT_EQ(qHash(base), qHash(other));
    }
}

TEST(DriverModel, equality_comparesEveryIdentityField)
{
    const DriverModel base = sampleDriver();
    const std::function<void(DriverModel &)> compared[] = {
        [](DriverModel &d) { d.id = 43; },
        [](DriverModel &d) { d.driverfio = QStringLiteral("Петров П.П."); },
        [](DriverModel &d) { d.drvTabnumb = QStringLiteral("117"); },
        [](DriverModel &d) { d.drvTabnumb.reset(); },
        [](DriverModel &d) { d.keyNumb.reset(); },
        [](DriverModel &d) { d.lic = QStringLiteral("77 АА 654321"); },
        [](DriverModel &d) { d.licDate = DateTime::fromParts(2019, 5, 21); },
        [](DriverModel &d) { d.agnId = 10; },
    };
    // The lambdas have no names, so the position in the table tells which change failed.
    int i = 0;
    for (const auto &change : compared) {
        DriverModel other = base;
        change(other);
        EXPECT_NE(base, other) << "change " << i;
        ++i;
    }
}

TEST(DriverModel, equality_doesNotTakeSwappedFieldsForTheSameDriver)
{
    // An exclusive-or of field hashes cannot tell these two apart; field
    // comparison must.
    DriverModel a = sampleDriver();
    a.drvTabnumb = QStringLiteral("A");
    a.keyNumb = QStringLiteral("B");
    // Copied after the two numbers are set, so a and b differ only in their swap.
    DriverModel b = a;
    b.drvTabnumb = QStringLiteral("B");
    b.keyNumb = QStringLiteral("A");
    EXPECT_NE(a, b);
    // Holds even if both hashes collide, because the set then falls back on field comparison.
    EXPECT_EQ(QSet<DriverModel>({a, b}).size(), 2);
}

} // namespace
} // namespace vm::test
