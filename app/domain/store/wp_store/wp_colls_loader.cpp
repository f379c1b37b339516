/*
 * Brings the reference data from the server into the local repository and from there into the
 * store's lists. A full load runs named steps strictly one after another; a failed step is noted
 * and the others still run. Then the lists are reloaded, drivers and parties made here are matched
 * against what came, the time is saved and the final progress is set. Boxes and stock balance keep
 * their own running flags, errors and times, apart from those of the full load.
 */
#include "domain/store/wp_store/wp_colls_loader.h"

#include "domain/model/settings/global_settings_model.h"
#include "domain/repository/ks_repository.h"
#include "domain/repository/personal_repository.h"
#include "domain/repository/reference_rows_converter.h"
#include "domain/repository/wp_collections_repository.h"
#include "domain/store/settings/settings_store.h"
#include "domain/store/settings/sys_settings_store.h"
#include "domain/store/store_lists.h"
#include "domain/store/wp_store/wp_docs_loader.h"
#include "domain/store/wp_store/outbox.h"
#include "domain/store/wp_store/wp_store.h"
#include "domain/store/wp_sys_store.h"
#include "utils/clock.h"
#include "utils/http_error.h"

#include <QLoggingCategory>

#include <functional>
#include <map>

namespace vm {

Q_LOGGING_CATEGORY(lcCollsLoader, "vellmora.wp_store.colls_loader")

namespace {

// Makes two constants for each reference collection: the repository's refresh member and the
// converter's member for its rows. The step table below picks them by name as template arguments;
// a collection that no step there uses leaves its constants unused, hence maybe_unused.
#define VM_COLLS_MEMBER_POINTERS(Collection, Model, get, add, remove, refresh)                     \
    [[maybe_unused]] constexpr auto kRefresh##Collection = &ReferenceDataRepository::refresh;      \
    [[maybe_unused]] constexpr auto kRowsTo##Collection = &ReferenceRowsConverter::rowsTo##Collection;
VM_REFERENCE_COLLECTIONS(VM_COLLS_MEMBER_POINTERS)
#undef VM_COLLS_MEMBER_POINTERS

// Downloads one collection and replaces it; gives the number of rows.
template <auto RowsTo, auto Refresh>
QCoro::Task<qsizetype> replaceCollection(WpStore &store, QString method)
{
    // The rows are received and converted in full before the repository is touched, so a request
    // or conversion that throws leaves the stored collection as it was.
    const QList<QVariantList> rows = co_await store.server().getCollection(method);
    const auto models = (store.rowsConverter().*RowsTo)(rows);
    (store.repository().*Refresh)(models);
    co_return models.size();
}

// One row of the download table. `method` is both the server operation and the step's name, by
// which load() recognises the driver and party lists. Each instance of replaceCollection has the
// same signature, so a plain function pointer holds it.
struct CollectionStep {
    const char *method;
    QCoro::Task<qsizetype> (*run)(WpStore &, QString);
};

#define VM_COLLS_STEP(Collection, method) {method, &replaceCollection<kRowsTo##Collection, kRefresh##Collection>},
// The order of the entries is the order in which load() requests them.
const CollectionStep kCollectionSteps[] = {VM_COLLS_DOWNLOADS(VM_COLLS_STEP)};
#undef VM_COLLS_STEP

// The highest number over the reserves in whatever order they stand, none when there are none:
// reserves ending at 300 and 100 give 300. A template, because document and global reserves are
// different models.
template <typename Reserve>
std::optional<qint64> lastMax(const QList<Reserve> &reserves)
{
    std::optional<qint64> last;
    for (const Reserve &r : reserves)
        last = last ? std::max(*last, r.max) : r.max;
    return last;
}

} // namespace

// Starts with the stored times, so that the last refreshes are known before anything is downloaded
// in this run of the program.
WpCollsLoader::WpCollsLoader(WpStore &store)
    : m_store(store)
{
    const GlobalSettingsModel &global = m_store.settings().global();
    collectionsSyncTimestamp.set(fromSetting(global.collectionsSyncTimestamp));
    boxesSyncTimestamp.set(fromSetting(global.boxesTimestamp));
    stockBalanceSyncTimestamp.set(fromSetting(global.stockBalanceTimestamp));
}

// The settings mark "not yet received" with a special timestamp; here it becomes an empty
// optional, so it is not taken for a real date.
std::optional<DateTime> WpCollsLoader::fromSetting(const DateTime &value)
{
    if (value == settingsNeverTimestamp())
        return std::nullopt;
    return value;
}

// Tells which steps count for the time of the reference data. If only the crew, the number
// reserves or the status came, load() keeps the earlier time.
bool WpCollsLoader::bringsReferenceLists(const QString &step)
{
    return step != QLatin1String("get_crew") && step != QLatin1String("get_docnum_reserve")
           && step != QLatin1String("get_zsk_stat");
}

// Gives true only when each step and the reload after them succeeded. A call made while another
// load runs gives false at once and leaves that load's progress, error and failed steps alone.
QCoro::Task<bool> WpCollsLoader::load()
{
    // Nothing suspends between this check and the increment, so a call that arrives while a step
    // awaits the server finds the counter above zero.
    if (loadCounter() > 0) {
        qCDebug(lcCollsLoader) << "a reference-data load is running; this one is dropped";
        co_return false;
    }
    loadCounter.set(loadCounter() + 1);
    collectionsSyncProgress.set(1);
    collectionsSyncException.set(nullptr);
    collectionsSyncFailedSteps.set({});
    // The shown time is emptied for the duration of the load; this copy is what goes back if no
    // reference list comes.
    const std::optional<DateTime> lastReceived = collectionsSyncTimestamp();
    collectionsSyncTimestamp.set(std::nullopt);
    m_store.addAdmLog(QString::fromUtf8("Синхронизация справочников: начало"));

    // The step lambdas are coroutines, and their captures live in the lambda object, not in the
    // coroutine's frame. The vector therefore has to outlive each run; it stays in load()'s own
    // frame to the end.
    struct Step {
        QString name;
        std::function<QCoro::Task<QString>()> run;
    };
    std::vector<Step> steps;
    // Goes first because it may change the application mode in the settings, which
    // updateDocnumReserves reads later to choose the kinds it reserves numbers for.
    steps.push_back({QStringLiteral("get_w_points"), [this]() -> QCoro::Task<QString> {
        co_await updateWorkPoints();
        co_return QString();
    }});
    for (const CollectionStep &step : kCollectionSteps) {
        // The captured reference stays valid, as it points into the static table and not to a copy
        // made for the loop.
        steps.push_back({QString::fromLatin1(step.method), [this, &step]() -> QCoro::Task<QString> {
            const qsizetype count = co_await step.run(m_store, QString::fromLatin1(step.method));
            co_return QLatin1Char('(') + QString::number(count) + QLatin1Char(')');
        }});
    }
    steps.push_back({QStringLiteral("get_box_list"), [this]() -> QCoro::Task<QString> {
        co_await updateBoxes(true);
        co_return QString();
    }});
    steps.push_back({QStringLiteral("get_remn_list"), [this]() -> QCoro::Task<QString> {
        co_await updateStockRemainders(true);
        co_return QString();
    }});
    steps.push_back({QStringLiteral("get_prod_order"), [this]() -> QCoro::Task<QString> {
        co_return co_await updateProdOrders();
    }});
    steps.push_back({QStringLiteral("get_crew"), [this]() -> QCoro::Task<QString> {
        co_await updatePersonal();
        co_return QString();
    }});
    steps.push_back({QStringLiteral("get_docnum_reserve"), [this]() -> QCoro::Task<QString> {
        co_await updateDocnumReserves();
        co_return QString();
    }});
    steps.push_back({QStringLiteral("get_zsk_stat"), [this]() -> QCoro::Task<QString> {
        co_await m_store.refreshZskStatus(true);
        co_return QString();
    }});

    bool anyListReceived = false;
    bool anyFailed = false;
    // When the lists that show the drivers and parties made here were asked for, if they came.
    std::map<int, qint64> listedMadeHere;
    const int total = int(steps.size());
    for (int i = 0; i < total; ++i) {
        // Dividing by total + 1 keeps 100 for the very end: with 19 steps the first gives 5 and
        // the last 95. SyncOutcomeRecord takes 100 or -100 as a finished run, so no step may reach
        // it. The lower bound of 1 leaves room for the minus sign of a failure.
        const int percent = std::max(1, (i + 1) * 100 / (total + 1));
        try {
            // Taken before the request leaves: a create whose request ends after this point may be
            // absent from the list, so the list must not be taken as an answer about it.
            const qint64 stepStart = m_store.outbox().downloadBegins();
            const Step &step = steps[std::size_t(i)];
            const QString note = co_await step.run();
            anyListReceived = anyListReceived || bringsReferenceLists(step.name);
            // Reached only when the step did not throw, so a list that failed to come is not
            // reported to the outbox.
            if (step.name == QLatin1String("get_drivers"))
                listedMadeHere[IDocumentType::newDriver.value()] = stepStart;
            else if (step.name == QLatin1String("get_parties"))
                listedMadeHere[IDocumentType::newParty.value()] = stepStart;
            m_store.addAdmLog(step.name + (note.isEmpty() ? QString() : QLatin1Char(' ') + note));
        } catch (...) {
            const std::exception_ptr failure = std::current_exception();
            // The exception kept is that of the first failure; later ones show in the list of
            // failed steps and the log.
            if (!anyFailed)
                collectionsSyncException.set(failure);
            anyFailed = true;
            const QString &name = steps[std::size_t(i)].name;
            collectionsSyncFailedSteps.set(collectionsSyncFailedSteps() + QStringList{name});
            qCWarning(lcCollsLoader).noquote() << QStringLiteral("wp_store : collections ") + name + QLatin1Char(' ')
                                                       + errDescription(failure);
            m_store.addAdmLog(name + QString::fromUtf8(" ОШИБКА: ") + errDescription(failure));
        }
        // Once a step has failed, the progress stays negative for the rest of the load, even when
        // the following steps succeed.
        collectionsSyncProgress.set(anyFailed ? -percent : percent);
    }

    // Runs after failed steps too, so the lists show whatever did arrive. A failure here makes the
    // load a failed one without adding a step name.
    try {
        m_store.reloadAll();
        m_store.sysStore().reload();
        reloadParties();
    } catch (...) {
        if (!anyFailed)
            collectionsSyncException.set(std::current_exception());
        anyFailed = true;
    }
    // The drivers and parties made here whose creates' answers were lost are
    // looked for in the lists just come; only then do those lists tell the
    // sender whether to create them again.
    if (!listedMadeHere.empty()) {
        try {
            m_store.docsLoader().takeListedMadeHere();
            for (const auto &[kind, start] : listedMadeHere)
                m_store.outbox().listed(IDocumentType::fromIndex(kind), start);
        } catch (const std::exception &e) {
            // When the matching throws, listed() is not called, so creates with a lost answer go
            // on waiting. The load's result does not change.
            qCWarning(lcCollsLoader) << "the drivers and parties made here could not be matched:" << e.what();
        }
    }
    // One received reference list is enough to move the time, even if other steps failed.
    if (anyListReceived) {
        const DateTime end = m_store.clock().now();
        try {
            SettingsStore::GlobalArgs changes{.collectionsSyncTimestamp = end};
            co_await m_store.settings().setGlobal(std::move(changes));
        } catch (...) {
            // Only the stored copy is missing then: the time is still set below and holds until
            // the program ends.
            qCWarning(lcCollsLoader).noquote() << QString::fromUtf8("Окончание загрузки справочников не сохранено");
        }
        collectionsSyncTimestamp.set(end);
    } else {
        // Nothing of the reference data came: the time stays that of the run that brought it.
        collectionsSyncTimestamp.set(lastReceived);
    }
    m_store.addAdmLog(QString::fromUtf8("Синхронизация справочников: ") + (anyFailed ? QString::fromUtf8("с ошибками")
                                                                                   : QString::fromUtf8("успешно")));
    collectionsSyncProgress.set(anyFailed ? -100 : 100);
    // Lowered only after the final progress is set, so the next load cannot reset the progress to
    // 1 before this one's outcome has been given.
    loadCounter.set(loadCounter() - 1);
    co_return !anyFailed;
}

QCoro::Task<> WpCollsLoader::updateWorkPoints()
{
    const QList<QVariantList> rows = co_await m_store.server().getCollection(QStringLiteral("get_w_points"));
    const QList<WeightZoneModel> points = m_store.rowsConverter().rowsToWPoints(rows);
    m_store.repository().refreshWPoints(points);
    m_store.addAdmLog(QStringLiteral("get_w_points (") + QString::number(points.size()) + QLatin1Char(')'));

    // The modes of this weighing point come with the server's list only.
    const qint64 wpId = m_store.settings().global().wpId;
    for (const WeightZoneModel &wp : points) {
        if (wp.id != wpId)
            continue;
        // Only the entry with this point's own id decides the mode; when the list lacks it, the
        // mode stays as it is.
        const AppMode mode = AppMode::fromWorkPoint(wp.appMode, wp.talonMode);
        if (!(mode == m_store.settings().global().appMode)) {
            SettingsStore::GlobalArgs changes{.appMode = mode};
            co_await m_store.settings().setGlobal(std::move(changes));
        }
        // The system settings hold the mode a second time and may be absent. They are compared
        // separately, so they are brought into line even when the global settings already had the
        // right mode.
        if (SysSettingsStore *sys = m_store.sysSettings(); sys && !(sys->repository().appMode() == mode))
            sys->repository().setAppMode(mode);
        break;
    }
}

QCoro::Task<QString> WpCollsLoader::updateProdOrders()
{
    // Both lists are fetched before anything is stored, so a failure of the second request leaves
    // the old orders together with their old materials.
    const QList<QVariantList> orderRows = co_await m_store.server().getCollection(QStringLiteral("get_prod_order"));
    const QList<QVariantList> materialRows =
        co_await m_store.server().getCollection(QStringLiteral("get_prod_order_materials"));
    const QList<ProdOrderModel> orders = m_store.rowsConverter().rowsToProdOrders(orderRows);
    const QList<ProdOrderMaterialModel> materials = m_store.rowsConverter().rowsToProdOrderMaterials(materialRows);
    // Orders and materials are replaced together, or neither is.
    WpCollectionsRepository &repo = m_store.repository();
    repo.runInTransaction([&] {
        repo.removeProdOrderList();
        repo.addProdOrders(orders);
        repo.removeProdOrderMaterialList();
        repo.addProdOrderMaterials(materials);
    });
    m_store.reloadProdOrders();
    co_return QLatin1Char('(') + QString::number(orders.size()) + QStringLiteral(", ") + QString::number(materials.size())
        + QLatin1Char(')');
}

// The result is true whenever it returns; a failure comes out as an exception, which load()
// records for the step.
QCoro::Task<bool> WpCollsLoader::updatePersonal()
{
    const QList<PersonModel> crew = co_await m_store.server().getCrew();
    m_store.addAdmLog(QStringLiteral("get_crew (") + QString::number(crew.size()) + QLatin1Char(')'));
    m_store.persons().replaceAll(crew);
    m_store.reloadPersons();
    co_return true;
}

// `silence` leaves out only the line with the row count. A failure is kept in boxesSyncException
// and then thrown on, so that load() counts the step as failed as well.
QCoro::Task<bool> WpCollsLoader::updateBoxes(bool silence)
{
    isBoxesSyncRunned.set(true);
    boxesSyncException.set(nullptr);
    try {
        const QList<QVariantList> rows = co_await m_store.server().getCollection(QStringLiteral("get_box_list"));
        const QList<BoxModel> boxes = m_store.rowsConverter().rowsToBoxes(rows);
        m_store.repository().refreshBoxes(boxes);
        if (!silence)
            m_store.addAdmLog(QLatin1Char('(') + QString::number(boxes.size()) + QStringLiteral(") ..."));
        const DateTime now = m_store.clock().now();
        boxesSyncTimestamp.set(now);
        // Has its own handler because the boxes are already stored here: a time that cannot be
        // saved must not turn the refresh into a failed one.
        try {
            SettingsStore::GlobalArgs changes{.boxesTimestamp = now};
            co_await m_store.settings().setGlobal(std::move(changes));
        } catch (...) {
            qCWarning(lcCollsLoader) << "the time of the box refresh could not be saved";
        }
        m_store.boxList.assign(toStoreList(m_store.repository().getBoxes()));
    } catch (...) {
        boxesSyncException.set(std::current_exception());
        // Cleared on this path as well, since the rethrow skips the reset at the end and the
        // refresh would look as if it still ran.
        isBoxesSyncRunned.set(false);
        throw;
    }
    isBoxesSyncRunned.set(false);
    co_return true;
}

// Follows the same course as updateBoxes, with its own flag, error and time. The list shown is
// read back from the repository, not taken from the downloaded rows.
QCoro::Task<bool> WpCollsLoader::updateStockRemainders(bool silence)
{
    isStockBalanceSyncRunned.set(true);
    stockBalanceSyncException.set(nullptr);
    try {
        const QList<QVariantList> rows = co_await m_store.server().getCollection(QStringLiteral("get_remn_list"));
        const QList<StockRemainderModel> remainders = m_store.rowsConverter().rowsToStockRemainders(rows);
        if (!silence)
            m_store.addAdmLog(QLatin1Char('(') + QString::number(remainders.size()) + QStringLiteral(") ..."));
        m_store.repository().refreshStockRemainders(remainders);
        const DateTime now = m_store.clock().now();
        stockBalanceSyncTimestamp.set(now);
        try {
            SettingsStore::GlobalArgs changes{.stockBalanceTimestamp = now};
            co_await m_store.settings().setGlobal(std::move(changes));
        } catch (...) {
            qCWarning(lcCollsLoader) << "the time of the stock-balance refresh could not be saved";
        }
        m_store.stockRemainderList.assign(toStoreList(m_store.repository().getStockRemainders()));
    } catch (...) {
        stockBalanceSyncException.set(std::current_exception());
        isStockBalanceSyncRunned.set(false);
        throw;
    }
    isStockBalanceSyncRunned.set(false);
    co_return true;
}

QCoro::Task<> WpCollsLoader::updateDocnumReserves()
{
    WpSysStore &sys = m_store.sysStore();
    // The cursors and reserves read below decide what is requested, so they are brought up to date
    // first.
    sys.reload();
    QStringList kinds = {numbering_kind::prodIncome(), numbering_kind::inmove(), numbering_kind::dreestr(),
                         numbering_kind::outcome()};
    // Without a signed-in user this is false, so group parties are then included if the mode has
    // them.
    const bool supportStaff = m_store.currentUser() && m_store.currentUser()->signSupport;
    if (m_store.settings().global().appMode.contains(AppModes::conGroups) && !supportStaff)
        kinds.append(numbering_kind::conGroupParty());

    for (const QString &name : kinds) {
        const collections::DocModel kind = sys.getInfo(name);
        if (kind.doctype == 0)
            continue;   // the kinds collection does not have it
        const bool conGroups = name == numbering_kind::conGroupParty();
        // A kind without a cursor is counted from 1.
        const qint64 cursor = sys.cursorOf(kind) ? sys.cursorOf(kind)->cur : 1;
        const std::optional<qint64> last = lastMax(sys.reservesOf(kind));
        // Enough numbers remain when the highest reserved one is at least the margin ahead of the
        // cursor. With a cursor at 120 and a margin of, say, 50, a reserve up to 170 is enough,
        // while one up to 169 leads to a request. A kind with no reserve makes a request in any
        // case.
        if (last && *last >= cursor + (conGroups ? kConGroupReserveMargin : kReserveMargin))
            continue;
        QVariantMap request;
        request.insert(QStringLiteral("doc_type"), kind.doctype);
        request.insert(QStringLiteral("doc_pref"), kind.docpref);
        request.insert(QStringLiteral("count"), conGroups ? kConGroupReserveCount : kReserveCount);
        const std::optional<qint64> year = sys.cursorYear(kind);
        request.insert(QStringLiteral("year"), year ? QVariant(*year) : QVariant());
        const QList<QVariantList> rows =
            co_await m_store.server().getCollection(QStringLiteral("get_docnum_reserve"), request);
        for (const QVariantList &row : rows) {
            DocnumReserveModel reserve;
            reserve.doctype = row.value(0).toLongLong();
            reserve.docpref = row.value(1).toString();
            reserve.min = row.value(2).toLongLong();
            reserve.max = row.value(3).toLongLong();
            // value(4) is invalid for a row with fewer cells too; the reserve then has no year.
            if (row.value(4).isValid())
                reserve.year = row.value(4).toLongLong();
            // Stored as it arrives, so the ranges of earlier kinds stay when the request for a
            // later one fails.
            m_store.repository().addDocnumReserve(reserve);
            m_store.addAdmLog(name + QStringLiteral(": ") + QString::number(reserve.min) + QLatin1Char('-')
                              + QString::number(reserve.max));
        }
    }

    QList<GlobalDocnumReserveModel> globals(sys.globalDocnumReserveList.value().begin(),
                                            sys.globalDocnumReserveList.value().end());
    // Global numbers have a single cursor, the first in the list, and follow the same margin rule
    // as the kinds above.
    const qint64 globalCursor = sys.globalDocnumCursorList.empty() ? 1 : sys.globalDocnumCursorList.at(0).cur;
    const std::optional<qint64> globalLast = lastMax(globals);
    if (!globalLast || *globalLast < globalCursor + kGlobalReserveMargin) {
        QVariantMap request;
        request.insert(QStringLiteral("count"), kGlobalReserveCount);
        const QList<QVariantList> rows =
            co_await m_store.server().getCollection(QStringLiteral("get_global_docnum_reserve"), request);
        for (const QVariantList &row : rows) {
            GlobalDocnumReserveModel reserve;
            // The range stands in cells 1 and 2 here, not in 2 and 3 as in the reserves by kind.
            reserve.min = row.value(1).toLongLong();
            reserve.max = row.value(2).toLongLong();
            m_store.repository().addGlobalDocnumReserve(reserve);
            m_store.addAdmLog(QString::fromUtf8("Номера коробов: ") + QString::number(reserve.min) + QLatin1Char('-')
                              + QString::number(reserve.max));
        }
    }
    // Makes the new ranges visible to the store. A request that throws skips this line, but load()
    // reloads the same store after its steps.
    sys.reload();
}

// Logs the failure under its own name and throws it on, so that load() still ends as failed.
void WpCollsLoader::reloadParties()
{
    try {
        m_store.reloadParties();
    } catch (...) {
        qCCritical(lcCollsLoader).noquote() << QStringLiteral("wp_store : reloadParties ")
                                                   + errDescription(std::current_exception());
        throw;
    }
}

} // namespace vm
