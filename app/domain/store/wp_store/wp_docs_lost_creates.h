#pragma once
// The creates whose answer was lost, as a document download finds them: a
// document made here that the server may have created without its answer
// arriving is told among the server's records by what its create sent, and
// one that nothing tells apart from a record new here waits for a person.
// Part of the document loader, which alone includes it (wp_docs_loader.cpp,
// and the search for the drivers and parties made here in its own .cpp).

#include "domain/enums/dreestr_types.h"
#include "domain/enums/i_document_type.h"
#include "domain/enums/input_type.h"
#include "domain/model/docs/small_records.h"
#include "domain/model/document_links.h"
#include "domain/model/sys/rec_object.h"
#include "domain/repository/wp_collections_repository.h"
#include "utils/date_time.h"
#include "utils/json.h"
#include "utils/json_depth.h"

#include <QHash>
#include <QList>
#include <QLoggingCategory>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace vm {

Q_DECLARE_LOGGING_CATEGORY(lcDocsLoader)

namespace docs_lost {

// ---- what a record gives back of what was sent

// How a member a create sends comes back in the server's record: as it was
// sent, a time to the second (the create sends no fractions), a calendar day,
// or a weight, which the server may store rounded.
enum class Back { asSent, toTheSecond, day, weight };

template <class M>
using MemberOf = std::variant<qint64 M::*, std::optional<qint64> M::*, double M::*, std::optional<double> M::*,
                              QString M::*, std::optional<QString> M::*, DateTime M::*, std::optional<DateTime> M::*,
                              bool M::*, std::optional<InputType> M::*, DreestrTypes M::*>;

// One member of a document and the form in which the record carries it.
template <class M>
struct Member {
    MemberOf<M> member;
    Back back = Back::asSent;
};

bool sameBack(const DateTime &a, const DateTime &b, Back back);
bool sameBack(double a, double b, Back back);
template <class T>
bool sameBack(const T &a, const T &b, Back)
{
    return a == b;
}
template <class T>
bool sameBack(const std::optional<T> &a, const std::optional<T> &b, Back back)
{
    if (!a || !b)
        return !a && !b;
    return sameBack(*a, *b, back);
}

// Whether the record carries the member and gives it back as `local` holds it.
template <class M>
bool carriesSame(const RecObject<M> &record, const M &server, const M &local, const Member<M> &m, bool &carried)
{
    return std::visit(
        [&](auto pointer) {
            carried = carried_fields::holds(record, pointer);
            return !carried || sameBack(server.*pointer, local.*pointer, m.back);
        },
        m.member);
}

// Whether a whole record (one of the reference lists) gives back every member as `local` holds it.
template <class M, std::size_t N>
bool givesBackAll(const M &server, const M &local, const Member<M> (&members)[N])
{
    return std::all_of(std::begin(members), std::end(members), [&](const Member<M> &m) {
        return std::visit([&](auto pointer) { return sameBack(server.*pointer, local.*pointer, m.back); }, m.member);
    });
}

// The document as a request carried it: `local` with what the kept body
// holds; none where the body does not read (a damaged cell: no JSON, no
// object, nested deeper than any body, members the document cannot hold).
template <class M>
std::optional<M> withBody(const M &local, const QString &body)
{
    try {
        const QByteArray text = body.toUtf8();
        // Copying a value recurses once a level: a body nested deeper than
        // any answer is refused before it is parsed.
        if (jsonNestingDepth(text) > kMaxServerAnswerDepth)
            throw std::invalid_argument("nested deeper than any body");
        const Json sent = Json::parse(text.toStdString());
        if (!sent.is_object())
            throw std::invalid_argument("no JSON object");
        Json merged = local.toJson();
        merged.update(sent);
        return M::fromJson(merged);
    } catch (const std::exception &e) {
        qCWarning(lcDocsLoader) << "a stored request body of" << local.id << "could not be read:" << e.what();
        return std::nullopt;
    }
}

// Names a document made here whose kept request body does not read, which
// the search for its record on the server passes by.
QString unreadableBodyText(IDocumentType kind, qint64 localId);

// The documents made here that the server may have created without its
// answer arriving (a time-out, a gateway failure, a kill): no server id yet,
// and a create still waiting in a sending queue. A server record no local
// document holds is one of them, for a kind numbered from this point's own
// reserve, when it carries the document's kind, prefix, number and date (a
// reserved number is given once; one two documents share tells neither
// apart); for any other kind, when a create of the document may have
// reached the server and the record gives back, member for member, what that
// create sent (`K::sent`, each member the record carries). What a create sent
// is the body kept with its mark, not the row as it is now: the weigher may
// have saved it since. Only for a mark an older build stored, with no body,
// does the row stand for it. The GUID is no
// key: no create carries it, so no record holds one made here. A record is
// taken for one document at most, and a document takes one record.
template <class K>
class LostCreates final {
public:
    using Model = typename K::Model;
    static constexpr bool kByNumber = requires { K::identity; };
    static constexpr bool kByContent = requires { K::sent; };

    // `sessionWp`: the weighing point the HTTP client writes over a body's
    // own (negative: none), which the row standing in for a body carries too.
    LostCreates(WpCollectionsRepository &repo, const QList<Model> &locals, qint64 sessionWp)
    {
        if constexpr (kByNumber || kByContent) {
            if (std::none_of(locals.cbegin(), locals.cend(), [](const Model &m) { return !m.serverId; }))
                return;
            const QList<qint64> queued = repo.getDocumentsWithUnsentChanges(K::kind);
            const QSet<qint64> pending(queued.cbegin(), queued.cend());
            // What the requests that may have reached the server carried.
            QHash<qint64, QList<QString>> reached;
            QSet<qint64> unreadCells;
            for (const SendingAttemptModel &attempt : repo.getSendingAttempts(K::kind)) {
                reached.insert(attempt.docLocalId, attempt.bodies);
                if (attempt.unreadBodies)
                    unreadCells.insert(attempt.docLocalId);
            }
            QSet<QString> shared;
            for (qsizetype i = 0; i < locals.size(); ++i) {
                if (locals[i].serverId || !pending.contains(locals[i].id))
                    continue;
                bool unread = unreadCells.contains(locals[i].id);
                const QList<Model> versions = sentVersions(locals[i], reached.value(locals[i].id), sessionWp, unread);
                if (unread)
                    m_unreadable.append(unreadableBodyText(K::kind, locals[i].id));
                if constexpr (kByNumber) {
                    for (const Model &version : versions) {
                        if (const std::optional<QString> key = numberKey(version)) {
                            if (const auto it = m_numbers.constFind(*key); it != m_numbers.cend() && it.value() != i)
                                shared.insert(*key);
                            m_numbers.insert(*key, i);
                        }
                    }
                }
                if constexpr (kByContent) {
                    if (reached.contains(locals[i].id)) {
                        for (const Model &version : versions)
                            m_sent.push_back({i, asSent(repo, version)});
                    }
                }
            }
            for (const QString &key : std::as_const(shared))
                m_numbers.remove(key);
        }
    }

    // The index of the local document the server's record is, taken once.
    // With a `holder`, the record is under the server id of that other local
    // document, and is the one made here only when it is surely not the
    // holder's: it carries another number, or does not give back what the
    // holder holds. The server then took that one's create under this id.
    // `resolve` gives a record's links as the local ids the rows here hold.
    template <class Resolve>
    std::optional<qsizetype> take(const RecObject<Model> &record, const Resolve &resolve, const Model *holder = nullptr)
    {
        if constexpr (kByNumber) {
            const std::optional<QString> key = numberKey(record.object);
            if (key && (!holder || key != numberKey(*holder))) {
                if (const auto it = m_numbers.constFind(*key); it != m_numbers.cend()) {
                    const qsizetype index = it.value();
                    m_numbers.erase(it);
                    if (!m_taken.contains(index)) {
                        m_taken.insert(index);
                        return index;
                    }
                }
            }
        }
        if constexpr (kByContent) {
            if (m_sent.empty())
                return std::nullopt;
            // The record's links as the local ids the document holds.
            Model server = record.object;
            resolve(server);
            if (holder && givesBack(record, server, *holder))
                return std::nullopt;
            for (const Sent &sent : m_sent) {
                if (!m_taken.contains(sent.index) && givesBack(record, server, sent.asSent)) {
                    m_taken.insert(sent.index);
                    return sent.index;
                }
            }
        }
        return std::nullopt;
    }
    // Whether the local document at `index` took a record.
    bool took(qsizetype index) const { return m_taken.contains(index); }
    // The documents searched for whose kept request bodies do not all read,
    // each named.
    const QStringList &unreadableBodies() const { return m_unreadable; }

private:
    struct Sent {
        qsizetype index;
        Model asSent;
    };

    static std::optional<QString> numberKey(const Model &m)
    {
        if constexpr (kByNumber) {
            if (m.docNum > 0)
                return QStringLiteral("%1 %2 %3 %4-%5-%6")
                    .arg(m.docType)
                    .arg(m.docPref)
                    .arg(m.docNum)
                    .arg(m.docDate.year())
                    .arg(m.docDate.month())
                    .arg(m.docDate.day());
        }
        return std::nullopt;
    }

    // The document as each request that may have reached the server carried
    // it: the row with what the body holds; the row itself, with what the
    // client wrote over it, when no body was kept (a mark of an older build)
    // or none can be read. A body that does not read is passed by, and
    // `unread` set.
    static QList<Model> sentVersions(const Model &local, const QList<QString> &bodies, qint64 sessionWp,
                                     bool &unread)
    {
        QList<Model> versions;
        if constexpr (requires { Model::fromJson(local.toJson()); }) {
            for (const QString &body : bodies) {
                if (std::optional<Model> version = withBody(local, body))
                    versions.append(std::move(*version));
                else
                    unread = true;
            }
        }
        if (versions.isEmpty()) {
            Model asSent = local;
            if constexpr (requires { asSent.wpId = qint64{}; }) {
                if (sessionWp >= 0)
                    asSent.wpId = sessionWp;
            }
            versions.append(asSent);
        }
        return versions;
    }

    // The document with the server ids its create sent for a driver or party
    // made here, which it still names by local id.
    Model asSent(WpCollectionsRepository &repo, const Model &local)
    {
        Model m = local;
        for (const KindLink<Model> &link : LinksOf<Model>::all) {
            const std::optional<qint64> localId = linkedId(m, link.local);
            if (!downloadedKind(link.names) && link.server && !(m.*link.server) && localId)
                m.*link.server = madeHere(repo, link.names, *localId);
        }
        return m;
    }
    std::optional<qint64> madeHere(WpCollectionsRepository &repo, IDocumentType kind, qint64 localId)
    {
        if (kind == IDocumentType::newDriver) {
            const std::optional<NewDriverModel> driver = repo.getNewDriver(localId);
            return driver ? driver->serverId : std::nullopt;
        }
        const std::optional<NewPartyModel> party = repo.getNewParty(localId);
        return party ? party->serverId : std::nullopt;
    }

    static bool givesBack(const RecObject<Model> &record, const Model &server, const Model &sent)
    {
        if constexpr (kByContent) {
            bool compared = false;
            for (const Member<Model> &member : K::sent) {
                bool carried = false;
                if (!carriesSame(record, server, sent, member, carried))
                    return false;
                compared = compared || carried;
            }
            return compared;
        }
        return false;
    }

    QHash<QString, qsizetype> m_numbers;
    std::vector<Sent> m_sent;
    QSet<qsizetype> m_taken;   // documents that took a record
    QStringList m_unreadable;
};

// ---- drivers and parties made here

// The members a create of a driver or party sends that the reference lists
// carry back, of the driver or party as they show one (listedDriver,
// listedParty).
inline const Member<DriverModel> kDriverSent[] = {
    {&DriverModel::driverfio}, {&DriverModel::keyNumb},           {&DriverModel::signFired},
    {&DriverModel::lic},       {&DriverModel::licDate, Back::day}, {&DriverModel::agnId},
};
inline const Member<PartyModel> kPartySent[] = {
    {&PartyModel::jurperson}, {&PartyModel::incomeDate, Back::day}, {&PartyModel::agn}, {&PartyModel::fond}};

// Each driver or party made here whose create may have reached the server
// (of `unsent`, those without a server id) takes the server id of a reference
// record that no other one made here holds (`holderOf`) and that gives back
// what one of those creates sent (the bodies kept with the marks; the row
// when none was kept), one record for one. True when one did. A record that
// gives back what it sent under the server id another one made here holds,
// and not what that one holds, is told to `heldElsewhere` with the holder:
// the server took the create under that id. A kept body that does not read
// is passed by, and its driver or party named in `unreadable`.
template <class Made, class Listed, std::size_t N>
bool takeListed(const QList<Made> &unsent, const QList<SendingAttemptModel> &attempts, const QList<Listed> &listed,
                Listed (*asListed)(const Made &), const Member<Listed> (&sent)[N],
                const std::function<std::optional<Made>(qint64 serverId)> &holderOf,
                const std::function<void(const Made &)> &write,
                const std::function<void(const Made &, const Made &holder, qint64 serverId)> &heldElsewhere,
                IDocumentType kind, QStringList &unreadable)
{
    QHash<qint64, QList<QString>> reached;
    QSet<qint64> unreadCells;
    for (const SendingAttemptModel &attempt : attempts) {
        reached.insert(attempt.docLocalId, attempt.bodies);
        if (attempt.unreadBodies)
            unreadCells.insert(attempt.docLocalId);
    }
    QSet<qint64> taken;
    bool took = false;
    for (Made m : unsent) {
        if (m.serverId || !reached.contains(m.id))
            continue;
        QList<Listed> versions;
        bool unread = unreadCells.contains(m.id);
        for (const QString &body : reached.value(m.id)) {
            if (const std::optional<Made> version = withBody(m, body))
                versions.append(asListed(*version));
            else
                unread = true;
        }
        if (unread)
            unreadable.append(unreadableBodyText(kind, m.id));
        if (versions.isEmpty())
            versions.append(asListed(m));
        std::optional<qint64> found;
        for (const Listed &record : listed) {
            if (taken.contains(record.id) || std::none_of(versions.cbegin(), versions.cend(), [&](const Listed &v) {
                    return givesBackAll(record, v, sent);
                }))
                continue;
            if (const std::optional<Made> holder = holderOf(record.id)) {
                if (!givesBackAll(record, asListed(*holder), sent)) {
                    heldElsewhere(m, *holder, record.id);
                    break;
                }
                continue;
            }
            found = record.id;
            break;
        }
        if (!found)
            continue;
        qCInfo(lcDocsLoader) << "made here" << m.id << "is the server's" << *found << "(its create's answer was lost)";
        taken.insert(*found);
        m.serverId = *found;
        write(m);
        took = true;
    }
    return took;
}

// The documents made here whose create may be on the server unanswered and
// that took no record, each with the records just inserted that may be it:
// every one no row here held before this download (`heldBefore`, by server
// id). Where a kind's records carry nothing of the point
// that made them, nothing else tells such a record apart from the create, so
// the document must not be created again blind. No clock narrows it: a
// record stamped before the request left on the server's clock would be no
// candidate, but only the server's clock at the moment the request left
// could tell, and no reading of it is kept with the request; a download's
// reading is of another moment, and the server's clock may have been set
// forward or back in between. A record held before this download is none:
// it came with a download after the request left only if that download made
// it a candidate already (the outbox keeps those), or took it for the
// document.
template <class K>
QList<std::pair<qint64, QList<qint64>>> mayBeLostCreates(const QList<typename K::Model> &locals,
                                                         const QHash<qint64, SendingAttemptModel> &unanswered,
                                                         const LostCreates<K> &lost,
                                                         const QList<typename K::Model> &inserted,
                                                         const QHash<qint64, qint64> &heldBefore)
{
    QList<std::pair<qint64, QList<qint64>>> out;
    for (qsizetype i = 0; i < locals.size(); ++i) {
        if (locals[i].serverId || !unanswered.contains(locals[i].id) || lost.took(i))
            continue;
        QList<qint64> candidates;
        for (const typename K::Model &record : inserted) {
            if (record.serverId && !heldBefore.contains(*record.serverId))
                candidates.append(*record.serverId);
        }
        if (!candidates.isEmpty())
            out.append({locals[i].id, candidates});
    }
    return out;
}

} // namespace docs_lost
} // namespace vm
