#include "domain/store/wp_store/wp_docs_clock.h"

#include "domain/model/settings/global_settings_model.h"
#include "domain/repository/ks_repository.h"
#include "domain/store/wp_store/wp_store.h"
#include "utils/clock.h"
#include "utils/exceptions.h"

#include <QLoggingCategory>

#include <algorithm>

namespace vm::docs_clock {

Q_LOGGING_CATEGORY(lcDocsClock, "vellmora.wp_store.docs_loader")

namespace {

const QString kFormat = QStringLiteral("dd.MM.yyyy HH:mm:ss");

QString timeText(const DateTime &t)
{
    return t.toQDateTime().toString(kFormat);
}

QString secondsText(qint64 us)
{
    return QString::number(double(us) / 1e6, 'f', 1);
}

// Why the whole list is asked where no since-time would miss nothing, in
// the administrators' words; none where a since-time serves.
std::optional<QString> wholeListReason(const Since &stored, const ServerClock &clock)
{
    if (clock.wentBackBefore(stored)) {
        const QString time = timeText(*clock.atStart);
        return QString::fromUtf8("часы сервера переведены назад (время сервера ") + time
               + (stored->isAfter(*clock.atStart)
                      ? QString::fromUtf8(" раньше времени прошлой загрузки ") + timeText(*stored)
                      : QString::fromUtf8(" раньше, чем было бы по ходу часов этого компьютера: ")
                            + timeText(clock.expectedNow()))
               + QLatin1Char(')');
    }
    if (!clock.leadBeforeUs)
        return QString::fromUtf8("сдвиг часов сервера при прошлой загрузке не сохранён, перевод часов назад с тех "
                                 "пор не виден");
    if (clock.localBeforeLastEnd() && clock.localWentBackUs < clock.startedAt.microsecondsTo(*clock.lastEnd))
        return QString::fromUtf8("часы этого компьютера переведены назад (сейчас ") + timeText(clock.startedAt)
               + QString::fromUtf8(", прошлая загрузка закончилась ") + timeText(*clock.lastEnd) + QLatin1Char(')');
    return clock.steadyUntold;
}

// Why the stored steady reading tells nothing of what this computer's clock
// did since, in the administrators' words; none where it tells. The writer
// stores a reading of this computer's steady clock, which counts up from the
// computer's start, with the start it counts from: a reading below zero, or
// above the clock now in the same start, was never written by it.
std::optional<QString> steadyUntold(const GlobalSettingsModel &global, const Clock &clock)
{
    const std::optional<qint64> stored = global.docsBaseSyncSteadyUs;
    const QByteArray boot = clock.bootId();
    const bool sameBoot = !boot.isEmpty() && global.docsBaseSyncBootId == QString::fromLatin1(boot);
    if (stored && (*stored < 0 || (sameBoot && *stored > clock.steadyUs())))
        return QString::fromUtf8("показание монотонных часов прошлой загрузки не читается (") + QString::number(*stored)
               + QString::fromUtf8(" мкс), перевод часов назад с тех пор не виден");
    // A computer that names no start of its own compares its readings as
    // they are.
    if (boot.isEmpty() || sameBoot)
        return std::nullopt;
    if (global.docsBaseSyncBootId.isEmpty())
        return QString::fromUtf8("запуск компьютера при прошлой загрузке не сохранён, перевод часов назад с тех пор "
                                 "не виден");
    return QString::fromUtf8("компьютер запущен заново после прошлой загрузки, перевод часов назад до запуска не "
                             "виден");
}

} // namespace

std::optional<DateTime> fromSetting(const DateTime &value)
{
    if (value == settingsNeverTimestamp())
        return std::nullopt;
    return value;
}

bool periodOver(const std::optional<DateTime> &last, std::chrono::seconds period, const DateTime &now)
{
    return !last || last->isAfter(now) || !last->addSeconds(period.count()).isAfter(now);
}

qint64 ServerClock::mayHaveGoneBackUs() const
{
    // Against this computer's clock, by as much as the lead fell; this
    // computer's clock itself by as much as its steady clock tells. Without
    // both leads the lead is taken to have held.
    const qint64 againstLocal = aheadAtLeastUs && leadBeforeUs ? *leadBeforeUs - *aheadAtLeastUs : 0;
    return std::max<qint64>(0, againstLocal + localWentBackUs);
}

ServerClock clockOfRun(const GlobalSettingsModel &global, const Clock &clock)
{
    ServerClock out;
    out.startedAt = clock.now();
    out.lastEnd = fromSetting(global.docsBaseSyncTimestamp);
    if (!out.lastEnd)
        return out;
    if (global.docsBaseServerSyncTimestamp)
        out.leadBeforeUs = out.lastEnd->microsecondsTo(*global.docsBaseServerSyncTimestamp);
    out.steadyUntold = steadyUntold(global, clock);
    if (out.steadyUntold) {
        qCWarning(lcDocsClock).noquote() << QStringLiteral("wp_store : docsBase ") + *out.steadyUntold;
        return out;
    }
    // Where this computer names no start of its own, a steady reading below
    // the stored one is of another start: it tells nothing. One of another
    // start above it tells less than the set-back, never a set-back that was
    // not.
    if (global.docsBaseSyncSteadyUs) {
        const qint64 steady = clock.steadyUs() - *global.docsBaseSyncSteadyUs;
        if (steady >= 0)
            out.localWentBackUs = std::max<qint64>(0, steady - out.lastEnd->microsecondsTo(out.startedAt));
    }
    return out;
}

QCoro::Task<> readServerClock(WpStore &store, ServerClock &clock)
{
    const DateTime before = store.clock().now();
    try {
        const DateTime server = co_await store.server().getServerTime();
        const DateTime after = store.clock().now();
        clock.atStart = server;
        clock.readAt = before;
        clock.aheadAtLeastUs = after.microsecondsTo(server);
        clock.aheadAtMostUs = before.microsecondsTo(server) + 1000000;
    } catch (...) {
        const QString text = errDescription(std::current_exception());
        qCWarning(lcDocsClock).noquote() << QStringLiteral("wp_store : docsBase get_time ") + text
                                                + QStringLiteral(" (the since-times stay, unsent local changes are kept)");
        store.addAdmLog(QString::fromUtf8("get_time ОШИБКА: ") + text
                        + QString::fromUtf8(" (время сервера не получено: изменения будут запрошены снова)"));
    }
}

Since sinceOfRun(WpStore &store, const char *name, const Since &stored, const ServerClock *clock)
{
    if (!clock || !stored)
        return stored;
    if (const std::optional<QString> reason = wholeListReason(stored, *clock)) {
        store.addAdmLog(QLatin1String(name) + QStringLiteral(": ") + *reason
                        + QString::fromUtf8(", документы запрошены полностью"));
        return std::nullopt;
    }
    const qint64 back = clock->mayHaveGoneBackUs();
    // A second is what the readings cannot tell apart; more is a set-back
    // the log names.
    if (clock->localWentBackUs > 1000000)
        store.addAdmLog(QLatin1String(name) + QString::fromUtf8(": часы этого компьютера переведены назад на ")
                        + secondsText(clock->localWentBackUs) + QString::fromUtf8(" с, документы запрошены с ")
                        + timeText(stored->addMicroseconds(-back)));
    return stored->addMicroseconds(-back);
}

bool askedWholeUnseenNextTime(const Since &stored, const ServerClock &clock)
{
    return stored && !clock.wentBackBefore(stored) && wholeListReason(stored, clock).has_value();
}

std::optional<DateTime> sinceAfterFailure(const Since &stored, const ServerClock &clock)
{
    if (!stored)
        return std::nullopt;
    // The next run has the lead and the end of this one: it would ask from
    // the stored since-time as though no clock had moved.
    if (askedWholeUnseenNextTime(stored, clock))
        return settingsNeverTimestamp();
    if (clock.mayHaveGoneBackUs() > 0)
        return stored->addMicroseconds(-clock.mayHaveGoneBackUs());
    return std::nullopt;
}

void stampEnd(SettingsStore::GlobalArgs &stamps, const ServerClock &clock, const DateTime &end, const Clock &local)
{
    if (const std::optional<qint64> lead = clock.leadAfter())
        stamps.docsBaseServerSyncTimestamp = end.addMicroseconds(*lead);
    stamps.docsBaseSyncSteadyUs = local.steadyUs();
    stamps.docsBaseSyncBootId = QString::fromLatin1(local.bootId());
}

} // namespace vm::docs_clock
