#pragma once
// The print service: one entry point per printed form. Each reads its
// documents and reference data, lays the form out, writes one new PDF file
// into the temporary folder and hands it to the system's PDF viewer. A print
// stores, changes and sends nothing; a failed print writes no file.

#include "print/render/print_data_source.h"

#include <QString>

#include <memory>
#include <vector>

namespace vm {

class AssetStore;
class Clock;
class UrlLauncher;
namespace pdf {
struct PdfPage;
}

// The two hosts of the veterinary certification service's public pages.
struct VetServiceHosts {
    QString test = QStringLiteral("https://t2-mercury.vetrf.ru");
    QString production = QStringLiteral("https://mercury.vetrf.ru");
};

struct DocRenderServiceLinks {
    PrintDataSource data;                       // required
    std::shared_ptr<const AssetStore> assets;   // required: the forms' fonts
    std::shared_ptr<UrlLauncher> launcher;      // required
    std::shared_ptr<const Clock> clock;         // required: file names, clean-up age
    QString tempFolder;                         // empty: the system's temporary folder
    int preset = 0;                             // whose files the clean-up deletes
    // The server address setting at start-up and its built-in default: an
    // installation on the default server links to the test host.
    QString serverDomain;
    QString builtInServerDomain;
    VetServiceHosts vetHosts;
};

class DocRenderService final {
public:
    explicit DocRenderService(DocRenderServiceLinks links);
    DocRenderService(const DocRenderService &) = delete;
    DocRenderService &operator=(const DocRenderService &) = delete;

    // Start-up clean-up of old print files: this preset's earlier prints and
    // any print file older than a day. Best effort: problems are logged and
    // never stop the start.
    void init();

    // "temp_vellmora_" + tag + "_" + milliseconds since the epoch + "." (the
    // caller appends "pdf").
    QString generateFileName(const QString &tag) const;
    // Asks the viewer to open the file; throws PrintError "Невозможно
    // открыть документ: " followed by the URL when the system cannot.
    void openDocument(const QString &path);

    const QString &mercuryVsdUrlPrefix() const { return m_mercuryVsdUrlPrefix; }
    // The documents and references the forms read.
    const PrintDataSource &data() const { return m_links.data; }
    static QString vetDocumentUrlPrefix(const QString &serverDomain, const QString &builtInServerDomain,
                                        const VetServiceHosts &hosts);

    // SP-8 registries of the selected trips: one, or with `all` one per
    // group of trips, all in one file.
    void printSP8(const QList<HreestrReisModel> &trips, bool all = false);
    // SP-8 of a driver registry of internal movements, for one crop.
    void printSP8Inmove(qint64 dreestrId, qint64 cropId);

    // SP-9 of a harvest registry's trips of one material and party agent
    // (and department, when prints are made per department).
    void printSP9(qint64 hreestrId, qint64 partyAgnId, qint64 materialId, qint64 deptId);
    // The grape journals of a harvest registry, one per grape sort.
    void printSP9M1(qint64 hreestrId);

    // The shipment registry of an outcome task at the current site; the
    // agent, when given, is the organisation the form names.
    void printOutcomeReestr(qint64 outcomeTaskId, std::optional<qint64> agentId);

    // The SP-31 waybill of a harvest trip; the SP-31.1 and SP-34 waybills of
    // a shipment (front and back page).
    void printSP310(qint64 reisId);
    void printSP311(qint64 outcomeId);
    void printSP340(qint64 outcomeId);

    // The grape waybill of a harvest trip, a page per harvest parcel.
    void printSP310M1(qint64 reisId);
    // The sheet of a shipment's veterinary certificate, compressed or with
    // the extended details.
    void printOutcomeVsd(bool extended, qint64 recordId);

    // Labels of the boxes of a production receipt or a harvest trip.
    void printCode128_36x24_PrdincomeBoxes(qint64 prodIncomeId);
    void printCode128_36x24_HreestrReisBoxes(qint64 reisId);

    // The common end of every print: the pages laid out and checked, the PDF
    // written to a new file named for the tag, the file opened. Returns the
    // file's path.
    QString printTail(const QString &tag, const std::vector<pdf::PdfPage> &pages);

    // The name prefixes of print files, current and earlier namings.
    static const QStringList &printFilePrefixes();

private:
    // The view of a form made from its model, initialised and built, then
    // the common end.
    template <typename View, typename Model>
    void printView(const QString &tag, Model model);

    QString tempFolder() const;
    QString journalPath() const;
    QString writeNewFile(const QString &tag, const QByteArray &bytes);
    void remember(const QString &fileName);

    DocRenderServiceLinks m_links;
    QString m_mercuryVsdUrlPrefix;
};

} // namespace vm
