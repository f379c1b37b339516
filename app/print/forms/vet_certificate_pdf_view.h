#pragma once
// The sheet of a shipment's veterinary certificate: a QR link to the
// certificate's page at the veterinary service, its code in groups of four,
// the source line and, in the extended layout, eight lines of details.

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

struct OutcomeVsdPdfModel {
    bool extended = false;
    bool isCompleted = false;
    QString vsdCode;
    QString vsdUrl;
    DateTime vsdDate;
    QString senderName, senderInn;
    QString ttnNumber;
    DateTime ttnDate;
    QString receiverName, receiverInn, receiverPlant;
    QString productName;
    QString unitCode;
    std::optional<double> netto;   // empty prints nothing, never "NaN"
    std::optional<DateTime> producedDate;
    QString producedAt;
    QString footerText;
};

// The certificate code: the UUID without dashes, in upper case, in groups of
// four joined by "-" (the last group shorter when the length needs it).
QString vsdCodeOf(const QString &uuid);

// Throws PrintError when the record, its UUID or its shipment is missing,
// the UUID is not in UUID syntax (8-4-4-4-12 hexadecimal digits), the
// certificate has no date, or the link does not fit a version-6 QR code.
OutcomeVsdPdfModel prepareOutcomeVsdModel(PrintDataSource &data, bool extended, qint64 recordId,
                                          const QString &urlPrefix);

class OutcomeVsdPdfView final : public PdfView {
public:
    OutcomeVsdPdfView(std::shared_ptr<const AssetStore> assets, OutcomeVsdPdfModel model);

    std::vector<pdf::PdfPage> build() const;
    pdf::NodePtr buildViewFromCompressed() const;
    pdf::NodePtr buildViewFromCompressedAndExtended() const;

private:
    pdf::NodePtr qrCode() const;

    OutcomeVsdPdfModel m_model;
};

} // namespace vm
