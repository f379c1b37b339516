/*
 * Supplies the built-in commands, the factories that make them and the testers that recognise them
 * by their dynamic type. The worker's loop and the controller use the testers to decide whether an
 * answer is worth sending across. A worker failure travels as a command too, and running it stores
 * the exception in the controller.
 */
#include "utils/worker/isolate_commands.h"

#include "utils/worker/isolate_controller.h"

namespace vm {

std::exception_ptr IsolateReceiver::faultException(const QString &message, const QString &stackTrace)
{
    return std::make_exception_ptr(IsolateFailure(message, stackTrace));
}

QCoro::Task<SentCommandPtr> EmptyReceivedCommand::execOn(IsolateReceiver &)
{
    co_return SentCommandFactory::empty();
}

QCoro::Task<SentCommandPtr> ExitReceivedCommand::execOn(IsolateReceiver &)
{
    // Nothing happens here: the worker's loop recognises the type through isExit and finishes
    // afterwards.
    co_return SentCommandFactory::empty();
}

ReceivedCommandPtr EmptySentCommand::execOn(IsolateController &)
{
    return ReceivedCommandFactory::empty();
}

ReceivedCommandPtr ExceptionSentCommand::execOn(IsolateController &controller)
{
    controller.setException(m_exception, m_stackTrace);
    return ReceivedCommandFactory::empty();
}

ReceivedCommandPtr ReceivedCommandFactory::empty()
{
    return std::make_shared<EmptyReceivedCommand>();
}

ReceivedCommandPtr ReceivedCommandFactory::exit()
{
    return std::make_shared<ExitReceivedCommand>();
}

SentCommandPtr SentCommandFactory::empty()
{
    return std::make_shared<EmptySentCommand>();
}

SentCommandPtr SentCommandFactory::exceptionOrError(std::exception_ptr failure, const QString &stackTrace)
{
    return std::make_shared<ExceptionSentCommand>(std::move(failure), stackTrace);
}

bool ReceivedCommandTester::isEmpty(const ReceivedCommandPtr &command)
{
    // The null test comes first because a cast of null yields null, which would otherwise read as
    // not empty.
    return !command || dynamic_cast<const EmptyReceivedCommand *>(command.get()) != nullptr;
}

bool ReceivedCommandTester::isExit(const ReceivedCommandPtr &command)
{
    return dynamic_cast<const ExitReceivedCommand *>(command.get()) != nullptr;
}

bool SentCommandTester::isEmpty(const SentCommandPtr &command)
{
    return !command || dynamic_cast<const EmptySentCommand *>(command.get()) != nullptr;
}

} // namespace vm
