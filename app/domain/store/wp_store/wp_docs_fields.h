#pragma once
// A download's record of a document whose update waits, taken field by
// field: the fields this computer changed since the record it last took
// from or sent to the server stay as changed here, every other field takes
// the server's value, and where the server changed the same field later its
// value wins and the document says which field it replaced. What stays
// waits over the record just taken. Which version is newer is judged here too.
// Part of the document loader (wp_docs_loader.cpp), which alone includes it.

#include "domain/model/mod/changed_fields.h"
#include "domain/model/mod/field_labels.h"
#include "domain/model/mod/mod_doc_update_model.h"
#include "domain/model/sys/rec_object.h"
#include "domain/model/sys/sending_queue_element_model.h"
#include "domain/store/wp_store/document_texts.h"
#include "domain/store/wp_store/wp_docs_clock.h"
#include "domain/store/wp_store/wp_docs_lost_creates.h"

#include <QStringList>

#include <algorithm>
#include <functional>
#include <type_traits>

namespace vm::docs_fields {

using docs_clock::ServerClock;
using docs_lost::Back;
using docs_lost::sameBack;

template <class Model>
std::optional<DateTime> changeTimeOf(const Model &m)
{
    if constexpr (requires { m.changeTimestamp; })
        return m.changeTimestamp;
    else
        return std::nullopt;
}

// Whether a download may replace a local document with changes not yet sent
// by the server's version. Only when that version is surely newer than what
// this computer holds: its change time (the server's clock) is later than the
// local save (`changedHere` where one field's change is judged), the end of
// the document's last send and the end of every request of it that may have
// reached the server without a definite answer (this computer's clock, moved
// to the server's). A send counts because the server stamps what it was sent
// with any moment up to its answer, so a save made while a send was on the
// wire may look older than the version it replaces on the server; a request
// whose answer was lost may have been taken all the same, and one whose end
// is not known (under way, or the program ended during it) may have been
// taken at any moment. The server stamps the record with the other changes
// this computer sent of it too (a posting, a link, a repayment): the end of
// the latest counts likewise (`otherChange`; far ahead when its end is not
// known). Without the server's clock, or without a change time, the local
// version stays: its pending records take it to the server with the next send.
template <class Model>
bool serverVersionWins(const Model &server, const Model &local, bool localHasUnsent, const ServerClock *clock,
                       const SendingAttemptModel *unanswered, const std::optional<DateTime> &otherChange,
                       const std::optional<DateTime> &changedHere = std::nullopt)
{
    if (!localHasUnsent)
        return true;
    const std::optional<DateTime> serverTime = changeTimeOf(server);
    if (!serverTime || !clock || !clock->aheadAtMostUs || (unanswered && !unanswered->endTimestamp))
        return false;
    std::optional<DateTime> known = changedHere ? changedHere : changeTimeOf(local);
    for (const std::optional<DateTime> &sent :
         {local.sendingTimestamp, unanswered ? unanswered->endTimestamp : std::optional<DateTime>(), otherChange}) {
        if (sent && (!known || sent->isAfter(*known)))
            known = sent;
    }
    return !known || serverTime->isAfter(known->addMicroseconds(*clock->aheadAtMostUs));
}

// How the server's record gives a field back: a weight maybe rounded, a time
// to the second, the document's date as its day.
template <class F>
Back backOf(const char *name)
{
    if constexpr (std::is_same_v<F, double> || std::is_same_v<F, std::optional<double>>)
        return Back::weight;
    else if constexpr (std::is_same_v<F, DateTime> || std::is_same_v<F, std::optional<DateTime>>)
        return qstrcmp(name, "docDate") == 0 ? Back::day : Back::toTheSecond;
    else
        return Back::asSent;
}

// A field's value as the document's words show it.
inline QString valueText(const Json &value)
{
    if (value.is_null())
        return QString::fromUtf8("пусто");
    return value.is_string() ? fromStd(value.get<std::string>()) : jsonToText(value);
}

struct FieldsTaken {
    // The fields that still wait to be sent, their bases the record's values.
    ChangedFields waiting;
    // What the document says of each field the server's value replaced.
    QStringList replaced;
};

// `merged` (the record taken onto the local row) with each field of
// `changed` as this computer holds it, but where the server changed it too
// and `serverLater` says its change is the later one. `server` is the record
// with its links resolved to local rows, as `local` holds them.
template <class M>
FieldsTaken takeFieldByField(IDocumentType kind, const RecObject<M> &record, const M &server, const M &local,
                             M &merged, const ChangedFields &changed,
                             const std::function<bool(const DateTime &)> &serverLater)
{
    FieldsTaken out;
    std::size_t index = 0;
    M::forEachCopyField([&](const char *name, auto field, auto, auto) {
        const bool carried = record.carried.empty() || (index < record.carried.size() && record.carried[index]);
        ++index;
        const auto f = std::ranges::find_if(changed, [&](const ChangedField &c) { return c.name == QLatin1String(name); });
        if (f == changed.end())
            return;
        using F = std::remove_cvref_t<decltype(local.*field)>;
        const Back back = backOf<F>(name);
        M base = local;
        // The server left the field as this computer last knew it (or the
        // record does not carry it): the change made here stays.
        if (!carried || !readField(base, field, name, f->base) || sameBack(server.*field, base.*field, back)) {
            merged.*field = local.*field;
            out.waiting.append(*f);
            return;
        }
        // The server holds what was changed here: nothing of it waits.
        if (sameBack(server.*field, local.*field, back))
            return;
        if (serverLater(f->at)) {
            merged.*field = server.*field;
            out.replaced.append(fieldReplacedText(fieldLabel(kind.value(), f->name).value_or(f->name),
                                                  valueText(fieldJson(server, field, name)),
                                                  valueText(fieldJson(local, field, name))));
            return;
        }
        merged.*field = local.*field;
        out.waiting.append({f->name, fieldJson(server, field, name), f->at});
    });
    return out;
}

// The record of a document of `kind` taken field by field onto `merged`
// (takeFieldByField): `update`, the document's waiting update, keeps what
// still waits; the document's error names each field replaced, and so does
// `named`, with the document. Whether anything still waits.
template <class M>
bool takeChanged(IDocumentType kind, const RecObject<M> &record, const M &server, const M &local, M &merged,
                 const ChangedFields &changed, const std::function<bool(const DateTime &)> &serverLater,
                 ModDocUpdateModel &update, QStringList &named)
{
    const FieldsTaken taken = takeFieldByField(kind, record, server, local, merged, changed, serverLater);
    update.changedFields = changedFieldsText(taken.waiting);
    if constexpr (requires { merged.error; }) {
        if (!taken.replaced.isEmpty())
            merged.error = taken.replaced.join(QStringLiteral("; "));
    }
    for (const QString &text : taken.replaced)
        named.append(documentText(local, kind) + QStringLiteral(": ") + text);
    return !taken.waiting.isEmpty();
}

} // namespace vm::docs_fields
