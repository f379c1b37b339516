#pragma once
// Shared checks of the registry tests: which pages a print has, which page a
// word stands on, and that nothing runs below the bottom margin.

#include "pdf_probe.h"

#include <gtest/gtest.h>

#include <QSet>

#include <algorithm>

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

// One signature group of a registry: the first and last words of its role
// on the signing line (the last empty for a one-word role), the first word
// of the signer's name (empty when none is printed) and how far
// "расшифровка подписи" stands right of the group's left edge.
struct SignatureGroup {
    QString role, roleEnd, name;
    double indent;
};

// Groups on one line, in order, spread evenly between `left` and `right`:
// the free space before, between and after them is the same. A group
// starts where its caption line starts (the caption `indent` in) and ends
// where its caption or its signing line ends, whichever is further right,
// each text in a 2.5 pt cell padding. The signing line starts at the
// group's left edge; on it a name stands after a 5 pt gap, a 70 pt line to
// sign on and another 5 pt gap.
inline void expectEvenSignatureGroups(const QList<PdfWord> &words, int page, const QList<SignatureGroup> &groups,
                                      double left, double right)
{
    QList<PdfWord> onPage;
    for (const PdfWord &w : words)
        if (w.page == page)
            onPage.append(w);
    std::sort(onPage.begin(), onPage.end(), [](const auto &a, const auto &b) { return a.box.x() < b.box.x(); });
    const auto leftToRight = [&](const QString &text) {
        QList<PdfWord> out;
        for (const PdfWord &w : onPage)
            if (w.text == text)
                out.append(w);
        return out;
    };
    // The right end of the run of words that starts with `first`, blanks apart.
    const auto runEnd = [&](const PdfWord &first) {
        double end = first.box.right();
        for (const PdfWord &w : onPage)
            if (std::abs(w.box.center().y() - first.box.center().y()) < 1 && w.box.left() > first.box.left() &&
                w.box.left() < end + 4)
                end = std::max(end, w.box.right());
        return end;
    };
    const QList<PdfWord> captions = leftToRight(QStringLiteral("расшифровка"));
    ASSERT_EQ(captions.size(), groups.size());
    QList<double> gaps;
    double previousEnd = left;
    double roleTop = -1;
    for (int i = 0; i < groups.size(); ++i) {
        SCOPED_TRACE(groups[i].role.toStdString());
        const PdfWord role = PdfProbe::word(words, groups[i].role, page);
        if (roleTop < 0)
            roleTop = role.box.top();
        EXPECT_NEAR(role.box.top(), roleTop, 0.5);
        EXPECT_GT(captions[i].box.top(), role.box.bottom() - 0.5);
        const double start = captions[i].box.left() - 2.5 - groups[i].indent;
        double end = runEnd(captions[i]) + 2.5;
        if (!groups[i].name.isEmpty()) {
            const PdfWord name = PdfProbe::word(words, groups[i].name, page);
            const PdfWord roleEnd =
                groups[i].roleEnd.isEmpty() ? role : PdfProbe::word(words, groups[i].roleEnd, page);
            EXPECT_NEAR(name.box.bottom(), role.box.bottom(), 0.5);
            EXPECT_NEAR(name.box.left() - roleEnd.box.right(), 2.5 + 5 + 70 + 5 + 2.5, 0.6);
            const double lineEnd = runEnd(name) + 2.5;
            end = std::max(end, lineEnd);
        }
        EXPECT_NEAR(role.box.left() - 2.5, start, 0.5);
        gaps.append(start - previousEnd);
        previousEnd = end;
    }
    gaps.append(right - previousEnd);
    for (double g : gaps)
        EXPECT_NEAR(g, gaps[0], 1.0);
    EXPECT_GT(gaps[0], 10);
}

} // namespace vm::test
