#pragma once
// What a weigher calls a document's field: the change log's table and the
// notes that name a field the server's later change replaced say it so.

#include <QString>
#include <QStringView>

#include <optional>

namespace vm {

// The label of a field of a document of `kind` (a document type's value):
// the kind's own first, then the one all kinds share; none without a label.
std::optional<QString> fieldLabel(int kind, QStringView key);
// How many key and label pairs the table holds.
int fieldLabelCount();

} // namespace vm
