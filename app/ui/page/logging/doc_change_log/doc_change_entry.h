#pragma once
// How one entry of the document change log reads: the user, the field
// labels, the value texts and the table of fields before and after. Pure
// functions over the entry and the session's reference lists; an entry whose
// texts are not JSON objects, or a value not in its expected form, reads as
// its raw text instead of failing.

#include "domain/model/reference/person_model.h"
#include "domain/model/sys/doc_change_model.h"

#include <QString>

#include <optional>
#include <vector>

namespace vm {

class WpStore;
class WpSysStore;

// Where value texts are looked up; either may be absent (then nothing is found).
struct DocChangeLookups {
    const WpStore *store = nullptr;
    const WpSysStore *sys = nullptr;
};

// "Иванов\t\t/\t\t(ID: 7)", or "ID: 7" for a user not in the person list.
QString docChangeUserText(qint64 userId, const std::vector<PersonModel> &persons);
// The name of the first person with that user id, or empty.
QString docChangeUserName(qint64 userId, const std::vector<PersonModel> &persons);

// The field's label for the kind (its own keys first, then the common ones),
// or the key itself without aliases or without a label.
QString docChangeKeyLabel(bool aliases, int kind, const QString &key);
// How many key and label pairs the table holds.
int docChangeLabelCount();

// One value as shown: NULL, a flag, or a text.
struct DocChangeValue {
    enum class Kind { null, flag, text };
    Kind kind = Kind::null;
    bool flag = false;
    QString text;
    bool operator==(const DocChangeValue &) const = default;
};

struct DocChangeRow {
    QString key;
    QString label;   // with ": "
    DocChangeValue before;
    DocChangeValue after;
};

struct DocChangeTable {
    // False when either document text is not a JSON object: the raw texts show instead.
    bool readable = true;
    std::vector<DocChangeRow> rows;
};
// The rows of the previous document's fields in their order: every field
// (`all`) or the changed ones, labelled by alias or by key.
DocChangeTable docChangeTable(const DocChangeModel &entry, bool all, bool aliases, const DocChangeLookups &lookups);

// The text of one value given as JSON text ("12", "\"2024-05-06T00:00:00\"", "null").
QString docChangeValueText(const QString &key, const QString &jsonValue, const DocChangeLookups &lookups);

} // namespace vm
