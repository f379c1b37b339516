#pragma once

#include "domain/model/mod/hreestr_reis_mod_dreestr_model.h"
#include "domain/model/mod/mod_set_dreestr_models.h"
#include "domain/repository/repository_operations.h"

#include <QList>
#include <QtGlobal>

#include <optional>

// Pending links of internal movements, production receipts and harvest trips
// to driver registries. The three kinds share their operations:
//
//   Y(X, Kind, Model, fromDoc, docParameter)
//
//   add<Kind>                     replaces the document's older link, queues the new record and, for
//                                 movements and receipts, writes the registry into the document at once
//   get<Kind>(id)
//   get<Kind><fromDoc>(document)  the document's link (of a trip: its latest record)
//   get<Kind>List
//   get<Kind>ListFromDreestr      the links to one registry
//   update<Kind>                  rewrites the record (a trip's link is also stamped with the current time)
//   remove<Kind>List              by ids, in one batch
// clang-format off
#define VM_REGISTRY_LINK_KINDS(Y, X)                                                                            \
    Y(X, ModInmoveSetDreestr, ModInmoveSetDreestrModel, FromDoc, inmoveLocalId)                                 \
    Y(X, ModProdIncomeSetDreestr, ModProdIncomeSetDreestrModel, FromDoc, prodIncomeLocalId)                     \
    Y(X, ModHreestrReisModDreestr, HreestrReisModDreestrModel, FromPpu, hreestrReisLocalId)

#define VM_REGISTRY_LINK_KIND_OPERATIONS(X, Kind, Model, fromDoc, docParameter)                                 \
    X(qint64, add##Kind, (const Model &model), (model))                                                         \
    X(std::optional<Model>, get##Kind, (qint64 id), (id))                                                       \
    X(std::optional<Model>, get##Kind##fromDoc, (qint64 docParameter), (docParameter))                          \
    X(QList<Model>, get##Kind##List, (), ())                                                                    \
    X(QList<Model>, get##Kind##ListFromDreestr, (qint64 dreestrLocalId), (dreestrLocalId))                      \
    X(void, update##Kind, (const Model &model), (model))                                                        \
    X(void, remove##Kind##List, (const QList<qint64> &ids), (ids))
// clang-format on

#define VM_REGISTRY_LINK_OPERATIONS(X) VM_REGISTRY_LINK_KINDS(VM_REGISTRY_LINK_KIND_OPERATIONS, X)

namespace vm {

class RegistryLinkModRepository {
public:
    virtual ~RegistryLinkModRepository() = default;
    VM_REGISTRY_LINK_OPERATIONS(VM_REPOSITORY_OPERATION)
};

} // namespace vm
