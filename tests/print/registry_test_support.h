#pragma once
// Shared checks of the registry tests: which pages a print has, which page a
// word stands on, and that nothing runs below the bottom margin.

#include "pdf_probe.h"

#include <gtest/gtest.h>

#include <QSet>

namespace vm::test {

// The pages on which the word stands, in page order.
inline QList<int> pagesOf(const QList<PdfWord> &words, const QString &text)
{
    QList<int> pages;
    for (const PdfWord &w : words)
        if (w.text == text && !pages.contains(w.page))
            pages.append(w.page);
    return pages;
}

inline int countOn(const QList<PdfWord> &words, const QString &text, int page)
{
    int n = 0;
    for (const PdfWord &w : words)
        n += w.page == page && w.text == text;
    return n;
}

// Every word inside the margins of its page.
inline void expectInsidePages(const QString &pdf, double margin = 15)
{
    const QList<QSizeF> sizes = PdfProbe::pageSizes(pdf);
    for (const PdfWord &w : PdfProbe::words(pdf)) {
        const QSizeF s = sizes.value(w.page - 1);
        EXPECT_GE(w.box.left(), margin - 0.6) << w.text.toStdString() << " page " << w.page;
        EXPECT_LE(w.box.right(), s.width() - margin + 0.6) << w.text.toStdString() << " page " << w.page;
        EXPECT_LE(w.box.bottom(), s.height() - margin + 0.6) << w.text.toStdString() << " page " << w.page;
    }
}

} // namespace vm::test
