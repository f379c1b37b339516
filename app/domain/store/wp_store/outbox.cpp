#include "domain/store/wp_store/outbox.h"

#include "domain/repository/wp_collections_repository.h"
#include "utils/clock.h"
#include "utils/http_error.h"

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
    try {
        std::rethrow_exception(failure);
    } catch (const HttpException &e) {
        return e.error().kind() != HttpErrorKind::ConnectionError && e.error().kind() != HttpErrorKind::BadCertificate;
    } catch (...) {
        return true;
    }
}

} // namespace

Outbox::Outbox(WpCollectionsRepository &repo, const Clock &clock, Holding holding)
    : m_repo(repo), m_clock(clock), m_holding(std::move(holding))
{
}

Outbox::~Outbox() = default;

QSet<qint64> Outbox::mayHaveReachedServer(IDocumentType kind) const
{
    QSet<qint64> ids;
    for (const SendingAttemptModel &attempt : m_repo.getSendingAttempts(kind))
        ids.insert(attempt.docLocalId);
    return ids;
}

bool Outbox::hasCreatesThatMayHaveReached(bool longterm) const
{
    QList<SendingQueueElementModel> entries = m_repo.getSendingShortQueue();
    if (longterm)
        entries += m_repo.getSendingQueue();
    std::map<int, QSet<qint64>> reached;   // read once a kind
    return std::ranges::any_of(entries, [&](const SendingQueueElementModel &entry) {
        const Held held = m_holding(entry.docType, entry.docId);
        if (!held.exists || held.serverId)
            return false;
        auto at = reached.find(entry.docType.value());
        if (at == reached.end())
            at = reached.emplace(entry.docType.value(), mayHaveReachedServer(entry.docType)).first;
        return at->second.contains(entry.docId);
    });
}

void Outbox::keepCreateTaken(IDocumentType kind, qint64 localId, const QString &conflict)
{
    qCWarning(lcOutbox).noquote() << QStringLiteral("outbox : kind %1, id %2 - ").arg(kind.value()).arg(localId)
                                         + conflict;
    m_createsTaken[{kind.value(), localId}] = conflict;
}

std::optional<QString> Outbox::createTaken(IDocumentType kind, qint64 localId)
{
    const auto it = m_createsTaken.find({kind.value(), localId});
    if (it == m_createsTaken.end())
        return std::nullopt;
    // Resolved once the document has its server id (or is gone).
    const Held held = m_holding(kind, localId);
    if (!held.exists || held.serverId) {
        m_createsTaken.erase(it);
        return std::nullopt;
    }
    return it->second;
}

void Outbox::begin(const SendingQueueElementModel &entry)
{
    m_attempt = Attempt{.entry = entry, .documentType = entry.docType, .documentId = entry.docId};
}

void Outbox::changes(IDocumentType kind, qint64 localId)
{
    if (!m_attempt)
        return;
    m_attempt->documentType = kind;
    m_attempt->documentId = localId;
}

void Outbox::requestLeaves(const std::optional<QString> &body)
{
    if (!m_attempt || m_attempt->left)
        return;
    const SendingQueueElementModel &entry = m_attempt->entry;
    m_attempt->markedBefore = m_repo.beginSendingAttempt(entry.docType, entry.docId, m_clock.now(), body);
    m_attempt->left = true;
}

void Outbox::answered() { end(SendingAttemptEnd::answered); }

void Outbox::failed(const std::exception_ptr &failure)
{
    try {
        end(mayHaveReached(failure) ? SendingAttemptEnd::mayHaveReached : SendingAttemptEnd::notReached);
    } catch (const std::exception &e) {
        qCWarning(lcOutbox) << "the end of a request could not be stored:" << e.what();
    }
}

void Outbox::end(SendingAttemptEnd end)
{
    const std::optional<Attempt> attempt = std::exchange(m_attempt, std::nullopt);
    if (!attempt || !attempt->left)
        return;
    // A request that never left changes nothing an earlier one may have done.
    if (end == SendingAttemptEnd::notReached && attempt->markedBefore)
        end = SendingAttemptEnd::mayHaveReached;
    m_repo.endSendingAttempt(attempt->entry, attempt->documentType, attempt->documentId, end, m_clock.now());
}

void Outbox::listed(IDocumentType kind, const DateTime &startedAt)
{
    const auto [at, added] = m_listed.try_emplace(kind.value(), startedAt);
    if (!added && at->second.isBefore(startedAt))
        at->second = startedAt;
}

bool Outbox::serverAsked(IDocumentType kind, qint64 localId) const
{
    for (const SendingAttemptModel &attempt : m_repo.getSendingAttempts(kind)) {
        if (attempt.docLocalId != localId)
            continue;
        const auto at = m_listed.find(kind.value());
        if (at == m_listed.end())
            return false;
        // Without an end the program ended during the request (none of this
        // run is under way here): every download of this run came after it.
        return !attempt.endTimestamp || at->second.isAfter(*attempt.endTimestamp);
    }
    return true;
}

} // namespace vm
