/*
 * Repeats a request until it reports that no more are needed. Each step, from the timer or a
 * caller, spawns run, which awaits one request. After it, run either marks the loop stopped or
 * starts the timer for the next step.
 */
#include "ui/page/docs_concrete_outcome/certificate_retry.h"

#include "ui/router/page_life.h"
#include "utils/clock.h"

namespace vm {

CertificateRetry::CertificateRetry(PageLife &life, Setup setup)
    : m_life(life), m_setup(std::move(setup)), m_timer(life.timer(true, [this] { step(); }))
{
}

void CertificateRetry::step(bool force)
{
    if (!m_life.alive() || m_running)
        return;
    if (m_stopped && !force)
        return;
    m_life.spawn(run());
}

void CertificateRetry::later()
{
    if (!m_life.alive() || m_running || !m_setup.waiting())
        return;
    m_stopped = false;
    m_timer.start(kPeriodMs);
}

bool CertificateRetry::scheduled() const
{
    return m_timer.isActive();
}

QCoro::Task<> CertificateRetry::run()
{
    if (!m_setup.waiting())
        co_return;
    m_running = true;
    m_stopped = false;
    m_timer.stop();
    ++m_requests;
    bool done = true;
    try {
        done = co_await m_life.guard(m_setup.request());
    } catch (...) {
        m_running = false;
        throw;
    }
    m_running = false;
    if (done) {
        m_stopped = true;
        co_return;
    }
    // The status may have changed during the await, so waiting is asked again before another
    // request is scheduled.
    if (m_setup.waiting())
        m_timer.start(kPeriodMs);
}

} // namespace vm
