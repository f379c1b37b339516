#pragma once

#include "domain/enums/i_document_type.h"

#include <QString>

#include <optional>

namespace vm {

// A document's number and date as the page shows them, for the texts of the
// synchronisation; empty for a kind without either.
template <class M>
QString numberText(const M &m)
{
    QString text;
    if constexpr (requires { m.docNum; }) {
        QString prefix;
        if constexpr (requires { m.docPref.value_or(QString()); })
            prefix = m.docPref.value_or(QString());
        else
            prefix = m.docPref;
        qint64 number = 0;
        if constexpr (requires { m.docNum.value_or(0); })
            number = m.docNum.value_or(0);
        else
            number = m.docNum;
        text = QString::fromUtf8("№ ") + (prefix.isEmpty() ? QString() : prefix + QLatin1Char('-')) + QString::number(number);
    }
    if constexpr (requires { m.docDate.toQDateTime(); })
        text += QString::fromUtf8(" от ") + m.docDate.toQDateTime().toString(QStringLiteral("dd.MM.yyyy"));
    return text;
}

// A document of this computer named for those texts: its number and date,
// or, for a kind without a number, its kind and local number.
template <class M>
QString documentText(const M &m, IDocumentType kind)
{
    if constexpr (requires { m.docNum; })
        return numberText(m);
    else
        return QString::fromUtf8("вид %1, № %2").arg(kind.value()).arg(m.id) + numberText(m);
}

// What a document says of a field changed here that the server changed later:
// the server's value was taken. A send leaves it standing; the first download
// with nothing of the document waiting takes it away.
inline QString fieldReplacedText(const QString &field, const QString &server, const QString &here)
{
    return QString::fromUtf8("Поле «") + field + QString::fromUtf8("» изменено на сервере позже, чем здесь: взято значение сервера ")
           + server + QString::fromUtf8(" вместо ") + here;
}
inline bool isFieldReplacedText(const std::optional<QString> &error)
{
    return error && error->startsWith(QString::fromUtf8("Поле «"));
}

// The server took the create of a document made here and gave it a server id
// another document of this computer holds (the server on this address was
// replaced, say). Neither row takes the other's place, and the create is not
// sent again: the server has the document already.
inline QString serverIdHeldText(qint64 serverId, const QString &made, const QString &holder)
{
    return QString::fromUtf8("запись сервера с кодом %1 — документ этого компьютера (%2), но тот же код здесь у "
                             "другого документа (%3): оба оставлены как были, документ не создаётся на сервере снова")
        .arg(serverId)
        .arg(made, holder);
}

// Why a document whose create's answer was lost is not created again: the
// server holds records (`codes`, their server ids) that may be it and that
// nothing tells apart; a person decides on the welcome page.
inline QString mayBeServerRecordText(const QString &codes)
{
    return QString::fromUtf8("Документ ожидает решения: ответ на его отправку не получен, а на сервере есть запись, "
                             "которая может быть им (код %1); на начальной странице выберите: принять запись "
                             "сервера или отправить документ как новый")
        .arg(codes);
}

// A text of the synchronisation as a failure says it: from a capital letter.
inline QString asFailure(const QString &text)
{
    return text.left(1).toUpper() + text.mid(1);
}

} // namespace vm
