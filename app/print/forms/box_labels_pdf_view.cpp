/*
 * Builds barcode labels for the boxes of a production receipt or a trip, one page per box. The two
 * loading functions fetch the document and its boxes, reduce both box types to one shape and have
 * the references looked up, which yields a model with everything the text needs. The view then
 * draws from that model alone, without going back to the data source. Missing data that a label
 * cannot do without stops the whole job with a PrintError before a page is made.
 */
#include "print/forms/box_labels_pdf_view.h"

#include "print/layout/barcode.h"
#include "print/layout/pdf_document.h"
#include "print/print_error.h"
#include "utils/date_format.h"

#include <cmath>

namespace vm {

using namespace pdf;

namespace {

struct BoxLike {
    qint64 number;
    qint64 harvLotId;
    std::optional<double> weight;
};

template <typename Box>
QList<BoxLike> boxesOf(const QList<Box> &boxes)
{
    QList<BoxLike> out;
    for (const Box &b : boxes)
        out.append({b.number, b.harvLotId, b.weight});
    return out;
}

// An unknown material or lot is tolerated and leaves its part of the text empty, while an empty
// box list or a box without a weight throws.
Code128_36x24_BoxesPdfModel labelsOf(PrintReferences &refs, std::optional<qint64> materialId, DateTime date,
                                     const QList<BoxLike> &boxes)
{
    if (boxes.isEmpty())
        throw PrintError(QStringLiteral("Нет данных для печати"));
    Code128_36x24_BoxesPdfModel model;
    const auto material = firstById(refs.materialList(), materialId);
    model.materialName = material ? material->matname : QString();
    model.labelDate = date;
    const QList<HarvLotModel> lots = refs.harvLotList();
    for (const BoxLike &box : boxes) {
        // One bad box fails the whole set, so no partial batch is printed. The finite check also
        // matters later, since llround has no defined result for NaN or infinity.
        if (!box.weight || !std::isfinite(*box.weight))
            throw PrintError(QStringLiteral("У ящика %1 нет массы").arg(box.number));
        Code128_36x24_BoxePdfModel item{*box.weight, QString::number(box.number), {}, {}};
        if (const auto lot = firstById(lots, box.harvLotId)) {
            item.navCode = lot->navCode;
            // Lot 12 with the description "A" gives "12, A"; without a description it gives "12".
            item.lotText = QString::number(lot->number);
            if (lot->description)
                item.lotText += QStringLiteral(", ") + *lot->description;
        }
        model.items.append(item);
    }
    return model;
}

} // namespace

Code128_36x24_BoxesPdfModel prodIncomeBoxLabels(PrintDataSource &data, qint64 prodIncomeId)
{
    const auto doc = data.documents->getDocProdIncome(prodIncomeId);
    if (!doc)
        throw PrintError(QStringLiteral("Производственный приход не найден: ") + QString::number(prodIncomeId));
    const auto boxes = boxesOf(data.documents->getDocProdincomeBoxListFromReis(doc->id));
    return labelsOf(*data.references, doc->materialId, doc->docDate, boxes);
}

Code128_36x24_BoxesPdfModel hreestrReisBoxLabels(PrintDataSource &data, qint64 reisId)
{
    const auto reis = data.documents->getDocHreestrReis(reisId);
    if (!reis)
        throw PrintError(QStringLiteral("Рейс не найден: ") + QString::number(reisId));
    // The weighing date is printed on each label and is dereferenced below, so a trip without one
    // is refused here.
    if (!reis->bruttoDate)
        throw PrintError(QStringLiteral("У рейса нет даты взвешивания брутто"));
    const auto boxes = boxesOf(data.documents->getDocHreestrBoxListFromReis(reis->id));
    return labelsOf(*data.references, reis->materialId, *reis->bruttoDate, boxes);
}

Code128_36x24_BoxesPdfView::Code128_36x24_BoxesPdfView(std::shared_ptr<const AssetStore> assets,
                                                       Code128_36x24_BoxesPdfModel model)
    : PdfView(std::move(assets)), m_model(std::move(model))
{
}

QString Code128_36x24_BoxesPdfView::labelText(const Code128_36x24_BoxesPdfModel &model,
                                              const Code128_36x24_BoxePdfModel &item)
{
    // Whole kilograms, halves away from zero.
    const qint64 kg = std::llround(item.weight);
    return QStringLiteral("Ящик (") + model.materialName + QStringLiteral(", ") + item.lotText
           + QStringLiteral(", Nav.") + item.navCode + QStringLiteral(")\r\nМасса: ") + QString::number(kg)
           + QStringLiteral(", ") + kDateFormatter.format(model.labelDate);
}

NodePtr Code128_36x24_BoxesPdfView::buildView(const Code128_36x24_BoxesPdfModel &model,
                                              const Code128_36x24_BoxePdfModel &item) const
{
    const TextStyle style{.fonts = fonts(), .size = 7, .hasItalic = true};
    // The barcode carries only the box number; the caption holds the rest as text.
    const NodePtr symbol = padded({4, 0, 4, 0}, picture(code128Picture(item.code, fonts())));
    const NodePtr caption = box(
        {.child = text({.text = labelText(model, item), .style = style, .softWrap = true}), .fill = QColor(Qt::white)});
    return stack({{symbol, HAlign::center, VAlign::bottom}, {caption, HAlign::left, VAlign::top}});
}

std::vector<PdfPage> Code128_36x24_BoxesPdfView::build() const
{
    std::vector<PdfPage> pages;
    // Pages follow the order of the boxes in the model.
    for (const Code128_36x24_BoxePdfModel &item : m_model.items)
        pages.push_back({QSizeF(kPageWidth, kPageHeight), Insets{3, 1, 3, 0}, buildView(m_model, item)});
    return pages;
}

} // namespace vm
