#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace vm {

// The kinds of weighing failure. The number is what the settings page looks
// up its text by ("exception_" + number); 2 and 3 belong to no kind.
enum class WeighingExceptionType { noResponse = 0, spNotExists = 1, failure = 4 };

inline int indexOf(WeighingExceptionType t) { return static_cast<int>(t); }
// "noResponse", "spNotExists", "failure"
QString toString(WeighingExceptionType t);

// The failure of the weighing layer: no answer from the scale, a serial port
// that is not there, or a programming fault met on the weighing worker.
class WeighingException final : public std::exception {
public:
    WeighingException(WeighingExceptionType type, QString message, QString stackTrace = {});

    WeighingExceptionType type() const { return m_type; }
    // Empty for noResponse.
    const QString &message() const { return m_message; }
    const QString &stackTrace() const { return m_stackTrace; }
    // The message, "; " and the kind: "COM порт COM9 отсутствует в списке доступных!; spNotExists",
    // "; noResponse". The byte log and the exception dialog show this text.
    QString toString() const;
    const char *what() const noexcept override { return m_what.constData(); }

    // The spNotExists failure for a serial port name.
    static WeighingException portNotExists(const QString &portName);

private:
    WeighingExceptionType m_type;
    QString m_message;
    QString m_stackTrace;
    QByteArray m_what;
};

} // namespace vm
