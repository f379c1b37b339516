#pragma once

#include "utils/obs.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <functional>

namespace vm {

class TimerFactory;

// The start-up's progress, which the sign-in page shows while the services
// are set up, and the second stage itself (set by the program's entry, run
// by the sign-in page when it first opens).
//
// Each announced step sets the message, counts one more step and sets the
// progress to the count divided by 22 (a step announced beyond the 22 makes
// the share go above 1; the page shows that as full).
class AppStartup final {
public:
    static constexpr int kStepCount = 22;
    static constexpr int kPauseMs = 50;
    using SecondStage = std::function<QCoro::Task<>(int preset)>;

    explicit AppStartup(TimerFactory &timers) : m_timers(timers) {}
    AppStartup(const AppStartup &) = delete;
    AppStartup &operator=(const AppStartup &) = delete;

    Obs<QString> initMessage;
    // How long the steps' pauses have held the start-up so far: the time it
    // waits only so that each message can be read.
    std::chrono::nanoseconds pausedFor() const { return m_pausedFor; }
    Obs<double> initProgress{0.001};
    int initCounter() const { return m_counter; }

    // Announces a step and pauses 50 ms, so that the page shows the message.
    QCoro::Task<> setInitMessage(QString text);
    // Announces a step without the pause (before any window exists).
    void announce(const QString &text);

    void setSecondStage(SecondStage stage) { m_secondStage = std::move(stage); }
    bool hasSecondStage() const { return bool(m_secondStage); }
    // Runs the second stage once per process; a later call throws
    // std::logic_error, and so does a call when none was set. A failing step
    // ends the stage and its failure is thrown on.
    QCoro::Task<> runSecondStage(int preset);
    bool secondStageStarted() const { return m_secondStageStarted; }

private:
    TimerFactory &m_timers;
    SecondStage m_secondStage;
    int m_counter = 0;
    std::chrono::nanoseconds m_pausedFor{0};
    bool m_secondStageStarted = false;
};

} // namespace vm
