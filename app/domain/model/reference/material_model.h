/*
 * Plain records for materials and the lists they refer to: groups, sorts, crops and units. They
 * hold no pointers to each other, only id numbers, so finding the related record is a lookup left
 * to the calling code. Each type compares member by member, so two records with the same id but
 * different text are unequal.
 */
#pragma once

#include "utils/date_time.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vm {

// A material (nomenclature item).
struct MaterialModel {
    qint64 id = 0;
    qint64 materialGrp = 0;
    QString matname{};
    qint64 dicmntId = 0;
    QString dmcode{};
    qint64 cropId = 0;
    bool isFromField = false;
    // Empty is distinct from zero: a record with no sort does not equal one whose sort is 0.
    std::optional<qint64> sortId{};

    bool operator==(const MaterialModel &) const = default;
};

struct MatGroupModel {
    qint64 id = 0;
    QString name{};
    std::optional<qint64> ksId{};
    std::optional<DateTime> chDate{};

    bool operator==(const MatGroupModel &) const = default;
};

struct MaterialSortModel {
    qint64 id = 0;
    QString name{};
    std::optional<qint64> ksId{};
    std::optional<qint64> cropId{};

    bool operator==(const MaterialSortModel &) const = default;
};

struct CropModel {
    qint64 id = 0;
    QString name{};
    // A plain number here, while groups and sorts keep theirs optional, so an absent value cannot
    // be told from 0.
    qint64 ksId = 0;

    bool operator==(const CropModel &) const = default;
};

// A unit of measurement.
struct DicmountModel {
    qint64 id = 0;
    QString dmcode{};
    bool signMain = false;
    std::optional<qint64> mastDicn{};
    // A whole number, so a fractional coefficient such as 0.5 cannot be held.
    std::optional<qint64> reculcCoef{};
    qint64 dicnCateg = 0;
    bool havestUse = false;

    bool operator==(const DicmountModel &) const = default;
};

} // namespace vm
