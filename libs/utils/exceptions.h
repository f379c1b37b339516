#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace vm {

// Text that could not be read as the value it should hold (a version, a
// number). toString() is "FormatException" and ": " with the message when
// there is one; what() gives the same text in UTF-8.
class FormatException : public std::exception {
public:
    explicit FormatException(QString message = {});

    const QString &message() const { return m_message; }
    QString toString() const;
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};

// A call made with an argument it cannot work with, e.g. a combine without a
// hopper volume in the weight allocation. The last two texts are empty unless
// given.
class ArgumentException : public std::exception {
public:
    explicit ArgumentException(QString message, QString argDescription = {}, QString argValue = {});

    const QString &message() const { return m_message; }
    const QString &argDescription() const { return m_argDescription; }
    const QString &argValue() const { return m_argValue; }

    // "ArgumentException{message: argDescription: <d>, argValue: <v>, message: <m>}":
    // the first label has no value of its own, a layout the log readers know.
    QString toString() const;
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QString m_argDescription;
    QString m_argValue;
    QByteArray m_what;
};

// A failure whose own text is a library's technical one (SQLite's "database
// or disk is full"): reason() is what the person at the window reads first,
// in Russian. errDescription puts it before the failure's own text, which is
// kept for the log and for support.
class ReasonedFailure {
public:
    virtual ~ReasonedFailure() = default;
    virtual QString reason() const = 0;
    // Whether the failure is of the store itself (a full disk, an
    // input/output failure, a damaged file, no memory) rather than of what
    // was being stored: then nothing more can be stored, not one record of
    // a list either.
    virtual bool ofTheStoreItself() const { return false; }
};

} // namespace vm
