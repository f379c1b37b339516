#pragma once

// Whether the fields of a trip's unloading tickets and the fields of the lots
// of its boxes differ: a trip that unloaded on fields A and B must carry boxes
// of lots on A and B, in any numbers.

#include "domain/model/reference/harv_plan_model.h"
#include "domain/model/registry/hreestr_box_model.h"
#include "domain/model/registry/hreestr_ticket_model.h"

#include <QList>

#include <vector>

namespace vm {

// A ticket without a field counts as a field of its own that no box matches;
// a box whose lot is not among `lots` is left out of the comparison.
bool tripTicketAndBoxFieldsDiffer(const QList<HreestrTicketModel> &tickets, const QList<HreestrBoxModel> &boxes,
                                  const std::vector<HarvLotModel> &lots);

} // namespace vm
