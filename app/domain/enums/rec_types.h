#pragma once

#include "domain/enums/coded_enum.h"

#include <QString>
#include <QStringView>

namespace vm {

// Kind of one record of an incremental document list; the server sends the
// letter: "I" insert, "U" update, "D" remove (named `delete` by the server's
// protocol).
#define VM_REC_TYPES(X, E) X(E, insert, 0) X(E, update, 1) X(E, remove, 2)

class RecTypes final : public CodedEnum<RecTypes> {
public:
    VM_REC_TYPES(VM_CODED_ENUM_MEMBER, RecTypes)

    // The exact letter; anything else gives the unknown kind (value -1, no
    // letter), which equals none of the three.
    static RecTypes fromStr(QStringView letter);
    static const QList<RecTypes> &values();

    QString letter() const;

private:
    VM_CODED_ENUM_CONSTRUCTORS(RecTypes)
};

VM_REC_TYPES(VM_CODED_ENUM_DEFINE, RecTypes)

} // namespace vm
