#include "data/source/local/sqlite/dao/registry_link_dao.h"

#include "data/source/local/sqlite/dao/dao_core.h"
#include "data/source/local/sqlite/dao/row_model_mapping.h"
#include "domain/repository/documents/document_members.h"

namespace vm {

namespace {

VM_ROW_MODEL_MAPPING(ModInmoveSetDreestrModel, DocModInmoveSetDreestrData, VM_COLUMNS_DOC_MOD_INMOVE_SET_DREESTR)
VM_ROW_MODEL_MAPPING(ModProdIncomeSetDreestrModel, DocModProdIncomeSetDreestrData,
                     VM_COLUMNS_DOC_MOD_PROD_INCOME_SET_DREESTR)
VM_ROW_MODEL_MAPPING(HreestrReisModDreestrModel, DocModHreestrreisSetDreestrData,
                     VM_COLUMNS_DOC_MOD_HREESTRREIS_SET_DREESTR)

db::DbValue optionalValue(const std::optional<qint64> &v) { return v ? db::DbValue(*v) : db::DbValue(); }

// What tells the three kinds of link apart. A movement or receipt link names
// its document in doc_local_id and writes the registry into the document; a
// trip link names its trip in hreestr_reis_local_id, carries the server ids
// too, leaves the trip row alone and is stamped again by every update.
template <class Table_, class Model_>
struct DocumentLink {
    using Table = Table_;
    using Model = Model_;
    static constexpr const char *kOfDocument = "WHERE doc_local_id = ?";
    static constexpr const char *kFirstOfDocument = "WHERE doc_local_id = ? LIMIT 1";
    static qint64 documentOf(const Model &m) { return m.docLocalId; }
    static typename Table::Companion newRow(const Model &m, const DateTime &now)
    {
        return Table::Companion::insert(
            {.docLocalId = m.docLocalId, .dreestrLocalId = m.dreestrLocalId, .createTimestamp = now, .error = m.error});
    }
    static void stamp(typename Table::Row &, const DateTime &) {}
};

struct InmoveLink : DocumentLink<DocModInmoveSetDreestr, ModInmoveSetDreestrModel> {
    static constexpr IDocumentType kKind = IDocumentType::modInmoveSetDreestr;
    static constexpr IDocumentType kDocumentKind = IDocumentType::inmove;
    static constexpr const char *kDocumentTable = "doc_new_inmove";
    static constexpr const char *kSetDocumentRegistry =
        "UPDATE doc_new_inmove SET dreestr_local_id = ?, change_timestamp = ? WHERE id = ?";
};

struct ProdIncomeLink : DocumentLink<DocModProdIncomeSetDreestr, ModProdIncomeSetDreestrModel> {
    static constexpr IDocumentType kKind = IDocumentType::modProdIncomeSetDreestr;
    static constexpr IDocumentType kDocumentKind = IDocumentType::prodIncome;
    static constexpr const char *kDocumentTable = "doc_new_prod_income";
    static constexpr const char *kSetDocumentRegistry =
        "UPDATE doc_new_prod_income SET dreestr_local_id = ?, change_timestamp = ? WHERE id = ?";
};

struct TripLink {
    using Table = DocModHreestrreisSetDreestr;
    using Model = HreestrReisModDreestrModel;
    static constexpr IDocumentType kKind = IDocumentType::hreestrReisModDreestr;
    static constexpr IDocumentType kDocumentKind = IDocumentType::hreestrReis;
    static constexpr const char *kDocumentTable = "doc_new_hreestr_reis";
    static constexpr const char *kSetDocumentRegistry = nullptr;
    static constexpr const char *kOfDocument = "WHERE hreestr_reis_local_id = ?";
    // A trip's link is its latest record.
    static constexpr const char *kFirstOfDocument = "WHERE hreestr_reis_local_id = ? ORDER BY id DESC LIMIT 1";
    // A record without a trip replaces nothing: -1 names no row.
    static qint64 documentOf(const Model &m) { return m.hreestrReisLocalId.value_or(-1); }
    static Table::Companion newRow(const Model &m, const DateTime &now)
    {
        return Table::Companion::insert({
            .hreestrReisId = m.hreestrReisId,
            .hreestrReisLocalId = m.hreestrReisLocalId,
            .dreestrId = m.dreestrId,
            .dreestrLocalId = m.dreestrLocalId,
            .timestamp = now,
            .error = m.error,
        });
    }
    static void stamp(Table::Row &row, const DateTime &now) { row.timestamp = now; }
};

template <class Model> struct LinkOf;
template <> struct LinkOf<ModInmoveSetDreestrModel> { using type = InmoveLink; };
template <> struct LinkOf<ModProdIncomeSetDreestrModel> { using type = ProdIncomeLink; };
template <> struct LinkOf<HreestrReisModDreestrModel> { using type = TripLink; };

// The document's older links go, the new one is stored and queued and, for
// a movement or receipt, the document shows its new registry at once, before
// the server has confirmed the link (an empty registry detaches it). The
// document itself is not queued, but it is a local write like any other: its
// change time moves on, so that a download older than the link cannot replace it.
// A link names rows a download may have removed since the page read them
// (the server no longer holding them): it is refused as a save of a gone
// document is, before anything is written.
void requirePresent(db::SqliteConnection &conn, const char *table, IDocumentType kind, qint64 id)
{
    // The table is the program's own, never outside input.
    if (db::isNull(conn.scalar(std::string("SELECT 1 FROM ") + table + " WHERE id = ?", {id})))
        throw DocumentGoneError(kind.value(), id);
}

template <typename L>
qint64 addLink(const DaoCore &core, const SendingQueueDao &queues, const typename L::Model &model)
{
    using Table = typename L::Table;
    db::SqliteConnection &conn = core.connection();
    db::Transaction tx(conn);
    if (const qint64 document = L::documentOf(model); document >= 0)
        requirePresent(conn, L::kDocumentTable, L::kDocumentKind, document);
    if (model.dreestrLocalId)
        requirePresent(conn, "doc_new_dreestr", IDocumentType::dreestr, *model.dreestrLocalId);
    const auto older = db::select<Table>(conn, L::kOfDocument, {L::documentOf(model)});
    if (!older.empty())
        core.deleteByIds<Table>(rowIds(older));
    const qint64 id = db::insert(conn, L::newRow(model, core.now()));
    queues._addToSendShortQueue(id, DocStatuses::closed, L::kKind);
    if constexpr (L::kSetDocumentRegistry != nullptr)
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
void updateLink(const DaoCore &core, const typename L::Model &m)
{
    auto row = toRow(m);
    L::stamp(row, core.now());
    db::replace(core.connection(), row);
}

} // namespace

#define VM_REGISTRY_LINK_DEFINE(unused, Kind, Model, fromDoc, docParameter)                                           \
    qint64 RegistryLinkDao::add##Kind(const Model &model) const                                                       \
    {                                                                                                                  \
        return addLink<LinkOf<Model>::type>(m_core, m_queues, model);                                                 \
    }                                                                                                                  \
    std::optional<Model> RegistryLinkDao::get##Kind(qint64 id) const                                                  \
    {                                                                                                                  \
        return linkWhere<LinkOf<Model>::type>(m_core, "WHERE id = ? LIMIT 1", id);                                    \
    }                                                                                                                  \
    std::optional<Model> RegistryLinkDao::get##Kind##fromDoc(qint64 docParameter) const                               \
    {                                                                                                                  \
        return linkWhere<LinkOf<Model>::type>(m_core, LinkOf<Model>::type::kFirstOfDocument, docParameter);          \
    }                                                                                                                  \
    QList<Model> RegistryLinkDao::get##Kind##List() const { return linksWhere<LinkOf<Model>::type>(m_core); }         \
    QList<Model> RegistryLinkDao::get##Kind##ListFromDreestr(qint64 dreestrLocalId) const                             \
    {                                                                                                                  \
        return linksWhere<LinkOf<Model>::type>(m_core, "WHERE dreestr_local_id = ?", {dreestrLocalId});               \
    }                                                                                                                  \
    void RegistryLinkDao::update##Kind(const Model &model) const { updateLink<LinkOf<Model>::type>(m_core, model); } \
    void RegistryLinkDao::remove##Kind##List(const QList<qint64> &ids) const                                          \
    {                                                                                                                  \
        m_core.deleteByIds<LinkOf<Model>::type::Table>(ids);                                                          \
    }
VM_REGISTRY_LINK_KINDS(VM_REGISTRY_LINK_DEFINE, unused)
#undef VM_REGISTRY_LINK_DEFINE

std::optional<DocModHreestrreisSetDreestrData>
RegistryLinkDao::_getModHreestrReisModDreestrLast(qint64 hreestrReisLocalId) const
{
    return db::selectOne<DocModHreestrreisSetDreestr>(m_core.connection(), TripLink::kFirstOfDocument,
                                                      {hreestrReisLocalId});
}

} // namespace vm
