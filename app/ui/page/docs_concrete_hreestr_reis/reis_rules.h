#pragma once

// The harvest trip's rules as plain functions over values: what the page
// controller decides when it opens, checks and saves a trip, kept apart so
// that each rule reads (and is tested) on its own.

#include "domain/enums/doc_statuses.h"
#include "domain/model/reference/fond_model.h"
#include "domain/model/registry/hreestr_reis_model.h"
#include "ui/page/boxes/box_rules.h"
#include "ui/page/doc_core/doc_rules.h"
#include "utils/date_time.h"

#include <QList>
#include <QString>

#include <optional>
#include <span>

namespace vm {

// The trip's row of the kind policy: offered as draft, in work, closed,
// receiving, laboratory; closed is refused while locked; receiving is never
// disabled by the checks.
const DocKindPolicy &hreestrReisPolicy();

// The local id of the registry a new trip belongs to; -1 when none was given.
qint64 reisParentId(const std::optional<qint64> &parentLocalId);

// The night shift runs from 22:00 to 05:59 local time.
bool isNightShift(const DateTime &now);

// Created more than 24 whole hours (the fraction dropped) before `now`.
bool isOlderThanDay(const DateTime &created, const DateTime &now);

// The fund a new trip starts with: the first of type 1 whose year is `year`.
std::optional<FondModel> defaultReisFund(std::span<const FondModel> funds, int year);

// The statuses the panel offers for a trip in `status`.
QList<DocStatuses> reisStatusList(DocStatuses status);

// "900.0 / A123": the tare entry's weight and its vehicle's number.
QString reisTareText(double weight, const QString &regnumb);

// The weight left for the container groups: the tare less the gross of the
// last groups, none unless positive. A group not yet weighed counts as 0.
std::optional<double> reisConGroupWeight(const std::optional<double> &tara,
                                         std::span<const std::optional<double>> lastGroupGross);

// Whether the tare journal is offered: the tare setting on and either an
// entry chosen or the automatic tare, while the trip is a draft or in work.
bool reisTareOffered(bool ppuTara, bool ppuAutomatTara, bool entryChosen, DocStatuses status);

// The driver a trip keeps: a driver known to the server is named by its
// server id; one created on this computer by its local id; never both.
struct ReisDriverIds {
    std::optional<qint64> driverId;
    std::optional<qint64> driverLocalId;
    bool operator==(const ReisDriverIds &) const = default;
};
ReisDriverIds reisDriverIds(const std::optional<qint64> &selectedDriverId, bool knownToServer);

// Which of the driver lookups of a stored trip stands: the server id's
// when found, else the local id's (a miss by server id never drops it).
std::optional<qint64> reisLoadedDriver(const std::optional<qint64> &foundByServerId,
                                       const std::optional<qint64> &foundByLocalId);

// The trip of the same registry whose driver registry a trip joins: the
// same driver (server id, else local id), the same agent and a driver
// registry of its own. None: a new driver registry is made.
std::optional<HreestrReisModel> reisDriverRegistrySibling(const HreestrReisModel &trip,
                                                          std::span<const HreestrReisModel> siblings);

// What the checks read of the page.
struct ReisCheckState {
    std::optional<double> brutto;
    std::optional<double> tara;
    std::optional<double> netto;
    bool transport = false;
    bool driver = false;
    bool material = false;
    bool agent = false;
    bool fund = false;
    bool store = false;
    bool weightCommentNeed = false;
    bool weightComment = false;
    bool adminEdit = false;
    bool mode1 = false;
    bool boxMode = false;
    int tickets = 0;
    QList<std::optional<double>> boxWeights;   // none: a box not weighed
    bool fieldsMismatch = false;
    int firstConGroups = 0;
    bool prodOrderList = false;   // the store takes production orders
    bool prodOrder = false;
};

// The eighteen checks, in the order their rows are shown.
std::span<const DocCheck<ReisCheckState>> reisChecks();

// Disabled statuses, whether the current status may be saved and the rows.
DocValidation reisValidation(const ReisCheckState &state, DocStatuses current, bool locked);

} // namespace vm

namespace vm {

// Whether an apply goes on to write the trip. A weigher's save needs the
// checks of the current status and no ticket editing open; an automatic
// (forced) save skips them for a draft or a trip in work, but a trip in the
// laboratory, closed or receiving is sent on, so it is never written past its
// checks (a tare at or above the gross would otherwise leave unchecked).
bool reisApplyAllowed(bool forced, bool saveEnabled, bool ticketEdit, DocStatuses status);

} // namespace vm
