#pragma once

#include "domain/enums/rec_types.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace vm {

// One record of an incremental document list from the server: what to do
// with it and the converted model. `taken` is set by the document loader when
// it already stored the record out of turn, as the missing parent of another.
//
// `carried` tells which fields of the model the server's record holds, by
// the field's place in the model's field list: a field the record does not
// hold is only the converter's default and says nothing of the document, so
// it must not replace what a stored document has. Empty: the record is the
// whole document.
template <class T>
struct RecObject final {
    RecTypes recType;
    T object;
    bool taken = false;
    std::vector<bool> carried;

    RecObject(RecTypes type, T value, std::vector<bool> carriedFields = {})
        : recType(type), object(std::move(value)), carried(std::move(carriedFields))
    {
    }
};

// The records of one document list answer, in its order. `serverError`: the
// error text the server's answer carried beside its records, which are taken
// as any; such a list may lack documents the server holds, so it never tells
// that the server no longer holds one.
template <class T>
struct RecList final : QList<RecObject<T>> {
    using QList<RecObject<T>>::QList;
    std::optional<QString> serverError;

    bool whole() const { return !serverError; }
    // The server ids of the records that carry one.
    QSet<qint64> serverIds() const
    {
        QSet<qint64> ids;
        for (const RecObject<T> &record : *this) {
            if (record.object.serverId)
                ids.insert(*record.object.serverId);
        }
        return ids;
    }
};

namespace carried_fields {

// The place of a field in its model's field list, -1 when the member is none of them.
template <class M, class F>
int indexOf(F M::*member)
{
    int index = 0;
    int found = -1;
    M::forEachCopyField([&](const char *, auto field, auto, auto) {
        if constexpr (std::is_same_v<decltype(field), F M::*>) {
            if (found < 0 && field == member)
                found = index;
        }
        ++index;
    });
    return found;
}

// Whether the record holds the field.
template <class M, class F>
bool holds(const RecObject<M> &record, F M::*member)
{
    if (record.carried.empty())
        return true;
    const int index = indexOf(member);
    return index >= 0 && std::size_t(index) < record.carried.size() && record.carried[std::size_t(index)];
}

// `onto` with every field the record holds taken from `from`; the others stay.
template <class M>
void copyHeld(const RecObject<M> &record, const M &from, M &onto)
{
    if (record.carried.empty()) {
        onto = from;
        return;
    }
    std::size_t index = 0;
    M::forEachCopyField([&](const char *, auto field, auto, auto) {
        if (index < record.carried.size() && record.carried[index])
            onto.*field = from.*field;
        ++index;
    });
}

} // namespace carried_fields

} // namespace vm
