#include "pdf_probe.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace vm::test {

namespace {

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

} // namespace

QList<QSizeF> PdfProbe::pageSizes(const QString &pdf)
{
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
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"page") {
            ++page;
        } else if (xml.name() == u"word") {
            const auto a = xml.attributes();
            const auto at = [&](const char *name) { return a.value(QLatin1String(name)).toDouble(); };
            const QRectF box(QPointF(at("xMin"), at("yMin")), QPointF(at("xMax"), at("yMax")));
            out.append({page, xml.readElementText(), box});
        }
    }
    return out;
}

QString PdfProbe::pageText(const QString &pdf, int page)
{
    QStringList texts;
    for (const PdfWord &w : words(pdf))
        if (w.page == page)
            texts.append(w.text);
    return texts.join(u' ');
}

PdfWord PdfProbe::word(const QList<PdfWord> &words, const QString &text, int page)
{
    for (const PdfWord &w : words)
        if (w.text == text && (page == 0 || w.page == page))
            return w;
    ADD_FAILURE() << "no word \"" << text.toStdString() << "\" on page " << page;
    return {};
}

QStringList PdfProbe::barcodes(const QString &pdf, int page, int dpi)
{
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
         QString::number(page), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, prefix});
    // zbarimg ends with status 4 when it finds nothing; that is an answer too.
    const QString out = QString::fromUtf8(
        run(QStringLiteral("zbarimg"),
            {QStringLiteral("--quiet"), QStringLiteral("--raw"), prefix + QStringLiteral(".png")}, true));
    QStringList codes = out.split(u'\n', Qt::SkipEmptyParts);
    return codes;
}

QStringList PdfProbe::renderPngs(const QString &pdf, const QString &prefix, int dpi)
{
    QDir().mkpath(QFileInfo(prefix).absolutePath());
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"), pdf, prefix});
    const QDir dir = QFileInfo(prefix).absoluteDir();
    QStringList out;
    for (const QString &name :
         dir.entryList({QFileInfo(prefix).fileName() + QStringLiteral("-*.png")}, QDir::Files, QDir::Name))
        out.append(dir.filePath(name));
    return out;
}

QString PdfProbe::renderingsFolder()
{
    const QString folder = QStringLiteral(VELLMORA_PRINT_RENDERINGS_DIR);
    QDir().mkpath(folder);
    return folder;
}

} // namespace vm::test
