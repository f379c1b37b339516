/*
 * Keeps production receipts, their boxes and the production orders in SQLite, and passes a
 * receipt's net weight on to its boxes. Saving or removing a receipt reaches its boxes, and
 * adding, changing or removing a box can reach back to the receipt, both by way of m_dao. Either
 * path ends in _updateProdincomeBoxCulcWeight, which gets the boxes and the net weight.
 * Transactions nest here, since a removal may mark a receipt through the ordinary save. Production
 * orders stand apart: they are cleared, inserted and read as whole tables.
 */
#include "data/source/local/sqlite/dao/documents/prod_income_dao.h"

#include "data/source/local/sqlite/dao/documents/document_mapping.h"
#include "data/source/local/sqlite/dao/documents/document_shapes.h"
#include "data/source/local/sqlite/dao/documents/part_queries.h"
#include "data/source/local/sqlite/dao/documents/prod_order_mapping.h"
#include "data/source/local/sqlite/tables/colls_prod_order_materials.h"
#include "data/source/local/sqlite/tables/doc_new_prod_income.h"
#include "data/source/local/sqlite/tables/doc_prod_order.h"
#include "data/source/local/sqlite/tables/doc_prodincome_boxes.h"

namespace vm {

namespace {

// clang-format off
#define VM_PROD_INCOME_MAP(M)                                                     \
    M(id, id, plain) M(serverId, serverId, plain)                                 \
    M(sendingTimestamp, sendingTimestamp, plain) M(status, status, plain)         \
    M(docType, docType, plain) M(docDate, docDate, plain)                         \
    M(docPref, docPref, plain) M(docNum, docNum, plain)                           \
    M(techlist, techId, plain) M(material, materialId, plain)                     \
    M(dicmount, dicmountId, plain) M(pStore, pStoreId, plain)                     \
    M(hStore, hStoreId, plain) M(hCell, hCellId, plain)                           \
    M(pStoperIn, pStoperInId, plain) M(pStoperOut, pStoperOutId, plain)           \
    M(hStoperIn, hStoperInId, plain) M(jurperson, jurpersonId, plain)             \
    M(zsk, zskId, plain) M(transport, transportId, plain)                         \
    M(transportInputType, transportInputType, plain)                              \
    M(trailer, trailerId, plain) M(trailerInputType, trailerInputType, plain)     \
    M(driver, driverId, plain) M(driverInputType, driverInputType, plain)         \
    M(driverLocal, driverLocalId, plain) M(brutto, brutto, plain)                 \
    M(bruttoInputType, bruttoInputType, plain) M(tara, tara, plain)               \
    M(taraInputType, taraInputType, plain) M(taraJrn, taraId, plain)              \
    M(taraJrnLocal, taraLocalId, plain) M(netto, netto, plain)                    \
    M(bruttoDate, bruttoDate, plain) M(taraDate, taraDate, plain)                 \
    M(techoper, techoperId, plain) M(party, partyId, plain)                       \
    M(partyLocal, partyLocalId, plain) M(workShift, wshiftId, plain)              \
    M(userId, userId, plain) M(prodOrderId, prodOrderId, plain)                   \
    M(prodOrderInId, prodOrderInId, plain) M(dreestrLocalId, dreestrLocalId, plain) \
    M(ireestrLocalId, ireestrLocalId, plain) M(error, error, plain)               \
    M(lockDate, lockDate, plain) M(signDel, signDel, plain)                       \
    M(switchToBox, switchToBox, plain) M(weightComment, weightComment, plain)     \
    M(chUserWeightCommentId, chUserWeightCommentId, plain)                        \
    M(createTimestamp, createTimestamp, stamped)                                  \
    M(changeTimestamp, changeTimestamp, stamped)

// clang-format on

VM_DOCUMENT_MAPPING(ProdOrderModel, DocProdOrderData, VM_PROD_ORDER_MAP)
VM_DOCUMENT_MAPPING(ProdOrderMaterialModel, CollsProdOrderMaterial, VM_PROD_ORDER_MATERIAL_MAP)

using docq::Stamp;

// The two kinds share the docq templates but not their rules: a receipt follows those of weighed
// documents, a box those of parts. In the maps the row field comes first, so M(techlist, techId,
// plain) carries the row's techlist to the model's techId.
VM_DOCUMENT_KIND(ProdIncomes, docq::WeighedDocumentRules, DocNewProdIncome, ProdIncomeModel,
                 IDocumentType::prodIncome, VM_PROD_INCOME_MAP)

VM_DOCUMENT_KIND(ProdincomeBoxes, docq::PartRules, DocProdincomeBoxes, ProdincomeBoxModel,
                 IDocumentType::prodincomeBox, VM_LOAD_BOX_MAP)

QList<qint64> idsOf(const QList<ProdincomeBoxModel> &boxes)
{
    QList<qint64> ids;
    for (const auto &box : boxes)
        ids.append(box.id);
    return ids;
}

} // namespace

// A new receipt is not queued: it reaches the queue through a sent save.
qint64 ProdIncomeDao::addDocProdIncome(const ProdIncomeModel &model) const
{
    return docq::insert<ProdIncomes>(m_dao, model);
}

void ProdIncomeDao::updateDocProdIncome(const ProdIncomeModel &model, bool send, UpdateOnlyOptions options) const
{
    // One transaction holds the receipt, its queue entry and the box weights together. It opens
    // inside an outer one when removeDocProdIncomeList marks a receipt through this method.
    db::Transaction tx(m_dao.connection());
    const auto updated = docq::update<ProdIncomes>(m_dao, model);
    // The decisions below read the model that the update returns, not the argument.
    const ProdIncomeModel &saved = updated.model;
    // Only a receipt in work or closed goes further.
    if (!options.updateOnly && (saved.status == DocStatuses::inWork || saved.status == DocStatuses::closed)) {
        if (send) {
            // The receipt goes out under its own saved status, unlike a box, which is queued as
            // closed. Closing it also takes up its waiting boxes again; a receipt still in work
            // leaves them as they are.
            docq::queueOrRecordUpdate<ProdIncomes>(m_dao, updated, saved.status);
            if (saved.status == DocStatuses::closed)
                docq::requeueWaiting(m_dao, idsOf(m_dao.getDocProdincomeBoxListFromReis(saved.id)),
                                     ProdincomeBoxes::kKind);
        }
        // This runs even when send is false, so a plain save of a receipt in work also refreshes
        // its boxes. A net weight that is null, zero or negative leaves the box weights untouched.
        if (saved.netto && *saved.netto > 0) {
            const QList<ProdincomeBoxModel> boxes = m_dao.getDocProdincomeBoxListFromReis(saved.id);
            if (!boxes.isEmpty())
                m_dao._updateProdincomeBoxCulcWeight(boxes, *saved.netto);
        }
    }
    tx.commit();
}

void ProdIncomeDao::addDocProdIncomeList(const QList<ProdIncomeModel> &models) const
{
    docq::downloadInsert<ProdIncomes>(m_dao, models);
}

void ProdIncomeDao::updateDocProdIncomeList(const QList<ProdIncomeModel> &models) const
{
    docq::downloadReplace<ProdIncomes>(m_dao, models);
}

// A receipt deleted outright takes its boxes along, spreading no weight:
// those the server knows are marked deleted with delete records of their own
// unless fromBaseBox.
void ProdIncomeDao::removeDocProdIncomeList(const std::optional<QList<qint64>> &ids,
                                            RemoveWithBoxesOptions options) const
{
    // Receipts and boxes go in one transaction, so a failure among the boxes cannot leave their
    // receipts already removed.
    db::Transaction tx(m_dao.connection());
    QList<qint64> boxIds;
    // Marking goes through the save with updateOnly, which keeps it from queueing the receipt or
    // spreading its weight. Box ids are only gathered during the walk and are removed after it, in
    // one call.
    docq::removeDocuments<ProdIncomes>(
        m_dao, ids,
        {.fromBase = options.fromBase,
         .markDeleted = [this](const ProdIncomeModel &m) { updateDocProdIncome(m, false, {.updateOnly = true}); },
         .handled = [&](const ProdIncomeModel &m, bool deleted) {
             // A receipt that is merely marked keeps its boxes. The lookup goes by parent_local_id
             // and so does not depend on the receipt's own row.
             if (deleted)
                 boxIds += idsOf(m_dao.getDocProdincomeBoxListFromReis(m.id));
         }});
    // The box removal runs only for a call that names ids. If none of those receipts was deleted,
    // boxIds is passed as an empty list, which is not the same as passing no list.
    if (ids)
        m_dao._removeDocProdincomeBoxList(boxIds, options.fromBaseBox, true);
    tx.commit();
}

std::optional<ProdIncomeModel> ProdIncomeDao::getDocProdIncome(qint64 id) const
{
    return docq::readById<ProdIncomes>(m_dao, id);
}

QList<ProdIncomeModel> ProdIncomeDao::getDocProdIncomeList() const { return docq::readList<ProdIncomes>(m_dao); }

// Receipts whose posting record is missing, withdrawn, or failed unsent;
// oldest first.
QList<ProdIncomeModel> ProdIncomeDao::getDocProdIncomeWrongIntroduceList() const
{
    // The type test (3 is the kind of receipts) stands in the ON clause so that a receipt without
    // a posting record survives the join with i.id null. For direction 1, a record with neither a
    // sending timestamp nor an error is still waiting and is not listed; once it has an error and
    // no timestamp, it is.
    return docq::readRaw<ProdIncomes>(
        m_dao, "SELECT doc.* FROM doc_new_prod_income doc LEFT JOIN doc_mod_introduce i ON doc.id = i.doc_local_id AND "
               "i.doc_type = 3 WHERE i.introduce_direction = 0 OR (i.introduce_direction = 1 AND i.sending_timestamp "
               "IS NULL AND i.error IS NOT NULL) OR i.id IS NULL ORDER BY create_timestamp ");
}

QList<ProdIncomeModel> ProdIncomeDao::getDocProdIncomeListFromIreestr(std::optional<qint64> ireestrLocalId) const
{
    return docq::readFromIreestr<ProdIncomes>(m_dao, ireestrLocalId);
}

QList<ProdIncomeModel> ProdIncomeDao::getDocProdIncomeListFromDreestrAsMod(qint64 dreestrLocalId) const
{
    return docq::readFromDreestrAsMod<ProdIncomes>(
        m_dao, dreestrLocalId, [this](qint64 id) { return m_dao.getModProdIncomeSetDreestrFromDoc(id); });
}

// ---- Boxes

void ProdincomeBoxDao::respread(qint64 prodIncomeLocalId) const
{
    // The receipt is read afresh, so the weight used is the stored one. A missing receipt or a
    // null net weight changes nothing, while a net weight of 0 is passed on, unlike in the
    // receipt's own save.
    const std::optional<ProdIncomeModel> receipt = m_dao.getDocProdIncome(prodIncomeLocalId);
    if (receipt && receipt->netto)
        m_dao._updateProdincomeBoxCulcWeight(getDocProdincomeBoxListFromReis(prodIncomeLocalId), *receipt->netto);
}

qint64 ProdincomeBoxDao::addDocProdincomeBox(const ProdincomeBoxModel &model) const
{
    // The spread comes after the insert within the same transaction, so the new box is among those
    // read. With a net weight of 900 and two boxes stored, a third one makes the 900 go over
    // three.
    return docq::addPart<ProdincomeBoxes>(m_dao, model, [this](qint64 receipt) { respread(receipt); });
}

void ProdincomeBoxDao::updateDocProdincomeBox(const ProdincomeBoxModel &model, bool send,
                                              PartSaveOptions options) const
{
    // The recalculate option counts only for a sent save without updateOnly; with send false the
    // box is stored and its neighbours keep their weights.
    docq::updatePart<ProdincomeBoxes>(m_dao, model, send, options.recalculate, options.updateOnly,
                                      [this](qint64 receipt) { respread(receipt); });
}

void ProdincomeBoxDao::addDocProdincomeBoxList(const QList<ProdincomeBoxModel> &models) const
{
    docq::downloadInsert<ProdincomeBoxes>(m_dao, models);
}

void ProdincomeBoxDao::updateDocProdincomeBoxList(const QList<ProdincomeBoxModel> &models, bool recalculate) const
{
    // The stored boxes are read while the arguments are built, before any row is replaced; read
    // later, they would already hold the new weights and no change would show. Only weight is
    // compared: a box going from 300 to 320 has its receipt spread again, one with just a new
    // percent does not. Without recalculate the read is spared.
    docq::replaceParts<ProdincomeBoxes>(
        m_dao, models, recalculate ? getDocProdincomeBoxList() : QList<ProdincomeBoxModel>{}, recalculate,
        [](const ProdincomeBoxModel &a, const ProdincomeBoxModel &b) { return a.weight == b.weight; },
        [this](qint64 receipt) { respread(receipt); });
}

void ProdincomeBoxDao::removeDocProdincomeBoxList(const std::optional<QList<qint64>> &ids,
                                                  RemoveOptions options) const
{
    _removeDocProdincomeBoxList(ids, options.fromBase, false);
}

// A box the user removes outright with a weight leaves its receipt's net
// weight to the remaining boxes.
void ProdincomeBoxDao::_removeDocProdincomeBoxList(const std::optional<QList<qint64>> &ids, bool fromBase,
                                                   bool isParentDelete) const
{
    // As with receipts, marking uses updateOnly, so it neither queues the box nor spreads weight.
    docq::removeParts<ProdincomeBoxes>(
        m_dao, ids, fromBase, isParentDelete,
        [this](const ProdincomeBoxModel &m) { updateDocProdincomeBox(m, false, {.updateOnly = true}); },
        [this, isParentDelete](const ProdincomeBoxModel &m, bool deleted) {
            // A null weight counts as 0 and causes no spread. If a box of 250 is deleted from a
            // receipt of 1000, the whole 1000 goes over the boxes left. This relies on the
            // uncollected form of removal, where the row is gone before the spread reads the
            // boxes.
            if (!isParentDelete && deleted && m.weight.value_or(0) > 0)
                respread(m.parentLocalId);
        });
}

std::optional<ProdincomeBoxModel> ProdincomeBoxDao::getDocProdincomeBox(qint64 id) const
{
    return docq::readById<ProdincomeBoxes>(m_dao, id);
}

QList<ProdincomeBoxModel> ProdincomeBoxDao::getDocProdincomeBoxList() const
{
    return docq::readList<ProdincomeBoxes>(m_dao);
}

QList<ProdincomeBoxModel> ProdincomeBoxDao::getDocProdincomeBoxListFromReis(qint64 prodIncomeLocalId) const
{
    // No order is asked for, so callers cannot rely on one.
    return docq::readList<ProdincomeBoxes>(m_dao, "WHERE parent_local_id = ?", {prodIncomeLocalId});
}

// ---- Production orders: keyed by the server's ids, replaced wholesale.

namespace {

// Rows are inserted, not replaced, so the table has to be cleared first for a full renewal;
// otherwise withdrawn orders would stay. The commit comes only after the last row.
template <class Table, class Model>
void insertAll(const Dao &dao, const QList<Model> &models)
{
    db::SqliteConnection &conn = dao.connection();
    db::Transaction tx(conn);
    for (const Model &model : models)
        db::insert(conn, toRow(model));
    tx.commit();
}

template <class Table>
auto readAll(const Dao &dao)
{
    const auto rows = db::select<Table>(dao.connection());
    // The element type is taken from toModel without evaluating rows.front(), so an empty table is
    // no problem and gives an empty list.
    QList<decltype(toModel(rows.front()))> models;
    for (const auto &row : rows)
        models.append(toModel(row));
    return models;
}

} // namespace

QList<ProdOrderModel> ProdOrderDao::getProdOrders() const { return readAll<DocProdOrder>(m_dao); }

void ProdOrderDao::addProdOrders(const QList<ProdOrderModel> &models) const
{
    insertAll<DocProdOrder>(m_dao, models);
}

// No condition is given, so this clears the whole table.
void ProdOrderDao::removeProdOrderList() const { db::deleteWhere<DocProdOrder>(m_dao.connection()); }

// A stored direction other than 0 and 1 fails the whole read.
QList<ProdOrderMaterialModel> ProdOrderDao::getProdOrderMaterials() const
{
    return readAll<CollsProdOrderMaterials>(m_dao);
}

void ProdOrderDao::addProdOrderMaterials(const QList<ProdOrderMaterialModel> &models) const
{
    insertAll<CollsProdOrderMaterials>(m_dao, models);
}

void ProdOrderDao::removeProdOrderMaterialList() const
{
    db::deleteWhere<CollsProdOrderMaterials>(m_dao.connection());
}

} // namespace vm
