// The harvest trip page's link to its list sections: which list opens for
// changes in which mode, the re-read of the closed trip around an edit mode,
// and the order in which the lists are read again.

#include "fake_time.h"
#include "page_doubles.h"
#include "ui/page/docs_concrete_hreestr_reis/reis_list_link.h"
#include "ui/router/page_life.h"

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vm::test {
namespace {

// Runs a ReisListLink with no page around it. The link reaches its page through five callbacks;
// here four append their own name to `told` and the fifth hands back `lockDate`, so a test reads
// the link's effects as an ordered log next to its observable values. Dialogs are recorded and
// timers are fake, and the link's coroutines are waited for with QCoro::waitFor. A test puts the
// link in a state through edit, setLoader or the set methods, then compares the log, the flags or
// the kept rows.
class ReisListLinkTest : public ::testing::Test {
protected:
    // What the link told its page, in order.
    QStringList told;
    std::optional<DateTime> lockDate;
    FakeTimerFactory timers;
    PageLife life{timers};
    RecordingPageDialogs dialogs;
    ReisListLink link{life, dialogs,
                      ReisListLink::Page{.lockDate = [this] { return lockDate; },
                                         .stopPoll = [this] { told << u"stopPoll"_s; },
                                         .startPoll = [this] { told << u"startPoll"_s; },
                                         .conGroupsChanged = [this] { told << u"conGroupsChanged"_s; },
                                         .checked = [this] { told << u"checked"_s; }}};

    // The three lists' flags as one value, so a single comparison also catches a list that opened
    // when it should not.
    struct Editable {
        bool weighings, unloadings, boxes;
        bool operator==(const Editable &) const = default;
    };
    Editable editable()
    {
        return {link.editable(ReisTab::weighings).value(), link.editable(ReisTab::unloadings).value(),
                link.editable(ReisTab::boxes).value()};
    }
};

TEST_F(ReisListLinkTest, aListOpensInTheLaboratoryOrInItsOwnEditModeAndNeverOnAReadOnlyPage)
{
    struct Case {
        const char *name;
        ReisTab edited;
        bool open, laboratory;
        Editable expected;
    };
    // A row holds the list being edited, then the two arguments of updateEditable. With boxes
    // edited, true and true open all three lists, while tickets edited with false and true open
    // none: a page that is not open outranks the laboratory.
    const Case cases[] = {
        {"tickets edited", ReisTab::unloadings, true, false, {false, true, false}},
        {"boxes edited", ReisTab::boxes, true, false, {false, false, true}},
        {"container groups edited", ReisTab::weighings, true, false, {true, false, false}},
        {"laboratory opens every list", ReisTab::boxes, true, true, {true, true, true}},
        {"a read-only page opens none", ReisTab::unloadings, false, true, {false, false, false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The link and the log live through all the rows, so without this the log would still hold
        // the previous row's calls and the exact comparison below would fail.
        told.clear();
        QCoro::waitFor(link.edit(c.edited));
        EXPECT_EQ(told, QStringList{u"stopPoll"_s}) << "the closed trip is not re-read while a list is edited";
        link.updateEditable(c.open, c.laboratory);
        EXPECT_EQ(editable(), c.expected);
        QCoro::waitFor(link.editClose(c.edited));
        EXPECT_EQ(told.last(), u"startPoll"_s);
        // The laboratory argument is false here because true would open the lists by itself and
        // hide an edit mode left behind by editClose.
        link.updateEditable(c.open, false);
        EXPECT_EQ(editable(), (Editable{false, false, false})) << "the edit mode ended";
    }
    // With no lock date set, none of the rows had a reason to show a message.
    EXPECT_TRUE(dialogs.requests.empty());
}

TEST_F(ReisListLinkTest, aLockedTripRefusesTheEditModeWithTheLocksMessage)
{
    // Set before edit, because the link asks for the lock date through its callback.
    lockDate = DateTime::fromParts(2024, 8, 31);
    QCoro::waitFor(link.edit(ReisTab::unloadings));
    EXPECT_EQ(dialogs.kinds(), QStringList{u"message"_s});
    EXPECT_FALSE(link.isTicketEdit.value());
    EXPECT_TRUE(told.isEmpty()) << "the re-read goes on";
}

TEST_F(ReisListLinkTest, theListsAreReadAgainTicketsBoxesThenContainerGroupsAndOneAlone)
{
    QStringList read;
    const auto loader = [&read](QString name) {
        return [&read, name]() -> QCoro::Task<> {
            read << name;
            co_return;
        };
    };
    // Registered container groups first and tickets second, the reverse of the order expected, so
    // the reading order must come from the link and not from the calls to setLoader.
    link.setLoader(ReisTab::weighings, loader(u"conGroups"_s));
    link.setLoader(ReisTab::unloadings, loader(u"tickets"_s));
    QCoro::waitFor(link.reload());
    EXPECT_EQ(read, (QStringList{u"tickets"_s, u"conGroups"_s})) << "a list without a loader is passed over";
    link.setLoader(ReisTab::boxes, loader(u"boxes"_s));
    read.clear();
    QCoro::waitFor(link.reload());
    EXPECT_EQ(read, (QStringList{u"tickets"_s, u"boxes"_s, u"conGroups"_s}));
    read.clear();
    QCoro::waitFor(link.reload(ReisTab::weighings));
    EXPECT_EQ(read, QStringList{u"conGroups"_s});
}

TEST_F(ReisListLinkTest, theReportedRowsAreKeptAndCheckedAndContainerGroupsRecomputeFirst)
{
    link.setTickets({HreestrTicketModel{}, HreestrTicketModel{}});
    EXPECT_TRUE(link.isTicketListLoaded);
    EXPECT_EQ(link.ticketList.value().size(), 2);
    link.setBoxes({HreestrBoxModel{}});
    EXPECT_EQ(link.boxList.size(), 1);
    link.setConGroups({HreestrConGroupModel{}}, {HreestrConGroupModel{}, HreestrConGroupModel{}});
    EXPECT_EQ(link.firstConGroups.size(), 1);
    EXPECT_EQ(link.lastConGroups.size(), 2);
    // Three reports give four entries: tickets and boxes one "checked" apiece, container groups
    // "conGroupsChanged" and then "checked".
    EXPECT_EQ(told, (QStringList{u"checked"_s, u"checked"_s, u"conGroupsChanged"_s, u"checked"_s}));
}

} // namespace
} // namespace vm::test
