#pragma once
// The clocks a document download reads: the server's against this computer's
// ("get_time", once at the start of a download), this computer's time of day
// against its steady clock, and what the last download stored of both. From
// them come each kind's since-time, on the server's clock, and whether a
// server version is surely newer than a local save.

#include "domain/store/settings/settings_store.h"
#include "utils/date_time.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

namespace vm {

class Clock;
struct GlobalSettingsModel;
class WpStore;

namespace docs_clock {

using Since = std::optional<DateTime>;

// A stored time stamp; none where it holds the "never ran" value.
std::optional<DateTime> fromSetting(const DateTime &value);

// Whether a period that began at `last` is over at `now`: never begun, at its
// end or past it; or begun later than now, on this computer's clock before it
// was set back, so that when it began is not known.
bool periodOver(const std::optional<DateTime> &last, std::chrono::seconds period, const DateTime &now);

// The server's time, read between the local moments t0 and t1 and given in
// whole seconds, is at most its clock at t1 and at most its clock at t0 plus
// the exchange and a second. So at any later local moment t the server's
// clock is at least t + (server time - t1), and at most t + (server time -
// t0) + 1 s, whatever the two clocks say: the first bound gives each kind's
// since-time, the second judges a server version newer. The first bound is
// stored with the end of each download; the next one that finds the server's
// clock less ahead than that has seen it set back, by any amount, even one
// the time between the two downloads hides. Both clocks set back together
// leave the lead as it was: this computer's steady clock, read at each
// download's end too, tells that its time of day went on less than the time
// that passed.
struct ServerClock {
    std::optional<qint64> aheadAtLeastUs;   // none: the server could not tell
    std::optional<qint64> aheadAtMostUs;
    std::optional<DateTime> atStart;         // the server's time the run began with
    DateTime readAt;                         // this computer's time it was asked at
    // The server's clock's lead at the end of the last download, as it was
    // stored then; none before the first, or where the settings hold none
    // (a file of a build that stored none, or the key unreadable).
    std::optional<qint64> leadBeforeUs;
    // This computer's time at the end of the last download, and the time of
    // day this run began at.
    std::optional<DateTime> lastEnd;
    DateTime startedAt;
    // How far this computer's clock went back since the last download's end,
    // at least: the steady clock went on further than the time of day. 0
    // where it cannot tell (no reading stored, or the computer started again).
    qint64 localWentBackUs = 0;
    // Why the last download's steady reading tells nothing of a set-back
    // since, where the computer may have been started again (another boot,
    // or none stored) or the reading is none its writer writes: a set-back
    // before this start cannot be measured. None where it tells.
    std::optional<QString> steadyUntold;

    // The lead as it stays stored after this run: the lead measured now, or
    // without a measure the lead before.
    std::optional<qint64> leadAfter() const { return aheadAtLeastUs ? aheadAtLeastUs : leadBeforeUs; }

    // How far the server's clock may have gone back since a since-time was
    // taken: by as much as its lead then exceeds its lead now, and by as much
    // as this computer's clock, which the lead is measured against, went back.
    // What the server stamped after a set-back lies that much before the
    // since-time at most.
    qint64 mayHaveGoneBackUs() const;
    // The server's clock surely went back since the last download: its lead
    // now, at the most, is below its lead then.
    bool wentBack() const { return aheadAtMostUs && leadBeforeUs && *aheadAtMostUs < *leadBeforeUs; }
    // The same for a kind's since-time; or, whatever this computer's clock
    // did, the server's time now is earlier than that since-time (a time the
    // server's clock had passed).
    bool wentBackBefore(const Since &since) const
    {
        return (since && atStart && since->isAfter(*atStart)) || (since && wentBack());
    }
    // This computer's time now is earlier than the last download's end: its
    // clock was set back, by more than the readings measure.
    bool localBeforeLastEnd() const { return lastEnd && startedAt.isBefore(*lastEnd); }
    // The server's time now had its clock not gone back, at least.
    DateTime expectedNow() const { return readAt.addMicroseconds(leadBeforeUs.value_or(0)); }

    // The since-time of a list asked for at the local moment `asked`, on the
    // server's clock: never later than the server's clock when it answered,
    // so that no change it stamps after the answer is missed by the next run.
    // A second less, for the whole seconds of the since-time and of the
    // server's change times, which a list compares with "after".
    std::optional<DateTime> sinceOf(const DateTime &asked) const
    {
        if (!aheadAtLeastUs)
            return std::nullopt;
        return asked.addMicroseconds(*aheadAtLeastUs - 1000000);
    }
};

// What the last download stored of the clocks, and this computer's clocks
// now: the lead before, the last end and how far this computer's time of day
// fell behind its steady clock since.
ServerClock clockOfRun(const GlobalSettingsModel &global, const Clock &clock);

// Reads the server's clock for the run. Failing, the since-times stay where
// they were (the next run asks for the same changes again, nothing is
// missed) and unsent local changes are kept.
QCoro::Task<> readServerClock(WpStore &store, ServerClock &clock);

// The since-time a kind is asked from: the stored one, moved back by as much
// as either clock may have gone back since it was taken; or none (the whole
// list), which misses no change whatever the clocks did in between, where a
// set-back cannot be measured: the server's clock surely went back, no lead
// of the last download is stored, or this computer's time is earlier than
// the last download's end. The administrators' log says why.
Since sinceOfRun(WpStore &store, const char *name, const Since &stored, const ServerClock *clock);

// Whether the kind is asked as a whole list for a reason that the next run
// would no longer see (no lead stored, this computer's clock set back): a
// kind that fails then keeps no since-time of its own that could miss a change.
bool askedWholeUnseenNextTime(const Since &stored, const ServerClock &clock);

// What a kind that failed keeps as its since-time: the stored one moved back
// by as much as the clocks may have gone back, or the earliest moment where
// the run asked it whole for a reason the next run would not see; none where
// it stays as stored.
std::optional<DateTime> sinceAfterFailure(const Since &stored, const ServerClock &clock);

// The clocks as the end of a download stores them beside its end `end`:
// this computer's steady clock and the start of the computer it counts from.
void stampEnd(SettingsStore::GlobalArgs &stamps, const ServerClock &clock, const DateTime &end, const Clock &local);

} // namespace docs_clock
} // namespace vm
