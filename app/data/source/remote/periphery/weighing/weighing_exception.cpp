/*
 * Turns a kind of weighing failure, its message and a stack trace into the texts shown and logged
 * for it.
 */
#include "data/source/remote/periphery/weighing/weighing_exception.h"

namespace vm {

QString toString(WeighingExceptionType t)
{
    switch (t) {
    case WeighingExceptionType::noResponse:
        return QStringLiteral("noResponse");
    case WeighingExceptionType::spNotExists:
        return QStringLiteral("spNotExists");
    case WeighingExceptionType::failure:
        return QStringLiteral("failure");
    }
    return QString::number(indexOf(t));
}

// The text for what() is built once here, because what() returns a bare pointer into m_what.
// toString() reads m_type and m_message, so both must stay declared before m_what.
WeighingException::WeighingException(WeighingExceptionType type, QString message, QString stackTrace)
    : m_type(type), m_message(std::move(message)), m_stackTrace(std::move(stackTrace)), m_what(toString().toUtf8())
{
}

QString WeighingException::toString() const
{
    // The vm:: is needed: inside the class, the member toString() hides the free function.
    return m_message + QStringLiteral("; ") + vm::toString(m_type);
}

WeighingException WeighingException::portNotExists(const QString &portName)
{
    return WeighingException(WeighingExceptionType::spNotExists,
                             QStringLiteral("COM порт ") + portName
                                 + QString::fromUtf8(" отсутствует в списке доступных!"));
}

} // namespace vm
