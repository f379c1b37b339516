/*
 * Holds the state behind the welcome screen and turns the stores' data into its texts. The free
 * functions build the queue breakdown, the load-time report and the lines on what was not
 * received, from fixed tables and their arguments alone. The controller binds its public
 * observables to those of WpStore, so a run started elsewhere shows here too, and fills its own
 * from the sending queues, the current weight point and the administrators' log. A button handler
 * starts a private coroutine inside loggingFailure, which awaits the store through m_life and then
 * recomputes the warnings. close() must come before the screen goes, since it drops the
 * subscriptions and ends m_life.
 */
#include "ui/page/browser/components/welcome/welcome_component_controller.h"

#include "domain/enums/periodicity.h"
#include "domain/repository/wp_collections_repository.h"
#include "domain/store/settings/settings_store.h"
#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_store/outbox.h"
#include "domain/store/wp_store/wp_colls_loader.h"
#include "domain/store/wp_store/wp_docs_loader.h"
#include "domain/store/wp_store/wp_docs_sender.h"
#include "domain/store/wp_store/wp_store.h"
#include "ui/page/browser_core/browser_page_controller.h"
#include "utils/date_format.h"
#include "utils/services.h"
#include "vorn_widgets/utils/tr.h"

#include <QLoggingCategory>

#include <algorithm>
#include <array>
#include <map>

namespace vm {

namespace {

Q_LOGGING_CATEGORY(lcWelcome, "vellmora.ui.welcome")

struct QueueKind {
    // Matched against docType.value() of a queue entry, so the numbers must stay those of that
    // enumeration. The label carries its own indentation and closing ": ", which sendingNowText
    // strips again.
    int kind;
    const char16_t *label;
};
// The heading is printed once at least one of the kinds below it is queued.
struct QueueGroup {
    const char16_t *heading;
    std::vector<QueueKind> kinds;
};

// The one table behind both the breakdown and the sending line; its order is the order of the
// printed text. A kind must stand here once only, or its count would be printed twice. A kind that
// is absent here gets no line in the breakdown, though sendQueueLength still counts its entries.
const std::array<QueueGroup, 3> &queueGroups()
{
    static const std::array<QueueGroup, 3> groups = {{
        {u"Операции:",
         {{15, u"    Проведение: "},
          {16, u"    Удаление: "},
          {17, u"    Изменение: "},
          {11, u"    Привязка «ППУ» к «Реестру водителя»: "},
          {19, u"    Привязка «Внутреннего перемещения» к «Реестру водителя»: "},
          {18, u"    Привязка «Прихода с подработки» к «Реестру водителя»: "},
          {22, u"    Гашение ВСД: "}}},
        {u"Документы:",
         {{7, u"    ППУ: "},
          {4, u"    Внутреннее перемещение: "},
          {24, u"    Внутреннее перемещение ящика: "},
          {3, u"    Приход с подработки: "},
          {13, u"    Внешнее перемещение: "},
          {8, u"    Талон комбайнёра: "},
          {23, u"    Ящик  с поля: "},
          {25, u"    Ящик с производства: "},
          {2, u"    Тарирование: "},
          {1, u"    Партия: "},
          {0, u"    Водитель: "}}},
        {u"Сводные документы:",
         {{5, u"    Реестр весовщика: "},
          {6, u"    Реестр водителя: "},
          {21, u"    Реестр внутренних перемещений: "},
          {20, u"    Распоряжение на отгрузку: "}}},
    }};
    return groups;
}

const QString kCrLf = QStringLiteral("\r\n");

} // namespace

// Counts the entries by kind first, then walks the table, so the order of the queue does not
// matter. Two entries of kind 15 and one of kind 20 give "Операции:", "    Проведение: 2",
// "Сводные документы:" and "    Распоряжение на отгрузку: 1", parted by CR LF; the middle group
// sums to 0 and is skipped with its heading. An empty queue gives an empty text.
QString sendQueueBreakdown(const QList<SendingQueueElementModel> &entries)
{
    // Reading a kind that was never queued through operator[] inserts it with 0, which is why the
    // loops below need no lookup check.
    std::map<int, int> counts;
    for (const SendingQueueElementModel &e : entries)
        ++counts[e.docType.value()];
    QString text;
    const auto &groups = queueGroups();
    for (std::size_t g = 0; g < groups.size(); ++g) {
        int sum = 0;
        for (const QueueKind &k : groups[g].kinds)
            sum += counts[k.kind];
        if (sum < 1)
            continue;
        text += QString::fromUtf16(groups[g].heading) + kCrLf;
        for (std::size_t i = 0; i < groups[g].kinds.size(); ++i) {
            const QueueKind &k = groups[g].kinds[i];
            if (counts[k.kind] < 1)
                continue;
            // True for the final kind of the final group only, not for the last line that happens
            // to be printed: with kind 15 alone in the queue the text still ends with CR LF.
            const bool last = g + 1 == groups.size() && i + 1 == groups[g].kinds.size();
            text += QString::fromUtf16(k.label) + QString::number(counts[k.kind]) + (last ? QString() : kCrLf);
        }
    }
    return text;
}

// A kind that the table does not know leaves `kind` empty, and the text is then the prefix
// followed by the entry's words.
QString sendingNowText(const SendingQueueElementModel &entry, const QString &entryWords)
{
    QString kind;
    for (const QueueGroup &group : queueGroups()) {
        for (const QueueKind &k : group.kinds) {
            // Takes the label back to a bare name: "    Проведение: " is trimmed to "Проведение:",
            // loses its colon through chopped(1) and gets one space before the entry's words.
            if (k.kind == entry.docType.value())
                kind = QString::fromUtf16(k.label).trimmed().chopped(1) + u' ';
        }
    }
    return QStringLiteral("Отправляется: ") + kind + entryWords;
}

namespace {

// The kinds of the document download: the loader's step name, the name a
// person reads, the setting of its last download time (on the server's clock).
struct DownloadKind {
    // Compared with the names handed to notReceivedText, so it must match the loader's spelling
    // exactly.
    const char *step;
    const char16_t *label;
    // A pointer to member, so that one loop can read a different setting for each kind.
    std::optional<DateTime> GlobalSettingsModel::*time;
};
// The order here is the order of the tooltip's lines. The length matters as well: notReceivedText
// takes a list at least this long to mean that nothing came.
constexpr DownloadKind kDownloadKinds[] = {
    {"hreestr", u"Реестры весовщиков", &GlobalSettingsModel::docsBaseHreestrSyncTimestamp},
    {"hreestr_reis", u"ППУ", &GlobalSettingsModel::docsBaseHreestrReisSyncTimestamp},
    {"hreestr_ticket", u"Талоны комбайнёров", &GlobalSettingsModel::docsBaseHreestrTicketSyncTimestamp},
    {"hreestr_box", u"Ящики с поля", &GlobalSettingsModel::docsBaseHreestrBoxSyncTimestamp},
    {"hreestr_con_group", u"Группы контейнеров с поля", &GlobalSettingsModel::docsBaseHreestrConGroupSyncTimestamp},
    {"dreestr", u"Реестры водителей", &GlobalSettingsModel::docsBaseDreestrSyncTimestamp},
    {"ireestr", u"Журналы внутренних перемещений", &GlobalSettingsModel::docsBaseIreestrSyncTimestamp},
    {"inmove", u"Внутренние перемещения", &GlobalSettingsModel::docsBaseInmoveSyncTimestamp},
    {"inmove_box", u"Внутренние перемещения ящиков", &GlobalSettingsModel::docsBaseInmoveBoxSyncTimestamp},
    {"prod_income", u"Приходы с подработки", &GlobalSettingsModel::docsBaseProdIncomeSyncTimestamp},
    {"prodincome_box", u"Ящики с производства", &GlobalSettingsModel::docsBaseProdincomeBoxSyncTimestamp},
    {"outcome_task", u"Распоряжения на отгрузку", &GlobalSettingsModel::docsBaseOutcomeTaskSyncTimestamp},
    {"outcome", u"Внешние перемещения", &GlobalSettingsModel::docsBaseOutcomeSyncTimestamp},
    {"vsd", u"ВСД", &GlobalSettingsModel::docsBaseVsdSyncTimestamp},
};

} // namespace

// The suffix goes into the same span as the time, so line breaks passed by the caller take the
// span's colour and style.
ReportSpan timestampSpan(const std::optional<DateTime> &time, const DateTime &reference, std::chrono::seconds period,
                         const QString &suffix)
{
    if (!time)
        return {QStringLiteral("НЕТ ДАННЫХ!") + suffix, ReportColor::bad};
    const qint64 age = time->microsecondsTo(reference);
    // The age is in microseconds and the period in seconds, hence the factor. The comparison is
    // strict: with a period of 60 s the limit is 60000000, so an age of 59 s is good and one of
    // exactly 60 s is already warn. A time later than the reference has a negative age and counts
    // as fresh.
    const bool fresh = age < qint64(period.count()) * 1000000;
    return {kDateTimeFormatter.format(*time) + suffix, fresh ? ReportColor::good : ReportColor::warn};
}

std::vector<ReportSpan> docsLoadingReport(const GlobalSettingsModel &g, const ConnectionSettingsModel &connection)
{
    std::vector<ReportSpan> spans;
    spans.push_back({QStringLiteral("Крайняя "), ReportColor::plain, true});
    spans.push_back({QStringLiteral("ПОЛНАЯ"), ReportColor::primary, true});
    spans.push_back({QStringLiteral(" синхронизация: "), ReportColor::plain, true});
    // The full run is judged against the time of the latest document synchronisation and has a
    // periodicity of its own, apart from the one used for the single kinds below.
    ReportSpan full = timestampSpan(g.docsBaseFullSyncTimestamp, g.docsBaseSyncTimestamp,
                                    period(connection.docsBaseFullSyncPeriodicity), kCrLf + kCrLf);
    // timestampSpan returns the small body style, so the caption style is put on afterwards to
    // match the words before it.
    full.caption = true;
    spans.push_back(full);
    spans.push_back({QStringLiteral("Точное время синхронизации документов:") + kCrLf + QStringLiteral("(По серверу)")
                         + kCrLf + kCrLf,
                     ReportColor::plain, true});
    std::vector<std::pair<QString, std::optional<DateTime>>> kinds;
    for (const DownloadKind &k : kDownloadKinds)
        kinds.emplace_back(QString::fromUtf16(k.label), g.*k.time);
    // Starting from the minimum lets kinds without a time drop out of the search. If none has a
    // time, the reference stays at the minimum, which does no harm: each kind then reads "НЕТ
    // ДАННЫХ!" before the reference is used.
    DateTime newest = kMinDateTime;
    for (const auto &[label, time] : kinds) {
        const DateTime t = time.value_or(kMinDateTime);
        if (t.isAfter(newest))
            newest = t;
    }
    const std::chrono::seconds kindPeriod = period(connection.docsBaseSyncPeriodicity);
    // Each kind is measured against the newest kind and not against the clock of this machine, so
    // the colours show which kinds lag behind the others, not how long ago the last download was.
    // With the newest at 12:00 and a period of one hour, 11:30 is good and 11:00 is warn.
    for (std::size_t i = 0; i < std::size(kinds); ++i) {
        spans.push_back({kinds[i].first + QStringLiteral(": "), ReportColor::primary});
        spans.push_back(timestampSpan(kinds[i].second, newest, kindPeriod, i + 1 < std::size(kinds) ? kCrLf : QString()));
    }
    return spans;
}

QString notReceivedText(const QStringList &kinds)
{
    if (kinds.isEmpty())
        return QString();
    // Nothing came (the server went away mid-run): a list of every kind says no more.
    if (kinds.size() >= qsizetype(std::size(kDownloadKinds)))
        return QStringLiteral("Документы не получены.");
    QStringList shown;
    for (const QString &kind : kinds) {
        // A step missing from the table is shown under its raw name, so a new kind in the loader
        // is still reported.
        QString name = kind;
        for (const DownloadKind &k : kDownloadKinds) {
            if (kind == QLatin1String(k.step))
                name = QString::fromUtf16(k.label);
        }
        shown.append(name);
    }
    return QStringLiteral("Не получены: ") + shown.join(QStringLiteral(", ")) + u'.';
}

namespace {

// The steps of the reference load by the names a person reads.
struct ReferenceStep {
    // The server operation's name, compared as it stands with the failed steps of the load.
    const char *step;
    const char16_t *label;
};
// Serves two purposes: it names the steps, and it is the set over which referencesNotReceivedText
// decides that no list came. Its order does not show, since the failed steps are printed in the
// order they are given.
constexpr ReferenceStep kReferenceSteps[] = {
    {"get_w_points", u"Весовые пункты"},
    {"get_agnlist", u"Контрагенты"},
    {"get_cargo_points", u"Пункты погрузки"},
    {"get_crops", u"Культуры"},
    {"get_dicmounts", u"Единицы измерения"},
    {"get_docs", u"Виды документов"},
    {"get_driver_tiket_series", u"Серии талонов водителей"},
    {"get_drivers", u"Водители"},
    {"get_equipment", u"Оборудование"},
    {"get_faceacc", u"Лицевые счета"},
    {"get_fonds", u"Фонды"},
    {"get_full_box_list", u"Все ящики"},
    {"get_harv_lots", u"Лоты"},
    {"get_harv_plans", u"Планы уборки"},
    {"get_mat_groups", u"Группы материалов"},
    {"get_material_sort_list", u"Сорта"},
    {"get_materials", u"Материалы"},
    {"get_max_vehile_weight", u"Допустимые веса транспорта"},
    {"get_package_types", u"Виды упаковки"},
    {"get_parties", u"Партии"},
    {"get_personal_storage_faceacc", u"Лицевые счета хранения"},
    {"get_store_oper", u"Складские операции"},
    {"get_storeplaces", u"Места хранения"},
    {"get_stores", u"Склады"},
    {"get_tech_list", u"Техника"},
    {"get_tech_oper", u"Технологические операции"},
    {"get_work_shifts", u"Смены"},
    {"get_box_list", u"Ящики"},
    {"get_remn_list", u"Складские остатки"},
    {"get_prod_order", u"Производственные заказы"},
    {"get_crew", u"Сотрудники"},
    {"get_docnum_reserve", u"Резервы номеров"},
    {"get_zsk_stat", u"Состояние ЗСК"},
};

} // namespace

QString referencesNotReceivedText(const QStringList &steps)
{
    if (steps.isEmpty())
        return QString();
    // Only steps that bring reference lists count here; the others are passed over, whether they
    // failed or not. So the short sentence appears as soon as every list-bringing step of the
    // table has failed, even if some other step succeeded.
    const bool noList = std::ranges::all_of(kReferenceSteps, [&](const ReferenceStep &s) {
        const QString step = QLatin1String(s.step);
        return !WpCollsLoader::bringsReferenceLists(step) || steps.contains(step);
    });
    if (noList)
        return QStringLiteral("Справочники не получены.");
    QStringList shown;
    for (const QString &step : steps) {
        // An operation that the table does not know is shown by its own name rather than left out.
        const auto known = std::ranges::find_if(kReferenceSteps, [&](const ReferenceStep &s) { return step == QLatin1String(s.step); });
        shown.append(known == std::end(kReferenceSteps) ? step : QString::fromUtf16(known->label));
    }
    return QStringLiteral("Не получены: ") + shown.join(QStringLiteral(", ")) + u'.';
}

namespace {

// The store's administrators' log callback of one welcome controller, told
// apart from another's so that only its own is cleared when it goes.
struct AdminLogListener {
    // Serves only as an identity to compare with `this`; it is never dereferenced.
    const void *owner;
    std::function<void(const QString &)> show;
    // Makes the struct itself storable as the callback, so that the destructor can get it back
    // with target() and read its owner.
    void operator()(const QString &log) const { show(log); }
};

// Each action runs its store call and follow-up steps inside one catch-all:
// anything thrown ends it silently but for a line in the log; a screen
// closed meanwhile ends it without one.
QCoro::Task<> loggingFailure(QCoro::Task<> action, const char *failure)
{
    // The action is taken by value, so this coroutine's frame owns it until it ends. `failure` is
    // only a pointer and is read after the await, so callers must pass text that lives that long,
    // such as a literal. PageClosed has to be caught ahead of the catch-all, or closing the screen
    // would be logged as a failure.
    try {
        co_await std::move(action);
    } catch (const PageClosed &) {
    } catch (...) {
        qCWarning(lcWelcome) << failure;
    }
}

} // namespace

// The reference members point into WpStore, which therefore must outlive this controller.
// currentUser, in contrast, is a copy taken now and does not follow a later change of user. The
// document and settings stores are looked up with find() and kept as pointers, and their users
// here check them for null.
WelcomeComponentController::WelcomeComponentController(Services &services, BrowserPageController &browser)
    : currentUser(services.get<WpStore>().currentUser.value()),
      collectionsSyncProgress(services.get<WpStore>().collsLoader().collectionsSyncProgress),
      collectionsSyncException(services.get<WpStore>().collsLoader().collectionsSyncException),
      collectionsSyncTimestamp(services.get<WpStore>().collsLoader().collectionsSyncTimestamp),
      collectionsSyncFailedSteps(services.get<WpStore>().collsLoader().collectionsSyncFailedSteps),
      docsSyncProgress(services.get<WpStore>().docsSender().progress),
      docsSyncException(services.get<WpStore>().docsSender().exception),
      docsSyncTimestamp(services.get<WpStore>().docsSender().lastRunEnd),
      docBaseSyncProgress(services.get<WpStore>().docsLoader().docBaseSyncProgress),
      docBaseSyncException(services.get<WpStore>().docsLoader().docBaseSyncException),
      docsBaseSyncTimestamp(services.get<WpStore>().docsLoader().docsBaseSyncTimestamp),
      unstoredRecords(services.get<WpStore>().docsLoader().unstoredRecords),
      docBaseSyncFailedKinds(services.get<WpStore>().docsLoader().docBaseSyncFailedKinds),
      ordersInDoubt(services.get<WpStore>().docsLoader().ordersInDoubt),
      loadCounter(services.get<WpStore>().collsLoader().loadCounter), currentZsk(services.get<WpStore>().currentZsk),
      m_store(services.get<WpStore>()), m_docs(services.find<WpDocsStore>()), m_settings(services.find<SettingsStore>()),
      m_browser(browser)
{
    sendQueueLengthUpdate();
    // A send or a download started anywhere (a page's own send, the
    // scheduler's) may settle entries: the count and the list follow it.
    m_syncEnded = m_store.docsSyncEnded.subscribe(m_life.bind([this] {
        sendQueueLengthUpdate();
        onWrongAccuntingRefreshTap();
    }));
    const auto showUnderWay = [this](const std::optional<SendingQueueElementModel> &entry) {
        sendingNow.set(entry ? sendingNowText(*entry, m_store.docsSender().entryText(*entry)) : QString());
    };
    m_underWay = m_store.docsSender().underWay.subscribe(m_life.bind(showUnderWay));
    // The present value is shown by hand, so that a send already under way when the screen opens
    // has its text at once.
    showUnderWay(m_store.docsSender().underWay.value());
    m_store.admLogCallback =
        AdminLogListener{this, m_life.bind([text = &adminLogText](const QString &log) { text->set(log); })};
    // Asked for after the callback is in place, so that a log delivered during this call reaches
    // adminLogText.
    m_store.getAdminLog();
    warnReloading();
    try {
        // A failure here must not keep the screen from opening, so it ends as a line in the log.
        m_store.docsLoader().readOrdersInDoubt();
    } catch (const std::exception &e) {
        qCWarning(lcWelcome) << "the orders that wait for a decision could not be read:" << e.what();
    }
}

// target() gives null when the callback is empty or of another type, and nothing is cleared then.
// The owner check covers a second welcome controller made before this one is destroyed.
WelcomeComponentController::~WelcomeComponentController()
{
    // The store must not call into a gone screen: only this screen's own
    // callback is cleared (a newer screen may have set its own already).
    if (const AdminLogListener *listener = m_store.admLogCallback.target<AdminLogListener>();
        listener && listener->owner == this)
        m_store.admLogCallback = {};
}

void WelcomeComponentController::close()
{
    // The store's events are cut off first and m_life is ended last; the actions still awaiting
    // through its guard then end by way of PageClosed, which loggingFailure swallows.
    m_syncEnded.reset();
    m_underWay.reset();
    m_life.end();
}

void WelcomeComponentController::sendQueueLengthUpdate()
{
    // Kept apart from the queue count below: if the outbox cannot be read, waitingCreates keeps
    // its former value and the count is still brought up to date.
    try {
        waitingCreates.set(m_store.outbox().waitingCreates());
    } catch (const std::exception &e) {
        qCWarning(lcWelcome) << "the creates that wait for the server could not be read:" << e.what();
    }
    // Without a document store the count and the breakdown keep the values they had, 0 and empty
    // at the start.
    if (!m_docs)
        return;
    // Both queues are joined before counting, so the length and the breakdown describe the same
    // set of entries.
    QList<SendingQueueElementModel> entries = m_docs->repository().getSendingQueue();
    entries += m_docs->repository().getSendingShortQueue();
    sendQueueInfo.set(sendQueueBreakdown(entries));
    sendQueueLength.set(int(entries.size()));
}

void WelcomeComponentController::warnReloading()
{
    // The list is built anew and replaces the old one whole, so a warning goes away once its cause
    // is gone. Without a current weight point there is nothing to check and the list ends up
    // empty.
    std::vector<WelcomeWarning> list;
    const std::optional<WeightZoneModel> &wp = m_store.currentWp.value();
    if (wp && !wp->dicmountId)
        list.push_back({vw::tr(QStringLiteral("ATTENTION: Units of measurement are not specified!"),
                               QStringLiteral("ВНИМАНИЕ: Не указаны единицы измерения!"))});
    warnings.assign(std::move(list));
}

std::vector<ReportSpan> WelcomeComponentController::docsLoadingReportNow() const
{
    if (!m_settings)
        return docsLoadingReport(GlobalSettingsModel(), ConnectionSettingsModel());
    return docsLoadingReport(m_settings->global(), m_settings->connection());
}

// Needs both a current weight point and a time of the last reference load. Otherwise the person is
// told through the guard dialog, if the screen has set one, and the answer stays false even after
// it closes: the download has to be started again.
QCoro::Task<bool> WelcomeComponentController::referenceDataPresent()
{
    if (m_store.currentWp.value() && collectionsSyncTimestamp.value())
        co_return true;
    if (dialogs.referenceGuard)
        co_await dialogs.referenceGuard();
    co_return false;
}

QCoro::Task<> WelcomeComponentController::showError(std::exception_ptr error)
{
    // A null pointer means there is no failure, so callers may pass the result on unchecked. The
    // pointer is held by value, so an open dialog keeps its error even when a new run resets the
    // observable.
    if (error && dialogs.showError)
        co_await dialogs.showError(error);
}

QCoro::Task<> WelcomeComponentController::onCollectionsSyncButtonPressedListener()
{
    // QCoro tasks start at once, so collectionsSync() runs up to its first suspension before
    // loggingFailure is entered. Anything thrown in that part is kept in the task and comes out at
    // the co_await inside the try block.
    return loggingFailure(collectionsSync(), "reference synchronisation ended with a failure");
}

QCoro::Task<> WelcomeComponentController::collectionsSync()
{
    // If the load throws, the two calls below are skipped, and the browser and the warnings stay
    // as they were.
    co_await m_life.guard(m_store.collectionsSynchronize());
    m_browser.updateWpData();
    warnReloading();
}

QCoro::Task<> WelcomeComponentController::onDocsSyncButtonPressedListener()
{
    return loggingFailure(docsSend(), "sending ended with a failure");
}

QCoro::Task<> WelcomeComponentController::docsSend()
{
    // The queue count is not touched here: the docsSyncEnded subscription made in the constructor
    // takes care of it.
    co_await m_life.guard(m_store.docsLongtermSendingSynchronize(false, false));
    warnReloading();
}

QCoro::Task<> WelcomeComponentController::onDocBaseSyncTap()
{
    return loggingFailure(docBaseSync(false, false), "document download ended with a failure");
}

QCoro::Task<> WelcomeComponentController::onDocBaseFullSyncTap()
{
    return loggingFailure(docBaseSync(true, false), "full document download ended with a failure");
}

QCoro::Task<> WelcomeComponentController::onDocBaseHardSyncTap()
{
    return loggingFailure(docBaseSync(true, true), "document rewrite ended with a failure");
}

// The gates come in a fixed order: reference data first, then the person's yes for a hard run,
// then the download. A screen that has set no confirmation dialog counts as a no, so documents are
// never rewritten unasked. The callers pass `hard` only together with `full`.
QCoro::Task<> WelcomeComponentController::docBaseSync(bool full, bool hard)
{
    if (!co_await m_life.guard(referenceDataPresent()))
        co_return;
    if (hard) {
        // Rewriting replaces every document with the server's version: only
        // after the user's yes.
        if (!dialogs.confirmHardDownload)
            co_return;
        const bool accepted = co_await m_life.guard(dialogs.confirmHardDownload());
        if (!accepted)
            co_return;
    }
    co_await m_life.guard(m_store.docsBaseSynchronize(full, hard));
    warnReloading();
}

QCoro::Task<> WelcomeComponentController::onCollectionsSyncErrorPressedListener()
{
    co_await showError(collectionsSyncException.value());
}

QCoro::Task<> WelcomeComponentController::onDocsSyncErrorPressedListener()
{
    co_await showError(docsSyncException.value());
}

QCoro::Task<> WelcomeComponentController::onDocBaseSyncErrorPressedListener()
{
    co_await showError(docBaseSyncException.value());
}

QCoro::Task<> WelcomeComponentController::onTakeServerRecordTap(qint64 orderLocalId, qint64 serverId)
{
    // The exception is carried out of the handler because C++ does not allow co_await inside a
    // catch block. It stays null on success, and showError then does nothing.
    std::exception_ptr failure;
    try {
        m_store.docsLoader().takeServerRecord(orderLocalId, serverId);
    } catch (...) {
        failure = std::current_exception();
    }
    co_await showError(failure);
    onWrongAccuntingRefreshTap();
}

QCoro::Task<> WelcomeComponentController::onSendAsNewTap(qint64 orderLocalId)
{
    std::exception_ptr failure;
    try {
        m_store.docsLoader().sendAsNew(orderLocalId);
    } catch (...) {
        failure = std::current_exception();
    }
    co_await showError(failure);
    // The order may now stand in the queue as a new one, so the count is taken again as well as
    // the list. Both happen after a failure too.
    sendQueueLengthUpdate();
    onWrongAccuntingRefreshTap();
}

void WelcomeComponentController::onWrongAccuntingRefreshTap()
{
    // Null until the screen hands over its list, while the end of a synchronisation can call this
    // at any time after construction.
    if (m_attention)
        m_attention->refresh();
}

void WelcomeComponentController::onAdminLogTap()
{
    // One button serves both ways between the attention records and the log; the screen starts on
    // the attention page.
    isAttentionPage.set(!isAttentionPage.value());
}

QCoro::Task<> WelcomeComponentController::clearAdminLog()
{
    // Without a dialog to ask through, the log is kept.
    if (!dialogs.confirmClearAdminLog)
        co_return;
    // Awaited in a statement of its own, not in the condition: the compiler
    // destroys the condition's temporaries twice when it suspends.
    const bool accepted = co_await m_life.guard(dialogs.confirmClearAdminLog());
    if (!accepted)
        co_return;
    // The stored log and the shown text are emptied separately, so the page is blank at once
    // whether or not the store reports the change.
    m_store.setAdmLog({});
    adminLogText.set(QString());
}

} // namespace vm
