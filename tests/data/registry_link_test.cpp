// Pending links of internal movements, production receipts and harvest trips
// to driver registries: replacement of a document's older link, the queue
// entry of the record, the registry written into the document at once, and
// the refusal of a link to a missing document or registry.

#include "data_test_support.h"
#include "domain/repository/documents/document_members.h"

#include <gtest/gtest.h>

#include <functional>

namespace vm::test {
namespace {

// Every test starts from registries 1 and 2, movement 10, receipt 20 and trip 30. The document ids
// differ between the tables, so a link written to the wrong table finds no row there.
class RegistryLinkTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, since the inserts below go through its database.
        RepositoryTest::SetUp();
        // Each id doubles as the document number, which keeps the two registries apart in that
        // column as well.
        for (qint64 id : {1, 2})
            raw().exec("INSERT INTO doc_new_dreestr (id, status, zsk_id, jurperson, doc_type, doc_date, doc_pref, "
                       "doc_num, doc_status) VALUES (?, 0, 1, 1, 6, 0, 'ДР', ?, 0)",
                       {id, id});
        raw().exec("INSERT INTO doc_new_inmove (id, status, doc_type, doc_date, doc_pref, doc_num, jurperson, "
                   "zsk_from, zsk_to, work_shift, user_id) VALUES (10, 3, 4, 0, 'ВП', 1, 1, 1, 2, 1, 1)");
        // Unlike the movement, the receipt starts out linked to registry 1, so that a link to no
        // registry has something to clear.
        raw().exec("INSERT INTO doc_new_prod_income (id, status, doc_type, doc_date, doc_pref, doc_num, jurperson, "
                   "zsk, work_shift, user_id, dreestr_local_id) VALUES (20, 3, 3, 0, 'ПП', 1, 1, 1, 1, 1, 1)");
        raw().exec("INSERT INTO doc_new_hreestr_reis (id, status, zsk_id, jurperson, dicmount, sign_auto_ststus, "
                   "sign_night) VALUES (30, 3, 1, 1, 1, 0, 0)");
    }

    // The table name is joined into the text because SQL placeholders stand for values, not for
    // identifiers. The raw value is returned so that callers can tell null from an id; taking a
    // qint64 out of a null fails.
    db::DbValue documentRegistry(const char *table, qint64 id)
    {
        return raw().scalar((std::string("SELECT dreestr_local_id FROM ") + table + " WHERE id = ?").c_str(), {id});
    }
    QList<SendingQueueElementModel> queue() { return repo->getSendingShortQueue(); }

};

TEST_F(RegistryLinkTest, relinkingAMovement_leavesOneRecordTwoEntriesAndTheNewRegistryInTheDocument)
{
    const qint64 first = repo->addModInmoveSetDreestr({.docLocalId = 10, .dreestrLocalId = 1});
    // Moving the clock separates the two links in time, so the later check on createTimestamp can
    // only match the second one.
    clock.set(clock.now().addSeconds(10));
    // The year 2000 is passed on purpose: the stored record must carry the current clock time
    // instead of the caller's value.
    const qint64 second = repo->addModInmoveSetDreestr({.docLocalId = 10,
                                                        .dreestrLocalId = 2,
                                                        .error = QStringLiteral("e"),
                                                        .createTimestamp = DateTime::fromParts(2000)});

    const QList<ModInmoveSetDreestrModel> all = repo->getModInmoveSetDreestrList();
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0], (ModInmoveSetDreestrModel{.id = second,
                                                .docLocalId = 10,
                                                .dreestrLocalId = 2,
                                                .error = QStringLiteral("e"),
                                                .createTimestamp = clock.now()}));
    EXPECT_EQ(repo->getModInmoveSetDreestrFromDoc(10), all[0]);
    EXPECT_EQ(std::get<qint64>(documentRegistry("doc_new_inmove", 10)), 2);
    const QList<SendingQueueElementModel> q = queue();
    // Replacing the record does not withdraw its queue entry. The first entry still names the id
    // of the replaced record, and the new one follows it.
    ASSERT_EQ(q.size(), 2);
    EXPECT_EQ(q[0].docId, first);
    EXPECT_EQ(q[1].docId, second);
    EXPECT_EQ(q[1].docType, IDocumentType::modInmoveSetDreestr);
}

// Linking is a local write of the document: its change time moves to the
// moment of the link, so a download whose change time lies between the
// document's old time and the link (the download replaces a row only when the
// server's change time is later than the stored one) leaves the link in place.
TEST_F(RegistryLinkTest, linkingADocument_movesItsChangeTimeToTheLink)
{
    struct Case {
        const char *table;
        qint64 id;
        std::function<void()> link;
    };
    // The links are wrapped in functions so that they run inside the loop, after the clock has
    // moved. The receipt is linked to no registry, which must count as a change of the document
    // too.
    const Case cases[] = {
        {"doc_new_inmove", 10, [&] { repo->addModInmoveSetDreestr({.docLocalId = 10, .dreestrLocalId = 2}); }},
        {"doc_new_prod_income", 20,
         [&] { repo->addModProdIncomeSetDreestr({.docLocalId = 20, .dreestrLocalId = std::nullopt}); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table);
        const std::string changeTime = std::string("SELECT change_timestamp FROM ") + c.table + " WHERE id = ?";
        // The column holds whole seconds, hence the factor of 1000000 to reach microseconds.
        const DateTime before = DateTime::fromMicrosecondsSinceEpoch(
            std::get<qint64>(raw().scalar(changeTime.c_str(), {c.id})) * 1000000);
        // The hour leaves room for a server change that is later than the document's old time and
        // still earlier than the link. The clock is not reset between cases, so the second link
        // happens two hours after the start.
        clock.set(clock.now().addSeconds(3600));
        c.link();

        const qint64 stored = std::get<qint64>(raw().scalar(changeTime.c_str(), {c.id}));
        EXPECT_EQ(stored, clock.now().millisecondsSinceEpoch() / 1000);
        // One minute before the link stands for a download from the gap between the old change
        // time and the link; the assertion below makes sure it really falls there.
        const DateTime serverChange = clock.now().addSeconds(-60);
        ASSERT_TRUE(serverChange.isAfter(before));
        // This repeats the download's own comparison in seconds. The server's time is the stored
        // one minus 60, so it is not later and the row would be kept.
        EXPECT_FALSE(serverChange.microsecondsSinceEpoch() / 1000000 > stored) << "the download would replace the link";
    }
}

TEST_F(RegistryLinkTest, linkingAReceiptToNoRegistry_clearsItsRegistryAtOnce)
{
    const qint64 id = repo->addModProdIncomeSetDreestr({.docLocalId = 20, .dreestrLocalId = std::nullopt});

    EXPECT_TRUE(db::isNull(documentRegistry("doc_new_prod_income", 20)));
    const std::optional<ModProdIncomeSetDreestrModel> stored = repo->getModProdIncomeSetDreestr(id);
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->dreestrLocalId);
    // The entry's own id is copied from the queue because its number does not matter here; the
    // comparison is about there being one entry, with the right kind and record id.
    EXPECT_EQ(queue(),
              (QList<SendingQueueElementModel>{
                  {.id = queue().front().id, .docType = IDocumentType::modProdIncomeSetDreestr, .docId = id}}));
}

// A link to a document or registry that is not here (a download removed it
// after the page read it) is refused as a save of a gone document is, naming
// what is missing, and leaves the older link, the queue and the document as
// they were.
TEST_F(RegistryLinkTest, linkToAMissingDocumentOrRegistry_isRefusedAsGoneAndChangesNothing)
{
    // A valid link is made first, so that there is an older record, a queue entry and a document
    // value for the refused links to leave untouched.
    repo->addModInmoveSetDreestr({.docLocalId = 10, .dreestrLocalId = 1});
    const QList<SendingQueueElementModel> before = queue();

    struct Case {
        std::function<void()> add;
        IDocumentType kind;
        qint64 id;
    };
    // The error names the row that is missing: registry 99 when movement 10 exists, but movement
    // 11 when registry 1 exists. A link that names no registry still has its document checked, and
    // trip links are checked on both sides in the same way.
    const Case cases[] = {
        {[&] { repo->addModInmoveSetDreestr({.docLocalId = 10, .dreestrLocalId = 99}); }, IDocumentType::dreestr, 99},
        {[&] { repo->addModInmoveSetDreestr({.docLocalId = 11, .dreestrLocalId = 1}); }, IDocumentType::inmove, 11},
        {[&] { repo->addModInmoveSetDreestr({.docLocalId = 11}); }, IDocumentType::inmove, 11},
        {[&] { repo->addModProdIncomeSetDreestr({.docLocalId = 21, .dreestrLocalId = 1}); },
         IDocumentType::prodIncome, 21},
        {[&] { repo->addModHreestrReisModDreestr({.hreestrReisLocalId = 31}); }, IDocumentType::hreestrReis, 31},
        {[&] { repo->addModHreestrReisModDreestr({.hreestrReisLocalId = 30, .dreestrLocalId = 98}); },
         IDocumentType::dreestr, 98},
    };
    for (const Case &c : cases) {
        try {
            c.add();
            ADD_FAILURE() << "a link to a missing row was taken: " << c.id;
        } catch (const DocumentGoneError &e) {
            EXPECT_EQ(e.kind(), c.kind.value());
            EXPECT_EQ(e.localId(), c.id);
        }
    }

    // One record, still pointing to registry 1, shows that a refused link does not delete the
    // older one on its way to failing.
    ASSERT_EQ(repo->getModInmoveSetDreestrList().size(), 1);
    EXPECT_EQ(repo->getModInmoveSetDreestrList()[0].dreestrLocalId, 1);
    EXPECT_EQ(std::get<qint64>(documentRegistry("doc_new_inmove", 10)), 1);
    EXPECT_TRUE(repo->getModProdIncomeSetDreestrList().isEmpty());
    EXPECT_TRUE(repo->getModHreestrReisModDreestrList().isEmpty());
    EXPECT_EQ(queue(), before);
}

TEST_F(RegistryLinkTest, tripLinks_replaceByTripOnlyAndLeaveTheTripRowAlone)
{
    // These two links name no trip, so neither replaces the other, even though both point to the
    // same registry.
    const qint64 noTripA = repo->addModHreestrReisModDreestr({.dreestrLocalId = 1});
    const qint64 noTripB = repo->addModHreestrReisModDreestr({.dreestrLocalId = 1});
    repo->addModHreestrReisModDreestr({.hreestrReisId = 700, .hreestrReisLocalId = 30, .dreestrLocalId = 1});
    clock.set(clock.now().addSeconds(5));
    // This one names trip 30 again and replaces the link made just before it, which leaves three
    // records of the four added. Its timestamp of 2000 gives way to the clock, as with movements.
    const qint64 latest = repo->addModHreestrReisModDreestr({.hreestrReisId = 700,
                                                             .hreestrReisLocalId = 30,
                                                             .dreestrId = 800,
                                                             .dreestrLocalId = 2,
                                                             .timestamp = DateTime::fromParts(2000)});

    EXPECT_TRUE(repo->getModHreestrReisModDreestr(noTripA));
    EXPECT_TRUE(repo->getModHreestrReisModDreestr(noTripB));
    EXPECT_EQ(repo->getModHreestrReisModDreestrList().size(), 3);
    EXPECT_EQ(repo->getModHreestrReisModDreestrFromPpu(30),
              (HreestrReisModDreestrModel{.id = latest,
                                          .hreestrReisId = 700,
                                          .hreestrReisLocalId = 30,
                                          .dreestrId = 800,
                                          .dreestrLocalId = 2,
                                          .timestamp = clock.now()}));
    // The link is only recorded; the trip's own registry column stays null, whereas linking a
    // movement or a receipt writes that column at once.
    EXPECT_TRUE(db::isNull(documentRegistry("doc_new_hreestr_reis", 30)));
    // Four adds leave four entries, including the one for the replaced record.
    EXPECT_EQ(queue().size(), 4);
    EXPECT_EQ(queue().back().docType, IDocumentType::hreestrReisModDreestr);
    EXPECT_FALSE(repo->getModHreestrReisModDreestrFromPpu(31));
}

TEST_F(RegistryLinkTest, deletingARegistry_takesItsLinksButNotTheirQueueEntries)
{
    repo->addModInmoveSetDreestr({.docLocalId = 10, .dreestrLocalId = 1});
    repo->addModProdIncomeSetDreestr({.docLocalId = 20, .dreestrLocalId = 2});
    repo->addModHreestrReisModDreestr({.hreestrReisLocalId = 30, .dreestrLocalId = 1});
    EXPECT_EQ(repo->getModInmoveSetDreestrListFromDreestr(1).size(), 1);
    EXPECT_EQ(repo->getModHreestrReisModDreestrListFromDreestr(1).size(), 1);
    EXPECT_EQ(repo->getModProdIncomeSetDreestrListFromDreestr(2).size(), 1);

    // The row is deleted with plain SQL, past the repository, so its links have to disappear
    // through the database schema itself.
    raw().exec("DELETE FROM doc_new_dreestr WHERE id = 1");

    EXPECT_TRUE(repo->getModInmoveSetDreestrList().isEmpty());
    EXPECT_TRUE(repo->getModHreestrReisModDreestrList().isEmpty());
    // The receipt's link points to registry 2 and has to survive the deletion of registry 1.
    EXPECT_EQ(repo->getModProdIncomeSetDreestrList().size(), 1);
    // The entries of the two vanished links stay queued, so whoever works through the queue has to
    // expect entries whose record is gone.
    EXPECT_EQ(queue().size(), 3);
}

TEST_F(RegistryLinkTest, updates_rewriteTheRecordTheTripOneWithTheCurrentTime)
{
    const qint64 inmove = repo->addModInmoveSetDreestr({.docLocalId = 10, .dreestrLocalId = 1});
    const qint64 trip = repo->addModHreestrReisModDreestr({.hreestrReisLocalId = 30, .dreestrLocalId = 1});
    // Counted after both adds, so the last check of the test shows that updates put nothing into
    // the queue.
    const qsizetype queued = queue().size();
    // Without this step the old and new times would be equal, and neither the kept nor the renewed
    // timestamp could be told apart.
    clock.set(clock.now().addSeconds(60));

    ModInmoveSetDreestrModel m = *repo->getModInmoveSetDreestr(inmove);
    const DateTime created = m.createTimestamp;
    m.error = QStringLiteral("отказ сервера");
    repo->updateModInmoveSetDreestr(m);
    EXPECT_EQ(repo->getModInmoveSetDreestr(inmove), m);
    EXPECT_EQ(repo->getModInmoveSetDreestr(inmove)->createTimestamp, created);   // not restamped

    HreestrReisModDreestrModel t = *repo->getModHreestrReisModDreestr(trip);
    repo->updateModHreestrReisModDreestr(t);   // unchanged, still restamped
    EXPECT_EQ(repo->getModHreestrReisModDreestr(trip)->timestamp, clock.now());

    // No record has id 999. The update must neither fail nor insert one, although receipt 20
    // itself exists.
    repo->updateModProdIncomeSetDreestr({.id = 999, .docLocalId = 20, .createTimestamp = clock.now()});
    EXPECT_TRUE(repo->getModProdIncomeSetDreestrList().isEmpty());
    EXPECT_EQ(queue().size(), queued);
}

TEST_F(RegistryLinkTest, removals_deleteTheGivenRecordsOnly)
{
    const qint64 a = repo->addModInmoveSetDreestr({.docLocalId = 10, .dreestrLocalId = 1});
    const qint64 b = repo->addModProdIncomeSetDreestr({.docLocalId = 20, .dreestrLocalId = 1});
    const qint64 c = repo->addModHreestrReisModDreestr({.hreestrReisLocalId = 30});

    // The unknown id 404 is passed over without an error and does not stop the removal of the
    // other.
    repo->removeModInmoveSetDreestrList({a, 404});
    // An empty list must remove nothing; were it taken as "no filter", the receipt's record
    // checked below would be gone.
    repo->removeModProdIncomeSetDreestrList({});
    repo->removeModHreestrReisModDreestrList({c});

    EXPECT_FALSE(repo->getModInmoveSetDreestr(a));
    EXPECT_TRUE(repo->getModProdIncomeSetDreestr(b));
    EXPECT_FALSE(repo->getModHreestrReisModDreestr(c));
}

} // namespace
} // namespace vm::test
