#include "data/repository/collections/doc_change_logging.h"

#include "domain/repository/settings_repository.h"
#include "utils/build_version.h"
#include "utils/clock.h"

#include <QStringList>

#include <iterator>

#if __has_include(<execinfo.h>)
#include <execinfo.h>

#include <cstdlib>
#define VM_HAS_EXECINFO 1
#endif

namespace vm {

namespace {

// The call stack of the save as text, one frame a line, for the reader of the
// log; the store cuts it to 1,000 characters. Empty where the platform offers
// no way to read it.
std::optional<QString> currentStackTrace()
{
#ifdef VM_HAS_EXECINFO
    void *frames[48];
    const int count = backtrace(frames, int(std::size(frames)));
    char **symbols = backtrace_symbols(frames, count);
    if (!symbols)
        return std::nullopt;
    QStringList lines;
    // The first frame is this function.
    for (int i = 1; i < count; ++i)
        lines.append(QStringLiteral("#%1 %2").arg(i - 1).arg(QString::fromLocal8Bit(symbols[i])));
    std::free(symbols);
    return lines.join(QLatin1Char('\n'));
#else
    return std::nullopt;
#endif
}

} // namespace

DocChangeLogger::DocChangeLogger(const SettingsRepository &settings, const Clock &clock, StoreEntry store)
    : m_settings(settings), m_clock(clock), m_store(std::move(store))
{
}

QString DocChangeLogger::description(const LoggedSave &save)
{
    return QStringLiteral("BaseChangeLog :: WpCollectionsRepositorySqliteImpl :: ") + QLatin1String(save.operation);
}

bool DocChangeLogger::enabled() const { return m_settings.docs().baseDocChangeLogging; }

void DocChangeLogger::storeEntry(const LoggedSave &save, qint64 docId, std::optional<qint64> docServerId,
                                 const QString &prevJson, const QString &newJson) const
{
    m_store(DocChangeModel{.id = -1,
                           .buildNumber = kAppBuildVersion.build,
                           .userId = m_settings.global().userId,
                           .description = description(save),
                           .docId = docId,
                           .docServerId = docServerId,
                           .docType = save.kind,
                           .createTimestamp = m_clock.now(),
                           .prevDocJson = prevJson,
                           .newDocJson = newJson,
                           .stackTrace = currentStackTrace()});
}

} // namespace vm
