/*
 * Divides one weighed total among the parts it was recorded in and stores every part's share
 * through the query object. Each calculation sorts its parts, builds one basis per part in that
 * order and then matches parts, bases and shares by index, so sorting has to come first. Boxes and
 * tickets take their shares from the common share rule, while container groups use a loop of their
 * own, because tare and packaging change the weight to divide. Updates are sent only once all
 * shares of the call are worked out.
 */
#include "data/source/local/sqlite/dao/documents/weight_allocation_dao.h"

#include "data/source/local/sqlite/dao/dao.h"
#include "utils/exceptions.h"

#include <algorithm>
#include <cmath>

namespace vm {

namespace allocation {

double roundHalfAway(double value) { return std::round(value); }

// With bases 1, 1, 1 and a total of 100 the shares are 33, 33 and 34: the first two round down and
// the last takes what is left.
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
        // The two roundings can differ from a single one: 33.496 becomes 33.50 and then 34, not
        // 33. Bases that are all 0 divide 0 by 0, so these parts get 0 and the last part gets the
        // whole total.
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
        // An unknown package type counts as volume 0 instead of failing, so such a box gets 0
        // unless it is the last.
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
    // The order decides which box takes the rounding remainder: the one with the highest number.
    // Boxes with equal numbers keep the caller's order.
    std::stable_sort(boxes.begin(), boxes.end(), [](const Box &a, const Box &b) { return a.number < b.number; });
    const QList<double> parts = allocation::shares(boxBases(dao, boxes), total);
    for (qsizetype i = 0; i < boxes.size(); ++i) {
        Box box = boxes[i];
        box.weight = parts[i];
        write(box);
    }
}

// Returns a reference into the given list, which must outlive it unchanged. Unlike the box bases,
// a missing type fails here.
const PackageTypeModel &packageType(const QList<PackageTypeModel> &types, qint64 id)
{
    const auto type = std::find_if(types.cbegin(), types.cend(), [&](const auto &t) { return t.id == id; });
    if (type == types.cend())
        throw NullValueError(QStringLiteral("package type %1 of a container group").arg(id));
    return *type;
}

} // namespace

void WeightAllocationDao::_updateHreestrBoxCulcWeight(QList<HreestrBoxModel> boxes, double total) const
{
    spreadOverBoxes(m_dao, std::move(boxes), total,
                    [this](const HreestrBoxModel &box) { m_dao.updateDocHreestrBox(box, true); });
}

void WeightAllocationDao::_updateHreestrTicketCulcWeight(const QList<HreestrTicketModel> &tickets, double total) const
{
    QList<HreestrTicketModel> parts;
    for (const auto &ticket : tickets)
        if (!ticket.signDel)
            parts.append(ticket);
    std::stable_sort(parts.begin(), parts.end(), [](const auto &a, const auto &b) { return a.id < b.id; });
    QList<double> bases;
    for (const auto &ticket : parts) {
        // Tickets are checked in id order, so an earlier one lacking its bunker volume or fill
        // throws before this return is reached.
        if (!ticket.techId)
            return;
        const TechModel combine = m_dao._getTech(*ticket.techId);
        if (!combine.harvbunkVol)
            throw ArgumentException(QStringLiteral("У комбайна ") + combine.techModelName
                                    + QStringLiteral(" с номером ") + combine.regnumb
                                    + QStringLiteral(" отсутствует объём бункера!"));
        if (!ticket.bunkerFill)
            throw NullValueError(QStringLiteral("bunkerFill of ticket %1").arg(ticket.id));
        bases.append(allocation::roundHalfAway(*combine.harvbunkVol * *ticket.bunkerFill * 100) * 0.01);
    }
    const QList<double> shares = allocation::shares(bases, total);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        HreestrTicketModel ticket = parts[i];
        ticket.culcWeight = shares[i];
        m_dao.updateDocHreestrTicket(ticket, true);
    }
}

void WeightAllocationDao::_updateHreestrConGroupCulcWeight(const QList<HreestrConGroupModel> &groups, double gross,
                                                           std::optional<double> tare, qint64 tripLocalId) const
{
    const std::optional<HreestrReisModel> trip = m_dao.getDocHreestrReis(tripLocalId);
    // An empty value clears the trip's net weight. If the trip was not found, this does nothing,
    // yet the groups are still written.
    const auto writeTrip = [&](std::optional<double> netto) {
        if (!trip)
            return;
        HreestrReisModel copy = *trip;
        copy.netto = netto;
        m_dao._updateDocHreestrReis(copy, true, true, false);
    };

    QList<HreestrConGroupModel> first;
    double available = gross;
    double lastGross = 0;
    bool anyPart = false;
    for (const auto &group : groups) {
        if (group.signDel)
            continue;
        anyPart = true;
        if (group.fieldId) {
            first.append(group);
        } else if (tare) {
            if (!group.brutto)
                throw NullValueError(QStringLiteral("brutto of container group %1").arg(group.id));
            lastGross += *group.brutto;
        }
    }
    if (!anyPart)
        return writeTrip(std::nullopt);
    // With gross 1000, tare 700 and 200 still on the vehicle, 1000 - (700 - 200) leaves 500.
    if (tare)
        available = gross - (*tare - lastGross);
    const QList<PackageTypeModel> types = m_dao.getPackageTypes();
    if (first.isEmpty())
        return writeTrip(std::nullopt);
    std::stable_sort(first.begin(), first.end(), [](const auto &a, const auto &b) { return a.id < b.id; });

    // Points into the list of types above, which must stay unchanged until the last loop is done.
    QList<const PackageTypeModel *> packages;
    QList<double> bases;
    double sum = 0;
    bool anyHeight = false;
    for (const auto &group : first) {
        const PackageTypeModel &type = packageType(types, group.typeId);
        packages.append(&type);
        bases.append(type.height * type.width * type.length * double(group.count));
        sum += bases.last();
        anyHeight = anyHeight || type.height > 0;
        // The available weight is final only after this loop, so shares need a second one. Two
        // groups of 2 containers weighing 25 each reduce 500 to 400; bases 3 and 1 then give 300
        // and 100.
        if (tare)
            available -= type.weight * double(group.count);
    }

    // Each group's grain share, to hundredths and then whole units; the last
    // group takes the rest of the available weight.
    QList<HreestrConGroupModel> written;
    double given = 0;
    const qsizetype n = first.size();
    for (qsizetype i = 0; i < n; ++i) {
        HreestrConGroupModel group = first[i];
        const PackageTypeModel &type = *packages[i];
        const double packaging = type.weight * double(group.count);
        double share = 0;
        if (i + 1 < n) {
            const double q = bases[i] / sum;
            if (tare && available != 0 && !std::isnan(q) && !std::isinf(q))
                share = allocation::roundHalfAway(allocation::roundHalfAway(available * q * 100) * 0.01);
            group.netto = tare ? std::optional(share) : std::nullopt;
            given += share;
        } else {
            share = tare ? available - given : 0;
            group.netto = !tare ? std::nullopt : std::optional(type.height == 0 ? 0.0 : share);
        }
        // Without a tare the share is 0, so the gross weight is the packaging alone; with shares
        // 300 and 100 and packaging of 50 each it is 350 and 150.
        group.brutto = share + packaging;
        written.append(group);
    }

    // The net weight is cleared when the tare is unknown or no package type has a height above 0.
    writeTrip(tare && anyHeight ? std::optional(available) : std::nullopt);
    for (const auto &group : written)
        m_dao.updateDocHreestrConGroup(group, true);
}

void WeightAllocationDao::_updateProdincomeBoxCulcWeight(QList<ProdincomeBoxModel> boxes, double total) const
{
    spreadOverBoxes(m_dao, std::move(boxes), total,
                    [this](const ProdincomeBoxModel &box) { m_dao.updateDocProdincomeBox(box, true); });
}

} // namespace vm
