#include "data/source/local/sqlite/dao/documents/tara_dao.h"

#include "data/source/local/sqlite/dao/documents/document_mapping.h"
#include "data/source/local/sqlite/dao/documents/document_shapes.h"
#include "data/source/local/sqlite/tables/doc_new_tara_weight_jurn.h"

#include <set>
#include <tuple>

namespace vm {

namespace {

// `hide` has no model field: a write from a model keeps the stored value.
// clang-format off
#define VM_TARA_MAP(M)                                                            \
    M(id, id, plain) M(serverId, serverId, plain)                                 \
    M(sendingTimestamp, sendingTimestamp, plain) M(status, status, plain)         \
    M(zskId, zskId, plain) M(wshift, wshiftId, plain) M(userid, userId, plain)    \
    M(transport, transportId, plain) M(transportInputType, transportInputType, plain) \
    M(trailer, trailerId, plain) M(trailerInputType, trailerInputType, plain)     \
    M(driver, driverId, plain) M(driverInputType, driverInputType, plain)         \
    M(driverLocal, driverLocalId, plain) M(wdate, wDate, plain)                   \
    M(wval, wVal, plain) M(weightInputType, weightInputType, plain)               \
    M(whiftDate, whiftDate, plain) M(scomment, scomment, plain)
// clang-format on


using docq::Stamp;
using Row = DocNewTaraWeightJurnData;

VM_DOCUMENT_KIND(TaraEntriesRows, docq::UnstampedRules, DocNewTaraWeightJurn, TaraModel,
                 IDocumentType::tara, VM_TARA_MAP)

struct TaraEntries : TaraEntriesRows {

    // A rewrite (the sender's server id, a new driver's server id) never
    // makes a hidden entry visible again.
    static void adjustRow(Row &row, docq::Write write, const std::optional<Row> &stored)
    {
        if (write == docq::Write::update && stored)
            row.hide = stored->hide;
    }
};

// Whose tare an entry is. A driver known only here (a new driver not yet
// sent) is told by its local id.
struct Whose {
    qint64 transport;
    std::optional<qint64> trailer;
    std::optional<qint64> driver;
    std::optional<qint64> driverLocal;

    static Whose of(const Row &row)
    {
        return {row.transport, row.trailer, row.driver, row.driver ? std::nullopt : row.driverLocal};
    }
    auto key() const { return std::tuple(transport, trailer, driver, driverLocal); }
};

void hide(const Dao &dao, const Row &row) { db::replace(dao.connection(), row.copyWith(1)); }

bool tooOld(const Row &row, const DateTime &now, std::chrono::microseconds maxAge)
{
    return row.wdate.microsecondsTo(now) > maxAge.count();
}

// The visible entry of a vehicle, trailer and driver, when it is young
// enough. An older one is hidden; so are all but the newest when earlier
// saves left several visible.
std::optional<Row> visibleEntry(const Dao &dao, const Whose &whose, std::chrono::microseconds maxAge)
{
    db::SqliteConnection &conn = dao.connection();
    const db::DbValue trailer = db::toDbValue(whose.trailer);
    std::vector<Row> rows;
    if (whose.driver)
        rows = db::select<DocNewTaraWeightJurn>(
            conn, "WHERE hide = 0 AND transport = ? AND trailer IS ? AND driver = ? ORDER BY id DESC",
            {whose.transport, trailer, *whose.driver});
    else if (whose.driverLocal)
        rows = db::select<DocNewTaraWeightJurn>(
            conn, "WHERE hide = 0 AND transport = ? AND trailer IS ? AND driver_local = ? ORDER BY id DESC",
            {whose.transport, trailer, *whose.driverLocal});
    else
        rows = db::select<DocNewTaraWeightJurn>(conn,
                                                "WHERE hide = 0 AND transport = ? AND trailer IS ? AND driver IS NULL "
                                                "AND driver_local IS NULL ORDER BY id DESC",
                                                {whose.transport, trailer});
    if (rows.empty())
        return std::nullopt;
    for (std::size_t i = 1; i < rows.size(); ++i)
        hide(dao, rows[i]);
    if (tooOld(rows.front(), dao.now(), maxAge)) {
        hide(dao, rows.front());
        return std::nullopt;
    }
    return rows.front();
}

} // namespace

// The new entry becomes the only visible one of its vehicle, trailer and
// driver, and is queued (a tare entry is always closed).
qint64 TaraDao::addDocTara(const TaraModel &model, std::chrono::microseconds maxAge) const
{
    db::Transaction tx(m_dao.connection());
    const Whose whose{model.transportId, model.trailerId, model.driverId,
                      model.driverId ? std::nullopt : model.driverLocalId};
    if (const auto previous = visibleEntry(m_dao, whose, maxAge))
        hide(m_dao, *previous);
    const qint64 id = docq::addAndQueue<TaraEntries>(m_dao, model, model.status);
    tx.commit();
    return id;
}

void TaraDao::updateDocTara(const TaraModel &model) const
{
    db::Transaction tx(m_dao.connection());
    docq::update<TaraEntries>(m_dao, model);
    tx.commit();
}

std::optional<TaraModel> TaraDao::getDocTara(qint64 id) const { return docq::readById<TaraEntries>(m_dao, id); }

QList<TaraModel> TaraDao::getDocTaraAllList() const { return docq::readList<TaraEntries>(m_dao, "ORDER BY id"); }

// Walks the visible entries from the newest: the first of each vehicle,
// trailer and driver that is young enough stays, every other one is hidden.
QList<TaraModel> TaraDao::getDocTaraList(std::chrono::microseconds maxAge) const
{
    db::Transaction tx(m_dao.connection());
    const std::vector<Row> rows = db::select<DocNewTaraWeightJurn>(m_dao.connection(), "WHERE hide = 0 ORDER BY id");
    const DateTime now = m_dao.now();
    // The list compares vehicle, trailer and driver only, a null driver
    // equal to a null one whatever new driver each names locally.
    std::set<std::tuple<qint64, std::optional<qint64>, std::optional<qint64>>> seen;
    QList<TaraModel> retained;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        if (tooOld(*it, now, maxAge) || !seen.insert(std::tuple(it->transport, it->trailer, it->driver)).second) {
            hide(m_dao, *it);
            continue;
        }
        retained.prepend(TaraEntries::toModel(*it));
    }
    tx.commit();
    return retained;
}

std::optional<TaraModel> TaraDao::getDocTaraFromParams(qint64 transportId, std::optional<qint64> trailerId,
                                                       qint64 driverId, std::chrono::microseconds maxAge) const
{
    db::Transaction tx(m_dao.connection());
    const auto row = visibleEntry(m_dao, {transportId, trailerId, driverId, std::nullopt}, maxAge);
    tx.commit();
    return row ? std::optional(TaraEntries::toModel(*row)) : std::nullopt;
}

} // namespace vm
