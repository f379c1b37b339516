#pragma once
// SP-9: the registry of grain received by the weigher, for the trips of one
// harvest registry of one material and party agent (and department), and
// its grape variant, the journal of grape waybills, one per grape sort.

#include "print/forms/pdf_view.h"
#include "print/render/print_data_source.h"
#include "utils/date_format.h"
#include "utils/date_time.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace vm {

namespace pdf {
struct PdfPage;
}

struct SP9RowPdfModel {
    QString dreestrNumber;
    QStringList talonNumbers;
    QStringList fieldNumbers;
    QString driverName, techModel, garageNumber;
    double brutto = 0, tara = 0, netto = 0;
    QList<double> combinerWeights;
};

struct SP9PdfModel {
    QString reestrNumber;
    DateTime printDate, startDate, endDate;
    Duration startTime{}, endTime{};
    QString orgName, orgOkpo, sender, receiver, culture;
    QStringList combinerNames;
    QList<SP9RowPdfModel> rows;
    QString weigherName, storekeeperName, accountantName;
};

// Throws PrintError when the registry or its work shift is missing, no trip
// passes the filters, a printed trip lacks a weight, or a ticket lacks its
// number or (of a combine operator) its calculated weight.
SP9PdfModel prepareSP9Model(PrintDataSource &data, qint64 hreestrId, qint64 partyAgnId, qint64 materialId,
                            qint64 deptId, DateTime now);

class SP9PdfView final : public PdfView {
public:
    static constexpr int firstPageRowLimit = 17;
    static constexpr int anotherPageRowLimit = 23;

    SP9PdfView(std::shared_ptr<const AssetStore> assets, SP9PdfModel model);
    std::vector<pdf::PdfPage> build() const;

private:
    pdf::NodePtr headingBlock() const;
    pdf::NodePtr dataTable(qsizetype begin, qsizetype end, bool last) const;
    pdf::NodePtr signatures() const;

    SP9PdfModel m_model;
};

struct MoveInfo {
    double weight = 0;
    qint64 boxCount = 0;
    qint64 palletCount = 0;
};

struct SP9M1RowPdfModel {
    qint64 purtNumber = 0;
    QString waybillNumber;
    MoveInfo entry, exit;
    double boxWeight = 0;
    QString palletWeight;
    double brutto = 0, netto = 0;
    QString vehicle, driverName, note;
};

struct SP9M1PdfModel {
    QString agentName, agentAddress, journalNumber;
    DateTime journalDate;
    QString sortName, weigherName;
    QList<SP9M1RowPdfModel> rows;
};

// One journal per grape sort of the registry's container groups (deleted
// trips and groups included). Throws PrintError when there is no current
// work point, the registry is missing, or no sort is found.
QList<SP9M1PdfModel> prepareSP9M1Models(PrintDataSource &data, qint64 hreestrId);

class SP9M1PdfView final : public PdfView {
public:
    static constexpr int firstPageRowLimit = 18;
    static constexpr int anotherPageRowLimit = 23;

    SP9M1PdfView(std::shared_ptr<const AssetStore> assets, QList<SP9M1PdfModel> journals);
    std::vector<pdf::PdfPage> build() const;

private:
    std::vector<pdf::PdfPage> pagesBuild(const SP9M1PdfModel &journal) const;
    pdf::NodePtr headerBuild(const SP9M1PdfModel &journal) const;
    pdf::NodePtr dataTableBuild(const QList<SP9M1RowPdfModel> &rows, qsizetype begin, qsizetype end) const;
    pdf::NodePtr bylineBuild(const SP9M1PdfModel &journal) const;

    QList<SP9M1PdfModel> m_journals;
};

} // namespace vm
