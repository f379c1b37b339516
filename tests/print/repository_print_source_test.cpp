/*
 * Runs the print data sources against a repository with a real database file. The first tests
 * compare the reference lists with the rows stored before. The others store documents, let a
 * render service print them by the ids the repository returned, and read text, words and barcodes
 * back from the PDFs handed to the fake launcher. Documents come from the database in each of
 * these prints, while the reference lists are either fixed ones from FakePrintData or read from
 * the repository as well. Records are linked by local ids, so parents have to be stored before
 * their children.
 */
#include "data/data_test_support.h"
#include "print/render/repository_print_documents.h"
#include "print/render/repository_print_references.h"
#include "print_test_support.h"

#include <gtest/gtest.h>

namespace vm::test {
namespace {

class RepositoryPrintSourceTest : public RepositoryTest
{
protected:
    // The fixture's repository, lent to a reader that does not own it.
    std::shared_ptr<WpCollectionsRepository> borrowedRepository() const
    {
        // The empty deleter makes the shared pointer a loan: the last copy going away frees
        // nothing. Readers built on it must not be used after the fixture has let go of the
        // repository.
        return std::shared_ptr<WpCollectionsRepository>(repo.get(), [](auto *) {});
    }

    // A render service reading documents from the fixture's database file and
    // reference lists from `references`; its prints are handed to `launcher`.
    DocRenderService serviceOverTheDatabase(std::shared_ptr<PrintReferences> references)
    {
        // The folder must exist before a print is written; mkpath also succeeds when it is already
        // there.
        QDir().mkpath(path(QStringLiteral("prints")));
        // Documents come from the repository, reference lists from the argument, so a test can fix
        // the lists while the documents are still read from the tables.
        return DocRenderService({.data = {std::make_shared<RepositoryPrintDocuments>(borrowedRepository()),
                                          std::move(references)},
                                 .assets = buildAssets(),
                                 .launcher = launcher,
                                 .clock = std::make_shared<FakeClock>(),
                                 .tempFolder = path(QStringLiteral("prints"))});
    }

    // Shared with the service, so the test can read the opened URLs in the order of the print
    // calls.
    std::shared_ptr<FakeUrlLauncher> launcher = std::make_shared<FakeUrlLauncher>();
};

// Gives both sides of a comparison the same order, since materials and lots need not come back as
// they were stored.
template <typename T>
QList<T> byId(QList<T> list)
{
    std::sort(list.begin(), list.end(), [](const T &a, const T &b) { return a.id < b.id; });
    return list;
}

TEST_F(RepositoryPrintSourceTest, listsAreTheStoredReferenceData)
{
    // Stored with the higher id first, and with sortId set on one row only, so both order and
    // default values are put to the test.
    const QList<MaterialModel> materials{{.id = 2, .matname = QStringLiteral("Яблоки"), .cropId = 4},
                                         {.id = 1, .matname = QStringLiteral("Груши"), .cropId = 4, .sortId = 9}};
    const QList<HarvLotModel> lots{
        {.id = 5, .materialId = 2, .navCode = QStringLiteral("N5"), .number = 12, .description = QStringLiteral("Сад")},
        {.id = 6, .materialId = 1, .number = 3}};
    repo->addMaterials(materials);
    repo->addHarvLots(lots);
    // The repository is owned by the fixture; the references only borrow it.
    RepositoryPrintReferences refs({.repository = borrowedRepository()});
    // The whole model is compared, unlike the lots below, which are checked field by field.
    EXPECT_EQ(byId(refs.materialList()), byId(materials));
    // The fields the labels read; the table keeps its own time stamps.
    const QList<HarvLotModel> read = byId(refs.harvLotList());
    const QList<HarvLotModel> stored = byId(lots);
    // The loop pairs the lists by position, so a different count must end the test first.
    ASSERT_EQ(read.size(), 2);
    for (qsizetype i = 0; i < read.size(); ++i) {
        // The second lot has neither navCode nor description, so the fields left out must come
        // back as their defaults.
        const HarvLotModel &want = stored[i];
        EXPECT_EQ(read[i].id, want.id);
        EXPECT_EQ(read[i].number, want.number);
        EXPECT_EQ(read[i].navCode, want.navCode);
        EXPECT_EQ(read[i].description, want.description);
    }
}

TEST_F(RepositoryPrintSourceTest, vehiclesTrailersAndSitesAreDerivedFromTheirLists)
{
    // A1 with both flags is a vehicle, P2 with isTransport alone is a trailer, and K3 with
    // formUnit alone belongs to neither list.
    repo->addTechlist({{.id = 1, .regnumb = QStringLiteral("A1"), .formUnit = true, .isTransport = true},
                       {.id = 2, .regnumb = QStringLiteral("P2"), .isTransport = true},
                       {.id = 3, .regnumb = QStringLiteral("K3"), .formUnit = true}});
    // Points 10 and 11 are on the same site, so three points must give two sites, 5 and then 6.
    repo->addWPoints({{.id = 10, .zskId = 5, .zskName = QStringLiteral("Ток 5")},
                      {.id = 11, .zskId = 5, .zskName = QStringLiteral("Ток 5")},
                      {.id = 12, .zskId = 6, .zskName = QStringLiteral("Ток 6")}});
    RepositoryPrintReferences refs({.repository = borrowedRepository()});
    // Reduces a list to its ids, which also fixes the expected order and count.
    const auto ids = [](const QList<TechModel> &list) {
        QList<qint64> out;
        for (const TechModel &t : list)
            out.append(t.id);
        return out;
    };
    EXPECT_EQ(ids(refs.transportList()), QList<qint64>{1});
    EXPECT_EQ(ids(refs.trailerList()), QList<qint64>{2});
    const QList<ZskModel> sites = refs.zskList();
    ASSERT_EQ(sites.size(), 2);
    EXPECT_EQ(sites[0].name, QStringLiteral("Ток 5"));
    EXPECT_EQ(sites[1].id, 6);
    // A driver made here and not sent yet, by the local id of its record.
    const qint64 local = repo->addNewDriver({.fio = QStringLiteral("Новиков Олег"), .agnId = 21, .signFired = true});
    // The driver gets no id from the test; the one the repository returned is the only handle to
    // the record, and the list must carry the same. The name moves from `fio` to `driverfio`.
    const QList<DriverModel> unsent = refs.unsentNewDriverList();
    ASSERT_EQ(unsent.size(), 1);
    EXPECT_EQ(unsent[0].id, local);
    EXPECT_EQ(unsent[0].driverfio, QStringLiteral("Новиков Олег"));
    EXPECT_EQ(unsent[0].agnId, 21);
    // Without settings there is no work point of this installation.
    EXPECT_EQ(refs.wpId(), -1);
    // No id, hence no work point to return; callers have to be ready for the empty result.
    EXPECT_FALSE(refs.currentWp());
}

// A shipment and its certificate stored in a real database file, printed
// through the repository: the waybill and the certificate sheet read what
// the tables hold.
TEST_F(RepositoryPrintSourceTest, shipmentFormsReadTheirDocumentsFromTheDatabase)
{
    // The weights agree with each other: 30100 less 11900 is 18200.
    OutcomeModel shipment{.barcode = QStringLiteral("OUT-7"),
                          .docDate = DateTime::fromParts(2026, 9, 1, 14),
                          .docPref = QStringLiteral("ОТ"),
                          .docNum = 345,
                          .ttnNumber = QStringLiteral("ТТН-345"),
                          .brutto = 30100.0,
                          .tara = 11900.0,
                          .netto = 18200.0};
    // The id is given out by the repository; the certificate and the print call below both depend
    // on it.
    const qint64 outcomeId = repo->addDocOutcome(shipment);
    // The certificate points to its shipment through outcomeId but has an id of its own, and that
    // one is kept for printing.
    const qint64 recordId = repo->addDocFgisMercury({.outcomeId = outcomeId,
                                                     .vsdUuid = QStringLiteral("0a1b2c3d-4e5f-6789-abcd-ef0123456789"),
                                                     .vsdDocDate = DateTime::fromParts(2026, 9, 1, 15)});
    // The default fake lists are enough here, as the checked values all come from the stored
    // documents.
    DocRenderService service = serviceOverTheDatabase(std::make_shared<FakePrintData>());
    service.printSP311(outcomeId);
    // Takes the id of the certificate record, while the waybill above takes the id of the
    // shipment.
    service.printOutcomeVsd(false, recordId);
    // Must hold before the list is indexed: the waybill is at 0 and the certificate sheet at 1.
    ASSERT_EQ(launcher->opened.size(), 2);
    EXPECT_TRUE(PdfProbe::pageText(launcher->opened[0].toLocalFile(), 1).contains(QStringLiteral("ТТН-345")));
    EXPECT_EQ(PdfProbe::barcodes(launcher->opened[0].toLocalFile(), 1), QStringList{QStringLiteral("OUT-7")});
    // The sheet shows the identifier in capitals and in groups of four, so the stored "0a1b2c3d"
    // reads "0A1B-2C3D".
    EXPECT_TRUE(PdfProbe::pageText(launcher->opened[1].toLocalFile(), 1).contains(QStringLiteral("0A1B-2C3D")));
}

// A harvest registry, its driver registry, a trip with tickets and boxes in
// a real database file: the trip's waybill and its box labels, and the
// registry's SP-9, read what the tables hold.
TEST_F(RepositoryPrintSourceTest, tripFormsReadTheirDocumentsFromTheDatabase)
{
    // The top of the chain: the trip will name this registry as its parent, and tickets and boxes
    // will name the trip. Each add returns the local id the next record needs.
    const qint64 hreestrId = repo->addDocHreestr(HreestrModel{.zskId = 8,
                                                              .wshiftId = 1,
                                                              .docPref = QStringLiteral("ХР"),
                                                              .docNum = 4,
                                                              .whiftDate = DateTime::fromParts(2026, 9, 1),
                                                              .weightUserId = 60});
    // The trip's second link. Its prefix and number, not those of the harvest registry, go into
    // the waybill number checked below.
    const qint64 dreestrId = repo->addDocDreestr(DreestrModel{.zskId = 8,
                                                              .jurpersonId = 1,
                                                              .docDate = DateTime::fromParts(2026, 9, 1),
                                                              .docPref = QStringLiteral("ВР"),
                                                              .docNum = 15});
    // Belongs to two registries at once, through parentLocalId and dreestrLocalId. The time of
    // bruttoDate matters to the second, as it becomes part of the waybill number.
    const qint64 reisId = repo->addDocHreestrReis({.barcode = QStringLiteral("REIS-DB-1"),
                                                   .zskId = 8,
                                                   .jurpersonId = 1,
                                                   .parentLocalId = hreestrId,
                                                   .partyAgnId = 21,
                                                   .brutto = 32345.4,
                                                   .bruttoDate = DateTime::fromParts(2026, 9, 1, 10, 15, 30),
                                                   .tara = 12000.0,
                                                   .netto = 20345.4,
                                                   .materialId = 50,
                                                   .dreestrLocalId = dreestrId});
    // The ticket's parent is the trip, not the registry. Its weight equals the trip's net weight,
    // 32345.4 less 12000.
    repo->addDocHreestrTicketList({{.zskId = 8,
                                    .jurpersonId = 1,
                                    .parentLocalId = reisId,
                                    .fieldId = 7,
                                    .driverId = 41,
                                    .culcWeight = 20345.4,
                                    .talonNumb = 1001}});
    // The number is what the label's barcode is expected to hold.
    repo->addDocHreestrBox(
        {.zskId = 8, .jurpersonId = 1, .parentLocalId = reisId, .number = 500123, .harvLotId = 1, .weight = 12.5});

    // The lists must fit the stored ids: work point 3 is on site 8 like the documents and supplies
    // the code 12, and shift 1 is the wshiftId of the registry.
    auto fake = std::make_shared<FakePrintData>();
    fake->wpIdValue = 3;
    fake->lists.wpList = {{.id = 3, .zskId = 8, .jurpersonCode = QStringLiteral("12"), .agnId = 20}};
    fake->lists.workShiftList = {{.id = 1, .timefrom = std::chrono::hours(8), .timeto = std::chrono::hours(20)}};
    DocRenderService service = serviceOverTheDatabase(fake);
    service.printSP310(reisId);
    service.printCode128_36x24_HreestrReisBoxes(reisId);
    // 21 and 50 are the partyAgnId and the materialId of the trip; with other values the trip
    // would not belong to the requested registry.
    service.printSP9(hreestrId, 21, 50, 0);
    ASSERT_EQ(launcher->opened.size(), 3);
    const QString waybill = launcher->opened[0].toLocalFile();
    // Built from the code 12 of the work point, the driver registry's ВР and 15, and the weighing
    // time in seconds since midnight: 10:15:30 is 36000 + 900 + 30 = 36930.
    EXPECT_TRUE(PdfProbe::pageText(waybill, 1).contains(QStringLiteral("12-ВР-15-36930")));
    EXPECT_EQ(PdfProbe::barcodes(waybill, 1), QStringList{QStringLiteral("REIS-DB-1")});
    EXPECT_EQ(PdfProbe::barcodes(launcher->opened[1].toLocalFile(), 1), QStringList{QStringLiteral("500123")});
    const QString registry = PdfProbe::pageText(launcher->opened[2].toLocalFile(), 1);
    // The same code 12, now with the prefix and number of the harvest registry.
    EXPECT_TRUE(registry.contains(QStringLiteral("12-ХР-4")));
    // The ticket number and the trip's gross weight show that the rows below the title were read
    // as well.
    EXPECT_TRUE(registry.contains(QStringLiteral("1001")));
    EXPECT_TRUE(registry.contains(QStringLiteral("32345")));

    // A registry stored as its page makes it, before the server has numbered
    // it: its SP-9 leaves the number empty, never a half-made "12--".
    const qint64 unnumbered = repo->addDocHreestr(
        HreestrModel{.zskId = 8, .wshiftId = 1, .whiftDate = DateTime::fromParts(2026, 9, 1), .weightUserId = 60});
    // Storing the registry must not have numbered it, or the check for an empty number would prove
    // nothing.
    ASSERT_FALSE(repo->getDocHreestr(unnumbered)->docNum);
    // A copy of the stored trip, so that the new registry has a row with the same party and
    // material.
    HreestrReisModel trip = *repo->getDocHreestrReis(reisId);
    // Drops the stored id, so that the copy goes in as a trip of its own; barcode and parent are
    // changed for the same reason.
    trip.id = -1;
    trip.barcode = QStringLiteral("REIS-DB-2");
    trip.parentLocalId = unnumbered;
    repo->addDocHreestrReis(trip);
    service.printSP9(unnumbered, 21, 50, 0);
    ASSERT_EQ(launcher->opened.size(), 4);
    const QString title = PdfProbe::pageText(launcher->opened[3].toLocalFile(), 1);
    // Shows that the page has its title and its text can be read; only then does the missing
    // number below mean anything.
    EXPECT_TRUE(title.contains(QStringLiteral("приема зерна весовщиком"))) << title.toStdString();
    // "12-" would begin both a full number and one with empty parts, so it may not occur anywhere
    // on the page.
    EXPECT_FALSE(title.contains(QStringLiteral("12-"))) << title.toStdString();
}

// A driver registry of a movement and a receipt stored in a real database
// file, printed with the reference lists read from it too: the rows name
// the stores of the database's store list.
TEST_F(RepositoryPrintSourceTest, movementRegistryPrintsTheStoreNumbersOfTheStoredStoreList)
{
    // Both documents below refer to material 50, and the reference lists of this print come from
    // the database, so it has to be stored.
    repo->addMaterials({{.id = 50, .matname = QStringLiteral("Пшеница"), .cropId = 1}});
    // Four different stores for two rows, so a store taken from the wrong field or the wrong row
    // cannot pass unnoticed.
    repo->addStores({{.id = 2, .stNum = QStringLiteral("С-12")},
                     {.id = 3, .stNum = QStringLiteral("П-31")},
                     {.id = 4, .stNum = QStringLiteral("Б-47")},
                     {.id = 5, .stNum = QStringLiteral("Х-58")}});
    // Both documents name this registry in dreestrLocalId, which brings them together in one
    // print.
    const qint64 dreestrId = repo->addDocDreestr(
        DreestrModel{.zskId = 8, .jurpersonId = 1, .docDate = DateTime::fromParts(2026, 9, 1), .docNum = 7});
    // From store 2 to store 4, so С-12 and Б-47 are expected in its row.
    repo->addDocInmove({.materialId = 50,
                        .stFromId = 2,
                        .stToId = 4,
                        .brutto = 1001.0,
                        .bruttoDate = DateTime::fromParts(2026, 9, 1, 8),
                        .dreestrLocalId = dreestrId});
    // A receipt has differently named fields: pStoreId 3 is printed as the from-store П-31 and
    // hStoreId 5 as the to-store Х-58.
    repo->addDocProdIncome({.materialId = 50,
                            .pStoreId = 3,
                            .hStoreId = 5,
                            .brutto = 500.0,
                            .bruttoDate = DateTime::fromParts(2026, 9, 1, 9),
                            .dreestrLocalId = dreestrId});

    // Unlike the tests above, the reference lists are read from the repository too; both readers
    // borrow the same one.
    DocRenderService service = serviceOverTheDatabase(
        std::make_shared<RepositoryPrintReferences>(RepositoryPrintReferencesLinks{.repository = borrowedRepository()}));
    service.printSP8Inmove(dreestrId, 1);
    ASSERT_EQ(launcher->opened.size(), 1);
    // Words with their positions are needed, as plain page text would not tell which row a store
    // stands in.
    const QList<PdfWord> words = PdfProbe::words(launcher->opened[0].toLocalFile());
    // Each row's from- and to-store on the row's own line, from before to.
    const auto rowOf = [&](const QString &weight, const QString &from, const QString &to) {
        // Names the row in a failure message, since both calls run the same checks.
        SCOPED_TRACE(weight.toStdString());
        // The gross weight serves as the row's key; it differs between the two documents, as do
        // the store numbers.
        const PdfWord w = PdfProbe::word(words, weight), f = PdfProbe::word(words, from),
                      t = PdfProbe::word(words, to);
        // Centres are compared with a tolerance of 2, so small differences in the height of the
        // words do not matter.
        EXPECT_NEAR(f.box.center().y(), w.box.center().y(), 2.0);
        EXPECT_NEAR(t.box.center().y(), w.box.center().y(), 2.0);
        // The from-store has to end before the to-store begins, which catches swapped columns.
        EXPECT_LT(f.box.right(), t.box.left());
    };
    // The weights are searched with two decimals, as the form prints them: 1001.0 becomes
    // "1001.00".
    rowOf(QStringLiteral("1001.00"), QStringLiteral("С-12"), QStringLiteral("Б-47"));
    rowOf(QStringLiteral("500.00"), QStringLiteral("П-31"), QStringLiteral("Х-58"));
}

} // namespace
} // namespace vm::test
