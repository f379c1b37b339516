#pragma once

#include <QString>

namespace vm {

// State of the scale line and of the RFID reader as shown to the user.
enum class ConnectionStatus { connected, error };

inline int indexOf(ConnectionStatus s) { return static_cast<int>(s); }
// "ConnectionStatus.connected"
QString toString(ConnectionStatus s);

} // namespace vm
