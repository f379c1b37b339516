#include "utils/worker/isolate_controller.h"

#include "utils/worker/main_isolate.h"
#include "utils/zone/unhandled_error.h"

#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QThread>

namespace vm {

namespace {
Q_LOGGING_CATEGORY(lcController, "vellmora.shell.worker")
}

// One started worker: its thread and its isolate, both deleted here once the
// thread has ended.
struct IsolateController::Worker {
    quint64 generation = 0;
    bool started = false;
    std::unique_ptr<QThread> thread;
    std::unique_ptr<MainIsolate> isolate;
};

IsolateController::IsolateController(QString threadName, int joinTimeoutMs)
    : m_threadName(std::move(threadName)), m_joinTimeoutMs(joinTimeoutMs), m_context(std::make_unique<QObject>())
{
    m_port = std::make_shared<IsolatePort>(m_context.get(), this);
}

IsolateController::~IsolateController()
{
    dispose();
    if (!join(m_joinTimeoutMs)) {
        // Never terminated: a thread stuck in a command is left to finish on its
        // own, with its isolate; it can no longer reach this controller.
        for (auto &worker : m_workers) {
            qCWarning(lcController) << "worker thread" << m_threadName << "did not end in time";
            (void)worker->thread.release();
            (void)worker->isolate.release();
        }
    }
    m_workers.clear();
}

void IsolateController::send(ReceivedCommandPtr command)
{
    if (m_disposed)
        return;
    if (m_closed)
        start();
    post(std::move(command));
}

void IsolateController::post(ReceivedCommandPtr command)
{
    const bool exit = ReceivedCommandTester::isExit(command);
    MainIsolate *isolate = m_workers.back()->isolate.get();
    QMetaObject::invokeMethod(
        isolate, [isolate, command = std::move(command)]() mutable { isolate->enqueue(std::move(command)); },
        Qt::QueuedConnection);
    // The worker ends after this command; the next send starts a fresh one
    // rather than posting to a loop that has finished.
    if (exit)
        m_closed = true;
}

void IsolateController::start()
{
    auto worker = std::make_unique<Worker>();
    worker->generation = ++m_generation;
    worker->thread = std::make_unique<QThread>();
    worker->thread->setObjectName(m_threadName);
    worker->isolate = std::make_unique<MainIsolate>(m_port, receiverFactory());
    worker->isolate->moveToThread(worker->thread.get());

    const quint64 generation = worker->generation;
    QObject::connect(worker->thread.get(), &QThread::finished, m_context.get(),
                     [this, generation] { onWorkerEnded(generation); }, Qt::QueuedConnection);
    MainIsolate *isolate = worker->isolate.get();
    // Queued before any command, so the receiver exists when the first one runs.
    QMetaObject::invokeMethod(isolate, [isolate] { isolate->build(); }, Qt::QueuedConnection);
    m_workers.push_back(std::move(worker));
    m_closed = false;
    startNextThread();
    onStarted();
}

void IsolateController::startNextThread()
{
    // A worker starts only when the one before it has ended, so that two never
    // hold the receiver's resources (a serial port) at once and answers keep
    // their order. Commands posted meanwhile wait in the new thread's queue.
    if (m_workers.empty() || m_workers.front()->started || m_disposed)
        return;
    m_workers.front()->started = true;
    m_workers.front()->thread->start();
}

void IsolateController::closeIsolate()
{
    if (!m_closed)
        post(ReceivedCommandFactory::exit());
}

void IsolateController::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    m_port->close();
    closeIsolate();
}

void IsolateController::setException(std::exception_ptr exception, const QString &)
{
    m_lastException = std::move(exception);
}

void IsolateController::onAnswerFromWorker(const SentCommandPtr &command)
{
    if (m_disposed)
        return;
    try {
        const ReceivedCommandPtr reply = command->execOn(*this);
        if (ReceivedCommandTester::isNotEmpty(reply))
            send(reply);
    } catch (...) {
        reportUnhandledError(std::current_exception());
    }
}

void IsolateController::onWorkerEnded(quint64 generation)
{
    const auto it = std::find_if(m_workers.begin(), m_workers.end(),
                                 [generation](const auto &w) { return w->generation == generation; });
    if (it == m_workers.end())
        return;
    // finished() comes just before the thread's very end; this wait is short.
    (*it)->thread->wait();
    m_workers.erase(it);
    startNextThread();
    // Only the newest worker's end means no worker runs; an older one ending
    // late must not close a successor.
    if (generation == m_generation)
        m_closed = true;
}

bool IsolateController::join(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    for (auto it = m_workers.begin(); it != m_workers.end();) {
        // Only workers asked to end can be waited for; the current one runs on.
        const bool asked = (*it)->generation != m_generation || m_closed;
        if (asked && (*it)->thread->wait(deadline))
            it = m_workers.erase(it);
        else
            ++it;
    }
    return m_workers.empty();
}

} // namespace vm
