#include "domain/store/wp_store/wp_docs_loader.h"

#include "domain/enums/periodicity.h"
#include "domain/repository/ks_repository.h"
#include "domain/repository/wp_collections_repository.h"
#include "domain/store/settings/settings_store.h"
#include "domain/store/wp_store/wp_store.h"
#include "utils/clock.h"
#include "utils/http_error.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QLoggingCategory>

#include <algorithm>
#include <functional>
#include <map>

namespace vm {

Q_LOGGING_CATEGORY(lcDocsLoader, "vellmora.wp_store.docs_loader")

// Server id to local id of the stored documents of each kind, read once per
// kind when first asked for and forgotten when the kind is merged again.
class WpDocsLoader::Links final {
public:
    explicit Links(WpCollectionsRepository &repo) : m_repo(repo) {}

    std::optional<qint64> local(IDocumentType kind, const std::optional<qint64> &serverId)
    {
        if (!serverId)
            return std::nullopt;
        const QHash<qint64, qint64> &ids = mapOf(kind);
        const auto it = ids.constFind(*serverId);
        return it == ids.cend() ? std::nullopt : std::optional<qint64>(it.value());
    }
    void forget(IDocumentType kind) { m_maps.erase(kind.value()); }

    template <typename Model>
    static QHash<qint64, qint64> indexOf(const QList<Model> &models)
    {
        QHash<qint64, qint64> ids;
        ids.reserve(models.size());
        for (const Model &m : models) {
            if (m.serverId)
                ids.insert(*m.serverId, m.id);
        }
        return ids;
    }

private:
    const QHash<qint64, qint64> &mapOf(IDocumentType kind);

    WpCollectionsRepository &m_repo;
    std::map<int, QHash<qint64, qint64>> m_maps;
};

const QHash<qint64, qint64> &WpDocsLoader::Links::mapOf(IDocumentType kind)
{
    auto it = m_maps.find(kind.value());
    if (it != m_maps.end())
        return it->second;
    QHash<qint64, qint64> ids;
    if (kind == IDocumentType::outcome)
        ids = indexOf(m_repo.getDocOutcomeList());
    else if (kind == IDocumentType::outcomeTask)
        ids = indexOf(m_repo.getDocOutcomeTaskList());
    else if (kind == IDocumentType::prodIncome)
        ids = indexOf(m_repo.getDocProdIncomeList());
    else if (kind == IDocumentType::inmove)
        ids = indexOf(m_repo.getDocInmoveList());
    else if (kind == IDocumentType::tara)
        ids = indexOf(m_repo.getDocTaraAllList());
    else if (kind == IDocumentType::hreestr)
        ids = indexOf(m_repo.getDocHreestrList());
    else if (kind == IDocumentType::ireestr)
        ids = indexOf(m_repo.getDocIreestrList());
    else if (kind == IDocumentType::dreestr)
        ids = indexOf(m_repo.getDocDreestrList(std::nullopt));
    else if (kind == IDocumentType::hreestrReis)
        ids = indexOf(m_repo.getDocHreestrReisList());
    return m_maps.emplace(kind.value(), std::move(ids)).first->second;
}

namespace {

using Links = WpDocsLoader::Links;
using Since = KsRepository::Since;

// How far at most the server's clock runs ahead of this computer's (behind
// when negative), read with "get_time" once in a download, and only when a
// kind has local changes not yet sent. The server's time, read between the
// local moments t0 and t1 and given in whole seconds, is at most its clock at
// t0 plus the exchange and a second: ahead = server time - t0 + 1 s is never
// too small, so a server version judged newer by it is newer.
struct ServerClock {
    bool read = false;
    std::optional<qint64> aheadAtMostUs;   // none: the server could not tell
};

// What one run knows: its mode, the shared id maps and the settings it
// reads the recalculation flags from.
struct Run {
    bool full = false;
    bool hard = false;
    DocsSettingsModel docs;
    GlobalSettingsModel global;
    ServerClock *serverClock = nullptr;
};

// ---- the kinds: what differs, written once each

struct OutcomeTaskLoad {
    static constexpr bool serverTakesChanges = true;
    using Model = OutcomeTaskModel;
    static constexpr IDocumentType kind = IDocumentType::outcomeTask;
    static QCoro::Task<QList<RecObject<Model>>> fetch(KsRepository &k, Since s, bool full) { return k.getOutcomeTaskList(s, full); }
    static QList<Model> local(WpCollectionsRepository &r) { return r.getDocOutcomeTaskList(); }
    static void resolve(Links &, Model &) {}
    static void insert(WpCollectionsRepository &r, const QList<Model> &m) { r.addDocOutcomeTaskList(m); }
    static void replace(WpCollectionsRepository &r, const QList<Model> &m, const Run &) { r.updateDocOutcomeTaskList(m); }
    static void remove(WpCollectionsRepository &r, const std::optional<QList<qint64>> &ids) { r.removeDocOutcomeTaskList(ids); }
    static std::optional<DateTime> since(const GlobalSettingsModel &g) { return g.docsBaseOutcomeTaskSyncTimestamp; }
    static void stamp(SettingsStore::GlobalArgs &a, DateTime t) { a.docsBaseOutcomeTaskSyncTimestamp = t; }
};

struct OutcomeLoad {
    // Numbered from this point's own reserve, the number sent with the create.
    static constexpr bool numberedHere = true;
    static constexpr bool serverTakesChanges = true;
    using Model = OutcomeModel;
    static constexpr IDocumentType kind = IDocumentType::outcome;
    static QCoro::Task<QList<RecObject<Model>>> fetch(KsRepository &k, Since s, bool full) { return k.getOutcomeList(s, full); }
    static QList<Model> local(WpCollectionsRepository &r) { return r.getDocOutcomeList(); }
    static void resolve(Links &l, Model &m)
    {
        m.taskLocalId = l.local(IDocumentType::outcomeTask, m.taskLocalId);
        m.overloadLocalId = l.local(IDocumentType::outcome, m.overloadLocalId);
        m.prodIncomeLocalId = l.local(IDocumentType::prodIncome, m.prodIncomeLocalId);
        if (m.taraId)
            m.taraLocalId = l.local(IDocumentType::tara, m.taraId);
    }
    // Local links resolved from another field of the record.
    static constexpr std::pair<std::optional<qint64> Model::*, std::optional<qint64> Model::*> resolvedLinks[] = {
        {&Model::taraId, &Model::taraLocalId},
    };
    // The partner of an overloaded pair: a shipment of this same kind.
    static constexpr auto selfLink = &Model::overloadLocalId;
    static void insert(WpCollectionsRepository &r, const QList<Model> &m) { r.addDocOutcomeList(m); }
    static void replace(WpCollectionsRepository &r, const QList<Model> &m, const Run &) { r.updateDocOutcomeList(m); }
    static void remove(WpCollectionsRepository &r, const std::optional<QList<qint64>> &ids)
    {
        r.removeDocOutcomeList(ids, {.fromBase = true});
    }
    static std::optional<DateTime> since(const GlobalSettingsModel &g) { return g.docsBaseOutcomeSyncTimestamp; }
    static void stamp(SettingsStore::GlobalArgs &a, DateTime t) { a.docsBaseOutcomeSyncTimestamp = t; }
};

struct ProdIncomeLoad {
    // Numbered from this point's own reserve, the number sent with the create.
    static constexpr bool numberedHere = true;
    static constexpr bool serverTakesChanges = true;
    using Model = ProdIncomeModel;
    static constexpr IDocumentType kind = IDocumentType::prodIncome;
    static QCoro::Task<QList<RecObject<Model>>> fetch(KsRepository &k, Since s, bool full) { return k.getProdIncomeList(s, full); }
    static QList<Model> local(WpCollectionsRepository &r) { return r.getDocProdIncomeList(); }
    static void resolve(Links &l, Model &m)
    {
        if (m.taraId)
            m.taraLocalId = l.local(IDocumentType::tara, m.taraId);
        m.ireestrLocalId = l.local(IDocumentType::ireestr, m.ireestrLocalId);
        m.dreestrLocalId = l.local(IDocumentType::dreestr, m.dreestrLocalId);
    }
    static constexpr std::pair<std::optional<qint64> Model::*, std::optional<qint64> Model::*> resolvedLinks[] = {
        {&Model::taraId, &Model::taraLocalId},
    };
    static void insert(WpCollectionsRepository &r, const QList<Model> &m) { r.addDocProdIncomeList(m); }
    static void replace(WpCollectionsRepository &r, const QList<Model> &m, const Run &) { r.updateDocProdIncomeList(m); }
    static void remove(WpCollectionsRepository &r, const std::optional<QList<qint64>> &ids)
    {
        r.removeDocProdIncomeList(ids, {.fromBase = true, .fromBaseBox = true});
    }
    static std::optional<DateTime> since(const GlobalSettingsModel &g) { return g.docsBaseProdIncomeSyncTimestamp; }
    static void stamp(SettingsStore::GlobalArgs &a, DateTime t) { a.docsBaseProdIncomeSyncTimestamp = t; }
};

struct ProdincomeBoxLoad {
    using Model = ProdincomeBoxModel;
    static constexpr IDocumentType kind = IDocumentType::prodincomeBox;
    static QCoro::Task<QList<RecObject<Model>>> fetch(KsRepository &k, Since s, bool full) { return k.getProdincomeBoxList(s, full); }
    static QList<Model> local(WpCollectionsRepository &r) { return r.getDocProdincomeBoxList(); }
    static void resolve(Links &l, Model &m)
    {
        m.parentLocalId = l.local(IDocumentType::prodIncome, m.parentLocalId).value_or(-1);
    }
    static void insert(WpCollectionsRepository &r, const QList<Model> &m) { r.addDocProdincomeBoxList(m); }
    static void replace(WpCollectionsRepository &r, const QList<Model> &m, const Run &run)
    {
        r.updateDocProdincomeBoxList(m, run.docs.prodIncomeBoxRecalculate);
    }
    static void remove(WpCollectionsRepository &r, const std::optional<QList<qint64>> &ids)
    {
        r.removeDocProdincomeBoxList(ids, {.fromBase = true});
    }
    static std::optional<DateTime> since(const GlobalSettingsModel &g) { return g.docsBaseProdincomeBoxSyncTimestamp; }
    static void stamp(SettingsStore::GlobalArgs &a, DateTime t) { a.docsBaseProdincomeBoxSyncTimestamp = t; }
};

struct InmoveLoad {
    // Numbered from this point's own reserve, the number sent with the create.
    static constexpr bool numberedHere = true;
    using Model = InmoveModel;
    static constexpr IDocumentType kind = IDocumentType::inmove;
    static QCoro::Task<QList<RecObject<Model>>> fetch(KsRepository &k, Since s, bool full) { return k.getInmoveList(s, full); }
    static QList<Model> local(WpCollectionsRepository &r) { return r.getDocInmoveList(); }
    static void resolve(Links &l, Model &m)
    {
        if (m.taraId)
            m.taraLocalId = l.local(IDocumentType::tara, m.taraId);
        m.ireestrLocalId = l.local(IDocumentType::ireestr, m.ireestrLocalId);
        m.dreestrLocalId = l.local(IDocumentType::dreestr, m.dreestrLocalId);
    }
    static constexpr std::pair<std::optional<qint64> Model::*, std::optional<qint64> Model::*> resolvedLinks[] = {
        {&Model::taraId, &Model::taraLocalId},
    };
    static void insert(WpCollectionsRepository &r, const QList<Model> &m) { r.addDocInmoveList(m); }
    static void replace(WpCollectionsRepository &r, const QList<Model> &m, const Run &) { r.updateDocInmoveList(m); }
    static void remove(WpCollectionsRepository &r, const std::optional<QList<qint64>> &ids)
    {
        r.removeDocInmoveList(ids, {.fromBase = true, .fromBaseBox = true});
    }
    static std::optional<DateTime> since(const GlobalSettingsModel &g) { return g.docsBaseInmoveSyncTimestamp; }
    static void stamp(SettingsStore::GlobalArgs &a, DateTime t) { a.docsBaseInmoveSyncTimestamp = t; }
};

struct InmoveBoxLoad {
    using Model = InmoveBoxModel;
    static constexpr IDocumentType kind = IDocumentType::inmoveBox;
    static QCoro::Task<QList<RecObject<Model>>> fetch(KsRepository &k, Since s, bool full) { return k.getInmoveBoxList(s, full); }
    static QList<Model> local(WpCollectionsRepository &r) { return r.getDocInmoveBoxList(); }
    static void resolve(Links &l, Model &m)
    {
        m.parentLocalId = l.local(IDocumentType::inmove, m.parentLocalId).value_or(-1);
    }
    static void insert(WpCollectionsRepository &r, const QList<Model> &m) { r.addDocInmoveBoxList(m); }
    static void replace(WpCollectionsRepository &r, const QList<Model> &m, const Run &) { r.updateDocInmoveBoxList(m); }
    static void remove(WpCollectionsRepository &r, const std::optional<QList<qint64>> &ids)
    {
        r.removeDocInmoveBoxList(ids, {.fromBase = true});
    }
    static std::optional<DateTime> since(const GlobalSettingsModel &g) { return g.docsBaseInmoveBoxSyncTimestamp; }
    static void stamp(SettingsStore::GlobalArgs &a, DateTime t) { a.docsBaseInmoveBoxSyncTimestamp = t; }
};

struct HreestrLoad {
    static constexpr bool serverTakesChanges = true;
    using Model = HreestrModel;
    static constexpr IDocumentType kind = IDocumentType::hreestr;
    static QCoro::Task<QList<RecObject<Model>>> fetch(KsRepository &k, Since s, bool full) { return k.getHreestrList(s, full); }
    static QList<Model> local(WpCollectionsRepository &r) { return r.getDocHreestrList(); }
    static void resolve(Links &, Model &) {}
    static void insert(WpCollectionsRepository &r, const QList<Model> &m) { r.addDocHreestrList(m); }
    static void replace(WpCollectionsRepository &r, const QList<Model> &m, const Run &) { r.updateDocHreestrList(m); }
    static void remove(WpCollectionsRepository &r, const std::optional<QList<qint64>> &ids) { r.removeDocHreestrList(ids); }
    static std::optional<DateTime> since(const GlobalSettingsModel &g) { return g.docsBaseHreestrSyncTimestamp; }
    static void stamp(SettingsStore::GlobalArgs &a, DateTime t) { a.docsBaseHreestrSyncTimestamp = t; }
};

struct IreestrLoad {
    static constexpr bool serverTakesChanges = true;
    using Model = IreestrModel;
    static constexpr IDocumentType kind = IDocumentType::ireestr;
    static QCoro::Task<QList<RecObject<Model>>> fetch(KsRepository &k, Since s, bool full) { return k.getIreestrList(s, full); }
    static QList<Model> local(WpCollectionsRepository &r) { return r.getDocIreestrList(); }
    static void resolve(Links &, Model &) {}
    static void insert(WpCollectionsRepository &r, const QList<Model> &m) { r.addDocIreestrList(m); }
    static void replace(WpCollectionsRepository &r, const QList<Model> &m, const Run &) { r.updateDocIreestrList(m); }
    static void remove(WpCollectionsRepository &r, const std::optional<QList<qint64>> &ids) { r.removeDocIreestrList(ids); }
    static std::optional<DateTime> since(const GlobalSettingsModel &g) { return g.docsBaseIreestrSyncTimestamp; }
    static void stamp(SettingsStore::GlobalArgs &a, DateTime t) { a.docsBaseIreestrSyncTimestamp = t; }
};

struct DreestrLoad {
    // Numbered from this point's own reserve, the number sent with the create.
    static constexpr bool numberedHere = true;
    using Model = DreestrModel;
    static constexpr IDocumentType kind = IDocumentType::dreestr;
    static QCoro::Task<QList<RecObject<Model>>> fetch(KsRepository &k, Since s, bool full) { return k.getDriverReestrList(s, full); }
    static QList<Model> local(WpCollectionsRepository &r) { return r.getDocDreestrList(std::nullopt); }
    static void resolve(Links &, Model &) {}
    static void insert(WpCollectionsRepository &r, const QList<Model> &m) { r.addDocDreestrList(m); }
    static void replace(WpCollectionsRepository &r, const QList<Model> &m, const Run &) { r.updateDocDreestrList(m); }
    static void remove(WpCollectionsRepository &r, const std::optional<QList<qint64>> &ids) { r.removeDocDreestrList(ids); }
    static std::optional<DateTime> since(const GlobalSettingsModel &g) { return g.docsBaseDreestrSyncTimestamp; }
    static void stamp(SettingsStore::GlobalArgs &a, DateTime t) { a.docsBaseDreestrSyncTimestamp = t; }
};

struct HreestrReisLoad {
    static constexpr bool serverTakesChanges = true;
    using Model = HreestrReisModel;
    static constexpr IDocumentType kind = IDocumentType::hreestrReis;
    static QCoro::Task<QList<RecObject<Model>>> fetch(KsRepository &k, Since s, bool full) { return k.getHreestrReisList(s, full); }
    static QList<Model> local(WpCollectionsRepository &r) { return r.getDocHreestrReisList(); }
    static void resolve(Links &l, Model &m)
    {
        m.parentLocalId = l.local(IDocumentType::hreestr, m.parentId);
        m.taraLocalId = l.local(IDocumentType::tara, m.taraLocalId);
        m.dreestrLocalId = l.local(IDocumentType::dreestr, m.dreestrId);
    }
    static constexpr std::pair<std::optional<qint64> Model::*, std::optional<qint64> Model::*> resolvedLinks[] = {
        {&Model::parentId, &Model::parentLocalId},
        {&Model::dreestrId, &Model::dreestrLocalId},
    };
    static void insert(WpCollectionsRepository &r, const QList<Model> &m) { r.addDocHreestrReisList(m); }
    static void replace(WpCollectionsRepository &r, const QList<Model> &m, const Run &) { r.updateDocHreestrReisList(m); }
    static void remove(WpCollectionsRepository &r, const std::optional<QList<qint64>> &ids)
    {
        r.removeDocHreestrReisList(ids, {.fromBase = true, .fromBaseChildren = true});
    }
    static std::optional<DateTime> since(const GlobalSettingsModel &g) { return g.docsBaseHreestrReisSyncTimestamp; }
    static void stamp(SettingsStore::GlobalArgs &a, DateTime t) { a.docsBaseHreestrReisSyncTimestamp = t; }
};

struct HreestrTicketLoad {
    using Model = HreestrTicketModel;
    static constexpr IDocumentType kind = IDocumentType::hreestrTicket;
    static QCoro::Task<QList<RecObject<Model>>> fetch(KsRepository &k, Since s, bool full) { return k.getHreestrTicketList(s, full); }
    static QList<Model> local(WpCollectionsRepository &r) { return r.getDocHreestrTicketList(); }
    static void resolve(Links &l, Model &m) { m.parentLocalId = l.local(IDocumentType::hreestrReis, m.parentLocalId); }
    static void insert(WpCollectionsRepository &r, const QList<Model> &m) { r.addDocHreestrTicketList(m); }
    static void replace(WpCollectionsRepository &r, const QList<Model> &m, const Run &) { r.updateDocHreestrTicketList(m); }
    static void remove(WpCollectionsRepository &r, const std::optional<QList<qint64>> &ids) { r.removeDocHreestrTicketList(ids); }
    static std::optional<DateTime> since(const GlobalSettingsModel &g) { return g.docsBaseHreestrTicketSyncTimestamp; }
    static void stamp(SettingsStore::GlobalArgs &a, DateTime t) { a.docsBaseHreestrTicketSyncTimestamp = t; }
};

struct HreestrConGroupLoad {
    using Model = HreestrConGroupModel;
    static constexpr IDocumentType kind = IDocumentType::hreestrConGroup;
    static QCoro::Task<QList<RecObject<Model>>> fetch(KsRepository &k, Since s, bool full) { return k.getHreestrConGroupList(s, full); }
    static QList<Model> local(WpCollectionsRepository &r) { return r.getDocHreestrConGroupList(); }
    static void resolve(Links &l, Model &m)
    {
        m.parentLocalId = l.local(IDocumentType::hreestrReis, m.parentLocalId).value_or(-1);
    }
    static void insert(WpCollectionsRepository &r, const QList<Model> &m) { r.addDocHreestrConGroupList(m); }
    static void replace(WpCollectionsRepository &r, const QList<Model> &m, const Run &run)
    {
        r.updateDocHreestrConGroupList(m, run.docs.ppuConGroupRecalculate);
    }
    static void remove(WpCollectionsRepository &r, const std::optional<QList<qint64>> &ids)
    {
        r.removeDocHreestrConGroupList(ids, {.fromBase = true});
    }
    static std::optional<DateTime> since(const GlobalSettingsModel &g) { return g.docsBaseHreestrConGroupSyncTimestamp; }
    static void stamp(SettingsStore::GlobalArgs &a, DateTime t) { a.docsBaseHreestrConGroupSyncTimestamp = t; }
};

struct HreestrBoxLoad {
    using Model = HreestrBoxModel;
    static constexpr IDocumentType kind = IDocumentType::hreestrBox;
    static QCoro::Task<QList<RecObject<Model>>> fetch(KsRepository &k, Since s, bool full) { return k.getHreestrBoxList(s, full); }
    static QList<Model> local(WpCollectionsRepository &r) { return r.getDocHreestrBoxList(); }
    static void resolve(Links &l, Model &m)
    {
        m.parentLocalId = l.local(IDocumentType::hreestrReis, m.parentLocalId).value_or(-1);
    }
    static void insert(WpCollectionsRepository &r, const QList<Model> &m) { r.addDocHreestrBoxList(m); }
    static void replace(WpCollectionsRepository &r, const QList<Model> &m, const Run &run)
    {
        r.updateDocHreestrBoxList(m, run.docs.ppuBoxRecalculate);
    }
    static void remove(WpCollectionsRepository &r, const std::optional<QList<qint64>> &ids)
    {
        r.removeDocHreestrBoxList(ids, {.fromBase = true});
    }
    static std::optional<DateTime> since(const GlobalSettingsModel &g) { return g.docsBaseHreestrBoxSyncTimestamp; }
    static void stamp(SettingsStore::GlobalArgs &a, DateTime t) { a.docsBaseHreestrBoxSyncTimestamp = t; }
};

// The merge of one kind's records, by server id. Returns the counts for the log.
struct Merged {
    qsizetype inserted = 0, replaced = 0, removed = 0;
    // Kept by a hard run, and server versions not taken, for unsent local changes.
    qsizetype kept = 0, skipped = 0;
    qsizetype received = 0;
    std::chrono::nanoseconds fetch{0}, merge{0};
};

std::chrono::nanoseconds elapsedOf(const QElapsedTimer &timer)
{
    return std::chrono::nanoseconds(timer.nsecsElapsed());
}

template <class Model>
std::optional<DateTime> changeTimeOf(const Model &m)
{
    if constexpr (requires { m.changeTimestamp; })
        return m.changeTimestamp;
    else
        return std::nullopt;
}

// Whether a download may replace a local document with changes not yet sent
// by the server's version. Only when that version is surely newer than what
// this computer holds: its change time (the server's clock) is later than the
// local save, the end of the document's last send and the end of every
// request of it that may have reached the server without a definite answer
// (this computer's clock, moved to the server's). A send counts because the
// server stamps what it was sent with any moment up to its answer, so a save
// made while a send was on the wire may look older than the version it
// replaces on the server; a request whose answer was lost may have been taken
// all the same, and one whose end is not known (under way, or the program
// ended during it) may have been taken at any moment. Without the server's
// clock, or without a change time, the local version stays: its pending
// records take it to the server with the next send.
template <class Model>
bool serverVersionWins(const Model &server, const Model &local, bool localHasUnsent, const ServerClock *clock,
                       const SendingAttemptModel *unanswered)
{
    if (!localHasUnsent)
        return true;
    const std::optional<DateTime> serverTime = changeTimeOf(server);
    if (!serverTime || !clock || !clock->aheadAtMostUs || (unanswered && !unanswered->endTimestamp))
        return false;
    std::optional<DateTime> known = changeTimeOf(local);
    for (const std::optional<DateTime> &sent : {local.sendingTimestamp, unanswered ? unanswered->endTimestamp
                                                                                   : std::optional<DateTime>()}) {
        if (sent && (!known || sent->isAfter(*known)))
            known = sent;
    }
    return !known || serverTime->isAfter(known->addMicroseconds(*clock->aheadAtMostUs));
}

// A stored document as the server's record changes it: each field the
// record holds replaces the stored one; a field it does not hold (the
// document's GUID, its posting, its site, what the server never learns) keeps
// what this computer has. A link the record holds takes the local id it
// resolves to with it. The local id stays. The posting is kept in its own
// record here, not in the document's row: a record that says nothing of it
// leaves the posting as it is.
template <class K>
typename K::Model heldOnto(WpCollectionsRepository &repo, const RecObject<typename K::Model> &record,
                           const typename K::Model &server, const typename K::Model &local)
{
    typename K::Model merged = local;
    carried_fields::copyHeld(record, server, merged);
    if constexpr (requires { merged.introduceStatus; }) {
        if (!carried_fields::holds(record, &K::Model::introduceStatus)) {
            const std::optional<ModIntroduceModel> posting = repo.getModIntroduceFromDoc(local.id, K::kind);
            merged.introduceStatus = posting && posting->introduceDirection;
        }
    }
    if constexpr (requires { K::resolvedLinks; }) {
        for (const auto &[serverId, localId] : K::resolvedLinks) {
            if (carried_fields::holds(record, serverId))
                merged.*localId = server.*localId;
        }
    }
    merged.id = local.id;
    return merged;
}

// The documents made here that the server may have created without its
// answer arriving (a time-out, a gateway failure): no server id yet, and a
// create still waiting in a sending queue. A server record is one of them
// when it carries its GUID, or, for a kind numbered from this point's own
// reserve, its kind, prefix, number and date: a reserved number is given
// once. What two such documents share tells neither apart.
template <class K>
class LostCreates final {
public:
    using Model = typename K::Model;
    static constexpr bool kApplies = requires { K::numberedHere; } || requires(Model m) { m.barcode; };

    LostCreates(WpCollectionsRepository &repo, const QList<Model> &locals)
    {
        if constexpr (kApplies) {
            if (std::none_of(locals.cbegin(), locals.cend(), [](const Model &m) { return !m.serverId; }))
                return;
            const QList<qint64> queued = repo.getDocumentsWithUnsentChanges(K::kind);
            const QSet<qint64> pending(queued.cbegin(), queued.cend());
            QSet<QString> shared;
            for (qsizetype i = 0; i < locals.size(); ++i) {
                if (locals[i].serverId || !pending.contains(locals[i].id))
                    continue;
                for (const QString &key : keysOf(locals[i])) {
                    if (m_made.contains(key))
                        shared.insert(key);
                    m_made.insert(key, i);
                }
            }
            for (const QString &key : std::as_const(shared))
                m_made.remove(key);
        }
    }

    // The index of the local document the server's record is, taken once.
    std::optional<qsizetype> take(const Model &server)
    {
        for (const QString &key : keysOf(server)) {
            if (const auto it = m_made.constFind(key); it != m_made.cend()) {
                const qsizetype index = it.value();
                m_made.removeIf([index](const auto &entry) { return entry.value() == index; });
                return index;
            }
        }
        return std::nullopt;
    }

private:
    static QStringList keysOf(const Model &m)
    {
        QStringList keys;
        if constexpr (requires { m.barcode; }) {
            if (!m.barcode.isEmpty() && m.barcode != QLatin1String("00000000-0000-0000-0000-000000000000"))
                keys << QStringLiteral("guid ") + m.barcode.toLower();
        }
        if constexpr (requires { K::numberedHere; }) {
            if (m.docNum > 0)
                keys << QStringLiteral("number %1 %2 %3 %4-%5-%6")
                            .arg(m.docType)
                            .arg(m.docPref)
                            .arg(m.docNum)
                            .arg(m.docDate.year())
                            .arg(m.docDate.month())
                            .arg(m.docDate.day());
        }
        return keys;
    }

    QHash<QString, qsizetype> m_made;
};

template <class K>
Merged mergeDocuments(WpCollectionsRepository &repo, Links &links, const Run &run,
                      QList<RecObject<typename K::Model>> records)
{
    using Model = typename K::Model;
    Merged counts;
    repo.runInTransaction([&] {
        if (run.hard) {
            const QList<qint64> kept = repo.removeServerKnownKeepingUnsent(K::kind);
            counts.kept = kept.size();
            if (!kept.isEmpty())
                qCInfo(lcDocsLoader) << "hard download of kind" << K::kind.value()
                                     << "kept documents with unsent changes:" << kept;
        }
        links.forget(K::kind);
        const QList<Model> localModels = K::local(repo);
        QHash<qint64, qsizetype> stored;
        stored.reserve(localModels.size());
        for (qsizetype i = 0; i < localModels.size(); ++i) {
            if (localModels[i].serverId)
                stored.insert(*localModels[i].serverId, i);
        }
        // Only a kind the server takes changes of has local changes to keep;
        // for any other the server's version is the one there is.
        QSet<qint64> unsent;
        // The requests that may have reached the server without a definite answer.
        QHash<qint64, SendingAttemptModel> unanswered;
        if constexpr (requires { K::serverTakesChanges; }) {
            for (qint64 id : repo.getDocumentsWithUnsentChanges(K::kind))
                unsent.insert(id);
            for (const SendingAttemptModel &attempt : repo.getSendingAttempts(K::kind))
                unanswered.insert(attempt.docLocalId, attempt);
        }
        LostCreates<K> lost(repo, localModels);
        // Made here and linked to the server's record of them, content kept.
        QList<Model> lostCreates;
        QList<Model> inserts, replaces;
        QList<qint64> removals;
        // A link to a document of the same kind may name one this very answer
        // brings: it is resolved again once the answer's rows are in.
        QHash<qint64, qint64> selfLinks;
        // A server id met twice in one answer: its last record counts.
        QHash<qint64, qsizetype> insertAt, replaceAt;
        for (RecObject<Model> &record : records) {
            Model &m = record.object;
            if (!m.serverId || record.recType.value() < 0)
                continue;
            const auto local = stored.constFind(*m.serverId);
            const Model *localModel = local != stored.cend() ? &localModels[local.value()] : nullptr;
            if (!localModel && record.recType != RecTypes::remove) {
                if (const std::optional<qsizetype> made = lost.take(m)) {
                    // The server took the create of a document made here and
                    // its answer was lost: the row made here is that document.
                    stored.insert(*m.serverId, *made);
                    localModel = &localModels[*made];
                    qCInfo(lcDocsLoader) << "document of kind" << K::kind.value() << localModel->id
                                         << "is the server's" << *m.serverId << "(its create's answer was lost)";
                    if constexpr (requires { K::serverTakesChanges; }) {
                        // It keeps what was saved here; its create, still
                        // queued, goes as an update.
                        Model row = *localModel;
                        row.serverId = m.serverId;
                        lostCreates.append(row);
                        continue;
                    }
                }
            }
            const bool localHasUnsent = localModel && unsent.contains(localModel->id);
            if (record.recType == RecTypes::remove) {
                // Gone on the server: local changes could never be taken there.
                if (localModel && !removals.contains(localModel->id))
                    removals.append(localModel->id);
                continue;
            }
            const auto attempt = localModel ? unanswered.constFind(localModel->id) : unanswered.cend();
            if (localModel
                && !serverVersionWins(m, *localModel, localHasUnsent, run.serverClock,
                                      attempt != unanswered.cend() ? &attempt.value() : nullptr)) {
                ++counts.skipped;
                continue;
            }
            if constexpr (requires { K::selfLink; }) {
                if (const std::optional<qint64> linked = m.*K::selfLink)
                    selfLinks.insert(*m.serverId, *linked);
                else
                    selfLinks.remove(*m.serverId);
            }
            K::resolve(links, m);
            if (localModel) {
                const Model merged = heldOnto<K>(repo, record, m, *localModel);
                if (const auto at = replaceAt.constFind(*m.serverId); at != replaceAt.cend())
                    replaces[at.value()] = merged;
                else {
                    replaceAt.insert(*m.serverId, replaces.size());
                    replaces.append(merged);
                }
            } else {
                m.id = -1;
                if (const auto at = insertAt.constFind(*m.serverId); at != insertAt.cend())
                    inserts[at.value()] = m;
                else {
                    insertAt.insert(*m.serverId, inserts.size());
                    inserts.append(m);
                }
            }
        }
        if (!lostCreates.isEmpty())
            K::replace(repo, lostCreates, run);
        if (!inserts.isEmpty())
            K::insert(repo, inserts);
        if (!replaces.isEmpty())
            K::replace(repo, replaces, run);
        if (!removals.isEmpty())
            K::remove(repo, removals);
        if constexpr (requires { K::selfLink; }) {
            links.forget(K::kind);
            QList<Model> relinked;
            const auto relink = [&](const QList<Model> &written) {
                for (Model m : written) {
                    const auto server = selfLinks.constFind(*m.serverId);
                    if (server == selfLinks.cend() || m.*K::selfLink)
                        continue;
                    const std::optional<qint64> partner = links.local(K::kind, server.value());
                    const std::optional<qint64> own = links.local(K::kind, m.serverId);
                    if (!partner || !own)
                        continue;
                    m.id = *own;
                    m.*K::selfLink = partner;
                    relinked.append(m);
                }
            };
            relink(inserts);
            relink(replaces);
            if (!relinked.isEmpty())
                K::replace(repo, relinked, run);
        }
        counts.inserted = inserts.size();
        counts.replaced = replaces.size() + lostCreates.size();
        counts.removed = removals.size();
    });
    links.forget(K::kind);
    return counts;
}

// Certificate records hang on their shipment: one per shipment, no server id
// of their own; the record's shipment comes as the shipment's server id.
Merged mergeCertificates(WpCollectionsRepository &repo, Links &links, QList<RecObject<FgisMercuryModel>> records)
{
    Merged counts;
    repo.runInTransaction([&] {
        for (RecObject<FgisMercuryModel> &record : records) {
            FgisMercuryModel &m = record.object;
            const std::optional<qint64> outcome = links.local(IDocumentType::outcome, m.outcomeId);
            if (!outcome || record.recType.value() < 0)
                continue;
            m.outcomeId = *outcome;
            const std::optional<FgisMercuryModel> stored = repo.getDocFgisMercuryFromOutcome(*outcome);
            if (record.recType == RecTypes::remove) {
                if (stored) {
                    repo.removeDocFgisMercury({stored->id});
                    ++counts.removed;
                }
            } else if (stored) {
                m.id = stored->id;
                repo.updateDocFgisMercury(m);
                ++counts.replaced;
            } else {
                m.id = -1;
                repo.addDocFgisMercury(m);
                ++counts.inserted;
            }
        }
    });
    return counts;
}

// One step of a download: its name in the administrators' log and the work.
struct Step {
    const char *name;
    std::function<QCoro::Task<Merged>(WpStore &, Links &, const Run &)> work;
    std::function<void(SettingsStore::GlobalArgs &, DateTime)> stamp;
};

// Reads the server's clock for the run, the first time a kind with local
// changes not yet sent needs it.
QCoro::Task<> readServerClock(WpStore &store, const Run &run, IDocumentType kind)
{
    ServerClock *clock = run.serverClock;
    if (!clock || clock->read || store.repository().getDocumentsWithUnsentChanges(kind).isEmpty())
        co_return;
    clock->read = true;
    const DateTime before = store.clock().now();
    try {
        const DateTime server = co_await store.server().getServerTime();
        clock->aheadAtMostUs = before.microsecondsTo(server) + 1000000;
    } catch (...) {
        qCWarning(lcDocsLoader).noquote() << QStringLiteral("wp_store : docsBase get_time ")
                                                 + errDescription(std::current_exception())
                                                 + QStringLiteral(" (unsent local changes are kept)");
    }
}

template <class K>
QCoro::Task<Merged> loadKind(WpStore &store, Links &links, const Run &run)
{
    const Since since = K::since(run.global);
    QElapsedTimer timer;
    timer.start();
    QList<RecObject<typename K::Model>> records = co_await K::fetch(store.server(), since, run.full);
    if constexpr (requires { K::serverTakesChanges; }) {
        if (!records.isEmpty())
            co_await readServerClock(store, run, K::kind);
    }
    const std::chrono::nanoseconds fetch = elapsedOf(timer);
    const qsizetype received = records.size();
    timer.restart();
    Merged merged = mergeDocuments<K>(store.repository(), links, run, std::move(records));
    merged.received = received;
    merged.fetch = fetch;
    merged.merge = elapsedOf(timer);
    co_return merged;
}

QCoro::Task<Merged> loadCertificates(WpStore &store, Links &links, const Run &run)
{
    QElapsedTimer timer;
    timer.start();
    QList<RecObject<FgisMercuryModel>> records =
        co_await store.server().getVsdList(run.global.docsBaseVsdSyncTimestamp, run.full);
    const std::chrono::nanoseconds fetch = elapsedOf(timer);
    const qsizetype received = records.size();
    timer.restart();
    Merged merged = mergeCertificates(store.repository(), links, std::move(records));
    merged.received = received;
    merged.fetch = fetch;
    merged.merge = elapsedOf(timer);
    co_return merged;
}

template <class K>
Step stepOf(const char *name)
{
    return Step{name, &loadKind<K>, &K::stamp};
}

// Parents before the documents that point to them.
std::vector<Step> steps()
{
    return {
        stepOf<HreestrLoad>("hreestr"),
        stepOf<IreestrLoad>("ireestr"),
        stepOf<DreestrLoad>("dreestr"),
        stepOf<OutcomeTaskLoad>("outcome_task"),
        stepOf<ProdIncomeLoad>("prod_income"),
        stepOf<ProdincomeBoxLoad>("prodincome_box"),
        stepOf<InmoveLoad>("inmove"),
        stepOf<InmoveBoxLoad>("inmove_box"),
        stepOf<OutcomeLoad>("outcome"),
        Step{"vsd", &loadCertificates,
             [](SettingsStore::GlobalArgs &a, DateTime t) { a.docsBaseVsdSyncTimestamp = t; }},
        stepOf<HreestrReisLoad>("hreestr_reis"),
        stepOf<HreestrTicketLoad>("hreestr_ticket"),
        stepOf<HreestrConGroupLoad>("hreestr_con_group"),
        stepOf<HreestrBoxLoad>("hreestr_box"),
    };
}

std::optional<DateTime> fromSetting(const DateTime &value)
{
    if (value == settingsNeverTimestamp())
        return std::nullopt;
    return value;
}

} // namespace

WpDocsLoader::WpDocsLoader(WpStore &store)
    : m_store(store)
{
    docsBaseSyncTimestamp.set(fromSetting(m_store.settings().global().docsBaseSyncTimestamp));
}

WpDocsLoader::~WpDocsLoader() = default;

QCoro::Task<bool> WpDocsLoader::load(bool isFullReset, bool isHardFullReset, bool isLightFullReset)
{
    if (m_running)
        co_return false;
    m_running = true;
    docBaseSyncProgress.set(1);
    docBaseSyncException.set(nullptr);

    Run run;
    run.global = m_store.settings().global();
    run.docs = m_store.settings().docs();
    const ConnectionSettingsModel connection = m_store.settings().connection();
    const DateTime start = m_store.clock().now();
    const bool periodDue = !run.global.docsBaseFullSyncTimestamp
                           || run.global.docsBaseFullSyncTimestamp->addSeconds(period(connection.docsBaseFullSyncPeriodicity).count())
                                  .isBefore(start)
                           || run.global.docsBaseFullSyncTimestamp->addSeconds(period(connection.docsBaseFullSyncPeriodicity).count())
                                  .isAtSameMomentAs(start);
    const bool periodic = periodDue && !isFullReset && !isHardFullReset && !isLightFullReset;
    run.full = isFullReset || isHardFullReset || isLightFullReset || run.global.dataUpdateIsRequired || periodDue;
    run.hard = isHardFullReset || (periodic && !connection.docsBaseFullSyncLightMode);
    const QString mode = run.hard ? QStringLiteral("FH") : run.full ? QStringLiteral("F") : QStringLiteral("I");
    m_store.addAdmLog(QString::fromUtf8("Синхронизация документов (") + mode + QString::fromUtf8("): начало"));

    ServerClock serverClock;
    run.serverClock = &serverClock;
    Links links(m_store.repository());
    m_lastTimings.clear();
    SettingsStore::GlobalArgs stamps;
    bool anyFailed = false;
    const std::vector<Step> all = steps();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const DateTime kindStart = m_store.clock().now();
        try {
            const Merged merged = co_await all[i].work(m_store, links, run);
            all[i].stamp(stamps, kindStart);
            m_lastTimings.push_back({all[i].name, merged.received, merged.fetch, merged.merge});
            m_store.addAdmLog(QLatin1String(all[i].name) + QStringLiteral(" +") + QString::number(merged.inserted)
                              + QStringLiteral(" ~") + QString::number(merged.replaced) + QStringLiteral(" -")
                              + QString::number(merged.removed)
                              + (merged.kept || merged.skipped
                                     ? QString::fromUtf8(" (оставлены с неотправленными изменениями: ")
                                           + QString::number(merged.kept + merged.skipped) + QLatin1Char(')')
                                     : QString()));
        } catch (...) {
            const std::exception_ptr failure = std::current_exception();
            if (!anyFailed)
                docBaseSyncException.set(failure);
            anyFailed = true;
            qCWarning(lcDocsLoader).noquote() << QStringLiteral("wp_store : docsBase ") + QLatin1String(all[i].name)
                                                     + QLatin1Char(' ') + errDescription(failure);
            m_store.addAdmLog(QLatin1String(all[i].name) + QString::fromUtf8(" ОШИБКА: ") + errDescription(failure));
        }
        const int percent = std::max(1, int((i + 1) * 100 / all.size()));
        docBaseSyncProgress.set(anyFailed ? -percent : percent);
    }

    const DateTime end = m_store.clock().now();
    stamps.docsBaseSyncTimestamp = end;
    if (run.full && !anyFailed) {
        stamps.docsBaseFullSyncTimestamp = end;
        stamps.dataUpdateIsRequired = false;
    }
    try {
        co_await m_store.settings().setGlobal(std::move(stamps));
    } catch (...) {
        qCWarning(lcDocsLoader) << "the download times could not be saved";
    }
    docsBaseSyncTimestamp.set(end);
    m_store.addAdmLog(QString::fromUtf8("Синхронизация документов (") + mode + QString::fromUtf8("): ")
                      + (anyFailed ? QString::fromUtf8("с ошибками") : QString::fromUtf8("успешно")));
    m_store.docsUpdatedNotifier.emit();
    docBaseSyncProgress.set(anyFailed ? -100 : 100);
    m_running = false;
    co_return !anyFailed;
}

} // namespace vm
