/*
 * Holds the records around production: the receipt, its boxes, the production order and the
 * order's material lines. Each is a macro list of type, name and default, expanded inside a struct
 * further down, so a field is added in the list and not in the struct. The receipt and the box
 * start with the shared document fields and use the same list again for copy-with and JSON; the
 * order and its material line take just members and comparison. The records refer to one another
 * by id, as with parentLocalId, parentId and prodOrderId, so whoever loads them has to join them.
 */
#pragma once

#include "domain/enums/prod_order_material_directionals.h"
#include "domain/model/docs/doc_model.h"

// Goods coming out of processing into a store of the site.
#define VM_PROD_INCOME_FIELDS(X)                                                                                       \
    VM_DOC_BASE_FIELDS(X)                                                                                              \
    X(qint64, docType, {}, copy)                                                                                       \
    X(vm::DateTime, docDate, {}, copy)                                                                                 \
    X(QString, docPref, {}, copy)                                                                                      \
    X(qint64, docNum, {}, copy)                                                                                        \
    X(std::optional<qint64>, techId, {}, copy)                                                                         \
    X(std::optional<qint64>, techoperId, {}, copy)                                                                     \
    X(std::optional<qint64>, materialId, {}, copy)                                                                     \
    X(std::optional<qint64>, dicmountId, {}, copy)                                                                     \
    X(std::optional<qint64>, pStoreId, {}, copy)                                                                       \
    X(std::optional<qint64>, hStoreId, {}, copy)                                                                       \
    X(std::optional<qint64>, hCellId, {}, copy)                                                                        \
    X(std::optional<qint64>, pStoperInId, {}, copy)                                                                    \
    X(std::optional<qint64>, pStoperOutId, {}, copy)                                                                   \
    X(std::optional<qint64>, hStoperInId, {}, copy)                                                                    \
    X(qint64, jurpersonId, {}, copy)                                                                                   \
    X(qint64, zskId, {}, copy)                                                                                         \
    X(std::optional<qint64>, transportId, {}, copy)                                                                    \
    X(std::optional<vm::InputType>, transportInputType, {}, copy)                                                      \
    X(std::optional<qint64>, trailerId, {}, copy)                                                                      \
    X(std::optional<vm::InputType>, trailerInputType, {}, copy)                                                        \
    X(std::optional<qint64>, driverId, {}, copy)                                                                       \
    X(std::optional<vm::InputType>, driverInputType, {}, copy)                                                         \
    X(std::optional<qint64>, driverLocalId, {}, copy)                                                                  \
    X(std::optional<double>, brutto, {}, copy)                                                                         \
    X(std::optional<vm::InputType>, bruttoInputType, {}, copy)                                                         \
    X(std::optional<vm::DateTime>, bruttoDate, {}, copy)                                                               \
    X(std::optional<double>, tara, {}, copy)                                                                           \
    X(std::optional<vm::InputType>, taraInputType, {}, copy)                                                           \
    X(std::optional<qint64>, taraId, {}, copy)                                                                         \
    X(std::optional<qint64>, taraLocalId, {}, copy)                                                                    \
    X(std::optional<vm::DateTime>, taraDate, {}, copy)                                                                 \
    X(std::optional<double>, netto, {}, copy)                                                                          \
    X(std::optional<qint64>, partyId, {}, copy)                                                                        \
    X(std::optional<qint64>, partyLocalId, {}, copy)                                                                   \
    X(std::optional<qint64>, dreestrLocalId, {}, copy)                                                                 \
    X(std::optional<qint64>, ireestrLocalId, {}, copy)                                                                 \
    X(qint64, wshiftId, {}, copy)                                                                                      \
    X(qint64, userId, {}, copy)                                                                                        \
    X(std::optional<qint64>, prodOrderId, {}, copy)                                                                    \
    X(std::optional<qint64>, prodOrderInId, {}, copy)                                                                  \
    X(bool, introduceStatus, false, copy)                                                                              \
    X(std::optional<vm::DateTime>, introduceTimestamp, {}, copy)                                                       \
    X(std::optional<QString>, error, {}, copy)                                                                         \
    X(std::optional<vm::DateTime>, lockDate, {}, copy)                                                                 \
    X(bool, signDel, false, copy)                                                                                      \
    X(bool, switchToBox, false, copy)                                                                                  \
    X(std::optional<QString>, weightComment, {}, copy)                                                                 \
    X(std::optional<qint64>, chUserWeightCommentId, {}, copy)                                                          \
    X(std::optional<vm::DateTime>, createTimestamp, {}, copy)                                                          \
    X(std::optional<vm::DateTime>, changeTimestamp, {}, copy)

// One box of a production receipt; the same key set and order as a box from
// the field.
#define VM_PRODINCOME_BOX_FIELDS(X)                                                                                    \
    VM_DOC_BASE_FIELDS(X)                                                                                              \
    X(qint64, zskId, {}, copy)                                                                                         \
    X(qint64, jurpersonId, {}, copy)                                                                                   \
    X(qint64, parentLocalId, {}, copy)                                                                                 \
    X(qint64, number, {}, copy)                                                                                        \
    X(qint64, harvLotId, {}, copy)                                                                                     \
    X(qint64, typeId, {}, copy)                                                                                        \
    X(std::optional<double>, weight, {}, copy)                                                                         \
    X(std::optional<qint64>, percent, {}, copy)                                                                        \
    X(std::optional<qint64>, partyId, {}, copy)                                                                        \
    X(std::optional<QString>, error, {}, copy)                                                                         \
    X(bool, signDel, false, copy)                                                                                      \
    X(std::optional<vm::DateTime>, changeTimestamp, {}, copy)                                                          \
    X(std::optional<vm::DateTime>, createTimestamp, {}, copy)

// A production order of the site, keyed by its server id.
#define VM_PROD_ORDER_FIELDS(X)                                                                                        \
    X(qint64, id, {}, copy)                                                                                            \
    X(qint64, zskId, {}, copy)                                                                                         \
    X(qint64, techId, {}, copy)                                                                                        \
    X(qint64, techOperId, {}, copy)                                                                                    \
    X(std::optional<vm::DateTime>, dateFrom, {}, copy)                                                                 \
    X(std::optional<vm::DateTime>, dateTo, {}, copy)                                                                   \
    X(std::optional<qint64>, planVal, {}, copy)                                                                        \
    X(qint64, cropId, {}, copy)                                                                                        \
    X(std::optional<vm::DateTime>, closeDate, {}, copy)                                                                \
    X(std::optional<vm::DateTime>, openDate, {}, copy)                                                                 \
    X(qint64, orderNum, {}, copy)                                                                                      \
    X(std::optional<qint64>, orderStatus, {}, copy)                                                                    \
    X(std::optional<qint64>, agnId, {}, copy)                                                                          \
    X(std::optional<qint64>, fondId, {}, copy)                                                                         \
    X(std::optional<qint64>, defProdStore, {}, copy)                                                                   \
    X(std::optional<qint64>, defOutStore, {}, copy)                                                                    \
    X(std::optional<qint64>, drfStoper, {}, copy)                                                                      \
    X(std::optional<qint64>, deptId, {}, copy)                                                                         \
    X(std::optional<QString>, deptCode, {}, copy)

// One material line of a production order.
#define VM_PROD_ORDER_MATERIAL_FIELDS(X)                                                                               \
    X(qint64, id, {}, copy)                                                                                            \
    X(qint64, parentId, {}, copy)                                                                                      \
    X(qint64, materialId, {}, copy)                                                                                    \
    X(vm::ProdOrderMaterialDirectionals, direction, {}, copy)                                                          \
    X(double, remainder, {}, copy)                                                                                     \
    X(std::optional<qint64>, personalStorageFaceaccId, {}, copy)                                                       \
    X(std::optional<vm::DateTime>, changeTimestamp, {}, copy)

namespace vm {

// Production receipt. A receipt converted from a server answer is closed and
// holds its registries' server ids in dreestrLocalId and ireestrLocalId until
// the download synchronisation maps them.
struct ProdIncomeModel final {
    // Until the registries are mapped, ireestrLocalId must not be used to look up a local
    // registry: server id 7 would pick out whichever local registry has number 7.
    // InmoveViewModel::fromProdIncome copies the value unchanged, so a row built before the
    // mapping carries the server id as well. The comparison covers both registry ids, error and
    // changeTimestamp, so the same receipt before and after the mapping is unequal when the ids
    // differ. The ids zskId, jurpersonId, wshiftId and userId are plain numbers and read as 0 when
    // unset, whereas the vehicle, driver and store ids can be empty.
    VM_FIELDS(VM_PROD_INCOME_FIELDS)
    VM_COPY_WITH(ProdIncomeModel, VM_PROD_INCOME_FIELDS)
    VM_JSON(ProdIncomeModel)
    bool operator==(const ProdIncomeModel &) const = default;
};

// A box of a production receipt; `weight` stays empty until the receipt's net
// weight is spread over its boxes.
struct ProdincomeBoxModel final {
    // The box points to its receipt through parentLocalId, and the receipt's own list has no entry
    // for boxes, so copying or comparing a receipt leaves its boxes out. An empty weight means
    // that no share has been given yet and is not equal to a weight of 0.0; code that adds up
    // boxes has to handle the empty case. The percent is a whole number, so a share such as 12.5
    // cannot be held in it. Adding, renaming or moving an entry in the list changes the JSON keys
    // and breaks the match with a box from the field.
    VM_FIELDS(VM_PRODINCOME_BOX_FIELDS)
    VM_COPY_WITH(ProdincomeBoxModel, VM_PRODINCOME_BOX_FIELDS)
    VM_JSON(ProdincomeBoxModel)
    bool operator==(const ProdincomeBoxModel &) const = default;
};

// Read-only records from the server's lists; no copy and no JSON form.
struct ProdOrderModel final {
    // The order's list leaves out the shared document fields, so it has no document status of its
    // own; orderStatus is a separate optional number. The struct can still be copied in the
    // ordinary C++ way, and what it lacks is the copy-with helper. The dates and planVal may be
    // empty, and an empty planVal differs from a plan of 0, so test for a value before using it.
    // Nothing here keeps closeDate, openDate and orderStatus in step with each other. The
    // comparison covers the whole list, so a change in any one of these makes two copies of an
    // order unequal.
    VM_FIELDS(VM_PROD_ORDER_FIELDS)
    bool operator==(const ProdOrderModel &) const = default;
};

// Joined to its order through parentId, which holds the order's id, because the order itself
// carries no list of lines. Nothing in the struct prevents two lines of one order from naming the
// same material, for example with different directions, so a search by parentId and materialId
// alone may find more than one line; the line's own id is the safer key. As with the order, there
// is no JSON form, so a line cannot be written out the way a receipt or a box can.
struct ProdOrderMaterialModel final {
    // The remainder is a plain double, so 0.0 stands both for nothing left and for a value that
    // was not filled in, unlike the optional weights of a receipt. The default {} gives direction
    // the enum's zero value, so set it explicitly when building a line by hand. The comparison
    // matches remainder exactly, with no tolerance: 0.1 + 0.2 is not equal to 0.3. It also
    // includes changeTimestamp, so two lines that agree in everything but that time count as
    // different.
    VM_FIELDS(VM_PROD_ORDER_MATERIAL_FIELDS)
    bool operator==(const ProdOrderMaterialModel &) const = default;
};

} // namespace vm
