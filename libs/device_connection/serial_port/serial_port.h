#pragma once

#include "device_connection/connecter/connection_types.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>

namespace vm {

// One COM port as the device set describes it.
struct PortInfo {
    QString portName;
    QString friendlyName;
    QString hardwareID;
    QString manufactureName;
    // "Port Name: COM3, FriendlyName: ..., hardwareID: ..., manufactureName: ..."
    QString toString() const;
    bool operator==(const PortInfo &) const = default;
};

// Where the names of the machine's serial ports come from. The real one asks
// the system; tests list pseudo-terminals in its place.
class SerialPortCatalogue {
public:
    virtual ~SerialPortCatalogue() = default;
    // Port names; empty when there are none or they cannot be listed.
    virtual QStringList availablePorts() const = 0;
    virtual QList<PortInfo> getPortsWithFullMessages() const = 0;

    // True when availablePorts() holds the name exactly (letter case counts);
    // an empty name is never valid.
    bool portIsValid(const QString &portName) const;
    // The friendly name of the first port of that name; "" when none.
    QString getDescription(const QString &portName) const;
};

// The system's serial ports.
class SystemSerialPortCatalogue final : public SerialPortCatalogue {
public:
    QStringList availablePorts() const override;
    QList<PortInfo> getPortsWithFullMessages() const override;
};

// One serial line: 8 data bits, no parity, one stop bit, no flow control.
// Every failure is a WindowsError whose code is the system's error number in
// the Windows numbering ("WindowsError: (GetLastError: 2) \\.\COM9is not available").
class SerialPort {
public:
    virtual ~SerialPort() = default;

    // The port of that name at that rate, closed.
    static std::unique_ptr<SerialPort> create(BaudRate rate, const QString &portName);

    // Opens the port and applies the line settings, every time. Throws WindowsError:
    // "Port has been opened", "<device path>is not available", "Open port failed,
    // error is N" or "SetCommState error" (the port is closed again then).
    virtual void open() = 0;
    // The bytes waiting in the input queue; empty when closed. Never waits.
    virtual QByteArray read(int ignored = 0) = 0;
    // False when closed or given nothing; otherwise true once every byte has
    // left the port's buffer, false (and nothing left queued) when that takes
    // longer than the line needs plus a margin.
    virtual QCoro::Task<bool> write(QByteArray bytes) = 0;
    // Closes the port; WindowsError when no opening was ever tried.
    virtual void dispose() = 0;
    virtual bool isOpened() const = 0;
    virtual QString portName() const = 0;

    int baudRate() const { return m_baudRate; }
    int byteSize() const { return 8; }

    // The path the system opens for a port name: "\\.\COM3" on Windows, the
    // name itself when it is a path, else "/dev/" + name.
    static QString devicePath(const QString &portName);

protected:
    explicit SerialPort(int baudRate) : m_baudRate(baudRate) {}

private:
    int m_baudRate;
};

} // namespace vm
