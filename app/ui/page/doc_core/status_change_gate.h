#pragma once

#include "vorn_widgets/core/completion.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <vector>

namespace vm {

class PageLife;

// The status changes of a document page under way, and the page's close
// button, which waits for them. A dialog's answer reaches the change from the
// event loop, so a tap on close right after "yes" comes before the change has
// saved; leaving then would drop the change the weigher just confirmed.
class StatusChangeGate final {
public:
    // Kept by a status change while it runs; its end lets a waiting close go.
    class Hold final {
    public:
        Hold(Hold &&) noexcept = default;
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;
        Hold &operator=(Hold &&) = delete;
        ~Hold();

    private:
        friend class StatusChangeGate;
        struct State;
        explicit Hold(std::shared_ptr<State> state);
        std::shared_ptr<State> m_state;
    };

    explicit StatusChangeGate(PageLife &life);
    StatusChangeGate(const StatusChangeGate &) = delete;
    StatusChangeGate &operator=(const StatusChangeGate &) = delete;

    // Taken at the start of a status change; the change's frame may outlive
    // the page, the hold does not need it.
    Hold hold();
    bool busy() const;
    // The close button: `leave` at once when no change runs, else once the
    // last one has ended (nothing when the page ended meanwhile). Further
    // taps meanwhile change nothing.
    void close(std::function<void()> leave);

    // The save of a status change the page has taken: true once stored. A
    // page shows only what its document has stored, so when the save stored
    // nothing (refused it, or the write failed) `putBack` gives the page its
    // stored status again before the failure goes on to the caller. A page
    // that ended meanwhile is left alone.
    QCoro::Task<bool> store(QCoro::Task<bool> save, std::function<void()> putBack);

private:
    QCoro::Task<> leaveWhenSettled(vw::Completion<bool> settled, std::function<void()> leave);

    PageLife &m_life;
    std::shared_ptr<Hold::State> m_state;
    bool m_leaving = false;
};

} // namespace vm
