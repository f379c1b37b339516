#pragma once

#include "utils/http_error.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace vm {

class Timer;
class TimerFactory;
struct KsHttpClientOptions;

// The three time-outs of one exchange, one running at a time: connecting
// until the connection is made (TLS up, or the request starts to leave),
// sending until the whole body has left (restarted by every piece that
// leaves), receiving until the answer is complete (restarted by every piece
// that arrives). Phases only move forward.
//
// A phase that ran out is judged only once what the exchange had already
// reported by then has been seen: the exchange's events come queued from the
// network's own thread, so on a busy computer the connection made or the
// answer's last piece may wait behind the timer. Such an event, seen before
// the verdict, takes the run-out back and the next phase starts.
class ExchangeDeadlines final {
public:
    // `onExpired` runs from the timer when a phase ran out; expired() then
    // tells which, until an event takes it back. The caller gives the verdict
    // (confirmExpiry) after the events already queued.
    ExchangeDeadlines(TimerFactory &timers, const KsHttpClientOptions &options, std::function<void()> onExpired);
    ~ExchangeDeadlines();
    ExchangeDeadlines(const ExchangeDeadlines &) = delete;
    ExchangeDeadlines &operator=(const ExchangeDeadlines &) = delete;

    // The exchange's events, from the reply's signals.
    void connected()   // TLS is up, or the request starts to leave
    {
        if (m_kind == HttpErrorKind::ConnectionTimeout)
            enter(HttpErrorKind::SendTimeout);
    }
    void uploaded(qint64 sent, qint64 total)   // a piece of the body left
    {
        if (m_kind == HttpErrorKind::ReceiveTimeout || sent <= 0)
            return;
        enter(total > 0 && sent >= total ? HttpErrorKind::ReceiveTimeout : HttpErrorKind::SendTimeout);
    }
    void received() { enter(HttpErrorKind::ReceiveTimeout); }   // a piece of the answer arrived
    void stop();

    // The verdict on a phase that ran out: true when it still stands (the
    // exchange is to be cut off); from then on no event takes it back.
    bool confirmExpiry()
    {
        m_confirmed = m_expired.has_value();
        return m_confirmed;
    }
    std::optional<HttpErrorKind> expired() const { return m_expired; }

private:
    void enter(HttpErrorKind kind)
    {
        if (m_confirmed)
            return;
        m_kind = kind;
        m_expired.reset();
        restart();
    }
    void restart();

    const KsHttpClientOptions &m_options;
    std::function<void()> m_onExpired;
    std::unique_ptr<Timer> m_timer;
    HttpErrorKind m_kind = HttpErrorKind::ConnectionTimeout;
    std::optional<HttpErrorKind> m_expired;
    bool m_confirmed = false;
};

}   // namespace vm
