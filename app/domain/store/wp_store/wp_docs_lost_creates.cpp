/*
 * Compares values with what a create sent, and gives drivers and parties made here the server ids
 * of the reference records that match their unanswered creates. The search covers the reference
 * lists as the repository holds them at the call. Server ids are written inside one transaction,
 * while conflicts are only collected there and go to the outbox and the log after it.
 */
#include "domain/store/wp_store/wp_docs_lost_creates.h"

#include "domain/store/wp_store/document_texts.h"
#include "domain/store/wp_store/outbox.h"
#include "domain/store/wp_store/wp_docs_loader.h"
#include "domain/store/wp_store/wp_store.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace vm::docs_lost {

bool sameBack(const DateTime &a, const DateTime &b, Back back)
{
    // The time of day is ignored: 2 May 00:00 and 2 May 18:40 are the same back.
    if (back == Back::day)
        return a.year() == b.year() && a.month() == b.month() && a.day() == b.day();
    // Both sides are cut, not rounded: 10:15:30.400 sent matches 10:15:30 given back, but
    // 10:15:30.900 does not match 10:15:31.
    if (back == Back::toTheSecond)
        return a.truncatedToSeconds().microsecondsSinceEpoch() == b.truncatedToSeconds().microsecondsSinceEpoch();
    return a == b;
}
QString unreadableBodyText(IDocumentType kind, qint64 localId)
{
    return QString::fromUtf8("Отправленные данные документа (вид документа %1, №%2) не читаются и не учтены при "
                             "поиске его записи на сервере: повреждена запись очереди на отправку")
        .arg(kind.value())
        .arg(localId);
}

// Only a weight gets the tolerance: 12.3456 sent matches 12.346 given back (0.0004 apart), but not
// 12.345 (0.0006 apart).
bool sameBack(double a, double b, Back back)
{
    // Half a gram: no two weighings differ by less, and a server that keeps
    // three decimals gives back no more.
    return back == Back::weight ? std::abs(a - b) < 0.0005 : a == b;
}

} // namespace vm::docs_lost

namespace vm {

using namespace docs_lost;

// The drivers and parties made here, which the reference lists bring back.
bool WpDocsLoader::madeHereMayBeListed() const
{
    WpCollectionsRepository &repo = m_store.repository();
    // Both conditions are needed: a row with a server id has nothing to look for, and one whose
    // create cannot have reached the server has no record there.
    const auto mayHave = [this](IDocumentType kind, const auto &list) {
        const QSet<qint64> reached = m_store.outbox().mayHaveReachedServer(kind);
        return std::any_of(list.cbegin(), list.cend(),
                           [&](const auto &m) { return !m.serverId && reached.contains(m.id); });
    };
    return mayHave(IDocumentType::newDriver, repo.getNewDrivers())
           || mayHave(IDocumentType::newParty, repo.getNewParties());
}

QStringList WpDocsLoader::takeListedMadeHere()
{
    QStringList unreadable;
    if (!madeHereMayBeListed())
        return unreadable;
    WpCollectionsRepository &repo = m_store.repository();
    bool took = false;
    QList<std::tuple<IDocumentType, qint64, QString>> heldElsewhere;
    // Binds the kind, which the callback's own arguments do not carry; the texts are built at
    // once, while both documents are at hand.
    const auto heldBy = [&heldElsewhere](IDocumentType kind) {
        return [&heldElsewhere, kind](const auto &m, const auto &holder, qint64 serverId) {
            heldElsewhere.append(
                {kind, m.id, serverIdHeldText(serverId, documentText(m, kind), documentText(holder, kind))});
        };
    };
    repo.runInTransaction([&] {
        took = takeListed<NewDriverModel, DriverModel>(
            repo.getNewDrivers(), repo.getSendingAttempts(IDocumentType::newDriver), repo.getDrivers(),
            &listedDriver, kDriverSent,
            [&repo](qint64 serverId) -> std::optional<NewDriverModel> {
                const std::optional<qint64> id = repo.documentWithServerId(IDocumentType::newDriver, serverId);
                return id ? repo.getNewDriver(*id) : std::nullopt;
            },
            [&repo](const NewDriverModel &m) { repo.updateNewDriver(m); }, heldBy(IDocumentType::newDriver),
            IDocumentType::newDriver, unreadable);
        // The call stands before `|| took` on purpose: the other way round, a driver found above
        // would short-circuit it and the parties would not be searched.
        took = takeListed<NewPartyModel, PartyModel>(
                   repo.getNewParties(), repo.getSendingAttempts(IDocumentType::newParty), repo.getParties(),
                   &listedParty, kPartySent,
                   [&repo](qint64 serverId) -> std::optional<NewPartyModel> {
                       const std::optional<qint64> id = repo.documentWithServerId(IDocumentType::newParty, serverId);
                       return id ? repo.getNewParty(*id) : std::nullopt;
                   },
                   [&repo](const NewPartyModel &m) { repo.updateNewParty(m); }, heldBy(IDocumentType::newParty),
                   IDocumentType::newParty, unreadable)
               || took;
    });
    // Reached only once the transaction has returned, so an exception leaving it reports no
    // conflict.
    for (const auto &[kind, localId, conflict] : std::as_const(heldElsewhere)) {
        m_store.outbox().keepCreateTaken(kind, localId, conflict);
        m_store.addAdmLog(asFailure(conflict));
    }
    // One flag serves both kinds, so a match in either reloads both lists.
    if (took) {
        m_store.reloadNewDrivers();
        m_store.reloadParties();
    }
    return unreadable;
}

} // namespace vm
