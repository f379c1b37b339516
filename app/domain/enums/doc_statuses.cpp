/*
 * Lists the statuses for users and builds their label keys; list position is not the code: closed
 * sits at position 2 but has code 3.
 */
#include "domain/enums/doc_statuses.h"

namespace vm {

const QList<DocStatuses> &DocStatuses::values()
{
    static const QList<DocStatuses> list{draft, inWork, closed, receivingVSD, laboratory};
    return list;
}

QString DocStatuses::labelKey() const { return QStringLiteral("browserPage_st_") + QString::number(value()); }

} // namespace vm
