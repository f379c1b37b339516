#pragma once

#include <QString>
#include <QStringView>

namespace vm::NameOperations {

// Surname and initials: "Иванов Иван Петрович" -> "Иванов И. П.". The text is
// split at every single blank; the first piece stays whole, each later
// non-empty piece becomes " " and its first letter and "." unless it already is
// an initial (two or more characters ending in "."). A leading blank makes the
// first word an initial too, as the first piece is then empty.
QString toFio(QStringView name);

// Every blank-separated word with its first letter in upper case and the rest
// in lower case; runs of blanks are kept: "иВАНОВ  иван" -> "Иванов  Иван".
QString toNormalRegister(QStringView text);

} // namespace vm::NameOperations
