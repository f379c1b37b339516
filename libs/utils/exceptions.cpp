/*
 * Builds the texts of both exceptions once, in their constructors, so that what() only hands out
 * stored bytes.
 */
#include "utils/exceptions.h"

namespace vm {

// Here and in ArgumentException m_what is declared last, so toString() reads members already
// initialized; declaring it earlier would break that.
FormatException::FormatException(QString message)
    : m_message(std::move(message)), m_what(toString().toUtf8())
{
}

QString FormatException::toString() const
{
    return m_message.isEmpty() ? QStringLiteral("FormatException") : QStringLiteral("FormatException: ") + m_message;
}

ArgumentException::ArgumentException(QString message, QString argDescription, QString argValue)
    : m_message(std::move(message)),
      m_argDescription(std::move(argDescription)),
      m_argValue(std::move(argValue)),
      m_what(toString().toUtf8())
{
}

QString ArgumentException::toString() const
{
    return QStringLiteral("ArgumentException{message: argDescription: ") + m_argDescription
           + QStringLiteral(", argValue: ") + m_argValue + QStringLiteral(", message: ") + m_message
           + QLatin1Char('}');
}

} // namespace vm
