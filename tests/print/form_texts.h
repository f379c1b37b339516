#pragma once
// A statutory form is held whole: its text, filled from a test's fixture, is
// compared word for word with the stored text print/form_texts/<name>.txt,
// page by page, with where its margins put the text and what its barcodes
// read; and its drawing (rules, boxes, where each caption stands) with the
// stored pictures print/form_pictures/<name>-<page>.png, each page rendered
// in grey at a fixed resolution and compared as the screens' pictures are.
// scripts/pictures rewrites both after a form changed on purpose.

#include "pdf_probe.h"
#include "pictures/stored_pictures.h"
#include "stored_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <optional>

namespace vm::test {

// The form as it is stored: each page with the bounds of its words in whole
// points (where its margins put the text), its lines, then its barcodes.
inline QString formText(const QString &pdf)
{
    QString out;
    const QList<QStringList> pages = PdfProbe::pageLines(pdf);
    const QList<PdfWord> words = PdfProbe::words(pdf);
    for (qsizetype i = 0; i < pages.size(); ++i) {
        QRectF bounds;
        for (const PdfWord &w : words)
            if (w.page == i + 1)
                bounds |= w.box;
        out += QStringLiteral("=== page %1, text within x %2-%3, y %4-%5 pt\n")
                   .arg(i + 1)
                   .arg(qRound(bounds.left()))
                   .arg(qRound(bounds.right()))
                   .arg(qRound(bounds.top()))
                   .arg(qRound(bounds.bottom()));
        for (const QString &line : pages[i])
            out += line + u'\n';
        for (const QString &code : PdfProbe::barcodes(pdf, int(i + 1), 150))
            out += QStringLiteral("barcode: ") + code + u'\n';
    }
    return out;
}

// Where two texts first differ, by line from 0; none when they agree.
inline std::optional<qsizetype> firstDifferingLine(const QStringList &was, const QStringList &is)
{
    qsizetype line = 0;
    while (line < was.size() && line < is.size() && was[line] == is[line])
        ++line;
    return line == was.size() && line == is.size() ? std::nullopt : std::optional(line);
}

// The stored text of the form `file` against `made`: empty when they agree
// (or in the writing mode), else the first differing line. A word changed
// widens or narrows its page's bounds too, and the bounds line, first on its
// page, would hide which line it was: the first differing line of the text
// proper (a bounds line read as its page number alone) is named as well when
// it is another one.
inline QString checkStoredFormText(const QString &file, const QString &made)
{
    QFile stored(file);
    const QString expected = stored.open(QIODevice::ReadOnly) ? QString::fromUtf8(stored.readAll()) : QString();
    const QString failure = checkStoredText(file, made);
    if (failure.isEmpty() || expected.isEmpty())
        return failure;
    const auto textProper = [](const QString &text) {
        QStringList out = text.split(u'\n');
        for (QString &line : out)
            if (line.startsWith(QStringLiteral("=== page ")))
                line = line.section(u',', 0, 0);
        return out;
    };
    const QStringList was = textProper(expected);
    const QStringList is = textProper(made);
    const std::optional<qsizetype> first = firstDifferingLine(expected.split(u'\n'), made.split(u'\n'));
    const std::optional<qsizetype> inText = firstDifferingLine(was, is);
    if (!inText || inText == first)
        return failure;
    const auto at = [](const QStringList &all, qsizetype n) {
        return n < all.size() ? QStringLiteral("«") + all[n] + QStringLiteral("»") : QStringLiteral("(no line)");
    };
    return QStringLiteral("%1: its text differs first at line %2:\n  stored:  %3\n  made:    %4\nand ")
               .arg(file)
               .arg(*inText + 1)
               .arg(at(was, *inText), at(is, *inText))
        + failure;
}

// The resolution of the forms' stored pictures: a rule of one point is a
// grey line, a caption moved by two points moves it by more than a pixel;
// a landscape A4 page is 702 pixels wide, its stored picture 5 to 20 KB.
inline constexpr int kFormPictureDpi = 60;

// The stored pictures of the form's pages against its rendering, under the
// screens' rule (a pixel off by anti-aliasing is no difference, a shade
// moved over an area is one). Empty when they agree or in the writing mode,
// which also drops the pictures of pages the form no longer has.
inline QString checkStoredFormPictures(const QString &name, const QString &pdf)
{
    static constexpr PictureTolerance kTolerance{.channel = 24, .pixels = 4, .shade = 8, .shadedPixels = 400};
    const QDir stored(QStringLiteral(VELLMORA_FORM_PICTURES_DIR));
    const auto file = [&](qsizetype page) { return stored.filePath(name + QStringLiteral("-%1.png").arg(page)); };
    const QList<QImage> pages = PdfProbe::pageImages(pdf, kFormPictureDpi);
    QStringList failures;
    if (pages.isEmpty())
        failures << QStringLiteral("no page rendered of ") + pdf;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const QString failure =
            checkStoredPicture(file(i + 1), storedCompact(pages[i]), {},
                               PdfProbe::renderingsFolder() + QStringLiteral("/differences"), kTolerance);
        if (!failure.isEmpty())
            failures << failure;
    }
    for (qsizetype extra = pages.size() + 1; QFile::exists(file(extra)); ++extra) {
        if (writingStoredFiles())
            QFile::remove(file(extra));
        else
            failures << QStringLiteral("%1 is stored, the form has %2 pages%3")
                            .arg(file(extra))
                            .arg(pages.size())
                            .arg(rewriteHint());
    }
    return failures.join(u'\n');
}

// Fails the test, naming the form and its first differing line, or the page
// whose drawing differs, when the printed form does not read and look as
// stored.
inline void expectStoredForm(const QString &name, const QString &pdf)
{
    const QString file = QDir(QStringLiteral(VELLMORA_FORM_TEXTS_DIR)).filePath(name + QStringLiteral(".txt"));
    const QString failure = checkStoredFormText(file, formText(pdf));
    EXPECT_TRUE(failure.isEmpty()) << name.toStdString() << ": " << failure.toStdString();
    const QString drawing = checkStoredFormPictures(name, pdf);
    EXPECT_TRUE(drawing.isEmpty()) << name.toStdString() << ": " << drawing.toStdString();
}

} // namespace vm::test
