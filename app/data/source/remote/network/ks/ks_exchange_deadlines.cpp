/*
 * Drives one timer through an exchange's phases: entering a phase re-arms it with that phase's
 * limit, and a run-out is recorded before the owner is told.
 */
#include "data/source/remote/network/ks/ks_exchange_deadlines.h"

#include "data/source/remote/network/ks/ks_http_client.h"
#include "utils/clock.h"

namespace vm {

ExchangeDeadlines::ExchangeDeadlines(TimerFactory &timers, const KsHttpClientOptions &options,
                                     std::function<void()> onExpired)
    : m_options(options), m_onExpired(std::move(onExpired))
{
    m_timer = timers.create(true, [this] {
        m_expired = m_kind;
        m_onExpired();
    });
    // Must follow the timer's creation, because entering a phase starts m_timer.
    enter(HttpErrorKind::ConnectionTimeout);
}

// Defined here because deleting the unique_ptr's Timer needs the complete type.
ExchangeDeadlines::~ExchangeDeadlines() = default;

void ExchangeDeadlines::stop()
{
    m_timer->stop();
}

void ExchangeDeadlines::restart()
{
    const auto limit = m_kind == HttpErrorKind::ConnectionTimeout ? m_options.connectionTimeout
                       : m_kind == HttpErrorKind::SendTimeout     ? m_options.sendTimeout
                                                                  : m_options.receiveTimeout;
    // The count is in milliseconds: the default connection limit passes 5000.
    m_timer->start(int(limit.count()));
}

}   // namespace vm
