#include "data/source/local/sqlite/dao/registry_link_dao.h"

#include "data/source/local/sqlite/dao/dao_core.h"
#include "data/source/local/sqlite/dao/row_model_mapping.h"

namespace vm {

namespace {

// The movement and receipt links share one shape; the traits name what
// differs: the table, the model, the queue kind and the document table.
struct InmoveLink {
    using Table = DocModInmoveSetDreestr;
    using Model = ModInmoveSetDreestrModel;
    static constexpr IDocumentType kKind = IDocumentType::modInmoveSetDreestr;
    static constexpr const char *kSetDocumentRegistry =
        "UPDATE doc_new_inmove SET dreestr_local_id = ?, change_timestamp = ? WHERE id = ?";
};

struct ProdIncomeLink {
    using Table = DocModProdIncomeSetDreestr;
    using Model = ModProdIncomeSetDreestrModel;
    static constexpr IDocumentType kKind = IDocumentType::modProdIncomeSetDreestr;
    static constexpr const char *kSetDocumentRegistry =
        "UPDATE doc_new_prod_income SET dreestr_local_id = ?, change_timestamp = ? WHERE id = ?";
};

db::DbValue optionalValue(const std::optional<qint64> &v) { return v ? db::DbValue(*v) : db::DbValue(); }

VM_ROW_MODEL_MAPPING(ModInmoveSetDreestrModel, DocModInmoveSetDreestrData, VM_COLUMNS_DOC_MOD_INMOVE_SET_DREESTR)
VM_ROW_MODEL_MAPPING(ModProdIncomeSetDreestrModel, DocModProdIncomeSetDreestrData,
                     VM_COLUMNS_DOC_MOD_PROD_INCOME_SET_DREESTR)
VM_ROW_MODEL_MAPPING(HreestrReisModDreestrModel, DocModHreestrreisSetDreestrData,
                     VM_COLUMNS_DOC_MOD_HREESTRREIS_SET_DREESTR)

template <typename Row>
QList<qint64> idsOf(const std::vector<Row> &rows)
{
    QList<qint64> ids;
    for (const Row &r : rows)
        ids.append(r.id);
    return ids;
}

template <typename L>
qint64 addDocumentLink(const DaoCore &core, const SendingQueueDao &queues, const typename L::Model &model)
{
    using Table = typename L::Table;
    db::SqliteConnection &conn = core.connection();
    db::Transaction tx(conn);
    const auto older = db::select<Table>(conn, "WHERE doc_local_id = ?", {model.docLocalId});
    if (!older.empty())
        core.deleteByIds<Table>(idsOf(older));
    const qint64 id = db::insert(conn, Table::Companion::insert({
                                           .docLocalId = model.docLocalId,
                                           .dreestrLocalId = model.dreestrLocalId,
                                           .createTimestamp = core.now(),
                                           .error = model.error,
                                       }));
    queues._addToSendShortQueue(id, DocStatuses::closed, L::kKind);
    // The document shows its new registry at once, before the server has
    // confirmed the link; an empty registry detaches it. The document itself
    // is not queued, but it is a local write like any other: its change time
    // moves on, so that a download older than the link cannot replace it.
    conn.exec(L::kSetDocumentRegistry,
              {optionalValue(model.dreestrLocalId), db::DbValue(core.now()), model.docLocalId});
    tx.commit();
    return id;
}

template <typename L>
std::optional<typename L::Model> linkWhere(const DaoCore &core, const char *where, qint64 value)
{
    const auto row = db::selectOne<typename L::Table>(core.connection(), where, {value});
    return row ? std::optional(toModel(*row)) : std::nullopt;
}

template <typename L>
QList<typename L::Model> linksWhere(const DaoCore &core, std::string_view where = {},
                                    std::initializer_list<db::DbValue> values = {})
{
    QList<typename L::Model> out;
    for (const auto &r : db::select<typename L::Table>(core.connection(), where, values))
        out.append(toModel(r));
    return out;
}

template <typename L>
void updateDocumentLink(const DaoCore &core, const typename L::Model &m)
{
    db::replace(core.connection(), toRow(m));
}

} // namespace

qint64 RegistryLinkDao::addModInmoveSetDreestr(const ModInmoveSetDreestrModel &model) const
{
    return addDocumentLink<InmoveLink>(m_core, m_queues, model);
}

std::optional<ModInmoveSetDreestrModel> RegistryLinkDao::getModInmoveSetDreestr(qint64 id) const
{
    return linkWhere<InmoveLink>(m_core, "WHERE id = ? LIMIT 1", id);
}

std::optional<ModInmoveSetDreestrModel> RegistryLinkDao::getModInmoveSetDreestrFromDoc(qint64 inmoveLocalId) const
{
    return linkWhere<InmoveLink>(m_core, "WHERE doc_local_id = ? LIMIT 1", inmoveLocalId);
}

QList<ModInmoveSetDreestrModel> RegistryLinkDao::getModInmoveSetDreestrList() const
{
    return linksWhere<InmoveLink>(m_core);
}

QList<ModInmoveSetDreestrModel> RegistryLinkDao::getModInmoveSetDreestrListFromDreestr(qint64 dreestrLocalId) const
{
    return linksWhere<InmoveLink>(m_core, "WHERE dreestr_local_id = ?", {dreestrLocalId});
}

void RegistryLinkDao::updateModInmoveSetDreestr(const ModInmoveSetDreestrModel &model) const
{
    updateDocumentLink<InmoveLink>(m_core, model);
}

void RegistryLinkDao::removeModInmoveSetDreestrList(const QList<qint64> &ids) const
{
    m_core.deleteByIds<DocModInmoveSetDreestr>(ids);
}

qint64 RegistryLinkDao::addModProdIncomeSetDreestr(const ModProdIncomeSetDreestrModel &model) const
{
    return addDocumentLink<ProdIncomeLink>(m_core, m_queues, model);
}

std::optional<ModProdIncomeSetDreestrModel> RegistryLinkDao::getModProdIncomeSetDreestr(qint64 id) const
{
    return linkWhere<ProdIncomeLink>(m_core, "WHERE id = ? LIMIT 1", id);
}

std::optional<ModProdIncomeSetDreestrModel>
RegistryLinkDao::getModProdIncomeSetDreestrFromDoc(qint64 prodIncomeLocalId) const
{
    return linkWhere<ProdIncomeLink>(m_core, "WHERE doc_local_id = ? LIMIT 1", prodIncomeLocalId);
}

QList<ModProdIncomeSetDreestrModel> RegistryLinkDao::getModProdIncomeSetDreestrList() const
{
    return linksWhere<ProdIncomeLink>(m_core);
}

QList<ModProdIncomeSetDreestrModel>
RegistryLinkDao::getModProdIncomeSetDreestrListFromDreestr(qint64 dreestrLocalId) const
{
    return linksWhere<ProdIncomeLink>(m_core, "WHERE dreestr_local_id = ?", {dreestrLocalId});
}

void RegistryLinkDao::updateModProdIncomeSetDreestr(const ModProdIncomeSetDreestrModel &model) const
{
    updateDocumentLink<ProdIncomeLink>(m_core, model);
}

void RegistryLinkDao::removeModProdIncomeSetDreestrList(const QList<qint64> &ids) const
{
    m_core.deleteByIds<DocModProdIncomeSetDreestr>(ids);
}

qint64 RegistryLinkDao::addModHreestrReisModDreestr(const HreestrReisModDreestrModel &model) const
{
    db::SqliteConnection &conn = m_core.connection();
    db::Transaction tx(conn);
    // A record without a trip replaces nothing: -1 names no row.
    const auto older = db::select<DocModHreestrreisSetDreestr>(conn, "WHERE hreestr_reis_local_id = ?",
                                                               {model.hreestrReisLocalId.value_or(-1)});
    if (!older.empty())
        removeModHreestrReisModDreestrList(idsOf(older));
    const qint64 id = db::insert(conn, DocModHreestrreisSetDreestrCompanion::insert({
                                           .hreestrReisId = model.hreestrReisId,
                                           .hreestrReisLocalId = model.hreestrReisLocalId,
                                           .dreestrId = model.dreestrId,
                                           .dreestrLocalId = model.dreestrLocalId,
                                           .timestamp = m_core.now(),
                                           .error = model.error,
                                       }));
    m_queues._addToSendShortQueue(id, DocStatuses::closed, IDocumentType::hreestrReisModDreestr);
    tx.commit();
    return id;
}

std::optional<HreestrReisModDreestrModel> RegistryLinkDao::getModHreestrReisModDreestr(qint64 id) const
{
    const auto row = db::selectOne<DocModHreestrreisSetDreestr>(m_core.connection(), "WHERE id = ? LIMIT 1", {id});
    return row ? std::optional(toModel(*row)) : std::nullopt;
}

std::optional<DocModHreestrreisSetDreestrData>
RegistryLinkDao::_getModHreestrReisModDreestrLast(qint64 hreestrReisLocalId) const
{
    const auto rows = db::select<DocModHreestrreisSetDreestr>(
        m_core.connection(), "WHERE hreestr_reis_local_id = ? ORDER BY id", {hreestrReisLocalId});
    if (rows.empty())
        return std::nullopt;
    return rows.back();
}

std::optional<HreestrReisModDreestrModel>
RegistryLinkDao::getModHreestrReisModDreestrFromPpu(qint64 hreestrReisLocalId) const
{
    const auto row = _getModHreestrReisModDreestrLast(hreestrReisLocalId);
    return row ? std::optional(toModel(*row)) : std::nullopt;
}

QList<HreestrReisModDreestrModel> RegistryLinkDao::getModHreestrReisModDreestrList() const
{
    QList<HreestrReisModDreestrModel> out;
    for (const auto &r : db::select<DocModHreestrreisSetDreestr>(m_core.connection()))
        out.append(toModel(r));
    return out;
}

QList<HreestrReisModDreestrModel>
RegistryLinkDao::getModHreestrReisModDreestrListFromDreestr(qint64 dreestrLocalId) const
{
    QList<HreestrReisModDreestrModel> out;
    for (const auto &r :
         db::select<DocModHreestrreisSetDreestr>(m_core.connection(), "WHERE dreestr_local_id = ?", {dreestrLocalId}))
        out.append(toModel(r));
    return out;
}

void RegistryLinkDao::updateModHreestrReisModDreestr(const HreestrReisModDreestrModel &model) const
{
    // Every change of a trip's link restamps it.
    DocModHreestrreisSetDreestrData row = toRow(model);
    row.timestamp = m_core.now();
    db::replace(m_core.connection(), row);
}

void RegistryLinkDao::removeModHreestrReisModDreestrList(const QList<qint64> &ids) const
{
    m_core.deleteByIds<DocModHreestrreisSetDreestr>(ids);
}

} // namespace vm
