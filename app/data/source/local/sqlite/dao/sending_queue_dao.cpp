#include "data/source/local/sqlite/dao/sending_queue_dao.h"

#include "data/source/local/sqlite/dao/dao_core.h"
#include "data/source/local/sqlite/dao/sending_queue_ids.h"
#include "data/source/local/sqlite/tables/doc_mod_tables.h"
#include "data/source/local/sqlite/tables/sys_sending_queue.h"
#include "domain/model/document_links.h"

#include "utils/json.h"
#include "utils/json_depth.h"

#include <QSet>

#include <map>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

namespace vm {

namespace {

// The bodies column: a JSON array of texts; none for an empty list. What of
// a damaged column is no text is left out, and `damaged` says so: the row
// then stands for what was sent, and the search for the record of a lost
// create names it.
QList<QString> bodiesOf(const std::optional<QString> &column, bool *damaged = nullptr)
{
    QList<QString> out;
    if (!column || column->isEmpty())
        return out;
    bool whole = false;
    try {
        // Nested deeper than any list of bodies: refused before anything recurses over it.
        const Json all = jsonNestingDepth(column->toUtf8()) <= kMaxServerAnswerDepth ? jsonFromText(*column) : Json();
        whole = all.is_array();
        for (const Json &body : whole ? all : Json::array()) {
            whole = whole && body.is_string();
            if (body.is_string())
                out.append(body.get<QString>());
        }
    } catch (const std::exception &) {
    }
    if (damaged && !whole)
        *damaged = true;
    return out;
}
std::optional<QString> bodiesColumn(const QList<QString> &bodies)
{
    if (bodies.isEmpty())
        return std::nullopt;
    Json all = Json::array();
    for (const QString &body : bodies)
        all.push_back(body);
    return jsonToText(all);
}
void addBodies(QList<QString> &onto, const QList<QString> &bodies)
{
    for (const QString &body : bodies) {
        if (!onto.contains(body))
            onto.append(body);
    }
}

// The marks of a send attempt an entry carries (see sys_sending_queue.h).
struct AttemptMarks {
    std::optional<DateTime> begun, ended;
    QList<QString> bodies;
    // The latest place of an end in the outbox's sequence; none for marks
    // an older build ended (before any download of this build).
    std::optional<qint64> sequence;
    // Why the object's create is not sent again, if it is refused.
    std::optional<QString> refusal;
    // The latest end of a request of another change of the document.
    std::optional<DateTime> otherChangeEnd;
    // A kept bodies cell of the object's entries does not read.
    bool unreadBodies = false;

    template <typename Row>
    void addRow(const Row &r)
    {
        if (!refusal)
            refusal = r.refusal;
        if (r.otherChangeEnd && (!otherChangeEnd || otherChangeEnd->isBefore(*r.otherChangeEnd)))
            otherChangeEnd = r.otherChangeEnd;
        if (r.attemptTimestamp && r.attemptSequence && (!sequence || *sequence < *r.attemptSequence))
            sequence = r.attemptSequence;
        add(r.attemptTimestamp, r.attemptEndTimestamp, r.attemptBodies);
    }

    // One object's marks from several entries: marked when any is, and under
    // way (no end) when any marked one is; else ended with the latest end.
    // The bodies are those of all of them, each once.
    void add(const std::optional<DateTime> &otherBegun, const std::optional<DateTime> &otherEnded,
             const std::optional<QString> &otherBodies)
    {
        if (!otherBegun)
            return;
        addBodies(bodies, bodiesOf(otherBodies, &unreadBodies));
        const bool wasMarked = begun.has_value();
        if (!begun || otherBegun->isBefore(*begun))
            begun = otherBegun;
        if (!otherEnded)
            ended = std::nullopt;
        else if (!wasMarked || (ended && ended->isBefore(*otherEnded)))
            ended = otherEnded;
    }
};

// The outbox's sequence takes one step per request or download: no run of
// the program reaches this place, and a stored one beyond it is damage (the
// next step past the largest number would not even be a number).
constexpr qint64 kSequenceLimit = qint64(1) << 62;
using queue_ids::kIdLimit;
// A kind code is a small number; one beyond 32 bits is the code of no kind
// of any build (a code of a newer build's kind is a small number too).
constexpr qint64 kKindLimit = qint64(1) << 31;

// Why a queue row cannot be read: the column that holds what it cannot
// (none when the row reads).
template <typename Row>
std::optional<std::string> unreadableColumn(const db::ResultRow &raw, std::optional<Row> &row)
{
    try {
        row = Row::TableClass::map(raw);
    } catch (const db::RowReadError &e) {
        return e.column();
    }
    if (row->id < 1 || row->id > kIdLimit)
        return std::string("id");
    if (row->docType < -kKindLimit || row->docType >= kKindLimit)
        return std::string("doc_type");
    if (row->docLocalId < -kIdLimit || row->docLocalId > kIdLimit)
        return std::string("doc_local_id");
    if (row->attemptSequence && (*row->attemptSequence < 0 || *row->attemptSequence > kSequenceLimit))
        return std::string("attempt_sequence");
    return std::nullopt;
}

// The rows of a queue that `tail` picks, those that cannot be read left
// out: one damaged row stops neither the reads nor the rest of the queue.
// Nothing rewrites or removes a row it never read, so the damaged one stays
// as it is for a person to look at (getUnreadableSendingQueueRows).
template <typename T>
std::vector<typename T::Row> readableRows(const DaoCore &core, std::string_view tail = {},
                                          std::initializer_list<db::DbValue> values = {})
{
    db::Query q = core.connection().query(db::selectSql(T::kDecl, tail), values);
    std::vector<typename T::Row> rows;
    while (q.next()) {
        std::optional<typename T::Row> row;
        if (!unreadableColumn(q.row(), row))
            rows.push_back(std::move(*row));
    }
    return rows;
}

template <typename T>
std::vector<typename T::Row> entriesOf(const DaoCore &core, IDocumentType kind, qint64 localId)
{
    return readableRows<T>(core, "WHERE doc_type = ? AND doc_local_id = ? ORDER BY id",
                           {qint64(kind.value()), localId});
}

// What the object's entries in both queues say of its send attempts.
AttemptMarks marksOf(const DaoCore &core, IDocumentType kind, qint64 localId)
{
    AttemptMarks marks;
    for (const auto &r : entriesOf<SysSendingShortQueue>(core, kind, localId))
        marks.addRow(r);
    for (const auto &r : entriesOf<SysSendingQueue>(core, kind, localId))
        marks.addRow(r);
    return marks;
}

template <typename T>
void insertEntry(const DaoCore &core, IDocumentType kind, qint64 localId, const AttemptMarks &marks = {})
{
    auto entry = T::Companion::insert({
        .docType = qint64(kind.value()),
        .docLocalId = localId,
        .createTimestamp = core.now(),
        .attemptTimestamp = marks.begun,
        .attemptEndTimestamp = marks.ended,
        .attemptBodies = marks.begun ? bodiesColumn(marks.bodies) : std::nullopt,
        .attemptSequence = marks.begun ? marks.sequence : std::nullopt,
        .refusal = marks.refusal,
        .otherChangeEnd = marks.otherChangeEnd,
    });
    db::Transaction tx(core.connection());
    const qint64 id = queue_ids::next(core.connection(), T::kDecl.sqlName);
    entry.id = id;
    db::insert(core.connection(), entry);
    queue_ids::given(core.connection(), T::kDecl.sqlName, id);
    tx.commit();
}

// Deletes the object's first entry that reads, if any.
template <typename T>
void removeOneEntry(const DaoCore &core, IDocumentType kind, qint64 localId)
{
    const auto rows = entriesOf<T>(core, kind, localId);
    if (!rows.empty())
        core.deleteByIds<T>({rows.front().id});
}

template <typename T>
QList<SendingQueueElementModel> readQueue(const DaoCore &core)
{
    // An entry of a kind this build does not know (a newer build's change)
    // is passed by and left for the build that knows it (named among the
    // rows this build cannot read).
    QList<SendingQueueElementModel> out;
    for (const auto &r : readableRows<T>(core, "ORDER BY id")) {
        if (IDocumentType::isMember(r.docType))
            out.append({.id = r.id, .docType = IDocumentType::fromIndex(r.docType), .docId = r.docLocalId});
    }
    return out;
}

// The table of each document kind the downloads merge.
struct DocumentTable {
    IDocumentType kind;
    const char *table;
    // The kind's rows carry a deletion mark ("sign_del").
    bool markedDeleted = false;
};

const std::vector<DocumentTable> &documentTables()
{
    using T = IDocumentType;
    static const std::vector<DocumentTable> tables = {
        {T::outcomeTask, "doc_outcome_task"},
        {T::outcome, "doc_new_outcome", true},
        {T::prodIncome, "doc_new_prod_income", true},
        {T::prodincomeBox, "doc_prodincome_boxes", true},
        {T::inmove, "doc_new_inmove", true},
        {T::inmoveBox, "doc_inmove_boxes", true},
        {T::tara, "doc_new_tara_weight_jurn"},
        {T::hreestr, "doc_new_hreestr"},
        {T::ireestr, "doc_ireestr"},
        {T::dreestr, "doc_new_dreestr"},
        {T::hreestrReis, "doc_new_hreestr_reis", true},
        {T::hreestrTicket, "doc_new_hreestr_ticket", true},
        {T::hreestrConGroup, "doc_hreestr_con_groups", true},
        {T::hreestrBox, "doc_hreestr_boxes", true},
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

// The table of the changes that put a document in a driver registry, of
// which every row waits to be sent; none for another kind.
const char *registryLinkTable(IDocumentType kind)
{
    if (kind == IDocumentType::modProdIncomeSetDreestr)
        return "doc_mod_prod_income_set_dreestr";
    if (kind == IDocumentType::modInmoveSetDreestr)
        return "doc_mod_inmove_set_dreestr";
    if (kind == IDocumentType::hreestrReisModDreestr)
        return "doc_mod_hreestrreis_set_dreestr";
    return nullptr;
}

// A column by which the rows of one kind (a document's, or a registry
// link's) name a document of another, from the kinds' links table.
struct Dependent {
    IDocumentType kind;
    const char *table;
    const char *column;
    bool registryLink;
};

std::vector<Dependent> dependentsOf(IDocumentType kind)
{
    std::vector<Dependent> out;
    for (const StoredLink &link : storedLinks()) {
        if (link.names != kind)
            continue;
        if (const char *changes = registryLinkTable(link.of))
            out.push_back({link.of, changes, link.column, true});
        else
            out.push_back({link.of, documentTable(link.of).table, link.column, false});
    }
    return out;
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

// Every local change that waits to be sent, by the column naming the local
// row it belongs to. A document with any of them stays through a hard
// download even where the server no longer lists it: the change would
// otherwise name a row that is gone.
struct WaitingChange {
    const char *table;
    const char *column;
    // The kind of the rows the column names; none where the row's doc_type says.
    std::optional<IDocumentType> kind;
    // What makes a row of the table a change still to go, if not every row.
    const char *waiting = nullptr;
};

static_assert(IDocumentType::modIntroduce.value() == 15, "the kind code written in waitingChanges");

const std::vector<WaitingChange> &waitingChanges()
{
    static const std::vector<WaitingChange> changes = [] {
        std::vector<WaitingChange> out = {
            {"doc_mod_doc_update", "doc_local_id", std::nullopt},
            {"doc_mod_doc_delete", "doc_local_id", std::nullopt},
            {"sys_sending_queue", "doc_local_id", std::nullopt},
            {"sys_sending_short_queue", "doc_local_id", std::nullopt},
            // A posting asked for again keeps its sent record, queued (kind 15).
            {"doc_mod_introduce", "doc_local_id", std::nullopt,
             "(sending_timestamp IS NULL OR id IN (SELECT doc_local_id FROM sys_sending_queue WHERE doc_type = 15 "
             "UNION SELECT doc_local_id FROM sys_sending_short_queue WHERE doc_type = 15))"},
            {"doc_mod_repaid_vsd", "doc_local_id", IDocumentType::outcome, "sending_timestamp IS NULL"},
        };
        // A registry link waits until it is sent: both what it links and the registry.
        for (const StoredLink &link : storedLinks()) {
            if (const char *table = registryLinkTable(link.of))
                out.push_back({table, link.column, link.names});
        }
        return out;
    }();
    return changes;
}

// A SELECT of the local ids of one kind with a change waiting to be sent,
// with its parameters.
std::string waitingOfKind(IDocumentType kind, std::vector<db::DbValue> &values)
{
    std::string sql;
    for (const WaitingChange &c : waitingChanges()) {
        if (c.kind && *c.kind != kind)
            continue;
        if (!sql.empty())
            sql += " UNION ";
        sql += std::string("SELECT ") + c.column + " FROM " + c.table + " WHERE " + c.column + " IS NOT NULL";
        if (!c.kind) {
            sql += " AND doc_type = ?";
            values.emplace_back(qint64(kind.value()));
        }
        if (c.waiting)
            sql += std::string(" AND ") + c.waiting;
    }
    return sql;
}

// A SELECT of the ids of a kind's rows that stay through a hard download
// whatever the server lists, with its parameters.
std::string keptSelect(const DocumentTable &table, std::vector<db::DbValue> &values)
{
    std::string sql = waitingOfKind(table.kind, values);
    for (const Dependent &d : dependentsOf(table.kind)) {
        if (d.registryLink)
            continue;   // waiting changes, above
        sql += std::string(" UNION SELECT ") + d.column + " FROM " + d.table + " WHERE " + d.column
               + " IS NOT NULL AND (server_id IS NULL OR id IN (" + waitingOfKind(d.kind, values) + "))";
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

// Rewrites the marks of the entries of both queues that `pick` chooses.
template <typename T, typename Pick, typename Change>
void changeMarks(const DaoCore &core, const Pick &pick, const Change &change)
{
    for (auto row : readableRows<T>(core, "WHERE attempt_timestamp IS NOT NULL")) {
        if (!pick(row))
            continue;
        const auto before = std::tuple(row.attemptTimestamp, row.attemptEndTimestamp, row.attemptBodies,
                                       row.attemptSequence);
        change(row);
        if (std::tuple(row.attemptTimestamp, row.attemptEndTimestamp, row.attemptBodies, row.attemptSequence)
            != before)
            db::replace(core.connection(), row);
    }
}

// The document an entry waits with, when it is of that kind: a document's
// own entry, or the entry of one of its update records.
template <typename Row>
std::optional<qint64> documentOfEntry(const DaoCore &core, const Row &row, IDocumentType kind)
{
    if (row.docType == qint64(kind.value()))
        return row.docLocalId;
    if (row.docType == qint64(IDocumentType::modDocUpdate.value())) {
        const auto record = db::selectOne<DocModDocUpdate>(core.connection(), "WHERE id = ?", {row.docLocalId});
        if (record && record->docType == qint64(kind.value()))
            return record->docLocalId;
    }
    return std::nullopt;
}

template <typename T>
void addAttemptsOf(const DaoCore &core, IDocumentType kind, std::map<qint64, AttemptMarks> &documents)
{
    for (const auto &row : readableRows<T>(core, "WHERE attempt_timestamp IS NOT NULL")) {
        if (const std::optional<qint64> document = documentOfEntry(core, row, kind))
            documents[*document].addRow(row);
    }
}

// Stands for the end of a request under way, or of one the program ended
// during: no server stamp is later.
const DateTime &underWay()
{
    static const DateTime far = DateTime::fromParts(9999, 12, 31);
    return far;
}

} // namespace

bool SendingQueueDao::beginSendingAttempt(IDocumentType docType, qint64 docId, const DateTime &at,
                                          const std::optional<QString> &body) const
{
    db::Transaction tx(m_core.connection());
    const bool marked = marksOf(m_core, docType, docId).begun.has_value();
    const auto mark = [&](auto &row) {
        QList<QString> bodies = row.attemptTimestamp ? bodiesOf(row.attemptBodies) : QList<QString>();
        if (body)
            addBodies(bodies, {*body});
        if (!row.attemptTimestamp)
            row.attemptTimestamp = at;
        row.attemptEndTimestamp = std::nullopt;
        row.attemptSequence = std::nullopt;
        row.attemptBodies = bodiesColumn(bodies);
    };
    for (auto row : entriesOf<SysSendingShortQueue>(m_core, docType, docId)) {
        mark(row);
        db::replace(m_core.connection(), row);
    }
    for (auto row : entriesOf<SysSendingQueue>(m_core, docType, docId)) {
        mark(row);
        db::replace(m_core.connection(), row);
    }
    tx.commit();
    return marked;
}

void SendingQueueDao::endSendingAttempt(const SendingQueueElementModel &entry, IDocumentType documentType,
                                        qint64 documentId, SendingAttemptEnd end, const DateTime &at,
                                        qint64 sequence) const
{
    db::SqliteConnection &conn = m_core.connection();
    db::Transaction tx(conn);
    QSet<qint64> updateRecords;
    for (const auto &record : db::select<DocModDocUpdate>(conn, "WHERE doc_type = ? AND doc_local_id = ?",
                                                          {qint64(documentType.value()), documentId}))
        updateRecords.insert(record.id);
    const auto ofDocument = [&](const auto &row) {
        const auto is = [&](IDocumentType kind, qint64 id) {
            return row.docType == qint64(kind.value()) && row.docLocalId == id;
        };
        const bool ofUpdateRecord = row.docType == qint64(IDocumentType::modDocUpdate.value())
                                    && updateRecords.contains(row.docLocalId);
        return is(entry.docType, entry.docId) || is(documentType, documentId) || ofUpdateRecord;
    };
    // Stored in whole seconds, cut: the end is rounded up, so that it is never
    // earlier than the moment the request ended.
    const DateTime ended = at.addMicroseconds(999999);
    const auto change = [&](auto &row) {
        switch (end) {
        case SendingAttemptEnd::answered:
            row.attemptTimestamp = std::nullopt;
            row.attemptEndTimestamp = std::nullopt;
            row.attemptBodies = std::nullopt;
            row.attemptSequence = std::nullopt;
            break;
        case SendingAttemptEnd::mayHaveReached:
            if (!row.attemptEndTimestamp) {
                row.attemptEndTimestamp = ended;
                row.attemptSequence = sequence;
            }
            break;
        case SendingAttemptEnd::notReached:
            if (!row.attemptEndTimestamp) {
                row.attemptTimestamp = std::nullopt;
                row.attemptBodies = std::nullopt;
                row.attemptSequence = std::nullopt;
            }
            break;
        }
    };
    changeMarks<SysSendingShortQueue>(m_core, ofDocument, change);
    changeMarks<SysSendingQueue>(m_core, ofDocument, change);
    tx.commit();
}

QList<SendingAttemptModel> SendingQueueDao::getSendingAttempts(IDocumentType docType) const
{
    std::map<qint64, AttemptMarks> documents;
    addAttemptsOf<SysSendingShortQueue>(m_core, docType, documents);
    addAttemptsOf<SysSendingQueue>(m_core, docType, documents);
    QList<SendingAttemptModel> out;
    out.reserve(qsizetype(documents.size()));
    for (const auto &[id, marks] : documents)
        out.append({.docLocalId = id,
                    .endTimestamp = marks.ended,
                    .bodies = marks.bodies,
                    .endSequence = marks.ended ? marks.sequence : std::nullopt,
                    .beginTimestamp = marks.begun,
                    .unreadBodies = marks.unreadBodies});
    return out;
}

void SendingQueueDao::setOtherChangeEnd(IDocumentType docType, qint64 docId, const std::optional<DateTime> &end) const
{
    db::SqliteConnection &conn = m_core.connection();
    db::Transaction tx(conn);
    // Stored in whole seconds, cut: rounded up, never earlier than the end.
    const DateTime at = end ? end->addMicroseconds(999999) : underWay();
    const auto change = [&]<typename T>() {
        for (auto row : readableRows<T>(m_core, "WHERE doc_type IN (?, ?)",
                                        {qint64(docType.value()), qint64(IDocumentType::modDocUpdate.value())})) {
            if (documentOfEntry(m_core, row, docType) != docId)
                continue;
            // An end replaces the stand-in of the request under way, never a later end.
            const bool earlier = end && row.otherChangeEnd && *row.otherChangeEnd != underWay()
                                 && row.otherChangeEnd->isAfter(at);
            if (earlier || row.otherChangeEnd == at)
                continue;
            row.otherChangeEnd = at;
            db::replace(conn, row);
        }
    };
    change.template operator()<SysSendingShortQueue>();
    change.template operator()<SysSendingQueue>();
    tx.commit();
}

QList<OtherChangeEndModel> SendingQueueDao::getOtherChangeEnds(IDocumentType docType) const
{
    std::map<qint64, DateTime> latest;
    const auto read = [&]<typename T>() {
        for (const auto &row : readableRows<T>(m_core, "WHERE other_change_end_timestamp IS NOT NULL")) {
            const std::optional<qint64> document = documentOfEntry(m_core, row, docType);
            if (!document)
                continue;
            const auto [at, added] = latest.try_emplace(*document, *row.otherChangeEnd);
            if (!added && at->second.isBefore(*row.otherChangeEnd))
                at->second = *row.otherChangeEnd;
        }
    };
    read.template operator()<SysSendingShortQueue>();
    read.template operator()<SysSendingQueue>();
    QList<OtherChangeEndModel> out;
    for (const auto &[id, end] : latest)
        out.append({.docLocalId = id, .end = end});
    return out;
}

qint64 SendingQueueDao::lastSendingSequence() const
{
    qint64 last = 0;
    for (const char *queue : {"sys_sending_queue", "sys_sending_short_queue"}) {
        const std::vector<db::DbValue> limit{kSequenceLimit};
        const QList<qint64> latest = idsOf(m_core.connection(),
                                           std::string("SELECT MAX(attempt_sequence) FROM ") + queue
                                               + " WHERE typeof(attempt_sequence) = 'integer' AND attempt_sequence "
                                                 "BETWEEN 0 AND ?",
                                           limit);
        if (!latest.isEmpty())
            last = std::max(last, latest.first());
    }
    return last;
}

QList<UnreadableQueueRowModel> SendingQueueDao::getUnreadableSendingQueueRows() const
{
    QList<UnreadableQueueRowModel> out;
    const auto read = [&]<typename T>(bool longTerm) {
        db::Query q = m_core.connection().query(db::selectSql(T::kDecl, "ORDER BY id"), {});
        while (q.next()) {
            const db::ResultRow raw = q.row();
            std::optional<typename T::Row> row;
            const std::optional<std::string> column = unreadableColumn(raw, row);
            const bool unknownKind = !column && !IDocumentType::isMember(row->docType);
            if (!column && !unknownKind)
                continue;
            // The id is the table's row id, always a number; the others are
            // taken where they are numbers.
            const auto number = [&](std::string_view name) -> std::optional<qint64> {
                const db::DbValue *value = raw.find(name);
                const qint64 *n = value ? std::get_if<qint64>(value) : nullptr;
                return n ? std::optional(*n) : std::nullopt;
            };
            out.append({.longTerm = longTerm,
                        .id = number("id").value_or(0),
                        .docType = number("doc_type"),
                        .docLocalId = number("doc_local_id"),
                        .column = QString::fromStdString(column.value_or("doc_type")),
                        .unknownKind = unknownKind});
        }
    };
    read.template operator()<SysSendingShortQueue>(false);
    read.template operator()<SysSendingQueue>(true);
    return out;
}

void SendingQueueDao::setSendingRefusal(IDocumentType docType, qint64 docId, const std::optional<QString> &text) const
{
    db::Transaction tx(m_core.connection());
    for (auto row : entriesOf<SysSendingShortQueue>(m_core, docType, docId)) {
        row.refusal = text;
        db::replace(m_core.connection(), row);
    }
    for (auto row : entriesOf<SysSendingQueue>(m_core, docType, docId)) {
        row.refusal = text;
        db::replace(m_core.connection(), row);
    }
    tx.commit();
}

std::optional<QString> SendingQueueDao::getSendingRefusal(IDocumentType docType, qint64 docId) const
{
    return marksOf(m_core, docType, docId).refusal;
}

QList<qint64> SendingQueueDao::getDocumentsWithUnsentChanges(IDocumentType docType) const
{
    std::vector<db::DbValue> values;
    bindKind(values, docType);
    return idsOf(m_core.connection(), kUnsentOfKind, values);
}

QList<qint64> SendingQueueDao::getServerKnownKeptThroughHardDownload(IDocumentType docType) const
{
    const DocumentTable &table = documentTable(docType);
    std::vector<db::DbValue> values;
    const std::string kept = keptSelect(table, values);
    return idsOf(m_core.connection(),
                 std::string("SELECT id FROM ") + table.table + " WHERE server_id IS NOT NULL AND id IN (" + kept + ")",
                 values);
}

void SendingQueueDao::assignServerId(IDocumentType docType, qint64 localId, qint64 serverId) const
{
    const DocumentTable &table = documentTable(docType);
    db::SqliteConnection &conn = m_core.connection();
    db::Transaction tx(conn);
    // Deleted here while the server's answer was missing: the weigher's
    // deletion now goes to the server for its record.
    const bool deleted = table.markedDeleted
                         && !idsOf(conn,
                                   std::string("SELECT id FROM ") + table.table
                                       + " WHERE id = ? AND server_id IS NULL AND sign_del = 1",
                                   {localId})
                                 .isEmpty();
    const std::vector<db::DbValue> values{serverId, localId};
    conn.exec(std::string("UPDATE ") + table.table + " SET server_id = ? WHERE id = ? AND server_id IS NULL",
              std::span<const db::DbValue>(values));
    if (deleted) {
        const qint64 record = db::insert(conn, DocModDocDeleteCompanion::insert({
                                                   .docType = qint64(docType.value()),
                                                   .docServerId = serverId,
                                                   .docLocalId = localId,
                                                   .error = std::nullopt,
                                                   .createTimestamp = m_core.now(),
                                               }));
        insertEntry<SysSendingShortQueue>(m_core, IDocumentType::modDocDelete, record);
    }
    tx.commit();
}

std::optional<qint64> SendingQueueDao::documentWithServerId(IDocumentType docType, qint64 serverId) const
{
    const char *table = docType == IDocumentType::newDriver  ? "doc_new_drivers"
                        : docType == IDocumentType::newParty ? "doc_new_parties"
                                                             : documentTable(docType).table;
    const QList<qint64> ids = idsOf(m_core.connection(), std::string("SELECT id FROM ") + table + " WHERE server_id = ?",
                                    {db::DbValue(serverId)});
    return ids.isEmpty() ? std::nullopt : std::optional<qint64>(ids.first());
}

void SendingQueueDao::_addToSendShortQueue(qint64 localId, DocStatuses status, IDocumentType kind) const
{
    if (status != DocStatuses::closed)
        return;
    db::Transaction tx(m_core.connection());
    // A save while a request of the object is on the wire, or after one went
    // unanswered, keeps what that request may have done on the server.
    const AttemptMarks marks = marksOf(m_core, kind, localId);
    removeOneEntry<SysSendingShortQueue>(m_core, kind, localId);
    removeOneEntry<SysSendingQueue>(m_core, kind, localId);
    insertEntry<SysSendingShortQueue>(m_core, kind, localId, marks);
    tx.commit();
}

void SendingQueueDao::_carrySendingAttempts(IDocumentType kind, const QList<qint64> &fromIds, qint64 toId) const
{
    AttemptMarks marks;
    for (qint64 from : fromIds) {
        const AttemptMarks older = marksOf(m_core, kind, from);
        marks.add(older.begun, older.ended, bodiesColumn(older.bodies));
        if (older.sequence && (!marks.sequence || *marks.sequence < *older.sequence))
            marks.sequence = older.sequence;
    }
    if (!marks.begun)
        return;
    db::Transaction tx(m_core.connection());
    const auto carry = [&](auto row) {
        AttemptMarks merged = marks;
        merged.addRow(row);
        row.attemptTimestamp = merged.begun;
        row.attemptEndTimestamp = merged.ended;
        row.attemptBodies = bodiesColumn(merged.bodies);
        row.attemptSequence = merged.sequence;
        db::replace(m_core.connection(), row);
    };
    for (const auto &row : entriesOf<SysSendingShortQueue>(m_core, kind, toId))
        carry(row);
    for (const auto &row : entriesOf<SysSendingQueue>(m_core, kind, toId))
        carry(row);
    tx.commit();
}

bool SendingQueueDao::_sendMayHaveReachedServer(IDocumentType kind, qint64 localId) const
{
    return marksOf(m_core, kind, localId).begun.has_value();
}

void SendingQueueDao::_cleanAddToSendShortQueue(qint64 localId) const
{
    insertEntry<SysSendingShortQueue>(m_core, IDocumentType::modIntroduce, localId);
}

void SendingQueueDao::addSendingShortQueueElement(const SendingQueueElementModel &element) const
{
    insertEntry<SysSendingShortQueue>(m_core, element.docType, element.docId,
                                      marksOf(m_core, element.docType, element.docId));
}

void SendingQueueDao::addSendingQueueElement(const SendingQueueElementModel &element) const
{
    insertEntry<SysSendingQueue>(m_core, element.docType, element.docId,
                                 marksOf(m_core, element.docType, element.docId));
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
