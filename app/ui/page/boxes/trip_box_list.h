#pragma once

// The boxes of a harvest trip in box mode: the rows of the box table, the
// removal of a box, the bulk creation, the single-box dialog and the box
// edit mode of a closed trip.

#include "domain/model/reference/box_model.h"
#include "ui/page/boxes/trip_list_links.h"
#include "utils/obs.h"

#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

namespace vm {

class PageLife;

// The error text that marks a row whose pending change the server refused;
// it is never stored.
inline constexpr const char16_t *kTripRowErrorMark = u".";

// One row of the box table.
struct TripBoxRow {
    HreestrBoxModel box;    // as listed: a refused pending change carries the mark
    int index = 0;
    // "№", type, lot, field, nomenclature, "%", weight.
    QStringList cells;
    qint64 percentValue = 100;
    double weightValue = 0;
    bool warning = false;
    bool deleted = false;
    bool removable = false;   // the red delete icon; else the neutral three dots
    bool opensReadOnly = true;
    bool operator==(const TripBoxRow &) const = default;
};

// The texts of a box row's cells, from the session's reference lists.
QStringList tripBoxCells(const HreestrBoxModel &box, const SessionLists &session);

// "12 (F7 «Dept») от 01.09.2024, Пшеница" and the lot's description, for the lot choices.
QString tripLotText(const std::optional<HarvLotModel> &lot, const SessionLists &session);
QString tripLotSubText(const std::optional<HarvLotModel> &lot);
// "Ящ. (0.5)" and "30.0x40.0x50.0", for the package type choices.
QString tripPackageText(const std::optional<PackageTypeModel> &type);
QString tripPackageSubText(const std::optional<PackageTypeModel> &type);

// The choices of a bulk creation ("Создание ящиков").
struct BulkBoxForm {
    Obs<QString> countText;
    Obs<std::optional<HarvLotModel>> lot;
    Obs<std::optional<PackageTypeModel>> packageType;
    Obs<QString> percentText;

    std::optional<qint64> count() const;
    std::optional<qint64> percent() const;
    // "Создать": a count, a lot and a package type, and an accepted percentage.
    bool canCreate() const;
};

class TripBoxList final {
public:
    TripBoxList(TripBoxLinks links, TripListContext context, PageLife &life);
    ~TripBoxList();
    TripBoxList(const TripBoxList &) = delete;
    TripBoxList &operator=(const TripBoxList &) = delete;

    Obs<std::vector<TripBoxRow>> rows;
    Obs<bool> isBoxEdit{false};

    // Reads the trip's boxes and marks those whose pending change was refused;
    // with the weight alert, warns of boxes the net weight does not fill. A
    // load overtaken by a later one drops what it read.
    QCoro::Task<> load(bool weightAlert = false);

    // Rights of the rows as they stand now.
    bool mayOpen() const;
    bool mayRemove() const;
    // The section's add buttons.
    bool editable() const { return mayOpen(); }
    TripBoxRow rowOf(const HreestrBoxModel &box, int index) const;

    QCoro::Task<> onRowTap(HreestrBoxModel box);
    QCoro::Task<> onRemoveTap(HreestrBoxModel box);
    QCoro::Task<> onAddTap();
    QCoro::Task<> onGenerateTap();
    QCoro::Task<> onEditTap();
    void onEditClose();
    // The page switched the box edit mode itself: the rows follow, nothing else.
    void followEditMode(bool on);
    QCoro::Task<> onPrintTap();

    // Stores a new box of the trip under the next global box number: its local id.
    // Throws the numbering store's failure when no number is left.
    qint64 createBox(qint64 tripId, qint64 lotId, qint64 typeId, std::optional<qint64> percent);
    // Starts the short send and reloads once it has finished; not awaited.
    void sendThenReload();

    const TripBoxLinks &links() const { return m_links; }
    const TripListContext &context() const { return m_context; }
    PageLife &life() const { return m_life; }

private:
    QCoro::Task<> openBox(std::optional<HreestrBoxModel> box, bool readOnly);
    QCoro::Task<> sendAndReload();
    void rebuildRows();

    TripBoxLinks m_links;
    TripListContext m_context;
    PageLife &m_life;
    std::uint64_t m_generation = 0;
};

} // namespace vm
