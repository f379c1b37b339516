// What each write of each weighing-document kind puts into the sending
// queues and which modification records it writes, over the document's
// status, whether the server knows it and the send flag.

#include "documents_test_support.h"

#include <functional>

namespace vm::test {
namespace {

// The 17 in the queue entry expected for an update record is a kind and has nothing to do with
// this server id.
constexpr qint64 kServerId = 17;

// How the table below reaches one document kind through the facade. An
// update starts from the stored document with its server id and sending
// time cleared, as a page's model may be: the stored ones must survive.
struct KindOps {
    const char *name;
    // The number that the queues and the update records hold in doc_type for this kind; the checks
    // compare it with what the write left there.
    qint64 kind;
    // Needed by the test for the two things it does past the facade: giving the row a server id
    // and checking that the id is still there after the update.
    const char *table;
    // Returns the local id of the new row. With `sent` the model carries a sending time, which
    // marks the document as one that was already sent; kinds whose lambda leaves a parameter
    // unnamed ignore it.
    std::function<qint64(WpCollectionsRepository &, DocStatuses, bool sent)> add;
    // Takes the local id that `add` returned; the row must exist, since the lambdas dereference
    // what the getter returns without checking it.
    std::function<void(WpCollectionsRepository &, qint64 id, DocStatuses, bool send)> update;
};

// Works on its own copy and needs a model whose server id and sending time are both optional. If
// an update trusted these empty fields over the stored ones, a known document would look new and
// be queued again instead of getting an update record.
template <class Model>
Model unsent(Model m)
{
    m.serverId = std::nullopt;
    m.sendingTimestamp = std::nullopt;
    return m;
}

// The model type appears only in the result, so it cannot be deduced and callers name it, as in
// withStatus<OutcomeModel>(s, sent).
template <class Model>
Model withStatus(DocStatuses status, bool sent)
{
    Model m{};
    m.status = status;
    // The rules tested here ask whether there is a sending time, so one fixed date serves all the
    // kinds.
    if (sent)
        m.sendingTimestamp = DateTime::fromParts(2024, 5, 1);
    return m;
}

// For this kind both the status and the sending time decide about an insert: a closed shipment is
// queued, but the same one with a sending time is not.
const KindOps kOutcome{
    "shipment", 13, "doc_new_outcome",
    [](WpCollectionsRepository &r, DocStatuses s, bool sent) {
        return r.addDocOutcome(withStatus<OutcomeModel>(s, sent));
    },
    [](WpCollectionsRepository &r, qint64 id, DocStatuses s, bool send) {
        // The model is read back first, so the update changes the status and the two cleared
        // fields and leaves the rest as stored.
        OutcomeModel m = unsent(*r.getDocOutcome(id));
        m.status = s;
        r.updateDocOutcome(m, send);
    }};
// Its insert case uses a draft, which a shipment's insert would not queue, so the two kinds cannot
// share one status rule.
const KindOps kOutcomeTask{
    "shipment order", 20, "doc_outcome_task",
    [](WpCollectionsRepository &r, DocStatuses s, bool sent) {
        return r.addDocOutcomeTask(withStatus<OutcomeTaskModel>(s, sent));
    },
    [](WpCollectionsRepository &r, qint64 id, DocStatuses s, bool send) {
        OutcomeTaskModel m = unsent(*r.getDocOutcomeTask(id));
        m.status = s;
        r.updateDocOutcomeTask(m, send);
    }};
// The status counts only while the server does not know the movement: an update in work leaves
// nothing then, but a known movement in the laboratory still gets a record.
const KindOps kInmove{
    "movement", 4, "doc_new_inmove",
    [](WpCollectionsRepository &r, DocStatuses s, bool sent) {
        return r.addDocInmove(withStatus<InmoveModel>(s, sent));
    },
    [](WpCollectionsRepository &r, qint64 id, DocStatuses s, bool send) {
        InmoveModel m = unsent(*r.getDocInmove(id));
        m.status = s;
        r.updateDocInmove(m, send);
    }};
// The update has no send flag to pass on, so its lambda drops the parameter; a kYes in the flag
// place of an update case changes nothing in the call.
const KindOps kInmoveBox{
    "movement box", 24, "doc_inmove_boxes",
    [](WpCollectionsRepository &r, DocStatuses s, bool sent) {
        return r.addDocInmoveBox(withStatus<InmoveBoxModel>(s, sent));
    },
    [](WpCollectionsRepository &r, qint64 id, DocStatuses s, bool) {
        InmoveBoxModel m = unsent(*r.getDocInmoveBox(id));
        m.status = s;
        r.updateDocInmoveBox(m);
    }};
// Neither lambda uses the status, so the one written in a case serves only its printed name. The
// entry's own status is left to the facade.
const KindOps kTara{
    "tare entry", 2, "doc_new_tara_weight_jurn",
    [](WpCollectionsRepository &r, DocStatuses, bool sent) {
        TaraModel m{};
        if (sent)
            m.sendingTimestamp = DateTime::fromParts(2024, 5, 1);
        return r.addDocTara(m, std::chrono::hours(12));
    },
    [](WpCollectionsRepository &r, qint64 id, DocStatuses, bool) { r.updateDocTara(unsent(*r.getDocTara(id))); }};
// The status limits even the updates of a known receipt: in work and closed give a record, draft
// and laboratory give nothing. An unknown receipt is queued when closed, but not while in work.
const KindOps kProdIncome{
    "receipt", 3, "doc_new_prod_income",
    [](WpCollectionsRepository &r, DocStatuses s, bool sent) {
        return r.addDocProdIncome(withStatus<ProdIncomeModel>(s, sent));
    },
    [](WpCollectionsRepository &r, qint64 id, DocStatuses s, bool send) {
        ProdIncomeModel m = unsent(*r.getDocProdIncome(id));
        m.status = s;
        r.updateDocProdIncome(m, send);
    }};
// Unlike the receipt it belongs beside, a box is queued by its insert, and an update of a draft
// box is queued too.
const KindOps kProdincomeBox{
    "receipt box", 25, "doc_prodincome_boxes",
    [](WpCollectionsRepository &r, DocStatuses s, bool sent) {
        return r.addDocProdincomeBox(withStatus<ProdincomeBoxModel>(s, sent));
    },
    [](WpCollectionsRepository &r, qint64 id, DocStatuses s, bool send) {
        ProdincomeBoxModel m = unsent(*r.getDocProdincomeBox(id));
        m.status = s;
        r.updateDocProdincomeBox(m, send);
    }};

// An update of a registry the server does not know leaves nothing even with the send flag: the
// insert has already queued it, and the test has cleared that entry.
const KindOps kHreestr{
    "harvest registry", 5, "doc_new_hreestr",
    [](WpCollectionsRepository &r, DocStatuses s, bool sent) {
        return r.addDocHreestr(withStatus<HreestrModel>(s, sent));
    },
    [](WpCollectionsRepository &r, qint64 id, DocStatuses s, bool send) {
        HreestrModel m = unsent(*r.getDocHreestr(id));
        m.status = s;
        r.updateDocHreestr(m, send);
    }};
// The status is checked before the server id matters: a known trip in work gets no record, while a
// known closed one does.
const KindOps kTrip{
    "trip", 7, "doc_new_hreestr_reis",
    [](WpCollectionsRepository &r, DocStatuses s, bool sent) {
        return r.addDocHreestrReis(withStatus<HreestrReisModel>(s, sent));
    },
    [](WpCollectionsRepository &r, qint64 id, DocStatuses s, bool send) {
        HreestrReisModel m = unsent(*r.getDocHreestrReis(id));
        m.status = s;
        r.updateDocHreestrReis(m, send);
    }};
// A sent update of an unknown draft is queued and one of a known draft gets a record, so for
// tickets the server id alone picks between the two.
const KindOps kTicket{
    "ticket", 8, "doc_new_hreestr_ticket",
    [](WpCollectionsRepository &r, DocStatuses s, bool sent) {
        HreestrTicketModel m = withStatus<HreestrTicketModel>(s, sent);
        m.parentLocalId = 900;   // a trip not stored: nothing to spread
        return r.addOldDocHreestrTicket(m);
    },
    [](WpCollectionsRepository &r, qint64 id, DocStatuses s, bool send) {
        HreestrTicketModel m = unsent(*r.getDocHreestrTicket(id));
        m.status = s;
        r.updateDocHreestrTicket(m, send);
    }};
// Follows the same pattern as the ticket, without a parent to set: the cases run on drafts, to
// show that no closing is needed.
const KindOps kConGroup{
    "container group", 26, "doc_hreestr_con_groups",
    [](WpCollectionsRepository &r, DocStatuses s, bool sent) {
        return r.addDocHreestrConGroup(withStatus<HreestrConGroupModel>(s, sent));
    },
    [](WpCollectionsRepository &r, qint64 id, DocStatuses s, bool send) {
        HreestrConGroupModel m = unsent(*r.getDocHreestrConGroup(id));
        m.status = s;
        r.updateDocHreestrConGroup(m, send);
    }};
// The draft cases of this kind also show that a known box saved without the send flag leaves
// neither a record nor a queue entry.
const KindOps kTripBox{
    "trip box", 23, "doc_hreestr_boxes",
    [](WpCollectionsRepository &r, DocStatuses s, bool sent) {
        return r.addDocHreestrBox(withStatus<HreestrBoxModel>(s, sent));
    },
    [](WpCollectionsRepository &r, qint64 id, DocStatuses s, bool send) {
        HreestrBoxModel m = unsent(*r.getDocHreestrBox(id));
        m.status = s;
        r.updateDocHreestrBox(m, send);
    }};
// The update takes no send flag, so what it queues depends on the status and the stored server id:
// closing an unknown registry queues it, and a known one leaves nothing.
const KindOps kDreestr{
    "driver registry", 6, "doc_new_dreestr",
    [](WpCollectionsRepository &r, DocStatuses s, bool sent) {
        DreestrModel m = withStatus<DreestrModel>(s, sent);
        m.zskId = 1;
        m.jurpersonId = 2;
        return r.addDocDreestr(m);
    },
    [](WpCollectionsRepository &r, qint64 id, DocStatuses s, bool) {
        DreestrModel m = unsent(*r.getDocDreestr(id));
        m.status = s;
        r.updateDocDreestr(m);
    }};
// A sent update that closes an unknown registry leaves nothing, yet a known one gets a record even
// as a draft.
const KindOps kIreestr{
    "movement registry", 21, "doc_ireestr",
    [](WpCollectionsRepository &r, DocStatuses s, bool sent) {
        return r.addDocIreestr(withStatus<IreestrModel>(s, sent));
    },
    [](WpCollectionsRepository &r, qint64 id, DocStatuses s, bool send) {
        IreestrModel m = unsent(*r.getDocIreestr(id));
        m.status = s;
        r.updateDocIreestr(m, send);
    }};
// The add ignores both the status and the sent flag, so an insert case for this kind cannot
// describe a driver already sent. Its kind is 0, which is a valid number here and no sign of a
// missing one.
const KindOps kNewDriver{
    "new driver", 0, "doc_new_drivers",
    [](WpCollectionsRepository &r, DocStatuses, bool) { return r.addNewDriver(NewDriverModel{}); },
    [](WpCollectionsRepository &r, qint64 id, DocStatuses, bool) { r.updateNewDriver(unsent(*r.getNewDriver(id))); }};
// Like the new driver, it always starts from an empty model; the update saves what is stored, with
// the server id and sending time cleared.
const KindOps kNewParty{
    "new party", 1, "doc_new_parties",
    [](WpCollectionsRepository &r, DocStatuses, bool) { return r.addNewParty(NewPartyModel{}); },
    [](WpCollectionsRepository &r, qint64 id, DocStatuses, bool) { r.updateNewParty(unsent(*r.getNewParty(id))); }};

// The three traces a write may leave: none, an entry that names the document itself, or an update
// record with an entry that names the record.
enum class Expect { nothing, queued, updateRecord };

// One row of the table below: a single write, the state it starts from and the trace it must
// leave.
struct QueueCase {
    // Points at one of the constants above, which live as long as the program, so copies of a case
    // stay valid.
    const KindOps *ops;
    bool update;        // else the single insert
    // For an insert the status of the new model; for an update the one being saved over a stored
    // draft, where the kind uses it.
    DocStatuses status;
    bool serverKnown;   // update: the stored row has a server id
    bool flag;          // insert: the model has a sending time; update: the send flag
    Expect expect;
};

// The flag is printed in words that fit the write, since it means a sending time for an insert and
// the send flag for an update. The server id is left out for inserts, which do not use it.
void PrintTo(const QueueCase &c, std::ostream *os)
{
    *os << c.ops->name << (c.update ? " update" : " insert") << ", status " << c.status.value()
        << (c.update ? (c.serverKnown ? ", server id" : ", local") : "")
        << (c.update ? (c.flag ? ", send" : ", no send") : (c.flag ? ", sent" : ""));
}

class QueueRulesTest : public DocumentsTest, public ::testing::WithParamInterface<QueueCase> {};

// Brings the document to the case's starting state, makes the one write under test and then
// compares the queues and the update records with the expected trace.
TEST_P(QueueRulesTest, writeQueuesOrRecordsAsTheKindSays)
{
    const QueueCase c = GetParam();
    const KindOps &ops = *c.ops;
    qint64 id = 0;
    if (c.update) {
        // An update starts from an unsent draft, so a case with closed tests the save that closes
        // the document.
        id = ops.add(*repo, DocStatuses::draft, false);
        if (c.serverKnown)
            giveServerId(ops.table, id, kServerId);
        // Must stand between the add and the update: several kinds, such as the harvest registry,
        // are queued by their insert, and that entry would be taken for one left by the update.
        clearQueues();
        ops.update(*repo, id, c.status, c.flag);
        // The stored server id is never lost to a model without one.
        const qint64 keptServerId =
            count((std::string("SELECT count(*) FROM ") + ops.table + " WHERE id = ? AND server_id = ?").c_str(),
                  {id, kServerId});
        // The zero matters too: for a document the server does not know, the update must not make
        // up an id. A NULL server_id matches no number, so such a row is not counted.
        EXPECT_EQ(keptServerId, c.serverKnown ? 1 : 0);
    } else {
        id = ops.add(*repo, c.status, c.flag);
    }

    // Holds for all cases: the single writes use the short queue only.
    EXPECT_TRUE(longQueue().empty());
    switch (c.expect) {
    case Expect::nothing:
        EXPECT_TRUE(shortQueue().empty());
        // Checked besides the queue, so that a record written without its queue entry fails the
        // case as well.
        EXPECT_EQ(updateRecords(ops.kind, id), 0);
        break;
    case Expect::queued:
        // Comparing the whole list also catches a second entry for the same document or one for
        // another kind.
        EXPECT_EQ(shortQueue(), (std::vector<QueueEntry>{{ops.kind, id}}));
        EXPECT_EQ(updateRecords(ops.kind, id), 0);
        break;
    // The braces give the constant below a scope of its own, which C++ needs when a later label
    // could jump past its initialization.
    case Expect::updateRecord: {
        // Fatal, because the next query has no condition and reads the record's id on the strength
        // of there being one.
        ASSERT_EQ(updateRecords(ops.kind, id), 1);
        const qint64 record = count("SELECT id FROM doc_mod_doc_update");
        // The entry names the record and not the document: for a shipment whose update record has
        // id r, the queue holds kind 17 with id r, not kind 13 with the shipment's id.
        EXPECT_EQ(shortQueue(), (std::vector<QueueEntry>{{17, record}}));
        break;
    }
    }
}

using S = DocStatuses;
// These fill both the server id and the flag columns of the table, in that order. An insert row
// has kNo for the server id, which the insert path does not read.
constexpr bool kNo = false, kYes = true;
// The values must match QueueCase::update, where true means an update.
constexpr bool kInsert = false, kUpdate = true;
// Short names that keep each case on one line, so that the rows of a kind can be compared column
// by column.
constexpr Expect kNothing = Expect::nothing, kQueued = Expect::queued, kRecord = Expect::updateRecord;

// clang-format off
INSTANTIATE_TEST_SUITE_P(Writes, QueueRulesTest, ::testing::Values(
    // Shipments: queued only closed or getting the certificate, and unsent.
    QueueCase{&kOutcome, kInsert, S::draft, kNo, kNo, kNothing},
    QueueCase{&kOutcome, kInsert, S::laboratory, kNo, kNo, kNothing},
    QueueCase{&kOutcome, kInsert, S::closed, kNo, kNo, kQueued},
    QueueCase{&kOutcome, kInsert, S::receivingVSD, kNo, kNo, kQueued},
    QueueCase{&kOutcome, kInsert, S::closed, kNo, kYes, kNothing},
    QueueCase{&kOutcome, kUpdate, S::closed, kNo, kYes, kQueued},
    QueueCase{&kOutcome, kUpdate, S::receivingVSD, kNo, kYes, kQueued},
    QueueCase{&kOutcome, kUpdate, S::laboratory, kNo, kYes, kNothing},
    QueueCase{&kOutcome, kUpdate, S::closed, kNo, kNo, kNothing},
    QueueCase{&kOutcome, kUpdate, S::closed, kYes, kYes, kRecord},
    QueueCase{&kOutcome, kUpdate, S::draft, kYes, kYes, kRecord},
    QueueCase{&kOutcome, kUpdate, S::closed, kYes, kNo, kNothing},
    // Shipment orders: queued whatever their status.
    QueueCase{&kOutcomeTask, kInsert, S::draft, kNo, kNo, kQueued},
    QueueCase{&kOutcomeTask, kInsert, S::draft, kNo, kYes, kNothing},
    QueueCase{&kOutcomeTask, kUpdate, S::inWork, kNo, kYes, kQueued},
    QueueCase{&kOutcomeTask, kUpdate, S::inWork, kYes, kYes, kRecord},
    QueueCase{&kOutcomeTask, kUpdate, S::closed, kNo, kNo, kNothing},
    // Movements: the queue takes them closed; known ones get a record in any status.
    QueueCase{&kInmove, kInsert, S::inWork, kNo, kNo, kNothing},
    QueueCase{&kInmove, kInsert, S::closed, kNo, kNo, kQueued},
    QueueCase{&kInmove, kUpdate, S::closed, kNo, kYes, kQueued},
    QueueCase{&kInmove, kUpdate, S::inWork, kNo, kYes, kNothing},
    QueueCase{&kInmove, kUpdate, S::laboratory, kYes, kYes, kRecord},
    QueueCase{&kInmove, kUpdate, S::closed, kNo, kNo, kNothing},
    // Movement boxes: every insert queued, no update ever.
    QueueCase{&kInmoveBox, kInsert, S::draft, kNo, kNo, kQueued},
    QueueCase{&kInmoveBox, kUpdate, S::closed, kNo, kYes, kNothing},
    QueueCase{&kInmoveBox, kUpdate, S::closed, kYes, kYes, kNothing},
    // Tare entries: always closed, always queued; updates only rewrite.
    QueueCase{&kTara, kInsert, S::closed, kNo, kNo, kQueued},
    QueueCase{&kTara, kUpdate, S::closed, kYes, kYes, kNothing},
    // Receipts: never by the insert; a sent save in work or closed.
    QueueCase{&kProdIncome, kInsert, S::closed, kNo, kNo, kNothing},
    QueueCase{&kProdIncome, kUpdate, S::closed, kNo, kYes, kQueued},
    QueueCase{&kProdIncome, kUpdate, S::inWork, kNo, kYes, kNothing},
    QueueCase{&kProdIncome, kUpdate, S::inWork, kYes, kYes, kRecord},
    QueueCase{&kProdIncome, kUpdate, S::closed, kYes, kYes, kRecord},
    QueueCase{&kProdIncome, kUpdate, S::laboratory, kYes, kYes, kNothing},
    QueueCase{&kProdIncome, kUpdate, S::draft, kYes, kYes, kNothing},
    QueueCase{&kProdIncome, kUpdate, S::closed, kYes, kNo, kNothing},
    // Receipt boxes: queued whatever their status.
    QueueCase{&kProdincomeBox, kInsert, S::draft, kNo, kNo, kQueued},
    QueueCase{&kProdincomeBox, kUpdate, S::draft, kNo, kYes, kQueued},
    QueueCase{&kProdincomeBox, kUpdate, S::closed, kYes, kYes, kRecord},
    QueueCase{&kProdincomeBox, kUpdate, S::closed, kNo, kNo, kNothing},
    // Harvest registries: queued once, by the insert, whatever their status.
    QueueCase{&kHreestr, kInsert, S::draft, kNo, kNo, kQueued},
    QueueCase{&kHreestr, kUpdate, S::closed, kNo, kYes, kNothing},
    QueueCase{&kHreestr, kUpdate, S::closed, kYes, kYes, kRecord},
    QueueCase{&kHreestr, kUpdate, S::closed, kYes, kNo, kNothing},
    // Trips: sent in the laboratory or closed.
    QueueCase{&kTrip, kInsert, S::inWork, kNo, kNo, kNothing},
    QueueCase{&kTrip, kInsert, S::laboratory, kNo, kNo, kQueued},
    QueueCase{&kTrip, kInsert, S::closed, kNo, kNo, kQueued},
    QueueCase{&kTrip, kUpdate, S::laboratory, kNo, kYes, kQueued},
    QueueCase{&kTrip, kUpdate, S::inWork, kYes, kYes, kNothing},
    QueueCase{&kTrip, kUpdate, S::closed, kYes, kYes, kRecord},
    QueueCase{&kTrip, kUpdate, S::closed, kNo, kNo, kNothing},
    // Tickets, container groups and trip boxes: queued whatever their status.
    QueueCase{&kTicket, kInsert, S::draft, kNo, kNo, kQueued},
    QueueCase{&kTicket, kUpdate, S::draft, kNo, kYes, kQueued},
    QueueCase{&kTicket, kUpdate, S::draft, kYes, kYes, kRecord},
    QueueCase{&kTicket, kUpdate, S::draft, kNo, kNo, kNothing},
    QueueCase{&kConGroup, kInsert, S::draft, kNo, kNo, kQueued},
    QueueCase{&kConGroup, kUpdate, S::draft, kNo, kYes, kQueued},
    QueueCase{&kConGroup, kUpdate, S::draft, kYes, kYes, kRecord},
    QueueCase{&kTripBox, kInsert, S::draft, kNo, kNo, kQueued},
    QueueCase{&kTripBox, kUpdate, S::draft, kYes, kYes, kRecord},
    QueueCase{&kTripBox, kUpdate, S::draft, kNo, kNo, kNothing},
    // Driver registries: a closed insert, and a save that closes one the server
    // does not know; a save of a known one never.
    QueueCase{&kDreestr, kInsert, S::draft, kNo, kNo, kNothing},
    QueueCase{&kDreestr, kInsert, S::closed, kNo, kNo, kQueued},
    QueueCase{&kDreestr, kUpdate, S::closed, kNo, kYes, kQueued},
    QueueCase{&kDreestr, kUpdate, S::closed, kYes, kYes, kNothing},
    // Movement registries: queued by the insert whatever their status.
    QueueCase{&kIreestr, kInsert, S::draft, kNo, kNo, kQueued},
    QueueCase{&kIreestr, kUpdate, S::closed, kNo, kYes, kNothing},
    QueueCase{&kIreestr, kUpdate, S::draft, kYes, kYes, kRecord},
    // New drivers and parties: always closed, queued by the insert only.
    QueueCase{&kNewDriver, kInsert, S::closed, kNo, kNo, kQueued},
    QueueCase{&kNewDriver, kUpdate, S::closed, kYes, kYes, kNothing},
    QueueCase{&kNewParty, kInsert, S::closed, kNo, kNo, kQueued},
    QueueCase{&kNewParty, kUpdate, S::closed, kYes, kYes, kNothing}));
// clang-format on

} // namespace
} // namespace vm::test
