#pragma once

#include "utils/date_time.h"

#include <QString>
#include <QtGlobal>

namespace vm {

// A box in stock. The site's boxes and the full box list are kept in two
// tables of the same columns; both read into this model.
struct BoxModel {
    qint64 id = 0;
    qint64 zskId = 0;
    qint64 number = 0;
    qint64 typeId = 0;
    double weight = 0;
    DateTime bruttoDate{};
    qint64 storageId = 0;
    qint64 materialId = 0;
    qint64 harvLotId = 0;
    qint64 agnId = 0;
    qint64 fondId = 0;

    bool operator==(const BoxModel &) const = default;
};

// A package (box) type; `weight` is the empty package's own weight.
struct PackageTypeModel {
    qint64 id = 0;
    QString shortName{};
    double height = 0;
    double width = 0;
    double length = 0;
    double weight = 0;

    bool operator==(const PackageTypeModel &) const = default;
};

} // namespace vm
