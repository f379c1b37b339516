/*
 * Checks how DocPreviewModel::fromDoc turns a document of a supported class into a list row, and
 * when that row may be removed. The kind, barcode, lock and deletion flag are read from the
 * document, while the posting record, the parent's closed state and an optional predicate are
 * passed in by the caller. Removal needs all the conditions to agree, so the tables below vary one
 * at a time. For a movement the caller first gets the parent's state from registryClosed.
 */
#include "domain/model/docs/doc_preview_model.h"

#include <gtest/gtest.h>

namespace vm::test {
namespace {

DateTime day(int d) { return DateTime::fromParts(2024, 6, d); }

const QString kTripBarcode = QStringLiteral("3f2504e0-4f89-11d3-9a0c-0305e82c3301");
const QString kShipmentBarcode = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");

TEST(DocPreviewModel, fromDoc_takesKindBarcodeLockAndDeletionFromEachShownKind)
{
    struct Case {
        const char *name;
        AnyDocModel doc;
        IDocumentType type;
        QString barcode;
        bool locked;
        bool signDel;
    };
    // A document with no barcode is expected to give an empty string, and a lockDate alone makes
    // the row locked, though none of these documents is given a date of its own.
    const Case cases[] = {
        {"trip", HreestrReisModel{.id = 7, .barcode = kTripBarcode, .lockDate = day(1), .signDel = true},
         IDocumentType::hreestrReis, kTripBarcode, true, true},
        {"internal movement", InmoveModel{.id = 4, .signDel = true}, IDocumentType::inmove, QString(), false, true},
        {"production receipt", ProdIncomeModel{.id = 3, .lockDate = day(2)}, IDocumentType::prodIncome, QString(),
         true, false},
        {"shipment", OutcomeModel{.id = 13, .barcode = kShipmentBarcode}, IDocumentType::outcome, kShipmentBarcode,
         false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const DocPreviewModel row = DocPreviewModel::fromDoc(c.doc, std::nullopt, false);
        EXPECT_EQ(row.docType, c.type);
        EXPECT_EQ(row.barcode, c.barcode);
        EXPECT_EQ(row.locked, c.locked);
        EXPECT_EQ(row.signDel, c.signDel);
        EXPECT_EQ(row.id(), c.type.value());
        // The index tells which class the variant holds, so the row must carry the same document
        // class it was given.
        EXPECT_EQ(row.doc.index(), c.doc.index());
    }
}

TEST(DocPreviewModel, fromDoc_keepsThePostingRecordAndTheErrorText)
{
    // The posting refers to its document by kind and local id (inmove, 4), the same pair as the
    // movement below.
    const ModIntroduceModel posting{.id = 2, .docType = IDocumentType::inmove, .docLocalId = 4,
                                    .introduceDirection = true, .createTimestamp = day(3)};
    const DocPreviewModel row = DocPreviewModel::fromDoc(
        InmoveModel{.id = 4, .error = QString::fromUtf8("Нет связи с сервером")}, posting, false);
    EXPECT_EQ(row.introduce, posting);
    EXPECT_EQ(row.error(), QString::fromUtf8("Нет связи с сервером"));
    EXPECT_EQ(DocPreviewModel::fromDoc(OutcomeModel{}, std::nullopt, false).error(), std::nullopt);
}

TEST(DocPreviewModel, fromDoc_ofAKindTheListDoesNotShowFailsNamingTheClass)
{
    // Default-built documents are enough for the last two, as the failure depends on the class
    // held and not on the field values.
    const std::pair<AnyDocModel, const char *> cases[] = {
        {TaraModel{.id = 1}, "TaraModel"},
        {HreestrModel{}, "HreestrModel"},
        {WeightCorrectionModel{}, "WeightCorrectionModel"},
    };
    for (const auto &[doc, name] : cases) {
        SCOPED_TRACE(name);
        try {
            DocPreviewModel::fromDoc(doc, std::nullopt, false);
            // Reached only when fromDoc returns normally; without it a missing exception would let
            // the case pass unnoticed.
            ADD_FAILURE() << "no failure";
        } catch (const std::invalid_argument &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8("Документ не поддерживается: ") + QString::fromLatin1(name));
        }
    }
}

TEST(DocPreviewModel, removable_deletedLockedOrUnderAClosedParentNever_otherwiseByThePredicate)
{
    const auto allow = [](const DocPreviewModel &) { return true; };
    const auto refuse = [](const DocPreviewModel &) { return false; };
    // std::get throws if the row holds another class, so this predicate suits only rows built from
    // an OutcomeModel.
    const auto draftsOnly = [](const DocPreviewModel &row) {
        return std::get<OutcomeModel>(row.doc).status == DocStatuses::draft;
    };
    struct Case {
        const char *name;
        OutcomeModel doc;
        bool parentClosed;
        DocPreviewModel::RemovabilityPredicate predicate;
        bool removable;
    };
    // An empty predicate permits removal. The last three cases use the allowing predicate, so
    // their refusal can come only from the deletion flag, the lock date or the closed parent.
    const Case cases[] = {
        {"plain, no rule", OutcomeModel{}, false, {}, true},
        {"plain, rule allows", OutcomeModel{}, false, allow, true},
        {"plain, rule refuses", OutcomeModel{}, false, refuse, false},
        {"rule reads the row", OutcomeModel{.status = DocStatuses::inWork}, false, draftsOnly, false},
        {"deleted", OutcomeModel{.signDel = true}, false, allow, false},
        {"locked", OutcomeModel{.lockDate = day(1)}, false, allow, false},
        {"parent closed", OutcomeModel{}, true, allow, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DocPreviewModel::fromDoc(c.doc, std::nullopt, c.parentClosed, c.predicate).removable(), c.removable);
    }

    // The row's deletion flag is optional: with no value the row counts as not deleted and stays
    // removable.
    DocPreviewModel unknownDeletion = DocPreviewModel::fromDoc(OutcomeModel{}, std::nullopt, false);
    unknownDeletion.signDel.reset();
    EXPECT_TRUE(unknownDeletion.removable());
}

TEST(DocPreviewModel, movementWithoutARegistryIsNeverRemovable)
{
    // No registry counts as a closed one, and this is what bars the orphan movement below.
    EXPECT_TRUE(DocPreviewModel::registryClosed(std::nullopt));
    EXPECT_TRUE(DocPreviewModel::registryClosed(IreestrModel{.status = DocStatuses::closed}));
    EXPECT_FALSE(DocPreviewModel::registryClosed(IreestrModel{.status = DocStatuses::inWork}));

    // A draft with no deletion flag or lock date, under a predicate that allows everything: the
    // closed parent is the only ground left for refusal.
    const InmoveModel orphan{.id = 4, .status = DocStatuses::draft};
    const DocPreviewModel row = DocPreviewModel::fromDoc(orphan, std::nullopt, DocPreviewModel::registryClosed(std::nullopt),
                                                         [](const DocPreviewModel &) { return true; });
    EXPECT_FALSE(row.removable());
}

} // namespace
} // namespace vm::test
