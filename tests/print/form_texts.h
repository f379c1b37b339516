#pragma once
// A statutory form is held whole: its text, filled from a test's fixture, is
// compared word for word with the stored text print/form_texts/<name>.txt,
// page by page, with where its margins put the text and what its barcodes
// read. scripts/pictures rewrites the stored texts after a form changed on
// purpose.

#include "pdf_probe.h"
#include "stored_files.h"

#include <gtest/gtest.h>

#include <QDir>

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

// Fails the test, naming the form and its first differing line, when the
// printed form does not read as its stored text.
inline void expectStoredForm(const QString &name, const QString &pdf)
{
    const QString file = QDir(QStringLiteral(VELLMORA_FORM_TEXTS_DIR)).filePath(name + QStringLiteral(".txt"));
    const QString failure = checkStoredText(file, formText(pdf));
    EXPECT_TRUE(failure.isEmpty()) << name.toStdString() << ": " << failure.toStdString();
}

} // namespace vm::test
