#pragma once

#include <QString>

#include <optional>

namespace vm {

// How the scale indicator is reached: 0 serial COM port, 1 TCP.
class ConnectionTypes final {
public:
    static const ConnectionTypes serial;
    static const ConnectionTypes tcp;

    // The value with that number; serial for any other number.
    static ConnectionTypes fromIndex(int index);
    int index() const { return m_index; }
    // Translation key of the value's label: "wConnectionType_0" / "wConnectionType_1".
    QString labelKey() const;
    bool operator==(const ConnectionTypes &) const = default;

private:
    constexpr explicit ConnectionTypes(int index) : m_index(index) {}
    int m_index;
};

// Line speeds of the serial port, by position.
enum class BaudRate { cbr2400, cbr4800, cbr9600, cbr19200, cbr38400, cbr57600 };

int bitsPerSecond(BaudRate rate);
// The rate for a speed in bits per second (as the settings store it); none for other speeds.
std::optional<BaudRate> baudRateFromBits(int bitsPerSecond);
// "BaudRate.cbr9600"
QString toString(BaudRate rate);

} // namespace vm
