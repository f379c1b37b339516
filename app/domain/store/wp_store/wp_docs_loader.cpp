#include "domain/store/wp_store/wp_docs_loader.h"

#include "domain/enums/periodicity.h"
#include "domain/model/document_links.h"
#include "domain/repository/ks_repository.h"
#include "domain/repository/wp_collections_repository.h"
#include "domain/store/settings/settings_store.h"
#include "domain/store/store_error.h"
#include "domain/store/wp_store/document_texts.h"
#include "domain/store/wp_store/wp_docs_lost_creates.h"
#include "domain/store/wp_store/outbox.h"
#include "domain/store/wp_store/wp_docs_clock.h"
#include "domain/store/wp_store/wp_docs_fields.h"
#include "domain/store/wp_store/wp_store.h"
#include "utils/clock.h"
#include "utils/exceptions.h"
#include "utils/http_error.h"
#include "utils/json.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QLoggingCategory>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <tuple>
#include <variant>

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

using namespace docs_lost;
using Links = WpDocsLoader::Links;
using Since = KsRepository::Since;
using docs_clock::fromSetting;

using docs_clock::ServerClock;
using docs_fields::serverVersionWins;

// What one run knows: its mode, the shared id maps and the settings it
// reads the recalculation flags from.
struct Run {
    bool full = false;
    bool hard = false;
    DocsSettingsModel docs;
    GlobalSettingsModel global;
    ServerClock *serverClock = nullptr;
    // The legal person of this session's weighing point, which a driver
    // registry made here takes; none without a point.
    std::optional<qint64> wpJurpersonId;
    // Where the run collects the records it could not store.
    QStringList *notStored = nullptr;
    // Told what each record says the server holds of what waits to be sent.
    Outbox *outbox = nullptr;
};

// ---- what a record is: the members the identity of a document rests on
// (how a record gives them back: wp_docs_lost_creates.h)

// What tells one document numbered from this point's own reserve from
// another: its kind, prefix, number and day.
template <class M>
inline const Member<M> kReserveNumber[] = {{&M::docType}, {&M::docPref}, {&M::docNum}, {&M::docDate, Back::day}};

// A record's links as local rows: each server id it carries for a kind the
// downloads bring becomes the local id of that row (none when there is none
// here), by the kind's links table.
template <class M>
void resolveLinks(Links &links, M &m)
{
    for (const KindLink<M> &link : LinksOf<M>::all) {
        if (downloadedKind(link.names))
            setLinkedId(m, link.local, links.local(link.names, link.server ? m.*link.server : linkedId(m, link.local)));
    }
}

// The kind's link to a record of kind `names`, where it has one.
template <class M>
const KindLink<M> *linkTo(IDocumentType names)
{
    for (const KindLink<M> &link : LinksOf<M>::all) {
        if (link.names == names)
            return &link;
    }
    return nullptr;
}
// Whether the record carries the registry it names (its server id, in the
// link's own field or the one beside it).
template <class M>
bool carriesRegistry(const RecObject<M> &record, const KindLink<M> &link)
{
    if (link.server)
        return carried_fields::holds(record, link.server);
    return std::visit([&](auto pointer) { return carried_fields::holds(record, pointer); }, link.local);
}

// ---- the kinds: what differs, written once each

struct OutcomeTaskLoad {
    static constexpr bool serverTakesChanges = true;
    // Its records carry no point: a lost create is told from the office's
    // new orders by its content alone.
    static constexpr bool doubted = true;
    using Model = OutcomeTaskModel;
    static constexpr IDocumentType kind = IDocumentType::outcomeTask;
    // What a create sends and the record gives back.
    static inline const Member<Model> sent[] = {
        {&Model::docDate, Back::day}, {&Model::materialId},       {&Model::partyFondId},      {&Model::partyAgnId},
        {&Model::zskFromId},          {&Model::agnToId},          {&Model::zskToId},          {&Model::faceaccId},
        {&Model::cargoPointFromId},   {&Model::cargoPointToId},   {&Model::declarationNumb},  {&Model::prodOrderId},
        {&Model::payerId},
    };
    static QCoro::Task<RecList<Model>> fetch(KsRepository &k, Since s, bool full) { return k.getOutcomeTaskList(s, full); }
    static QList<Model> local(WpCollectionsRepository &r) { return r.getDocOutcomeTaskList(); }
    static void insert(WpCollectionsRepository &r, const QList<Model> &m) { r.addDocOutcomeTaskList(m); }
    static void replace(WpCollectionsRepository &r, const QList<Model> &m, const Run &) { r.updateDocOutcomeTaskList(m); }
    static void remove(WpCollectionsRepository &r, const std::optional<QList<qint64>> &ids) { r.removeDocOutcomeTaskList(ids); }
    static std::optional<DateTime> since(const GlobalSettingsModel &g) { return g.docsBaseOutcomeTaskSyncTimestamp; }
    static void stamp(SettingsStore::GlobalArgs &a, DateTime t) { a.docsBaseOutcomeTaskSyncTimestamp = t; }
};

struct OutcomeLoad {
    static constexpr bool serverTakesChanges = true;
    using Model = OutcomeModel;
    static constexpr IDocumentType kind = IDocumentType::outcome;
    // Numbered from this point's own reserve, the number sent with the create.
    static inline const auto &identity = kReserveNumber<Model>;
    static QCoro::Task<RecList<Model>> fetch(KsRepository &k, Since s, bool full) { return k.getOutcomeList(s, full); }
    static QList<Model> local(WpCollectionsRepository &r) { return r.getDocOutcomeList(); }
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
    static constexpr bool serverTakesChanges = true;
    using Model = ProdIncomeModel;
    static constexpr IDocumentType kind = IDocumentType::prodIncome;
    // Numbered from this point's own reserve, the number sent with the create.
    static inline const auto &identity = kReserveNumber<Model>;
    static QCoro::Task<RecList<Model>> fetch(KsRepository &k, Since s, bool full) { return k.getProdIncomeList(s, full); }
    static QList<Model> local(WpCollectionsRepository &r) { return r.getDocProdIncomeList(); }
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
    static inline const Member<Model> sent[] = {
        {&Model::parentLocalId}, {&Model::number},  {&Model::harvLotId},
        {&Model::typeId},        {&Model::weight, Back::weight}, {&Model::percent},
        {&Model::partyId},
    };
    static QCoro::Task<RecList<Model>> fetch(KsRepository &k, Since s, bool full) { return k.getProdincomeBoxList(s, full); }
    static QList<Model> local(WpCollectionsRepository &r) { return r.getDocProdincomeBoxList(); }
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
    using Model = InmoveModel;
    static constexpr IDocumentType kind = IDocumentType::inmove;
    // Numbered from this point's own reserve, the number sent with the create.
    static inline const auto &identity = kReserveNumber<Model>;
    static QCoro::Task<RecList<Model>> fetch(KsRepository &k, Since s, bool full) { return k.getInmoveList(s, full); }
    static QList<Model> local(WpCollectionsRepository &r) { return r.getDocInmoveList(); }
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
    static inline const Member<Model> sent[] = {{&Model::parentLocalId}, {&Model::partyId}, {&Model::boxNumber}};
    static QCoro::Task<RecList<Model>> fetch(KsRepository &k, Since s, bool full) { return k.getInmoveBoxList(s, full); }
    static QList<Model> local(WpCollectionsRepository &r) { return r.getDocInmoveBoxList(); }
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
    static inline const Member<Model> sent[] = {
        {&Model::zskId}, {&Model::whiftDate, Back::day}, {&Model::wshiftId}, {&Model::weightUserId}, {&Model::stoperId},
    };
    static QCoro::Task<RecList<Model>> fetch(KsRepository &k, Since s, bool full) { return k.getHreestrList(s, full); }
    static QList<Model> local(WpCollectionsRepository &r) { return r.getDocHreestrList(); }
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
    static inline const Member<Model> sent[] = {
        {&Model::zskId}, {&Model::docDate, Back::day}, {&Model::wshiftId}, {&Model::weightUserId},
    };
    static QCoro::Task<RecList<Model>> fetch(KsRepository &k, Since s, bool full) { return k.getIreestrList(s, full); }
    static QList<Model> local(WpCollectionsRepository &r) { return r.getDocIreestrList(); }
    static void insert(WpCollectionsRepository &r, const QList<Model> &m) { r.addDocIreestrList(m); }
    static void replace(WpCollectionsRepository &r, const QList<Model> &m, const Run &) { r.updateDocIreestrList(m); }
    static void remove(WpCollectionsRepository &r, const std::optional<QList<qint64>> &ids) { r.removeDocIreestrList(ids); }
    static std::optional<DateTime> since(const GlobalSettingsModel &g) { return g.docsBaseIreestrSyncTimestamp; }
    static void stamp(SettingsStore::GlobalArgs &a, DateTime t) { a.docsBaseIreestrSyncTimestamp = t; }
};

struct DreestrLoad {
    using Model = DreestrModel;
    static constexpr IDocumentType kind = IDocumentType::dreestr;
    // Numbered from this point's own reserve, the number sent with the create.
    static inline const auto &identity = kReserveNumber<Model>;
    static QCoro::Task<RecList<Model>> fetch(KsRepository &k, Since s, bool full) { return k.getDriverReestrList(s, full); }
    static QList<Model> local(WpCollectionsRepository &r) { return r.getDocDreestrList(std::nullopt); }
    static void insert(WpCollectionsRepository &r, const QList<Model> &m) { r.addDocDreestrList(m); }
    // The server's record carries no legal person, which a row here needs: a
    // registry made on another point takes the one a registry made at this
    // weighing point takes.
    static void completeNew(Model &m, const Run &run)
    {
        if (!m.jurpersonId)
            m.jurpersonId = run.wpJurpersonId;
    }
    static void replace(WpCollectionsRepository &r, const QList<Model> &m, const Run &) { r.updateDocDreestrList(m); }
    static void remove(WpCollectionsRepository &r, const std::optional<QList<qint64>> &ids) { r.removeDocDreestrList(ids); }
    static std::optional<DateTime> since(const GlobalSettingsModel &g) { return g.docsBaseDreestrSyncTimestamp; }
    static void stamp(SettingsStore::GlobalArgs &a, DateTime t) { a.docsBaseDreestrSyncTimestamp = t; }
};

struct HreestrReisLoad {
    static constexpr bool serverTakesChanges = true;
    using Model = HreestrReisModel;
    static constexpr IDocumentType kind = IDocumentType::hreestrReis;
    // What a create sends and the record gives back, of what a trip holds
    // from its first send on (in the laboratory, weighed loaded): the
    // registry (as the local id the record's server id resolves to), the
    // vehicle, the driver, the gross weight and its second. The empty
    // weighing, the silo and the order come after it and may differ.
    static inline const Member<Model> sent[] = {
        {&Model::parentLocalId},
        {&Model::transportId},
        {&Model::transportInputType},
        {&Model::trailerId},
        {&Model::trailerInputType},
        {&Model::driverId},
        {&Model::driverInputType},
        {&Model::brutto, Back::weight},
        {&Model::bruttoDate, Back::toTheSecond},
        {&Model::bruttoInputType},
        {&Model::materialId},
        {&Model::dicmountId},
        {&Model::partyAgnId},
        {&Model::partyFondId},
        {&Model::wpId},
    };
    static QCoro::Task<RecList<Model>> fetch(KsRepository &k, Since s, bool full) { return k.getHreestrReisList(s, full); }
    static QList<Model> local(WpCollectionsRepository &r) { return r.getDocHreestrReisList(); }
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
    static inline const Member<Model> sent[] = {
        {&Model::parentLocalId},          {&Model::fieldId},  {&Model::techId},
        {&Model::driverId},               {&Model::bunkerFill, Back::weight},
        {&Model::culcWeight, Back::weight}, {&Model::talonNumb}, {&Model::snote},
        {&Model::unloadDate, Back::toTheSecond}, {&Model::bDriverId},
    };
    static QCoro::Task<RecList<Model>> fetch(KsRepository &k, Since s, bool full) { return k.getHreestrTicketList(s, full); }
    static QList<Model> local(WpCollectionsRepository &r) { return r.getDocHreestrTicketList(); }
    static void insert(WpCollectionsRepository &r, const QList<Model> &m) { r.addDocHreestrTicketList(m); }
    static void replace(WpCollectionsRepository &r, const QList<Model> &m, const Run &) { r.updateDocHreestrTicketList(m); }
    static void remove(WpCollectionsRepository &r, const std::optional<QList<qint64>> &ids) { r.removeDocHreestrTicketList(ids); }
    static std::optional<DateTime> since(const GlobalSettingsModel &g) { return g.docsBaseHreestrTicketSyncTimestamp; }
    static void stamp(SettingsStore::GlobalArgs &a, DateTime t) { a.docsBaseHreestrTicketSyncTimestamp = t; }
};

struct HreestrConGroupLoad {
    using Model = HreestrConGroupModel;
    static constexpr IDocumentType kind = IDocumentType::hreestrConGroup;
    static inline const Member<Model> sent[] = {
        {&Model::parentLocalId}, {&Model::fieldId}, {&Model::harvLotId},          {&Model::sortId},
        {&Model::typeId},        {&Model::count},   {&Model::brutto, Back::weight}, {&Model::netto, Back::weight},
        {&Model::purtNumber},
    };
    static QCoro::Task<RecList<Model>> fetch(KsRepository &k, Since s, bool full) { return k.getHreestrConGroupList(s, full); }
    static QList<Model> local(WpCollectionsRepository &r) { return r.getDocHreestrConGroupList(); }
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
    static inline const Member<Model> sent[] = {
        {&Model::parentLocalId}, {&Model::number},  {&Model::harvLotId},
        {&Model::typeId},        {&Model::weight, Back::weight}, {&Model::percent},
        {&Model::partyId},
    };
    static QCoro::Task<RecList<Model>> fetch(KsRepository &k, Since s, bool full) { return k.getHreestrBoxList(s, full); }
    static QList<Model> local(WpCollectionsRepository &r) { return r.getDocHreestrBoxList(); }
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
    // Records that are other documents than the local ones under their server id.
    QStringList conflicts;
    // Records that could not be stored here, each named with why.
    QStringList notStored;
    // Fields changed here that the server changed later, each named with its document.
    QStringList fieldsReplaced;
    // Documents made here whose record the server gave the server id of
    // another local document: their local ids and the conflict.
    QList<std::pair<qint64, QString>> createsTaken;
    // Documents made here whose lost create may be one of the records this
    // download inserted (nothing in them tells them apart): their local ids
    // and those records' server ids.
    QList<std::pair<qint64, QList<qint64>>> inDoubt;
    qsizetype received = 0;
    std::chrono::nanoseconds fetch{0}, merge{0};
    // The list was asked whole (no since-time): what it lacks the server
    // does not hold.
    bool whole = false;
};

// Whether a failure to store is of the database itself, not of a record.
bool ofTheStoreItself(const std::exception &e)
{
    const auto *reasoned = dynamic_cast<const ReasonedFailure *>(&e);
    return reasoned && reasoned->ofTheStoreItself();
}

// A server record that could not be stored here, and why.
template <class M>
QString notStoredText(const M &record, IDocumentType kind, const QString &why)
{
    return QString::fromUtf8("запись сервера с кодом %1 (вид документа %2%3) не сохранена: %4")
        .arg(record.serverId.value_or(-1))
        .arg(kind.value())
        .arg(numberText(record).isEmpty() ? QString() : QStringLiteral(", ") + numberText(record), why);
}

std::chrono::nanoseconds elapsedOf(const QElapsedTimer &timer)
{
    return std::chrono::nanoseconds(timer.nsecsElapsed());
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
    for (const KindLink<typename K::Model> &link : LinksOf<typename K::Model>::all) {
        if (link.server && downloadedKind(link.names) && carried_fields::holds(record, link.server))
            setLinkedId(merged, link.local, linkedId(server, link.local));
    }
    merged.id = local.id;
    return merged;
}

// Whether a document was numbered from this point's own reserve, so made
// here: its number is given once and stays its own. (The number of one made
// elsewhere is the server's, which may change it.)
template <class Model>
bool numberedFromReserve(const Model &m, const QList<DocnumReserveModel> &reserves)
{
    return std::any_of(reserves.cbegin(), reserves.cend(), [&](const DocnumReserveModel &r) {
        return r.doctype == m.docType && r.docpref == m.docPref && r.min <= m.docNum && m.docNum <= r.max
               && (!r.year || *r.year == m.docDate.year());
    });
}

// Why a record under the server id of a local document made here is not
// that document: a member of `K::identity` it carries differs from what the
// document holds. None when it is the document, or when the document was not
// made here (the GUID, the other identity, is not known to the server for
// documents made here and is not compared).
template <class K>
std::optional<QString> otherDocument(const RecObject<typename K::Model> &record, const typename K::Model &server,
                                     const typename K::Model &local, const QList<DocnumReserveModel> &reserves)
{
    using Model = typename K::Model;
    if constexpr (requires { K::identity; }) {
        if (!numberedFromReserve(local, reserves))
            return std::nullopt;
        for (const Member<Model> &member : K::identity) {
            const bool differs = std::visit(
                [&](auto pointer) {
                    if (!carried_fields::holds(record, pointer))
                        return false;
                    if constexpr (requires { (local.*pointer).has_value(); }) {
                        if (!(local.*pointer).has_value())
                            return false;
                    }
                    return !sameBack(server.*pointer, local.*pointer, member.back);
                },
                member.member);
            if (differs)
                return QString::fromUtf8("запись сервера с кодом %1 (%2) — другой документ, чем документ этого "
                                         "компьютера с тем же кодом (%3): документ оставлен как был")
                    .arg(*server.serverId)
                    .arg(numberText(server), numberText(local));
        }
    }
    return std::nullopt;
}

// Whether the record gives back every member it carries as the document
// here holds it (with the weighing point the client writes over a body's
// own), but those the server stamps itself: the document's update, if one
// waits, has nothing left to carry. Links are compared as the local ids
// they resolve to.
template <class K>
bool holdsAsHere(const RecObject<typename K::Model> &record, const typename K::Model &server,
                 const typename K::Model &local, Links &links, qint64 sessionWp)
{
    using Model = typename K::Model;
    static const QSet<QByteArray> stamped = {"id",         "sendingTimestamp", "changeTimestamp", "introduceStatus",
                                             "introduceTimestamp", "lockDate", "error"};
    Model resolved = server;
    resolveLinks(links, resolved);
    Model here = local;
    if constexpr (requires { here.wpId = qint64{}; }) {
        if (sessionWp >= 0)
            here.wpId = sessionWp;
    }
    // A link this computer holds by its local id only (a trip's journal, say,
    // sent under the server id the journal has) is the record's where both
    // name the same row: the server id beside it is the record's then.
    for (const KindLink<Model> &link : LinksOf<Model>::all) {
        const std::optional<qint64> row = linkedId(here, link.local);
        if (link.server && row && row == linkedId(resolved, link.local))
            here.*link.server = resolved.*link.server;
    }
    bool compared = false;
    bool same = true;
    std::size_t index = 0;
    Model::forEachCopyField([&](const char *name, auto field, auto, auto) {
        const bool carried = record.carried.empty() || (index < record.carried.size() && record.carried[index]);
        ++index;
        if (!same || !carried || stamped.contains(QByteArray(name)))
            return;
        using F = std::remove_cvref_t<decltype(here.*field)>;
        same = sameBack(resolved.*field, here.*field, docs_fields::backOf<F>(name));
        compared = true;
    });
    return compared && same;
}

// What a record says the server holds of a document's posting and registry.
template <class K>
Outbox::Found foundIn(const RecObject<typename K::Model> &record, const typename K::Model &server,
                      const typename K::Model &local, Links &links)
{
    Outbox::Found found{.kind = K::kind, .localId = local.id, .posted = std::nullopt, .registry = std::nullopt};
    if constexpr (requires { server.introduceStatus; }) {
        if (carried_fields::holds(record, &K::Model::introduceStatus))
            found.posted = server.introduceStatus;
    }
    const auto *registry = linkTo<typename K::Model>(IDocumentType::dreestr);
    if (registry && carriesRegistry(record, *registry)) {
        typename K::Model resolved = server;
        resolveLinks(links, resolved);
        found.registry = linkedId(resolved, registry->local);
    }
    return found;
}

template <class K>
Merged mergeDocuments(WpCollectionsRepository &repo, Links &links, const Run &run,
                      QList<RecObject<typename K::Model>> records)
{
    using Model = typename K::Model;
    Merged counts;
    repo.runInTransaction([&] {
        // A hard download keeps, whatever the server lists, the rows with a
        // change still to go and the rows such a change (or a document not
        // yet sent) names; every other row the server knows goes when the
        // server no longer has it. Every row the server still has takes its
        // version in place, as in any download (a change still to go keeps
        // what serverVersionWins keeps).
        QSet<qint64> keptByHard;
        if (run.hard) {
            const QList<qint64> kept = repo.getServerKnownKeptThroughHardDownload(K::kind);
            keptByHard = QSet<qint64>(kept.cbegin(), kept.cend());
            counts.kept = kept.size();
            if (!kept.isEmpty())
                qCInfo(lcDocsLoader) << "hard download of kind" << K::kind.value()
                                     << "kept documents with unsent changes:" << kept;
        }
        links.forget(K::kind);
        const QList<Model> localModels = K::local(repo);
        // Each row is found by its server id and keeps its local id: what a
        // page, a list, a child or a queue entry holds stays valid.
        QHash<qint64, qsizetype> stored;
        stored.reserve(localModels.size());
        for (qsizetype i = 0; i < localModels.size(); ++i) {
            if (localModels[i].serverId)
                stored.insert(*localModels[i].serverId, i);
        }
        // The rows here before this download, by server id.
        QHash<qint64, qint64> heldBefore;
        heldBefore.reserve(stored.size());
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            heldBefore.insert(it.key(), localModels[it.value()].id);
        // The server ids the answer holds records of (a hard download
        // removes the rows of the others).
        QSet<qint64> listed;
        // Only a kind the server takes changes of has local changes to keep;
        // for any other the server's version is the one there is.
        QSet<qint64> unsent;
        // The requests that may have reached the server without a definite answer.
        QHash<qint64, SendingAttemptModel> unanswered;
        // When the latest other change sent of a document that waits ended.
        QHash<qint64, DateTime> otherChanges;
        // The waiting updates, with the fields each changed, and as this download leaves them.
        QHash<qint64, ModDocUpdateModel> updates;
        QList<ModDocUpdateModel> rewritten;
        if constexpr (requires { K::serverTakesChanges; }) {
            for (const ModDocUpdateModel &update : repo.getModDocUpdateList())
                if (update.docType == K::kind)
                    updates.insert(update.docLocalId, update);
            for (qint64 id : repo.getDocumentsWithUnsentChanges(K::kind))
                unsent.insert(id);
            for (const SendingAttemptModel &attempt : repo.getSendingAttempts(K::kind))
                unanswered.insert(attempt.docLocalId, attempt);
            for (const OtherChangeEndModel &other : repo.getOtherChangeEnds(K::kind))
                otherChanges.insert(other.docLocalId, other.end);
        }
        // Postings, links and deletions wait in the outbox: a record may settle one.
        const bool changesWait = run.outbox && run.outbox->changesWait();
        LostCreates<K> lost(repo, localModels, run.global.wpId);
        counts.notStored += lost.unreadableBodies();
        QList<DocnumReserveModel> reserves;
        if constexpr (requires { K::identity; })
            reserves = repo.getDocnumReserveList();
        // Made here and found on the server: the local id and the server's.
        QList<std::pair<qint64, qint64>> lostCreates;
        QList<Model> inserts, replaces;
        QList<qint64> removals;
        // Rows a hard download found another document under the server id
        // of: they go before that document takes the id.
        QList<qint64> displaced;
        // A link to a document of the same kind (the partner of an overloaded
        // pair of shipments) may name one this very answer brings: it is
        // resolved again once the answer's rows are in.
        const KindLink<Model> *selfLink = linkTo<Model>(K::kind);
        QHash<qint64, qint64> selfLinks;
        // A server id met twice in one answer: its last record counts.
        QHash<qint64, qsizetype> insertAt, replaceAt;
        const auto resolve = [&links](Model &m) { resolveLinks(links, m); };
        for (RecObject<Model> &record : records) {
            Model &m = record.object;
            if (m.serverId && record.recType != RecTypes::remove)
                listed.insert(*m.serverId);
            if (!m.serverId || record.recType.value() < 0)
                continue;
            const auto local = stored.constFind(*m.serverId);
            const Model *localModel = local != stored.cend() ? &localModels[local.value()] : nullptr;
            if (!localModel && record.recType != RecTypes::remove) {
                if (const std::optional<qsizetype> made = lost.take(record, resolve)) {
                    // The server took the create of a document made here and
                    // its answer was lost: the row made here is that document.
                    // It keeps what was saved here, its posting too, and only
                    // takes the server id; its create, still queued, goes as
                    // an update (or, for a kind the server changes nothing
                    // of, as sent).
                    stored.insert(*m.serverId, *made);
                    qCInfo(lcDocsLoader) << "document of kind" << K::kind.value() << localModels[*made].id
                                         << "is the server's" << *m.serverId << "(its create's answer was lost)";
                    lostCreates.append({localModels[*made].id, *m.serverId});
                    continue;
                }
            }
            if (localModel && record.recType != RecTypes::remove) {
                // A hard download takes the server's version of a row nothing
                // waits for: a record that is another document than the row
                // under its server id leaves that row, which the server no
                // longer holds, to go, and is that other document.
                const bool displaces = run.hard && !keptByHard.contains(localModel->id);
                if (const std::optional<qsizetype> made = lost.take(record, resolve, localModel)) {
                    if (displaces) {
                        displaced.append(localModel->id);
                        stored.insert(*m.serverId, *made);
                        lostCreates.append({localModels[*made].id, *m.serverId});
                        continue;
                    }
                    const QString text = serverIdHeldText(*m.serverId, documentText(localModels[*made], K::kind),
                                                          documentText(*localModel, K::kind));
                    counts.conflicts.append(text);
                    counts.createsTaken.append({localModels[*made].id, text});
                    continue;
                }
                if (std::optional<QString> other = otherDocument<K>(record, m, *localModel, reserves)) {
                    if (!displaces) {
                        counts.conflicts.append(std::move(*other));
                        continue;
                    }
                    displaced.append(localModel->id);
                    stored.remove(*m.serverId);
                    localModel = nullptr;
                }
            }
            bool localHasUnsent = localModel && unsent.contains(localModel->id);
            if (record.recType == RecTypes::remove) {
                // Gone on the server: local changes could never be taken there.
                if (localModel && !removals.contains(localModel->id)) {
                    removals.append(localModel->id);
                    if (changesWait)
                        run.outbox->removedOnServer(K::kind, localModel->id);
                }
                continue;
            }
            if (localModel && changesWait)
                run.outbox->found(foundIn<K>(record, m, *localModel, links));
            // An update whose answer was lost is done where the record holds
            // what the document holds here.
            bool updateFound = false;
            if constexpr (requires { K::serverTakesChanges; }) {
                if (localHasUnsent && changesWait && unanswered.contains(localModel->id)
                    && holdsAsHere<K>(record, m, *localModel, links, run.global.wpId)
                    && run.outbox->updateFound(K::kind, localModel->id)) {
                    updateFound = true;
                    localHasUnsent = false;
                    unanswered.remove(localModel->id);
                }
            }
            const auto attempt = localModel ? unanswered.constFind(localModel->id) : unanswered.cend();
            const auto otherChange = localModel ? otherChanges.constFind(localModel->id) : otherChanges.cend();
            const auto wins = [&](const std::optional<DateTime> &changedHere) {
                return serverVersionWins(m, *localModel, localHasUnsent, run.serverClock,
                                         attempt != unanswered.cend() ? &attempt.value() : nullptr,
                                         otherChange != otherChanges.cend() ? std::optional(otherChange.value())
                                                                            : std::nullopt,
                                         changedHere);
            };
            // Where the fields changed here are known, the record is taken field by field below.
            const auto update = localHasUnsent ? updates.constFind(localModel->id) : updates.cend();
            const std::optional<ChangedFields> changed =
                update != updates.cend() ? changedFieldsFrom(update->changedFields) : std::nullopt;
            if (localModel && !changed && !wins(std::nullopt)) {
                ++counts.skipped;
                continue;
            }
            if (selfLink) {
                if (const std::optional<qint64> linked = linkedId(m, selfLink->local))
                    selfLinks.insert(*m.serverId, *linked);
                else
                    selfLinks.remove(*m.serverId);
            }
            resolveLinks(links, m);
            if (localModel) {
                Model merged = heldOnto<K>(repo, record, m, *localModel);
                if constexpr (requires { merged.error; }) {
                    // A field replaced was said until the first download with nothing of it waiting.
                    if (updateFound || (!localHasUnsent && isFieldReplacedText(merged.error)))
                        merged.error = std::nullopt;
                }
                if (changed) {
                    rewritten.append(update.value());
                    counts.skipped += docs_fields::takeChanged(K::kind, record, m, *localModel, merged, *changed, wins,
                                                               rewritten.back(), counts.fieldsReplaced);
                }
                // A link to a driver registry that waits to be sent stays as made here.
                if (const auto *registry = linkTo<Model>(IDocumentType::dreestr);
                    registry && changesWait && run.outbox->linkWaits(K::kind, localModel->id)) {
                    setLinkedId(merged, registry->local, linkedId(*localModel, registry->local));
                    if (registry->server)
                        merged.*registry->server = localModel->*registry->server;
                }
                if (const auto at = replaceAt.constFind(*m.serverId); at != replaceAt.cend())
                    replaces[at.value()] = merged;
                else {
                    replaceAt.insert(*m.serverId, replaces.size());
                    replaces.append(merged);
                }
            } else {
                m.id = -1;
                if constexpr (requires { K::completeNew(m, run); })
                    K::completeNew(m, run);
                if (const auto at = insertAt.constFind(*m.serverId); at != insertAt.cend())
                    inserts[at.value()] = m;
                else {
                    insertAt.insert(*m.serverId, inserts.size());
                    inserts.append(m);
                }
            }
        }
        if (!displaced.isEmpty())
            K::remove(repo, displaced);
        for (const auto &[localId, serverId] : std::as_const(lostCreates))
            repo.assignServerId(K::kind, localId, serverId);
        // What the server no longer holds and nothing here waits for.
        if (run.hard) {
            for (const Model &local : localModels) {
                if (local.serverId && !listed.contains(*local.serverId) && !keptByHard.contains(local.id)
                    && !removals.contains(local.id) && !displaced.contains(local.id))
                    removals.append(local.id);
            }
        }
        // A record that cannot be stored is named and left out; the rest of
        // the list is taken. Each try is undone on its own if it fails.
        const auto storeEach = [&](QList<Model> &rows, const auto &write) {
            if (rows.isEmpty())
                return;
            try {
                repo.runInTransaction([&] { write(rows); });
                return;
            } catch (const std::exception &e) {
                // A failure of the database itself is no record's: the kind
                // fails as a whole (SQLite has undone its transaction already).
                if (ofTheStoreItself(e))
                    throw;
            }
            QList<Model> stored;
            for (const Model &row : std::as_const(rows)) {
                try {
                    repo.runInTransaction([&] { write(QList<Model>{row}); });
                    stored.append(row);
                } catch (const std::exception &e) {
                    if (ofTheStoreItself(e))
                        throw;
                    const QString text = notStoredText(row, K::kind, errDescription(e));
                    qCWarning(lcDocsLoader).noquote() << text;
                    counts.conflicts.append(text);
                    counts.notStored.append(asFailure(text));
                }
            }
            rows = stored;
        };
        storeEach(inserts, [&](const QList<Model> &rows) { K::insert(repo, rows); });
        storeEach(replaces, [&](const QList<Model> &rows) { K::replace(repo, rows, run); });
        for (const ModDocUpdateModel &update : std::as_const(rewritten))
            repo.updateModDocUpdate(update);
        if constexpr (requires { K::doubted; })
            counts.inDoubt = mayBeLostCreates<K>(localModels, unanswered, lost, inserts, heldBefore);
        if (!removals.isEmpty())
            K::remove(repo, removals);
        if (selfLink) {
            links.forget(K::kind);
            QList<Model> relinked;
            const auto relink = [&](const QList<Model> &written) {
                for (Model m : written) {
                    const auto server = selfLinks.constFind(*m.serverId);
                    if (server == selfLinks.cend() || linkedId(m, selfLink->local))
                        continue;
                    const std::optional<qint64> partner = links.local(K::kind, server.value());
                    const std::optional<qint64> own = links.local(K::kind, m.serverId);
                    if (!partner || !own)
                        continue;
                    m.id = *own;
                    setLinkedId(m, selfLink->local, partner);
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
        counts.removed = removals.size() + displaced.size();
    });
    links.forget(K::kind);
    return counts;
}

// Certificate records hang on their shipment: one per shipment, no server id
// of their own; the record's shipment comes as the shipment's server id.
Merged mergeCertificates(WpCollectionsRepository &repo, Links &links, Outbox &outbox,
                         QList<RecObject<FgisMercuryModel>> records)
{
    Merged counts;
    repo.runInTransaction([&] {
        for (RecObject<FgisMercuryModel> &record : records) {
            FgisMercuryModel &m = record.object;
            const std::optional<qint64> outcome = links.local(IDocumentType::outcome, m.outcomeId);
            if (!outcome || record.recType.value() < 0)
                continue;
            const qint64 shipmentServerId = m.outcomeId;
            // A record that cannot be stored is named and left out, as a document's is.
            try {
                repo.runInTransaction([&] {
                    m.outcomeId = *outcome;
                    if (record.recType != RecTypes::remove && m.vsdStatus == FgisMercVsdStatuses::completed)
                        outbox.repaidOnServer(*outcome);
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
                });
            } catch (const std::exception &e) {
                if (ofTheStoreItself(e))
                    throw;
                const QString text =
                    QString::fromUtf8("запись сервера о сертификате отгрузки с кодом %1 не сохранена: %2")
                        .arg(shipmentServerId)
                        .arg(errDescription(e));
                qCWarning(lcDocsLoader).noquote() << text;
                counts.conflicts.append(text);
                counts.notStored.append(asFailure(text));
            }
        }
    });
    return counts;
}

// One step of a download: its name in the administrators' log and the work.
struct Step {
    const char *name;
    std::optional<IDocumentType> kind;   // none: no documents of their own (the certificates)
    std::function<QCoro::Task<Merged>(WpStore &, Links &, const Run &)> work;
    std::function<void(SettingsStore::GlobalArgs &, DateTime)> stamp;
    std::function<Since(const GlobalSettingsModel &)> since;   // the stamped since-time
};

template <class K>
QCoro::Task<Merged> loadKind(WpStore &store, Links &links, const Run &run, const char *name)
{
    // A deletion whose answer was lost is told only by the whole list: the
    // server's deletion leaves the record's change time as it was, so a list
    // since a time says nothing of it.
    const Since stored = K::since(run.global);
    const bool deletionWaits = store.outbox().deletionWaits(K::kind);
    if (deletionWaits && stored)
        store.addAdmLog(QLatin1String(name)
                        + QString::fromUtf8(": удаление документа ожидает проверки на сервере, документы запрошены "
                                            "полностью"));
    const Since since = deletionWaits ? std::nullopt : docs_clock::sinceOfRun(store, name, stored, run.serverClock);
    QElapsedTimer timer;
    timer.start();
    RecList<typename K::Model> records = co_await K::fetch(store.server(), since, run.full);
    const std::chrono::nanoseconds fetch = elapsedOf(timer);
    const qsizetype received = records.size();
    timer.restart();
    // A list whose answer says something went wrong may lack documents the
    // server holds: it settles no deletion, and a hard download removes no
    // row by it.
    const bool whole = (run.full || !since) && records.whole();
    const QSet<qint64> listed = whole && deletionWaits ? records.serverIds() : QSet<qint64>();
    if (records.serverError)
        store.addAdmLog(QLatin1String(name) + QString::fromUtf8(": сервер сообщил об ошибке (") + *records.serverError
                        + QString::fromUtf8("), список не полный: документы, которых в нём нет, не удалены"));
    Run taken = run;
    taken.hard = run.hard && records.whole();
    Merged merged = mergeDocuments<K>(store.repository(), links, taken, std::move(records));
    // What the whole list lacks the server holds no more: a deletion of it
    // that waits is done, and the document goes here too.
    if (whole && deletionWaits) {
        WpCollectionsRepository &repo = store.repository();
        repo.runInTransaction([&] {
            const QList<qint64> gone = store.outbox().goneFromWholeList(K::kind, listed);
            if (!gone.isEmpty())
                K::remove(repo, gone);
            merged.removed += gone.size();
        });
    }
    for (const auto &[localId, conflict] : std::as_const(merged.createsTaken))
        store.outbox().keepCreateTaken(K::kind, localId, conflict);
    for (const auto &[localId, serverIds] : std::as_const(merged.inDoubt)) {
        QStringList codes;
        for (qint64 id : serverIds)
            codes.append(QString::number(id));
        const QString text = mayBeServerRecordText(codes.join(QStringLiteral(", ")));
        store.outbox().mayBeServerRecords(K::kind, localId, serverIds, text);
        store.addAdmLog(text + QStringLiteral(" (вид документа %1, №%2)").arg(K::kind.value()).arg(localId));
    }
    for (const QString &text : std::as_const(merged.fieldsReplaced))
        store.addAdmLog(text);
    if (run.notStored)
        *run.notStored += merged.notStored + merged.fieldsReplaced;
    // The rest of the kind is merged; the kind stays due, and the download
    // says what it left alone.
    if (!merged.conflicts.isEmpty()) {
        const QString text = merged.conflicts.join(QStringLiteral("; "));
        throw StoreError(asFailure(text));
    }
    merged.received = received;
    merged.fetch = fetch;
    merged.merge = elapsedOf(timer);
    merged.whole = whole;
    co_return merged;
}

QCoro::Task<Merged> loadCertificates(WpStore &store, Links &links, const Run &run)
{
    QElapsedTimer timer;
    timer.start();
    const Since since = docs_clock::sinceOfRun(store, "vsd", run.global.docsBaseVsdSyncTimestamp, run.serverClock);
    RecList<FgisMercuryModel> records = co_await store.server().getVsdList(since, run.full);
    const std::chrono::nanoseconds fetch = elapsedOf(timer);
    const qsizetype received = records.size();
    const bool whole = (run.full || !since) && records.whole();
    timer.restart();
    Merged merged = mergeCertificates(store.repository(), links, store.outbox(), std::move(records));
    if (run.notStored)
        *run.notStored += merged.notStored;
    if (!merged.conflicts.isEmpty())
        throw StoreError(asFailure(merged.conflicts.join(QStringLiteral("; "))));
    merged.received = received;
    merged.fetch = fetch;
    merged.merge = elapsedOf(timer);
    merged.whole = whole;
    co_return merged;
}

template <class K>
Step stepOf(const char *name)
{
    return Step{name, K::kind,
                [name](WpStore &store, Links &links, const Run &run) { return loadKind<K>(store, links, run, name); },
                &K::stamp, &K::since};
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
        Step{"vsd", std::nullopt, &loadCertificates,
             [](SettingsStore::GlobalArgs &a, DateTime t) { a.docsBaseVsdSyncTimestamp = t; },
             [](const GlobalSettingsModel &g) { return g.docsBaseVsdSyncTimestamp; }},
        stepOf<HreestrReisLoad>("hreestr_reis"),
        stepOf<HreestrTicketLoad>("hreestr_ticket"),
        stepOf<HreestrConGroupLoad>("hreestr_con_group"),
        stepOf<HreestrBoxLoad>("hreestr_box"),
    };
}

} // namespace

WpDocsLoader::WpDocsLoader(WpStore &store)
    : m_store(store)
{
    const GlobalSettingsModel &global = m_store.settings().global();
    // The stored end of a download in which a kind failed is no time at
    // which everything was received; a full download that failed nothing is.
    if (global.docsBaseSyncFailed)
        docsBaseSyncTimestamp.set(global.docsBaseFullSyncTimestamp);
    else
        docsBaseSyncTimestamp.set(fromSetting(global.docsBaseSyncTimestamp));
}

WpDocsLoader::~WpDocsLoader() = default;

void WpDocsLoader::readOrdersInDoubt()
{
    WpCollectionsRepository &repo = m_store.repository();
    QList<OrderInDoubt> out;
    for (const Outbox::InDoubt &doubt : m_store.outbox().inDoubt(IDocumentType::outcomeTask)) {
        const std::optional<OutcomeTaskModel> order = repo.getDocOutcomeTask(doubt.localId);
        if (!order)
            continue;
        OrderInDoubt entry{.order = *order, .records = {}};
        for (qint64 serverId : doubt.serverIds) {
            if (const std::optional<qint64> row = repo.documentWithServerId(IDocumentType::outcomeTask, serverId)) {
                if (const std::optional<OutcomeTaskModel> record = repo.getDocOutcomeTask(*row))
                    entry.records.append(*record);
            }
        }
        out.append(entry);
    }
    ordersInDoubt.set(out);
}

void WpDocsLoader::takeServerRecord(qint64 orderLocalId, qint64 serverId)
{
    WpCollectionsRepository &repo = m_store.repository();
    repo.runInTransaction([&] {
        const std::optional<OutcomeTaskModel> order = repo.getDocOutcomeTask(orderLocalId);
        const QList<Outbox::InDoubt> doubts = m_store.outbox().inDoubt(IDocumentType::outcomeTask);
        const bool candidate = std::ranges::any_of(doubts, [&](const Outbox::InDoubt &d) {
            return d.localId == orderLocalId && d.serverIds.contains(serverId);
        });
        if (!order || order->serverId || !candidate)
            throw StoreError(QString::fromUtf8("Заказ на отгрузку не ожидает решения о записи сервера с кодом %1")
                                 .arg(serverId));
        const std::optional<qint64> rowId = repo.documentWithServerId(IDocumentType::outcomeTask, serverId);
        const std::optional<OutcomeTaskModel> record = rowId ? repo.getDocOutcomeTask(*rowId) : std::nullopt;
        if (!record)
            throw StoreError(QString::fromUtf8("Записи сервера с кодом %1 здесь нет: загрузите документы").arg(serverId));
        // The shipments of the record's row point to the order from now on;
        // the server knows them under the same order already.
        QList<OutcomeModel> moved = repo.getDocOutcomeListFromRno(record->id);
        for (OutcomeModel &shipment : moved)
            shipment.taskLocalId = orderLocalId;
        if (!moved.isEmpty())
            repo.updateDocOutcomeList(moved);
        repo.removeDocOutcomeTaskList(QList<qint64>{record->id});
        // What the server holds is the newer version: the office changed it
        // after the create left.
        OutcomeTaskModel merged = *record;
        merged.id = orderLocalId;
        merged.error = std::nullopt;
        repo.updateDocOutcomeTaskList({merged});
    });
    // Resolved now that it has its server id.
    m_store.outbox().createTaken(IDocumentType::outcomeTask, orderLocalId);
    m_store.addAdmLog(QString::fromUtf8("Заказ на отгрузку №%1 принят как запись сервера с кодом %2")
                          .arg(orderLocalId)
                          .arg(serverId));
    readOrdersInDoubt();
    m_store.docsUpdatedNotifier.emit();
}

void WpDocsLoader::sendAsNew(qint64 orderLocalId)
{
    m_store.outbox().sendAsNew(IDocumentType::outcomeTask, orderLocalId);
    if (std::optional<OutcomeTaskModel> order = m_store.repository().getDocOutcomeTask(orderLocalId)) {
        order->error = std::nullopt;
        m_store.repository().updateDocOutcomeTaskList({*order});
    }
    m_store.addAdmLog(QString::fromUtf8("Заказ на отгрузку №%1 будет отправлен как новый").arg(orderLocalId));
    readOrdersInDoubt();
    m_store.docsUpdatedNotifier.emit();
}

QCoro::Task<> WpDocsLoader::takeChangesOf(IDocumentType kind)
{
    for (const Step &step : steps()) {
        if (m_running || step.kind != kind)
            continue;
        // Since the kind's last download, without the server's clock: no since-time moves.
        Run run{.docs = m_store.settings().docs(), .global = m_store.settings().global(), .outbox = &m_store.outbox()};
        Links links(m_store.repository());
        const qint64 ticket = m_store.outbox().downloadBegins();
        try {
            m_store.outbox().listed(kind, ticket, (co_await step.work(m_store, links, run)).whole);
        } catch (const StoreError &e) {   // records it left alone; the rest of the list is taken
            m_store.addAdmLog(QLatin1String(step.name) + QString::fromUtf8(" ОШИБКА: ") + errDescription(e));
        }
    }
}

QCoro::Task<bool> WpDocsLoader::load(bool isFullReset, bool isHardFullReset, bool isLightFullReset)
{
    if (m_running)
        co_return false;
    m_running = true;
    docBaseSyncProgress.set(1);
    docBaseSyncException.set(nullptr);
    docBaseSyncFailedKinds.set({});

    QStringList notStored;
    try {
        notStored = takeListedMadeHere();
    } catch (const std::exception &e) {
        qCWarning(lcDocsLoader) << "the drivers and parties made here could not be matched:" << e.what();
    }

    Run run;
    run.global = m_store.settings().global();
    run.docs = m_store.settings().docs();
    const ConnectionSettingsModel connection = m_store.settings().connection();
    const DateTime start = m_store.clock().now();
    const bool periodDue =
        docs_clock::periodOver(run.global.docsBaseFullSyncTimestamp, period(connection.docsBaseFullSyncPeriodicity), start);
    const bool periodic = periodDue && !isFullReset && !isHardFullReset && !isLightFullReset;
    run.full = isFullReset || isHardFullReset || isLightFullReset || run.global.dataUpdateIsRequired || periodDue;
    run.hard = isHardFullReset || (periodic && !connection.docsBaseFullSyncLightMode);
    const QString mode = run.hard ? QStringLiteral("FH") : run.full ? QStringLiteral("F") : QStringLiteral("I");
    m_store.addAdmLog(QString::fromUtf8("Синхронизация документов (") + mode + QString::fromUtf8("): начало"));
    rewriting.set(run.hard);

    if (const std::optional<WeightZoneModel> &wp = m_store.currentWp.value(); wp && wp->jurpersonId > 0)
        run.wpJurpersonId = wp->jurpersonId;
    run.notStored = &notStored;
    ServerClock serverClock = docs_clock::clockOfRun(run.global, m_store.clock());
    co_await docs_clock::readServerClock(m_store, serverClock);
    run.serverClock = &serverClock;
    run.outbox = &m_store.outbox();
    Links links(m_store.repository());
    m_lastTimings.clear();
    SettingsStore::GlobalArgs stamps;
    bool anyFailed = false;
    const std::vector<Step> all = steps();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const DateTime kindStart = m_store.clock().now();
        const qint64 kindTicket = m_store.outbox().downloadBegins();
        try {
            const Merged merged = co_await all[i].work(m_store, links, run);
            // The since-time is the server's: its lists compare it with
            // their own change times.
            // Without the server's clock the kind keeps its since-time, moved
            // back where this computer's clock went back.
            if (const std::optional<DateTime> since = serverClock.sinceOf(kindStart))
                all[i].stamp(stamps, *since);
            else if (const std::optional<DateTime> kept =
                         docs_clock::sinceAfterFailure(all[i].since(run.global), serverClock))
                all[i].stamp(stamps, *kept);
            // What this download brought tells of every create of the kind
            // whose request ended before it started; a whole list tells of
            // its deletions too.
            if (all[i].kind)
                m_store.outbox().listed(*all[i].kind, kindTicket, merged.whole);
            else
                // The certificates' list tells of the repayments.
                m_store.outbox().listed(IDocumentType::modRepaidVsd, kindTicket, merged.whole);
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
            // The kind keeps a since-time that misses nothing of what the
            // clocks did before this run: the next run measures them from
            // this run's end.
            if (const std::optional<DateTime> since =
                    docs_clock::sinceAfterFailure(all[i].since(run.global), serverClock))
                all[i].stamp(stamps, *since);
            if (!anyFailed)
                docBaseSyncException.set(failure);
            anyFailed = true;
            docBaseSyncFailedKinds.set(docBaseSyncFailedKinds.value() + QStringList{QLatin1String(all[i].name)});
            qCWarning(lcDocsLoader).noquote() << QStringLiteral("wp_store : docsBase ") + QLatin1String(all[i].name)
                                                     + QLatin1Char(' ') + errDescription(failure);
            m_store.addAdmLog(QLatin1String(all[i].name) + QString::fromUtf8(" ОШИБКА: ") + errDescription(failure));
        }
        const int percent = std::max(1, int((i + 1) * 100 / all.size()));
        docBaseSyncProgress.set(anyFailed ? -percent : percent);
    }

    const DateTime end = m_store.clock().now();
    stamps.docsBaseSyncTimestamp = end;
    docs_clock::stampEnd(stamps, serverClock, end, m_store.clock());
    if (run.full && !anyFailed) {
        stamps.docsBaseFullSyncTimestamp = end;
        stamps.dataUpdateIsRequired = false;
    }
    try {
        co_await m_store.settings().setGlobal(std::move(stamps));
    } catch (...) {
        qCWarning(lcDocsLoader).noquote() << QString::fromUtf8("Время загрузки документов не сохранено");
    }
    if (!anyFailed)
        docsBaseSyncTimestamp.set(end);
    // A queue row that cannot be read stands among them until it is mended.
    try {
        notStored += m_store.outbox().unreadableEntries();
    } catch (const std::exception &e) {
        qCWarning(lcDocsLoader) << "the sending queues could not be checked for damaged rows:" << e.what();
    }
    unstoredRecords.set(notStored);
    try {
        readOrdersInDoubt();
    } catch (const std::exception &e) {
        qCWarning(lcDocsLoader) << "the orders that wait for a decision could not be read:" << e.what();
    }
    m_store.addAdmLog(QString::fromUtf8("Синхронизация документов (") + mode + QString::fromUtf8("): ")
                      + (anyFailed ? QString::fromUtf8("с ошибками") : QString::fromUtf8("успешно")));
    m_store.docsUpdatedNotifier.emit();
    docBaseSyncProgress.set(anyFailed ? -100 : 100);
    rewriting.set(false);
    m_running = false;
    m_store.docsSyncEnded.emit();
    co_return !anyFailed;
}

} // namespace vm
