#pragma once
// Documents as the pages save them, over the references the test sites share
// (vehicle 501, driver 601, material 701, places 801 and 802, agent 803).

#include "domain/enums/doc_statuses.h"
#include "domain/model/docs/outcome_model.h"
#include "utils/date_time.h"

namespace vm::test {

// A closed shipment as the weighing page saves it.
inline OutcomeModel closedShipment(qint64 number)
{
    OutcomeModel m;
    m.status = DocStatuses::closed;
    m.docDate = DateTime::fromParts(2024, 5, 10);
    m.docPref = QStringLiteral("ОТ");
    m.docNum = number;
    m.transportId = 501;
    m.driverId = 601;
    m.materialId = 701;
    m.dicmountId = 1;
    m.stFromId = 801;
    m.stoperId = 802;
    m.agnToId = 803;
    m.brutto = 40000;
    m.bruttoDate = DateTime::fromParts(2024, 5, 10, 9);
    m.tara = 15000;
    m.taraDate = DateTime::fromParts(2024, 5, 10, 8);
    m.netto = 25000;
    return m;
}

} // namespace vm::test
