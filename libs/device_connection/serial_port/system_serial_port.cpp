// The serial line on QSerialPort, with the failure texts and codes of the
// Windows layer the rest of the system knows.
#include "device_connection/errors.h"
#include "device_connection/serial_port/serial_port.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QSerialPort>

#include <qcoro/qcoroiodevice.h>

#include <chrono>

namespace vm {
namespace {

Q_LOGGING_CATEGORY(lcSerial, "vellmora.device.serial")

// Windows error numbers for the port's failures, as GetLastError gives them.
struct ErrorCode {
    QSerialPort::SerialPortError error;
    int code;
};
constexpr ErrorCode kErrorCodes[] = {
    {QSerialPort::NoError, 0},
    {QSerialPort::DeviceNotFoundError, 2},          // ERROR_FILE_NOT_FOUND
    {QSerialPort::PermissionError, 5},              // ERROR_ACCESS_DENIED (also a busy port)
    {QSerialPort::OpenError, 5},
    {QSerialPort::NotOpenError, 6},                 // ERROR_INVALID_HANDLE
    {QSerialPort::UnsupportedOperationError, 50},   // ERROR_NOT_SUPPORTED
    {QSerialPort::WriteError, 1117},                // ERROR_IO_DEVICE
    {QSerialPort::ReadError, 1117},
    {QSerialPort::ResourceError, 1167},             // ERROR_DEVICE_NOT_CONNECTED
    {QSerialPort::TimeoutError, 1460},              // ERROR_TIMEOUT
    {QSerialPort::UnknownError, 31},                // ERROR_GEN_FAILURE
};

int windowsCode(QSerialPort::SerialPortError error)
{
    for (const ErrorCode &e : kErrorCodes)
        if (e.error == error)
            return e.code;
    return 31;
}

class SystemSerialPort final : public SerialPort {
public:
    SystemSerialPort(int baudRate, QString portName) : SerialPort(baudRate), m_name(std::move(portName)) {}
    ~SystemSerialPort() override
    {
        if (m_port)
            m_port->close();
    }

    void open() override
    {
        if (isOpened())
            throw WindowsError(QStringLiteral("Port has been opened"), 0);
        m_lost.reset();
        m_salvaged.clear();
        m_openAttempted = true;
        // A fresh port object per opening: the line settings are applied every
        // time, and nothing of an earlier failed opening stays behind.
        m_port = std::make_unique<QSerialPort>();
        m_port->setPortName(devicePath(m_name));
        if (!m_port->open(QIODevice::ReadWrite)) {
            const auto error = m_port->error();
            const int code = windowsCode(error);
            // No record here: the failure is thrown, and the worker reports it
            // once however often it tries the port again.
            m_port.reset();
            if (error == QSerialPort::DeviceNotFoundError)
                throw WindowsError(devicePath(m_name) + QStringLiteral("is not available"), code);
            throw WindowsError(QStringLiteral("Open port failed, error is ") + QString::number(code), code);
        }
        const bool applied = m_port->setBaudRate(baudRate()) && m_port->setDataBits(QSerialPort::Data8)
            && m_port->setParity(QSerialPort::NoParity) && m_port->setStopBits(QSerialPort::OneStop)
            && m_port->setFlowControl(QSerialPort::NoFlowControl);
        if (!applied) {
            const int code = windowsCode(m_port->error());
            // Left open, the port would stay busy for the next attempt.
            closePort();
            throw WindowsError(QStringLiteral("SetCommState error"), code);
        }
        m_port->clear(QSerialPort::AllDirections);
        watchForLoss();
    }

    QByteArray read(int) override
    {
        if (m_lost && m_salvaged.isEmpty()) {
            // Reported once; the port is closed by now, so the worker reconnects.
            const WindowsError failure = std::move(*m_lost);
            m_lost.reset();
            throw failure;
        }
        if (!isOpened())
            return std::exchange(m_salvaged, QByteArray());
        return std::exchange(m_salvaged, QByteArray()) + m_port->readAll();
    }

    QCoro::Task<bool> write(QByteArray bytes) override
    {
        if (!isOpened() || bytes.isEmpty())
            co_return false;
        QPointer<QSerialPort> port(m_port.get());
        if (port->write(bytes) != bytes.size()) {
            const WindowsError failure(port->errorString(), windowsCode(port->error()));
            port->clear(QSerialPort::Output);
            throw failure;
        }
        // Ten bits a byte at the line's rate, plus room for a busy system.
        using namespace std::chrono;
        const auto deadline = steady_clock::now() + milliseconds(500 + bytes.size() * 10'000 / qMax(baudRate(), 1));
        while (port && port->isOpen() && port->bytesToWrite() > 0) {
            const auto left = duration_cast<milliseconds>(deadline - steady_clock::now());
            if (left <= milliseconds(0))
                break;
            co_await qCoro(port.data()).waitForBytesWritten(left);
        }
        if (!port || !port->isOpen())
            co_return false;
        if (port->bytesToWrite() > 0) {
            // A line that does not take bytes stays that way for every request:
            // reported once, until a write drains again.
            if (!std::exchange(m_drainReported, true))
                qCInfo(lcSerial) << "write did not drain" << m_name << port->bytesToWrite();
            port->clear(QSerialPort::Output);
            co_return false;
        }
        m_drainReported = false;
        co_return true;
    }

    void dispose() override
    {
        // Only a port that was never opened has nothing to close; one whose
        // opening failed or that was lost since is simply left closed, so that
        // the worker can always replace it.
        if (!m_openAttempted)
            throw WindowsError(QStringLiteral("Null check operator used on a null value"), 6);
        if (m_port)
            closePort();
    }

    bool isOpened() const override { return m_port && m_port->isOpen(); }
    QString portName() const override { return m_name; }

private:
    // A device that goes away (a pulled adapter, a hung-up terminal) makes the
    // port report read errors over and over; it is closed at once and the
    // failure kept for the next read. The bytes that did arrive are kept too.
    void watchForLoss()
    {
        QSerialPort *port = m_port.get();
        QObject::connect(port, &QSerialPort::errorOccurred, port, [this, port, alive = std::weak_ptr<bool>(m_alive)](
                                                                      QSerialPort::SerialPortError error) {
            if (error != QSerialPort::ReadError && error != QSerialPort::ResourceError)
                return;
            QObject::disconnect(port, &QSerialPort::errorOccurred, nullptr, nullptr);
            QMetaObject::invokeMethod(port, [this, port, alive, error] {
                if (alive.expired() || m_port.get() != port || !port->isOpen())
                    return;
                qCInfo(lcSerial) << "device lost" << m_name << port->errorString();
                m_lost = WindowsError(port->errorString(), windowsCode(error));
                m_salvaged = port->readAll();
                closePort();
            }, Qt::QueuedConnection);
        });
    }

    // A write may still be waiting on the port object, so it goes with the
    // event loop rather than at once.
    void closePort()
    {
        m_port->close();
        m_port.release()->deleteLater();
    }

    QString m_name;
    std::unique_ptr<QSerialPort> m_port;
    bool m_openAttempted = false;
    bool m_drainReported = false;
    std::optional<WindowsError> m_lost;
    QByteArray m_salvaged;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace

std::unique_ptr<SerialPort> SerialPort::create(BaudRate rate, const QString &portName)
{
    return std::make_unique<SystemSerialPort>(bitsPerSecond(rate), portName);
}

} // namespace vm
