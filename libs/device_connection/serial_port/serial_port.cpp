/*
 * Lists serial ports and builds their device paths. The base catalogue answers validity and
 * description queries from lists its subclass supplies, and the system catalogue fills these from
 * QSerialPortInfo. Nothing is cached, so each call asks the system again.
 */
#include "device_connection/serial_port/serial_port.h"

#include <QSerialPortInfo>

namespace vm {

QString PortInfo::toString() const
{
    return QStringLiteral("Port Name: ") + portName + QStringLiteral(", FriendlyName: ") + friendlyName
        + QStringLiteral(", hardwareID: ") + hardwareID + QStringLiteral(", manufactureName: ") + manufactureName;
}

bool SerialPortCatalogue::portIsValid(const QString &portName) const
{
    return !portName.isEmpty() && availablePorts().contains(portName, Qt::CaseSensitive);
}

QString SerialPortCatalogue::getDescription(const QString &portName) const
{
    for (const PortInfo &info : getPortsWithFullMessages())
        if (info.portName == portName)
            return info.friendlyName;
    return QString();
}

QStringList SystemSerialPortCatalogue::availablePorts() const
{
    QStringList names;
    // Entries without a name are skipped here, though getPortsWithFullMessages still includes
    // them.
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        if (!info.portName().isEmpty())
            names.append(info.portName());
    return names;
}

QList<PortInfo> SystemSerialPortCatalogue::getPortsWithFullMessages() const
{
    QList<PortInfo> out;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        QString hardwareId;
        // With either identifier absent the hardware id stays empty. Padding to four hex digits
        // turns 0x403 and 0x6001 into "VID_0403&PID_6001".
        if (info.hasVendorIdentifier() && info.hasProductIdentifier())
            hardwareId = QStringLiteral("VID_%1&PID_%2")
                             .arg(info.vendorIdentifier(), 4, 16, QLatin1Char('0'))
                             .arg(info.productIdentifier(), 4, 16, QLatin1Char('0'))
                             .toUpper();
        out.append(PortInfo{info.portName(), info.description(), hardwareId, info.manufacturer()});
    }
    return out;
}

QString SerialPort::devicePath(const QString &portName)
{
#ifdef Q_OS_WIN
    // Windows needs this device prefix to open COM10 and above; lower numbers accept it too.
    return QStringLiteral("\\\\.\\") + portName;
#else
    return portName.contains(u'/') ? portName : QStringLiteral("/dev/") + portName;
#endif
}

} // namespace vm
