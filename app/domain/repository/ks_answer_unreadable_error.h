#pragma once

#include <QString>

#include <stdexcept>

namespace vm {

// The server's answer to a request could not be read at all: it came without
// a body, was no JSON object, or was nested past any answer. Unlike an answer
// read in part (a member missing, a value of the wrong type), nothing of it
// says what the request did: the server may have done it, as when no answer
// came.
class KsAnswerUnreadableError final : public std::runtime_error {
public:
    explicit KsAnswerUnreadableError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

} // namespace vm
