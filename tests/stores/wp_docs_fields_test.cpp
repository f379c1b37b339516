// An edit of the weigher that waits to be sent and a change the office made
// on the server meet field by field: each side keeps the fields it changed,
// and where both changed one, the later change holds and the document says so.

#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_store/wp_docs_loader.h"
#include "domain/store/wp_store/wp_docs_sender.h"
#include "domain/store/wp_store/wp_store.h"

#include "stores_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace vm::test {
namespace {

class WpDocsFieldsTest : public SignedInStoresTest {
protected:
    void SetUp() override
    {
        SignedInStoresTest::SetUp();
        // The server stamps its records with the program's standing clock.
        server.store().now = [this] { return clock.now().toQDateTime(); };
    }

    // A kind the server takes changes of: the field the weigher edits and
    // another the office changes, each with the key its records carry it under.
    struct Kind {
        const char *what;
        const char *list;
        const char *changedAt;   // the record's change time
        const char *mine;        // the weigher's field
        const char *other;       // the office's other field
        std::function<qint64()> make;   // a document the next send creates
        std::function<void(qint64 id, qint64 value)> edit;
        std::function<qint64(qint64 id)> mineHere, otherHere;
        std::function<std::optional<QString>(qint64 id)> error;
        std::function<std::optional<qint64>(qint64 id)> serverId;
        Json completed = Json::object();   // what the server's record holds that the create does not carry
    };

    std::vector<Kind> kinds()
    {
        const auto registry = [this] { return repo->addDocHreestr(shiftHarvestRegistry()); };
        return {
            {"shipment", "get_outcome_list", "_47", "_1", "_20", [this] { return repo->addDocOutcome(closedShipment(80)); },
             [this](qint64 id, qint64 v) {
                 OutcomeModel m = *repo->getDocOutcome(id);
                 m.transportId = v;
                 repo->updateDocOutcome(m, true);
             },
             [this](qint64 id) { return repo->getDocOutcome(id)->transportId.value_or(-1); },
             [this](qint64 id) { return repo->getDocOutcome(id)->stoperId.value_or(-1); },
             [this](qint64 id) { return repo->getDocOutcome(id)->error; },
             [this](qint64 id) { return repo->getDocOutcome(id)->serverId; }},
            {"shipment order", "get_outcome_task_list_v2", "_22", "_4", "_8",
             [this] {
                 OutcomeTaskModel m;
                 m.docNum = 81;
                 m.docDate = DateTime::fromParts(2024, 5, 10);
                 m.materialId = 701;
                 m.agnToId = 31;
                 return repo->addDocOutcomeTask(m);
             },
             [this](qint64 id, qint64 v) {
                 OutcomeTaskModel m = *repo->getDocOutcomeTask(id);
                 m.materialId = v;
                 repo->updateDocOutcomeTask(m, true);
             },
             [this](qint64 id) { return repo->getDocOutcomeTask(id)->materialId; },
             [this](qint64 id) { return repo->getDocOutcomeTask(id)->agnToId.value_or(-1); },
             [this](qint64 id) { return repo->getDocOutcomeTask(id)->error; },
             [this](qint64 id) { return repo->getDocOutcomeTask(id)->serverId; }, Json{{"_13", 1}}},
            {"production receipt", "get_prod_income_list", "_36", "_18", "_20",
             [this] {
                 ProdIncomeModel m = closedReceipt(82);
                 m.id = repo->addDocProdIncome(m);
                 repo->updateDocProdIncome(m, true);
                 return m.id;
             },
             [this](qint64 id, qint64 v) {
                 ProdIncomeModel m = *repo->getDocProdIncome(id);
                 m.transportId = v;
                 repo->updateDocProdIncome(m, true);
             },
             [this](qint64 id) { return repo->getDocProdIncome(id)->transportId.value_or(-1); },
             [this](qint64 id) { return repo->getDocProdIncome(id)->driverId.value_or(-1); },
             [this](qint64 id) { return repo->getDocProdIncome(id)->error; },
             [this](qint64 id) { return repo->getDocProdIncome(id)->serverId; }},
            {"harvest registry", "get_hreestr_list_v2", "_13", "_9", "_7", registry,
             [this](qint64 id, qint64 v) {
                 HreestrModel m = *repo->getDocHreestr(id);
                 m.stoperId = v;
                 repo->updateDocHreestr(m, true);
             },
             [this](qint64 id) { return repo->getDocHreestr(id)->stoperId; },
             [this](qint64 id) { return repo->getDocHreestr(id)->weightUserId; },
             [this](qint64 id) { return repo->getDocHreestr(id)->error; },
             [this](qint64 id) { return repo->getDocHreestr(id)->serverId; }},
            {"internal-movement registry", "get_ireestr_list_v2", "_7", "_2", "_4",
             [this] {
                 IreestrModel m;
                 m.zskId = 3;
                 m.wshiftId = 2;
                 m.weightUserId = 1001;
                 m.docDate = DateTime::fromParts(2024, 5, 10);
                 return repo->addDocIreestr(m);
             },
             [this](qint64 id, qint64 v) {
                 IreestrModel m = *repo->getDocIreestr(id);
                 m.wshiftId = v;
                 repo->updateDocIreestr(m, true);
             },
             [this](qint64 id) { return repo->getDocIreestr(id)->wshiftId; },
             [this](qint64 id) { return repo->getDocIreestr(id)->weightUserId; },
             [this](qint64 id) { return repo->getDocIreestr(id)->error; },
             [this](qint64 id) { return repo->getDocIreestr(id)->serverId; }},
            {"harvest trip", "get_harv_party_list", "_23", "_3", "_5",
             [this, registry] {
                 HreestrReisModel m;
                 m.status = DocStatuses::closed;
                 m.zskId = 3;
                 m.jurpersonId = 5;
                 m.parentLocalId = registry();
                 m.partyFondId = 41;
                 m.partyAgnId = 42;
                 m.transportId = 501;
                 m.driverId = 601;
                 m.brutto = 30000;
                 m.bruttoDate = DateTime::fromParts(2024, 5, 10, 10);
                 m.materialId = 701;
                 m.dicmountId = 1;
                 m.createTimestamp = clock.now();
                 return repo->addDocHreestrReis(m);
             },
             [this](qint64 id, qint64 v) {
                 HreestrReisModel m = *repo->getDocHreestrReis(id);
                 m.transportId = v;
                 repo->updateDocHreestrReis(m, true);
             },
             [this](qint64 id) { return repo->getDocHreestrReis(id)->transportId.value_or(-1); },
             [this](qint64 id) { return repo->getDocHreestrReis(id)->driverId.value_or(-1); },
             [this](qint64 id) { return repo->getDocHreestrReis(id)->error; },
             [this](qint64 id) { return repo->getDocHreestrReis(id)->serverId; }},
        };
    }

    Json *recordOf(const Kind &kind, qint64 serverId)
    {
        for (Json &record : server.store().value(QString::fromLatin1(kind.list))) {
            if (record["_0"] == serverId)
                return &record;
        }
        return nullptr;
    }
    // The office changes a field of the document on the server, stamped `at`.
    void officeChanges(const Kind &kind, qint64 serverId, const char *key, qint64 value, const DateTime &at)
    {
        Json &record = *recordOf(kind, serverId);
        record[key] = value;
        record[kind.changedAt] = at.toQDateTime().toString(Qt::ISODate).toStdString();
        record["_"] = "U";
    }
    // A document of the kind made here, sent, and taken back by a download.
    std::pair<qint64, qint64> sentDocument(const Kind &kind)
    {
        const qint64 id = kind.make();
        EXPECT_TRUE(valueOf(run(store->docsShortSendingSynchronize())))
            << qPrintable(errDescription(store->docsSender().exception()));
        const std::optional<qint64> serverId = kind.serverId(id);
        if (!serverId || !recordOf(kind, *serverId)) {
            ADD_FAILURE() << "not on the server";
            return {id, -1};
        }
        recordOf(kind, *serverId)->update(kind.completed);
        EXPECT_TRUE(download(false, false));
        return {id, *serverId};
    }
    bool download(bool full, bool hard)
    {
        const bool ok = valueOf(run(store->docsBaseSynchronize(full, hard)));
        EXPECT_TRUE(ok) << qPrintable(errDescription(store->docsLoader().docBaseSyncException()));
        return ok;
    }
    bool send()
    {
        const bool ok = valueOf(run(store->docsShortSendingSynchronize()));
        EXPECT_TRUE(ok) << qPrintable(errDescription(store->docsSender().exception()));
        return ok;
    }
    bool listedAmongUnstored(const QString &part)
    {
        for (const QString &text : store->docsLoader().unstoredRecords())
            if (text.contains(part))
                return true;
        return false;
    }
};

// Every kind the server takes changes of, through each download: the
// weigher edits one field of a sent document, then the office changes
// another field, or the same one later, or the same one earlier (its change
// stamped before the weigher's edit). One document of each kind for each
// office's change, all of them in each download and send.
TEST_F(WpDocsFieldsTest, editWaitingAndAnOfficeChange_meetFieldByFieldInEveryDownload)
{
    enum class Office { otherField, sameFieldLater, sameFieldEarlier };
    struct Doc {
        const Kind *kind;
        Office office;
        qint64 id = -1, serverId = -1;
        qint64 mine = 0, theirs = 0, otherBefore = 0;
        std::string what() const
        {
            return std::string(kind->what) + ", office "
                   + (office == Office::otherField       ? "another field"
                      : office == Office::sameFieldLater ? "the same field later"
                                                         : "the same field earlier");
        }
    };
    const std::vector<Kind> all = kinds();
    std::vector<Doc> docs;
    for (const Kind &kind : all) {
        for (Office office : {Office::otherField, Office::sameFieldLater, Office::sameFieldEarlier})
            docs.push_back({&kind, office, kind.make()});
    }
    ASSERT_TRUE(send());
    for (Doc &doc : docs) {
        const std::optional<qint64> serverId = doc.kind->serverId(doc.id);
        ASSERT_TRUE(serverId && recordOf(*doc.kind, *serverId)) << doc.what();
        doc.serverId = *serverId;
        recordOf(*doc.kind, doc.serverId)->update(doc.kind->completed);
    }
    ASSERT_TRUE(download(false, false));

    struct Mode {
        const char *what;
        bool full, hard;
    };
    qint64 value = 9000;
    for (const Mode &mode : {Mode{"plain", false, false}, Mode{"full", true, false}, Mode{"hard", true, true}}) {
        SCOPED_TRACE(std::string(mode.what) + " download");
        clock.advanceMs(60 * 1000);
        for (Doc &doc : docs) {
            doc.otherBefore = doc.kind->otherHere(doc.id);
            doc.mine = ++value;
            doc.kind->edit(doc.id, doc.mine);
        }
        const DateTime editedAt = clock.now();
        clock.advanceMs(60 * 1000);
        for (Doc &doc : docs) {
            doc.theirs = ++value;
            if (doc.office == Office::otherField)
                officeChanges(*doc.kind, doc.serverId, doc.kind->other, doc.theirs, clock.now());
            else
                officeChanges(*doc.kind, doc.serverId, doc.kind->mine, doc.theirs,
                              doc.office == Office::sameFieldLater ? clock.now() : editedAt.addSeconds(-30));
        }
        clock.advanceMs(1000);
        ASSERT_TRUE(download(mode.full, mode.hard));
        std::map<qint64, std::optional<QString>> errors;
        for (const Doc &doc : docs) {
            SCOPED_TRACE(doc.what());
            const bool officeWins = doc.office == Office::sameFieldLater;
            EXPECT_EQ(doc.kind->mineHere(doc.id), officeWins ? doc.theirs : doc.mine);
            EXPECT_EQ(doc.kind->otherHere(doc.id), doc.office == Office::otherField ? doc.theirs : doc.otherBefore);
            // The field replaced is named on the document and among the records that need attention.
            const std::optional<QString> error = doc.kind->error(doc.id);
            EXPECT_EQ(error && error->contains(QString::number(doc.theirs)), officeWins)
                << qPrintable(error.value_or(QString()));
            EXPECT_EQ(listedAmongUnstored(QString::number(doc.theirs)), officeWins);
            errors[doc.theirs] = error;
        }

        clock.advanceMs(1000);
        ASSERT_TRUE(send());
        EXPECT_TRUE(repo->getModDocUpdateList().isEmpty());
        for (const Doc &doc : docs) {
            SCOPED_TRACE(doc.what());
            const bool officeWins = doc.office == Office::sameFieldLater;
            const Json *record = recordOf(*doc.kind, doc.serverId);
            ASSERT_TRUE(record);
            EXPECT_EQ((*record)[doc.kind->mine], officeWins ? doc.theirs : doc.mine);
            EXPECT_EQ((*record)[doc.kind->other], doc.office == Office::otherField ? doc.theirs : doc.otherBefore);
            // The word stays after the send: the weigher may not have seen it yet.
            EXPECT_EQ(doc.kind->error(doc.id), errors[doc.theirs]);
        }
    }
    // The next download, with nothing of them waiting, takes the word away.
    clock.advanceMs(1000);
    ASSERT_TRUE(download(false, false));
    for (const Doc &doc : docs)
        EXPECT_FALSE(doc.kind->error(doc.id)) << doc.what() << ": " << qPrintable(doc.kind->error(doc.id).value_or(QString()));
}

// The other order: the office changes a field, and the weigher then edits
// another on a page read before (its row still holds the office's old value).
// The update goes over the office's change: the send first takes the kind's
// changes since the last download.
TEST_F(WpDocsFieldsTest, officeChangeBeforeTheEdit_isKeptByTheSendOfEveryKind)
{
    const std::vector<Kind> all = kinds();
    std::vector<qint64> ids;
    for (const Kind &kind : all)
        ids.push_back(kind.make());
    ASSERT_TRUE(send());
    ASSERT_TRUE(download(false, false));
    clock.advanceMs(60 * 1000);
    qint64 value = 9500;
    for (std::size_t i = 0; i < all.size(); ++i)
        officeChanges(all[i], *all[i].serverId(ids[i]), all[i].other, ++value, clock.now());
    clock.advanceMs(15 * 1000);
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i].edit(ids[i], ++value);
    clock.advanceMs(1000);
    ASSERT_TRUE(send());
    for (std::size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(all[i].what);
        const qint64 theirs = 9501 + qint64(i), mine = 9501 + qint64(all.size() + i);
        const Json *record = recordOf(all[i], *all[i].serverId(ids[i]));
        ASSERT_TRUE(record);
        EXPECT_EQ((*record)[all[i].mine], mine);
        EXPECT_EQ((*record)[all[i].other], theirs);
        EXPECT_EQ(all[i].mineHere(ids[i]), mine);
        EXPECT_EQ(all[i].otherHere(ids[i]), theirs);
    }
}

} // namespace
} // namespace vm::test
