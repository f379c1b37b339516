#pragma once
// Reads real PDF files back with poppler's tools and zbarimg, as a person
// checking a print would: pages and sizes (pdfinfo), fonts (pdffonts), words
// and their positions (pdftotext -bbox), barcodes (pdftoppm + zbarimg).

#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <vector>

namespace vm::test {

struct PdfWord {
    int page = 0;   // from 1
    QString text;
    QRectF box;   // points, y from the top of the page
};

struct PdfFontRow {
    QString name;
    QString type;
    bool embedded = false;
};

struct PdfProbe {
    // Page sizes in points, as pdfinfo prints them, in page order.
    static QList<QSizeF> pageSizes(const QString &pdf);
    static QList<PdfFontRow> fonts(const QString &pdf);
    static QList<PdfWord> words(const QString &pdf);
    // The words of one page joined by blanks in reading order of the tool.
    static QString pageText(const QString &pdf, int page);
    // Each page's lines as pdftotext reads them, blanks collapsed, empty
    // lines left out.
    static QList<QStringList> pageLines(const QString &pdf);
    // The first word equal to `text` (on `page` when given); fails the test when absent.
    static PdfWord word(const QList<PdfWord> &words, const QString &text, int page = 0);
    // The captions of `captions` (a caption may be several words) that the PDF
    // prints with no value beside them: no word follows a caption on its line
    // within `reach` points, or the word that follows begins another caption
    // of the list. One that is not printed at all counts too. Each as
    // "<caption> (page <n>)" or "<caption> (not printed)".
    static QStringList emptyFields(const QString &pdf, const QStringList &captions, double reach = 200);
    // The contents of every barcode zbarimg finds on the page, rendered at `dpi`.
    static QStringList barcodes(const QString &pdf, int page, int dpi = 300);
    // The squares of the QR symbols on the page, in points from the top left,
    // found by their three finder patterns in a rendering at `dpi`.
    static QList<QRectF> qrSymbols(const QString &pdf, int page, int dpi = 150);
    // The modules of the page's one QR symbol as printed (true: dark), rows
    // from the top, read at the module centres of a rendering at `dpi`;
    // empty when the page has no single symbol.
    static std::vector<std::vector<bool>> qrModules(const QString &pdf, int page, int dpi = 300);
    // Every page rendered in grey at `dpi`, in page order.
    static QList<QImage> pageImages(const QString &pdf, int dpi);
    // Renders every page to "<prefix>-<n>.png"; returns the PNG paths.
    static QStringList renderPngs(const QString &pdf, const QString &prefix, int dpi = 110);
    // The build folder for renderings a person looks at, created on demand.
    static QString renderingsFolder();
};

} // namespace vm::test
