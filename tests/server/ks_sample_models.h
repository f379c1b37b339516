#pragma once
// Documents and records of every kind the point sends, each with the members
// its request needs, as the request tests spell their bodies out.

#include "domain/model/docs/inmove_model.h"
#include "domain/model/docs/outcome_model.h"
#include "domain/model/docs/prod_income_model.h"
#include "domain/model/docs/small_records.h"
#include "domain/model/registry/dreestr_model.h"
#include "domain/model/registry/hreestr_box_model.h"
#include "domain/model/registry/hreestr_con_group_model.h"
#include "domain/model/registry/hreestr_model.h"
#include "domain/model/registry/hreestr_reis_model.h"
#include "domain/model/registry/hreestr_ticket_model.h"
#include "domain/model/registry/ireestr_model.h"
#include "domain/model/registry/outcome_task_model.h"

namespace vm::test::ksample {

// The three moments share one day. kDay has no time of day and suits the date-only members; kGross
// has single-digit parts, so 07:05:09 in a body proves the zero padding; kTare is later than
// kGross.
inline const DateTime kDay = DateTime::fromParts(2024, 3, 5);
inline const DateTime kGross = DateTime::fromParts(2024, 3, 5, 7, 5, 9);
inline const DateTime kTare = DateTime::fromParts(2024, 3, 5, 18, 30, 0);

// The weights agree with each other: 25340 gross less 12100 tare is 13240 net. The net is stored
// here as a number of its own, so a change to one weight means changing it by hand.
inline OutcomeModel shipment()
{
    OutcomeModel m;
    // Differs from serverId so that a body sending the wrong one of the two would be caught.
    m.id = 4;
    m.serverId = 501;
    m.status = DocStatuses::closed;
    m.docType = 17;
    m.docDate = kDay;
    m.docPref = QStringLiteral("ОТ");
    m.docNum = 1024;
    m.materialId = 31;
    m.dicmountId = 32;
    m.stFromId = 28;
    m.stoperId = 30;
    m.agnToId = 26;
    m.jurpersonFromId = 23;
    m.transportId = 11;
    // The transport is entered automatically and the driver below manually, so one body shows both
    // codes, 1 and 0.
    m.transportInputType = InputType::automatic;
    m.driverId = 13;
    m.driverInputType = InputType::manual;
    m.brutto = 25340.0;
    m.bruttoInputType = InputType::automatic;
    m.bruttoDate = kGross;
    m.tara = 12100.0;
    m.taraDate = kTare;
    m.netto = 13240.0;
    m.taskLocalId = 880;   // the sender put the order's server id here
    // Goes out as stock_dept.
    m.personalStorageFaceaccDeptId = 5;
    m.weightComment = QStringLiteral("весы 2");
    return m;
}

// The status inWork matters: it is the one the request test expects as status 1. A test that
// creates an order where the id must be absent resets serverId first, as the counter test does.
inline OutcomeTaskModel order()
{
    OutcomeTaskModel m{.zskToId = 8};
    // The same 880 that shipment() carries in taskLocalId, so the two samples describe an order
    // and its shipment.
    m.serverId = 880;
    m.status = DocStatuses::inWork;
    m.docDate = kDay;
    m.materialId = 31;
    m.partyFondId = 36;
    m.partyAgnId = 37;
    m.agnToId = 26;
    m.declarationNumb = QStringLiteral("Д-1");
    return m;
}

// Server id 70 is the journal that receipt() refers to in ireestrLocalId.
inline IreestrModel journal()
{
    IreestrModel m{.zskId = 3};
    m.serverId = 70;
    m.status = DocStatuses::inWork;
    m.wshiftId = 2;
    m.docDate = kDay;
    m.weightUserId = 7;
    return m;
}

inline HreestrModel harvestRegistry()
{
    HreestrModel m{.zskId = 3};
    // The local id is needed here, because both the update and the create send it as mobid beside
    // the server's own id.
    m.id = 12;
    m.serverId = 90;
    m.status = DocStatuses::draft;
    m.wshiftId = 2;
    m.whiftDate = kDay;
    m.weightUserId = 7;
    m.stoperId = 30;
    return m;
}

// A trip weighed only with its load: gross weight and time are set, tare and net are not. It
// belongs to the registry of harvestRegistry(), whose server id is 90.
inline HreestrReisModel trip()
{
    HreestrReisModel m;
    m.serverId = 9;
    m.status = DocStatuses::closed;
    m.zskId = 3;
    m.jurpersonId = 23;
    m.parentId = 90;
    m.partyFondId = 36;
    m.partyAgnId = 37;
    m.transportId = 11;
    m.driverId = 13;
    m.brutto = 30000.0;
    m.bruttoDate = kGross;
    // Refers to a tare journal entry by id in place of a tare weight; it goes out as taraw_id.
    m.taraLocalId = 600;
    m.materialId = 31;
    m.dicmountId = 32;
    m.signNight = true;
    m.wpId = 4;
    return m;
}

// A receipt with both weighings done: 20000 gross less 8000 tare leaves 12000 net. No status is
// set, and the update's body has no member for one.
inline ProdIncomeModel receipt()
{
    ProdIncomeModel m;
    m.serverId = 300;
    m.docType = 5;
    m.docDate = kDay;
    m.docPref = QStringLiteral("ПР");
    m.docNum = 77;
    m.techId = 1;
    m.techoperId = 2;
    m.materialId = 31;
    m.dicmountId = 32;
    m.pStoreId = 40;
    m.hStoreId = 41;
    m.jurpersonId = 23;
    m.zskId = 3;
    m.transportId = 11;
    m.driverId = 13;
    m.brutto = 20000.0;
    m.bruttoDate = kGross;
    m.tara = 8000.0;
    m.taraDate = kTare;
    m.netto = 12000.0;
    m.wshiftId = 2;
    m.userId = 7;
    m.ireestrLocalId = 70;
    m.switchToBox = true;
    return m;
}

// The moment of weighing and the shift's day are separate fields, filled with kTare and kDay. The
// weight equals the tare of shipment().
inline TaraModel tareEntry()
{
    TaraModel m{.zskId = 3};
    m.wshiftId = 2;
    m.userId = 7;
    m.transportId = 11;
    m.transportInputType = InputType::automatic;
    m.driverId = 13;
    m.wDate = kTare;
    m.wVal = 12100.0;
    m.weightInputType = InputType::automatic;
    m.whiftDate = kDay;
    return m;
}

// Has no serverId, since the tests only create movements. The driver is left out too, which shows
// that a movement can be sent without one.
inline InmoveModel movement()
{
    InmoveModel m;
    m.status = DocStatuses::closed;
    m.docType = 6;
    m.docDate = kDay;
    m.docPref = QStringLiteral("ВП");
    m.docNum = 12;
    m.materialId = 31;
    m.dicmountId = 32;
    m.stFromId = 40;
    m.stToId = 41;
    m.cellTo = 5;
    m.jurpersonId = 23;
    m.zskFromId = 3;
    m.zskToId = 3;
    m.transportId = 11;
    m.brutto = 20000.0;
    m.bruttoDate = kGross;
    m.tara = 8000.0;
    m.taraDate = kTare;
    m.netto = 12000.0;
    m.dreestrLocalId = 55;
    m.wshiftId = 2;
    m.userId = 7;
    return m;
}

inline InmoveBoxModel movementBox()
{
    InmoveBoxModel m;
    m.parentLocalId = 400;
    m.boxNumber = 77;
    return m;
}

// Parent 9 is the server id of trip(). The request test clears it to show that a ticket without a
// parent is refused.
inline HreestrTicketModel ticket()
{
    HreestrTicketModel m;
    m.parentLocalId = 9;
    m.driverId = 13;
    m.unloadDate = kGross;
    return m;
}

inline HreestrConGroupModel group()
{
    HreestrConGroupModel m;
    m.parentLocalId = 9;
    m.typeId = 4;
    m.count = 2;
    return m;
}

inline DreestrModel driverRegistry()
{
    DreestrModel m{.zskId = 3};
    m.docType = 8;
    m.docDate = kDay;
    m.docPref = QStringLiteral("РВ");
    m.docNum = 4;
    // Built from the raw number, and the request test expects the same 1 back in reestr_type.
    m.reestrType = DreestrTypes::fromValue(1);
    return m;
}

// Two of the name parts stay unset so that the body shows them as null.
inline NewDriverModel newDriver()
{
    NewDriverModel m{.zskId = 3};
    m.fio = QStringLiteral("Сидоров С. С.");
    m.lname = QStringLiteral("Сидоров");
    m.agnId = 26;
    m.licSer = QStringLiteral("77 01");
    m.licNumber = QStringLiteral("123456");
    m.licDate = kDay;
    return m;
}

inline NewPartyModel newParty()
{
    NewPartyModel m{.zskId = 3};
    m.jurpersonId = 23;
    m.agnId = 26;
    m.fondId = 36;
    m.incomeDate = kDay;
    return m;
}

// Works for any box type that has these six members; the type must be named in the call, as in
// box<HreestrBoxModel>(), since there is no argument to deduce it from. One source of values lets
// the tests compare both kinds of box with the same literal.
template <class Box>
Box box()
{
    Box box;
    box.parentLocalId = 9;   // the parent's server id, as the sender places it
    box.number = 3;
    box.harvLotId = 14;
    box.typeId = 2;
    box.weight = 512.5;
    box.percent = 100;
    return box;
}

}   // namespace vm::test::ksample
