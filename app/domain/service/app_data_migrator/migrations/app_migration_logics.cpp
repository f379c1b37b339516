#include "domain/service/app_data_migrator/migrations/app_migration_logics.h"

#include "domain/enums/doc_statuses.h"
#include "domain/enums/i_document_type.h"
#include "domain/service/app_data_migrator/app_migration_document_store.h"
#include "domain/store/settings/settings_store.h"
#include "utils/clock.h"

#include <QDir>

namespace vm {
namespace {

// An outcome belongs to this site when it sent it as the origin, or received
// it as an incoming transfer (no sender, or split off another outcome).
bool belongsToSite(const OutcomeModel &o, qint64 zskId)
{
    const bool sentHere = o.zskFromId == zskId && !o.parentId;
    const bool receivedHere = o.zskToId == zskId && (!o.zskFromId || o.parentId);
    return sentHere || receivedHere;
}

} // namespace

QCoro::Task<> AppMigrationLogic50::execute()
{
    const DateTime now = m_clock.now();
    const qint64 zskId = m_settings.global().zskId;
    const QList<OutcomeModel> outcomes = co_await m_documents.outcomeDocuments();
    for (const OutcomeModel &outcome : outcomes) {
        if (belongsToSite(outcome, zskId) || outcome.status == DocStatuses::closed)
            continue;
        const std::optional<ModIntroduceModel> record =
            co_await m_documents.modIntroduce(outcome.id, IDocumentType::outcome);
        if (!record || record->sendingTimestamp)
            continue;
        ModIntroduceModel sent = *record;
        sent.sendingTimestamp = now;
        co_await m_documents.addModIntroduce(std::move(sent));
    }
}

QCoro::Task<> AppMigrationLogic56::execute()
{
    // Arguments are built outside the co_await: g++ 12 destroys temporaries
    // of an awaited call's braced arguments twice.
    SettingsStore::GlobalArgs args{.maxLoggingFileWeight = 500};
    co_await m_settings.setGlobal(std::move(args));
}

QString AppMigrationLogic61::replaceFileName(const QString &path, const QString &name)
{
    // A path written on the other platform keeps its own separators.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype backslash = path.lastIndexOf(QLatin1Char('\\'));
    const qsizetype at = std::max(slash, backslash);
    if (at < 0)
        return name;
    return path.left(at + 1) + name;
}

QCoro::Task<> AppMigrationLogic61::execute()
{
    const GlobalSettingsModel &global = m_settings.global();
    const GlobalSettingsModel &defaults = GlobalSettingsModel::defaultValue();
    const QString preset = QString::number(global.presetNumber);
    const QString logPath =
        replaceFileName(global.logPath, defaults.logPath + preset + QStringLiteral(".log"));
    const QString weighingLogPath =
        replaceFileName(global.weighingLogPath, defaults.weighingLogPath + preset + QStringLiteral(".log"));
    SettingsStore::GlobalArgs args{.logPath = logPath, .weighingLogPath = weighingLogPath};
    co_await m_settings.setGlobal(std::move(args));
}

} // namespace vm
