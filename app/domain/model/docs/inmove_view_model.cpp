/*
 * Flattens an internal movement or a production receipt into one row type, so a caller can read
 * either kind through the same members. Both functions copy values once and keep no link to the
 * source document.
 */
#include "domain/model/docs/inmove_view_model.h"

namespace vm {

InmoveViewModel InmoveViewModel::fromInmove(const InmoveModel &m)
{
    // Designated initializers must follow the member order of the struct, so a member moved there
    // has to move here too. Assigning m to doc also selects the variant alternative, which still
    // tells the kinds apart.
    return InmoveViewModel{.doc = m,
                           .ireestrLocalId = m.ireestrLocalId,
                           .status = m.status,
                           .transportId = m.transportId,
                           .trailerId = m.trailerId,
                           .driverId = m.driverId,
                           .driverLocalId = m.driverLocalId,
                           .materialId = m.materialId,
                           .zskId = m.zskFromId,
                           .storeFromId = m.stFromId,
                           .storeToId = m.stToId,
                           .brutto = m.brutto,
                           .bruttoDate = m.bruttoDate,
                           .tara = m.tara,
                           .netto = m.netto,
                           .userId = m.userId,
                           .createTimestamp = m.createTimestamp};
}

InmoveViewModel InmoveViewModel::fromProdIncome(const ProdIncomeModel &m)
{
    // A receipt's production store fills the "from" side and its storage store the "to" side:
    // pStoreId 5 and hStoreId 9 give storeFromId 5 and storeToId 9. Empty optionals stay empty.
    return InmoveViewModel{.doc = m,
                           .ireestrLocalId = m.ireestrLocalId,
                           .status = m.status,
                           .transportId = m.transportId,
                           .trailerId = m.trailerId,
                           .driverId = m.driverId,
                           .driverLocalId = m.driverLocalId,
                           .materialId = m.materialId,
                           .zskId = m.zskId,
                           .storeFromId = m.pStoreId,
                           .storeToId = m.hStoreId,
                           .brutto = m.brutto,
                           .bruttoDate = m.bruttoDate,
                           .tara = m.tara,
                           .netto = m.netto,
                           .userId = m.userId,
                           .createTimestamp = m.createTimestamp};
}

} // namespace vm
