#pragma once

#include "utils/worker/isolate_commands.h"

#include <QMutex>
#include <QObject>

#include <deque>
#include <functional>
#include <memory>

namespace vm {

class IsolateController;

// The controller's receiving end as the worker sees it: posts answers to the
// controller's thread until the controller closes it.
class IsolatePort final {
public:
    IsolatePort(QObject *context, IsolateController *controller) : m_context(context), m_controller(controller) {}

    void deliver(SentCommandPtr command);
    void close();

private:
    QMutex m_mutex;
    QObject *m_context;
    IsolateController *m_controller;
    bool m_closed = false;
};

// The worker side: lives on the worker thread, builds the receiver there and
// runs the received commands strictly one after another.
class MainIsolate final : public QObject {
public:
    MainIsolate(std::shared_ptr<IsolatePort> port, std::function<std::unique_ptr<IsolateReceiver>()> factory);
    ~MainIsolate() override;

    // Worker thread: builds the receiver; a failure is reported and ends the worker.
    void build();
    // Worker thread: queues a command and runs the loop when it is idle.
    void enqueue(ReceivedCommandPtr command);
    void dispose();

private:
    QCoro::Task<> commandLoop();
    SentCommandPtr failureAnswer(std::exception_ptr failure);
    void finish();

    std::shared_ptr<IsolatePort> m_port;
    std::function<std::unique_ptr<IsolateReceiver>()> m_factory;
    std::unique_ptr<IsolateReceiver> m_receiver;
    std::deque<ReceivedCommandPtr> m_queue;
    bool m_looping = false;
    bool m_ended = false;
};

} // namespace vm
