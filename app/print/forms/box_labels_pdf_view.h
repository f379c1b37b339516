#pragma once
// 36 x 24 mm labels of numbered boxes: the Code 128 symbol of the box number
// under two lines of text (what is in the box and from which harvest parcel;
// its weight and a date), one label per page.

#include "print/forms/pdf_view.h"
#include "print/render/print_data_source.h"
#include "utils/date_time.h"

#include <QList>
#include <QString>

#include <vector>

namespace vm {

namespace pdf {
struct PdfPage;
}

struct Code128_36x24_BoxePdfModel {
    double weight = 0;   // kilograms
    QString code;        // the box number, the symbol's content
    QString navCode;     // the parcel's accounting code; empty when not found
    QString lotText;     // parcel number[, description]; empty when not found
};

struct Code128_36x24_BoxesPdfModel {
    QString materialName;
    DateTime labelDate;
    QList<Code128_36x24_BoxePdfModel> items;
};

// The labels of a production receipt's boxes (dated by the receipt) or of a
// harvest trip's boxes (dated by its gross weighing). Throws PrintError when
// the document is missing, a trip has no gross weighing date, a box has no
// weight, or there are no boxes.
Code128_36x24_BoxesPdfModel prodIncomeBoxLabels(PrintDataSource &data, qint64 prodIncomeId);
Code128_36x24_BoxesPdfModel hreestrReisBoxLabels(PrintDataSource &data, qint64 reisId);

class Code128_36x24_BoxesPdfView final : public PdfView {
public:
    Code128_36x24_BoxesPdfView(std::shared_ptr<const AssetStore> assets, Code128_36x24_BoxesPdfModel model);

    static constexpr double kPageWidth = 36 * pdf::kMm;
    static constexpr double kPageHeight = 24 * pdf::kMm;

    // One page per label, in item order.
    std::vector<pdf::PdfPage> build() const;
    pdf::NodePtr buildView(const Code128_36x24_BoxesPdfModel &model, const Code128_36x24_BoxePdfModel &item) const;
    // The two lines of a label, joined by a carriage return and line feed.
    static QString labelText(const Code128_36x24_BoxesPdfModel &model, const Code128_36x24_BoxePdfModel &item);

private:
    Code128_36x24_BoxesPdfModel m_model;
};

} // namespace vm
