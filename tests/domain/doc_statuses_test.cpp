/*
 * Pins the document statuses, the transitions between them and the rules for offering those
 * transitions. Each operation has an id, a source and a target status; run applies one,
 * operationSet narrows the shared list by the permitted statuses, and offered narrows further by
 * the current status and, when asked, to closing steps alone. Most expectations are lists of ids
 * or codes, so the order of the results is checked as well as their content.
 */
#include "domain/enums/doc_status_operations.h"
#include "domain/enums/doc_statuses.h"

#include <gtest/gtest.h>

#include <QSet>

namespace vm::test {
namespace {

QList<int> codes(const QList<DocStatuses> &list)
{
    QList<int> out;
    for (const auto &s : list)
        out.append(s.value());
    return out;
}

QList<int> ids(const QList<DocStatusOperations> &list)
{
    QList<int> out;
    for (const auto &op : list)
        out.append(op.id());
    return out;
}

TEST(DocStatuses, fromIndex_knownCodesGiveTheirStatus_othersGiveDraft)
{
    EXPECT_EQ(DocStatuses::fromIndex(2), DocStatuses::laboratory);
    EXPECT_EQ(DocStatuses::fromIndex(4), DocStatuses::receivingVSD);
    EXPECT_EQ(DocStatuses::fromIndex(3).value(), 3);
    // A code outside the list falls back to draft without an error, so the result cannot be told
    // from a stored 0.
    EXPECT_EQ(DocStatuses::fromIndex(7), DocStatuses::draft);
    EXPECT_EQ(DocStatuses::fromIndex(-1), DocStatuses::draft);
}

TEST(DocStatuses, values_listLaboratoryLast)
{
    // List position is not the code: position 2 holds code 3, and code 2 stands at position 4.
    EXPECT_EQ(codes(DocStatuses::values()), (QList<int>{0, 1, 3, 4, 2}));
}

TEST(DocStatuses, labelKey_isBrowserPageStPlusCode)
{
    EXPECT_EQ(DocStatuses::receivingVSD.labelKey(), QStringLiteral("browserPage_st_4"));
    EXPECT_EQ(DocStatuses::draft.labelKey(), QStringLiteral("browserPage_st_0"));
}

TEST(DocStatuses, hashFollowsValue_soEqualStatusesCollapseInASet)
{
    // closed and fromIndex(3) are equal and must hash alike, so three entries leave two.
    const QSet<DocStatuses> set{DocStatuses::closed, DocStatuses::fromIndex(3), DocStatuses::inWork};
    EXPECT_EQ(set.size(), 2);
}

TEST(DocStatusOperations, values_holdTheNineTransitionsInOrder)
{
    struct Row {
        int id;
        int from;
        int to;
        bool backward;
    };
    // Id 7 is skipped, so from position 7 on the id is one more than the position. Backward does
    // not simply mean a lower code either: 4 to 3 is a forward step.
    const Row rows[] = {{0, 0, 1, false}, {1, 1, 0, true},  {2, 1, 2, false}, {3, 2, 1, true}, {4, 2, 3, false},
                        {5, 3, 2, true},  {6, 1, 3, false}, {8, 1, 4, false}, {9, 4, 3, false}};
    const auto &values = DocStatusOperations::values();
    // Stops the test here on a wrong size, before the loop could index past the end of a shorter
    // list.
    ASSERT_EQ(values.size(), 9);
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(values[i].id(), rows[i].id);
        EXPECT_EQ(values[i].from().value(), rows[i].from);
        EXPECT_EQ(values[i].to().value(), rows[i].to);
        EXPECT_EQ(values[i].isBackward(), rows[i].backward);
        EXPECT_EQ(values[i].labelKey(), QStringLiteral("browserPage_sto_") + QString::number(rows[i].id));
    }
}

TEST(DocStatusOperations, workToRVsd_isTheEighthEntryAndTheOnlyOneWithAColour)
{
    const auto &values = DocStatusOperations::values();
    EXPECT_EQ(values[7], DocStatusOperations::workToRVsd);
    EXPECT_EQ(DocStatusOperations::workToRVsd.id(), 8);
    EXPECT_EQ(DocStatusOperations::workToRVsd.color(), std::optional<quint32>(0xFFFF8F00u));
    int coloured = 0;
    for (const auto &op : values)
        coloured += op.color().has_value();
    EXPECT_EQ(coloured, 1);
}

TEST(DocStatusOperations, run_movesOnlyFromItsSourceStatus)
{
    // From any status but its source an operation returns the status it was given, with no error.
    EXPECT_EQ(DocStatusOperations::labToClosed.run(DocStatuses::inWork), DocStatuses::inWork);
    EXPECT_EQ(DocStatusOperations::labToClosed.run(DocStatuses::laboratory), DocStatuses::closed);
    EXPECT_EQ(DocStatusOperations::workToDraft.run(DocStatuses::inWork), DocStatuses::draft);
    EXPECT_EQ(DocStatusOperations::rVsdToClosed.run(DocStatuses::closed), DocStatuses::closed);
}

TEST(DocStatusOperations, equalityIsById_acrossCopiesOfTheList)
{
    const QList<DocStatusOperations> a = DocStatusOperations::values();
    QList<DocStatusOperations> b = DocStatusOperations::values();
    // Shifts b by one against a: a[3] and b[2] both have id 3, while b[3] has id 4.
    b.removeFirst();
    EXPECT_EQ(a[3], b[2]);
    EXPECT_NE(a[3], b[3]);
}

TEST(DocStatusOperations, operationSet_narrowsByPermittedStatuses)
{
    using S = DocStatuses;
    // Operation 6, from work straight to closed, drops out although both its ends are permitted:
    // with the laboratory in use, closing goes through it.
    EXPECT_EQ(ids(DocStatusOperations::operationSet({S::draft, S::inWork, S::laboratory, S::closed})),
              (QList<int>{0, 1, 2, 3, 4, 5}));
    // Operations 0, 1 and 3 stay although draft and laboratory are not permitted, so this
    // narrowing alone does not check both ends; offered does.
    EXPECT_EQ(ids(DocStatusOperations::operationSet({S::inWork, S::receivingVSD, S::closed})),
              (QList<int>{0, 1, 3, 6, 8, 9}));
    EXPECT_EQ(ids(DocStatusOperations::operationSet({S::inWork, S::closed})), (QList<int>{0, 1, 3, 6}));
    // The shared list is a copy source, never changed by narrowing.
    EXPECT_EQ(DocStatusOperations::values().size(), 9);
}

TEST(DocStatusOperations, offered_dependsOnCurrentStatusAndPermittedEnds)
{
    using S = DocStatuses;
    const QList<S> inWorkClosed{S::inWork, S::closed};
    // Operation 1 also starts from work, but it ends in draft, which is not permitted here.
    EXPECT_EQ(ids(DocStatusOperations::offered(S::inWork, inWorkClosed)), (QList<int>{6}));
    EXPECT_TRUE(DocStatusOperations::offered(S::closed, inWorkClosed).isEmpty());

    const QList<S> withLab{S::draft, S::inWork, S::laboratory, S::closed};
    EXPECT_EQ(ids(DocStatusOperations::offered(S::inWork, withLab)), (QList<int>{1, 2}));
    EXPECT_EQ(ids(DocStatusOperations::offered(S::closed, withLab)), (QList<int>{5}));
    // A panel locked except for closing: a document in the laboratory may only
    // be closed; one in work has no closing step where the laboratory is used.
    EXPECT_EQ(ids(DocStatusOperations::offered(S::laboratory, withLab)), (QList<int>{3, 4}));
    // The closing-only flag drops operation 3, which goes back to work, and keeps 4, which ends in
    // closed.
    EXPECT_EQ(ids(DocStatusOperations::offered(S::laboratory, withLab, true)), (QList<int>{4}));
    EXPECT_TRUE(DocStatusOperations::offered(S::inWork, withLab, true).isEmpty());
    EXPECT_TRUE(DocStatusOperations::offered(S::closed, withLab, true).isEmpty());

    // Unlike the laboratory, the receivingVSD status leaves direct closing in place: 6 is offered
    // beside 8.
    const QList<S> withVsd{S::draft, S::inWork, S::closed, S::receivingVSD};
    EXPECT_EQ(ids(DocStatusOperations::offered(S::inWork, withVsd)), (QList<int>{1, 6, 8}));
    EXPECT_EQ(ids(DocStatusOperations::offered(S::inWork, withVsd, true)), (QList<int>{6}));
    EXPECT_EQ(ids(DocStatusOperations::offered(S::receivingVSD, withVsd, true)), (QList<int>{9}));
}

} // namespace
} // namespace vm::test
