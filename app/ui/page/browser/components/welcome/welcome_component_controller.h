#pragma once
// The welcome screen's state: the three synchronisations (the stores' own
// observables, so runs started elsewhere show too), the sending queues by
// kind, the configuration warnings, and the administrators' log.

#include "domain/model/reference/person_model.h"
#include "domain/model/reference/zsk_model.h"
#include "domain/model/settings/connection_settings_model.h"
#include "domain/model/settings/global_settings_model.h"
#include "domain/model/sys/sending_queue_element_model.h"
#include "domain/store/wp_store/wp_docs_loader.h"
#include "ui/page/browser_core/browser_sections.h"
#include "ui/router/page_life.h"
#include "utils/date_time.h"
#include "utils/obs.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace vm {

class BrowserPageController;
class SettingsStore;
class WpDocsStore;
class WpStore;

// ---- the screen's texts as pure functions

// The queue breakdown: three groups of the 22 kinds; a group's heading only
// when one of its kinds is queued, a kind's line only when queued; the last
// kind of the table (shipment orders) has no CR LF after its count.
QString sendQueueBreakdown(const QList<SendingQueueElementModel> &entries);
// What the sending row says while a send waits for the server: the entry's
// kind as the breakdown names it, and the entry in the words of the
// sender's log: "Отправляется: Проведение (вид записи 15, №3)".
QString sendingNowText(const SendingQueueElementModel &entry, const QString &entryWords);

// One run of the load-time report, in its style.
enum class ReportColor { plain, primary, good, warn, bad };
struct ReportSpan {
    QString text;
    ReportColor color = ReportColor::plain;
    bool caption = false;   // the caption style, else the small body style
    bool operator==(const ReportSpan &) const = default;
};
// A time against its reference: "НЕТ ДАННЫХ!" in red without a time, the
// time in green while younger than the period, amber otherwise.
ReportSpan timestampSpan(const std::optional<DateTime> &time, const DateTime &reference, std::chrono::seconds period,
                         const QString &suffix);
// The tooltip of the document download row: the full-sync line, the
// heading, and 14 kind lines against the newest of them.
std::vector<ReportSpan> docsLoadingReport(const GlobalSettingsModel &global, const ConnectionSettingsModel &connection);
// What the download row says of the kinds a download did not receive, given
// by their step names: "Не получены: Внешние перемещения, ВСД."; empty for
// none, "Документы не получены." for all.
QString notReceivedText(const QStringList &kinds);
// What the reference row says of the steps a load did not receive, given by
// their server operations: "Не получены: Склады, Смены."; empty for none,
// "Справочники не получены." when no reference list came.
QString referencesNotReceivedText(const QStringList &steps);

struct WelcomeWarning {
    QString label;
    bool operator==(const WelcomeWarning &) const = default;
};

// What the controller asks of the screen: its alerts and error dialog.
struct WelcomeDialogs {
    // "Для получения документов необходимо провести синхронизацию справочников!"
    std::function<QCoro::Task<>()> referenceGuard;
    // What the hard download does (the server's version of every document, the
    // unsent ones and their changes kept); true when accepted.
    std::function<QCoro::Task<bool>()> confirmHardDownload;
    // "Очистить журнал синхронизации? Его записи будут удалены."; true when accepted.
    std::function<QCoro::Task<bool>()> confirmClearAdminLog;
    std::function<QCoro::Task<>(std::exception_ptr)> showError;
};

class WelcomeComponentController final : public SectionController {
public:
    WelcomeComponentController(Services &services, BrowserPageController &browser);
    ~WelcomeComponentController() override;
    // The screen goes: nothing of it runs after an await any more.
    void close() override;

    const std::optional<PersonModel> currentUser;
    bool isAdmin() const { return currentUser && currentUser->signAdmin; }
    bool isSupport() const { return currentUser && currentUser->signSupport; }

    Obs<QString> adminLogText;
    Obs<int> sendQueueLength{0};
    Obs<QString> sendQueueInfo;
    // What the running send waits for; empty between requests.
    Obs<QString> sendingNow;
    ObsList<WelcomeWarning> warnings;
    Obs<bool> isAttentionPage{true};
    // The documents whose create may be on the server, its answer lost or
    // unreadable, waiting for a download to tell: read again after every send
    // and download.
    Obs<QStringList> waitingCreates;

    // The stores' own observables.
    Obs<int> &collectionsSyncProgress;
    Obs<std::exception_ptr> &collectionsSyncException;
    Obs<std::optional<DateTime>> &collectionsSyncTimestamp;
    Obs<QStringList> &collectionsSyncFailedSteps;
    Obs<int> &docsSyncProgress;
    Obs<std::exception_ptr> &docsSyncException;
    Obs<std::optional<DateTime>> &docsSyncTimestamp;
    Obs<int> &docBaseSyncProgress;
    Obs<std::exception_ptr> &docBaseSyncException;
    Obs<std::optional<DateTime>> &docsBaseSyncTimestamp;
    // The server's records the last download could not store, each with why.
    Obs<QStringList> &unstoredRecords;
    Obs<QStringList> &docBaseSyncFailedKinds;
    // The shipment orders made here that wait for a person to decide
    // whether a record the server holds is the order, each with the records.
    Obs<QList<WpDocsLoader::OrderInDoubt>> &ordersInDoubt;
    Obs<int> &loadCounter;
    Obs<std::optional<ZskModel>> &currentZsk;

    WelcomeDialogs dialogs;
    // The all-documents list of the attention page, made by the screen.
    void setAttentionController(SectionController *controller) { m_attention = controller; }

    QCoro::Task<> onCollectionsSyncButtonPressedListener();
    QCoro::Task<> onDocsSyncButtonPressedListener();
    QCoro::Task<> onDocBaseSyncTap();
    QCoro::Task<> onDocBaseFullSyncTap();
    QCoro::Task<> onDocBaseHardSyncTap();
    QCoro::Task<> onCollectionsSyncErrorPressedListener();
    QCoro::Task<> onDocsSyncErrorPressedListener();
    QCoro::Task<> onDocBaseSyncErrorPressedListener();
    void onWrongAccuntingRefreshTap();
    // The person's decision on an order in doubt: it is the server's record
    // `serverId`, or none of them and goes as a new order.
    QCoro::Task<> onTakeServerRecordTap(qint64 orderLocalId, qint64 serverId);
    QCoro::Task<> onSendAsNewTap(qint64 orderLocalId);
    void onAdminLogTap();
    // The clear button of the log page: the log is emptied only after the
    // user's yes, since the button is easily taken for the page's close.
    QCoro::Task<> clearAdminLog();

    void sendQueueLengthUpdate();
    void warnReloading();
    // The load-time report with the settings of now.
    std::vector<ReportSpan> docsLoadingReportNow() const;

    WpStore &wpStore() const { return m_store; }

private:
    // Documents are never downloaded before the reference data.
    QCoro::Task<bool> referenceDataPresent();
    QCoro::Task<> showError(std::exception_ptr error);
    QCoro::Task<> collectionsSync();
    QCoro::Task<> docsSend();
    QCoro::Task<> docBaseSync(bool full, bool hard);

    WpStore &m_store;
    WpDocsStore *m_docs;
    SettingsStore *m_settings;
    BrowserPageController &m_browser;
    SectionController *m_attention = nullptr;
    PageLife m_life;
    Subscription m_syncEnded;
    Subscription m_underWay;
};

void registerWelcomeSection(SectionRegistry &sections);

} // namespace vm
