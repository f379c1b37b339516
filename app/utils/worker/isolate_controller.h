#pragma once

// Worker-thread command framework.
//
// A worker thread runs a receiver of the user's type; the controller on the
// user-interface thread talks to it only by handing over commands, by queued
// calls, so that the two threads share no memory.
//
//   to the worker:  ReceivedCommandFor<R>::exec(R&) runs there, one command
//                   at a time in the order sent, and may co_await (the worker
//                   thread has its own event loop: timers, sockets, ports);
//                   it answers with a SentCommand, or empty for nothing.
//   to the controller: SentCommandFor<C>::exec(C&) runs on the UI thread and
//                   may answer with a command for the worker.
//   failures:       a std::exception thrown by a received command comes back as
//                   itself; a std::logic_error (a programming fault) through
//                   IsolateReceiver::faultException; anything else as a
//                   std::runtime_error. It lands in lastException(); the worker
//                   keeps running.
//
// Using it (the weighing service is the model user):
//
//   class ScaleReceiver final : public IsolateReceiver { ... owns the port ... };
//
//   class GetWeight final : public ReceivedCommandFor<ScaleReceiver> {
//       QCoro::Task<SentCommandPtr> exec(ScaleReceiver &r) override
//       {
//           const double w = co_await r.readWeight();
//           co_return std::make_shared<WeightAnswer>(w);
//       }
//   };
//   class WeightAnswer final : public SentCommandFor<WeighingService> {
//       ReceivedCommandPtr exec(WeighingService &s) override { s.weight.set(m_w); return {}; }
//       ...
//   };
//
//   class WeighingService final : public IsolateController {
//   public:
//       WeighingService() : IsolateController(QStringLiteral("weighingWorker")) {}
//   protected:
//       ReceiverFactory receiverFactory() override
//       {
//           return [] { return std::make_unique<ScaleReceiver>(); };   // runs on the worker
//       }
//       void onStarted() override { send(std::make_shared<ApplySettings>(m_settings)); }
//   };
//
//   service.send(std::make_shared<GetWeight>());   // starts the worker when none runs
//
// The first send starts the worker (and every send after it ended); the
// subclass's onStarted() commands go before the command that caused the start.
// A command sent while the worker is starting is queued for it, never lost.
// An exit command (or dispose) ends the worker after the commands before it;
// a worker started after an exit waits until the previous one has ended.
// Destroying the controller joins its threads with a time limit; a thread
// stuck past it is left to end on its own, never terminated.

#include "utils/worker/isolate_commands.h"

#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

class QObject;

namespace vm {

class IsolatePort;
class MainIsolate;

class IsolateController {
public:
    using ReceiverFactory = std::function<std::unique_ptr<IsolateReceiver>()>;

    // `threadName` names the worker threads; `joinTimeoutMs` bounds the wait
    // for them at destruction.
    explicit IsolateController(QString threadName, int joinTimeoutMs = 3000);
    virtual ~IsolateController();
    IsolateController(const IsolateController &) = delete;
    IsolateController &operator=(const IsolateController &) = delete;

    // Hands a command to the worker, starting one when none runs. Returns when
    // the command is posted, not when it has run. Ignored after dispose().
    void send(ReceivedCommandPtr command);

    void setException(std::exception_ptr exception, const QString &stackTrace);
    // The last failure the worker reported; never cleared by the framework.
    const std::exception_ptr &lastException() const { return m_lastException; }

    // Stops listening to the worker and asks it to end; the controller is not
    // used again. Does not wait: the destructor (or join) does.
    void dispose();
    // The service container's end-of-life hook.
    void onClose() { dispose(); }

    bool isRunning() const { return !m_closed; }
    // Waits up to `timeoutMs` for every worker thread that was asked to end;
    // true when none is left running.
    bool join(int timeoutMs);

protected:
    // Called on the user-interface thread when a worker starts; the returned
    // function runs on the worker thread and builds its receiver. It must
    // capture values only.
    virtual ReceiverFactory receiverFactory() = 0;
    // Called right after a worker has started, before the command that caused
    // the start is posted; may send() the worker's initial commands.
    virtual void onStarted() {}

private:
    friend class IsolatePort;
    struct Worker;

    void start();
    void startNextThread();
    void closeIsolate();
    void post(ReceivedCommandPtr command);
    void onAnswerFromWorker(const SentCommandPtr &command);
    void onWorkerEnded(quint64 generation);

    QString m_threadName;
    int m_joinTimeoutMs;
    bool m_closed = true;
    bool m_disposed = false;
    quint64 m_generation = 0;
    std::exception_ptr m_lastException;
    std::unique_ptr<QObject> m_context;   // receives the worker's messages on this thread
    std::shared_ptr<IsolatePort> m_port;  // the worker's way back, closed by dispose()
    std::vector<std::unique_ptr<Worker>> m_workers;
};

} // namespace vm
