#pragma once
// Fixture of the print tests: the service over in-memory documents and
// reference lists, the build's fonts, a temporary folder for the print files
// and a launcher that records what it was asked to open.

#include "fake_time.h"
#include "pdf_probe.h"
#include "print/asset_store.h"
#include "print/render/doc_render_service.h"
#include "print/render/url_launcher.h"
#include "temp_dir.h"

#include <QDir>
#include <QMap>
#include <QUrl>

#include <memory>

namespace vm::test {

inline std::shared_ptr<const AssetStore> buildAssets()
{
    return std::make_shared<FolderAssetStore>(QStringLiteral(VELLMORA_ASSETS_DIR));
}

// Documents by local id and the session's reference lists, as plain fields.
class FakePrintData final : public PrintDocuments, public PrintReferences {
public:
    QMap<qint64, ProdIncomeModel> prodIncomes;
    QMap<qint64, QList<ProdincomeBoxModel>> prodIncomeBoxes;
    QMap<qint64, HreestrReisModel> trips;
    QMap<qint64, QList<HreestrBoxModel>> tripBoxes;
    QList<MaterialModel> materials;
    QList<HarvLotModel> harvLots;

    std::optional<ProdIncomeModel> getDocProdIncome(qint64 id) override { return find(prodIncomes, id); }
    QList<ProdincomeBoxModel> getDocProdincomeBoxListFromReis(qint64 id) override { return prodIncomeBoxes.value(id); }
    std::optional<HreestrReisModel> getDocHreestrReis(qint64 id) override { return find(trips, id); }
    QList<HreestrBoxModel> getDocHreestrBoxListFromReis(qint64 id) override { return tripBoxes.value(id); }
    QList<MaterialModel> materialList() override { return materials; }
    QList<HarvLotModel> harvLotList() override { return harvLots; }

private:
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

    bool canLaunch(const QUrl &url) override { return !refuse && url.isValid(); }
    bool launch(const QUrl &url) override
    {
        opened.append(url);
        return true;
    }
};

class PrintTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        printFolder = path(QStringLiteral("tmp"));
        QDir().mkpath(printFolder);
    }

    DocRenderServiceLinks links()
    {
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
        if (!m_service)
            m_service = std::make_unique<DocRenderService>(links());
        return *m_service;
    }
    // The print files in the folder, by name.
    QStringList printFiles() const
    {
        return QDir(printFolder).entryList({QStringLiteral("*.pdf")}, QDir::Files | QDir::System, QDir::Name);
    }
    // The one file the launcher was asked to open.
    QString openedFile() const
    {
        EXPECT_EQ(launcher->opened.size(), 1);
        return launcher->opened.isEmpty() ? QString() : launcher->opened.last().toLocalFile();
    }

    QString printFolder;
    std::shared_ptr<FakeClock> clock =
        std::make_shared<FakeClock>(DateTime::fromMicrosecondsSinceEpoch(1700000000000123LL));
    std::shared_ptr<FakePrintData> data = std::make_shared<FakePrintData>();
    std::shared_ptr<FakeUrlLauncher> launcher = std::make_shared<FakeUrlLauncher>();
    std::shared_ptr<const AssetStore> assets = buildAssets();

private:
    std::unique_ptr<DocRenderService> m_service;
};

} // namespace vm::test
