#include "data/source/local/sqlite/dao/sending_queue_dao.h"

#include "data/source/local/sqlite/dao/dao_core.h"
#include "data/source/local/sqlite/tables/sys_sending_queue.h"

#include <span>
#include <string>
#include <vector>

namespace vm {

namespace {

template <typename T>
void insertEntry(const DaoCore &core, IDocumentType kind, qint64 localId)
{
    db::insert(core.connection(), T::Companion::insert({
                                      .docType = qint64(kind.value()),
                                      .docLocalId = localId,
                                      .createTimestamp = core.now(),
                                  }));
}

// Deletes the first entry of the object the database returns, if any.
template <typename T>
void removeOneEntry(const DaoCore &core, IDocumentType kind, qint64 localId)
{
    const auto row = db::selectOne<T>(core.connection(), "WHERE doc_type = ? AND doc_local_id = ? LIMIT 1",
                                      {qint64(kind.value()), localId});
    if (row)
        core.deleteByIds<T>({row->id});
}

template <typename T>
QList<SendingQueueElementModel> readQueue(const DaoCore &core)
{
    db::SqliteConnection &conn = core.connection();
    auto rows = db::select<T>(conn, "ORDER BY id");
    QList<qint64> unknown;
    for (const auto &r : rows) {
        if (!IDocumentType::isMember(r.docType))
            unknown.append(r.id);
    }
    // This build cannot send an entry of a kind it does not know (one left by
    // a newer build); dropping it keeps the sender from failing on it on
    // every run.
    if (!unknown.isEmpty()) {
        core.deleteByIds<T>(unknown);
        rows = db::select<T>(conn, "ORDER BY id");
    }
    QList<SendingQueueElementModel> out;
    out.reserve(qsizetype(rows.size()));
    for (const auto &r : rows)
        out.append({.id = r.id, .docType = IDocumentType::fromIndex(r.docType), .docId = r.docLocalId});
    return out;
}

// The table of each document kind the downloads merge, and the columns by
// which documents of other kinds point to one of its rows.
struct Dependent {
    IDocumentType kind;
    const char *table;
    const char *column;
};
struct DocumentTable {
    IDocumentType kind;
    const char *table;
    std::vector<Dependent> dependents;
};

const std::vector<DocumentTable> &documentTables()
{
    using T = IDocumentType;
    static const std::vector<DocumentTable> tables = {
        {T::outcomeTask, "doc_outcome_task", {{T::outcome, "doc_new_outcome", "task_local_id"}}},
        {T::outcome, "doc_new_outcome", {{T::outcome, "doc_new_outcome", "overload_local_id"}}},
        {T::prodIncome,
         "doc_new_prod_income",
         {{T::prodincomeBox, "doc_prodincome_boxes", "parent_local_id"},
          {T::outcome, "doc_new_outcome", "prod_income_local_id"}}},
        {T::prodincomeBox, "doc_prodincome_boxes", {}},
        {T::inmove, "doc_new_inmove", {{T::inmoveBox, "doc_inmove_boxes", "parent_local_id"}}},
        {T::inmoveBox, "doc_inmove_boxes", {}},
        {T::tara,
         "doc_new_tara_weight_jurn",
         {{T::outcome, "doc_new_outcome", "tara_jrn_local"},
          {T::prodIncome, "doc_new_prod_income", "tara_jrn_local"},
          {T::inmove, "doc_new_inmove", "tara_jrn_local"},
          {T::hreestrReis, "doc_new_hreestr_reis", "tara_local_id"}}},
        {T::hreestr, "doc_new_hreestr", {{T::hreestrReis, "doc_new_hreestr_reis", "pid_local"}}},
        {T::ireestr,
         "doc_ireestr",
         {{T::prodIncome, "doc_new_prod_income", "ireestr_local_id"},
          {T::inmove, "doc_new_inmove", "ireestr_local_id"}}},
        {T::dreestr,
         "doc_new_dreestr",
         {{T::prodIncome, "doc_new_prod_income", "dreestr_local_id"},
          {T::inmove, "doc_new_inmove", "dreestr_local_id"},
          {T::hreestrReis, "doc_new_hreestr_reis", "dreestr_local_id"}}},
        {T::hreestrReis,
         "doc_new_hreestr_reis",
         {{T::hreestrTicket, "doc_new_hreestr_ticket", "pid_local"},
          {T::hreestrConGroup, "doc_hreestr_con_groups", "parent_local_id"},
          {T::hreestrBox, "doc_hreestr_boxes", "parent_local_id"}}},
        {T::hreestrTicket, "doc_new_hreestr_ticket", {}},
        {T::hreestrConGroup, "doc_hreestr_con_groups", {}},
        {T::hreestrBox, "doc_hreestr_boxes", {}},
    };
    return tables;
}

const DocumentTable &documentTable(IDocumentType kind)
{
    for (const DocumentTable &t : documentTables()) {
        if (t.kind == kind)
            return t;
    }
    throw std::logic_error("no document table of kind " + std::to_string(kind.value()));
}

// A SELECT of the local ids of one kind with unsent changes; its four
// parameters are the kind's code.
constexpr const char *kUnsentOfKind = "SELECT doc_local_id FROM doc_mod_doc_update WHERE doc_type = ? "
                                      "UNION SELECT doc_local_id FROM doc_mod_doc_delete WHERE doc_type = ? "
                                      "AND doc_local_id IS NOT NULL "
                                      "UNION SELECT doc_local_id FROM sys_sending_queue WHERE doc_type = ? "
                                      "UNION SELECT doc_local_id FROM sys_sending_short_queue WHERE doc_type = ?";

void bindKind(std::vector<db::DbValue> &values, IDocumentType kind)
{
    for (int i = 0; i < 4; ++i)
        values.emplace_back(qint64(kind.value()));
}

// A SELECT of the ids of a kind's rows that must stay through a hard
// download, with its parameters.
std::string keptSelect(const DocumentTable &table, std::vector<db::DbValue> &values)
{
    std::string sql = kUnsentOfKind;
    bindKind(values, table.kind);
    for (const Dependent &d : table.dependents) {
        sql += std::string(" UNION SELECT ") + d.column + " FROM " + d.table + " WHERE " + d.column
               + " IS NOT NULL AND (server_id IS NULL OR id IN (" + kUnsentOfKind + "))";
        bindKind(values, d.kind);
    }
    return sql;
}

QList<qint64> idsOf(db::SqliteConnection &conn, const std::string &sql, const std::vector<db::DbValue> &values)
{
    QList<qint64> ids;
    db::Query q = conn.query(sql, std::span<const db::DbValue>(values));
    while (q.next()) {
        if (!q.isNull(0))
            ids.append(q.int64(0));
    }
    return ids;
}

} // namespace

QList<qint64> SendingQueueDao::getDocumentsWithUnsentChanges(IDocumentType docType) const
{
    std::vector<db::DbValue> values;
    bindKind(values, docType);
    return idsOf(m_core.connection(), kUnsentOfKind, values);
}

QList<qint64> SendingQueueDao::removeServerKnownKeepingUnsent(IDocumentType docType) const
{
    const DocumentTable &table = documentTable(docType);
    db::SqliteConnection &conn = m_core.connection();
    std::vector<db::DbValue> values;
    const std::string kept = keptSelect(table, values);
    db::Transaction tx(conn);
    const QList<qint64> keptIds = idsOf(
        conn, std::string("SELECT id FROM ") + table.table + " WHERE server_id IS NOT NULL AND id IN (" + kept + ")",
        values);
    conn.exec(std::string("DELETE FROM ") + table.table + " WHERE server_id IS NOT NULL AND id NOT IN (" + kept + ")",
              std::span<const db::DbValue>(values));
    tx.commit();
    return keptIds;
}

void SendingQueueDao::assignServerId(IDocumentType docType, qint64 localId, qint64 serverId) const
{
    const DocumentTable &table = documentTable(docType);
    const std::vector<db::DbValue> values{serverId, localId};
    m_core.connection().exec(std::string("UPDATE ") + table.table + " SET server_id = ? WHERE id = ? AND server_id IS NULL",
                             std::span<const db::DbValue>(values));
}

void SendingQueueDao::_addToSendShortQueue(qint64 localId, DocStatuses status, IDocumentType kind) const
{
    if (status != DocStatuses::closed)
        return;
    db::Transaction tx(m_core.connection());
    removeOneEntry<SysSendingShortQueue>(m_core, kind, localId);
    removeOneEntry<SysSendingQueue>(m_core, kind, localId);
    insertEntry<SysSendingShortQueue>(m_core, kind, localId);
    tx.commit();
}

void SendingQueueDao::_cleanAddToSendShortQueue(qint64 localId) const
{
    insertEntry<SysSendingShortQueue>(m_core, IDocumentType::modIntroduce, localId);
}

void SendingQueueDao::addSendingShortQueueElement(const SendingQueueElementModel &element) const
{
    insertEntry<SysSendingShortQueue>(m_core, element.docType, element.docId);
}

void SendingQueueDao::addSendingQueueElement(const SendingQueueElementModel &element) const
{
    insertEntry<SysSendingQueue>(m_core, element.docType, element.docId);
}

QList<SendingQueueElementModel> SendingQueueDao::getSendingShortQueue() const
{
    return readQueue<SysSendingShortQueue>(m_core);
}

QList<SendingQueueElementModel> SendingQueueDao::getSendingQueue() const { return readQueue<SysSendingQueue>(m_core); }

void SendingQueueDao::removeSendingShortQueueElementList(const QList<qint64> &ids) const
{
    m_core.deleteByIds<SysSendingShortQueue>(ids);
}

void SendingQueueDao::removeSendingQueueElementList(const QList<qint64> &ids) const
{
    m_core.deleteByIds<SysSendingQueue>(ids);
}

} // namespace vm
