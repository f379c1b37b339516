#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace vm {

// A print that cannot be made: missing data, a form that does not fit its
// page, a file that cannot be written. The message is meant for the user and
// is shown as it stands; nothing is written when a print fails with it.
class PrintError : public std::exception {
public:
    explicit PrintError(QString message) : m_message(std::move(message)), m_what(m_message.toUtf8()) {}

    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};

} // namespace vm
