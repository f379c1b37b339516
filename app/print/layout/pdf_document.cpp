#include "print/layout/pdf_document.h"

#include "print/print_error.h"

#include <QBuffer>
#include <QGlyphRun>
#include <QPainter>
#include <QPdfWriter>

#include <optional>

namespace vm::pdf {

namespace {

// Rounding of the layout's sums; far below anything a reader can see.
constexpr double kTolerance = 0.01;

QString shortened(const QString &text) { return text.size() > 60 ? text.left(57) + QStringLiteral("...") : text; }

void paintOps(QPainter &painter, const DrawList &drawing)
{
    QPen rule(Qt::black, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    int clips = 0;
    for (const DrawOp &op : drawing.ops) {
        if (const auto *t = std::get_if<TextOp>(&op)) {
            const PdfFonts::Run run = t->fonts->run(t->face, t->text, t->size);
            QGlyphRun glyphs;
            glyphs.setRawFont(run.font);
            glyphs.setGlyphIndexes(run.glyphs);
            glyphs.setPositions(run.positions);
            painter.setPen(t->colour);
            painter.drawGlyphRun(t->baseline, glyphs);
        } else if (const auto *l = std::get_if<LineOp>(&op)) {
            rule.setWidthF(l->width);
            painter.setPen(rule);
            painter.drawLine(l->from, l->to);
        } else if (const auto *f = std::get_if<FillOp>(&op)) {
            painter.fillPath(f->path, f->colour);
        } else if (const auto *c = std::get_if<ClipOp>(&op)) {
            if (c->push) {
                painter.save();
                painter.setClipRect(*c->push, Qt::IntersectClip);
                ++clips;
            } else if (clips > 0) {
                painter.restore();
                --clips;
            }
        }
    }
    while (clips-- > 0)
        painter.restore();
}

QPageSize pageSizeOf(QSizeF size) { return QPageSize(size, QPageSize::Point, QString(), QPageSize::ExactMatch); }

// The writer keeps page sizes in whole points: it writes a page's media box
// rounded and turns its content upside down about the rounded height. The
// content is moved by the rounding so that it hangs from the true top edge,
// and the media boxes are written again with the true sizes below.
double roundingOf(const QPdfWriter &writer, QSizeF size)
{
    return writer.pageLayout().fullRectPoints().height() - size.height();
}

// A number of the writer's media box ("842.000000") in place of which the
// true size goes, as long as the old text: leading zeros make up for a
// shorter one, so that no offset of the file's cross-reference table moves.
std::optional<QByteArray> sameLengthNumber(double value, qsizetype length)
{
    QByteArray text = QByteArray::number(value, 'f', 6);
    if (text.size() > length)
        return std::nullopt;
    return QByteArray(length - text.size(), '0') + text;
}

// Writes the true page sizes into the media boxes, one box per page in page
// order; leaves a file whose boxes do not read as expected untouched.
QByteArray withTrueMediaBoxes(QByteArray pdf, const std::vector<LaidPage> &pages)
{
    static const QByteArray kBox("/MediaBox [0 0 ");
    std::vector<qsizetype> at;
    for (qsizetype i = pdf.indexOf(kBox); i >= 0; i = pdf.indexOf(kBox, i + 1))
        at.push_back(i + kBox.size());
    if (at.size() != pages.size())
        return pdf;
    for (size_t p = 0; p < pages.size(); ++p) {
        const qsizetype close = pdf.indexOf(']', at[p]);
        const QList<QByteArray> numbers = pdf.mid(at[p], close - at[p]).split(' ');
        if (close < 0 || numbers.size() != 2)
            return pdf;
        const auto width = sameLengthNumber(pages[p].size.width(), numbers[0].size());
        const auto height = sameLengthNumber(pages[p].size.height(), numbers[1].size());
        if (!width || !height)
            continue;
        pdf.replace(at[p], close - at[p], QByteArray(*width + ' ' + *height));
    }
    return pdf;
}

} // namespace

LaidPage layoutPage(const PdfPage &page)
{
    const Insets &m = page.margins;
    const QRectF area(m.left, m.top, page.size.width() - m.horizontal(), page.size.height() - m.vertical());
    LaidPage out{page.size, area, {}};
    if (!page.content)
        return out;
    const LaidOutPtr laid = page.content->layout(Constraints::loose(area.width(), area.height()));
    if (laid->size.height() > area.height() + kTolerance || laid->size.width() > area.width() + kTolerance)
        throw PrintError(QStringLiteral("Содержимое формы не помещается на страницу"));
    laid->paint(out.drawing, area.topLeft());
    const QRectF allowed = area.adjusted(-kTolerance, -kTolerance, kTolerance, kTolerance);
    for (const TextOp *t : out.drawing.texts()) {
        if (!allowed.contains(t->bounds))
            throw PrintError(QStringLiteral("Текст не помещается в поля страницы: ") + shortened(t->text));
    }
    return out;
}

QByteArray writePdf(const std::vector<LaidPage> &pages, const QString &title)
{
    if (pages.empty())
        throw PrintError(QStringLiteral("Нет данных для печати"));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(72);   // one device unit is one point
        writer.setCreator(QStringLiteral("Vellmora"));
        writer.setTitle(title);
        writer.setPageMargins(QMarginsF(), QPageLayout::Point);
        writer.setPageSize(pageSizeOf(pages.front().size));
        QPainter painter;
        if (!painter.begin(&writer))
            throw PrintError(QStringLiteral("Не удалось начать PDF-документ"));
        for (size_t i = 0; i < pages.size(); ++i) {
            if (i > 0) {
                writer.setPageSize(pageSizeOf(pages[i].size));
                if (!writer.newPage())
                    throw PrintError(QStringLiteral("Не удалось начать страницу PDF-документа"));
            }
            painter.setRenderHint(QPainter::Antialiasing);
            painter.save();
            painter.translate(0, roundingOf(writer, pages[i].size));
            paintOps(painter, pages[i].drawing);
            painter.restore();
        }
        if (!painter.end())
            throw PrintError(QStringLiteral("Не удалось завершить PDF-документ"));
    }
    return withTrueMediaBoxes(buffer.data(), pages);
}

QByteArray renderPdf(const std::vector<PdfPage> &pages, const QString &title)
{
    std::vector<LaidPage> laid;
    laid.reserve(pages.size());
    for (const PdfPage &p : pages)
        laid.push_back(layoutPage(p));
    return writePdf(laid, title);
}

} // namespace vm::pdf
