#include "domain/store/wp_store/wp_docs_sender.h"

#include "domain/model/document_links.h"
#include "domain/model/reference/doc_lock.h"
#include "domain/repository/ks_repository.h"
#include "domain/repository/wp_collections_repository.h"
#include "domain/store/settings/settings_store.h"
#include "domain/store/store_error.h"
#include "domain/store/wp_store/document_texts.h"
#include "domain/store/wp_store/wp_docs_loader.h"
#include "domain/store/wp_store/wp_store.h"
#include "utils/clock.h"
#include "utils/http_error.h"
#include "utils/json.h"

#include <QLoggingCategory>
#include <QSet>

#include <algorithm>

namespace vm {

Q_LOGGING_CATEGORY(lcDocsSender, "vellmora.wp_store.docs_sender")

// A linked document exists here but the server does not know it yet: the
// entry that refers to it waits for it and is no failure.
class WpDocsSender::ParentNotSent final : public std::runtime_error {
public:
    explicit ParentNotSent(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }
};

// One kind of document: whether and how it exists, how it is sent and how
// its server id, sending time and error are written back. The functions are
// plain (no captures), so the tasks they start never outlive what they use.
struct WpDocsSender::Kind {
    struct Stored {
        bool exists = false;
        std::optional<qint64> serverId;
    };
    IDocumentType kind;
    // The server takes changes of a document of this kind it already knows.
    bool takesUpdates;
    Stored (*stored)(WpCollectionsRepository &, qint64 localId);
    // Sends the document: created on the server, or updated when the server
    // knows it. False when it no longer exists.
    QCoro::Task<bool> (*send)(WpDocsSender &, qint64 localId);
    void (*writeError)(WpCollectionsRepository &, qint64 localId, const std::optional<QString> &text);
    // Removes the document for good once the server has deleted it.
    void (*removeFromBase)(WpCollectionsRepository &, qint64 localId);
};

namespace {

QString dateText(const DateTime &d)
{
    return d.toQDateTime().toString(QStringLiteral("dd.MM.yyyy"));
}

// ---- the kinds: what differs, written once each

struct OutcomeKind {
    using Model = OutcomeModel;
    static constexpr IDocumentType kind = IDocumentType::outcome;
    static std::optional<Model> read(WpCollectionsRepository &r, qint64 id) { return r.getDocOutcome(id); }
    static QList<Model> list(WpCollectionsRepository &r) { return r.getDocOutcomeList(); }
    static std::optional<DateTime> lockDate(const Model &m) { return m.docDate; }
    static void prepare(WpDocsSender &s, Model &m)
    {
        // The department goes with the personal-storage account it belongs to.
        m.personalStorageFaceaccDeptId = std::nullopt;
        if (m.personalStorageFaceaccId) {
            for (const PersonalStorageFaceaccModel &account : s.store().personalStorageFaceaccList.value()) {
                if (account.id == *m.personalStorageFaceaccId) {
                    m.personalStorageFaceaccDeptId = account.deptId;
                    break;
                }
            }
        }
    }
    static QCoro::Task<qint64> create(KsRepository &k, Model m) { return k.createOutcome(std::move(m)); }
    static QCoro::Task<> update(KsRepository &k, Model m) { return k.updateOutcome(std::move(m)); }
    static void write(WpCollectionsRepository &r, const Model &m)
    {
        r.updateDocOutcome(m, false, {.fromChangeTimestamp = true, .updateOnly = true});
    }
    static void removeFromBase(WpCollectionsRepository &r, qint64 id) { r.removeDocOutcomeList(QList<qint64>{id}, {.fromBase = true}); }
};

struct OutcomeTaskKind {
    using Model = OutcomeTaskModel;
    static constexpr IDocumentType kind = IDocumentType::outcomeTask;
    static std::optional<Model> read(WpCollectionsRepository &r, qint64 id) { return r.getDocOutcomeTask(id); }
    static QCoro::Task<qint64> create(KsRepository &k, Model m) { return k.createOutcomeTask(std::move(m)); }
    static QCoro::Task<> update(KsRepository &k, Model m) { return k.updateOutcomeTask(std::move(m)); }
    static void write(WpCollectionsRepository &r, const Model &m)
    {
        r.updateDocOutcomeTask(m, false, {.fromChangeTimestamp = true});
    }
    static void removeFromBase(WpCollectionsRepository &r, qint64 id) { r.removeDocOutcomeTaskList(QList<qint64>{id}); }
};

struct ProdIncomeKind {
    using Model = ProdIncomeModel;
    static constexpr IDocumentType kind = IDocumentType::prodIncome;
    static std::optional<Model> read(WpCollectionsRepository &r, qint64 id) { return r.getDocProdIncome(id); }
    static QList<Model> list(WpCollectionsRepository &r) { return r.getDocProdIncomeList(); }
    static std::optional<DateTime> lockDate(const Model &m) { return m.docDate; }
    static QCoro::Task<qint64> create(KsRepository &k, Model m) { return k.createProdIncome(std::move(m)); }
    static QCoro::Task<> update(KsRepository &k, Model m) { return k.updateProdIncome(std::move(m)); }
    static void write(WpCollectionsRepository &r, const Model &m) { r.updateDocProdIncome(m, false, {.updateOnly = true}); }
    static void removeFromBase(WpCollectionsRepository &r, qint64 id)
    {
        // The receipt goes at once; its boxes the server knows wait for their own deletion.
        r.removeDocProdIncomeList(QList<qint64>{id}, {.fromBase = true, .fromBaseBox = false});
    }
    static void removeUnsent(WpCollectionsRepository &r, qint64 id)
    {
        r.removeDocProdIncomeList(QList<qint64>{id}, {.fromBase = true, .fromBaseBox = true});
    }
};

struct InmoveKind {
    using Model = InmoveModel;
    static constexpr IDocumentType kind = IDocumentType::inmove;
    static std::optional<Model> read(WpCollectionsRepository &r, qint64 id) { return r.getDocInmove(id); }
    static QList<Model> list(WpCollectionsRepository &r) { return r.getDocInmoveList(); }
    static std::optional<DateTime> lockDate(const Model &m) { return m.docDate; }
    static QCoro::Task<qint64> create(KsRepository &k, Model m) { return k.createInmove(std::move(m)); }
    static void write(WpCollectionsRepository &r, const Model &m) { r.updateDocInmove(m, false); }
    static void removeFromBase(WpCollectionsRepository &r, qint64 id)
    {
        r.removeDocInmoveList(QList<qint64>{id}, {.fromBase = true, .fromBaseBox = false});
    }
    static void removeUnsent(WpCollectionsRepository &r, qint64 id)
    {
        r.removeDocInmoveList(QList<qint64>{id}, {.fromBase = true, .fromBaseBox = true});
    }
};

struct TaraKind {
    using Model = TaraModel;
    static constexpr IDocumentType kind = IDocumentType::tara;
    static std::optional<Model> read(WpCollectionsRepository &r, qint64 id) { return r.getDocTara(id); }
    static QList<Model> list(WpCollectionsRepository &r) { return r.getDocTaraAllList(); }
    static QCoro::Task<qint64> create(KsRepository &k, Model m) { return k.createTw(std::move(m)); }
    static void write(WpCollectionsRepository &r, const Model &m) { r.updateDocTara(m); }
    static void created(WpCollectionsRepository &r, qint64 localId, qint64 serverId);
};

struct InmoveBoxKind {
    using Model = InmoveBoxModel;
    static constexpr IDocumentType kind = IDocumentType::inmoveBox;
    static std::optional<Model> read(WpCollectionsRepository &r, qint64 id) { return r.getDocInmoveBox(id); }
    static QCoro::Task<qint64> create(KsRepository &k, Model m) { return k.createInmoveBox(std::move(m)); }
    static void write(WpCollectionsRepository &r, const Model &m) { r.updateDocInmoveBox(m); }
    static void removeFromBase(WpCollectionsRepository &r, qint64 id)
    {
        r.removeDocInmoveBoxList(QList<qint64>{id}, {.fromBase = true});
    }
};

struct ProdincomeBoxKind {
    using Model = ProdincomeBoxModel;
    static constexpr IDocumentType kind = IDocumentType::prodincomeBox;
    static std::optional<Model> read(WpCollectionsRepository &r, qint64 id) { return r.getDocProdincomeBox(id); }
    static QCoro::Task<qint64> create(KsRepository &k, Model m) { return k.createProdincomeBox(std::move(m)); }
    static void write(WpCollectionsRepository &r, const Model &m)
    {
        r.updateDocProdincomeBox(m, false, {.updateOnly = true});
    }
    static void removeFromBase(WpCollectionsRepository &r, qint64 id)
    {
        r.removeDocProdincomeBoxList(QList<qint64>{id}, {.fromBase = true});
    }
};

// The documents that name a driver or party made here by its local id get
// its server id once the server has it: they are sent with it, they show it
// once the reference download brings the driver, and a later tare look-up by
// driver finds the entry. Only what is still unsent is rewritten: a document
// the server does not know, or one it knows with a change not sent yet (a
// tare entry has no server copy to keep in step with, so every entry is);
// the local link stays.
template <class K>
void nameByServerId(WpCollectionsRepository &r, const QList<typename K::Model> &documents,
                    std::optional<qint64> K::Model::*localLink, std::optional<qint64> K::Model::*serverLink,
                    qint64 localId, qint64 serverId, bool unsentOnly = true)
{
    std::optional<QSet<qint64>> changed;   // read once, for the first server-known document met
    const auto unsent = [&](const typename K::Model &m) {
        if (!m.serverId)
            return true;
        if (!changed) {
            const QList<qint64> ids = r.getDocumentsWithUnsentChanges(K::kind);
            changed.emplace(ids.cbegin(), ids.cend());
        }
        return changed->contains(m.id);
    };
    for (typename K::Model m : documents) {
        if (m.*localLink != localId || m.*serverLink || (unsentOnly && !unsent(m)))
            continue;
        m.*serverLink = serverId;
        K::write(r, m);
    }
}

struct NewDriverKind {
    using Model = NewDriverModel;
    static constexpr IDocumentType kind = IDocumentType::newDriver;
    static std::optional<Model> read(WpCollectionsRepository &r, qint64 id) { return r.getNewDriver(id); }
    static QCoro::Task<qint64> create(KsRepository &k, Model m) { return k.createDriver(std::move(m)); }
    static void write(WpCollectionsRepository &r, const Model &m) { r.updateNewDriver(m); }
    static void created(WpCollectionsRepository &r, qint64 localId, qint64 serverId);
};

struct NewPartyKind {
    using Model = NewPartyModel;
    static constexpr IDocumentType kind = IDocumentType::newParty;
    static std::optional<Model> read(WpCollectionsRepository &r, qint64 id) { return r.getNewParty(id); }
    static QCoro::Task<qint64> create(KsRepository &k, Model m) { return k.createParty(std::move(m)); }
    static void write(WpCollectionsRepository &r, const Model &m) { r.updateNewParty(m); }
    static void created(WpCollectionsRepository &r, qint64 localId, qint64 serverId);
};

struct HreestrKind {
    using Model = HreestrModel;
    static constexpr IDocumentType kind = IDocumentType::hreestr;
    static std::optional<Model> read(WpCollectionsRepository &r, qint64 id) { return r.getDocHreestr(id); }
    static QCoro::Task<qint64> create(KsRepository &k, Model m) { return k.createHreestr(std::move(m)); }
    static QCoro::Task<> update(KsRepository &k, Model m) { co_await k.updateHreestr(std::move(m)); }
    static void write(WpCollectionsRepository &r, const Model &m) { r.updateDocHreestr(m, false, {.fromChangeTimestamp = true}); }
    static void removeFromBase(WpCollectionsRepository &r, qint64 id) { r.removeDocHreestrList(QList<qint64>{id}); }
};

struct DreestrKind {
    using Model = DreestrModel;
    static constexpr IDocumentType kind = IDocumentType::dreestr;
    static std::optional<Model> read(WpCollectionsRepository &r, qint64 id) { return r.getDocDreestr(id); }
    static QCoro::Task<qint64> create(KsRepository &k, Model m) { return k.createDreestr(std::move(m)); }
    static void write(WpCollectionsRepository &r, const Model &m) { r.updateDocDreestr(m); }
    static void removeFromBase(WpCollectionsRepository &r, qint64 id) { r.removeDocDreestrList(QList<qint64>{id}); }
};

struct IreestrKind {
    using Model = IreestrModel;
    static constexpr IDocumentType kind = IDocumentType::ireestr;
    static std::optional<Model> read(WpCollectionsRepository &r, qint64 id) { return r.getDocIreestr(id); }
    static QCoro::Task<qint64> create(KsRepository &k, Model m) { return k.createIreestr(std::move(m)); }
    static QCoro::Task<> update(KsRepository &k, Model m) { co_await k.updateIreestr(std::move(m)); }
    static void write(WpCollectionsRepository &r, const Model &m) { r.updateDocIreestr(m, false, {.fromChangeTimestamp = true}); }
    static void removeFromBase(WpCollectionsRepository &r, qint64 id) { r.removeDocIreestrList(QList<qint64>{id}); }
};

struct HreestrReisKind {
    using Model = HreestrReisModel;
    static constexpr IDocumentType kind = IDocumentType::hreestrReis;
    static std::optional<Model> read(WpCollectionsRepository &r, qint64 id) { return r.getDocHreestrReis(id); }
    static QList<Model> list(WpCollectionsRepository &r) { return r.getDocHreestrReisList(); }
    static std::optional<DateTime> lockDate(const Model &m)
    {
        return m.bruttoDate ? m.bruttoDate : std::optional<DateTime>(m.createTimestamp);
    }
    static QCoro::Task<qint64> create(KsRepository &k, Model m) { return k.createHreestrReis(std::move(m)); }
    static QCoro::Task<> update(KsRepository &k, Model m) { return k.updateHreestrReis(std::move(m)); }
    static void write(WpCollectionsRepository &r, const Model &m) { r.updateDocHreestrReis(m, false, {.updateOnly = true}); }
    static void removeFromBase(WpCollectionsRepository &r, qint64 id)
    {
        r.removeDocHreestrReisList(QList<qint64>{id}, {.fromBase = true, .fromBaseChildren = false});
    }
    static void removeUnsent(WpCollectionsRepository &r, qint64 id)
    {
        r.removeDocHreestrReisList(QList<qint64>{id}, {.fromBase = true, .fromBaseChildren = true});
    }
};

struct HreestrTicketKind {
    using Model = HreestrTicketModel;
    static constexpr IDocumentType kind = IDocumentType::hreestrTicket;
    static std::optional<Model> read(WpCollectionsRepository &r, qint64 id) { return r.getDocHreestrTicket(id); }
    static void prepare(WpDocsSender &s, Model &m)
    {
        if (!m.parentLocalId)
            return;
        // The server takes no change of a ticket it has, so a ticket goes
        // once its share of the trip's net weight is final: with the trip
        // closed (closing spreads the net weight over the tickets). Until
        // then it waits in the queue, as for a trip not yet sent.
        if (!m.serverId) {
            const std::optional<HreestrReisModel> trip = s.store().repository().getDocHreestrReis(*m.parentLocalId);
            if (trip && trip->status != DocStatuses::closed)
                throw WpDocsSender::ParentNotSent(QString::fromUtf8("Талон (№ ") + QString::number(m.id)
                                                  + QString::fromUtf8(") ждёт закрытия рейса: его доля веса ещё не известна"));
        }
    }
    static QCoro::Task<qint64> create(KsRepository &k, Model m) { return k.createHreestrTicket(std::move(m)); }
    static void write(WpCollectionsRepository &r, const Model &m) { r.updateDocHreestrTicket(m, false, {.updateOnly = true}); }
    static void removeFromBase(WpCollectionsRepository &r, qint64 id)
    {
        r.removeOldDocHreestrTicketList(QList<qint64>{id}, {.fromBase = true});
    }
};

struct HreestrConGroupKind {
    using Model = HreestrConGroupModel;
    static constexpr IDocumentType kind = IDocumentType::hreestrConGroup;
    static std::optional<Model> read(WpCollectionsRepository &r, qint64 id) { return r.getDocHreestrConGroup(id); }
    static QCoro::Task<qint64> create(KsRepository &k, Model m) { return k.createHreestrConGroup(std::move(m)); }
    static void write(WpCollectionsRepository &r, const Model &m) { r.updateDocHreestrConGroup(m, false, {.updateOnly = true}); }
    static void removeFromBase(WpCollectionsRepository &r, qint64 id)
    {
        r.removeDocHreestrConGroupList(QList<qint64>{id}, {.fromBase = true});
    }
};

struct HreestrBoxKind {
    using Model = HreestrBoxModel;
    static constexpr IDocumentType kind = IDocumentType::hreestrBox;
    static std::optional<Model> read(WpCollectionsRepository &r, qint64 id) { return r.getDocHreestrBox(id); }
    static QCoro::Task<qint64> create(KsRepository &k, Model m) { return k.createHreestrBox(std::move(m)); }
    static void write(WpCollectionsRepository &r, const Model &m) { r.updateDocHreestrBox(m, false, {.updateOnly = true}); }
    static void removeFromBase(WpCollectionsRepository &r, qint64 id)
    {
        r.removeDocHreestrBoxList(QList<qint64>{id}, {.fromBase = true});
    }
};

// Each document whose link beside a server id names the record of kind
// `made` just created by its local id takes that server id (the links
// tables tell which fields): the documents weighed with a tare entry keep its
// server id beside the local link, as the download would give it them.
void nameCreated(WpCollectionsRepository &r, IDocumentType made, qint64 localId, qint64 serverId)
{
    const auto one = [&]<class K>() {
        using Model = typename K::Model;
        for (const KindLink<Model> &link : LinksOf<Model>::all) {
            const auto *local = std::get_if<std::optional<qint64> Model::*>(&link.local);
            if (link.names == made && link.server && local)
                nameByServerId<K>(r, K::list(r), *local, link.server, localId, serverId, K::kind != IDocumentType::tara);
        }
    };
    one.template operator()<OutcomeKind>();
    one.template operator()<InmoveKind>();
    one.template operator()<ProdIncomeKind>();
    one.template operator()<HreestrReisKind>();
    one.template operator()<TaraKind>();
}

void NewDriverKind::created(WpCollectionsRepository &r, qint64 localId, qint64 serverId)
{
    nameCreated(r, kind, localId, serverId);
}

void NewPartyKind::created(WpCollectionsRepository &r, qint64 localId, qint64 serverId)
{
    nameCreated(r, kind, localId, serverId);
}

void TaraKind::created(WpCollectionsRepository &r, qint64 localId, qint64 serverId)
{
    nameCreated(r, kind, localId, serverId);
}

// ---- the generic steps over a kind

template <class K>
WpDocsSender::Kind::Stored storedOf(WpCollectionsRepository &r, qint64 localId)
{
    const std::optional<typename K::Model> m = K::read(r, localId);
    if (!m)
        return {};
    return {true, m->serverId};
}

template <class K>
constexpr bool kTakesUpdates = requires(KsRepository &k, typename K::Model m) { K::update(k, m); };

template <class K>
void removeUnsentOf(WpCollectionsRepository &r, qint64 localId);

template <class K>
bool markedDeleted(const typename K::Model &m)
{
    if constexpr (requires { m.signDel; })
        return m.signDel;
    else
        return false;
}

// The document as the create carries it: the row as stored, with the server
// ids its links to a driver or party made here take on the way, and the
// weighing point the HTTP client writes over the body's own (the session's).
// A record of the server is matched against this, not the row as it is later.
template <class K>
QString sentBody(WpDocsSender &sender, const typename K::Model &stored, const typename K::Model &wire)
{
    typename K::Model body = stored;
    for (const KindLink<typename K::Model> &link : LinksOf<typename K::Model>::all) {
        if (!downloadedKind(link.names) && link.server && linkedId(stored, link.local) && !(stored.*link.server))
            body.*link.server = wire.*link.server;
    }
    if constexpr (requires { body.wpId = qint64{}; }) {
        if (const qint64 wp = sender.store().settings().global().wpId; wp >= 0)
            body.wpId = wp;
    }
    return jsonToText(body.toJson());
}

// The links of a document as the server takes them: each record it names by
// a local id goes as that record's server id, by the kind's links table.
template <class M>
void sendLinks(WpDocsSender &sender, M &m)
{
    for (const KindLink<M> &link : LinksOf<M>::all) {
        const std::optional<qint64> local = linkedId(m, link.local);
        if (!link.sent || !local)
            continue;
        if (!link.server)
            setLinkedId(m, link.local, sender.requiredServerId(link.names, *local));
        else if (link.given == LinkId::here || !(m.*link.server))
            m.*link.server = sender.requiredServerId(link.names, *local);
    }
}

// Kinds the server keeps no list of for this program to search: a create of
// one whose answer was lost cannot be found by a download.
template <class K>
constexpr bool kListed = K::kind.value() != IDocumentType::tara.value();

template <class K>
QCoro::Task<bool> sendDocument(WpDocsSender &sender, qint64 localId)
{
    WpStore &store = sender.store();
    const std::optional<typename K::Model> stored = K::read(store.repository(), localId);
    if (!stored)
        co_return false;
    const bool deleted = markedDeleted<K>(*stored);
    // Deleted here after its create's answer was lost, and since found on the
    // server by a download: its deletion record goes instead.
    if (deleted && stored->serverId)
        co_return false;
    // The server has it already, under a server id another document holds.
    if (!stored->serverId) {
        if (const std::optional<QString> taken = sender.store().outbox().createTaken(K::kind, localId))
            throw StoreError(asFailure(*taken));
    }
    if (!stored->serverId && kListed<K> && !sender.store().outbox().serverAsked(K::kind, localId)) {
        const QString text = Outbox::waitsForServerText(deleted);
        store.addAdmLog(text + u' ' + sender.entryText({.docType = K::kind, .docId = localId}));
        throw StoreError(text);
    }
    if (deleted && !stored->serverId) {
        // The download told: the server never took it. It goes here too.
        qCInfo(lcDocsSender).noquote()
            << QStringLiteral("Удалённый документ (вид %1, №%2) не найден на сервере и удалён").arg(K::kind.value()).arg(localId);
        removeUnsentOf<K>(store.repository(), localId);
        co_return false;
    }
    // A document the server does not know is not created in the site's
    // closed period (an update is judged by its record, see sendEntry).
    if constexpr (requires { K::lockDate(*stored); }) {
        if (!stored->serverId)
            sender.checkLockDate(K::kind, K::lockDate(*stored));
    }
    typename K::Model wire = *stored;
    if constexpr (requires { K::prepare(sender, wire); })
        K::prepare(sender, wire);
    sendLinks(sender, wire);
    std::optional<qint64> createdId;
    if (stored->serverId) {
        // A change record of a kind the server takes no changes of never
        // comes here: the sender drops it first.
        if constexpr (kTakesUpdates<K>) {
            sender.store().outbox().requestLeaves();
            co_await K::update(store.server(), wire);
        }
    } else {
        if constexpr (!kListed<K>) {
            // No list tells whether the server took an earlier one: it goes
            // again, a second entry there being the lesser harm (see README).
            if (!sender.store().outbox().serverAsked(K::kind, localId)) {
                const QString text = QStringLiteral("Запись журнала тары (№%1) отправлена снова: ответ на прошлую "
                                                    "отправку не получен, а проверить её на сервере нельзя")
                                         .arg(localId);
                qCWarning(lcDocsSender).noquote() << text;
                store.addAdmLog(text);
            }
        }
        sender.store().outbox().requestLeaves(sentBody<K>(sender, *stored, wire));
        createdId = co_await K::create(store.server(), wire);
    }
    // The weigher may have saved the document while the server answered: the
    // row is read again, and the send changes only what it decides.
    std::optional<typename K::Model> result = K::read(store.repository(), localId);
    if (!result) {
        qCWarning(lcDocsSender).noquote()
            << QStringLiteral("Документ (вид %1, №%2) удалён во время отправки").arg(K::kind.value()).arg(localId);
        co_return true;
    }
    if (createdId) {
        // Taken by the server, but this computer's documents of the kind
        // allow a server id once: the document waits without it.
        if (const std::optional<qint64> holder = store.repository().documentWithServerId(K::kind, *createdId);
            holder && *holder != localId) {
            const std::optional<typename K::Model> other = K::read(store.repository(), *holder);
            const QString text = serverIdHeldText(*createdId, documentText(*result, K::kind),
                                                  other ? documentText(*other, K::kind) : QString::number(*holder));
            sender.store().outbox().keepCreateTaken(K::kind, localId, text);
            store.addAdmLog(asFailure(text));
            throw StoreError(asFailure(text));
        }
        result->serverId = *createdId;
    }
    result->sendingTimestamp = store.clock().now();
    if constexpr (requires { result->error; })
        result->error = isFieldReplacedText(result->error) ? result->error : std::nullopt;
    // Deleted here while its create was on the wire: the deletion now goes
    // for the server id the answer gave.
    const bool deletedMeanwhile = createdId && markedDeleted<K>(*result);
    WpCollectionsRepository &repo = store.repository();
    repo.runInTransaction([&] {
        if (deletedMeanwhile)
            repo.assignServerId(K::kind, localId, *createdId);
        K::write(repo, *result);
        if constexpr (requires { K::created(repo, localId, qint64{}); }) {
            if (createdId)
                K::created(repo, localId, *createdId);
        }
    });
    co_return true;
}

template <class K>
void writeErrorOf(WpCollectionsRepository &r, qint64 localId, const std::optional<QString> &text)
{
    if constexpr (requires(typename K::Model m) { m.error = text; }) {
        std::optional<typename K::Model> m = K::read(r, localId);
        if (!m)
            return;
        m->error = text;
        K::write(r, *m);
    }
}

template <class K>
void removeFromBaseOf(WpCollectionsRepository &r, qint64 localId)
{
    if constexpr (requires { &K::removeFromBase; })
        K::removeFromBase(r, localId);
}

// Removes a document the server never had, with its parts (none of which
// the server can have either).
template <class K>
void removeUnsentOf(WpCollectionsRepository &r, qint64 localId)
{
    if constexpr (requires { &K::removeUnsent; })
        K::removeUnsent(r, localId);
    else
        removeFromBaseOf<K>(r, localId);
}

template <class K>
const WpDocsSender::Kind kKind{K::kind,          kTakesUpdates<K>,  &storedOf<K>,
                               &sendDocument<K>, &writeErrorOf<K>, &removeFromBaseOf<K>};

// Told from the failure itself rather than by a handler of its own in the
// run: with g++ 12 a typed handler there, after a co_await, did not match.
bool waitsForParent(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const WpDocsSender::ParentNotSent &) {
        return true;
    } catch (...) {
        return false;
    }
}

// The order a run sends its entries in: what an entry links to comes first.
// New drivers and parties, then the tare entries naming them, then the
// registries, journals and orders, then the weighing documents, then their
// parts (tickets, boxes, container groups), last the modification records of
// documents (which need the document's server id). Entries of one rank keep
// their queue order.
int sendRank(IDocumentType kind)
{
    switch (kind.value()) {
    case IDocumentType::newDriver.value():
    case IDocumentType::newParty.value(): return 0;
    case IDocumentType::tara.value(): return 1;
    case IDocumentType::dreestr.value():
    case IDocumentType::ireestr.value():
    case IDocumentType::hreestr.value():
    case IDocumentType::outcomeTask.value(): return 2;
    case IDocumentType::outcome.value():
    case IDocumentType::prodIncome.value():
    case IDocumentType::inmove.value():
    case IDocumentType::hreestrReis.value(): return 3;
    case IDocumentType::hreestrTicket.value():
    case IDocumentType::hreestrConGroup.value():
    case IDocumentType::hreestrBox.value():
    case IDocumentType::inmoveBox.value():
    case IDocumentType::prodincomeBox.value(): return 4;
    default: return 5;
    }
}

// The certificate a repayment of the shipment repays: the shipment's own,
// or, for one received from another site, that of the shipment it came as.
std::optional<FgisMercuryModel> repaidCertificate(WpCollectionsRepository &repo, qint64 shipmentLocalId)
{
    if (std::optional<FgisMercuryModel> own = repo.getDocFgisMercuryFromOutcome(shipmentLocalId))
        return own;
    const std::optional<OutcomeModel> shipment = repo.getDocOutcome(shipmentLocalId);
    if (!shipment || !shipment->parentId)
        return std::nullopt;
    const std::optional<OutcomeModel> sender = repo.getDocOutcomeFromServerId(*shipment->parentId);
    return sender ? repo.getDocFgisMercuryFromOutcome(sender->id) : std::nullopt;
}

const WpDocsSender::Kind *const kAllKinds[] = {
    &kKind<OutcomeKind>,     &kKind<OutcomeTaskKind>,   &kKind<ProdIncomeKind>,      &kKind<InmoveKind>,
    &kKind<TaraKind>,        &kKind<InmoveBoxKind>,     &kKind<ProdincomeBoxKind>,   &kKind<NewDriverKind>,
    &kKind<NewPartyKind>,    &kKind<HreestrKind>,       &kKind<DreestrKind>,         &kKind<IreestrKind>,
    &kKind<HreestrReisKind>, &kKind<HreestrTicketKind>, &kKind<HreestrConGroupKind>, &kKind<HreestrBoxKind>,
};

} // namespace

WpDocsSender::WpDocsSender(WpStore &store)
    : m_store(store)
{
    for (const Kind *kind : kAllKinds)
        m_kinds[kind->kind.value()] = kind;
    const DateTime stored = m_store.settings().global().docsSyncTimestamp;
    if (!(stored == settingsNeverTimestamp()))
        timestamp.set(stored);
    lastRunEnd.set(timestamp.value());
}

WpDocsSender::~WpDocsSender() = default;

const WpDocsSender::Kind *WpDocsSender::kindOf(IDocumentType kind) const
{
    const auto it = m_kinds.find(kind.value());
    return it == m_kinds.end() ? nullptr : it->second;
}

std::optional<qint64> WpDocsSender::serverIdOf(IDocumentType kind, qint64 localId)
{
    const Kind *k = kindOf(kind);
    return k ? k->stored(m_store.repository(), localId).serverId : std::nullopt;
}

qint64 WpDocsSender::requiredServerId(IDocumentType kind, qint64 localId)
{
    const Kind *k = kindOf(kind);
    const Kind::Stored stored = k ? k->stored(m_store.repository(), localId) : Kind::Stored{};
    if (!stored.exists)
        throw StoreError(QString::fromUtf8("Связанный документ (вид ") + QString::number(kind.value())
                         + QString::fromUtf8(", № ") + QString::number(localId) + QString::fromUtf8(") не найден"));
    if (!stored.serverId)
        throw ParentNotSent(QString::fromUtf8("Связанный документ (вид ") + QString::number(kind.value())
                            + QString::fromUtf8(", № ") + QString::number(localId)
                            + QString::fromUtf8(") ещё не отправлен на сервер"));
    return *stored.serverId;
}

std::optional<DateTime> WpDocsSender::lockDateOf(IDocumentType kind) const
{
    const GlobalSettingsModel &global = m_store.settings().global();
    if (kind == IDocumentType::outcome)
        return global.outcomeLockDate;
    if (kind == IDocumentType::prodIncome)
        return global.prodIncomeLockDate;
    if (kind == IDocumentType::inmove)
        return global.imoveLockDate;
    if (kind == IDocumentType::hreestrReis)
        return global.harvLockDate;
    return std::nullopt;
}

void WpDocsSender::checkLockDate(IDocumentType kind, const std::optional<DateTime> &date) const
{
    const std::optional<DateTime> lock = lockDateOf(kind);
    if (isLockedByDate(date, lock))
        throw StoreError(QString::fromUtf8("Документ от ") + dateText(*date)
                         + QString::fromUtf8(" относится к закрытому периоду (дата блокировки ") + dateText(*lock)
                         + QLatin1Char(')'));
}

Outbox::Held WpDocsSender::held(WpCollectionsRepository &repo, IDocumentType kind, qint64 localId)
{
    const auto k = std::ranges::find_if(kAllKinds, [&](const Kind *k) { return k->kind == kind; });
    const Kind::Stored stored = k != std::end(kAllKinds) ? (*k)->stored(repo, localId) : Kind::Stored{};
    return {stored.exists, stored.serverId};
}

QString WpDocsSender::entryText(const SendingQueueElementModel &entry) const
{
    return (kindOf(entry.docType) ? QStringLiteral("(вид документа %1, №%2)") : QStringLiteral("(вид записи %1, №%2)"))
        .arg(entry.docType.value())
        .arg(entry.docId);
}

void WpDocsSender::forgetSettledFailure()
{
    if (m_running || progress() >= 0)
        return;
    try {
        WpCollectionsRepository &repo = m_store.repository();
        if (!repo.getSendingQueue().isEmpty() || !repo.getSendingShortQueue().isEmpty())
            return;
    } catch (const std::exception &e) {
        qCWarning(lcDocsSender) << "the sending queues could not be read:" << e.what();
        return;
    }
    exception.set(nullptr);
    progress.set(100);
}

QCoro::Task<bool> WpDocsSender::sendShort(bool hideMessage)
{
    if (m_running)
        co_return false;
    isHideMessage.set(hideMessage);
    const bool result = co_await run(false);
    isHideMessage.set(false);
    co_return result;
}

QCoro::Task<bool> WpDocsSender::sendLongterm()
{
    if (m_running)
        co_return false;
    const bool result = co_await run(true);
    const DateTime end = m_store.clock().now();
    timestamp.set(end);
    lastRunEnd.set(end);
    try {
        SettingsStore::GlobalArgs changes{.docsSyncTimestamp = end};
        co_await m_store.settings().setGlobal(std::move(changes));
    } catch (...) {
        qCWarning(lcDocsSender).noquote() << QString::fromUtf8("Время окончания долгосрочной отправки не сохранено");
    }
    co_return result;
}

QCoro::Task<bool> WpDocsSender::run(bool longterm)
{
    m_running = true;
    m_changesTaken.clear();
    progress.set(1);
    exception.set(nullptr);
    WpCollectionsRepository &repo = m_store.repository();
    QList<SendingQueueElementModel> entries;
    try {
        entries = longterm ? repo.getSendingQueue() : repo.getSendingShortQueue();
    } catch (...) {
        exception.set(std::current_exception());
        progress.set(-100);
        m_running = false;
        co_return false;
    }

    std::ranges::stable_sort(entries, {}, [](const SendingQueueElementModel &e) { return sendRank(e.docType); });

    bool anyFailed = false;
    qsizetype finished = 0;
    // The ranks send parents first. The entries that waited for a linked
    // document are tried again after a pass that sent something, for the
    // links the ranks do not order (a shipment's overload part is a shipment).
    QList<SendingQueueElementModel> pass = entries;
    QList<SendingQueueElementModel> waiting;
    while (!pass.isEmpty()) {
        bool anySent = false;
        waiting.clear();
        for (const SendingQueueElementModel &entry : pass) {
            try {
                m_store.outbox().begin(entry);
                underWay.set(entry);
                const Outcome outcome = co_await sendEntry(entry);
                underWay.set(std::nullopt);
                m_store.outbox().answered();
                if (outcome == Outcome::dropped)
                    qCWarning(lcDocsSender).noquote()
                        << QStringLiteral("Запись очереди отправки (вид документа %1, документ %2) снята: отправлять нечего")
                               .arg(entry.docType.value())
                               .arg(entry.docId);
                anySent = anySent || outcome == Outcome::sent;
                if (longterm)
                    repo.removeSendingQueueElementList({entry.id});
                else
                    repo.removeSendingShortQueueElementList({entry.id});
            } catch (...) {
                const std::exception_ptr failure = std::current_exception();
                underWay.set(std::nullopt);
                m_store.outbox().failed(failure);
                if (waitsForParent(failure)) {
                    waiting.append(entry);
                    continue;
                }
                const QString text = errDescription(failure);
                if (!anyFailed)
                    exception.set(failure);
                anyFailed = true;
                qCWarning(lcDocsSender).noquote() << QStringLiteral("wp_docs_sender : kind ")
                                                         + QString::number(entry.docType.value())
                                                         + QStringLiteral(", id ") + QString::number(entry.docId)
                                                         + QStringLiteral(" - ") + text;
                try {
                    // A create the server may have taken, its answer lost:
                    // from now on the document says it waits for a download
                    // to tell, not the failure of a request that may well
                    // have done its work.
                    // A change of a document the server knows says so too.
                    recordFailure(entry, m_store.outbox().createWaits(entry, failure) ? Outbox::waitsForServerText(false)
                                         : m_store.outbox().changeWaits(entry, failure) ? changeWaitsText(entry)
                                                                                        : text);
                    if (!longterm) {
                        // Retried in the long-term queue from now on.
                        // The new entry takes the marks of the one it replaces.
                        repo.runInTransaction([&] {
                            repo.addSendingQueueElement(entry);
                            repo.removeSendingShortQueueElementList({entry.id});
                        });
                    }
                } catch (const std::exception &e) {
                    qCWarning(lcDocsSender).noquote() << QString::fromUtf8("Сбой отправки не записан в документ:") << QString::fromUtf8(e.what());
                }
            }
            ++finished;
            const int percent = int(finished * 100 / entries.size());
            progress.set(anyFailed ? -std::max(1, percent) : std::max(1, percent));
        }
        if (!anySent || waiting.size() == pass.size())
            break;
        pass = waiting;
    }
    // What still waits goes in a later run, quietly: from the short queue,
    // which every send runs, so it follows its parent in the first run after
    // the one that sends the parent.
    for (const SendingQueueElementModel &entry : std::as_const(waiting)) {
        qCInfo(lcDocsSender).noquote()
            << QStringLiteral("Запись очереди отправки (вид документа %1, документ %2) ждёт отправки связанного документа")
                   .arg(entry.docType.value())
                   .arg(entry.docId);
        if (!longterm)
            continue;
        try {
            repo.runInTransaction([&] {
                // A save during the run may have queued the same object again.
                const QList<SendingQueueElementModel> shortQueue = repo.getSendingShortQueue();
                const bool queued = std::ranges::any_of(shortQueue, [&](const SendingQueueElementModel &e) {
                    return e.docType == entry.docType && e.docId == entry.docId;
                });
                // The new entry takes the marks of the one it replaces.
                if (!queued)
                    repo.addSendingShortQueueElement(entry);
                repo.removeSendingQueueElementList({entry.id});
            });
        } catch (const std::exception &e) {
            qCWarning(lcDocsSender).noquote() << QString::fromUtf8("Ожидающая запись не перенесена в короткую очередь:")
                                               << QString::fromUtf8(e.what());
        }
    }
    lastRunEnd.set(m_store.clock().now());
    progress.set(anyFailed ? -100 : 100);
    m_running = false;
    m_store.docsSyncEnded.emit();
    co_return !anyFailed;
}

QCoro::Task<WpDocsSender::Outcome> WpDocsSender::sendEntry(const SendingQueueElementModel &entry)
{
    WpCollectionsRepository &repo = m_store.repository();
    KsRepository &server = m_store.server();
    const DateTime now = m_store.clock().now();
    const IDocumentType kind = entry.docType;

    if (kind == IDocumentType::modIntroduce) {
        std::optional<ModIntroduceModel> record = repo.getModIntroduce(entry.docId);
        if (!record)
            co_return Outcome::dropped;
        waitUntilServerTold(entry, record->docType);
        const qint64 serverId = requiredServerId(record->docType, record->docLocalId);
        m_store.outbox().changeOf(record->docType, record->docLocalId);
        m_store.outbox().requestLeaves();
        co_await server.introduceDoc(record->docType, serverId, record->introduceDirection);
        record->sendingTimestamp = now;
        record->error = std::nullopt;
        repo.updateModIntroduce(*record);
        co_return Outcome::sent;
    }
    if (kind == IDocumentType::modDocDelete) {
        const std::optional<ModDocDeleteModel> record = repo.getModDocDelete(entry.docId);
        if (!record)
            co_return Outcome::dropped;
        waitUntilServerTold(entry, record->docType);
        m_store.outbox().requestLeaves();
        co_await server.deleteDoc(*record);
        repo.runInTransaction([&] {
            if (const Kind *k = kindOf(record->docType); k && record->docLocalId)
                k->removeFromBase(repo, *record->docLocalId);
            repo.removeModDocDeleteList({record->id});
        });
        co_return Outcome::sent;
    }
    if (kind == IDocumentType::modDocUpdate) {
        const std::optional<ModDocUpdateModel> record = repo.getModDocUpdate(entry.docId);
        if (!record)
            co_return Outcome::dropped;
        const Kind *k = kindOf(record->docType);
        if (!k)
            throw StoreError(QString::fromUtf8("Неизвестный вид документа: ") + QString::number(record->docType.value()));
        // The server has no operation that changes a document of this kind
        // once it has it: the record could never be sent, and retrying it
        // would keep it waiting for ever.
        if (!k->takesUpdates) {
            const QString text = QString::fromUtf8("Изменение документа (вид ") + QString::number(record->docType.value())
                                 + QString::fromUtf8(", № ") + QString::number(record->docLocalId)
                                 + QString::fromUtf8(") не отправлено: сервер не принимает изменений документов этого вида");
            qCWarning(lcDocsSender).noquote() << text;
            m_store.addAdmLog(text);
            repo.runInTransaction([&] {
                // An earlier run's failure of this record was written into the document too.
                if (record->error)
                    k->writeError(repo, record->docLocalId, std::nullopt);
                repo.removeModDocUpdateList({record->id});
            });
            co_return Outcome::dropped;
        }
        // A change made in the site's closed period never goes to the server:
        // retrying it would fail the same way for ever.
        if (const std::optional<DateTime> lock = lockDateOf(record->docType);
            isLockedByDate(record->createTimestamp, lock)) {
            const QString text = QString::fromUtf8("Изменение документа (вид ") + QString::number(record->docType.value())
                                 + QString::fromUtf8(", № ") + QString::number(record->docLocalId)
                                 + QString::fromUtf8(") от ") + dateText(record->createTimestamp)
                                 + QString::fromUtf8(" не отправлено: период закрыт (дата блокировки ")
                                 + dateText(*lock) + QLatin1Char(')');
            qCWarning(lcDocsSender).noquote() << text;
            m_store.addAdmLog(text);
            repo.removeModDocUpdateList({record->id});
            co_return Outcome::dropped;
        }
        waitUntilServerTold(entry, record->docType);
        // The update goes over what the office changed since the kind's last download.
        if (m_changesTaken.insert(record->docType.value()).second)
            co_await m_store.docsLoader().takeChangesOf(record->docType);
        m_store.outbox().changes(record->docType, record->docLocalId);
        const bool exists = co_await k->send(*this, record->docLocalId);
        repo.removeModDocUpdateList({record->id});
        co_return exists ? Outcome::sent : Outcome::dropped;
    }
    if (kind == IDocumentType::modRepaidVsd) {
        std::optional<ModRepaidVsdModel> record = repo.getModRepaidVsd(entry.docId);
        if (!record)
            co_return Outcome::dropped;
        waitUntilServerTold(entry, IDocumentType::modRepaidVsd);
        const qint64 serverId = requiredServerId(IDocumentType::outcome, record->docLocalId);
        m_store.outbox().changeOf(IDocumentType::outcome, record->docLocalId);
        m_store.outbox().requestLeaves();
        const bool repaid = co_await server.repaidVsd(serverId);
        if (!repaid)
            throw StoreError(QString::fromUtf8("Сервер не подтвердил погашение ВСД"));
        record->sendingTimestamp = now;
        record->error = std::nullopt;
        repo.runInTransaction([&] {
            repo.updateModRepaidVsd(*record);
            // The server repaid the certificate: it is repaid here from now
            // on, not only once the certificates' list tells.
            if (std::optional<FgisMercuryModel> certificate = repaidCertificate(repo, record->docLocalId)) {
                certificate->vsdStatus = FgisMercVsdStatuses::completed;
                repo.updateDocFgisMercury(*certificate);
            }
        });
        co_return Outcome::sent;
    }
    if (kind == IDocumentType::modProdIncomeSetDreestr) {
        const std::optional<ModProdIncomeSetDreestrModel> record = repo.getModProdIncomeSetDreestr(entry.docId);
        if (!record)
            co_return Outcome::dropped;
        waitUntilServerTold(entry, IDocumentType::prodIncome);
        ModProdIncomeSetDreestrModel wire = *record;
        sendLinks(*this, wire);
        m_store.outbox().changeOf(IDocumentType::prodIncome, record->docLocalId);
        m_store.outbox().requestLeaves();
        co_await server.linkProdIncomeToReestr(wire);
        repo.removeModProdIncomeSetDreestrList({record->id});
        co_return Outcome::sent;
    }
    if (kind == IDocumentType::modInmoveSetDreestr) {
        const std::optional<ModInmoveSetDreestrModel> record = repo.getModInmoveSetDreestr(entry.docId);
        if (!record)
            co_return Outcome::dropped;
        waitUntilServerTold(entry, IDocumentType::inmove);
        ModInmoveSetDreestrModel wire = *record;
        sendLinks(*this, wire);
        m_store.outbox().changeOf(IDocumentType::inmove, record->docLocalId);
        m_store.outbox().requestLeaves();
        co_await server.linkInmoveToReestr(wire);
        repo.removeModInmoveSetDreestrList({record->id});
        co_return Outcome::sent;
    }
    if (kind == IDocumentType::hreestrReisModDreestr) {
        const std::optional<HreestrReisModDreestrModel> record = repo.getModHreestrReisModDreestr(entry.docId);
        if (!record)
            co_return Outcome::dropped;
        waitUntilServerTold(entry, IDocumentType::hreestrReis);
        HreestrReisModDreestrModel wire = *record;
        sendLinks(*this, wire);
        if (record->hreestrReisLocalId)
            m_store.outbox().changeOf(IDocumentType::hreestrReis, *record->hreestrReisLocalId);
        m_store.outbox().requestLeaves();
        co_await server.linkPartyToReestr(wire);
        // Accepted: the trip's own link becomes what the record said.
        repo.runInTransaction([&] {
            if (record->hreestrReisLocalId) {
                if (std::optional<HreestrReisModel> trip = repo.getDocHreestrReis(*record->hreestrReisLocalId)) {
                    trip->dreestrLocalId = record->dreestrLocalId;
                    trip->dreestrId = wire.dreestrId;
                    repo.updateDocHreestrReis(*trip, false, {.updateOnly = true});
                }
            }
            repo.removeModHreestrReisModDreestrList({record->id});
        });
        co_return Outcome::sent;
    }
    const Kind *k = kindOf(kind);
    if (!k)
        throw StoreError(QString::fromUtf8("Неизвестный вид документа: ") + QString::number(kind.value()));
    const bool exists = co_await k->send(*this, entry.docId);
    co_return exists ? Outcome::sent : Outcome::dropped;
}

QString WpDocsSender::changeWaitsText(const SendingQueueElementModel &entry) const
{
    if (entry.docType == IDocumentType::modIntroduce) {
        if (const std::optional<ModIntroduceModel> record = m_store.repository().getModIntroduce(entry.docId))
            return Outbox::changeWaitsText(record->introduceDirection);
    }
    return Outbox::changeWaitsText();
}

void WpDocsSender::waitUntilServerTold(const SendingQueueElementModel &entry, IDocumentType toldBy)
{
    if (m_store.outbox().changeMayGo(entry, toldBy))
        return;
    const QString text = changeWaitsText(entry);
    m_store.addAdmLog(text + u' ' + entryText(entry));
    throw StoreError(text);
}

void WpDocsSender::recordFailure(const SendingQueueElementModel &entry, const QString &text)
{
    WpCollectionsRepository &repo = m_store.repository();
    const IDocumentType kind = entry.docType;
    if (kind == IDocumentType::modIntroduce) {
        if (std::optional<ModIntroduceModel> r = repo.getModIntroduce(entry.docId)) {
            r->error = text;
            repo.updateModIntroduce(*r);
        }
    } else if (kind == IDocumentType::modDocDelete) {
        if (std::optional<ModDocDeleteModel> r = repo.getModDocDelete(entry.docId)) {
            r->error = text;
            repo.updateModDocDelete(*r);
        }
    } else if (kind == IDocumentType::modDocUpdate) {
        if (std::optional<ModDocUpdateModel> r = repo.getModDocUpdate(entry.docId)) {
            r->error = text;
            repo.updateModDocUpdate(*r);
            if (const Kind *k = kindOf(r->docType))
                k->writeError(repo, r->docLocalId, text);
        }
    } else if (kind == IDocumentType::modRepaidVsd) {
        if (std::optional<ModRepaidVsdModel> r = repo.getModRepaidVsd(entry.docId)) {
            r->error = text;
            repo.updateModRepaidVsd(*r);
        }
    } else if (kind == IDocumentType::modProdIncomeSetDreestr) {
        if (std::optional<ModProdIncomeSetDreestrModel> r = repo.getModProdIncomeSetDreestr(entry.docId)) {
            r->error = text;
            repo.updateModProdIncomeSetDreestr(*r);
        }
    } else if (kind == IDocumentType::modInmoveSetDreestr) {
        if (std::optional<ModInmoveSetDreestrModel> r = repo.getModInmoveSetDreestr(entry.docId)) {
            r->error = text;
            repo.updateModInmoveSetDreestr(*r);
        }
    } else if (kind == IDocumentType::hreestrReisModDreestr) {
        if (std::optional<HreestrReisModDreestrModel> r = repo.getModHreestrReisModDreestr(entry.docId)) {
            r->error = text;
            repo.updateModHreestrReisModDreestr(*r);
        }
    } else if (const Kind *k = kindOf(kind)) {
        k->writeError(repo, entry.docId, text);
    }
}

} // namespace vm
