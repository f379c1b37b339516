#pragma once

#include "device_connection/connecter/r_device_connecter.h"
#include "device_connection/options/options.h"
#include "device_connection/protocol/weigher_protocol.h"

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>

namespace vm {

class ByteLogger;
class Timer;
class TimerFactory;

// Joins one connecter, one protocol and one set of options, and turns what
// the indicator sends into a weight. It lives on the weighing worker's thread
// and uses that thread's event loop; it is not thread-safe.
//
// Use by the weighing worker:
//   auto ctl = WeigherRDeviceController::fromType(timers);   // read timer runs from now on
//   ctl->setLogger(logger);                // borrowed; may be null
//   ctl->setConnecter(std::make_shared<TCPConnecter>(ip, port));
//   co_await ctl->connecter()->init();
//   ctl->setProtocol(WeigherRDeviceProtocol::fromId(id));
//   ctl->setOptions(Options::parse(text));
//   co_await ctl->sendInitRequest();
//   request–answer protocol (info().subType == DevSubTypes::requestAnswer):
//       co_await ctl->refreshWeight();       // up to three write / wait / read attempts
//   stream protocol: co_await ctl->requestWeight();  then rethrow ctl->lastException()
//       or ctl->lastError() if set (failures of the read timer's last tick);
//   the weight, if any, is ctl->lastWeight().
//
// Failures: DConnectionError (no frame, unreadable frame, missing address,
// response time below 1 ms), the connecter's WindowsError / SocketException,
// FormatException from a protocol; DeviceError for faults of the set-up (a
// protocol held without options, a frame too short). isExceptionKind() tells
// the two kinds apart.
class WeigherRDeviceController final {
public:
    explicit WeigherRDeviceController(TimerFactory &timers);
    ~WeigherRDeviceController();
    WeigherRDeviceController(const WeigherRDeviceController &) = delete;
    WeigherRDeviceController &operator=(const WeigherRDeviceController &) = delete;

    // A new controller whose read timer ticks at once and then every
    // readTimerTime (1 s while no options are held).
    static std::unique_ptr<WeigherRDeviceController> fromType(TimerFactory &timers);

    // Keeps the held connecter when given the very same object; otherwise
    // disposes the held one and takes the new one (which may be null).
    void setConnecter(std::shared_ptr<RDeviceConnecter> connecter);
    // Disposes and lets go of the held connecter without a byte-log line: for
    // a line that the settings no longer name, whose failure is logged instead.
    void dropConnecter();
    void setProtocol(const WeigherRDeviceProtocol *protocol);
    void setLogger(ByteLogger *logger);
    void setOptions(Options options);

    // Writes the protocol's init row; true when written. A protocol that
    // answers it has the answer read away 100 ms later.
    QCoro::Task<bool> sendInitRequest();
    // One request cycle; the weight, or none, is left in lastWeight(). True
    // unless it throws.
    QCoro::Task<bool> requestWeight();
    // Clears lastWeight() and runs requestWeight(); false while no options are held.
    QCoro::Task<bool> refreshWeight();
    // Logs the bytes as an "out" line and writes them; false without a connecter.
    QCoro::Task<bool> writeToConnecter(QByteArray bytes);

    // Stops the read timer for good (the worker calls it when it ends).
    void stopReadTimer();

    RDeviceConnecter *connecter() const { return m_connecter.get(); }
    const WeigherRDeviceProtocol *protocol() const { return m_protocol; }
    ByteLogger *logger() const { return m_logger; }
    const std::optional<Options> &options() const { return m_options; }
    std::optional<double> lastWeight() const { return m_lastWeight; }
    // The failure of the error kind that ended the read timer's last tick.
    std::exception_ptr lastError() const { return m_lastError; }
    // The failure of the exception kind that ended the read timer's last tick.
    std::exception_ptr lastException() const { return m_lastException; }

private:
    struct Sleep;
    Sleep sleep(std::chrono::milliseconds duration);
    const Options &requireOptions() const;
    bool isRequestAnswer() const;
    std::optional<double> onRead();
    void onReadTimer();
    void logMessage(const QString &text);

    TimerFactory &m_timers;
    std::unique_ptr<Timer> m_readTimer;
    std::unique_ptr<Timer> m_sleepTimer;
    std::coroutine_handle<> m_sleeping;
    bool m_readTimerStopped = false;

    std::shared_ptr<RDeviceConnecter> m_connecter;
    const WeigherRDeviceProtocol *m_protocol = nullptr;
    ByteLogger *m_logger = nullptr;
    std::optional<Options> m_options;
    std::optional<double> m_lastWeight;
    std::exception_ptr m_lastError;
    std::exception_ptr m_lastException;
};

} // namespace vm
