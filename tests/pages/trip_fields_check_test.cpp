// The comparison of the fields a trip unloaded on (its tickets) with the
// fields of the lots of its boxes.

#include "ui/page/docs_concrete_hreestr_reis/lists/trip_fields_check.h"

#include <gtest/gtest.h>

namespace vm::test {
namespace {

// Feeds a table of trips to tripTicketAndBoxFieldsDiffer and expects true exactly when the ticket
// side and the box side do not cover the same set of fields. A ticket carries its field id itself,
// while a box carries a lot id that leads to a field only through lots.
TEST(TripFieldsCheck, ticketsAndBoxesMatchWhenTheyCoverTheSameFields)
{
    // Lots 1 and 2 lie on field A (10), lot 3 on field B (20), lot 4 on field C (30).
    const std::vector<HarvLotModel> lots{{.id = 1, .fieldId = 10}, {.id = 2, .fieldId = 10}, {.id = 3, .fieldId = 20},
                                         {.id = 4, .fieldId = 30}};
    const auto tickets = [](std::initializer_list<std::optional<qint64>> fields) {
        QList<HreestrTicketModel> out;
        for (const std::optional<qint64> &f : fields) {
            HreestrTicketModel t;
            t.fieldId = f;
            out << t;
        }
        return out;
    };
    const auto boxes = [](std::initializer_list<qint64> lotIds) {
        QList<HreestrBoxModel> out;
        for (const qint64 lot : lotIds) {
            HreestrBoxModel b;
            b.harvLotId = lot;
            out << b;
        }
        return out;
    };
    struct Case {
        const char *name;
        QList<HreestrTicketModel> tickets;
        QList<HreestrBoxModel> boxes;
        bool differ;
    };
    // Repeats do not count: in the first row the tickets give 10, 20, 20 and the boxes 10, 10, 20,
    // 20, 20, both the set {10, 20}. Lots 98 and 99 are not in lots, so their boxes add nothing,
    // but a ticket with an empty field does count as a difference.
    const std::vector<Case> cases{
        {"A and B both ways, in any numbers", tickets({10, 20, 20}), boxes({1, 2, 3, 3, 3}), false},
        {"a ticket on C", tickets({10, 20, 30}), boxes({1, 3}), true},
        {"a box on C", tickets({10, 20}), boxes({1, 3, 4}), true},
        {"a box whose lot is unknown is left out", tickets({10}), boxes({2, 99}), false},
        {"no tickets, no boxes", tickets({}), boxes({}), false},
        {"tickets without boxes", tickets({10}), boxes({}), true},
        {"boxes without tickets", tickets({}), boxes({1}), true},
        {"only unknown lots against no tickets", tickets({}), boxes({98, 99}), false},
        {"a ticket without a field matches no box", tickets({10, std::nullopt}), boxes({1}), true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(tripTicketAndBoxFieldsDiffer(c.tickets, c.boxes, lots), c.differ) << c.name;
}

} // namespace
} // namespace vm::test
