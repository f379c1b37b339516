/*
 * Runs the exchange with a weight indicator: request rows go out through the connecter, and the
 * bytes that come back are searched for a frame and parsed into the last weight. For
 * request/answer protocols refreshWeight() drives this by sending, sleeping for the response time
 * and calling onRead(). For stream protocols the read timer calls onRead() on its ticks. Both
 * routes consume the connecter's buffer and share m_lastWeight. Waits inside a request share a
 * single timer and a single coroutine handle, so request cycles must not overlap.
 */
#include "device_connection/controller/weigher_device_controller.h"

#include "device_connection/errors.h"
#include "device_connection/protocol/frame_text.h"
#include "utils/byte_logger.h"
#include "utils/clock.h"
#include "utils/weight_range.h"

namespace vm {
namespace {
using std::chrono::duration_cast;
using std::chrono::milliseconds;

constexpr milliseconds kPeriodWithoutOptions(1000);
constexpr milliseconds kInitAnswerWait(100);
constexpr int kAttempts = 3;

QString maskText(const DataMask &mask)
{
    QStringList parts;
    for (const auto &b : mask)
        parts.append(b ? b->toHexString() : QStringLiteral("null"));
    return u'[' + parts.join(QStringLiteral(", ")) + u']';
}
} // namespace

// Suspends a request cycle on the controller's own one-shot timer, so that
// tests can drive the response time with fake timers. One wait at a time:
// the worker runs its commands one after another.
struct WeigherRDeviceController::Sleep {
    WeigherRDeviceController &owner;
    milliseconds duration;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        // Checked before the handle is stored: overwriting it would lose the first waiter, whose
        // coroutine would then never resume.
        if (owner.m_sleeping)
            throw DeviceError(DeviceError::Kind::state, QStringLiteral("a request is already waiting for its answer"));
        owner.m_sleeping = handle;
        owner.m_sleepTimer->start(int(duration.count()));
    }
    void await_resume() const noexcept {}
};

WeigherRDeviceController::WeigherRDeviceController(TimerFactory &timers) : m_timers(timers)
{
    m_readTimer = m_timers.create(true, [this] { onReadTimer(); });
    // The handle is taken out before resuming, because the resumed coroutine may run straight into
    // its next sleep, as the attempts in requestWeight() do, and must find the slot free.
    m_sleepTimer = m_timers.create(true, [this] {
        if (auto handle = std::exchange(m_sleeping, {}))
            handle.resume();
    });
}

WeigherRDeviceController::~WeigherRDeviceController()
{
    // Both timer callbacks capture this, so neither may fire once the controller is gone.
    stopReadTimer();
    m_sleepTimer->stop();
}

std::unique_ptr<WeigherRDeviceController> WeigherRDeviceController::fromType(TimerFactory &timers)
{
    auto controller = std::make_unique<WeigherRDeviceController>(timers);
    // The constructor leaves the read timer idle; this starts the chain of ticks, each of which
    // arms the next.
    controller->m_readTimer->start(0);
    return controller;
}

void WeigherRDeviceController::stopReadTimer()
{
    // Stopping the timer is not enough when this is called from within a tick, since the tick
    // would arm it again at its end; the flag prevents that.
    m_readTimerStopped = true;
    m_readTimer->stop();
}

WeigherRDeviceController::Sleep WeigherRDeviceController::sleep(milliseconds duration) { return Sleep{*this, duration}; }

void WeigherRDeviceController::logMessage(const QString &text)
{
    if (m_logger)
        m_logger->writeMesage(text);
}

void WeigherRDeviceController::setConnecter(std::shared_ptr<RDeviceConnecter> connecter)
{
    logMessage(QStringLiteral("setConnecter: ") + (connecter ? connecter->toString() : QStringLiteral("null")));
    if (m_connecter) {
        // Setting the same object again must not close the line in use, so it returns before
        // dispose() and keeps the last weight.
        if (connecter && connecter == m_connecter)
            return;
        m_connecter->dispose();
    }
    m_connecter = std::move(connecter);
    if (m_options)
        m_lastWeight.reset();
}

void WeigherRDeviceController::dropConnecter()
{
    if (m_connecter)
        std::exchange(m_connecter, nullptr)->dispose();
    if (m_options)
        m_lastWeight.reset();
}

void WeigherRDeviceController::setProtocol(const WeigherRDeviceProtocol *protocol)
{
    logMessage(QStringLiteral("setProtocol: ") + (protocol ? protocol->toString() : QStringLiteral("null")));
    m_protocol = protocol;
    if (m_options)
        m_lastWeight.reset();
}

void WeigherRDeviceController::setLogger(ByteLogger *logger) { m_logger = logger; }

void WeigherRDeviceController::setOptions(Options options)
{
    // Only the first options clear the weight; later ones replace the settings and leave it in
    // place.
    if (!m_options)
        m_lastWeight.reset();
    m_options = std::move(options);
}

const Options &WeigherRDeviceController::requireOptions() const
{
    if (!m_options)
        throw DeviceError(DeviceError::Kind::nullCheck, QString());
    return *m_options;
}

bool WeigherRDeviceController::isRequestAnswer() const
{
    return m_protocol && m_protocol->info().subType == DevSubTypes::requestAnswer;
}

QCoro::Task<bool> WeigherRDeviceController::writeToConnecter(QByteArray bytes)
{
    const std::shared_ptr<RDeviceConnecter> connecter = m_connecter;   // kept alive across the write
    if (!connecter)
        co_return false;
    // Logged before the write, so the log shows the row even when sending fails.
    if (m_logger)
        m_logger->writeTo(bytes);
    co_return co_await connecter->write(std::move(bytes));
}

QCoro::Task<bool> WeigherRDeviceController::sendInitRequest()
{
    if (!m_protocol)
        co_return false;
    // Held locally because m_protocol may be replaced while the write is awaited, and the answer
    // belongs to the protocol that made the row.
    const WeigherRDeviceProtocol *protocol = m_protocol;
    const auto row = protocol->initRequestRow(requireOptions());
    if (!row)
        co_return false;
    const bool written = co_await writeToConnecter(*row);
    if (protocol->hasInitAnswer()) {
        // The answer is read and thrown away so that the next weight read does not find it in
        // front of its frame. The connecter is tested again because it may have been dropped
        // during the wait.
        co_await sleep(kInitAnswerWait);
        if (m_connecter)
            (void)m_connecter->read(0);
    }
    co_return written;
}

QCoro::Task<bool> WeigherRDeviceController::requestWeight()
{
    if (!m_protocol)
        co_return true;
    const auto row = m_protocol->weightRequestRow(requireOptions());
    if (!row)
        co_return true;
    try {
        // An empty or too short answer leads to the next attempt, while an exception from onRead()
        // ends the loop at once. With a response time of 200 ms, a silent indicator costs three
        // waits, about 600 ms plus the writes.
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            co_await writeToConnecter(*row);
            std::optional<double> weight;
            if (isRequestAnswer()) {
                // The cast cuts off fractions, so anything under one whole millisecond becomes 0
                // and is refused.
                const milliseconds wait = duration_cast<milliseconds>(requireOptions().responseTime);
                if (wait < milliseconds(1))
                    throw DConnectionError(device_messages::responseTimeMustBePositive());
                co_await sleep(wait);
                weight = onRead();
            }
            if (weight)
                break;
        }
    } catch (const std::exception &e) {
        logMessage(QString::fromUtf8("getWeight: ошибка при запросе веса: ") + failureText(e));
        throw;
    }
    co_return true;
}

QCoro::Task<bool> WeigherRDeviceController::refreshWeight()
{
    if (!m_options)
        co_return false;
    // Cleared first, so that a failed request does not leave an older weight looking current.
    m_lastWeight.reset();
    co_return co_await requestWeight();
}

std::optional<double> WeigherRDeviceController::onRead()
{
    const Options &options = requireOptions();
    const WeigherRDeviceProtocol *protocol = m_protocol;
    const DataMask mask = protocol ? protocol->weightDataMask(options).value_or(DataMask()) : DataMask();
    const QByteArray bytes = m_connecter ? m_connecter->read(0) : QByteArray();
    const bool requestAnswer = isRequestAnswer();

    if (bytes.isEmpty()) {
        if (requestAnswer)
            logMessage(QString::fromUtf8("Прочитано 0 байт!"));
        m_lastWeight.reset();
        return std::nullopt;
    }

    qsizetype position = -1;
    std::optional<QString> description;
    // The frame start comes from the protocol's mask or, when that is empty, from the protocol's
    // own search. Without a protocol it is 0, and the read then ends as a parse failure because
    // nothing can parse the bytes.
    if (!mask.isEmpty()) {
        position = frame::lastFindMask(bytes, mask);
    } else if (protocol) {
        const MaskSearch found = protocol->indexOfCustomDataMask(options, true, bytes);
        position = found.position;
        description = found.description;
    } else {
        position = 0;
    }
    // Exactly -1 means no frame was found and is an error. A position below -1, or fewer than two
    // bytes from the frame start on, only means no weight this time: 10 bytes with the frame at 9
    // leave one byte and give none.
    if (position == -1) {
        throw DConnectionError(QString::fromUtf8("Ошибка поиска маски: Mask: ") + description.value_or(maskText(mask))
                               + QStringLiteral(", Response: [") + bytesToHex(bytes, u", ") + u']');
    }
    if (position < -1 || bytes.size() - position < 2) {
        m_lastWeight.reset();
        return std::nullopt;
    }
    if (requestAnswer && m_logger)
        m_logger->writeRe(bytes);

    const QByteArray frameBytes = bytes.mid(position);
    m_lastWeight = protocol ? protocol->parseWeight(frameBytes, options) : std::nullopt;
    if (m_lastWeight && !isWeightInRange(*m_lastWeight)) {
        // The value is copied into the exception before the reset, so the message can still name
        // it while no refused weight stays stored.
        const WeightOutOfRange refused(*m_lastWeight);
        m_lastWeight.reset();
        logMessage(QStringLiteral("onRead: ") + refused.toText() + QStringLiteral(" [") + bytesToHex(frameBytes) + u']');
        throw refused;
    }
    if (m_lastWeight)
        return m_lastWeight;
    logMessage(QString::fromUtf8("onReadTimer: Сбой парсинга: [") + bytesToHex(frameBytes) + u']');
    throw DConnectionError(QString::fromUtf8("Сбой парсинга: [") + bytesToHex(frameBytes, u", ") + u']');
}

void WeigherRDeviceController::onReadTimer()
{
    try {
        // Limited to stream protocols, because a read here would take the bytes a waiting request
        // expects. A tick that reads nothing still clears the stored failures.
        if (m_options && m_connecter && m_protocol && m_protocol->info().subType == DevSubTypes::stream)
            (void)onRead();
        m_lastError = nullptr;
        m_lastException = nullptr;
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        // At most one of the two pointers is set after a tick, so a new failure replaces one of
        // the other kind.
        if (isExceptionKind(failure)) {
            m_lastException = failure;
            m_lastError = nullptr;
        } else {
            m_lastError = failure;
            m_lastException = nullptr;
        }
        // The failure goes no further: a line sending garbage fails every
        // tick, and the next weight request reports it.
    }
    if (m_readTimerStopped)
        return;
    // Counted from the end of the tick, so ticks never overlap.
    const milliseconds period = m_options ? duration_cast<milliseconds>(m_options->readTimerTime) : kPeriodWithoutOptions;
    // The period is looked up on each tick, so changed options apply from the next arming; a
    // negative one counts as 0.
    m_readTimer->start(int(qMax<qint64>(period.count(), 0)));
}

} // namespace vm
