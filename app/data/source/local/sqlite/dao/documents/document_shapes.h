#pragma once
// The operation shapes every document kind shares: single insert, single
// update, download insert, download replace, list removal and the reads.
// They are written once here, over a kind's rules; each kind's query file
// composes its members from them. Include from .cpp files only.
//
// A kind K gives:
//   using Table, Model;                 the table class and the domain model
//   static constexpr IDocumentType kKind;
//   static Model toModel(const Table::Row &);  static Table::Row toRow(const Model &);
//   static constexpr Stamp kInsertChange, kInsertCreate;   // single and download insert
//   static constexpr Stamp kUpdateChange, kUpdateCreate;   // single update
//   static constexpr Stamp kReplaceChange, kReplaceCreate; // download replace
//   static constexpr bool kIntroduce;   // the downloads keep introduce records
// and may give
//   static void adjustRow(Table::Row &, Write, const std::optional<Table::Row> &stored);
// for the columns one write of the kind treats its own way.
//
// Every member of the query object that writes runs inside one savepoint
// (SavepointScope below), so a failure midway leaves the row, its queue
// entries, its modification records and any weight spread as they were.

#include "data/source/local/sqlite/dao/dao.h"
#include "data/source/local/sqlite/table_ops.h"
#include "data/source/local/sqlite/tables/doc_mod_tables.h"
#include "domain/enums/doc_statuses.h"
#include "domain/model/mod/changed_fields.h"
#include "domain/repository/documents/document_members.h"

#include <QList>
#include <QSet>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vm::docq {

// Which value a write gives a timestamp column.
enum class Stamp {
    none,           // the table has no such column, or the mapping writes the model's value as is
    now,            // the current time
    nowMinus60,     // the current time less a minute
    modelOrNow,     // the model's, the current time when it has none
    model,          // the model's; a model without one fails the write
    flagged,        // update: the model's when fromChangeTimestamp and it has one, else now
    modelOrStored,  // update: the model's, else the stored row's; failing without either
};

// The write a row is built for.
enum class Write { insert, downloadInsert, update, downloadReplace };

// The timestamp rules of a kind, for each write, and whether the downloads
// keep its introduce (posting) records.
template <Stamp insertChange, Stamp insertCreate, Stamp updateChange, Stamp updateCreate, Stamp replaceChange,
          Stamp replaceCreate, bool introduce>
struct Rules {
    static constexpr Stamp kInsertChange = insertChange, kInsertCreate = insertCreate;
    static constexpr Stamp kUpdateChange = updateChange, kUpdateCreate = updateCreate;
    static constexpr Stamp kReplaceChange = replaceChange, kReplaceCreate = replaceCreate;
    static constexpr bool kIntroduce = introduce;
};

// Movements and receipts: stamped with the time of each write; the creation
// time, required by every replace, kept from the stored row when the model
// has none.
using WeighedDocumentRules =
    Rules<Stamp::now, Stamp::now, Stamp::now, Stamp::modelOrStored, Stamp::now, Stamp::model, true>;
// Shipment orders and harvest and movement registries: stamped a minute back
// when added; an update stamps now or, from the sender, keeps its time; a
// download keeps the server's.
using RegistryRules =
    Rules<Stamp::nowMinus60, Stamp::none, Stamp::flagged, Stamp::none, Stamp::modelOrNow, Stamp::none, false>;
// Boxes and container groups: an insert keeps the times the part comes
// with, a replace stamps it now and needs its creation time.
using PartRules =
    Rules<Stamp::modelOrNow, Stamp::modelOrNow, Stamp::now, Stamp::model, Stamp::now, Stamp::model, false>;
// Records without timestamps.
using UnstampedRules = Rules<Stamp::none, Stamp::none, Stamp::none, Stamp::none, Stamp::none, Stamp::none, false>;

template <class K>
using RowOf = typename K::Table::Row;
template <class K>
using ModelOf = typename K::Model;

inline std::optional<DateTime> asOptional(const std::optional<DateTime> &v) { return v; }
inline std::optional<DateTime> asOptional(const DateTime &v) { return v; }

inline DateTime stampValue(const Dao &dao, Stamp rule, const std::optional<DateTime> &modelValue,
                           const std::optional<DateTime> &storedValue, bool fromChangeTimestamp, const char *column)
{
    switch (rule) {
    case Stamp::now:
        return dao.now();
    case Stamp::nowMinus60:
        return dao.now().addSeconds(-60);
    case Stamp::modelOrNow:
        return modelValue ? *modelValue : dao.now();
    case Stamp::flagged:
        return fromChangeTimestamp && modelValue ? *modelValue : dao.now();
    case Stamp::modelOrStored:
        if (modelValue)
            return *modelValue;
        if (storedValue)
            return *storedValue;
        throw NullValueError::ofField(column);
    case Stamp::model:
    case Stamp::none:
        break;
    }
    if (!modelValue)
        throw NullValueError::ofField(column);
    return *modelValue;
}

// The row of a write: the model's columns, the timestamps by the kind's rule
// for that write, and the kind's own adjustments.
template <class K>
RowOf<K> buildRow(const Dao &dao, const ModelOf<K> &model, Write write, const std::optional<RowOf<K>> &stored = {},
                  bool fromChangeTimestamp = false)
{
    RowOf<K> row = K::toRow(model);
    const bool inserting = write == Write::insert || write == Write::downloadInsert;
    const Stamp change = inserting ? K::kInsertChange : write == Write::update ? K::kUpdateChange : K::kReplaceChange;
    const Stamp create = inserting ? K::kInsertCreate : write == Write::update ? K::kUpdateCreate : K::kReplaceCreate;
    if constexpr (requires { row.changeTimestamp; }) {
        if (change != Stamp::none)
            row.changeTimestamp = stampValue(dao, change, asOptional(model.changeTimestamp),
                                             stored ? asOptional(stored->changeTimestamp) : std::nullopt,
                                             fromChangeTimestamp, "changeTimestamp");
    }
    if constexpr (requires { row.createTimestamp; }) {
        if (create != Stamp::none)
            row.createTimestamp = stampValue(dao, create, asOptional(model.createTimestamp),
                                             stored ? asOptional(stored->createTimestamp) : std::nullopt,
                                             fromChangeTimestamp, "createTimestamp");
    }
    if constexpr (requires { K::adjustRow(row, write, stored); })
        K::adjustRow(row, write, stored);
    return row;
}

// A plain INSERT of every column but the key, NULLs written as NULL.
template <class T>
qint64 insertWithoutId(db::SqliteConnection &conn, const typename T::Row &row)
{
    db::RowCells cells = row.cells();
    db::SlotCells slots;
    slots.reserve(cells.size());
    for (auto &cell : cells)
        slots.emplace_back(std::move(cell));
    slots[std::size_t(T::kDecl.primaryKeyIndex())] = std::nullopt;
    db::verifyValuesOrThrow(T::kDecl, row, slots);
    return db::insertSlots(conn, T::kDecl, std::move(slots));
}

// ---- Reads

// Each row becomes its model as it is stepped, without a list of rows in
// between: a journal of 100 000 documents is read in one pass.
template <class K>
QList<ModelOf<K>> readList(const Dao &dao, std::string_view tail = {}, std::initializer_list<db::DbValue> values = {})
{
    db::SqliteConnection &conn = dao.connection();
    QList<ModelOf<K>> models;
    // The rows are counted first: growing a list of large models moves every
    // one of them again at each step. A whole table is counted as such; a
    // chosen part (a journal's one order) by the same condition.
    const std::string table = '"' + std::string(K::Table::kDecl.sqlName) + '"';
    if (tail.empty() || tail.starts_with("ORDER BY")) {
        models.reserve(qsizetype(std::get<qint64>(conn.scalar("SELECT count(*) FROM " + table))));
    } else {
        const std::string countSql = "SELECT count(*) FROM (SELECT 1 FROM " + table + ' ' + std::string(tail) + ')';
        models.reserve(qsizetype(std::get<qint64>(conn.scalar(countSql, values))));
    }
    db::Query q = conn.query(db::selectSql(K::Table::kDecl, tail), values);
    while (q.next())
        models.append(K::toModel(K::Table::map(q.row())));
    return models;
}

template <class K>
std::optional<ModelOf<K>> readOne(const Dao &dao, std::string_view tail, std::initializer_list<db::DbValue> values)
{
    const auto row = db::selectOne<typename K::Table>(dao.connection(), tail, values);
    return row ? std::optional(K::toModel(*row)) : std::nullopt;
}

template <class K>
std::optional<RowOf<K>> storedRow(const Dao &dao, qint64 id)
{
    return db::selectOne<typename K::Table>(dao.connection(), "WHERE id = ? LIMIT 1", {id});
}

template <class K>
std::optional<ModelOf<K>> readById(const Dao &dao, qint64 id)
{
    return readOne<K>(dao, "WHERE id = ? LIMIT 1", {id});
}

template <class K>
std::optional<ModelOf<K>> readByServerId(const Dao &dao, qint64 serverId)
{
    return readOne<K>(dao, "WHERE server_id = ? LIMIT 1", {serverId});
}

// A raw statement of the caller's own text whose rows carry the table's
// columns; each is read by column name.
template <class K>
QList<ModelOf<K>> readRaw(const Dao &dao, std::string_view sql, std::initializer_list<db::DbValue> values = {})
{
    db::Query q = dao.connection().query(sql, values);
    QList<ModelOf<K>> models;
    while (q.next())
        models.append(K::toModel(K::Table::map(q.row())));
    return models;
}

// The documents of driver registry x with the registries their pending
// set-registry records name: those attached to x or to none are read (by
// gross-weighing time), each takes the registry of its record when the
// record names one, and those then attached to x are kept.
template <class K, class ReadRecord>
QList<ModelOf<K>> readFromDreestrAsMod(const Dao &dao, qint64 x, ReadRecord readRecord)
{
    const auto rows = db::select<typename K::Table>(
        dao.connection(), "WHERE dreestr_local_id = ? OR dreestr_local_id IS NULL ORDER BY brutto_date", {x});
    QList<ModelOf<K>> models;
    for (const auto &row : rows) {
        ModelOf<K> model = K::toModel(row);
        if (const auto record = readRecord(row.id); record && record->dreestrLocalId)
            model.dreestrLocalId = record->dreestrLocalId;
        if (model.dreestrLocalId == x)
            models.append(model);
    }
    return models;
}

// The documents of an internal-movement registry, or of none.
template <class K>
QList<ModelOf<K>> readFromIreestr(const Dao &dao, std::optional<qint64> ireestrLocalId)
{
    return ireestrLocalId ? readList<K>(dao, "WHERE ireestr_local_id = ?", {*ireestrLocalId})
                          : readList<K>(dao, "WHERE ireestr_local_id IS NULL");
}

// ---- Single insert and single update

// Inserts the row; returns the new local id. The model's own id is not stored.
template <class K>
qint64 insert(const Dao &dao, const ModelOf<K> &model)
{
    return insertWithoutId<typename K::Table>(dao.connection(), buildRow<K>(dao, model, Write::insert));
}

// What the first steps of a single update leave: the model as written (with
// the stored server id and sending time when it had none) and the row it
// replaced, if there was one.
template <class K>
struct Updated {
    ModelOf<K> model;
    std::optional<RowOf<K>> stored;
};

// Reads the stored row, keeps its server id and sending time for a model that
// has none, and replaces the row. A local id without a row fails: a save is
// never lost without a word.
template <class K>
Updated<K> update(const Dao &dao, const ModelOf<K> &given, bool fromChangeTimestamp = false)
{
    Updated<K> out{given, storedRow<K>(dao, given.id)};
    if (!out.stored)
        throw DocumentGoneError(K::kKind.value(), given.id);
    if (!out.model.serverId && out.stored && out.stored->serverId) {
        out.model.serverId = out.stored->serverId;
        out.model.sendingTimestamp = out.stored->sendingTimestamp;
    }
    db::replace(dao.connection(), buildRow<K>(dao, out.model, Write::update, out.stored, fromChangeTimestamp));
    return out;
}

// The fields the save changed, joined to those the document's waiting update
// carries already (changed_fields.h). None when the waiting update is of an
// older build, which kept no fields: what it changed is not known.
template <class K>
std::optional<QString> changedBySave(const Dao &dao, const Updated<K> &updated)
{
    const std::optional<ModDocUpdateModel> waiting = dao.getModDocUpdateFromDoc(updated.model.id, K::kKind);
    const std::optional<ChangedFields> earlier = waiting ? changedFieldsFrom(waiting->changedFields) : ChangedFields{};
    const std::optional<RowOf<K>> written = storedRow<K>(dao, updated.model.id);
    if (!earlier || !updated.stored || !written)
        return std::nullopt;
    return changedFieldsText(withChanges(K::toModel(*updated.stored), K::toModel(*written), dao.now(), *earlier));
}

// The sending step of a saved document: one the server does not know goes to
// the short queue under `queueStatus` (only closed queues; none: never), one
// it knows gets an update record with the fields the save changed.
template <class K>
void queueOrRecordUpdate(const Dao &dao, const Updated<K> &updated, std::optional<DocStatuses> queueStatus)
{
    const ModelOf<K> &model = updated.model;
    if (!model.serverId) {
        if (queueStatus)
            dao._addToSendShortQueue(model.id, *queueStatus, K::kKind);
        return;
    }
    dao._addModDocUpdate(ModDocUpdateModel{.id = -1,
                                           .docType = K::kKind,
                                           .docLocalId = model.id,
                                           .error = std::nullopt,
                                           .createTimestamp = dao.now(),
                                           .changedFields = changedBySave<K>(dao, updated)});
}

// Parts of a closed document (its boxes) that still wait in either sending
// queue are queued again, behind the document's own entry; parts already
// sent stay out of the queues.
inline void requeueWaiting(const Dao &dao, const QList<qint64> &partIds, IDocumentType kind)
{
    db::SqliteConnection &conn = dao.connection();
    for (qint64 id : partIds) {
        const auto waiting = [&](const char *sql) { return !db::isNull(conn.scalar(sql, {qint64(kind.value()), id})); };
        if (waiting("SELECT id FROM sys_sending_short_queue WHERE doc_type = ? AND doc_local_id = ? LIMIT 1")
            || waiting("SELECT id FROM sys_sending_queue WHERE doc_type = ? AND doc_local_id = ? LIMIT 1"))
            dao._addToSendShortQueue(id, DocStatuses::closed, kind);
    }
}

// A single insert with its queue step: `queueStatus` as the kind's queue rule
// gives it (only closed queues; none: the kind's insert never queues).
template <class K>
qint64 addAndQueue(const Dao &dao, const ModelOf<K> &model, std::optional<DocStatuses> queueStatus)
{
    db::Transaction tx(dao.connection());
    const qint64 id = insert<K>(dao, model);
    if (queueStatus)
        dao._addToSendShortQueue(id, *queueStatus, K::kKind);
    tx.commit();
    return id;
}

// A single update and, with send, its sending step (queueOrRecordUpdate).
template <class K>
void saveAndSend(const Dao &dao, const ModelOf<K> &model, bool send, bool fromChangeTimestamp,
                 std::optional<DocStatuses> queueStatusWithoutServerId)
{
    db::Transaction tx(dao.connection());
    const auto updated = update<K>(dao, model, fromChangeTimestamp);
    if (send)
        queueOrRecordUpdate<K>(dao, updated, queueStatusWithoutServerId);
    tx.commit();
}

// ---- Download insert and download replace

// Every column but the key: what a plain insert writes, NULLs as NULL.
inline std::vector<bool> allButKey(const db::TableDecl &table)
{
    std::vector<bool> given(table.columns.size(), true);
    given[std::size_t(table.primaryKeyIndex())] = false;
    return given;
}

// Inserts every downloaded document and, for a kind with introduce records,
// posts those the server has posted or that are not closed. One transaction:
// a document the table already holds, or one that needs a record and cannot
// be found by its server id, leaves the table as it was.
//
// A download brings thousands: the rows go through one prepared statement,
// bound straight from their fields, and a record takes the local id its row
// was just given (the server id is unique, so it is the row a look-up by it
// finds). The records wait and are written many to a statement at the end.
template <class K>
void downloadInsert(const Dao &dao, const QList<ModelOf<K>> &models)
{
    using Table = typename K::Table;
    db::SqliteConnection &conn = dao.connection();
    db::Transaction tx(conn);
    db::InsertBatch rows(conn, Table::kDecl, allButKey(Table::kDecl));
    db::InsertBatch records(conn, DocModIntroduce::kDecl, allButKey(DocModIntroduce::kDecl));
    [[maybe_unused]] const DateTime now = dao.now();
    for (const auto &model : models) {
        const qint64 localId = rows.insert(buildRow<K>(dao, model, Write::downloadInsert));
        if constexpr (K::kIntroduce) {
            if (!model.introduceStatus && model.status == DocStatuses::closed)
                continue;
            if (!model.serverId)
                throw NullValueError(QStringLiteral("local id of a downloaded document"));
            const auto record = DocModIntroduceCompanion::insert({
                .docType = qint64(K::kKind.value()),
                .docLocalId = localId,
                .introduceDirection = 1,
                .error = db::Slot<QString>::null(),
                .sendingTimestamp = model.introduceTimestamp ? *model.introduceTimestamp : now,
                .createTimestamp = now,
            });
            db::SlotCells slots = record.valuesToVerify();
            db::verifyValuesOrThrow(DocModIntroduce::kDecl, record, slots);
            records.insertLater(std::move(slots));
        }
    }
    records.flush();
    tx.commit();
}

// Replaces every downloaded document's row and, for a kind with introduce
// records, rewrites its record: kept posted when the server has posted it,
// or when it was posted here and is not closed; withdrawn otherwise. A
// record that waits to be sent (queued) is left as it is.
// One transaction.
template <class K>
void downloadReplace(const Dao &dao, const QList<ModelOf<K>> &models)
{
    db::SqliteConnection &conn = dao.connection();
    db::Transaction tx(conn);
    for (const auto &model : models) {
        if (!db::replace(conn, buildRow<K>(dao, model, Write::downloadReplace)))
            throw DocumentGoneError(K::kKind.value(), model.id);
    }
    if constexpr (K::kIntroduce) {
        const DateTime now = dao.now();
        // The postings and withdrawals that wait in a sending queue.
        QSet<qint64> queued;
        for (const auto &queue : {dao.getSendingShortQueue(), dao.getSendingQueue()}) {
            for (const SendingQueueElementModel &entry : queue) {
                if (entry.docType == IDocumentType::modIntroduce)
                    queued.insert(entry.docId);
            }
        }
        for (const auto &model : models) {
            const auto record = dao.getModIntroduceFromDoc(model.id, K::kKind);
            // A posting or withdrawal that waits to be sent stays (a posting
            // asked for again keeps the sent record, queued): the server's
            // state is set only where nothing waits.
            if (record && queued.contains(record->id))
                continue;
            bool direction = model.introduceStatus;
            if (!direction)
                direction = record && record->introduceDirection && model.status != DocStatuses::closed;
            dao.addModIntroduce(ModIntroduceModel{.id = -1,
                                                  .docType = K::kKind,
                                                  .docLocalId = model.id,
                                                  .introduceDirection = direction,
                                                  .error = std::nullopt,
                                                  .sendingTimestamp = model.introduceTimestamp.value_or(now),
                                                  .createTimestamp = now});
        }
    }
    tx.commit();
}

// ---- List removal

// Deletes collected while the ids are read, run together at the end.
class Batch final {
public:
    void add(std::function<void()> statement) { m_statements.push_back(std::move(statement)); }
    void apply()
    {
        for (const auto &statement : m_statements)
            statement();
        m_statements.clear();
    }

private:
    std::vector<std::function<void()>> m_statements;
};

// The removal "with no list": every row the server knows, nothing else.
template <class K>
void removeServerKnown(const Dao &dao)
{
    db::deleteWhere<typename K::Table>(dao.connection(), "server_id IS NOT NULL");
}

// The removal of the kinds without deletion mark: the rows go outright, in
// one transaction.
template <class K>
void removeRows(const Dao &dao, const std::optional<QList<qint64>> &ids)
{
    if (!ids) {
        removeServerKnown<K>(dao);
        return;
    }
    db::Transaction tx(dao.connection());
    for (qint64 id : *ids)
        db::deleteWhere<typename K::Table>(dao.connection(), "id = ?", {id});
    tx.commit();
}

// The deletion of a document row with its update records and, for a kind
// with them, its introduce records.
template <class K>
void deleteWithRecords(const Dao &dao, qint64 id)
{
    db::SqliteConnection &conn = dao.connection();
    const qint64 kind = K::kKind.value();
    db::deleteWhere<typename K::Table>(conn, "id = ?", {id});
    db::deleteWhere<DocModDocUpdate>(conn, "doc_local_id = ? AND doc_type = ?", {id, kind});
    if constexpr (K::kIntroduce)
        db::deleteWhere<DocModIntroduce>(conn, "doc_local_id = ? AND doc_type = ?", {id, kind});
}

template <class K>
void writeDeleteRecord(const Dao &dao, qint64 localId, qint64 serverId)
{
    dao._addModDocDelete(ModDocDeleteModel{.id = -1,
                                           .docType = K::kKind,
                                           .docServerId = serverId,
                                           .docLocalId = localId,
                                           .error = std::nullopt,
                                           .createTimestamp = dao.now()});
}

// How a list removal runs.
template <class K>
struct Removal {
    bool fromBase = false;
    // Deletions wait for every id to be read and then run together, and the
    // delete records follow them; otherwise each id is finished before the
    // next is read.
    bool batched = true;
    // Writes the document marked deleted (its kind's single update, nothing queued).
    std::function<void(const ModelOf<K> &)> markDeleted;
    // Adds the deletions of the document's row and records; when not given,
    // the row, its update records and its introduce records.
    std::function<void(Batch &, const ModelOf<K> &)> deleteDocument = {};
    // Called for every document found, right after it was marked or its
    // deletion was collected (deleted: false when marked).
    std::function<void(const ModelOf<K> &, bool deleted)> handled = [](const ModelOf<K> &, bool) {};
};

// The removal by the user (and with fromBase, on the server's behalf): a
// document the server knows is marked deleted and gets a delete record; one
// whose create may have reached the server is marked deleted; any other is
// deleted with its records. Ids without a row are passed over.
template <class K>
void removeList(const Dao &dao, const QList<qint64> &ids, const Removal<K> &how)
{
    Batch batch;
    QList<std::pair<qint64, qint64>> marked;
    for (qint64 id : ids) {
        const std::optional<ModelOf<K>> stored = readById<K>(dao, id);
        if (!stored)
            continue;
        if (!how.fromBase && stored->serverId) {
            ModelOf<K> copy = *stored;
            copy.signDel = true;
            how.markDeleted(copy);
            if (how.batched)
                marked.append({id, *stored->serverId});
            else
                writeDeleteRecord<K>(dao, id, *stored->serverId);
            how.handled(*stored, false);
            continue;
        }
        // Its create may have reached the server, answer lost: the server may
        // hold it. Deleted here outright, the next download would bring it
        // back as a live document and no deletion would ever reach the
        // server; marked deleted it waits, out of the lists, for a download
        // to tell (see the sender).
        if (!how.fromBase && dao._sendMayHaveReachedServer(K::kKind, id)) {
            ModelOf<K> copy = *stored;
            copy.signDel = true;
            how.markDeleted(copy);
            how.handled(*stored, false);
            continue;
        }
        if (how.deleteDocument) {
            how.deleteDocument(batch, *stored);
        } else {
            const qint64 localId = id;
            batch.add([&dao, localId] { deleteWithRecords<K>(dao, localId); });
        }
        if (!how.batched)
            batch.apply();
        how.handled(*stored, true);
    }
    batch.apply();
    for (const auto &[localId, serverId] : marked)
        writeDeleteRecord<K>(dao, localId, serverId);
}

// The list removal as a member runs it: with no list the rows the server
// knows go; with one, removeList in one transaction.
template <class K>
void removeDocuments(const Dao &dao, const std::optional<QList<qint64>> &ids, const Removal<K> &how)
{
    if (!ids) {
        removeServerKnown<K>(dao);
        return;
    }
    db::Transaction tx(dao.connection());
    removeList<K>(dao, *ids, how);
    tx.commit();
}
} // namespace vm::docq
