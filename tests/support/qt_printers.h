/*
 * Puts the PrintTo overloads in Qt's own namespace, where gtest finds them by argument-dependent
 * lookup, and streams a QString as UTF-8 text.
 */
#pragma once
// Readable gtest failure output for Qt values.

#include <QByteArray>
#include <QString>

#include <optional>
#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QByteArray &b, std::ostream *os) { *os << "QByteArray(\"" << b.toStdString() << "\")"; }
QT_END_NAMESPACE

inline std::ostream &operator<<(std::ostream &os, const QString &s) { return os << s.toStdString(); }
