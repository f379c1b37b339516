/*
 * Exercises a worker thread that is driven by commands. A command sent to the controller runs as a
 * coroutine on the worker's receiver, and its answer runs on the controller, where it may return a
 * further command for the worker. The helper classes make this visible: Echo answers with Echoed,
 * which stores its value in the controller, and Tally counts receivers across threads. Answers
 * arrive through the event loop, so the tests wait with qWaitFor; a plain blocking wait would not
 * let them in.
 */
#include "utils/worker/isolate_controller.h"
#include "utils/zone/unhandled_error.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>

#include <atomic>
#include <chrono>

namespace vm {
namespace {

// Declared ahead because Echoed names the controller as its target, while the controller itself is
// defined after the commands.
class TestController;

// A custom fault type, as a user's receiver reports programming faults.
class TestFault final : public std::runtime_error {
public:
    explicit TestFault(const QString &m) : std::runtime_error(m.toStdString()) {}
};

// Counts its own life on the worker; the counters are the test's only window into it.
struct Tally {
    // Atomic because the worker counts while the test thread reads.
    std::atomic<int> built{0};
    std::atomic<int> disposed{0};
    std::atomic<int> destroyed{0};
};

class TestReceiver final : public IsolateReceiver {
public:
    explicit TestReceiver(std::shared_ptr<Tally> tally) : m_tally(std::move(tally)) { ++m_tally->built; }
    ~TestReceiver() override { ++m_tally->destroyed; }
    void dispose() override { ++m_tally->disposed; }
    // Turns a programming fault into the test's own type. The prefix shows that a fault passed
    // through here, as an ordinary exception comes back with its text unchanged.
    std::exception_ptr faultException(const QString &message, const QString &) override
    {
        return std::make_exception_ptr(TestFault(QStringLiteral("fault: ") + message));
    }

private:
    // Shared, because the receiver's destructor still counts and may run after the controller is
    // gone.
    std::shared_ptr<Tally> m_tally;
};

// Back to the controller: the value and the thread the command ran on.
class Echoed final : public SentCommandFor<TestController> {
public:
    Echoed(int value, QString thread, ReceivedCommandPtr then = {})
        : m_value(value), m_thread(std::move(thread)), m_then(std::move(then))
    {
    }
    // Defined below TestController, since it uses members of that class.
    ReceivedCommandPtr exec(TestController &c) override;

private:
    int m_value;
    QString m_thread;
    ReceivedCommandPtr m_then;
};

// Answers its value, after a wait on the worker's own event loop when asked to.
class Echo final : public ReceivedCommandFor<TestReceiver> {
public:
    explicit Echo(int value, int delayMs = 0, ReceivedCommandPtr then = {})
        : m_value(value), m_delayMs(delayMs), m_then(std::move(then))
    {
    }
    QCoro::Task<SentCommandPtr> exec(TestReceiver &) override
    {
        if (m_delayMs > 0)
            co_await QCoro::sleepFor(std::chrono::milliseconds(m_delayMs));
        // The thread's name is taken after the wait, so it also shows that the coroutine resumed
        // on the worker.
        co_return std::make_shared<Echoed>(m_value, QThread::currentThread()->objectName(), m_then);
    }

private:
    int m_value;
    int m_delayMs;
    ReceivedCommandPtr m_then;
};

enum class Throws { Exception, Fault, Other };

class Throw final : public ReceivedCommandFor<TestReceiver> {
public:
    explicit Throw(Throws kind) : m_kind(kind) {}
    QCoro::Task<SentCommandPtr> exec(TestReceiver &) override
    {
        // Three ways to fail: a runtime_error stands for an expected failure, an out_of_range for
        // a programming fault, and an int for something that is no std::exception at all.
        switch (m_kind) {
        case Throws::Exception:
            throw std::runtime_error("port closed");
        case Throws::Fault:
            throw std::out_of_range("index 9");
        case Throws::Other:
            throw 42;
        }
        // Makes exec a coroutine even though each kind throws first. The exception therefore ends
        // up in the task and is not thrown at the caller of exec.
        co_return SentCommandFactory::empty();
    }

private:
    Throws m_kind;
};

// A command for a different receiver type: a programming fault.
class OtherReceiver final : public IsolateReceiver {};
class Misrouted final : public ReceivedCommandFor<OtherReceiver> {
    QCoro::Task<SentCommandPtr> exec(OtherReceiver &) override { co_return SentCommandFactory::empty(); }
};

class TestController final : public IsolateController {
public:
    explicit TestController(bool announce = false, int joinTimeoutMs = 3000)
        : IsolateController(QStringLiteral("testWorker"), joinTimeoutMs), m_announce(announce)
    {
    }

    // Filled by Echoed::exec on the controller's side, hence without a lock.
    std::vector<int> values;
    std::vector<QString> threads;
    int starts = 0;
    std::shared_ptr<Tally> tally = std::make_shared<Tally>();
    // The receiver of the first this many workers cannot be made (its port is busy).
    std::shared_ptr<std::atomic<int>> failingBuilds = std::make_shared<std::atomic<int>>(0);

    // Runs the event loop while waiting, which is what delivers the answers. Gives false after 3
    // seconds.
    bool waitForValues(std::size_t n) { return QTest::qWaitFor([&] { return values.size() >= n; }, 3000); }

protected:
    ReceiverFactory receiverFactory() override
    {
        // Copies the two shared pointers and not the controller, because the receiver is made on
        // the worker and must not reach into an object of another thread.
        return [tally = tally, failing = failingBuilds]() -> std::unique_ptr<IsolateReceiver> {
            // fetch_sub gives the value before the subtraction. Set to 1, the first build sees 1
            // and throws, the second sees 0 and succeeds; after that the counter is negative and
            // builds go on succeeding.
            if (failing->fetch_sub(1) > 0)
                throw std::runtime_error("port busy");
            return std::make_unique<TestReceiver>(tally);
        };
    }
    void onStarted() override
    {
        ++starts;
        // Sent from within the start, so this -1 goes ahead of the command that caused the worker
        // to start.
        if (m_announce)
            send(std::make_shared<Echo>(-1));
    }

private:
    bool m_announce;
};

ReceivedCommandPtr Echoed::exec(TestController &c)
{
    c.values.push_back(m_value);
    c.threads.push_back(m_thread);
    // The follow-up command, if there is one, goes back to the worker; null means that nothing
    // follows.
    return m_then;
}

// Gives the text of the exception if it is an E or derived from it, and a fixed marker otherwise.
// The pointer must not be null, as std::rethrow_exception requires a stored exception; callers
// first wait until there is one.
template <class E>
QString textOf(const std::exception_ptr &p)
{
    try {
        std::rethrow_exception(p);
    } catch (const E &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("<other type>");
    }
}

// The first command waits 40 ms and the second not at all. If the worker took up a command while
// another was suspended, 2 would arrive before 1.
TEST(Worker, commandsRunInOrderOnOneStartedWorker)
{
    TestController c;
    EXPECT_FALSE(c.isRunning());
    c.send(std::make_shared<Echo>(1, 40));
    c.send(std::make_shared<Echo>(2));
    c.send(std::make_shared<Echo>(3, 5));
    c.send(std::make_shared<Echo>(4));
    ASSERT_TRUE(c.waitForValues(4));
    EXPECT_EQ(c.values, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(c.starts, 1);
    EXPECT_TRUE(c.isRunning());
    EXPECT_EQ(c.tally->built, 1);
    for (const QString &t : c.threads)
        EXPECT_EQ(t, QStringLiteral("testWorker"));
}

TEST(Worker, failuresComeBackAsExceptionsAndTheWorkerRunsOn)
{
    TestController c;
    c.send(std::make_shared<Throw>(Throws::Exception));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(c.lastException()); }, 3000));
    EXPECT_EQ(textOf<std::runtime_error>(c.lastException()), QStringLiteral("port closed"));

    c.send(std::make_shared<Throw>(Throws::Fault));
    // The previous exception is still set, so waiting for any exception would succeed at once; the
    // text has to be compared. The same holds for the two waits below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return textOf<TestFault>(c.lastException()) == QStringLiteral("fault: index 9"); }, 3000));

    c.send(std::make_shared<Throw>(Throws::Other));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return textOf<std::runtime_error>(c.lastException()).contains(QStringLiteral("unknown")); }, 3000));

    c.send(std::make_shared<Misrouted>());
    ASSERT_TRUE(QTest::qWaitFor([&] { return textOf<TestFault>(c.lastException()).contains(QStringLiteral("another kind")); }, 3000));

    // The same worker must still answer after four failures, which the single start confirms.
    c.send(std::make_shared<Echo>(5));
    ASSERT_TRUE(c.waitForValues(1));
    EXPECT_EQ(c.values, std::vector<int>{5});
    EXPECT_EQ(c.starts, 1);
}

// The announcing controller sends -1 at each start, so the values show the restart: -1 and 1 from
// the first worker, -1 and 2 from the second.
TEST(Worker, nextSendAfterExitStartsAFreshWorkerWithItsInitialCommandsFirst)
{
    TestController c(true);
    c.send(std::make_shared<Echo>(1));
    c.send(ReceivedCommandFactory::exit());
    // Counts as stopped as soon as the exit is sent, even if the thread is still busy with earlier
    // commands. This is what makes the next send start a new worker.
    EXPECT_FALSE(c.isRunning());
    c.send(std::make_shared<Echo>(2));
    ASSERT_TRUE(c.waitForValues(4));
    EXPECT_EQ(c.values, (std::vector<int>{-1, 1, -1, 2}));
    EXPECT_EQ(c.starts, 2);
    // One of the two receivers is gone; the second worker is still running at this point.
    EXPECT_TRUE(QTest::qWaitFor([&] { return c.tally->disposed == 1 && c.tally->destroyed == 1; }, 3000));
    EXPECT_EQ(c.tally->built, 2);
}

TEST(Worker, workerWhoseReceiverCannotBeMadeEndsAndTheNextSendStartsAFreshOne)
{
    TestController c;
    *c.failingBuilds = 1;
    c.send(std::make_shared<Echo>(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(c.lastException()); }, 3000));
    EXPECT_EQ(textOf<std::runtime_error>(c.lastException()), QStringLiteral("port busy"));
    // Wait for the failed worker to be taken down, so that the next send starts a new one and is
    // not handed to the old.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !c.isRunning(); }, 3000));
    c.send(std::make_shared<Echo>(2));
    ASSERT_TRUE(c.waitForValues(1));
    // The command sent to the failed worker is lost and not repeated by the next one.
    EXPECT_EQ(c.values, std::vector<int>{2});
    // A start is counted even when the receiver could not be made, hence two starts but one
    // receiver built.
    EXPECT_EQ(c.starts, 2);
    EXPECT_EQ(c.tally->built, 1);
}

// Echo 1 carries Echo 2 through its answer: the controller stores 1 and returns the carried
// command, the worker runs it, and 2 comes back.
TEST(Worker, answerOfAnAnswerGoesBackToTheWorker)
{
    TestController c;
    c.send(std::make_shared<Echo>(1, 0, std::make_shared<Echo>(2)));
    ASSERT_TRUE(c.waitForValues(2));
    EXPECT_EQ(c.values, (std::vector<int>{1, 2}));
}

TEST(Worker, failingAnswerGoesToTheUnhandledErrorHandler)
{
    class Failing final : public SentCommandFor<TestController> {
        ReceivedCommandPtr exec(TestController &) override { throw std::runtime_error("answer broke"); }
    };
    class AskFailing final : public ReceivedCommandFor<TestReceiver> {
        QCoro::Task<SentCommandPtr> exec(TestReceiver &) override { co_return std::make_shared<Failing>(); }
    };
    QString seen;
    // The handler is global and refers to a local variable, so it must be taken out before the
    // test returns.
    setUnhandledErrorHandler([&](std::exception_ptr e, const QString &) { seen = textOf<std::runtime_error>(e); });
    TestController c;
    c.send(std::make_shared<AskFailing>());
    // Not an ASSERT: on a timeout the test has to go on to the line that removes the handler.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !seen.isEmpty(); }, 3000));
    EXPECT_EQ(seen, QStringLiteral("answer broke"));
    setUnhandledErrorHandler({});
}

TEST(Worker, disposeEndsTheWorkerAfterItsCommandsAndLeavesNoThread)
{
    auto c = std::make_unique<TestController>();
    // Kept separately, because the counters are read after the controller has been destroyed.
    std::shared_ptr<Tally> tally = c->tally;
    c->send(std::make_shared<Echo>(1, 30));
    c->dispose();
    EXPECT_FALSE(c->isRunning());
    // Once the join succeeds the thread has ended, so the counters can be compared without
    // waiting.
    EXPECT_TRUE(c->join(3000));
    EXPECT_EQ(tally->disposed, 1);
    EXPECT_EQ(tally->destroyed, 1);
    // Disposed: answers are no longer taken and sends are ignored.
    c->send(std::make_shared<Echo>(2));
    EXPECT_FALSE(c->isRunning());
    // Neither the answer to the command before dispose nor that of the one after it may arrive.
    EXPECT_TRUE(c->values.empty());
    c.reset();
    EXPECT_EQ(tally->built, 1);
}

TEST(Worker, destructionWaitsOnlyUpToItsLimitAndNeverKillsABusyWorker)
{
    // The limit of 50 ms is far below the 400 ms the command takes, so destruction is bound to
    // give up waiting.
    auto c = std::make_unique<TestController>(false, 50);
    std::shared_ptr<Tally> tally = c->tally;
    c->send(std::make_shared<Echo>(1, 400));
    // Wait until the receiver exists; otherwise the controller could be destroyed before the
    // worker has got going.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tally->built == 1; }, 3000));
    QElapsedTimer timer;
    timer.start();
    c.reset();
    // 300 lies between the two times: well above the limit of 50, and below the 400 that a wait
    // for the whole command would need.
    EXPECT_LT(timer.elapsed(), 300);
    EXPECT_EQ(tally->disposed, 0);
    // The worker finishes its command, then the exit, on its own.
    EXPECT_TRUE(QTest::qWaitFor([&] { return tally->disposed == 1 && tally->destroyed == 1; }, 3000));
}

// The join has no thread to wait for and must report success.
TEST(Worker, disposeWithoutWorkerStartsNothing)
{
    TestController c;
    c.dispose();
    EXPECT_TRUE(c.join(100));
    EXPECT_EQ(c.starts, 0);
    EXPECT_EQ(c.tally->built, 0);
}

TEST(WorkerCommands, testersAndFactories)
{
    EXPECT_TRUE(ReceivedCommandTester::isEmpty(ReceivedCommandFactory::empty()));
    // Null counts as empty, so a command may return nothing at all in place of the empty command.
    EXPECT_TRUE(ReceivedCommandTester::isEmpty(nullptr));
    EXPECT_FALSE(ReceivedCommandTester::isEmpty(ReceivedCommandFactory::exit()));
    EXPECT_TRUE(ReceivedCommandTester::isExit(ReceivedCommandFactory::exit()));
    EXPECT_FALSE(ReceivedCommandTester::isExit(ReceivedCommandFactory::empty()));
    EXPECT_TRUE(ReceivedCommandTester::isNotEmpty(std::make_shared<Echo>(1)));
    EXPECT_TRUE(SentCommandTester::isEmpty(SentCommandFactory::empty()));
    EXPECT_TRUE(SentCommandTester::isEmpty(nullptr));
    const SentCommandPtr failure =
        SentCommandFactory::exceptionOrError(std::make_exception_ptr(std::runtime_error("x")), QStringLiteral("trace"));
    EXPECT_TRUE(SentCommandTester::isNotEmpty(failure));
    // The cast is unchecked and relies on the factory making an ExceptionSentCommand for a
    // failure.
    EXPECT_EQ(static_cast<ExceptionSentCommand &>(*failure).stackTrace(), QStringLiteral("trace"));
}

} // namespace
} // namespace vm
