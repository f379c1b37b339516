// When an administrator's correction of a shipment may start: its documents
// made from it must no longer be posted. Over a real database file.

#include "domain/enums/i_document_type.h"
#include "domain/store/wp_docs_store.h"
#include "fake_time.h"
#include "page_doubles.h"
#include "stores/stores_test_support.h"
#include "ui/page/docs_concrete_outcome/outcome_correction.h"
#include "ui/router/page_life.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vm::test {
namespace {

// Stores real shipments, receipts and posting records, then asks OutcomeCorrection whether a
// correction may start and compares the answer with the dialogs shown. The helpers build the
// pieces: shipment() and receipt() make the documents, and posting() records whether one of them
// is still posted. Settings are loaded before the document store is created, and the correction
// comes last because it works on that store, the page life and the dialogs.
class OutcomeCorrectionTest : public StoresTest {
protected:
    void SetUp() override
    {
        StoresTest::SetUp();
        runVoid(settingsStore->realoadSettings({.all = true}));
        docs = std::make_unique<WpDocsStore>(settingsStore, collections(), sharedClock());
        correction = std::make_unique<OutcomeCorrection>(life, *docs, dialogs);
    }

    OutcomeModel shipment()
    {
        OutcomeModel m;
        m.status = DocStatuses::closed;
        m.barcode = u"11111111-2222-3333-4444-555555555555"_s;
        m.docPref = u"ОТ"_s;
        m.docNum = 7;
        m.docDate = DateTime::fromParts(2024, 3, 1, 9);
        m.jurpersonFromId = 5;
        return m;
    }

    // Stores the receipt at once and returns its local id, which the shipment needs as its link.
    qint64 receipt()
    {
        ProdIncomeModel r;
        r.docDate = DateTime::fromParts(2024, 3, 1, 8);
        r.docPref = u"ПП"_s;
        r.docNum = 44;
        r.jurpersonId = 5;
        return repo->addDocProdIncome(r);
    }

    // The posting record of a document: asked for, or an unposting already sent.
    void posting(qint64 docId, IDocumentType kind, bool posted)
    {
        ModIntroduceModel record;
        record.docType = kind;
        record.docLocalId = docId;
        record.introduceDirection = posted;
        // A posted document has a request to post with no sending time yet, which already counts
        // as posted. An unposted one has the opposite direction and was sent at 11:00, an hour
        // after it was created.
        record.sendingTimestamp = posted ? std::nullopt : std::optional(DateTime::fromParts(2024, 3, 1, 11));
        record.createTimestamp = DateTime::fromParts(2024, 3, 1, 10);
        repo->addModIntroduce(record);
    }

    FakeTimerFactory timers;
    // Built from the timers, so the timers have to be declared above it.
    PageLife life{timers};
    RecordingPageDialogs dialogs;
    std::unique_ptr<WpDocsStore> docs;
    // Last of the members, so it is destroyed before the store, the dialogs and the page life it
    // was given.
    std::unique_ptr<OutcomeCorrection> correction;
};

TEST_F(OutcomeCorrectionTest, startsOnlyWhenTheDocumentsMadeFromTheShipmentAreNoLongerPosted)
{
    enum class Made { none, difference, receipt };
    struct Case {
        const char *name;
        Made made;         // the document made from the shipment
        bool posted;       // and whether it is still posted
        // This case both shows a message and starts: the text tells the user that edits to the
        // source document are carried over, and it refuses nothing.
        bool isDifference; // the shipment is itself the difference document of a split
        bool starts;
        QString text;      // the one dialog shown; empty: none
        QString description;
    };
    const QString differenceRefusal = u"Дочерний документ перегрузки не снят с проведения!"_s;
    const QString receiptRefusal = u"Дочерний документ прихода с подработки не снят с проведения!"_s;
    const Case cases[] = {
        {"nothing made from it", Made::none, false, false, true, {}, {}},
        {"posted difference document", Made::difference, true, false, false, differenceRefusal,
         u"Для коррекции текущего документа, дочерний документ перегрузки не должен быть проведён в учёте!"_s},
        {"unposted difference document", Made::difference, false, false, true, {}, {}},
        {"posted receipt", Made::receipt, true, false, false, receiptRefusal,
         u"Для коррекции текущего документа, дочерний документ прихода с подработки не должен быть проведён в учёте!"_s},
        {"unposted receipt", Made::receipt, false, false, true, {}, {}},
        {"a difference document itself", Made::none, false, true, true,
         u"При редактировании исходного документа все изменения будут автоматически применены к текущему."_s, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The dialogs are shared by the cases, so old requests are dropped for the count of one to
        // hold. The database is not cleared; a posted document of an earlier case must not affect
        // a later shipment, as it is linked to another id.
        dialogs.requests.clear();
        OutcomeModel main = shipment();
        if (c.made == Made::receipt) {
            // The link to a receipt is kept in the shipment, so it has to be set before the
            // shipment is stored.
            main.prodIncomeLocalId = receipt();
            posting(*main.prodIncomeLocalId, IDocumentType::prodIncome, c.posted);
        }
        if (c.isDifference)
            main.overloadLocalId = repo->addDocOutcome(shipment());
        // The stored id is needed from here on: the difference document below refers back to it.
        main.id = repo->addDocOutcome(main);
        if (c.made == Made::difference) {
            OutcomeModel difference = shipment();
            // The link runs the other way from a receipt's: the difference document names the
            // shipment it came from, so it can be stored only after that one.
            difference.overloadLocalId = main.id;
            posting(repo->addDocOutcome(difference), IDocumentType::outcome, c.posted);
        }

        EXPECT_EQ(valueOf(run(correction->mayStart(main))), c.starts);
        if (c.text.isEmpty()) {
            EXPECT_TRUE(dialogs.requests.empty());
            continue;
        }
        // Stops the case here if the dialog is missing, because the next lines read the first
        // request.
        ASSERT_EQ(dialogs.requests.size(), 1u);
        EXPECT_EQ(dialogs.requests[0].message.text, c.text);
        EXPECT_EQ(dialogs.requests[0].message.description.value_or(QString()), c.description);
    }
}

} // namespace
} // namespace vm::test
