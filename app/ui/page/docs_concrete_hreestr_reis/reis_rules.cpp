/*
 * Decides what a harvest trip may do, as functions that work only on the values passed in. A table
 * of checks says which statuses each check guards and when it fails; reisValidation() hands that
 * table and the trip's status policy to the shared validate(). The other functions settle single
 * questions: the shift, the default fund, the statuses offered, the driver ids, the driver
 * registry to join. reisApplyAllowed() takes the permission to save as a flag and has the last
 * word on writing. The policy and the table are constants, so calls do not affect each other.
 */
#include "ui/page/docs_concrete_hreestr_reis/reis_rules.h"

#include <array>

namespace vm {

namespace {

using S = DocStatuses;
using Check = DocCheck<ReisCheckState>;

// A check's level: the lowest target it runs for, and every target above.
const QList<DocStatuses> kLevel0{S::draft, S::inWork, S::laboratory, S::closed, S::receivingVSD};
// Each next list drops one status from the front. A draft therefore meets only the single level 0
// row, the laboratory adds levels 1 and 2, and closed and receiving meet all eighteen rows.
const QList<DocStatuses> kLevel1{S::inWork, S::laboratory, S::closed, S::receivingVSD};
const QList<DocStatuses> kLevel2{S::laboratory, S::closed, S::receivingVSD};
const QList<DocStatuses> kLevel3{S::closed, S::receivingVSD};

// A missing weight passes here; its own "not filled" row reports it from a later status on. So a
// draft may have no gross weight, but not a gross weight of 0.
bool notPositive(const std::optional<double> &v) { return v && *v <= 0; }

// The list block that administrator editing skips: container groups in mode 1,
// tickets (and in box mode the boxes) otherwise.
bool listsChecked(const ReisCheckState &s) { return !s.adminEdit && !s.mode1; }

// Each condition returns true when its check fails. The array size is fixed: one row too many does
// not compile, while one too few leaves an empty entry at the end, so change the 18 together with
// the rows. The net weight row also fails when the net is above the gross, with a missing gross
// taken as 0: net 500 with gross 400, or with none, fails.
const std::array<Check, 18> &checks()
{
    static const std::array<Check, 18> table{{
        {kLevel0, [](const ReisCheckState &s) { return notPositive(s.brutto); }, u"Gross weight ", u"Вес брутто ",
         u"MUST BE GREATER THAN 0!", u"ДОЛЖЕН БЫТЬ БОЛЬШЕ 0!", 0},
        {kLevel1, [](const ReisCheckState &s) { return !s.transport; }, u"Transport is ", u"Транспорт ",
         u"NOT FILLED!", u"НЕ ЗАПОЛНЕН!", 1},
        {kLevel1, [](const ReisCheckState &s) { return !s.driver; }, u"The driver is ", u"Водитель ", u"NOT FILLED!",
         u"НЕ ЗАПОЛНЕН!", 1},
        {kLevel1, [](const ReisCheckState &s) { return !s.material; }, u"The nomenclature is ", u"Номенклатура ",
         u"NOT FILLED!", u"НЕ ЗАПОЛНЕНА!", 1},
        {kLevel1, [](const ReisCheckState &s) { return !s.agent; }, u"Party affiliation is ",
         u"Принадлежность партии ", u"NOT FILLED!", u"НЕ ЗАПОЛНЕНА!", 1},
        {kLevel1, [](const ReisCheckState &s) { return !s.fund; }, u"The party fund is ", u"Фонд партии ",
         u"NOT FILLED!", u"НЕ ЗАПОЛНЕН!", 1},
        {kLevel2, [](const ReisCheckState &s) { return s.weightCommentNeed && !s.weightComment; },
         u"Manual weight entry comment ", u"Комментарий ручного ввода веса ", u"NOT FILLED!", u"НЕ ЗАПОЛНЕН!", 0},
        {kLevel2, [](const ReisCheckState &s) { return !s.brutto; }, u"Gross weight ", u"Вес брутто ",
         u"NOT FILLED!", u"НЕ ЗАПОЛНЕН!", 2},
        {kLevel2, [](const ReisCheckState &s) { return notPositive(s.tara); }, u"Tare weight ", u"Вес тары ",
         u"MUST BE GREATER THAN 0!", u"ДОЛЖЕН БЫТЬ БОЛЬШЕ 0!", 2},
        {kLevel2,
         [](const ReisCheckState &s) { return s.netto && (*s.netto <= 0 || *s.netto > s.brutto.value_or(0)); },
         u"Net weight ", u"Вес нетто ", u"MUST BE GREATER THAN 0!", u"ДОЛЖЕН БЫТЬ БОЛЬШЕ 0!", 2},
        {kLevel3, [](const ReisCheckState &s) { return listsChecked(s) && s.tickets == 0; }, u"List of tickets ",
         u"Список выгрузок ", u"NOT FILLED!", u"НЕ ЗАПОЛНЕН!", 3},
        {kLevel3,
         [](const ReisCheckState &s) {
             if (!listsChecked(s) || !s.boxMode)
                 return false;
             // Without this an empty list would pass the loop below and count as filled.
             if (s.boxWeights.isEmpty())
                 return true;
             // A box not weighed is read as -1 and fails, while a weight of 0 passes: {5.0, none}
             // fails and {5.0, 0} does not.
             for (const std::optional<double> &w : s.boxWeights)
                 if (w.value_or(-1) < 0)
                     return true;
             return false;
         },
         u"List of boxes ", u"Список ящиков ", u"NOT FILLED!", u"НЕ ЗАПОЛНЕН!", 3},
        {kLevel3, [](const ReisCheckState &s) { return listsChecked(s) && s.boxMode && s.fieldsMismatch; },
         u"List of tickets ", u"Список выгрузок ", u"DOES NOT MATCH THE BOXES!", u"НЕ СООТВЕТСТВУЕТ ЯЩИКАМ!", 3},
        {kLevel3, [](const ReisCheckState &s) { return !s.adminEdit && s.mode1 && s.firstConGroups == 0; },
         u"First Weighing ", u"Первое взвешивание ", u"NOT FILLED!", u"НЕ ЗАПОЛНЕНО!", 3},
        {kLevel3, [](const ReisCheckState &s) { return s.prodOrderList && !s.prodOrder; }, u"The production order ",
         u"Производственный заказ ", u"NOT FILLED!", u"НЕ ЗАПОЛНЕН!", 3},
        {kLevel3, [](const ReisCheckState &s) { return !s.tara; }, u"Tare weight ", u"Вес тары ", u"NOT FILLED!",
         u"НЕ ЗАПОЛНЕН!", 3},
        {kLevel3, [](const ReisCheckState &s) { return !s.netto; }, u"Net weight ", u"Вес нетто ", u"NOT FILLED!",
         u"НЕ ЗАПОЛНЕН!", 3},
        {kLevel3, [](const ReisCheckState &s) { return !s.store; }, u"The warehouse is ", u"Склад ", u"NOT FILLED!",
         u"НЕ ЗАПОЛНЕН!", 3},
    }};
    // The table is static because reisChecks() returns a span into it, which has to outlive the
    // call.
    return table;
}

} // namespace

const DocKindPolicy &hreestrReisPolicy()
{
    static const DocKindPolicy policy{
        .kind = 7,
        .lockSource = LockDateSource::harvest,
        .statuses = {S::draft, S::inWork, S::closed, S::receivingVSD, S::laboratory},
        .lockDisables = {S::closed},
        .neverDisabled = {S::receivingVSD},
        .tooltipTarget = S::closed,
        .awaitsCorrections = true,
    };
    return policy;
}

qint64 reisParentId(const std::optional<qint64> &parentLocalId) { return parentLocalId.value_or(-1); }

bool isNightShift(const DateTime &now)
{
    // The shift wraps around midnight, so the two bounds are joined by "or": 22, 23 and 0 to 5 are
    // night, 6 and 21 are not. No hour could meet both bounds at once.
    const int hour = now.toLocal().hour();
    return hour >= 22 || hour < 6;
}

bool isOlderThanDay(const DateTime &created, const DateTime &now)
{
    // The integer division drops the fraction: 24 h 59 min gives 24 and is not older, 25 h gives
    // 25 and is. A creation time after `now` gives zero or less, hence false.
    const qint64 hours = (now.microsecondsSinceEpoch() - created.microsecondsSinceEpoch()) / (3600LL * 1000000);
    return hours > 24;
}

std::optional<FondModel> defaultReisFund(std::span<const FondModel> funds, int year)
{
    for (const FondModel &fund : funds) {
        if (fund.type != FondTypes::type1 || !fund.yearStr)
            continue;
        // The year is stored as text. " 2024 " is trimmed and matches 2024; text that is not a
        // number clears `ok` and the fund is skipped, where the 0 that toInt() returns could pass
        // for a year.
        bool ok = false;
        const int fundYear = fund.yearStr->trimmed().toInt(&ok);
        if (ok && fundYear == year)
            return fund;
    }
    return std::nullopt;
}

// A trip in the laboratory can only stay there or be closed, and a closed one offers just itself.
// Every other status gets the policy's full list.
QList<DocStatuses> reisStatusList(DocStatuses status)
{
    if (status == S::laboratory)
        return {S::laboratory, S::closed};
    if (status == S::closed)
        return {S::closed};
    return hreestrReisPolicy().statuses;
}

QString reisTareText(double weight, const QString &regnumb) { return reisNumberText(weight) + u" / " + regnumb; }

std::optional<double> reisConGroupWeight(const std::optional<double> &tara,
                                         std::span<const std::optional<double>> lastGroupGross)
{
    if (!tara)
        return std::nullopt;
    // With a tare of 900 and last groups of 300, none and 200 the sum is 500 and 400 is left.
    // Groups that reach 900 or more leave nothing, not a zero or negative weight.
    double sum = 0;
    for (const std::optional<double> &gross : lastGroupGross)
        sum += gross.value_or(0);
    const double left = *tara - sum;
    if (left > 0)
        return left;
    return std::nullopt;
}

bool reisTareOffered(bool ppuTara, bool ppuAutomatTara, bool entryChosen, DocStatuses status)
{
    // The tests of the settings and the chosen entry match ReisTareChoice::rulesApply(), so change
    // both together; the status test is added here.
    return ppuTara && (entryChosen || ppuAutomatTara) && (status == S::draft || status == S::inWork);
}

ReisDriverIds reisDriverIds(const std::optional<qint64> &selectedDriverId, bool knownToServer)
{
    if (!selectedDriverId)
        return {};
    // The braces fill the struct in field order, server id first. Reordering the fields of
    // ReisDriverIds would swap the two cases without a compile error.
    if (knownToServer)
        return {selectedDriverId, std::nullopt};
    return {std::nullopt, selectedDriverId};
}

std::optional<qint64> reisLoadedDriver(const std::optional<qint64> &foundByServerId,
                                       const std::optional<qint64> &foundByLocalId)
{
    return foundByServerId ? foundByServerId : foundByLocalId;
}

std::optional<HreestrReisModel> reisDriverRegistrySibling(const HreestrReisModel &trip,
                                                          std::span<const HreestrReisModel> siblings)
{
    // The first sibling that passes every test is returned, so the order of `siblings` decides
    // between several.
    for (const HreestrReisModel &other : siblings) {
        // The list may hold the trip itself, which would otherwise match its own driver.
        if (other.id == trip.id)
            continue;
        // Two empty ids compare equal, so the trip's own id is tested first; without that, two
        // trips without a driver would count as sharing one.
        const bool sameServerDriver = trip.driverId && other.driverId == trip.driverId;
        const bool sameLocalDriver = trip.driverLocalId && other.driverLocalId == trip.driverLocalId;
        if (!sameServerDriver && !sameLocalDriver)
            continue;
        if (other.partyAgnId != trip.partyAgnId || !other.dreestrLocalId)
            continue;
        return other;
    }
    return std::nullopt;
}

std::span<const DocCheck<ReisCheckState>> reisChecks() { return checks(); }

DocValidation reisValidation(const ReisCheckState &state, DocStatuses current, bool locked)
{
    return validate(hreestrReisPolicy(), reisChecks(), state, current, locked);
}

} // namespace vm

namespace vm {

bool reisApplyAllowed(bool forced, bool saveEnabled, bool ticketEdit, DocStatuses status)
{
    if (!forced)
        return saveEnabled && !ticketEdit;
    // A forced save does not look at `ticketEdit` in any status: a draft is written even with
    // saveEnabled false, a closed trip only when it is true.
    if (status == DocStatuses::draft || status == DocStatuses::inWork)
        return true;
    return saveEnabled;
}

} // namespace vm
