/*
 * Keeps one device controller in step with the weighing settings and reads weights through it.
 * setSettings() stores the settings and has applySettings() set up the log, the connection, the
 * protocol and its options, in that order; a failure is recorded and then rethrown. getWeight()
 * needs stored settings and, when the line is not ready, runs the same setup once more before
 * giving up. The byte logger is owned here and only lent to the device, so it is detached before
 * it is destroyed.
 */
#include "data/source/remote/periphery/weighing/weighing_controller.h"

#include "data/source/remote/periphery/weighing/weighing_exception.h"
#include "device_connection/connecter/connection_types.h"
#include "device_connection/connecter/serial_port_connecter.h"
#include "device_connection/connecter/tcp_connecter.h"
#include "device_connection/controller/weigher_device_controller.h"
#include "device_connection/errors.h"
#include "device_connection/options/options.h"
#include "device_connection/protocol/weigher_protocol.h"
#include "device_connection/serial_port/serial_port.h"
#include "utils/byte_logger.h"
#include "utils/clock.h"

#include <QLoggingCategory>

#include <stdexcept>

namespace vm {

Q_LOGGING_CATEGORY(lcWeighingWorker, "vellmora.weighing.worker")

WeighingWorkerEnvironment WeighingWorkerEnvironment::system()
{
    return {[] { return std::make_unique<SystemSerialPortCatalogue>(); }};
}

namespace {

// Keeps a message within one line of the byte log. The breaks are removed, not replaced, so
// "a\r\nb" becomes "ab".
QString oneLine(QString text)
{
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text;
}

QString boolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// A C++ failure carries no stack of its own: the log names where it was caught
// and, for a weighing failure, the trace it brought along.
QString stackText(const std::exception_ptr &failure, const char *where)
{
    // Rethrowing is the way to learn the type behind an exception_ptr, which must not be null
    // here. A weighing failure with an empty trace falls through to the place name, like other
    // types.
    try {
        std::rethrow_exception(failure);
    } catch (const WeighingException &e) {
        if (!e.stackTrace().isEmpty())
            return e.stackTrace();
    } catch (...) {
    }
    return QString::fromLatin1(where);
}

// Absent settings count as not mechanical, so a first setup with a mechanical platform still goes
// through the clearing in applySettings().
bool isMechanical(const std::optional<SettingsModel> &s)
{
    return s && s->weighing.platform == WeighingPlatform::mechanical;
}

} // namespace

// The device receives the timer factory by reference, so m_timers must be initialised before
// m_device; the order of declaration in the class decides that, not the order written here.
WeighingController::WeighingController(const WeighingWorkerEnvironment &environment)
    : m_ports(environment.makePortCatalogue()),
      m_timers(std::make_unique<QtTimerFactory>()),
      m_clock(std::make_unique<SystemClock>()),
      m_device(WeigherRDeviceController::fromType(*m_timers))
{
}

WeighingController::~WeighingController()
{
    // The device controller borrows the logger and the timer factory.
    m_device->stopReadTimer();
    m_device->setLogger(nullptr);
}

void WeighingController::log(const QString &text)
{
    if (m_logger)
        m_logger->writeMesage(text);
}

// Taken by value because getWeight() passes the stored settings themselves, which are moved out
// and overwritten below.
QCoro::Task<> WeighingController::setSettings(SettingsModel settings)
{
    std::optional<SettingsModel> previous = std::move(m_settings);
    // Stored before they are applied and kept after a failure, so that getWeight() can try the
    // same settings again.
    m_settings = std::move(settings);
    std::exception_ptr failure;
    try {
        co_await applySettings(previous);
    } catch (...) {
        failure = std::current_exception();
    }
    // Assigned on success too, so a null value means the latest attempt went through.
    m_settingsFailure = failure;
    if (failure) {
        // Every weight request retries a line that cannot be set up; the
        // application log hears of each failure once, the byte log of every attempt.
        const QString text = failureText(failure);
        if (text != m_reportedFailure) {
            qCWarning(lcWeighingWorker).noquote() << "Настройки весов не применены:" << text;
            m_reportedFailure = text;
        }
        log(QStringLiteral("setSettings:") + oneLine(text));
        log(QStringLiteral("setSettings(StackTrace):") + oneLine(stackText(failure, "WeighingController::setSettings")));
        std::rethrow_exception(failure);
    }
    // Recovery is announced only after a reported failure. Clearing the text lets the same failure
    // be reported again if it returns later.
    if (!m_reportedFailure.isEmpty()) {
        qCInfo(lcWeighingWorker).noquote() << "Настройки весов снова применены";
        m_reportedFailure.clear();
    }
}

// The earlier settings come as a parameter because m_settings already holds the new ones. The
// reference stays valid across suspensions, as setSettings() owns the object and awaits this call.
QCoro::Task<> WeighingController::applySettings(const std::optional<SettingsModel> &previous)
{
    // This refers into m_settings across the suspensions below, so another setSettings() must not
    // start before this one has finished.
    const SettingsModel &s = *m_settings;

    // A new path opens a new log; the old one is dropped without an end line.
    const QString &logPath = s.global.weighingLogPath;
    // An empty path leaves the present logger in use, and an unchanged path does not reopen the
    // file.
    if (!logPath.isEmpty() && (!m_logger || m_logger->file() != logPath)) {
        // Detached first, so the device keeps no pointer to a destroyed logger even if opening the
        // new one throws.
        m_device->setLogger(nullptr);
        m_logger.reset();
        m_logger = CByteLogger::openAndRottenRemove(logPath, std::chrono::days(s.global.maxLoggingAge),
                                                    s.global.maxLoggingFileWeight, *m_clock);
        m_device->setLogger(m_logger.get());
    }
    log(QStringLiteral("setSettings:"));

    if (s.weighing.platform == WeighingPlatform::mechanical) {
        // The line is dropped only on the change to mechanical; applying mechanical settings again
        // does nothing here.
        if (!isMechanical(previous)) {
            log(QString::fromUtf8("setSettings: Механическая платформа."));
            m_device->setConnecter(nullptr);
            m_device->setProtocol(nullptr);
        }
        co_return;
    }

    const QString &portPath = s.weighing.serialPortPath;
    // Connection types other than TCP take the serial branch.
    if (ConnectionTypes::fromIndex(s.weighing.connectionType) == ConnectionTypes::tcp) {
        m_device->setConnecter(std::make_shared<TCPConnecter>(s.weighing.netIP, s.weighing.netPort));
    } else {
        if (!m_ports->portIsValid(portPath)) {
            // Dropping the old line here keeps a port that is no longer
            // configured from answering the next reads as if it were; the
            // failure lines that follow say why, so the drop adds none.
            m_device->dropConnecter();
            throw WeighingException::portNotExists(portPath);
        }
        // A rate that has no matching enumerator falls back to 9600 and is not treated as an
        // error.
        const BaudRate rate = baudRateFromBits(s.weighing.serialPortBaudRate).value_or(BaudRate::cbr9600);
        m_device->setConnecter(std::make_shared<SerialPortConnecter>(rate, portPath));
    }

    co_await m_device->connecter()->init();
    // A line still closed after init() is only logged here and the setup goes on; getWeight()
    // tests it again before reading.
    log(QStringLiteral("setSettings: {\"patch\": ") + portPath + QStringLiteral(", \"_connecter!.isOpened\": ")
        + boolText(m_device->connecter()->isOpened()) + QLatin1Char('}'));

    const int protocolId = s.weighing.protocolId;
    // The connecter is new on each pass, but the protocol is replaced only when its id changes.
    if (!m_device->protocol() || m_device->protocol()->info().id != protocolId) {
        const WeigherRDeviceProtocol *protocol = WeigherRDeviceProtocol::fromId(protocolId);
        if (!protocol)
            throw std::out_of_range("Bad state: No element (protocol id " + std::to_string(protocolId) + ")");
        m_device->setProtocol(protocol);
    }

    m_device->setOptions(Options::parse(s.weighing.protocolOptions));
    // Sent last, once the connecter, the protocol and its options are all in place.
    co_await m_device->sendInitRequest();
}

// Has three outcomes: true with m_weight updated, false when the platform is mechanical or the
// line cannot be made ready, and an exception when a ready line gives no weight. In the last two
// m_weight keeps its previous value.
QCoro::Task<bool> WeighingController::getWeight()
{
    if (!m_settings)
        throw std::logic_error("Null check operator used on a null value (weighing settings)");
    if (m_settings->weighing.platform == WeighingPlatform::mechanical)
        co_return false;

    // A lambda because it is asked twice: the reconnection in between can change the connecter,
    // its state and the protocol.
    auto ready = [this] {
        return m_device->connecter() && m_device->connecter()->isOpened() && m_device->protocol();
    };
    if (!ready()) {
        log(QString::fromUtf8("getWeight: Не выполнены условия (попытка переподключения) : старт"));
        try {
            co_await setSettings(*m_settings);
        } catch (...) {
            // The failure is logged and not passed on, since setSettings() has already kept it in
            // m_settingsFailure. The second ready() test decides what happens next.
            log(QString::fromUtf8("getWeight: Не выполнены условия (попытка переподключения) : ")
                + oneLine(failureText(std::current_exception())));
        }
    }

    if (!ready()) {
        RDeviceConnecter *c = m_device->connecter();
        log(QString::fromUtf8("getWeight: Не выполнены условия: {\"_connecter != null\": ") + boolText(c)
            + QStringLiteral("}, \"_connecter!.isOpened\": ") + (c ? boolText(c->isOpened()) : QStringLiteral("null"))
            + QStringLiteral("}, \"_protocol != null\": ") + boolText(m_device->protocol()) + QLatin1Char('}'));
        co_return false;
    }

    if (m_device->protocol()->info().subType == DevSubTypes::requestAnswer) {
        co_await m_device->refreshWeight();
    } else {
        co_await m_device->requestWeight();
        // On this branch failures are also looked up in the device after the request, and rethrown
        // so the caller sees them; a stored exception takes precedence over a stored error.
        if (std::exception_ptr e = m_device->lastException())
            std::rethrow_exception(e);
        if (std::exception_ptr e = m_device->lastError())
            std::rethrow_exception(e);
    }
    // The test is for presence, not for the number, so an empty scale reading 0.0 is a successful
    // read.
    if (const std::optional<double> w = m_device->lastWeight()) {
        m_weight = *w;
        co_return true;
    }
    log(QString::fromUtf8("getWeight: ошибка получения ответа"));
    throw WeighingException(WeighingExceptionType::noResponse, QString(), QStringLiteral("WeighingController::getWeight"));
}

// The read timer stops before the connecter is disposed of, so no timed read meets a closing line.
// The logger is detached before its own disposal, and log() writes nothing from then on.
void WeighingController::dispose()
{
    m_device->stopReadTimer();
    if (RDeviceConnecter *c = m_device->connecter())
        c->dispose();
    m_device->setLogger(nullptr);
    if (m_logger) {
        m_logger->dispose();
        m_logger.reset();
    }
}

// Gives a plain message the weighing exception type; readWeight() uses it for logic errors, which
// carry no trace and pass an empty one.
std::exception_ptr WeighingController::faultException(const QString &message, const QString &stackTrace)
{
    return std::make_exception_ptr(WeighingException(WeighingExceptionType::failure, message, stackTrace));
}

} // namespace vm
