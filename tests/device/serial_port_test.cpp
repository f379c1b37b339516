/*
 * Runs the serial port, its connecter and the port catalogue against a pseudo-terminal whose far
 * end is a simulated indicator. Bytes go through the system's terminal layer, so the tests can
 * compare what one side sent with what the other received and ask the terminal for its actual
 * rate. Writes and received input depend on the event loop, which is why many checks wait with
 * qWaitFor. The remaining tests cover exact failure texts, name matching and the conversions of
 * connection types and rates.
 */
#include "device_connection/connecter/serial_port_connecter.h"
#include "device_connection/errors.h"
#include "device_connection/serial_port/serial_port.h"
#include "indicator/coro_outcome.h"
#include "indicator/fixed_port_catalogue.h"
#include "indicator/simulated_indicator.h"
#include "temp_dir.h"

#include <QRegularExpression>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

namespace vm {
namespace {

// Opens a new pseudo-terminal for each test; if that fails, the fatal assertion in SetUp keeps the
// test body from running.
class SerialPortTest : public test::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        ASSERT_TRUE(indicator.openPty());
    }
    // Everything the port hands over within `ms`.
    static QByteArray collect(SerialPort &port, qsizetype expected, int ms = 2000)
    {
        // Each read empties what has arrived so far, so the pieces are joined here. On a timeout
        // the partial bytes are returned and the caller's comparison fails. With nothing expected,
        // the condition holds at its first check, after exactly one read.
        QByteArray all;
        (void)QTest::qWaitFor([&] {
            all += port.read();
            return all.size() >= expected;
        }, ms);
        return all;
    }
    // Turns a WindowsError into its text so that whole messages can be compared. Any other
    // exception passes through and fails the test.
    static QString failure(auto call)
    {
        try {
            call();
        } catch (const WindowsError &e) {
            return e.toText();
        }
        return QStringLiteral("no failure");
    }

    test::SimulatedIndicator indicator{test::IndicatorSetup{}};
};

TEST_F(SerialPortTest, readsOnlyWhatIsWaitingAndWritesWholeRows)
{
    auto port = SerialPort::create(BaudRate::cbr9600, indicator.ptyPath());
    // Reading a port that is not open gives empty bytes, not an exception.
    EXPECT_TRUE(port->read().isEmpty());   // closed
    port->open();
    ASSERT_TRUE(port->isOpened());
    EXPECT_TRUE(port->read().isEmpty());   // nothing waiting: empty at once

    auto written = test::start(port->write(QByteArray("\xFF\x01\xC3\xFF\xFF", 5)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return written->done; }, 2000));
    EXPECT_EQ(written->value, true);
    // A finished write does not mean that the far end has already taken the bytes, so their
    // arrival is awaited separately.
    ASSERT_TRUE(QTest::qWaitFor([&] { return indicator.received().size() == 5; }, 2000));
    EXPECT_EQ(indicator.received(), QByteArray("\xFF\x01\xC3\xFF\xFF", 5));

    auto empty = test::start(port->write(QByteArray()));
    // Checked without running the event loop: an empty row is turned down within the call itself.
    EXPECT_EQ(empty->value, false);
    port->dispose();
    EXPECT_FALSE(port->isOpened());
    auto closed = test::start(port->write(QByteArray("x")));
    // After dispose() a write reports false and does not throw.
    EXPECT_EQ(closed->value, false);
}

TEST_F(SerialPortTest, largeInputIsReturnedWholeByOneRead)
{
    auto port = SerialPort::create(BaudRate::cbr57600, indicator.ptyPath());
    port->open();
    QByteArray big;
    // The values run from 0 to 250 and start over. As 251 is not a power of two, a lost block of
    // 256 bytes would shift the pattern by 5 and show in the comparison. The range also holds
    // zero, line ends and control characters, which a terminal in text mode could alter.
    for (int i = 0; i < 3000; ++i)
        big += char(i % 251);
    indicator.sendRaw(big);
    ASSERT_EQ(indicator.sent(), big);
    // The whole input waits on the line (no events run meanwhile, so the port
    // cannot take part of it); one pass of the event loop lets the port take
    // in what the line holds, and one read hands it all over.
    QDeadlineTimer deadline(2000);
    while (indicator.ptyUnreadBytes() < big.size() && !deadline.hasExpired())
        QThread::yieldCurrentThread();
    // Tells a slow line from a faulty port: if the input never arrived in full, the test stops
    // here.
    ASSERT_EQ(indicator.ptyUnreadBytes(), big.size());
    QCoreApplication::processEvents();
    const QByteArray first = port->read();
    EXPECT_EQ(first.size(), big.size());
    // With everything in the first read, collect() is asked for 0 bytes and reads once more, so
    // surplus bytes would break the equality.
    EXPECT_EQ(first + collect(*port, big.size() - first.size(), 500), big);
    EXPECT_TRUE(port->read().isEmpty());
}

// The same terminal is opened at 2400 and then at 38400; the second value can only come from the
// second opening, as the terminal was last seen at 2400.
TEST_F(SerialPortTest, lineSettingsAreAppliedOnEveryOpen)
{
    auto slow = SerialPort::create(BaudRate::cbr2400, indicator.ptyPath());
    slow->open();
    EXPECT_EQ(indicator.ptyBaudRate(), 2400);
    slow->dispose();
    auto fast = SerialPort::create(BaudRate::cbr38400, indicator.ptyPath());
    fast->open();
    EXPECT_EQ(indicator.ptyBaudRate(), 38400);
    EXPECT_EQ(fast->baudRate(), 38400);
    EXPECT_EQ(fast->byteSize(), 8);
}

// Pins the failure texts, and with them which calls are allowed in which state: opening twice
// fails, and so does disposing a port that was never opened, while disposing after a failed
// opening is accepted.
TEST_F(SerialPortTest, openFailuresCarryTheirTexts)
{
    const QString missing = path(QStringLiteral("ttyMissing"));
    auto absent = SerialPort::create(BaudRate::cbr9600, missing);
    EXPECT_EQ(failure([&] { absent->open(); }),
              QStringLiteral("WindowsError: (GetLastError: 2) ") + missing + QStringLiteral("is not available"));
    EXPECT_FALSE(absent->isOpened());
    EXPECT_EQ(failure([&] { absent->dispose(); }), QStringLiteral("no failure"));   // replaceable after a failed opening

    auto port = SerialPort::create(BaudRate::cbr9600, indicator.ptyPath());
    port->open();
    EXPECT_EQ(failure([&] { port->open(); }), QStringLiteral("WindowsError: (GetLastError: 0) Port has been opened"));
    // The refused second opening leaves the first one in force.
    EXPECT_TRUE(port->isOpened());

    auto never = SerialPort::create(BaudRate::cbr9600, indicator.ptyPath());
    // Only the start is compared, which leaves the rest of the message free.
    EXPECT_TRUE(failure([&] { never->dispose(); }).startsWith(QStringLiteral("WindowsError: (GetLastError: 6)")));

    // The file exists, so the refusal must come from a later step than the one for a missing path.
    const QString notATerminal = path(QStringLiteral("plain.txt"));
    QFile file(notATerminal);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    auto plain = SerialPort::create(BaudRate::cbr9600, notATerminal);
    const QString text = failure([&] { plain->open(); });
    // Not a terminal: refused with the system's code on both sides of the text.
    const QRegularExpression form(QStringLiteral("^WindowsError: \\(GetLastError: (\\d+)\\) Open port failed, error is (\\d+)$"));
    const auto match = form.match(text);
    ASSERT_TRUE(match.hasMatch()) << text.toStdString();
    // The code depends on the system, so the test only demands that both places show the same one.
    EXPECT_EQ(match.captured(1), match.captured(2));
    EXPECT_FALSE(plain->isOpened());
}

TEST_F(SerialPortTest, connecterPassesThroughAndDescribesItself)
{
    SerialPortConnecter connecter(BaudRate::cbr19200, indicator.ptyPath());
    EXPECT_EQ(connecter.toString(), QStringLiteral("{\"connecter\": \"SerialPortConnecter\": {\"portName\": \"")
                                        + indicator.ptyPath() + QStringLiteral("\", \"baudRate\": 19200, \"byteSize\": 8}}"));
    auto init = test::startVoid(connecter.init());
    // No event loop runs between start and check, so init() has to finish within the call.
    ASSERT_TRUE(init->done);
    EXPECT_FALSE(init->failure);
    EXPECT_TRUE(connecter.isOpened());
    connecter.dispose();
    EXPECT_FALSE(connecter.isOpened());
}

// Validity and descriptions come from separate data: the names given to the constructor decide
// whether a port is valid, while the infos supply its description.
TEST(SerialPortCatalogue, namesAreMatchedExactly)
{
    test::FixedPortCatalogue catalogue({QStringLiteral("COM3"), QStringLiteral("/dev/pts/4")});
    catalogue.infos = {PortInfo{QStringLiteral("COM3"), QStringLiteral("USB Serial (COM3)"), QStringLiteral("FTDIBUS"),
                                QStringLiteral("FTDI")}};
    EXPECT_TRUE(catalogue.portIsValid(QStringLiteral("COM3")));
    // Case matters: com3 is not COM3.
    EXPECT_FALSE(catalogue.portIsValid(QStringLiteral("com3")));
    EXPECT_FALSE(catalogue.portIsValid(QString()));
    EXPECT_EQ(catalogue.getDescription(QStringLiteral("COM3")), QStringLiteral("USB Serial (COM3)"));
    // An unknown port gives an empty description, not a failure.
    EXPECT_EQ(catalogue.getDescription(QStringLiteral("COM4")), QString());
    EXPECT_EQ(catalogue.infos[0].toString(),
              QStringLiteral("Port Name: COM3, FriendlyName: USB Serial (COM3), hardwareID: FTDIBUS, manufactureName: FTDI"));

    const test::FixedPortCatalogue none;
    EXPECT_TRUE(none.availablePorts().isEmpty());
    EXPECT_FALSE(none.portIsValid(QString()));
    // The system's list never holds an empty name.
    EXPECT_FALSE(SystemSerialPortCatalogue().availablePorts().contains(QString()));
    EXPECT_FALSE(SystemSerialPortCatalogue().portIsValid(QString()));
}

TEST(ConnectionTypes, valuesAndRates)
{
    EXPECT_EQ(ConnectionTypes::fromIndex(1), ConnectionTypes::tcp);
    EXPECT_EQ(ConnectionTypes::fromIndex(0), ConnectionTypes::serial);
    // Every index tried other than 1 falls back to serial, including values out of range such as 2
    // and -1.
    EXPECT_EQ(ConnectionTypes::fromIndex(2), ConnectionTypes::serial);
    EXPECT_EQ(ConnectionTypes::fromIndex(-1), ConnectionTypes::serial);
    EXPECT_EQ(ConnectionTypes::tcp.labelKey(), QStringLiteral("wConnectionType_1"));
    // In the order of the enum's values, so the loop can check both directions: value 3 gives
    // 19200, and 19200 gives value 3.
    const int bits[] = {2400, 4800, 9600, 19200, 38400, 57600};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(bitsPerSecond(BaudRate(i)), bits[i]);
        EXPECT_EQ(baudRateFromBits(bits[i]), BaudRate(i));
    }
    // A rate outside the table gives none; it is not rounded to the nearest known one.
    EXPECT_EQ(baudRateFromBits(115200), std::nullopt);
    EXPECT_EQ(toString(BaudRate::cbr9600), QStringLiteral("BaudRate.cbr9600"));
}

} // namespace
} // namespace vm
