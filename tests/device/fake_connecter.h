#pragma once

#include "device_connection/connecter/r_device_connecter.h"

#include <QByteArray>
#include <QList>

#include <functional>

namespace vm::test {

// A line that the test fills by hand. Controls:
//   feed(bytes)       bytes that the next read hands over
//   onWrite           called with each row written (e.g. to feed an answer)
//   writes            every row written
//   writeResult       what write() reports
//   disposeCount, readCount
class FakeConnecter final : public RDeviceConnecter {
public:
    void feed(const QByteArray &b) { inbox += b; }
    std::function<void(const QByteArray &)> onWrite;
    QList<QByteArray> writes;
    bool writeResult = true;
    int disposeCount = 0;
    int readCount = 0;
    QByteArray inbox;

    QCoro::Task<void> init() override { co_return; }
    QByteArray read(int) override
    {
        ++readCount;
        return std::exchange(inbox, QByteArray());
    }
    QCoro::Task<bool> write(QByteArray b) override
    {
        writes.append(b);
        if (onWrite)
            onWrite(b);
        co_return writeResult;
    }
    void dispose() override { ++disposeCount; }
    bool isOpened() const override { return true; }
    QString toString() const override { return QStringLiteral("fake"); }
};

} // namespace vm::test
