/*
 * Ties the live progress values of the loaders and the sender to the stored global settings, in
 * both directions. The constructor first puts the stored outcome back into those values and only
 * then subscribes to them. After that, a progress of 100 or -100 leads to one of three handlers,
 * which compares the outcome with the stored one and starts a detached write only when they
 * differ. A write that fails is logged and changes nothing of the run's own result.
 */
#include "domain/store/wp_store/sync_outcome_record.h"

#include "domain/store/settings/settings_store.h"
#include "domain/store/store_tasks.h"
#include "domain/store/wp_store/wp_colls_loader.h"
#include "domain/store/wp_store/wp_docs_loader.h"
#include "domain/store/wp_store/wp_docs_sender.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSyncOutcome, "vellmora.store.sync_outcome")

namespace vm {

namespace {

// A run is over when its progress stands at 100 (nothing failed) or -100.
bool finished(int progress)
{
    // The sign alone does not tell the end: a reference load that already has a failed step runs
    // on with values such as -40.
    return progress == 100 || progress == -100;
}

// Takes the changes by value, since the handler that starts it returns before the write ends.
// Nobody awaits the task, so a failure stops here as a warning with the text `unsaved`.
QCoro::Task<> write(SettingsStore &settings, SettingsStore::GlobalArgs changes, const char *unsaved)
{
    try {
        co_await settings.setGlobal(std::move(changes));
    } catch (...) {
        qCWarning(lcSyncOutcome).noquote() << QString::fromUtf8(unsaved);
    }
}

// The server operations of the lists a load did not receive, or the step
// names of the kinds a download did not, as stored.
QString stepsText(const QStringList &steps)
{
    // Relies on names without commas, as stepsOf splits at them: "get_crew" and "get_zsk_stat"
    // become "get_crew,get_zsk_stat".
    return steps.join(u',');
}

QStringList stepsOf(const QString &text)
{
    // Skipping empty parts makes an empty text an empty list; otherwise it would come back as one
    // step with no name.
    return text.split(u',', Qt::SkipEmptyParts);
}

constexpr const char *kDocumentsUnsaved = "Итог синхронизации документов не сохранён";

} // namespace

SyncOutcomeRecord::SyncOutcomeRecord(SettingsStore &settings, WpCollsLoader &references, WpDocsSender &sender,
                                     WpDocsLoader &loader)
    : m_settings(settings), m_references(references), m_sender(sender), m_loader(loader)
{
    const GlobalSettingsModel &last = settings.global();
    // Only a failure is put back; after a success the progress keeps its initial value. The names
    // go in before the -100, so whoever reacts to the progress finds them there.
    if (last.collectionsSyncFailed) {
        references.collectionsSyncFailedSteps.set(stepsOf(last.collectionsSyncFailedSteps));
        references.collectionsSyncProgress.set(-100);
    }
    // The long-term send's end is kept apart for its period; a short send may have ended later.
    if (last.docsSendLastRunEnd
        && (!sender.lastRunEnd.value() || sender.lastRunEnd.value()->isBefore(*last.docsSendLastRunEnd)))
        sender.lastRunEnd.set(last.docsSendLastRunEnd);
    if (last.docsSendFailed)
        sender.progress.set(-100);
    if (last.docsBaseSyncFailed) {
        loader.docBaseSyncFailedKinds.set(stepsOf(last.docsBaseSyncFailedKinds));
        loader.docBaseSyncProgress.set(-100);
    }
    // A run's progress may stand at 100 or -100 before its end is set, and its
    // end may be set with the progress already final: either change writes.
    m_subscriptions.push_back(sender.progress.subscribe([this](int progress) {
        if (finished(progress))
            sendFinished(progress < 0);
    }));
    m_subscriptions.push_back(sender.lastRunEnd.subscribe([this](const std::optional<DateTime> &) {
        if (finished(m_sender.progress.value()))
            sendFinished(m_sender.progress.value() < 0);
    }));
    m_subscriptions.push_back(loader.docBaseSyncProgress.subscribe([this](int progress) {
        if (finished(progress))
            downloadFinished(progress < 0);
    }));
    m_subscriptions.push_back(references.collectionsSyncProgress.subscribe([this](int progress) {
        if (finished(progress))
            referencesFinished(progress < 0);
    }));
}

// May run twice for one send, once for the progress and once for the end; the comparison drops the
// call that brings nothing new.
void SyncOutcomeRecord::sendFinished(bool failed)
{
    const GlobalSettingsModel &stored = m_settings.global();
    const std::optional<DateTime> end = m_sender.lastRunEnd.value();
    if (stored.docsSendFailed == failed && stored.docsSendLastRunEnd == end)
        return;
    SettingsStore::GlobalArgs changes;
    changes.docsSendFailed = failed;
    if (end)
        changes.docsSendLastRunEnd = *end;
    runDetached(write(m_settings, std::move(changes), kDocumentsUnsaved));
}

void SyncOutcomeRecord::downloadFinished(bool failed)
{
    // The kinds are read at the moment the progress becomes final, so they must be set by then. A
    // success stores an empty text, which clears the names of an earlier failure.
    const QString kinds = failed ? stepsText(m_loader.docBaseSyncFailedKinds.value()) : QString();
    const GlobalSettingsModel &stored = m_settings.global();
    if (stored.docsBaseSyncFailed == failed && stored.docsBaseSyncFailedKinds == kinds)
        return;
    SettingsStore::GlobalArgs changes;
    changes.docsBaseSyncFailed = failed;
    changes.docsBaseSyncFailedKinds = kinds;
    runDetached(write(m_settings, std::move(changes), kDocumentsUnsaved));
}

void SyncOutcomeRecord::referencesFinished(bool failed)
{
    // The text can be empty for a failed load too: when each step succeeded but reloading the
    // lists afterwards threw, no step is named.
    const QString steps = failed ? stepsText(m_references.collectionsSyncFailedSteps.value()) : QString();
    const GlobalSettingsModel &stored = m_settings.global();
    if (stored.collectionsSyncFailed == failed && stored.collectionsSyncFailedSteps == steps)
        return;
    SettingsStore::GlobalArgs changes;
    changes.collectionsSyncFailed = failed;
    changes.collectionsSyncFailedSteps = steps;
    runDetached(write(m_settings, std::move(changes), "Итог загрузки справочников не сохранён"));
}

} // namespace vm
