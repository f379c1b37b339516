#pragma once
// The fields of a document this computer changed since the record it last
// took from or sent to the server. An update that waits keeps them with the
// value each had in that record (its base) and when it was changed here: a
// download takes the server's record and keeps these fields, and a field the
// server changed too is told by its value no longer being the base. The
// fields are the model's own field list; nothing names one by hand.
// Include from .cpp files only: it brings the JSON library.

#include "domain/model/model_fields.h"
#include "utils/date_time.h"
#include "utils/json.h"

#include <QList>
#include <QString>

#include <optional>
#include <string_view>

namespace vm {

struct ChangedField {
    QString name;   // as the model's field list names it
    Json base;      // its value in the server's record last taken or sent
    DateTime at;    // when this computer last changed it
};
using ChangedFields = QList<ChangedField>;

// The stored form, a JSON list; and back. None where nothing was stored (a
// record of an older build, which did not keep them) or the text cannot be
// read: which fields changed is then not known.
QString changedFieldsText(const ChangedFields &fields);
std::optional<ChangedFields> changedFieldsFrom(const std::optional<QString> &text);

// A field a save, a send or a download stamps (ids, times, the posting, the
// error): never a change the weigher made.
bool stampedField(std::string_view name);

// The JSON form of one field of a model.
template <class M, class F>
Json fieldJson(const M &m, F M::*field, const char *name)
{
    Json one = Json::object();
    fields::put(one, name, m.*field);
    return one[name];
}

// A field's value read from its JSON form into `m`; false when it does not read.
template <class M, class F>
bool readField(M &m, F M::*field, const char *name, const Json &value)
{
    Json one = Json::object();
    one[name] = value;
    try {
        fields::get(one, name, m.*field);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

// The fields `earlier` holds, joined by those a save changed from `before`
// to `after` at `at`: a field met first keeps the value it had before as
// its base; one changed again keeps its base and takes the new time.
template <class M>
ChangedFields withChanges(const M &before, const M &after, const DateTime &at, ChangedFields earlier)
{
    M::forEachCopyField([&](const char *name, auto field, auto, auto) {
        if (stampedField(name) || before.*field == after.*field)
            return;
        for (ChangedField &f : earlier) {
            if (f.name == QLatin1String(name)) {
                f.at = at;
                return;
            }
        }
        earlier.append({QString::fromLatin1(name), fieldJson(before, field, name), at});
    });
    return earlier;
}

} // namespace vm
