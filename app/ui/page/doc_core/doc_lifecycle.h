#pragma once

#include "vorn_widgets/core/completion.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <vector>

namespace vm {

class PageLife;
class Timer;

// The timing of a document page, one per page instance, on its PageLife's
// timers (so a page opened over it neither stops nor restarts them):
// - saves never overlap: a save asked for while one runs is merged into one
//   more run after it, whatever the number of requests (two requests on a new
//   document add it once and then update it);
// - the save one second after the last weight change;
// - the re-read of a closed or foreign document every three seconds, one
//   chain: a run arms the next only while the poll is on.
class DocPageLifecycle final {
public:
    static constexpr int kWeightSaveDelayMs = 1000;
    static constexpr int kPollPeriodMs = 3000;

    struct Setup {
        // One whole save of the page (the page's apply): true when stored.
        std::function<QCoro::Task<bool>()> save;
        // When the second after a weight change is up: whether to save now
        // (a closed document is not saved by it). None: always.
        std::function<bool()> delayedSaveAllowed;
        // Whether the page may write now (EditState::editable): a save asked
        // for while it may not gives false and writes nothing. None: always.
        std::function<bool()> editable;
        // One re-read of the document; none: the page has no poll.
        std::function<QCoro::Task<>()> poll;
    };

    DocPageLifecycle(PageLife &life, Setup setup);
    DocPageLifecycle(const DocPageLifecycle &) = delete;
    DocPageLifecycle &operator=(const DocPageLifecycle &) = delete;

    // Saves, or joins the next run when one is running. Gives that run's
    // result (false at once when the page may not write now);
    // a run's failure goes to its first caller (a save of a document that is
    // gone in the page's words, asPageSaveFailure) and gives its joined callers false.
    QCoro::Task<bool> save();
    bool isSaving() const { return m_saving; }

    // A weight changed: the save is (re)armed for one second from now.
    void weightChanged();
    void cancelDelayedSave();
    bool isDelayedSavePending() const;

    // Runs one re-read now, then every three seconds until stopPoll().
    void startPoll();
    void stopPoll();
    bool isPolling() const { return m_polling; }

private:
    QCoro::Task<> delayedSave();
    QCoro::Task<> pollStep();

    PageLife &m_life;
    Setup m_setup;
    bool m_saving = false;
    std::vector<vw::Completion<bool>> m_joined;   // callers of the next run
    Timer &m_saveTimer;
    Timer &m_pollTimer;
    bool m_polling = false;
    int m_pollChain = 0;   // a run of an older chain arms nothing
};

} // namespace vm
