/*
 * Answers questions about a finished PDF by running command line tools and parsing what they print
 * or draw. Text, fonts and sizes come from the tools' output; bar codes and QR symbols come from a
 * grey rendering in a temporary folder that lives as long as the call. A tool that fails is
 * reported as a test failure without stopping the test, so the functions go on and hand back
 * whatever they could read, often an empty result. Positions are given in points from the top
 * left, and pixels are converted by 72 / dpi.
 */
#include "pdf_probe.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace vm::test {

namespace {

// Runs a tool to its end and gives its standard output. A tool that can't be started also ends in
// the "did not finish" branch, as does one that needs over a minute. `allowFailure` waives the
// exit status alone; after a bad exit the output is still returned.
QByteArray run(const QString &program, const QStringList &args, bool allowFailure = false)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000)) {
        ADD_FAILURE() << program.toStdString() << " did not finish";
        return {};
    }
    if (!allowFailure && (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0))
        ADD_FAILURE() << program.toStdString() << " failed: " << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

// One page as an uncompressed grey map in the folder: far quicker to write
// and read than a PNG file.
QString renderPage(const QString &pdf, int page, int dpi, const QTemporaryDir &dir)
{
    const QString prefix = dir.filePath(QStringLiteral("page"));
    // With -singlefile the tool adds no page number to the name, so the path is known beforehand.
    // The path is returned even if the tool failed, and the file goes away with the caller's
    // `dir`, so load it before that.
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
         QString::number(page), QStringLiteral("-gray"), QStringLiteral("-singlefile"), pdf, prefix});
    return prefix + QStringLiteral(".pgm");
}

// A finder pattern of a QR symbol across a line: five runs, dark, light,
// dark, light, dark, in widths 1:1:3:1:1 of a module. Gives the pattern's
// centre and module size in pixels, or nothing.
std::optional<std::pair<double, double>> finderAcross(int start, const std::array<int, 5> &runs)
{
    static constexpr std::array<int, 5> kRatio{1, 1, 3, 1, 1};
    int total = 0;
    for (int n : runs)
        total += n;
    // The five widths add up to 7 modules. Runs of 4, 4, 12, 4, 4 pixels starting at 100 give 28 /
    // 7 = 4 pixels a module and the centre 100 + 14 = 114.
    const double module = total / 7.0;
    if (module < 2)
        return std::nullopt;
    // Each run may be off by 0.6 of a module. At 4 pixels a module that admits 2 to 6 pixels for a
    // thin run and 10 to 14 for the core. A run of length 0 fails, which qrSymbols() relies on at
    // the image's edges.
    for (size_t k = 0; k < runs.size(); ++k)
        if (std::abs(runs[k] - kRatio[k] * module) > module * 0.6)
            return std::nullopt;
    return std::pair(start + total / 2.0, module);
}

} // namespace

QList<QSizeF> PdfProbe::pageSizes(const QString &pdf)
{
    // Given a page range, pdfinfo prints a numbered size line for each page, the form the
    // expression below expects. The high last page stands for the end of the document.
    const QString out =
        QString::fromUtf8(run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                                          QStringLiteral("-l"), QStringLiteral("100000"), pdf}));
    QList<QSizeF> sizes;
    static const QRegularExpression re(QStringLiteral(R"(^Page\s+\d+\s+size:\s+([\d.]+) x ([\d.]+) pts)"),
                                       QRegularExpression::MultilineOption);
    for (auto it = re.globalMatch(out); it.hasNext();) {
        const auto m = it.next();
        sizes.append(QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()));
    }
    return sizes;
}

QList<PdfFontRow> PdfProbe::fonts(const QString &pdf)
{
    const QStringList lines = QString::fromUtf8(run(QStringLiteral("pdffonts"), {pdf})).split(u'\n');
    QList<PdfFontRow> rows;
    // name, type (may hold blanks), encoding, emb, sub, uni, object, id
    static const QRegularExpression re(
        QStringLiteral(R"(^(\S+)\s+(.+?)\s+(\S+)\s+(yes|no)\s+(yes|no)\s+(yes|no)\s+\d+\s+\d+\s*$)"));
    // The table's heading and the rule under it fail the match, as they have no yes/no columns.
    // The type is matched lazily, so "CID TrueType" stays whole and the encoding still gets its
    // own column.
    for (const QString &line : lines) {
        const auto m = re.match(line);
        if (m.hasMatch())
            rows.append({m.captured(1), m.captured(2), m.captured(4) == QStringLiteral("yes")});
    }
    return rows;
}

QList<PdfWord> PdfProbe::words(const QString &pdf)
{
    QXmlStreamReader xml(run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")}));
    QList<PdfWord> out;
    int page = 0;
    // A parse error ends this loop as well, since atEnd() is then true; the words read up to there
    // are returned.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"page") {
            ++page;
        } else if (xml.name() == u"word") {
            const auto a = xml.attributes();
            const auto at = [&](const char *name) { return a.value(QLatin1String(name)).toDouble(); };
            const QRectF box(QPointF(at("xMin"), at("yMin")), QPointF(at("xMax"), at("yMax")));
            // readElementText() moves the reader on to the word's end tag, so the box has to be
            // taken from the attributes before it.
            out.append({page, xml.readElementText(), box});
        }
    }
    return out;
}

QList<QStringList> PdfProbe::pageLines(const QString &pdf)
{
    const QString text = QString::fromUtf8(
        run(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")}));
    QList<QStringList> pages;
    for (const QString &page : text.split(u'\f')) {
        QStringList lines;
        for (const QString &line : page.split(u'\n'))
            if (const QString simple = line.simplified(); !simple.isEmpty())
                lines.append(simple);
        // A blank page keeps its empty list, so page n stays at index n - 1.
        pages.append(lines);
    }
    // The tool ends the last page with a page break too.
    if (!pages.isEmpty() && pages.last().isEmpty())
        pages.removeLast();
    return pages;
}

QString PdfProbe::pageText(const QString &pdf, int page)
{
    QStringList texts;
    for (const PdfWord &w : words(pdf))
        if (w.page == page)
            texts.append(w.text);
    return texts.join(u' ');
}

// Slides each caption over the list of words, which works because its words follow one another in
// the tool's output. A caption printed several times is judged at each place and may be reported
// more than once.
QStringList PdfProbe::emptyFields(const QString &pdf, const QStringList &captions, double reach)
{
    const QList<PdfWord> all = words(pdf);
    // On one line means the centres differ by less than half the first word's height: under 6
    // points for a word 12 high. This tolerates small shifts between fonts.
    const auto sameLine = [](const PdfWord &a, const PdfWord &b) {
        return a.page == b.page && std::abs(a.box.center().y() - b.box.center().y()) < a.box.height() / 2;
    };
    // The caller has a single following word to test, so it is compared with the captions' first
    // words. A value equal to such a word therefore counts as a caption.
    const auto beginsACaption = [&](const QString &text) {
        return std::any_of(captions.begin(), captions.end(),
                           [&](const QString &c) { return c.section(u' ', 0, 0) == text; });
    };
    QStringList empty;
    for (const QString &caption : captions) {
        const QStringList tokens = caption.split(u' ', Qt::SkipEmptyParts);
        bool printed = false;
        // A caption must hold at least one word: its last word is read at i + tokens.size() - 1.
        for (qsizetype i = 0; i + tokens.size() <= all.size(); ++i) {
            bool match = true;
            for (qsizetype k = 0; k < tokens.size() && match; ++k)
                match = all[i + k].text == tokens[k] && sameLine(all[i], all[i + k]);
            if (!match)
                continue;
            printed = true;
            const PdfWord &last = all[i + tokens.size() - 1];
            const PdfWord *next = nullptr;
            for (const PdfWord &w : all) {
                // Picks the nearest word to the right. Half a point of overlap is allowed, since
                // neighbouring boxes may touch.
                if (&w != &last && sameLine(last, w) && w.box.left() >= last.box.right() - 0.5
                    && (!next || w.box.left() < next->box.left()))
                    next = &w;
            }
            if (!next || next->box.left() - last.box.right() > reach || beginsACaption(next->text))
                empty << caption + QStringLiteral(" (page %1)").arg(last.page);
        }
        if (!printed)
            empty << caption + QStringLiteral(" (not printed)");
    }
    return empty;
}

PdfWord PdfProbe::word(const QList<PdfWord> &words, const QString &text, int page)
{
    for (const PdfWord &w : words)
        if (w.text == text && (page == 0 || w.page == page))
            return w;
    // The test goes on with an empty word at page 0, so position checks that follow may fail as
    // well; this message is the one to read first.
    ADD_FAILURE() << "no word \"" << text.toStdString() << "\" on page " << page;
    return {};
}

QStringList PdfProbe::barcodes(const QString &pdf, int page, int dpi)
{
    QTemporaryDir dir;
    const QString image = renderPage(pdf, page, dpi, dir);
    // zbarimg ends with status 4 when it finds nothing; that is an answer too.
    const QString out =
        QString::fromUtf8(run(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), QStringLiteral("--raw"), image}, true));
    // zbarimg prints one symbol per line, so contents with a line break come back as several
    // entries.
    QStringList codes = out.split(u'\n', Qt::SkipEmptyParts);
    return codes;
}

// Looks for the 1:1:3:1:1 pattern along each pixel row, confirms each candidate down its column,
// merges the sightings into finders, and then combines three finders into a symbol.
QList<QRectF> PdfProbe::qrSymbols(const QString &pdf, int page, int dpi)
{
    QTemporaryDir dir;
    const QImage image = QImage(renderPage(pdf, page, dpi, dir)).convertToFormat(QImage::Format_Grayscale8);
    if (image.isNull()) {
        ADD_FAILURE() << "no rendering of page " << page;
        return {};
    }
    const int width = image.width(), height = image.height();
    const auto dark = [&](int x, int y) { return image.constScanLine(y)[x] < 128; };
    // The length of the run of `isDark` pixels from (x, y) going `step` down the column.
    const auto runDown = [&](int x, int y, int step, bool isDark) {
        int n = 0;
        for (; y >= 0 && y < height && dark(x, y) == isDark; y += step)
            ++n;
        return n;
    };
    // Finder centres seen across a row and confirmed down the column, merged when close.
    struct Finder {
        double x, y, module;
        int hits;
    };
    QList<Finder> finders;
    std::vector<int> starts, lengths;
    for (int y = 0; y < height; ++y) {
        starts.clear();
        lengths.clear();
        const uchar *line = image.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            // A new run starts at the first pixel and at each change of shade, so dark and light
            // runs alternate.
            if (x == 0 || (line[x] < 128) != (line[x - 1] < 128)) {
                starts.push_back(x);
                lengths.push_back(0);
            }
            ++lengths.back();
        }
        // Starting at the first dark run and going by twos keeps i on dark runs, the shade a
        // finder begins and ends with.
        for (size_t i = line[0] < 128 ? 0 : 1; i + 5 <= lengths.size(); i += 2) {
            const auto across = finderAcross(starts[i], {lengths[i], lengths[i + 1], lengths[i + 2], lengths[i + 3],
                                                         lengths[i + 4]});
            if (!across)
                continue;
            const int x = int(across->first);
            // `up` counts row y itself and `down` starts below it, so no row counts twice. For a
            // core on rows 100 to 111 crossed at y = 103, up is 4 and down 8; coreTop becomes 100
            // and coreEnd 112, one past the core.
            const int up = runDown(x, y, -1, true), down = runDown(x, y + 1, 1, true);
            const int coreTop = y - up + 1, coreEnd = y + 1 + down;
            const int lightAbove = runDown(x, coreTop - 1, -1, false);
            const int darkAbove = runDown(x, coreTop - 1 - lightAbove, -1, true);
            const int lightBelow = runDown(x, coreEnd, 1, false);
            const int darkBelow = runDown(x, coreEnd + lightBelow, 1, true);
            const auto downward = finderAcross(coreTop - lightAbove - darkAbove,
                                               {darkAbove, lightAbove, up + down, lightBelow, darkBelow});
            // A finder is square, so the module sizes measured both ways must agree within half a
            // module.
            if (!downward || std::abs(downward->second - across->second) > across->second * 0.5)
                continue;
            auto near = std::find_if(finders.begin(), finders.end(), [&](const Finder &f) {
                return std::abs(f.x - across->first) < 2 * f.module && std::abs(f.y - downward->first) < 2 * f.module;
            });
            if (near == finders.end()) {
                finders.append({across->first, downward->first, (across->second + downward->second) / 2, 1});
            } else {
                // A running mean weighted by the sightings so far: the centre settles as more rows
                // of the same finder come in.
                near->x = (near->x * near->hits + across->first) / (near->hits + 1);
                near->y = (near->y * near->hits + downward->first) / (near->hits + 1);
                ++near->hits;
            }
        }
    }
    // A real finder is seen on most lines of its three-module core.
    finders.removeIf([](const Finder &f) { return f.hits < 2 * f.module; });
    // A symbol: a top-left finder with one level to its right and one
    // plumb below it, as far away; its edges 3.5 modules beyond the centres.
    QList<QRectF> symbols;
    // Points per pixel: 0.48 at 150 dpi.
    const double scale = 72.0 / dpi;
    for (const Finder &a : finders)
        for (const Finder &b : finders)
            for (const Finder &c : finders) {
                const double m = a.module;
                // Finder centres lie at least 14 modules apart even in the smallest symbol, 21
                // modules wide, so 7 is a loose lower bound. It also rules out pairing a finder
                // with itself. Right and below are fixed directions, so a symbol is found once and
                // not once per ordering.
                if (b.x - a.x < 7 * m || std::abs(b.y - a.y) > m || c.y - a.y < 7 * m || std::abs(c.x - a.x) > m
                    || std::abs((b.x - a.x) - (c.y - a.y)) > 2 * m)
                    continue;
                symbols.append(QRectF(QPointF(a.x - 3.5 * m, a.y - 3.5 * m) * scale,
                                      QPointF(b.x + 3.5 * m, c.y + 3.5 * m) * scale));
            }
    return symbols;
}

std::vector<std::vector<bool>> PdfProbe::qrModules(const QString &pdf, int page, int dpi)
{
    const QList<QRectF> symbols = qrSymbols(pdf, page, dpi);
    if (symbols.size() != 1)
        return {};
    QTemporaryDir dir;
    const QImage image = QImage(renderPage(pdf, page, dpi, dir)).convertToFormat(QImage::Format_Grayscale8);
    // The finder patterns give the symbol's square; its side is 4 modules
    // per version plus 17, and the module size is near 1/3 of the core.
    const QRectF square(symbols[0].topLeft() * dpi / 72.0, symbols[0].size() * dpi / 72.0);
    int best = 0;
    double bestError = 1e9;
    // Tries versions 1 to 10, whose sides run from 21 to 57 modules.
    for (int n = 21; n <= 57; n += 4) {
        // The timing row between the top finders alternates dark and light.
        const double m = square.width() / n;
        int errors = 0;
        // The timing cells lie between the finders, each 7 modules wide with a light one beside
        // it, hence columns 8 to n - 9 of row 6, dark at even columns. Side 21 leaves columns 8 to
        // 12, five cells, which is n - 16.
        for (int x = 8; x < n - 8; ++x) {
            const int px = int(square.left() + (x + 0.5) * m), py = int(square.top() + 6.5 * m);
            const bool dark = px >= 0 && py >= 0 && px < image.width() && py < image.height()
                              && image.constScanLine(py)[px] < 128;
            errors += dark != (x % 2 == 0);
        }
        // Compares the share of wrong cells, as a bigger side tests more of them. The share is at
        // most 1, so the first side tried replaces the starting value and `best` is set.
        if (double(errors) / (n - 16) < bestError) {
            bestError = double(errors) / (n - 16);
            best = n;
        }
    }
    std::vector<std::vector<bool>> modules(size_t(best), std::vector<bool>(size_t(best), false));
    const double m = square.width() / best;
    for (int y = 0; y < best; ++y)
        for (int x = 0; x < best; ++x) {
            // Reads the pixel at the module's centre, where blurred edges matter least. A point
            // outside the image counts as light.
            const int px = int(square.left() + (x + 0.5) * m), py = int(square.top() + (y + 0.5) * m);
            modules[size_t(y)][size_t(x)] = px >= 0 && py >= 0 && px < image.width() && py < image.height()
                                            && image.constScanLine(py)[px] < 128;
        }
    return modules;
}

QList<QImage> PdfProbe::pageImages(const QString &pdf, int dpi)
{
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"), pdf, prefix});
    // The tool pads the page numbers of its file names to one width: read in
    // the order of the names, which is the pages' order.
    QList<QImage> out;
    // The images are loaded here, before the temporary folder is removed on return. A file that
    // can't be read gives a null image in its place.
    for (const QString &name : QDir(dir.path()).entryList({QStringLiteral("page-*.pgm")}, QDir::Files, QDir::Name))
        out.append(QImage(dir.filePath(name)));
    return out;
}

QStringList PdfProbe::renderPngs(const QString &pdf, const QString &prefix, int dpi)
{
    QDir().mkpath(QFileInfo(prefix).absolutePath());
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"), pdf, prefix});
    const QDir dir = QFileInfo(prefix).absoluteDir();
    QStringList out;
    // The paths are found by name, so pages left by an earlier, longer print under the same prefix
    // are listed too. The dash keeps forms apart: "outcome_reestr-*.png" does not match
    // "outcome_reestr_receipt-1.png".
    for (const QString &name :
         dir.entryList({QFileInfo(prefix).fileName() + QStringLiteral("-*.png")}, QDir::Files, QDir::Name))
        out.append(dir.filePath(name));
    return out;
}

QString PdfProbe::renderingsFolder()
{
    // The macro is set by the build and has to be a string literal, or QStringLiteral won't
    // compile.
    const QString folder = QStringLiteral(VELLMORA_PRINT_RENDERINGS_DIR);
    QDir().mkpath(folder);
    return folder;
}

} // namespace vm::test
