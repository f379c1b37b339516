#pragma once
// SP-8: the registry of grain received from a driver, for harvest trips
// (one registry, or one per group of trips agreeing in department, party
// agent, vehicle, fund and crop), and its variant for a driver registry of
// internal movements and production receipts.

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

struct SP8RowPdfModel {
    qint64 number = 0;   // minus the trip's ordinal for a trip row, the ticket's ordinal for a ticket row
    QString talonNumb;
    QString cultureName;
    QString fieldNum;
    double brutto = 0, tara = 0, netto = 0;
    bool signNight = false;
};

struct SP8PdfModel {
    QString reestrNumber;
    DateTime reestrDate;
    QString orgName, orgOkpo, zskName, unitName, driverName, carMark, carNumber;
    QList<QList<SP8RowPdfModel>> rows;   // per trip: its row, then its tickets' rows
    double bruttoTotal = 0, taraTotal = 0, nettoTotal = 0;
};

// The registries of the selected trips (deleted trips and tickets included):
// one, or with `all` one per group. Throws PrintError for an empty selection,
// a first trip without its driver registry, a ticket without number or
// calculated weight, or (with `all`) a trip without agent, vehicle, fund or
// known material.
QList<SP8PdfModel> prepareSP8Models(PrintDataSource &data, const QList<HreestrReisModel> &trips, bool all);
// The department of a trip: that of the harvest plan row of its first
// ticket's field.
std::optional<qint64> fieldDeptIdOf(PrintDataSource &data, const HreestrReisModel &trip);

class SP8PdfView final : public PdfView {
public:
    static constexpr int firstPageRowLimit = 36;
    static constexpr int anotherPageRowLimit = 50;

    SP8PdfView(std::shared_ptr<const AssetStore> assets, SP8PdfModel model);
    std::vector<pdf::PdfPage> buildPages() const;

private:
    pdf::NodePtr header() const;
    pdf::NodePtr rowTable(const std::vector<const SP8RowPdfModel *> &rows, bool last) const;

    SP8PdfModel m_model;
};

struct SP8InmoveRowPdfModel {
    QString number, cultureName, zskName, storeFromNumber, storeToNumber;
    double brutto = 0, tara = 0, netto = 0;
    DateTime bruttoDate;
};

struct SP8InmovePdfModel {
    QString reestrNumber;
    DateTime printDate;
    DateTime startDate, endDate;
    Duration startTime{}, endTime{};
    QString orgName, zskName, driverName, carMark, carNumber;
    QList<SP8InmoveRowPdfModel> rows;
    double bruttoTotal = 0, taraTotal = 0, nettoTotal = 0;
};

// The movements and receipts of a driver registry whose material is of the
// crop, by gross weighing time (deleted documents included). Throws
// PrintError when none is left or one has no gross weighing time.
SP8InmovePdfModel prepareSP8InmoveModel(PrintDataSource &data, qint64 dreestrId, qint64 cropId, DateTime now);

class SP8InmovePdfView final : public PdfView {
public:
    static constexpr int firstPageRowLimit = 56;
    static constexpr int anotherPageRowLimit = 67;

    SP8InmovePdfView(std::shared_ptr<const AssetStore> assets, SP8InmovePdfModel model);
    std::vector<pdf::PdfPage> build() const;

private:
    pdf::NodePtr headerBuild() const;
    pdf::NodePtr dataTableBuild(qsizetype begin, qsizetype end, bool last) const;
    pdf::NodePtr bylineBuild() const;

    SP8InmovePdfModel m_model;
};

} // namespace vm
