#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

namespace vm {

// The device controller's line to the weight indicator, serial or TCP. It
// only moves bytes: it opens, writes rows, hands over whatever has arrived
// since the last read, and closes. Used on one thread (the weighing worker's);
// two connecters are equal only when they are the same object.
class RDeviceConnecter {
public:
    virtual ~RDeviceConnecter() = default;

    // Completes when the line is open; throws (WindowsError, SocketException) when it cannot be opened.
    virtual QCoro::Task<void> init() = 0;
    // Everything received since the previous read, possibly nothing. Never waits.
    virtual QByteArray read(int ignored = 0) = 0;
    // True once every byte has been handed to the line; false when it could not be.
    virtual QCoro::Task<bool> write(QByteArray bytes) = 0;
    // Closes the line.
    virtual void dispose() = 0;
    virtual bool isOpened() const = 0;
    // The text the byte log shows for this connecter.
    virtual QString toString() const = 0;
};

} // namespace vm
