/*
 * Prepares the data model of a chosen form, has its view build pages, writes them as one new PDF
 * in the temporary folder and opens it in the system's viewer. The print methods differ in model,
 * view and tag, and meet in printTail, which renders, writes and opens in that order. Written
 * names go into a per-preset journal, a text file beside the prints. init() reads that journal to
 * delete earlier prints, so it has to run before the first print of a session, whose file it would
 * otherwise delete too.
 */
#include "print/render/doc_render_service.h"

#include "print/forms/box_labels_pdf_view.h"
#include "print/forms/grape_waybill_pdf_view.h"
#include "print/forms/outcome_reestr_pdf_view.h"
#include "print/forms/sp8_pdf_view.h"
#include "print/forms/sp9_pdf_view.h"
#include "print/forms/vet_certificate_pdf_view.h"
#include "print/forms/waybill_pdf_view.h"
#include "print/layout/pdf_document.h"
#include "print/print_error.h"
#include "print/render/url_launcher.h"
#include "utils/clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QSet>

namespace vm {

namespace {

Q_LOGGING_CATEGORY(lcRender, "vellmora.print.render")

const QString kFilePrefix = QStringLiteral("temp_vellmora_");
const QString kPdfSuffix = QStringLiteral(".pdf");
// Two prints in one millisecond get the next free millisecond number; this
// many taken names in a row means something else fills the folder.
constexpr int kNameAttempts = 1000;
constexpr qint64 kDayMs = 24LL * 60 * 60 * 1000;

// Needs both a known prefix and the suffix, case-sensitively: temp_sp9_1.pdf passes,
// temp_sp9_1.txt does not. The journal's own name fails as well, so the clean-up never deletes it.
bool isPrintFileName(const QString &name)
{
    if (!name.endsWith(kPdfSuffix) || name.contains(u'/') || name.contains(u'\\'))
        return false;
    for (const QString &prefix : DocRenderService::printFilePrefixes())
        if (name.startsWith(prefix))
            return true;
    return false;
}

} // namespace

// The URL prefix is built from m_links because the links parameter has already been moved from.
// This relies on m_links being declared before m_mercuryVsdUrlPrefix in the class.
DocRenderService::DocRenderService(DocRenderServiceLinks links)
    : m_links(std::move(links)),
      m_mercuryVsdUrlPrefix(vetDocumentUrlPrefix(m_links.serverDomain, m_links.builtInServerDomain, m_links.vetHosts))
{
    // Later methods use the clock and the launcher without a null check, so a gap has to stop
    // construction here.
    if (!m_links.data.documents || !m_links.data.references || !m_links.assets || !m_links.launcher || !m_links.clock)
        throw std::logic_error("DocRenderService: a required link is missing");
}

const QStringList &DocRenderService::printFilePrefixes()
{
    // The clean-up knows print files by this list alone, and writeNewFile uses the first entry.
    // temp_sp31_ does not cover temp_sp311_ because of the closing underscore, so each needs its
    // own entry.
    static const QStringList prefixes{kFilePrefix,
                                      QStringLiteral("temp_OutcomeReestr_"),
                                      QStringLiteral("temp_sp311_"),
                                      QStringLiteral("temp_sp31_"),
                                      QStringLiteral("temp_outcomeVsd_"),
                                      QStringLiteral("temp_sp8Inmove_"),
                                      QStringLiteral("temp_sp8_"),
                                      QStringLiteral("temp_sp9_")};
    return prefixes;
}

QString DocRenderService::vetDocumentUrlPrefix(const QString &serverDomain, const QString &builtInServerDomain,
                                               const VetServiceHosts &hosts)
{
    // An exact, case-sensitive comparison: an address that differs only by a trailing slash
    // already selects the production host.
    const QString &host = serverDomain == builtInServerDomain ? hosts.test : hosts.production;
    return host + QStringLiteral("/pub/operatorui?_action=showVetDocumentFormByUuid&uuid=");
}

QString DocRenderService::tempFolder() const
{
    return m_links.tempFolder.isEmpty() ? QDir::tempPath() : m_links.tempFolder;
}

// The names of this preset's print files, one a line, so that the clean-up
// of one preset leaves the open prints of another running preset alone.
QString DocRenderService::journalPath() const
{
    return QDir(tempFolder()).filePath(QStringLiteral("vellmora_prints_%1.txt").arg(m_links.preset));
}

void DocRenderService::init()
{
    const QDir folder(tempFolder());
    if (!folder.exists()) {
        qCWarning(lcRender).noquote() << "print clean-up: temporary folder" << folder.path() << "not found";
        return;
    }
    QSet<QString> mine;
    {
        QFile journal(journalPath());
        if (journal.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : journal.readAll().split('\n'))
                if (!line.trimmed().isEmpty())
                    mine.insert(QString::fromUtf8(line.trimmed()));
        } else if (journal.exists()) {
            qCWarning(lcRender).noquote()
                << "print clean-up: cannot read" << journal.fileName() << journal.errorString();
        }
    }
    const qint64 now = m_links.clock->now().millisecondsSinceEpoch();
    QStringList kept;
    const auto entries = folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        // Links are skipped even when they point to a file. The name test holds for journalled
        // names too, so a stray journal line cannot get an unrelated file deleted.
        if (entry.isSymLink() || !entry.isFile() || !isPrintFileName(entry.fileName()))
            continue;
        // Strictly more than 86,400,000 ms: a file exactly one day old stays, and one dated in the
        // future gives a negative age and stays too.
        const bool old = now - entry.lastModified().toMSecsSinceEpoch() > kDayMs;
        // Journalled files go at any age; all others, perhaps open prints of another preset, only
        // once they are old.
        if (!old && !mine.contains(entry.fileName()))
            continue;
        QFile file(entry.absoluteFilePath());
        if (!file.remove()) {
            qCInfo(lcRender).noquote() << "print clean-up: cannot delete" << entry.fileName() << file.errorString();
            // Only this preset's names are kept for another try at the next start; a foreign file
            // is found again by its age.
            if (mine.contains(entry.fileName()))
                kept.append(entry.fileName());
        }
    }
    // QSaveFile replaces the journal only on commit, so a failed write leaves the previous one
    // whole. Names deleted above, or no longer in the folder, drop out.
    QSaveFile journal(journalPath());
    QByteArray lines;
    for (const QString &name : kept)
        lines += name.toUtf8() + '\n';
    if (!journal.open(QIODevice::WriteOnly) || journal.write(lines) != lines.size() || !journal.commit())
        qCWarning(lcRender).noquote() << "print clean-up: cannot write" << journalPath() << journal.errorString();
}

QString DocRenderService::generateFileName(const QString &tag) const
{
    // Only composes a name and reserves nothing: two calls in the same millisecond with one tag
    // return the same text.
    return kFilePrefix + tag + u'_' + QString::number(m_links.clock->now().millisecondsSinceEpoch()) + u'.';
}

void DocRenderService::openDocument(const QString &path)
{
    const QUrl url = QUrl::fromLocalFile(path);
    if (!m_links.launcher->canLaunch(url) || !m_links.launcher->launch(url))
        throw PrintError(QStringLiteral("Невозможно открыть документ: ") + url.toString());
}

// A failure here is only logged and the print goes on; the unlisted file is then removed by age.
void DocRenderService::remember(const QString &fileName)
{
    QFile journal(journalPath());
    if (!journal.open(QIODevice::WriteOnly | QIODevice::Append) || journal.write(fileName.toUtf8() + '\n') < 0)
        qCWarning(lcRender).noquote() << "cannot note print file" << fileName << "in" << journal.fileName()
                                      << journal.errorString();
}

// A new file, never an existing name: an exclusive create refuses a name
// that is taken, and a link planted under that name too.
QString DocRenderService::writeNewFile(const QString &tag, const QByteArray &bytes)
{
    const QDir folder(tempFolder());
    qint64 ms = m_links.clock->now().millisecondsSinceEpoch();
    // The number moves on with each attempt: if the names ending in 000 and 001 are taken, the
    // third attempt creates 002.
    for (int attempt = 0; attempt < kNameAttempts; ++attempt, ++ms) {
        const QString fileName = kFilePrefix + tag + u'_' + QString::number(ms) + kPdfSuffix;
        const QString path = folder.filePath(fileName);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // exists() follows links and is false for a dangling one, hence the isSymLink() test.
            // Any other failure, such as a missing folder, would hit every name alike, so it ends
            // the print at once.
            const QFileInfo taken(path);
            if (taken.exists() || taken.isSymLink())
                continue;
            throw PrintError(QStringLiteral("Не удалось создать файл ") + path + QStringLiteral(": ")
                             + file.errorString());
        }
        // flush() brings out a full disk here, while the error can still be reported. The error
        // text is read before close(), which resets it.
        const bool written = file.write(bytes) == bytes.size() && file.flush();
        const QString error = file.errorString();
        file.close();
        if (!written || file.error() != QFileDevice::NoError) {
            // Removes the partial file, so that no truncated PDF stays behind under a print name.
            file.remove();
            throw PrintError(QStringLiteral("Не удалось записать файл ") + path + QStringLiteral(": ") + error);
        }
        // Noted only once fully written, and before the viewer is asked, so a file that fails to
        // open is still in the journal for the next clean-up.
        remember(fileName);
        return path;
    }
    throw PrintError(QStringLiteral("Не удалось подобрать свободное имя файла в ") + folder.path());
}

QString DocRenderService::printTail(const QString &tag, const std::vector<pdf::PdfPage> &pages)
{
    // Rendering comes first: a form that does not fit, or an empty page list, throws before any
    // file is created. The tag serves as the PDF's title as well as part of the file name.
    const QByteArray bytes = pdf::renderPdf(pages, tag);
    const QString path = writeNewFile(tag, bytes);
    openDocument(path);
    return path;
}

// View is named by the caller and Model is deduced. A view must be constructible from the assets
// and the model, and offer init(), called before build().
template <typename View, typename Model>
void DocRenderService::printView(const QString &tag, Model model)
{
    View view(m_links.assets, std::move(model));
    view.init();
    printTail(tag, view.build());
}

// Does not use printView because there may be several models: each gets its own view, and their
// pages are joined in model order into one file. With no models the page list is empty and
// printTail throws.
void DocRenderService::printSP8(const QList<HreestrReisModel> &trips, bool all)
{
    std::vector<pdf::PdfPage> pages;
    for (SP8PdfModel &model : prepareSP8Models(m_links.data, trips, all)) {
        SP8PdfView view(m_links.assets, std::move(model));
        view.init();
        for (pdf::PdfPage &page : view.buildPages())
            pages.push_back(std::move(page));
    }
    printTail(QStringLiteral("sp8"), pages);
}

void DocRenderService::printSP8Inmove(qint64 dreestrId, qint64 cropId)
{
    printView<SP8InmovePdfView>(QStringLiteral("sp8Inmove"),
                                prepareSP8InmoveModel(m_links.data, dreestrId, cropId, m_links.clock->now()));
}

void DocRenderService::printSP9(qint64 hreestrId, qint64 partyAgnId, qint64 materialId, qint64 deptId)
{
    printView<SP9PdfView>(QStringLiteral("sp9"), prepareSP9Model(m_links.data, hreestrId, partyAgnId, materialId,
                                                                 deptId, m_links.clock->now()));
}

void DocRenderService::printSP9M1(qint64 hreestrId)
{
    printView<SP9M1PdfView>(QStringLiteral("sp9M1"), prepareSP9M1Models(m_links.data, hreestrId));
}

void DocRenderService::printOutcomeReestr(qint64 outcomeTaskId, std::optional<qint64> agentId)
{
    printView<OutcomeReestrPdfView>(
        QStringLiteral("OutcomeReestr"),
        prepareOutcomeReestrModel(m_links.data, outcomeTaskId, agentId, m_links.clock->now()));
}

// The tag is sp31, not sp310, so the files are named temp_vellmora_sp31_ and the number.
void DocRenderService::printSP310(qint64 reisId)
{
    printView<SP310PdfView>(QStringLiteral("sp31"), prepareSP310Model(m_links.data, reisId, m_links.clock->now()));
}

void DocRenderService::printSP311(qint64 outcomeId)
{
    printView<SP311PdfView>(QStringLiteral("sp311"), prepareSP311Model(m_links.data, outcomeId, m_links.clock->now()));
}

// Shares its model with printSP311 and differs only in view and tag, so a change to
// prepareSP311Model affects both forms.
void DocRenderService::printSP340(qint64 outcomeId)
{
    printView<SP340PdfView>(QStringLiteral("sp340"), prepareSP311Model(m_links.data, outcomeId, m_links.clock->now()));
}

void DocRenderService::printSP310M1(qint64 reisId)
{
    printView<SP310M1PdfView>(QStringLiteral("sp310M1"), prepareSP310M1Models(m_links.data, reisId));
}

// The URL prefix was fixed at construction; a server setting changed later does not reach this
// form.
void DocRenderService::printOutcomeVsd(bool extended, qint64 recordId)
{
    printView<OutcomeVsdPdfView>(QStringLiteral("outcomeVsd"),
                                 prepareOutcomeVsdModel(m_links.data, extended, recordId, m_mercuryVsdUrlPrefix));
}

void DocRenderService::printCode128_36x24_PrdincomeBoxes(qint64 prodIncomeId)
{
    printView<Code128_36x24_BoxesPdfView>(QStringLiteral("code128_36x24_boxes"),
                                          prodIncomeBoxLabels(m_links.data, prodIncomeId));
}

// Same view and tag as the production receipt labels; only the source of the labels differs.
// Should both print in one millisecond, writeNewFile gives the second the next number.
void DocRenderService::printCode128_36x24_HreestrReisBoxes(qint64 reisId)
{
    printView<Code128_36x24_BoxesPdfView>(QStringLiteral("code128_36x24_boxes"),
                                          hreestrReisBoxLabels(m_links.data, reisId));
}

} // namespace vm
