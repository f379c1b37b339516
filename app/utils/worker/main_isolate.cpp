/*
 * Runs the worker's side of the exchange: queued calls build the receiver and add commands, a
 * coroutine executes them one at a time, and answers leave through the port. build() must come
 * before the first enqueue(), since commands run against the receiver it makes. An exit command or
 * a failed build ends in finish(), after which later commands are dropped.
 */
#include "utils/worker/main_isolate.h"

#include "utils/worker/isolate_controller.h"

#include <QLoggingCategory>
#include <QMutexLocker>
#include <QThread>

namespace vm {

namespace {
Q_LOGGING_CATEGORY(lcIsolate, "vellmora.shell.worker")
}

void IsolatePort::deliver(SentCommandPtr command)
{
    // Held until the call is posted, so once close() has returned, no further answer can be
    // queued.
    QMutexLocker lock(&m_mutex);
    if (m_closed)
        return;
    // The lambda runs on the controller's thread, only while its context lives.
    IsolateController *controller = m_controller;
    QMetaObject::invokeMethod(
        m_context, [controller, command = std::move(command)] { controller->onAnswerFromWorker(command); },
        Qt::QueuedConnection);
}

void IsolatePort::close()
{
    QMutexLocker lock(&m_mutex);
    m_closed = true;
}

MainIsolate::MainIsolate(std::shared_ptr<IsolatePort> port, std::function<std::unique_ptr<IsolateReceiver>()> factory)
    : m_port(std::move(port)), m_factory(std::move(factory))
{
}

MainIsolate::~MainIsolate() = default;

void MainIsolate::build()
{
    try {
        m_receiver = m_factory();
        if (!m_receiver)
            throw std::logic_error("the worker's receiver factory gave nothing");
    } catch (...) {
        m_port->deliver(failureAnswer(std::current_exception()));
        finish();
    }
}

void MainIsolate::enqueue(ReceivedCommandPtr command)
{
    if (m_ended)
        return;
    m_queue.push_back(std::move(command));
    // While a command is suspended in co_await, m_looping stays true: if A waits and B arrives, B
    // only joins the queue and runs after A.
    if (!m_looping)
        commandLoop();   // runs until it waits; its frame lives until the queue is drained
}

QCoro::Task<> MainIsolate::commandLoop()
{
    m_looping = true;
    while (!m_queue.empty() && !m_ended) {
        // Moved into the coroutine's frame, which keeps the command alive while its own coroutine
        // is suspended.
        const ReceivedCommandPtr command = std::move(m_queue.front());
        m_queue.pop_front();
        SentCommandPtr answer;
        try {
            if (!command)
                throw std::logic_error("an empty command was sent to the worker");
            answer = co_await command->execOn(*m_receiver);
        } catch (...) {
            answer = failureAnswer(std::current_exception());
        }
        if (SentCommandTester::isNotEmpty(answer))
            m_port->deliver(std::move(answer));
        if (ReceivedCommandTester::isExit(command)) {
            finish();
            break;
        }
    }
    m_looping = false;
}

SentCommandPtr MainIsolate::failureAnswer(std::exception_ptr failure)
{
    std::exception_ptr reported;
    try {
        // Rethrown only to sort it by type. std::logic_error must be caught before its base
        // std::exception; a std::invalid_argument, for example, goes to faultException. The
        // receiver is null when the factory failed.
        std::rethrow_exception(failure);
    } catch (const std::logic_error &fault) {
        const QString text = QString::fromUtf8(fault.what());
        reported = m_receiver ? m_receiver->faultException(text, QString())
                              : std::make_exception_ptr(IsolateFailure(text, QString()));
    } catch (const std::exception &) {
        reported = failure;
    } catch (...) {
        reported = std::make_exception_ptr(std::runtime_error("unknown failure on the worker thread"));
    }
    return SentCommandFactory::exceptionOrError(reported, QString());
}

void MainIsolate::finish()
{
    // Set before the receiver goes, so that enqueue() turns away commands still arriving. The
    // receiver is disposed and destroyed before the thread's event loop is told to quit.
    m_ended = true;
    m_queue.clear();
    dispose();
    m_receiver.reset();
    QThread::currentThread()->quit();
}

void MainIsolate::dispose()
{
    if (!m_receiver)
        return;
    try {
        m_receiver->dispose();
    } catch (const std::exception &e) {
        qCWarning(lcIsolate) << "the worker's receiver failed to dispose:" << e.what();
    }
}

} // namespace vm
