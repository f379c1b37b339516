#pragma once

#include <QCoro/QCoroTask>

#include <functional>

namespace vm {

class PageLife;
class Timer;

// The shipment page's repeated certificate request: while the shipment
// waits in Getting VSD, one request every 3 s until a request says no more
// is needed (certificate issued, regionalization forbidden, an error shown)
// or the page closes. Requests never overlap.
class CertificateRetry final {
public:
    static constexpr int kPeriodMs = 3000;

    struct Setup {
        std::function<bool()> waiting;                  // the page's status is Getting VSD
        std::function<QCoro::Task<bool>()> request;     // true: no further request is needed
    };

    CertificateRetry(PageLife &life, Setup setup);

    // One step now. `force` (the weigher's "Повторить запрос", the loading)
    // restarts a loop that had stopped.
    void step(bool force = false);
    // The next step in 3 s (a first request that got no answer).
    void later();
    bool scheduled() const;
    int requests() const { return m_requests; }

private:
    QCoro::Task<> run();

    PageLife &m_life;
    Setup m_setup;
    Timer &m_timer;
    bool m_running = false;
    bool m_stopped = false;
    int m_requests = 0;
};

} // namespace vm
