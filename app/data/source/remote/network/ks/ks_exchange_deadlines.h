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
// until TLS is up or the request starts to leave, sending until the whole
// body has left (restarted by every piece that leaves), receiving until the
// answer is complete (restarted by every piece that arrives). Phases only
// move forward.
class ExchangeDeadlines final {
public:
    // `onExpired` runs from the timer when a phase ran out; expired() then tells which.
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

    std::optional<HttpErrorKind> expired() const { return m_expired; }

private:
    void enter(HttpErrorKind kind)
    {
        m_kind = kind;
        restart();
    }
    void restart();

    const KsHttpClientOptions &m_options;
    std::function<void()> m_onExpired;
    std::unique_ptr<Timer> m_timer;
    HttpErrorKind m_kind = HttpErrorKind::ConnectionTimeout;
    std::optional<HttpErrorKind> m_expired;
};

}   // namespace vm
