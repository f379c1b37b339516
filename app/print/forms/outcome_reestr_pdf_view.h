#pragma once
// The shipment registry of an outcome task as seen from the current site:
// "РЕЕСТР ОТПРАВКИ" at the sending site, "РЕЕСТР ПРИЕМКИ" at the receiving one.

#include "print/forms/pdf_view.h"
#include "print/render/print_data_source.h"
#include "utils/date_format.h"
#include "utils/date_time.h"

#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace vm {

namespace pdf {
struct PdfPage;
}

struct OutcomeReestrRowPdfModel {
    QString number, ttnNumber, driverName, techModel, carNumber;
    double brutto = 0, tara = 0, netto = 0;
    QString cellNumber;
};

struct OutcomeReestrPdfModel {
    bool isReceipt = false;
    QString reestrNumber;
    DateTime printDate, startDate, endDate;
    Duration startTime{}, endTime{};
    QString orgName, zskName, sender, receiver, culture;
    QList<OutcomeReestrRowPdfModel> rows;
    QString storekeeperName, accountantName;
};

// The task's shipments of the current site, by gross weighing time
// (deleted shipments included). Throws PrintError when the task is missing,
// no shipment is left, or one has no gross weighing time.
OutcomeReestrPdfModel prepareOutcomeReestrModel(PrintDataSource &data, qint64 outcomeTaskId,
                                                std::optional<qint64> agentId, DateTime now);

class OutcomeReestrPdfView final : public PdfView {
public:
    static constexpr int firstPageRowLimit = 39;
    static constexpr int anotherPageRowLimit = 48;

    OutcomeReestrPdfView(std::shared_ptr<const AssetStore> assets, OutcomeReestrPdfModel model);
    std::vector<pdf::PdfPage> build() const;

private:
    pdf::NodePtr headerBuild() const;
    pdf::NodePtr dataTableBuild(qsizetype begin, qsizetype end) const;
    pdf::NodePtr summRowBuild() const;
    pdf::NodePtr bylineBuild() const;

    OutcomeReestrPdfModel m_model;
};

} // namespace vm
