#include "data/source/local/sqlite/dao/documents/weight_allocation_dao.h"

#include "data/source/local/sqlite/dao/dao.h"

#include <algorithm>
#include <cmath>

namespace vm {

namespace allocation {

double roundHalfAway(double value) { return std::round(value); }

QList<double> shares(const QList<double> &bases, double total)
{
    QList<double> out;
    if (bases.isEmpty())
        return out;
    double sum = 0;
    for (double b : bases)
        sum += b;
    out.reserve(bases.size());
    double given = 0;
    for (qsizetype i = 0; i + 1 < bases.size(); ++i) {
        const double q = bases[i] / sum;
        const double share = std::isnan(q) ? 0.0 : roundHalfAway(roundHalfAway(total * q * 100) * 0.01);
        out.append(share);
        given += share;
    }
    out.append(total - given);
    return out;
}

} // namespace allocation

namespace {

// Height × width × length of each package type, by id.
template <class Box>
QList<double> boxBases(const Dao &dao, const QList<Box> &boxes)
{
    const QList<PackageTypeModel> types = dao.getPackageTypes();
    QList<double> bases;
    for (const Box &box : boxes) {
        const auto type = std::find_if(types.cbegin(), types.cend(), [&](const auto &t) { return t.id == box.typeId; });
        const double volume = type == types.cend() ? 0.0 : type->height * type->width * type->length;
        const double percent = box.percent ? double(*box.percent) : 100.0;
        bases.append(volume * percent * 0.01);
    }
    return bases;
}

template <class Box, class Write>
void spreadOverBoxes(const Dao &dao, QList<Box> boxes, double total, Write write)
{
    if (boxes.isEmpty())
        return;
    std::stable_sort(boxes.begin(), boxes.end(), [](const Box &a, const Box &b) { return a.number < b.number; });
    const QList<double> parts = allocation::shares(boxBases(dao, boxes), total);
    for (qsizetype i = 0; i < boxes.size(); ++i) {
        Box box = boxes[i];
        box.weight = parts[i];
        write(box);
    }
}

} // namespace

void WeightAllocationDao::_updateProdincomeBoxCulcWeight(QList<ProdincomeBoxModel> boxes, double total) const
{
    spreadOverBoxes(m_dao, std::move(boxes), total,
                    [this](const ProdincomeBoxModel &box) { m_dao.updateDocProdincomeBox(box, true); });
}

} // namespace vm
