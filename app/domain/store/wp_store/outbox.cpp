/*
 * Follows each request made for an entry of the sending queues and tells whether an entry whose
 * answer was lost may go again. A send runs `begin`, then where needed `changes` or `changeOf`,
 * then `requestLeaves`, then `answered` or `failed`, which both finish in `end`. A download takes
 * a ticket from `downloadBegins` and hands it back to `listed`; tickets and ends of attempts come
 * from one counter, so comparing them shows whether the server was asked after the request ended.
 * What a download shows as already done is cleared from the records and queues by `found`,
 * `updateFound`, `removedOnServer`, `repaidOnServer` and `goneFromWholeList`.
 */
#include "domain/store/wp_store/outbox.h"

#include "domain/repository/ks_answer_unreadable_error.h"
#include "domain/repository/wp_collections_repository.h"
#include "utils/clock.h"
#include "utils/http_error.h"
#include "utils/json.h"

#include <QHash>
#include <QLoggingCategory>

#include <algorithm>
#include <utility>

namespace vm {

Q_LOGGING_CATEGORY(lcOutbox, "vellmora.wp_store.outbox")

namespace {

// Whether the server may have taken a request that failed: only one that
// could not reach the server at all (refused, no such host, no TLS
// handshake) surely left nothing there.
bool mayHaveReached(const std::exception_ptr &failure)
{
    // An `exception_ptr` can be examined by type only after it is thrown again, hence the rethrow
    // into local handlers.
    try {
        std::rethrow_exception(failure);
    } catch (const HttpException &e) {
        // A time-out or a refusal with status 400 gives true here, although `answerLost` tells
        // those two apart.
        return e.error().kind() != HttpErrorKind::ConnectionError && e.error().kind() != HttpErrorKind::BadCertificate;
    } catch (...) {
        // A failure of unknown type counts as possibly taken: a needless wait for a download costs
        // less than a document created twice.
        return true;
    }
}

// Whether a request failed with its answer lost on the way: no answer came
// (a time-out, the connection closed before the answer), a gateway answered
// in the server's place, or nothing of the answer could be read. An answer
// of the server itself (a refusal, a number that is no server id) says what
// it says.
bool answerLost(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const KsAnswerUnreadableError &) {
        return true;
    } catch (const HttpException &e) {
        // `ConnectionError` and `BadCertificate` fall to the default: nothing reached the server,
        // so there is no answer to have lost.
        switch (e.error().kind()) {
        case HttpErrorKind::SendTimeout:
        case HttpErrorKind::ReceiveTimeout:
        case HttpErrorKind::Cancelled:
        case HttpErrorKind::Unknown: return true;
        case HttpErrorKind::BadResponse: {
            // A bad response without a response object gives status 0, which is none of the
            // gateway codes and so does not count as lost.
            const int status = e.error().response() ? e.error().response()->statusCode : 0;
            return status == 502 || status == 503 || status == 504;
        }
        default: return false;
        }
    } catch (...) {
        // The default is the opposite of the one in `mayHaveReached`: an unrecognised failure is
        // not held back as a lost answer.
        return false;
    }
}

// The changes of a document the server knows that a download tells of.
bool isChangeOfKnown(IDocumentType kind)
{
    // Entries of these kinds carry the id of a change record, not of the document it changes, so
    // `m_holding` must not be asked about them. An entry of another kind stands for the document
    // itself, as a create or, once it has a server id, an update.
    return kind == IDocumentType::modIntroduce || kind == IDocumentType::modDocDelete
           || kind == IDocumentType::modDocUpdate
           || kind == IDocumentType::modRepaidVsd || kind == IDocumentType::modProdIncomeSetDreestr
           || kind == IDocumentType::modInmoveSetDreestr || kind == IDocumentType::hreestrReisModDreestr;
}

} // namespace

// `holding` tells whether a document still exists here and which server id it has, so the class
// needs no reading of its own for each kind.
Outbox::Outbox(WpCollectionsRepository &repo, const Clock &clock, Holding holding)
    : m_repo(repo), m_clock(clock), m_holding(std::move(holding))
{
}

Outbox::~Outbox() = default;

QSet<qint64> Outbox::mayHaveReachedServer(IDocumentType kind) const
{
    QSet<qint64> ids;
    // `docLocalId` is the id the queue entry carries. For a deletion it is the id of the deletion
    // record, which is how `deletionWaits` reads it back.
    for (const SendingAttemptModel &attempt : m_repo.getSendingAttempts(kind))
        ids.insert(attempt.docLocalId);
    return ids;
}

bool Outbox::hasWorkThatMayHaveReached(bool longterm) const
{
    // The short queue is looked at in either case; `longterm` only adds the other queue to it.
    QList<SendingQueueElementModel> entries = m_repo.getSendingShortQueue();
    if (longterm)
        entries += m_repo.getSendingQueue();
    std::map<int, QSet<qint64>> reached;   // read once a kind
    return std::ranges::any_of(entries, [&](const SendingQueueElementModel &entry) {
        if (!isChangeOfKnown(entry.docType)) {
            // A document that is gone or already has its server id has no create left in doubt.
            // Changes skip this test, since they concern a document the server knows.
            const Held held = m_holding(entry.docType, entry.docId);
            if (!held.exists || held.serverId)
                return false;
        }
        // With three queued entries of one kind the attempts are read from the database once, and
        // the set is reused for the other two.
        auto at = reached.find(entry.docType.value());
        if (at == reached.end())
            at = reached.emplace(entry.docType.value(), mayHaveReachedServer(entry.docType)).first;
        return at->second.contains(entry.docId);
    });
}

QString Outbox::waitsForServerText(bool deleted)
{
    return deleted ? QString::fromUtf8("Удалённый документ ожидает проверки на сервере: ответ на его отправку не "
                                       "получен, удаление будет завершено после загрузки данных с сервера")
                   : QString::fromUtf8("Документ ожидает проверки на сервере: ответ на его отправку не получен, "
                                       "повторная отправка будет после загрузки данных с сервера");
}

QString Outbox::changeWaitsText(std::optional<bool> posting)
{
    // Empty means a change that is no posting, true a posting, false its withdrawal. The pointer
    // has to be tested before it is dereferenced, so the order of the two conditions matters.
    const char *what = !posting ? "Изменение документа ожидает проверки на сервере: ответ на его отправку не получен"
                       : *posting ? "Отработка документа ожидает проверки на сервере: ответ на её отправку не получен"
                                  : "Отмена отработки документа ожидает проверки на сервере: ответ на её отправку не "
                                    "получен";
    return QString::fromUtf8(what) + QString::fromUtf8(", повторная отправка будет после загрузки данных с сервера");
}

QString Outbox::changeOnTheWireText(bool posting)
{
    return posting ? QString::fromUtf8("Отработка документа отправляется на сервер")
                   : QString::fromUtf8("Отмена отработки документа отправляется на сервер");
}

bool Outbox::changeWaits(const SendingQueueElementModel &entry, const std::exception_ptr &failure) const
{
    // Only a change with a lost answer waits. A refusal by the server itself, or a connection that
    // was never made, does not hold it back.
    return isChangeOfKnown(entry.docType) && answerLost(failure);
}

bool Outbox::onTheWire(IDocumentType entryKind, qint64 entryId) const
{
    // True only between `requestLeaves` and `end`. The comparison is with the queue entry, so for
    // a change the id of the change record is expected, not the one given to `changes`.
    return m_attempt && m_attempt->left && m_attempt->entry.docType == entryKind && m_attempt->entry.docId == entryId;
}

bool Outbox::createWaits(const SendingQueueElementModel &entry, const std::exception_ptr &failure) const
{
    // The server keeps no list of tare entries: theirs goes again at once.
    if (entry.docType == IDocumentType::tara || isChangeOfKnown(entry.docType) || !answerLost(failure))
        return false;
    const Held held = m_holding(entry.docType, entry.docId);
    // `serverAsked` reads the stored end of the attempt, so `failed` has to run before this. An
    // attempt stored without an end counts as asked about as soon as this run has listed the kind,
    // even if that download came before the request.
    return held.exists && !held.serverId && !serverAsked(entry.docType, entry.docId);
}

QStringList Outbox::waitingCreates() const
{
    QStringList out;
    // One document may stand in both queues; it is named once, by its kind and local id together,
    // since local ids of different kinds can be equal.
    QSet<QPair<int, qint64>> named;
    for (const SendingQueueElementModel &entry : m_repo.getSendingShortQueue() + m_repo.getSendingQueue()) {
        // The server keeps no list of tare entries: theirs goes again at once.
        if (entry.docType == IDocumentType::tara || isChangeOfKnown(entry.docType))
            continue;
        if (named.contains({entry.docType.value(), entry.docId}))
            continue;
        const Held held = m_holding(entry.docType, entry.docId);
        // A document that was never sent has no attempt, and `serverAsked` answers true for it, so
        // a create that is merely queued is not reported as waiting.
        if (!held.exists || held.serverId || serverAsked(entry.docType, entry.docId))
            continue;
        named.insert({entry.docType.value(), entry.docId});
        out.append(waitsForServerText(false)
                   + QStringLiteral(" (вид документа %1, №%2)").arg(entry.docType.value()).arg(entry.docId));
    }
    return out;
}

void Outbox::keepCreateTaken(IDocumentType kind, qint64 localId, const QString &conflict)
{
    qCWarning(lcOutbox).noquote() << QStringLiteral("outbox : kind %1, id %2 - ").arg(kind.value()).arg(localId)
                                         + conflict;
    // Stored as plain text. `doubtOf` tells it from a doubt by the opening brace, so a conflict
    // text should not begin with one.
    m_repo.setSendingRefusal(kind, localId, conflict);
}

// Gives the reason why the create is not sent again, or nothing when it may go. It also writes: a
// refusal that no longer applies is deleted on the way.
std::optional<QString> Outbox::createTaken(IDocumentType kind, qint64 localId)
{
    const std::optional<QString> refusal = m_repo.getSendingRefusal(kind, localId);
    if (!refusal)
        return std::nullopt;
    // Resolved once the document has its server id (or is gone).
    const Held held = m_holding(kind, localId);
    if (!held.exists || held.serverId) {
        m_repo.setSendingRefusal(kind, localId, std::nullopt);
        return std::nullopt;
    }
    // A doubt is stored as JSON; its readable text alone is returned, not the stored object.
    if (const std::optional<Doubt> doubt = doubtOf(*refusal))
        return doubt->text;
    return refusal;
}

std::optional<Outbox::Doubt> Outbox::doubtOf(const QString &refusal)
{
    // A plain refusal is its text; a doubt is stored as an object that
    // names the records too.
    if (!refusal.startsWith(QLatin1Char('{')))
        return std::nullopt;
    // Text that opens with a brace but does not parse, or whose ids are not numbers, throws here
    // and ends up treated as a plain refusal. The create then stays held back, only without
    // records to choose from.
    try {
        const Json stored = jsonFromText(refusal);
        if (!stored.is_object() || !stored.contains("serverRecords"))
            return std::nullopt;
        Doubt doubt;
        doubt.text = QString::fromStdString(stored.value("text", std::string()));
        // A stored `{"text": "...", "serverRecords": [7, 9]}` gives the server ids 7 and 9 in that
        // order.
        for (const Json &id : stored["serverRecords"])
            doubt.serverIds.append(id.get<qint64>());
        return doubt;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

void Outbox::mayBeServerRecords(IDocumentType kind, qint64 localId, const QList<qint64> &serverIds,
                                const QString &text)
{
    // Ids found by earlier downloads are kept and new ones added without repeats: 7 and 9 stored,
    // 9 and 12 given, become 7, 9, 12. The text is replaced by the new one, and a plain refusal
    // stored before is overwritten.
    QList<qint64> ids;
    if (const std::optional<QString> refusal = m_repo.getSendingRefusal(kind, localId)) {
        if (const std::optional<Doubt> doubt = doubtOf(*refusal))
            ids = doubt->serverIds;
    }
    for (qint64 id : serverIds) {
        if (!ids.contains(id))
            ids.append(id);
    }
    Json stored = Json::object();
    stored["text"] = text.toStdString();
    stored["serverRecords"] = Json::array();
    for (qint64 id : std::as_const(ids))
        stored["serverRecords"].push_back(id);
    qCWarning(lcOutbox).noquote() << QStringLiteral("outbox : kind %1, id %2 - ").arg(kind.value()).arg(localId) + text;
    m_repo.setSendingRefusal(kind, localId, QString::fromStdString(stored.dump()));
}

QList<Outbox::InDoubt> Outbox::inDoubt(IDocumentType kind) const
{
    QList<InDoubt> out;
    QSet<qint64> seen;
    // Only documents that still have a queue entry are considered, those of the short queue first.
    for (const QList<SendingQueueElementModel> &queue : {m_repo.getSendingShortQueue(), m_repo.getSendingQueue()}) {
        for (const SendingQueueElementModel &entry : queue) {
            if (entry.docType != kind || seen.contains(entry.docId))
                continue;
            // Marked as seen before the doubt is checked, so a document in both queues is looked
            // up once even when it is not in doubt.
            seen.insert(entry.docId);
            const std::optional<QString> refusal = m_repo.getSendingRefusal(kind, entry.docId);
            const std::optional<Doubt> doubt = refusal ? doubtOf(*refusal) : std::nullopt;
            const Held held = m_holding(kind, entry.docId);
            // A doubt may outlive its reason, because `createTaken` clears it only when asked. A
            // document that is gone or has received its server id is therefore left out here.
            if (doubt && held.exists && !held.serverId)
                out.append({kind, entry.docId, doubt->serverIds});
        }
    }
    return out;
}

void Outbox::sendAsNew(IDocumentType kind, qint64 localId)
{
    // The refusal and the attempt have to go together. With the refusal alone removed, the create
    // could still be held back by the attempt; with the attempt alone ended, `createTaken` would
    // still refuse it.
    m_repo.runInTransaction([&] {
        m_repo.setSendingRefusal(kind, localId, std::nullopt);
        for (const QList<SendingQueueElementModel> &queue : {m_repo.getSendingShortQueue(), m_repo.getSendingQueue()}) {
            for (const SendingQueueElementModel &entry : queue) {
                // Ended as `answered`, the earlier request no longer counts as one that may have
                // reached the server, so the create can go without another download.
                if (entry.docType == kind && entry.docId == localId)
                    m_repo.endSendingAttempt(entry, kind, localId, SendingAttemptEnd::answered, m_clock.now(), next());
            }
        }
    });
}

qint64 Outbox::next()
{
    // Read from the database once a run and counted in memory after that: a stored 41 gives 42,
    // then 43. Starting again from zero would place new downloads before ends stored by an earlier
    // run, and `askedSince` would hold those entries back.
    if (!m_sequence)
        m_sequence = m_repo.lastSendingSequence();
    return ++*m_sequence;
}

// The ticket has to be taken before the list is requested. Taken afterwards, it could pass a list
// the server made up before it handled a request that ended meanwhile.
qint64 Outbox::downloadBegins() { return next(); }

void Outbox::begin(const SendingQueueElementModel &entry)
{
    // Replaces whatever attempt was there: one request is followed at a time. Until `changes` says
    // otherwise, the document affected is taken to be the one the entry names.
    m_attempt = Attempt{.entry = entry, .documentType = entry.docType, .documentId = entry.docId};
}

void Outbox::changes(IDocumentType kind, qint64 localId)
{
    if (!m_attempt)
        return;
    // For an entry that is a change record, this names the document it acts on. The entry itself
    // stays as it was, so the queue row and the document are both known when the request ends.
    m_attempt->documentType = kind;
    m_attempt->documentId = localId;
}

void Outbox::changeOf(IDocumentType kind, qint64 localId)
{
    // Names one more document touched by the request. Its stored end of another change is cleared
    // when the request leaves and set to the time the request ends.
    if (m_attempt)
        m_attempt->changed = std::pair(kind, localId);
}

void Outbox::requestLeaves(const std::optional<QString> &body)
{
    // Only the first request of an attempt writes the mark; a repeated call, or one without
    // `begin`, does nothing.
    if (!m_attempt || m_attempt->left)
        return;
    const SendingQueueElementModel &entry = m_attempt->entry;
    // Stored before the request goes out, so that if the program stops in the middle the next run
    // still finds the attempt, without an end. `markedBefore` remembers that an earlier request
    // was already in doubt.
    m_attempt->markedBefore = m_repo.beginSendingAttempt(entry.docType, entry.docId, m_clock.now(), body);
    if (const auto &changed = m_attempt->changed)
        m_repo.setOtherChangeEnd(changed->first, changed->second, std::nullopt);
    // Set last: if storing the mark throws, the attempt does not count as left, and `end` will
    // write nothing for it.
    m_attempt->left = true;
}

// Unlike `failed`, this lets an error of the database reach the caller.
void Outbox::answered() { end(SendingAttemptEnd::answered); }

void Outbox::failed(const std::exception_ptr &failure)
{
    // The caller is already dealing with the failure of the request; an error while storing its
    // end is logged so that it does not take that failure's place.
    try {
        end(mayHaveReached(failure) ? SendingAttemptEnd::mayHaveReached : SendingAttemptEnd::notReached);
    } catch (const std::exception &e) {
        qCWarning(lcOutbox) << "the end of a request could not be stored:" << e.what();
    }
}

void Outbox::end(SendingAttemptEnd end)
{
    // The attempt is taken out before the database is touched, so a second call, or one after an
    // error, finds nothing to end.
    const std::optional<Attempt> attempt = std::exchange(m_attempt, std::nullopt);
    if (!attempt || !attempt->left)
        return;
    // A request that never left changes nothing an earlier one may have done.
    if (end == SendingAttemptEnd::notReached && attempt->markedBefore)
        end = SendingAttemptEnd::mayHaveReached;
    const DateTime now = m_clock.now();
    m_repo.endSendingAttempt(attempt->entry, attempt->documentType, attempt->documentId, end, now, next());
    if (attempt->changed)
        m_repo.setOtherChangeEnd(attempt->changed->first, attempt->changed->second, now);
}

void Outbox::listed(IDocumentType kind, qint64 ticket, bool whole)
{
    // A whole list also counts as an ordinary one, so it goes into both maps; a partial list goes
    // into `m_listed` only.
    for (std::map<int, qint64> *listed : {&m_listed, whole ? &m_listedWhole : nullptr}) {
        if (!listed)
            continue;
        // Keeps the largest ticket: if download 8 has been recorded and the slower download 6
        // reports after it, the kind stays at 8.
        const auto [at, added] = listed->try_emplace(kind.value(), ticket);
        if (!added && at->second < ticket)
            at->second = ticket;
    }
}

bool Outbox::deletionWaits(IDocumentType kind) const
{
    const QList<SendingAttemptModel> attempts = m_repo.getSendingAttempts(IDocumentType::modDocDelete);
    return std::ranges::any_of(attempts, [&](const SendingAttemptModel &attempt) {
        // The attempt knows only the deletion record; the kind of the deleted document is in that
        // record. An attempt whose record is gone is not counted.
        const std::optional<ModDocDeleteModel> deletion = m_repo.getModDocDelete(attempt.docLocalId);
        return deletion && deletion->docType == kind;
    });
}

// `listed` has to hold every server id of the kind. With a partial list, deletions would be
// dropped for documents the server still has. Only deletions that were sent and left in doubt are
// looked at; the documents themselves are not removed here, their local ids are returned for the
// caller.
QList<qint64> Outbox::goneFromWholeList(IDocumentType kind, const QSet<qint64> &listed)
{
    QList<qint64> gone;
    for (const SendingAttemptModel &attempt : m_repo.getSendingAttempts(IDocumentType::modDocDelete)) {
        const std::optional<ModDocDeleteModel> deletion = m_repo.getModDocDelete(attempt.docLocalId);
        if (!deletion || deletion->docType != kind || listed.contains(deletion->docServerId))
            continue;
        m_repo.removeModDocDeleteList({deletion->id});
        unqueue(IDocumentType::modDocDelete, deletion->id);
        // A deletion without a local id is finished all the same, but adds nothing to the result.
        if (deletion->docLocalId)
            gone.append(*deletion->docLocalId);
        qCInfo(lcOutbox) << "the server's whole list of kind" << kind.value() << "lacks the document"
                         << deletion->docServerId << "whose deletion's answer was lost: the deletion is done";
    }
    return gone;
}

// A request that ended at 5 is settled by a download begun at 6. A request that ended at 7 is not,
// since that list may have been made before the server took it. If this run has not listed the
// kind at all, the answer is no.
bool Outbox::askedSince(const SendingAttemptModel &attempt, IDocumentType toldBy, bool whole) const
{
    const std::map<int, qint64> &listed = whole ? m_listedWhole : m_listed;
    const auto at = listed.find(toldBy.value());
    if (at == listed.end())
        return false;
    // Without an end the program ended during the request (none of this
    // run is under way here), and an end an older build stored has no place
    // in the sequence: every download of this run came after either.
    return !attempt.endTimestamp || !attempt.endSequence || at->second > *attempt.endSequence;
}

bool Outbox::serverAsked(IDocumentType kind, qint64 localId) const
{
    for (const SendingAttemptModel &attempt : m_repo.getSendingAttempts(kind)) {
        if (attempt.docLocalId == localId)
            return askedSince(attempt, kind);
    }
    // Without an attempt in doubt there is nothing to ask the server about, and the entry is free
    // to go.
    return true;
}

// `toldBy` is the kind of the document changed: changes have no list of their own, and it is the
// download of their document that shows whether they arrived.
bool Outbox::changeMayGo(const SendingQueueElementModel &entry, IDocumentType toldBy) const
{
    // A deletion's record keeps its change time: only the whole list, where
    // the record is gone or marked deleted, tells that the server took it.
    const bool whole = entry.docType == IDocumentType::modDocDelete;
    for (const SendingAttemptModel &attempt : m_repo.getSendingAttempts(entry.docType)) {
        if (attempt.docLocalId == entry.docId)
            return askedSince(attempt, toldBy, whole);
    }
    return true;
}

bool Outbox::marked(IDocumentType entryKind, qint64 entryId) const
{
    const QList<SendingAttemptModel> attempts = m_repo.getSendingAttempts(entryKind);
    return std::ranges::any_of(attempts, [&](const SendingAttemptModel &a) { return a.docLocalId == entryId; });
}

// The entry may stand in either queue or in both. What is removed are the ids of the queue rows,
// which differ from `entryId`.
void Outbox::unqueue(IDocumentType entryKind, qint64 entryId)
{
    const auto ids = [&](const QList<SendingQueueElementModel> &queue) {
        QList<qint64> out;
        for (const SendingQueueElementModel &e : queue) {
            if (e.docType == entryKind && e.docId == entryId)
                out.append(e.id);
        }
        return out;
    };
    m_repo.removeSendingShortQueueElementList(ids(m_repo.getSendingShortQueue()));
    m_repo.removeSendingQueueElementList(ids(m_repo.getSendingQueue()));
}

QStringList Outbox::unreadableEntries() const
{
    // What each column of a queue row holds, as a person reads it.
    static const QHash<QString, QString> kFields = {
        {QStringLiteral("id"), QString::fromUtf8("номер записи")},
        {QStringLiteral("doc_type"), QString::fromUtf8("вид документа")},
        {QStringLiteral("doc_local_id"), QString::fromUtf8("номер документа")},
        {QStringLiteral("create_timestamp"), QString::fromUtf8("время постановки в очередь")},
        {QStringLiteral("attempt_timestamp"), QString::fromUtf8("начало отправки")},
        {QStringLiteral("attempt_end_timestamp"), QString::fromUtf8("конец отправки")},
        {QStringLiteral("attempt_bodies"), QString::fromUtf8("отправленные данные")},
        {QStringLiteral("attempt_sequence"), QString::fromUtf8("порядок отправки")},
        {QStringLiteral("refusal"), QString::fromUtf8("отказ сервера")},
        {QStringLiteral("other_change_end_timestamp"), QString::fromUtf8("конец отправки другого изменения")},
    };
    QStringList out;
    for (const UnreadableQueueRowModel &row : m_repo.getUnreadableSendingQueueRows()) {
        const QString queue = row.longTerm ? QString::fromUtf8("долгосрочной очереди на отправку")
                                           : QString::fromUtf8("очереди на отправку");
        // An unknown kind is no damage to the row, so it gets its own text and the column names
        // below are not used.
        if (row.unknownKind) {
            out.append(QString::fromUtf8("Запись %1 № %2 (документ №%3): изменение вида %4 этой сборке неизвестно; "
                                         "она оставлена как есть для сборки, которая его знает")
                           .arg(queue)
                           .arg(row.id)
                           .arg(row.docLocalId.value_or(0))
                           .arg(row.docType.value_or(0)));
            continue;
        }
        // The document is named only when both its kind and its id could be read; half of the pair
        // would point to nothing.
        const QString of = row.docType && row.docLocalId
                               ? QString::fromUtf8(" (вид документа %1, №%2)").arg(*row.docType).arg(*row.docLocalId)
                               : QString();
        // A column missing from `kFields` is shown by its database name. The last three values go
        // in through one `arg` call, so a percent sign in one of them is not taken for a place to
        // fill.
        out.append(QString::fromUtf8("Запись %1 № %2%3 не читается: повреждено поле «%4» (%5); она оставлена как есть "
                                     "и не отправляется")
                       .arg(queue)
                       .arg(row.id)
                       .arg(of, kFields.value(row.column, row.column), row.column));
    }
    return out;
}

// Counts queued changes whether or not they were ever tried, unlike `hasWorkThatMayHaveReached`,
// which looks for attempts.
bool Outbox::changesWait() const
{
    const auto any = [](const QList<SendingQueueElementModel> &queue) {
        return std::ranges::any_of(queue, [](const SendingQueueElementModel &e) { return isChangeOfKnown(e.docType); });
    };
    return any(m_repo.getSendingShortQueue()) || any(m_repo.getSendingQueue());
}

void Outbox::found(const Found &found)
{
    // Empty when the download says nothing about posting; false is a real answer, namely that the
    // server holds the document as not posted.
    if (found.posted) {
        // A posting asked for again keeps its sent record: the server held it
        // posted before, so the flag tells nothing of the request, which goes
        // again once this download is done.
        if (std::optional<ModIntroduceModel> posting = m_repo.getModIntroduceFromDoc(found.localId, found.kind);
            posting && !posting->sendingTimestamp && marked(IDocumentType::modIntroduce, posting->id)) {
            // Example: a posting was sent and its answer lost. If the server shows the document
            // posted, the request arrived; if it shows it not posted, the request did not take
            // effect.
            if (posting->introduceDirection == *found.posted) {
                qCInfo(lcOutbox) << "the server holds the posting" << posting->id << "whose answer was lost";
                // The record is kept and marked as sent rather than removed, and a later call
                // passes over it because of this time.
                posting->sendingTimestamp = m_clock.now();
                posting->error = std::nullopt;
                m_repo.updateModIntroduce(*posting);
                unqueue(IDocumentType::modIntroduce, posting->id);
            } else {
                // The server did not take it: what it holds is known again,
                // and the record is a change still to make. A posting or
                // withdrawal saved in its place from now on is weighed
                // against that state, not against a request that may have
                // reached the server.
                const SendingQueueElementModel entry{.docType = IDocumentType::modIntroduce, .docId = posting->id};
                m_repo.endSendingAttempt(entry, IDocumentType::modIntroduce, posting->id, SendingAttemptEnd::answered,
                                         m_clock.now(), 0);
            }
        }
    }
    // Two levels of empty: no outer value means the download does not tell the registry, while an
    // empty inner value means the server holds the document without one. The latter matches a link
    // record that detaches the document.
    if (!found.registry)
        return;
    const std::optional<qint64> registry = *found.registry;
    if (found.kind == IDocumentType::prodIncome) {
        // A link is done only when it asks for the registry the server now shows and was actually
        // sent. One never sent, or one asking for another registry, stays queued.
        for (const ModProdIncomeSetDreestrModel &link : m_repo.getModProdIncomeSetDreestrList()) {
            if (link.docLocalId == found.localId && link.dreestrLocalId == registry
                && marked(IDocumentType::modProdIncomeSetDreestr, link.id)) {
                m_repo.removeModProdIncomeSetDreestrList({link.id});
                unqueue(IDocumentType::modProdIncomeSetDreestr, link.id);
            }
        }
    } else if (found.kind == IDocumentType::inmove) {
        for (const ModInmoveSetDreestrModel &link : m_repo.getModInmoveSetDreestrList()) {
            if (link.docLocalId == found.localId && link.dreestrLocalId == registry
                && marked(IDocumentType::modInmoveSetDreestr, link.id)) {
                m_repo.removeModInmoveSetDreestrList({link.id});
                unqueue(IDocumentType::modInmoveSetDreestr, link.id);
            }
        }
    } else if (found.kind == IDocumentType::hreestrReis) {
        for (const HreestrReisModDreestrModel &link : m_repo.getModHreestrReisModDreestrList()) {
            if (link.hreestrReisLocalId == found.localId && link.dreestrLocalId == registry
                && marked(IDocumentType::hreestrReisModDreestr, link.id)) {
                // The trip's own link becomes what the record said, as a sent link makes it.
                if (std::optional<HreestrReisModel> trip = m_repo.getDocHreestrReis(found.localId)) {
                    trip->dreestrLocalId = link.dreestrLocalId;
                    // The link record holds the local id only, so the server id is looked up. It
                    // stays empty for a registry that has none yet and for a trip detached from
                    // its registry.
                    trip->dreestrId = link.dreestrLocalId ? m_holding(IDocumentType::dreestr, *link.dreestrLocalId).serverId
                                                          : std::nullopt;
                    m_repo.updateDocHreestrReis(*trip, false, {.updateOnly = true});
                }
                m_repo.removeModHreestrReisModDreestrList({link.id});
                unqueue(IDocumentType::hreestrReisModDreestr, link.id);
            }
        }
    }
}

// To be called only when the caller has established that the server's record equals the document
// here, since this is not checked. Returns whether there was an update to settle.
bool Outbox::updateFound(IDocumentType kind, qint64 localId)
{
    // A deletion that waits is told by the record's removal, not by this.
    if (m_repo.getModDocDeleteFromDoc(localId, kind))
        return false;
    bool settled = false;
    // A document may have several update records; each pass removes the one just read, which is
    // what ends the loop.
    while (const std::optional<ModDocUpdateModel> update = m_repo.getModDocUpdateFromDoc(localId, kind)) {
        m_repo.removeModDocUpdateList({update->id});
        unqueue(IDocumentType::modDocUpdate, update->id);
        settled = true;
    }
    // The document's own entry goes as an update too once it has its server id.
    const auto own = [&](const QList<SendingQueueElementModel> &queue) {
        // The document's own entry is taken whether or not it was sent: with equal content on both
        // sides it has nothing left to carry.
        return std::ranges::any_of(queue, [&](const SendingQueueElementModel &e) {
            return e.docType == kind && e.docId == localId;
        });
    };
    if (own(m_repo.getSendingShortQueue()) || own(m_repo.getSendingQueue())) {
        unqueue(kind, localId);
        settled = true;
    }
    if (settled)
        qCInfo(lcOutbox) << "the server holds the document" << localId << "of kind" << kind.value()
                         << "as it is here: its update whose answer was lost is done";
    return settled;
}

void Outbox::removedOnServer(IDocumentType kind, qint64 localId)
{
    // Deletions go whether or not they were sent, because with the record gone from the server
    // there is nothing left to delete.
    while (const std::optional<ModDocDeleteModel> deletion = m_repo.getModDocDeleteFromDoc(localId, kind)) {
        m_repo.removeModDocDeleteList({deletion->id});
        unqueue(IDocumentType::modDocDelete, deletion->id);
    }
}

void Outbox::repaidOnServer(qint64 outcomeLocalId)
{
    std::optional<ModRepaidVsdModel> repaid = m_repo.getModRepaidVsdFromDoc(outcomeLocalId);
    // A record already sent has nothing to settle, and one never sent must stay queued: without an
    // attempt the state on the server cannot come from this request.
    if (!repaid || repaid->sendingTimestamp || !marked(IDocumentType::modRepaidVsd, repaid->id))
        return;
    // As with a posting in `found`, the record stays with its sending time set, and only its queue
    // entry is removed.
    repaid->sendingTimestamp = m_clock.now();
    repaid->error = std::nullopt;
    m_repo.updateModRepaidVsd(*repaid);
    unqueue(IDocumentType::modRepaidVsd, repaid->id);
}

// A link record counts here from the moment it is stored, sent or not. `found` removes the records
// it settles, after which the document no longer waits for them.
bool Outbox::linkWaits(IDocumentType kind, qint64 localId) const
{
    if (kind == IDocumentType::prodIncome)
        return std::ranges::any_of(m_repo.getModProdIncomeSetDreestrList(),
                                   [&](const ModProdIncomeSetDreestrModel &l) { return l.docLocalId == localId; });
    if (kind == IDocumentType::inmove)
        return std::ranges::any_of(m_repo.getModInmoveSetDreestrList(),
                                   [&](const ModInmoveSetDreestrModel &l) { return l.docLocalId == localId; });
    if (kind == IDocumentType::hreestrReis)
        return std::ranges::any_of(m_repo.getModHreestrReisModDreestrList(),
                                   [&](const HreestrReisModDreestrModel &l) { return l.hreestrReisLocalId == localId; });
    // No other kind has link records, so there is nothing to wait for.
    return false;
}

} // namespace vm
