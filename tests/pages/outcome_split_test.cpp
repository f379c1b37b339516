// A split shipment written to a real database file: both documents and the
// numbering in one transaction, nothing half-split.

#include "domain/store/store_error.h"
#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_sys_store.h"
#include "stores/stores_test_support.h"
#include "ui/page/docs_concrete_outcome/overload_split.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vm::test {
namespace {

// Checks that writeOverloadSplit writes either everything or nothing. The fixture seeds the
// numbering kind and its reserve, stores a main shipment through the repository, and hands the
// split both the cut-down main document and the source from which the difference is built. One
// test reads the results back from the repository; the other spoils one input at a time and
// compares the stored documents, and the next number where there is a reserve, with their earlier
// state. The main document has to be stored first, because the source carries its id.
constexpr qint64 kOutcomeKind = 13;

class OutcomeSplitTest : public StoresTest {
protected:
    void SetUp() override
    {
        StoresTest::SetUp();
        runVoid(settingsStore->realoadSettings({.all = true}));
        collections::DocModel kind;
        kind.id = 1;
        kind.doctype = kOutcomeKind;
        kind.docpref = u"ОТ"_s;
        kind.unitName = numbering_kind::outcome();
        repo->addDocs({kind});
        docs = std::make_unique<WpDocsStore>(settingsStore, collections(), sharedClock());
        sys = std::make_shared<WpSysStore>(collections(), ks, nullptr, sharedClock());
    }

    // The reserve goes in through the repository, past sys, so sys has to reload before it can
    // hand out a number from it.
    void reserve(qint64 min, qint64 max)
    {
        repo->addDocnumReserve({.doctype = kOutcomeKind, .docpref = u"ОТ"_s, .min = min, .max = max});
        sys->reload();
    }

    // Gross 52000 less tare 15000 gives net 37000. Cut at 40000, the main document keeps net
    // 25000; the excess 12000 plus the same tare makes the difference's gross 27000, and the two
    // nets add up to 37000 again.
    OutcomeModel shipment()
    {
        OutcomeModel m;
        m.status = DocStatuses::inWork;
        m.barcode = u"11111111-2222-3333-4444-555555555555"_s;
        m.docType = kOutcomeKind;
        m.docPref = u"ОТ"_s;
        m.docNum = 100;
        m.docDate = DateTime::fromParts(2024, 2, 1, 9, 0, 0);
        m.ttnNumber = u"ТТН-12"_s;
        m.jurpersonFromId = 5;
        m.brutto = 52000;
        m.tara = 15000;
        m.netto = 37000;
        m.bruttoDate = DateTime::fromParts(2024, 2, 1, 10, 0, 0);
        m.taraDate = DateTime::fromParts(2024, 2, 1, 9, 30, 0);
        return m;
    }

    // Call it only after page.id is set, as mainLocalId is copied from it. The barcode differs
    // from the shipment's, since a split that reuses the main one is refused.
    outcome::DifferenceSource sourceFor(const OutcomeModel &page)
    {
        outcome::DifferenceSource s;
        s.page = page;
        s.mainLocalId = page.id;
        s.maximum = 40000;
        s.bruttoAuto = page.brutto;
        s.barcode = u"aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee"_s;
        s.userId = 3;
        return s;
    }

    QList<OutcomeModel> stored() { return repo->getDocOutcomeList(); }

    std::unique_ptr<WpDocsStore> docs;
    std::shared_ptr<WpSysStore> sys;
};

TEST_F(OutcomeSplitTest, bothDocumentsAndTheNumberingAreWrittenTogether)
{
    reserve(500, 600);
    OutcomeModel page = shipment();
    page.id = repo->addDocOutcome(page);
    const outcome::SplitWritten written = outcome::writeOverloadSplit(
        *docs, *sys, outcome::splitMain(page, 40000), sourceFor(page), 3, u"overload split"_s, clock.now());

    const std::optional<OutcomeModel> main = repo->getDocOutcome(page.id);
    ASSERT_TRUE(main);
    EXPECT_EQ(main->brutto, 40000);
    EXPECT_EQ(main->netto, 25000);
    EXPECT_TRUE(main->isOverloaded);
    const std::optional<OutcomeModel> difference = repo->getDocOutcomeFromOverload(page.id);
    ASSERT_TRUE(difference);
    EXPECT_EQ(difference->id, written.difference.id);
    EXPECT_EQ(difference->docNum, 500);
    EXPECT_EQ(difference->docPref, u"ОТ"_s);
    EXPECT_EQ(difference->brutto, 27000);
    EXPECT_EQ(difference->netto, 12000);
    EXPECT_EQ(difference->ttnNumber, u"ТТН-12-П"_s);
    EXPECT_NE(difference->barcode, main->barcode);
    const std::optional<ModIntroduceModel> posting =
        repo->getModIntroduceFromDoc(difference->id, IDocumentType::outcome);
    ASSERT_TRUE(posting) << "the difference document is posted like any new shipment";
    EXPECT_TRUE(posting->introduceDirection);
    EXPECT_EQ(posting->createTimestamp, clock.now());
    EXPECT_EQ(sys->getCheckedNextNum(numbering_kind::outcome()), 501) << "the numbering moved past the new number";
}

TEST_F(OutcomeSplitTest, aSplitThatCannotBeMadeLeavesBothDocumentsAndTheNumberingAsTheyWere)
{
    struct Case {
        const char *name;
        bool withReserve;
        // Changes only the source; splitMain still gets the intact page, so the refusal has to
        // come from the difference's data.
        std::function<void(outcome::DifferenceSource &)> change;
    };
    // The case without a reserve has to come first: a reserve, once added, stays for the rest of
    // the test.
    const std::vector<Case> cases = {
        {"no number left", false, [](auto &) {}},
        {"no waybill number", true, [](auto &s) { s.page.ttnNumber.reset(); }},
        {"no gross time", true, [](auto &s) { s.page.bruttoDate.reset(); }},
        {"the main document's GUID", true, [](auto &s) { s.barcode = s.page.barcode; }},
    };
    bool reserved = false;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.withReserve && !reserved) {
            reserve(500, 600);
            reserved = true;
        }
        OutcomeModel page = shipment();
        page.id = repo->addDocOutcome(page);
        // Taken after the insert, so it holds this case's main document at its full 52000 as well
        // as those of earlier cases.
        const QList<OutcomeModel> before = stored();
        outcome::DifferenceSource source = sourceFor(page);
        c.change(source);
        EXPECT_THROW(outcome::writeOverloadSplit(*docs, *sys, outcome::splitMain(page, 40000), source, 3,
                                                 u"overload split"_s, clock.now()),
                     StoreError);
        EXPECT_EQ(stored(), before);
        EXPECT_FALSE(repo->getDocOutcomeFromOverload(page.id));
        if (c.withReserve) {
            // Still the reserve's first number: a refused split uses none up.
            EXPECT_EQ(sys->getCheckedNextNum(numbering_kind::outcome()), 500);
        }
    }
}

} // namespace
} // namespace vm::test
