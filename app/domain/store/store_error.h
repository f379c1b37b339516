#pragma once

#include <QString>

#include <stdexcept>

namespace vm {

// A store refused an operation with a text meant for the user (numbering ran
// out of reserves, a registry could not be made). what() is the text in UTF-8.
class StoreError final : public std::runtime_error {
public:
    explicit StoreError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}

    const QString &message() const { return m_message; }

private:
    QString m_message;
};

} // namespace vm
