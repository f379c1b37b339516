#pragma once
// The grape waybill ("Форма № 11") of a harvest trip: one page per harvest
// parcel delivered on the trip, with its box and pallet counts and weights.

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

struct SP310M1PdfModel {
    QString agentName;
    QString agentAddress;
    QString plotNumber;
    QString waybillNumber;
    DateTime waybillDate;
    QString driverName;
    QString vehicle;
    QString sortName;
    QString weigherName;
    QString weighingAddress;
    QString barcode;
    qint64 boxCount = 0;
    qint64 palletCount = 0;
    double boxWeight = 0;
    QString palletWeight;   // empty when the trip has no pallets
    double brutto = 0;
    double netto = 0;
};

// One model per harvest parcel of the trip's box groups, in the order the
// parcels first occur among the sorted groups. Throws PrintError when there
// is no current work point, the trip, its harvest registry or its driver
// registry link is missing, a box group lacks its parcel or weights, there
// are no box groups, or the barcode does not fit a version-4 QR code.
QList<SP310M1PdfModel> prepareSP310M1Models(PrintDataSource &data, qint64 reisId);

class SP310M1PdfView final : public PdfView {
public:
    SP310M1PdfView(std::shared_ptr<const AssetStore> assets, QList<SP310M1PdfModel> models);

    std::vector<pdf::PdfPage> build() const;
    pdf::NodePtr firstPageBuild(const SP310M1PdfModel &model) const;

private:
    QList<SP310M1PdfModel> m_models;
};

} // namespace vm
