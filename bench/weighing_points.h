#pragma once
// The 100 000 weighing points the write benchmarks store, and the
// hand-written prepared-statement insert they are measured against.

#include "domain/model/reference/weight_zone_model.h"

#include <QList>

struct sqlite3;

namespace vm::bench {

constexpr int kWeighingPointRows = 100000;

// Built once; call it outside the measured part.
const QList<WeightZoneModel> &weighingPoints();

// One transaction, one prepared statement, every value bound by hand.
void insertWeighingPointsByHand(sqlite3 *db, const QList<WeightZoneModel> &points);

} // namespace vm::bench
