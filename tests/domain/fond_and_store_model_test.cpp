/*
 * Checks that equality of two reference models tells an absent or unknown enum code from a real
 * member.
 */
#include "domain/model/reference/fond_model.h"
#include "domain/model/reference/store_model.h"

#include <gtest/gtest.h>

namespace vm::test {
namespace {

// The optional enum fields must tell "none" from a member and members apart.
TEST(FondModel, equality_tellsAnAbsentTypeFromEveryMember)
{
    const FondModel none{.id = 1, .fndName = QStringLiteral("Семенной"), .fndNum = 4};
    FondModel type1 = none;
    type1.type = FondTypes::type1;
    // This member comes from the lookup, type1 from the constant, so both sources are compared.
    FondModel type3 = none;
    type3.type = FondTypes::fromIndex(3);
    EXPECT_NE(none, type1);
    EXPECT_NE(type1, type3);
    EXPECT_EQ(type3.type, FondTypes::type3);
}

TEST(StoreModel, equality_treatsEveryUncodedStoringTypeAlike)
{
    StoreModel a{.id = 1, .stNum = QStringLiteral("12")};
    StoreModel b = a;
    // Code 5 is unknown and gives the same valueless member as no code, hence equal stores.
    a.storingType = StoringTypes::fromInt(5);
    b.storingType = StoringTypes::fromInt(std::nullopt);
    EXPECT_EQ(a, b);
    b.storingType = StoringTypes::type0;
    EXPECT_NE(a, b);
}

} // namespace
} // namespace vm::test
