#pragma once
// The goods-transport waybills: SP-31 of a harvest trip (one page), SP-31.1
// and SP-34 of a shipment (front page and back page). SP-31.1 and SP-34 are
// told as their differences from SP-31; here they are one layout with the
// differences as branches.

#include "print/forms/pdf_view.h"
#include "print/render/print_data_source.h"
#include "utils/date_time.h"

#include <QString>

#include <optional>
#include <vector>

namespace vm {

namespace pdf {
struct PdfPage;
}

// The fields of a waybill. SP-31 leaves the shipment-only fields at their
// defaults; SP-31.1 and SP-34 leave the storekeeper empty.
struct WaybillPdfModel {
    QString ttnNumber;
    DateTime docDate;
    DateTime printDate;
    QString orgName, orgOkpo, carMark, carNumber, carOwner, driverName, payer, shipper, loadingPoint, consignee,
        unloadingPoint, trailerNumber, cargoName;
    bool isGost = false;
    double brutto = 0, tara = 0, netto = 0;
    std::optional<double> receivedBrutto, receivedTara, receivedNetto;
    QString weigherName;
    QString storekeeperName;
    std::optional<QString> declarationNumb;
    bool hasParentDoc = false;
    bool noZskFrom = false;
    QString barcode;
};
using SP310PdfModel = WaybillPdfModel;
using SP311PdfModel = WaybillPdfModel;
using SP340PdfModel = WaybillPdfModel;

// The SP-31 model of a harvest trip. Throws PrintError when the trip, its
// harvest registry, its driver-registry link or its gross weighing date is
// missing, or the barcode does not fit a version-4 QR code.
SP310PdfModel prepareSP310Model(PrintDataSource &data, qint64 reisId, DateTime now);
// The SP-31.1 / SP-34 model of a shipment (the parent's data when the
// shipment was split from one). Throws PrintError when the shipment is
// missing or the barcode does not fit a version-4 QR code.
SP311PdfModel prepareSP311Model(PrintDataSource &data, qint64 outcomeId, DateTime now);

class WaybillPdfView : public PdfView {
public:
    enum class Form { sp31, sp311, sp34 };
    WaybillPdfView(std::shared_ptr<const AssetStore> assets, Form form, WaybillPdfModel model);

    // SP-31: the front page; SP-31.1 and SP-34: front and back page.
    std::vector<pdf::PdfPage> build() const;
    pdf::NodePtr firstPageBuild() const;
    pdf::NodePtr lastPageBuild() const;

    // Lines of a box that grows with its text: the text's length divided by
    // the box's divisor, rounded up, at least one.
    static int growingLines(const QString &text, int divisor);

private:
    Form m_form;
    WaybillPdfModel m_model;
};

class SP310PdfView final : public WaybillPdfView {
public:
    SP310PdfView(std::shared_ptr<const AssetStore> assets, SP310PdfModel model)
        : WaybillPdfView(std::move(assets), Form::sp31, std::move(model))
    {
    }
};

class SP311PdfView final : public WaybillPdfView {
public:
    SP311PdfView(std::shared_ptr<const AssetStore> assets, SP311PdfModel model)
        : WaybillPdfView(std::move(assets), Form::sp311, std::move(model))
    {
    }
};

class SP340PdfView final : public WaybillPdfView {
public:
    SP340PdfView(std::shared_ptr<const AssetStore> assets, SP340PdfModel model)
        : WaybillPdfView(std::move(assets), Form::sp34, std::move(model))
    {
    }
};

} // namespace vm
