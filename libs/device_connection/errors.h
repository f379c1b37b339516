#pragma once

#include "utils/exceptions.h"

#include <QString>

#include <exception>
#include <stdexcept>

namespace vm {

// Failures of the scale line come in two kinds, and the weighing worker treats
// them differently:
//  - the exception kind (DeviceException and its subclasses: DConnectionError,
//    WindowsError, SocketException; and the shared FormatException of a number
//    that cannot be read) is an ordinary outcome of talking to a device and
//    reaches the user as it is;
//  - the error kind (DeviceError: a missing value that must be there, an index
//    or type out of range, a bad argument) is a fault of the configuration or of
//    the code and is wrapped by the worker as a failure.
class DeviceException : public std::exception {
public:
    const QString &message() const { return m_message; }
    // The text shown in the byte log and on the settings page.
    QString toText() const { return QString::fromUtf8(m_what); }
    const char *what() const noexcept override { return m_what.constData(); }

protected:
    // The text is fixed when the failure is made: the worker thread hands
    // failures to the user-interface thread, and both may read it.
    DeviceException(QString message, const QString &text) : m_message(std::move(message)), m_what(text.toUtf8()) {}

private:
    QString m_message;
    QByteArray m_what;
};

// The device layer's own failures: "DConnectionError: " + message.
class DConnectionError final : public DeviceException {
public:
    explicit DConnectionError(QString message);
};

// A serial port failure with the system's error code beside the message:
// "WindowsError: (GetLastError: N) " + message.
class WindowsError final : public DeviceException {
public:
    WindowsError(QString message, int lastError);
    int windowsLastError() const { return m_lastError; }

private:
    int m_lastError;
};

// A TCP connection that could not be made: "SocketException: " + message.
class SocketException final : public DeviceException {
public:
    explicit SocketException(QString message);
};

// A frame read whole whose weight lies beyond what the scale can weigh (a
// frame garbled on the line, an indicator sending nonsense): refused, so that
// no document takes it. Its text is the reason the weighing form shows.
class WeightOutOfRange final : public DeviceException {
public:
    explicit WeightOutOfRange(double weight);
    double weight() const { return m_weight; }

private:
    double m_weight;
};

// The error kind. `kind` names the check that failed.
class DeviceError final : public std::logic_error {
public:
    enum class Kind { nullCheck, range, argument, type, state };
    DeviceError(Kind kind, const QString &message);
    Kind kind() const { return m_kind; }
    QString toText() const;

private:
    Kind m_kind;
};

// The text of any failure the device layer may raise, as the byte log shows it.
QString failureText(const std::exception &e);
QString failureText(const std::exception_ptr &e);
// True for the exception kind (see DeviceException), false for the error kind.
bool isExceptionKind(const std::exception_ptr &e);

// Message texts of DConnectionError shared by protocols and controller.
namespace device_messages {
QString adrRequired();
QString mainAdrRequired();
QString responseTimeMustBePositive();
} // namespace device_messages

} // namespace vm
