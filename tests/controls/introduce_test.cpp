// Posting: the record a post, a cancel or an undo leaves, who is asked what,
// the refusal of a locked document, the buttons of the form, and the
// shipment's linked documents.

#include "controls_test_support.h"

#include "domain/model/docs/outcome_model.h"
#include "domain/model/docs/prod_income_model.h"
#include "ui/widget/app_introduce_controller.h"
#include "utils/date_format.h"

#include <gtest/gtest.h>

namespace vm::test {
namespace {

QCoro::Task<bool> countSend(int *sends)
{
    ++*sends;
    co_return true;
}

QCoro::Task<std::optional<bool>> answerWith(std::optional<bool> answer)
{
    co_return answer;
}

QCoro::Task<> noteRefusal(QStringList *refusals, QString message)
{
    refusals->append(message);
    co_return;
}

// A stored posting record as the sending side leaves it.
struct Stored {
    bool direction = true;
    bool sent = false;
    bool failed = false;
};

class IntroduceTest : public ControlsTest {
protected:
    IntroduceLinks links()
    {
        IntroduceLinks l;
        l.docs = docs;
        l.currentUser = &lists.currentUser;
        l.clock = unowned<const Clock>(clock);
        l.shortSend = [this] { return countSend(&sends); };
        l.refuse = [this](QString message) { return noteRefusal(&refusals, std::move(message)); };
        l.ask = [this](IntroduceQuestion q) {
            questions.push_back(q);
            return answerWith(answer);
        };
        return l;
    }
    std::unique_ptr<AppIntroduceController> controller(qint64 docId, IDocumentType kind = IDocumentType::outcome,
                                                       std::optional<DateTime> lockDate = std::nullopt)
    {
        return std::make_unique<AppIntroduceController>(links(), docId, kind, lockDate, [this] { ++refreshes; });
    }
    qint64 addOutcome() { return repo->addDocOutcome(OutcomeModel{}); }
    void setOutcome(qint64 id, const char *column, qint64 value)
    {
        raw().exec(std::string("UPDATE doc_new_outcome SET ") + column + " = ? WHERE id = ?", {value, id});
    }
    void store(IDocumentType kind, qint64 localId, Stored s)
    {
        raw().exec("INSERT INTO doc_mod_introduce (doc_type, doc_local_id, introduce_direction, error, "
                   "sending_timestamp, create_timestamp) VALUES (?, ?, ?, ?, ?, 0)",
                   {qint64(kind.value()), localId, qint64(s.direction ? 1 : 0),
                    s.failed ? db::DbValue(QStringLiteral("Документ не найден")) : db::DbValue(),
                    s.sent ? db::DbValue(qint64(1700000000)) : db::DbValue()});
    }
    std::optional<ModIntroduceModel> record(qint64 localId, IDocumentType kind = IDocumentType::outcome)
    {
        return repo->getModIntroduceFromDoc(localId, kind);
    }

    int sends = 0;
    int refreshes = 0;
    QStringList refusals;
    std::vector<IntroduceQuestion> questions;
    std::optional<bool> answer = true;   // accept, the server told
};

// ---- who is asked what, and what is stored

struct RoleCase {
    const char *name;
    bool admin, support;
    bool direction;
    std::optional<bool> answer;   // none: declined; else the apply-on-server tick
    bool asked;
    // The record left: none, or its direction and whether it is hidden
    // (never sent) or waiting in the short queue.
    enum class Left { none, previous, waiting, hidden } left;
};

void PrintTo(const RoleCase &c, std::ostream *os) { *os << c.name; }

class IntroduceRoleTest : public IntroduceTest, public ::testing::WithParamInterface<RoleCase> {};

TEST_P(IntroduceRoleTest, questionAndRecord)
{
    const RoleCase c = GetParam();
    signIn(c.admin, c.support);
    const qint64 id = addOutcome();
    clearQueues();
    // A cancel has a posting the server knows to take back.
    if (!c.direction)
        store(IDocumentType::outcome, id, {.direction = true, .sent = true});
    answer = c.answer;

    auto posting = controller(id);
    posting->init();
    runVoid(posting->onIntroduceTap(c.direction));

    ASSERT_EQ(questions.size(), c.asked ? 1u : 0u);
    if (c.asked) {
        EXPECT_EQ(questions[0].title, c.direction ? QStringLiteral("Провести документ?")
                                                  : QStringLiteral("Отменить отработку?"));
        EXPECT_EQ(questions[0].applyOnServerChoice, c.support);
    }
    const std::optional<ModIntroduceModel> left = record(id);
    switch (c.left) {
    case RoleCase::Left::none:
        EXPECT_FALSE(left);
        EXPECT_TRUE(shortQueue().empty());
        break;
    case RoleCase::Left::previous:
        ASSERT_TRUE(left);
        EXPECT_TRUE(left->introduceDirection);
        EXPECT_TRUE(left->sendingTimestamp);
        break;
    case RoleCase::Left::waiting:
        ASSERT_TRUE(left);
        EXPECT_EQ(left->introduceDirection, c.direction);
        EXPECT_FALSE(left->sendingTimestamp);
        EXPECT_EQ(shortQueue(), (std::vector<QueueEntry>{{15, left->id}}));
        break;
    case RoleCase::Left::hidden:
        ASSERT_TRUE(left);
        EXPECT_EQ(left->introduceDirection, c.direction);
        EXPECT_EQ(left->sendingTimestamp, std::optional<DateTime>(kMinDateTime));
        EXPECT_TRUE(shortQueue().empty());
        break;
    }
    // Declined or not, the short send starts; the owner reloads after the
    // record and again after the send.
    EXPECT_EQ(sends, 1);
    const bool stored = !c.asked || c.answer.has_value();
    EXPECT_EQ(refreshes, stored ? 2 : 1);
    EXPECT_EQ(posting->isActionStarted(), stored);
}

using Left = RoleCase::Left;
INSTANTIATE_TEST_SUITE_P(
    Roles, IntroduceRoleTest,
    ::testing::Values(
        RoleCase{"adminPostsWithoutQuestion", true, false, true, std::nullopt, false, Left::waiting},
        RoleCase{"adminIsAskedBeforeCancelling", true, false, false, true, true, Left::waiting},
        RoleCase{"adminDeclinesCancelling", true, false, false, std::nullopt, true, Left::previous},
        RoleCase{"supportIsAskedBeforePosting", true, true, true, true, true, Left::waiting},
        RoleCase{"supportPostsWithoutTheServer", true, true, true, false, true, Left::hidden},
        RoleCase{"supportDeclinesPosting", true, true, true, std::nullopt, true, Left::none},
        RoleCase{"supportCancelsWithoutTheServer", true, true, false, false, true, Left::none}),
    [](const auto &info) { return std::string(info.param.name); });

// The form's buttons by role and state; a user who is not an administrator
// sees none, even with the support flag.
TEST_F(IntroduceTest, buttonsByRoleAndState)
{
    using A = IntroduceAction;
    struct Case {
        const char *name;
        bool admin, support;
        bool introduce, introduced, error, started;
        DocStatuses status;
        bool enabled, readonly;
        std::vector<IntroduceButton> expected;
    };
    const DocStatuses closed = DocStatuses::closed;
    const std::vector<Case> cases = {
        {"notAdmin", false, false, true, true, false, false, closed, true, false, {}},
        {"supportNotAdmin", false, true, true, true, true, false, closed, true, false, {}},
        {"notClosed", true, false, true, false, false, false, DocStatuses::inWork, true, false, {}},
        {"readonly", true, false, true, true, false, false, closed, true, true, {}},
        {"post", true, false, false, false, false, false, closed, true, false, {{A::post, true}}},
        {"cancel", true, false, true, true, false, false, closed, true, false, {{A::cancel, true}}},
        // The tick box shows a choice the record does not hold yet.
        {"choiceNotStored", true, false, true, false, false, false, closed, true, false, {{A::cancel, false}}},
        {"started", true, false, true, true, false, true, closed, true, false, {{A::cancel, false}}},
        {"pageDisabled", true, false, false, false, false, false, closed, false, false, {{A::post, false}}},
        {"failed", true, false, true, true, true, false, closed, true, false, {{A::back, true}}},
        {"failedSupport", true, true, true, true, true, false, closed, true, false, {{A::back, true}, {A::repost, true}}},
        {"failedCancelSupport", true, true, false, false, true, false, closed, true, false, {{A::back, true}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        signIn(c.admin, c.support);
        auto posting = controller(1);
        posting->introduce.set(c.introduce);
        posting->isIntroduced.set(c.introduced);
        posting->hasError.set(c.error);
        posting->isActionStarted.set(c.started);
        EXPECT_EQ(posting->buttons(c.status, c.enabled, c.readonly), c.expected);
    }
    // Before init nothing is shown but the progress line.
    signIn(true, true);
    EXPECT_TRUE(controller(1)->buttons(closed, true, false).empty());
    // The tick box changes only before the document is closed.
    EXPECT_TRUE(controller(1)->tickBoxEditable(DocStatuses::inWork, false));
    EXPECT_FALSE(controller(1)->tickBoxEditable(closed, false));
    EXPECT_FALSE(controller(1)->tickBoxEditable(DocStatuses::draft, true));
}

// ---- a locked document

TEST_F(IntroduceTest, lockedDocumentIsRefusedWithTheLockDate)
{
    struct Case {
        const char *locale;
        DateTime lockDate;
        QString message;
    };
    const std::vector<Case> cases = {
        {"ru_RU", DateTime::fromParts(2024, 3, 31, 23, 59, 58),
         QStringLiteral("Редактирование документа запрещено!\r\n(От 31.03.2024 23:59:58)!")},
        {"en_US", DateTime::fromParts(2024, 1, 2, 7, 5, 9),
         QStringLiteral("Editing the document is prohibited!\r\n(From 02.01.2024 07:05:09)!")},
    };
    signIn(true, true);
    const qint64 id = addOutcome();
    clearQueues();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locale);
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        refusals.clear();
        for (const bool direction : {true, false}) {
            auto posting = controller(id, IDocumentType::outcome, c.lockDate);
            posting->init();
            runVoid(posting->onIntroduceTap(direction));
            EXPECT_EQ(refusals.value(0), c.message);
            refusals.clear();
        }
    }
    EXPECT_TRUE(questions.empty());
    EXPECT_FALSE(record(id));
    EXPECT_TRUE(shortQueue().empty());
    EXPECT_EQ(sends, 0);
    EXPECT_EQ(refreshes, 0);
}

// ---- init, the tick box and undo

TEST_F(IntroduceTest, initShowsTheRecordOrTheDefault)
{
    signIn(true, false);
    const qint64 id = addOutcome();
    auto posting = controller(id);
    EXPECT_FALSE(posting->introduce());
    posting->init();
    EXPECT_EQ(posting->introduce(), std::optional(false));   // no record, no default
    posting->init(true);
    EXPECT_EQ(posting->introduce(), std::optional(true));
    EXPECT_FALSE(posting->isIntroduced());

    store(IDocumentType::outcome, id, {.direction = true, .sent = true, .failed = true});
    posting->init(false);
    EXPECT_EQ(posting->introduce(), std::optional(true));
    EXPECT_TRUE(posting->isIntroduced());
    EXPECT_TRUE(posting->hasError());
    EXPECT_TRUE(posting->isSent());

    // A new document keeps the choice for its first save.
    AppIntroduceController fresh(links(), std::nullopt, IDocumentType::prodIncome, std::nullopt);
    fresh.init(true);
    EXPECT_EQ(fresh.introduce(), std::optional(true));
    fresh.change(false);
    EXPECT_EQ(fresh.introduce(), std::optional(false));
    EXPECT_EQ(rows("doc_mod_introduce"), 1);   // only the shipment's
}

TEST_F(IntroduceTest, tickBoxOfASavedDocumentStoresTheChoice)
{
    const qint64 id = repo->addDocProdIncome(ProdIncomeModel{});
    clearQueues();
    auto posting = controller(id, IDocumentType::prodIncome);
    posting->init(true);
    posting->change(true);
    const std::optional<ModIntroduceModel> stored = record(id, IDocumentType::prodIncome);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->introduceDirection);
    EXPECT_EQ(shortQueue(), (std::vector<QueueEntry>{{15, stored->id}}));
    // Unticked before anything was sent: the pending posting simply goes.
    posting->change(false);
    EXPECT_FALSE(record(id, IDocumentType::prodIncome));
    EXPECT_EQ(posting->introduce(), std::optional(false));
}

// A save stores the choice it shows: over a posting the server holds it asks
// nothing (a trip saved posted, then closed, is posted once); over none, a
// pending one or a refused one, the posting goes; a withdrawal goes over a
// posting the server holds.
TEST_F(IntroduceTest, aSaveStoringThePostingChoice_asksNothingOfAPostingTheServerHolds)
{
    struct Case {
        const char *name;
        std::optional<Stored> before;
        bool choice;
        bool queued;
    } cases[] = {
        {"posted there", Stored{.direction = true, .sent = true}, true, false},
        {"nothing before", std::nullopt, true, true},
        {"posting pending", Stored{.direction = true}, true, true},
        {"posting refused", Stored{.direction = true, .sent = true, .failed = true}, true, true},
        {"withdrawn there", Stored{.direction = false, .sent = true}, true, true},
        {"withdrawal of a posting held there", Stored{.direction = true, .sent = true}, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 id = addOutcome();
        clearQueues();
        if (c.before)
            store(IDocumentType::outcome, id, *c.before);
        const std::optional<ModIntroduceModel> before = record(id, IDocumentType::outcome);
        auto posting = controller(id, IDocumentType::outcome);
        posting->init(true);
        posting->change(c.choice);
        EXPECT_EQ(posting->introduce(), std::optional(c.choice));
        const std::optional<ModIntroduceModel> after = record(id, IDocumentType::outcome);
        if (c.queued) {
            ASSERT_TRUE(after);
            EXPECT_EQ(shortQueue(), (std::vector<QueueEntry>{{15, after->id}}));
        } else {
            EXPECT_EQ(after, before) << "the record the server holds stays as it is";
            EXPECT_TRUE(shortQueue().empty());
        }
    }
}

// Undo after a failure: a failed posting leaves no record (the document
// stands unposted), a failed cancel leaves the posting marked as sent; either
// way nothing goes to the server and no error is left.
TEST_F(IntroduceTest, undoAfterAFailureSendsNothingAndLeavesNoError)
{
    signIn(true, false);
    clock.set(DateTime::fromParts(2024, 5, 11, 8, 30));
    for (const bool failedDirection : {true, false}) {
        SCOPED_TRACE(failedDirection ? "failed posting" : "failed cancel");
        const qint64 id = addOutcome();
        store(IDocumentType::outcome, id, {.direction = failedDirection, .sent = true, .failed = true});
        clearQueues();
        sends = refreshes = 0;
        auto posting = controller(id);
        posting->init();
        ASSERT_TRUE(posting->hasError());

        posting->onBackTap();

        const std::optional<ModIntroduceModel> left = record(id);
        if (failedDirection) {
            EXPECT_FALSE(left);
        } else {
            ASSERT_TRUE(left);
            EXPECT_TRUE(left->introduceDirection);
            EXPECT_EQ(left->sendingTimestamp, std::optional(clock.now()));
            EXPECT_FALSE(left->error);
        }
        EXPECT_TRUE(shortQueue().empty());
        EXPECT_EQ(sends, 0);
        EXPECT_EQ(refreshes, 1);
        EXPECT_TRUE(posting->isActionStarted());
        posting->init();   // the owner re-reads the record
        EXPECT_FALSE(posting->hasError());
        EXPECT_EQ(posting->isIntroduced(), !failedDirection);
    }
}

// ---- a shipment's linked documents

TEST_F(IntroduceTest, postingAShipmentPostsItsReceiptEvenWhenPosted)
{
    signIn(true, false);
    const qint64 receipt = repo->addDocProdIncome(ProdIncomeModel{});
    store(IDocumentType::prodIncome, receipt, {.direction = true, .sent = true});
    const qint64 id = addOutcome();
    setOutcome(id, "prod_income_local_id", receipt);
    clearQueues();

    runVoid(controller(id)->onIntroduceTap(true));

    const std::optional<ModIntroduceModel> receiptRecord = record(receipt, IDocumentType::prodIncome);
    ASSERT_TRUE(receiptRecord);
    EXPECT_TRUE(receiptRecord->introduceDirection);
    // Posted there already: its record stays the sent one, queued to go again.
    EXPECT_TRUE(receiptRecord->sendingTimestamp);
    const QList<SendingQueueElementModel> queue = repo->getSendingShortQueue();
    EXPECT_TRUE(std::ranges::any_of(queue, [&](const SendingQueueElementModel &e) {
        return e.docType == IDocumentType::modIntroduce && e.docId == receiptRecord->id;
    }));
    EXPECT_TRUE(record(id));
}

TEST_F(IntroduceTest, overloadPartnerFollowsOnlyWhenItsStateDiffers)
{
    signIn(true, false);
    const qint64 id = addOutcome();
    const qint64 partner = addOutcome();
    setOutcome(id, "overload_local_id", partner);

    // Cancelling when the partner has no record adds none for it.
    store(IDocumentType::outcome, id, {.direction = true, .sent = true});
    runVoid(controller(id)->onIntroduceTap(false));
    EXPECT_FALSE(record(partner));

    // Posting follows to the partner...
    runVoid(controller(id)->onIntroduceTap(true));
    ASSERT_TRUE(record(partner));
    EXPECT_TRUE(record(partner)->introduceDirection);

    // ...but not when the partner is posted already (its record stays as sent).
    raw().exec("UPDATE doc_mod_introduce SET sending_timestamp = 1700000000");
    const qint64 partnerRecord = record(partner)->id;
    runVoid(controller(id)->onIntroduceTap(true));
    EXPECT_EQ(record(partner)->id, partnerRecord);
    EXPECT_TRUE(record(partner)->sendingTimestamp);

    // The partner found the other way round: it names this shipment.
    const qint64 other = addOutcome();
    const qint64 naming = addOutcome();
    setOutcome(naming, "overload_local_id", other);
    runVoid(controller(other)->onIntroduceTap(true));
    ASSERT_TRUE(record(naming));
    EXPECT_TRUE(record(naming)->introduceDirection);
}

// A shipment made from a parent: its counterpart is the child of the
// parent's overload partner, found by that partner's server id.
TEST_F(IntroduceTest, childOfAParentFindsTheChildOfTheParentsPartner)
{
    signIn(true, false);
    const qint64 parent = addOutcome();
    const qint64 parentPartner = addOutcome();
    giveServerId("doc_new_outcome", parent, 500);
    giveServerId("doc_new_outcome", parentPartner, 501);
    setOutcome(parent, "overload_local_id", parentPartner);
    const qint64 child = addOutcome();
    setOutcome(child, "parent_id", 500);
    const qint64 partnerChild = addOutcome();
    setOutcome(partnerChild, "parent_id", 501);

    runVoid(controller(child)->onIntroduceTap(true));

    ASSERT_TRUE(record(partnerChild));
    EXPECT_TRUE(record(partnerChild)->introduceDirection);
}

// The parent's partner has no server id yet: nothing else is posted. Looking
// its children up without an id took a shipment without a parent for one.
TEST_F(IntroduceTest, parentsPartnerWithoutServerIdPostsNoOtherShipment)
{
    signIn(true, false);
    const qint64 parent = addOutcome();
    const qint64 parentPartner = addOutcome();   // never sent
    giveServerId("doc_new_outcome", parent, 500);
    setOutcome(parent, "overload_local_id", parentPartner);
    const qint64 child = addOutcome();
    setOutcome(child, "parent_id", 500);
    const qint64 unrelated = addOutcome();   // no parent, no record
    clearQueues();

    runVoid(controller(child)->onIntroduceTap(true));

    EXPECT_TRUE(record(child));
    EXPECT_FALSE(record(unrelated));
    EXPECT_FALSE(record(parent));
    EXPECT_FALSE(record(parentPartner));
    EXPECT_EQ(rows("doc_mod_introduce"), 1);
}

} // namespace
} // namespace vm::test
