#pragma once
// Production receipts (doc_new_prod_income, kind 3), their boxes
// (doc_prodincome_boxes, kind 25) and the production orders with their
// materials (doc_prod_order, colls_prod_order_materials). See
// document_members.h for the list form.

#include "domain/model/docs/prod_income_model.h"
#include "domain/repository/documents/document_members.h"

#include <QList>

#include <optional>

// A receipt is never queued by its insert; a sent save in work or closed
// queues it (closed) or writes an update record, and a save in work or
// closed with a net weight spreads that weight over its boxes. The reads by
// registry are those of internal movements.
// clang-format off
#define VM_PROD_INCOME_MEMBERS(X)                                                                                \
    X(qint64, addDocProdIncome, (const ProdIncomeModel &model), (model), loggedAdd)                              \
    X(void, updateDocProdIncome,                                                                                 \
      (const ProdIncomeModel &model, bool send, UpdateOnlyOptions options VM_DEFAULT_ARG({})),                   \
      (model, send, options), loggedUpdate)                                                                      \
    X(void, addDocProdIncomeList, (const QList<ProdIncomeModel> &models), (models), plain)                       \
    X(void, updateDocProdIncomeList, (const QList<ProdIncomeModel> &models), (models), plain)                    \
    X(void, removeDocProdIncomeList,                                                                             \
      (const std::optional<QList<qint64>> &ids, RemoveWithBoxesOptions options VM_DEFAULT_ARG({})),              \
      (ids, options), plain)                                                                                     \
    X(std::optional<ProdIncomeModel>, getDocProdIncome, (qint64 id), (id), byId)                                 \
    X(QList<ProdIncomeModel>, getDocProdIncomeList, (), (), plain)                                               \
    X(QList<ProdIncomeModel>, getDocProdIncomeWrongIntroduceList, (), (), plain)                                 \
    X(QList<ProdIncomeModel>, getDocProdIncomeListFromIreestr, (std::optional<qint64> ireestrLocalId),           \
      (ireestrLocalId), plain)                                                                                   \
    X(QList<ProdIncomeModel>, getDocProdIncomeListFromDreestrAsMod, (qint64 dreestrLocalId), (dreestrLocalId),   \
      plain)

// A box's weight is its share of the receipt's net weight. Every added box
// is queued; a sent save queues it or writes an update record, spreading the
// receipt again first when asked. `recalculate` of the download replace
// spreads each receipt whose boxes changed weight once.
#define VM_PRODINCOME_BOX_MEMBERS(X)                                                                             \
    X(qint64, addDocProdincomeBox, (const ProdincomeBoxModel &model), (model), loggedAdd)                        \
    X(void, updateDocProdincomeBox,                                                                              \
      (const ProdincomeBoxModel &model, bool send, PartSaveOptions options VM_DEFAULT_ARG({})),                  \
      (model, send, options), loggedUpdate)                                                                      \
    X(void, addDocProdincomeBoxList, (const QList<ProdincomeBoxModel> &models), (models), plain)                 \
    X(void, updateDocProdincomeBoxList, (const QList<ProdincomeBoxModel> &models, bool recalculate),            \
      (models, recalculate), plain)                                                                              \
    X(void, removeDocProdincomeBoxList,                                                                          \
      (const std::optional<QList<qint64>> &ids, RemoveOptions options VM_DEFAULT_ARG({})), (ids, options), plain) \
    X(std::optional<ProdincomeBoxModel>, getDocProdincomeBox, (qint64 id), (id), byId)                           \
    X(QList<ProdincomeBoxModel>, getDocProdincomeBoxList, (), (), plain)                                         \
    X(QList<ProdincomeBoxModel>, getDocProdincomeBoxListFromReis, (qint64 prodIncomeLocalId), (prodIncomeLocalId), \
      plain)

// Reference data from the server, replaced wholesale by each load.
#define VM_PROD_ORDER_MEMBERS(X)                                                                                 \
    X(QList<ProdOrderModel>, getProdOrders, (), (), plain)                                                       \
    X(void, addProdOrders, (const QList<ProdOrderModel> &models), (models), plain)                               \
    X(void, removeProdOrderList, (), (), plain)                                                                  \
    X(QList<ProdOrderMaterialModel>, getProdOrderMaterials, (), (), plain)                                       \
    X(void, addProdOrderMaterials, (const QList<ProdOrderMaterialModel> &models), (models), plain)               \
    X(void, removeProdOrderMaterialList, (), (), plain)
// clang-format on
