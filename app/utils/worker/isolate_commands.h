#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>
#include <memory>
#include <stdexcept>

namespace vm {

class IsolateController;
class ReceivedCommand;
class SentCommand;

using ReceivedCommandPtr = std::shared_ptr<ReceivedCommand>;
using SentCommandPtr = std::shared_ptr<SentCommand>;

// The worker-side object that received commands act on. It is built on the
// worker thread and disposed there when the worker ends.
class IsolateReceiver {
public:
    virtual ~IsolateReceiver() = default;
    // Called on the worker thread when the command loop has ended.
    virtual void dispose() {}
    // The exception the controller receives for a programming fault (a
    // std::logic_error) met by a command; by default an IsolateFailure. A
    // receiver overrides it to report faults in its own exception type.
    virtual std::exception_ptr faultException(const QString &message, const QString &stackTrace);
};

// A programming fault met on the worker, as the controller receives it by default.
class IsolateFailure final : public std::runtime_error {
public:
    IsolateFailure(const QString &message, QString stackTrace)
        : std::runtime_error(message.toStdString()), m_stackTrace(std::move(stackTrace))
    {
    }
    const QString &stackTrace() const { return m_stackTrace; }

private:
    QString m_stackTrace;
};

// A command that travels to the worker and runs there against the receiver.
// Its answer travels back; an empty answer (or none) sends nothing.
// A command is handed over whole: the sender keeps no reference to it, so it
// must hold values only, never pointers into either side.
class ReceivedCommand {
public:
    virtual ~ReceivedCommand() = default;
    virtual QCoro::Task<SentCommandPtr> execOn(IsolateReceiver &receiver) = 0;
};

// A command that travels back and runs on the controller's thread.
// Its answer, when not empty, is sent to the worker.
class SentCommand {
public:
    virtual ~SentCommand() = default;
    virtual ReceivedCommandPtr execOn(IsolateController &controller) = 0;
};

// Base for a user's received command that acts on its receiver type R.
template <class R>
class ReceivedCommandFor : public ReceivedCommand {
public:
    QCoro::Task<SentCommandPtr> execOn(IsolateReceiver &receiver) final
    {
        auto *typed = dynamic_cast<R *>(&receiver);
        if (!typed)
            throw std::logic_error("command sent to a worker of another kind");
        return exec(*typed);
    }

protected:
    virtual QCoro::Task<SentCommandPtr> exec(R &receiver) = 0;
};

// Base for a user's sent command that acts on its controller type C.
template <class C>
class SentCommandFor : public SentCommand {
public:
    ReceivedCommandPtr execOn(IsolateController &controller) final
    {
        auto *typed = dynamic_cast<C *>(&controller);
        if (!typed)
            throw std::logic_error("answer delivered to a controller of another kind");
        return exec(*typed);
    }

protected:
    virtual ReceivedCommandPtr exec(C &controller) = 0;
};

class EmptyReceivedCommand final : public ReceivedCommand {
public:
    QCoro::Task<SentCommandPtr> execOn(IsolateReceiver &receiver) override;
};

// Ends the worker's command loop once it has been handled.
class ExitReceivedCommand final : public ReceivedCommand {
public:
    QCoro::Task<SentCommandPtr> execOn(IsolateReceiver &receiver) override;
};

class EmptySentCommand final : public SentCommand {
public:
    ReceivedCommandPtr execOn(IsolateController &controller) override;
};

// A failure on the worker; becomes the controller's last exception.
class ExceptionSentCommand final : public SentCommand {
public:
    ExceptionSentCommand(std::exception_ptr exception, QString stackTrace)
        : m_exception(std::move(exception)), m_stackTrace(std::move(stackTrace))
    {
    }
    ReceivedCommandPtr execOn(IsolateController &controller) override;

    const std::exception_ptr &exception() const { return m_exception; }
    const QString &stackTrace() const { return m_stackTrace; }

private:
    std::exception_ptr m_exception;
    QString m_stackTrace;
};

struct ReceivedCommandFactory {
    static ReceivedCommandPtr empty();
    static ReceivedCommandPtr exit();
};

struct SentCommandFactory {
    static SentCommandPtr empty();
    static SentCommandPtr exceptionOrError(std::exception_ptr failure, const QString &stackTrace);
};

// A null command counts as empty.
struct ReceivedCommandTester {
    static bool isEmpty(const ReceivedCommandPtr &command);
    static bool isNotEmpty(const ReceivedCommandPtr &command) { return !isEmpty(command); }
    static bool isExit(const ReceivedCommandPtr &command);
};

struct SentCommandTester {
    static bool isEmpty(const SentCommandPtr &command);
    static bool isNotEmpty(const SentCommandPtr &command) { return !isEmpty(command); }
};

} // namespace vm
