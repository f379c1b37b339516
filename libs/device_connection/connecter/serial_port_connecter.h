#pragma once

#include "device_connection/connecter/r_device_connecter.h"
#include "device_connection/serial_port/serial_port.h"

#include <memory>

namespace vm {

// The line over a serial port: every operation goes to the port.
class SerialPortConnecter final : public RDeviceConnecter {
public:
    explicit SerialPortConnecter(std::unique_ptr<SerialPort> serialPort);
    SerialPortConnecter(BaudRate rate, const QString &portName);
    ~SerialPortConnecter() override;

    QCoro::Task<void> init() override;
    QByteArray read(int ignored = 0) override;
    QCoro::Task<bool> write(QByteArray bytes) override;
    void dispose() override;
    bool isOpened() const override;
    // {"connecter": "SerialPortConnecter": {"portName": "COM3", "baudRate": 9600, "byteSize": 8}}
    QString toString() const override;

    SerialPort &serialPort() { return *m_port; }

private:
    std::unique_ptr<SerialPort> m_port;
};

} // namespace vm
