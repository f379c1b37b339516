/*
 * Fixes the wording of device failures and sorts caught failures into the two kinds. Each
 * constructor builds its full text once and passes it to its base, so later readers on either
 * thread only read stored bytes. The functions that take an exception_ptr rethrow it locally,
 * because that is how its type can be learnt.
 */
#include "device_connection/errors.h"

#include "utils/weight_range.h"

namespace vm {

DConnectionError::DConnectionError(QString message)
    : DeviceException(message, QStringLiteral("DConnectionError: ") + message)
{
}

WindowsError::WindowsError(QString message, int lastError)
    : DeviceException(message, QStringLiteral("WindowsError: (GetLastError: ") + QString::number(lastError)
                                   + QStringLiteral(") ") + message)
    , m_lastError(lastError)
{
}

SocketException::SocketException(QString message)
    : DeviceException(message, QStringLiteral("SocketException: ") + message)
{
}

// The message and the text are the same here, with no class name in front, so the form shows the
// bare reason.
WeightOutOfRange::WeightOutOfRange(double weight)
    : DeviceException(scaleWeightRefusal(weight), scaleWeightRefusal(weight)), m_weight(weight)
{
}

namespace {
const char *kindName(DeviceError::Kind kind)
{
    switch (kind) {
    case DeviceError::Kind::nullCheck: return "Null check operator used on a null value";
    case DeviceError::Kind::range: return "RangeError";
    case DeviceError::Kind::argument: return "Invalid argument(s)";
    case DeviceError::Kind::type: return "TypeError";
    case DeviceError::Kind::state: return "Bad state";
    }
    // Reached only by a value outside the enumerators, such as a cast number.
    return "Error";
}
} // namespace

// An empty message leaves the kind's name alone, without a trailing ": ".
DeviceError::DeviceError(Kind kind, const QString &message)
    : std::logic_error(message.isEmpty() ? std::string(kindName(kind))
                                         : std::string(kindName(kind)) + ": " + message.toStdString())
    , m_kind(kind)
{
}

QString DeviceError::toText() const { return QString::fromUtf8(what()); }

QString failureText(const std::exception &e)
{
    if (auto *de = dynamic_cast<const DeviceException *>(&e))
        return de->toText();
    if (auto *fe = dynamic_cast<const FormatException *>(&e))
        return fe->toString();
    return QString::fromUtf8(e.what());
}

QString failureText(const std::exception_ptr &e)
{
    // Rethrowing a null pointer is undefined behaviour, so an unset failure ends here as an empty
    // text.
    if (!e)
        return {};
    try {
        std::rethrow_exception(e);
    } catch (const std::exception &ex) {
        // Caught by reference, the failure keeps its real class and the casts of the other
        // overload still work.
        return failureText(ex);
    } catch (...) {
        return QStringLiteral("Unknown failure");
    }
}

bool isExceptionKind(const std::exception_ptr &e)
{
    if (!e)
        return false;
    try {
        std::rethrow_exception(e);
    } catch (const DeviceException &) {
        return true;
    } catch (const FormatException &) {
        return true;
    } catch (...) {
        // DeviceError lands here, and so does anything else, even a thrown non-exception.
        return false;
    }
}

namespace device_messages {
QString adrRequired() { return QString::fromUtf8("Параметр «Сетевой адрес устройства» должен быть заполнен!"); }
QString mainAdrRequired() { return QString::fromUtf8("Параметр «Сетевой адрес компьютера» должен быть заполнен!"); }
QString responseTimeMustBePositive()
{
    return QString::fromUtf8("Параметр «Время ожидания ответа на запрос» должен быть больше 0!");
}
} // namespace device_messages

} // namespace vm
