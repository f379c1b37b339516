/*
 * Lets a test drive the real DocRenderService from plain fields and look at the file it produced.
 * A test fills `data`, then calls printed() for a print that should succeed or expectRefused() for
 * one that should not; both go through service(), which builds the service on first use and keeps
 * it. Changes inside the shared objects can be made between prints, but a replaced pointer such as
 * `clock` or `assets` has to be in place before the first call. The free functions read positions
 * and QR symbols from the resulting PDF.
 */
#pragma once
// Fixture of the print tests: the service over in-memory documents and
// reference lists, the build's fonts, a temporary folder for the print files
// and a launcher that records what it was asked to open.

#include "fake_time.h"
#include "pdf_probe.h"
#include "utils/assets/asset_store.h"
#include "print/print_error.h"
#include "print/render/doc_render_service.h"
#include "print/render/url_launcher.h"
#include "temp_dir.h"

#include <QDir>
#include <QMap>
#include <QUrl>

#include <functional>
#include <memory>

namespace vm::test {

inline std::shared_ptr<const AssetStore> buildAssets()
{
    // The macro is a string literal, so the two pieces join at compile time: the store's root is
    // the folder above the assets.
    return std::make_shared<FolderAssetStore>(QStringLiteral(VELLMORA_ASSETS_DIR "/.."));
}

// Documents by local id and the session's reference lists, as plain fields.
class FakePrintData final : public PrintDocuments, public PrintReferences {
public:
    // The key is what find() looks up, while loops use the model's own id, so fill in both alike,
    // as in outcomeTasks[1] = {.id = 1}.
    QMap<qint64, HreestrModel> hreestrs;
    QMap<qint64, HreestrReisModel> trips;
    QMap<qint64, QList<HreestrTicketModel>> tickets;   // by trip id; -1: tickets without a trip
    QMap<qint64, QList<HreestrConGroupModel>> conGroups;
    QMap<qint64, QList<HreestrBoxModel>> tripBoxes;
    QMap<qint64, HreestrReisModDreestrModel> tripMods;   // by trip id
    QMap<qint64, DreestrModel> dreestrs;
    QMap<qint64, QList<InmoveModel>> dreestrInmoves;
    QMap<qint64, QList<ProdIncomeModel>> dreestrProdIncomes;
    QMap<qint64, ProdIncomeModel> prodIncomes;
    QMap<qint64, QList<ProdincomeBoxModel>> prodIncomeBoxes;
    // A list and not a map: the order of adding is kept, and lookups give the first match.
    QList<OutcomeModel> outcomes;   // storage order
    QMap<qint64, OutcomeTaskModel> outcomeTasks;
    QMap<qint64, FgisMercuryModel> certificates;

    struct Lists {
// The list of reference lists is expanded twice, here into fields and further down into the
// getters that return them. A list added there gets both at once, so the two can't drift apart.
#define VM_FAKE_LIST(Model, name) QList<Model> name;
        VM_PRINT_REFERENCE_LISTS(VM_FAKE_LIST)
#undef VM_FAKE_LIST
    } lists;
    std::optional<WeightZoneModel> current;
    // -1 until a test chooses a workplace and a site.
    qint64 wpIdValue = -1;
    qint64 zskIdValue = -1;
    bool byDept = false;

    std::optional<HreestrModel> getDocHreestr(qint64 id) override { return find(hreestrs, id); }
    std::optional<HreestrReisModel> getDocHreestrReis(qint64 id) override { return find(trips, id); }
    QList<HreestrReisModel> getDocHreestrReisListFromReestrAsMod(qint64 hreestrId) override
    {
        QList<HreestrReisModel> out;
        // Taken by value: the register ids written below change this copy, and the stored trip
        // stays as the test set it. getDocHreestrReis() gives the trip without these changes.
        for (HreestrReisModel t : trips) {
            if (t.parentLocalId != hreestrId)
                continue;
            if (const auto mod = find(tripMods, t.id)) {
                t.dreestrId = mod->dreestrId;
                t.dreestrLocalId = mod->dreestrLocalId;
            }
            out.append(t);
        }
        // The map yields trips in order of id, and the stable sort keeps that order among trips
        // with the same weighing time.
        std::stable_sort(out.begin(), out.end(),
                         [](const auto &a, const auto &b) { return a.bruttoDate < b.bruttoDate; });
        return out;
    }
    QList<HreestrTicketModel> getDocHreestrTicketListFromReis(std::optional<qint64> id) override
    {
        // No trip id means key -1, where the tickets without a trip are kept. An unknown id gives
        // an empty list.
        return tickets.value(id.value_or(-1));
    }
    QList<HreestrConGroupModel> getDocHreestrConGroupListFromReis(qint64 id) override { return conGroups.value(id); }
    QList<HreestrBoxModel> getDocHreestrBoxListFromReis(qint64 id) override { return tripBoxes.value(id); }
    std::optional<HreestrReisModDreestrModel> getModHreestrReisModDreestrFromPpu(qint64 id) override
    {
        return find(tripMods, id);
    }
    std::optional<DreestrModel> getDocDreestr(qint64 id) override { return find(dreestrs, id); }
    QList<DreestrModel> getDocDreestrList(DreestrTypes type) override
    {
        QList<DreestrModel> out;
        for (const DreestrModel &d : dreestrs)
            if (d.reestrType == type)
                out.append(d);
        std::stable_sort(out.begin(), out.end(), [](const auto &a, const auto &b) { return a.docDate < b.docDate; });
        return out;
    }
    QList<InmoveModel> getDocInmoveListFromDreestrAsMod(qint64 id) override { return dreestrInmoves.value(id); }
    QList<ProdIncomeModel> getDocProdIncomeListFromDreestrAsMod(qint64 id) override
    {
        return dreestrProdIncomes.value(id);
    }
    std::optional<ProdIncomeModel> getDocProdIncome(qint64 id) override { return find(prodIncomes, id); }
    QList<ProdincomeBoxModel> getDocProdincomeBoxListFromReis(qint64 id) override { return prodIncomeBoxes.value(id); }
    std::optional<OutcomeModel> getDocOutcome(qint64 id) override { return firstById(outcomes, id); }
    QList<OutcomeModel> getDocOutcomeList() override { return outcomes; }
    std::optional<OutcomeModel> getDocOutcomeFromServerId(qint64 serverId) override
    {
        return firstWhere(outcomes, [&](const OutcomeModel &o) { return o.serverId == serverId; });
    }
    // Filters by task alone. Deleted, split-off and other sites' shipments are handed over too, so
    // choosing among them is left to the code being tested.
    QList<OutcomeModel> getDocOutcomeListFromRno(qint64 taskId) override
    {
        QList<OutcomeModel> out;
        for (const OutcomeModel &o : outcomes)
            if (o.taskLocalId == taskId)
                out.append(o);
        return out;
    }
    std::optional<OutcomeTaskModel> getDocOutcomeTask(qint64 id) override { return find(outcomeTasks, id); }
    std::optional<FgisMercuryModel> getDocFgisMercury(qint64 id) override { return find(certificates, id); }

#define VM_FAKE_GETTER(Model, name)                                                                                    \
    QList<Model> name() override { return lists.name; }
    VM_PRINT_REFERENCE_LISTS(VM_FAKE_GETTER)
#undef VM_FAKE_GETTER
    std::optional<WeightZoneModel> currentWp() override { return current; }
    qint64 wpId() override { return wpIdValue; }
    qint64 zskId() override { return zskIdValue; }
    bool hreestrPrintByDept() override { return byDept; }

private:
    // Gives a copy, or nothing for an unknown id; changing the result leaves the stored document
    // as it was.
    template <typename T>
    static std::optional<T> find(const QMap<qint64, T> &map, qint64 id)
    {
        const auto it = map.constFind(id);
        return it == map.cend() ? std::nullopt : std::optional<T>(*it);
    }
};

// Controls: `refuse` makes every launch fail; `opened` lists the URLs.
class FakeUrlLauncher final : public UrlLauncher {
public:
    bool refuse = false;
    QList<QUrl> opened;

    // `refuse` acts here alone. launch() records the URL and succeeds even then, so a URL in
    // `opened` after a refusal shows that this answer was passed over.
    bool canLaunch(const QUrl &url) override { return !refuse && url.isValid(); }
    bool launch(const QUrl &url) override
    {
        opened.append(url);
        return true;
    }
};

// The bottom of the lowest word of the page.
inline double lowestWordBottom(const QString &pdf, int page)
{
    // Stays 0 for a page without words.
    double bottom = 0;
    for (const PdfWord &w : PdfProbe::words(pdf))
        if (w.page == page)
            bottom = std::max(bottom, w.box.bottom());
    return bottom;
}

// The page's one QR symbol, a square of `side` points (within a point and
// a half) that decodes to `content`; an empty rectangle when there is none.
inline QRectF onlyQrSymbol(const QString &pdf, int page, const QString &content, double side)
{
    // Compares the whole list, so a second bar code on the page fails as well as a wrong content.
    EXPECT_EQ(PdfProbe::barcodes(pdf, page, 150), QStringList{content}) << "page " << page;
    const QList<QRectF> symbols = PdfProbe::qrSymbols(pdf, page);
    EXPECT_EQ(symbols.size(), 1) << "page " << page;
    // A function that returns a value can't use ASSERT_EQ, so the count is checked again before
    // symbols[0] is read.
    if (symbols.size() != 1)
        return {};
    EXPECT_NEAR(symbols[0].width(), side, 1.5) << "page " << page;
    EXPECT_NEAR(symbols[0].height(), side, 1.5) << "page " << page;
    return symbols[0];
}

class PrintTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        // A folder of its own inside the test's temporary one, so printFiles() sees the prints and
        // none of the test's other files.
        printFolder = path(QStringLiteral("tmp"));
        QDir().mkpath(printFolder);
    }

    DocRenderServiceLinks links()
    {
        // One object serves as both documents and reference lists, as FakePrintData implements the
        // two interfaces. A test that needs other settings can change the returned struct and
        // build a service of its own from it.
        return {.data = {data, data},
                .assets = assets,
                .launcher = launcher,
                .clock = clock,
                .tempFolder = printFolder,
                .preset = 3,
                .serverDomain = QStringLiteral("https://server.example"),
                .builtInServerDomain = QStringLiteral("https://server.example"),
                .vetHosts = {}};
    }
    DocRenderService &service()
    {
        // Built on first use, so a test can still replace members after SetUp(). Later calls
        // return the same service, with whatever state it has gathered.
        if (!m_service)
            m_service = std::make_unique<DocRenderService>(links());
        return *m_service;
    }
    // The print files in the folder, by name.
    QStringList printFiles() const
    {
        // QDir::System also lists entries that are not ordinary files, such as broken links, so
        // these count as print files too.
        return QDir(printFolder).entryList({QStringLiteral("*.pdf")}, QDir::Files | QDir::System, QDir::Name);
    }
    // The call fails with exactly this message, writes no file and opens nothing.
    void expectRefused(const std::function<void(DocRenderService &)> &print, const QString &message)
    {
        // Other exception types pass through and fail the test. The checks after the block look at
        // the whole folder and at the launcher's full record, so a successful print earlier in the
        // same test would make them fail.
        try {
            print(service());
            ADD_FAILURE() << "printed";
        } catch (const PrintError &e) {
            EXPECT_EQ(e.message(), message);
        }
        EXPECT_TRUE(printFiles().isEmpty()) << printFiles().join(u',').toStdString();
        EXPECT_TRUE(launcher->opened.isEmpty());
    }
    // Prints with the call and gives the opened file; its pages go to PNG
    // files under the renderings folder when a name is given.
    QString printed(const std::function<void(DocRenderService &)> &print, const QString &rendering = {})
    {
        // Forgets earlier prints, so that openedFile() can insist on exactly one URL for this
        // call.
        launcher->opened.clear();
        print(service());
        const QString pdf = openedFile();
        if (!rendering.isEmpty())
            PdfProbe::renderPngs(pdf, PdfProbe::renderingsFolder() + u'/' + rendering);
        return pdf;
    }
    // The one file the launcher was asked to open.
    QString openedFile() const
    {
        // A failed expectation doesn't end the function, hence the guard below: with nothing
        // opened the result is an empty path.
        EXPECT_EQ(launcher->opened.size(), 1);
        return launcher->opened.isEmpty() ? QString() : launcher->opened.last().toLocalFile();
    }

    QString printFolder;
    // A fixed start time makes printed dates repeatable. It has 123 microseconds beyond the full
    // second, finer than a millisecond.
    std::shared_ptr<FakeClock> clock =
        std::make_shared<FakeClock>(DateTime::fromMicrosecondsSinceEpoch(1700000000000123LL));
    // GoogleTest makes a new fixture object for each test, so documents and opened URLs don't
    // carry over from one to the next.
    std::shared_ptr<FakePrintData> data = std::make_shared<FakePrintData>();
    std::shared_ptr<FakeUrlLauncher> launcher = std::make_shared<FakeUrlLauncher>();
    std::shared_ptr<const AssetStore> assets = buildAssets();

private:
    // Declared last and therefore destroyed first, while the objects it was given are still held
    // by the fixture.
    std::unique_ptr<DocRenderService> m_service;
};

} // namespace vm::test
