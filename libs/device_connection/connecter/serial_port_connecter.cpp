/*
 * Fits a serial port to the connecter interface by passing each operation to the SerialPort it
 * owns.
 */
#include "device_connection/connecter/serial_port_connecter.h"

namespace vm {

SerialPortConnecter::SerialPortConnecter(std::unique_ptr<SerialPort> serialPort) : m_port(std::move(serialPort)) {}

SerialPortConnecter::SerialPortConnecter(BaudRate rate, const QString &portName)
    : m_port(SerialPort::create(rate, portName))
{
}

SerialPortConnecter::~SerialPortConnecter() = default;

QCoro::Task<void> SerialPortConnecter::init()
{
    // A port that is already open is left alone, so init() may be repeated. As this is a
    // coroutine, an exception from open() is kept in the task and reaches the caller when it
    // awaits.
    if (!m_port->isOpened())
        m_port->open();
    co_return;
}

QByteArray SerialPortConnecter::read(int ignored) { return m_port->read(ignored); }

QCoro::Task<bool> SerialPortConnecter::write(QByteArray bytes) { return m_port->write(std::move(bytes)); }

void SerialPortConnecter::dispose() { m_port->dispose(); }

bool SerialPortConnecter::isOpened() const { return m_port->isOpened(); }

QString SerialPortConnecter::toString() const
{
    return QStringLiteral("{\"connecter\": \"SerialPortConnecter\": {\"portName\": \"") + m_port->portName()
        + QStringLiteral("\", \"baudRate\": ") + QString::number(m_port->baudRate())
        + QStringLiteral(", \"byteSize\": ") + QString::number(m_port->byteSize()) + QStringLiteral("}}");
}

} // namespace vm
