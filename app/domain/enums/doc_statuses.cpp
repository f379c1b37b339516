#include "domain/enums/doc_statuses.h"

namespace vm {

DocStatuses DocStatuses::fromIndex(qint64 code)
{
    for (const DocStatuses &s : values()) {
        if (s.m_value == code)
            return s;
    }
    return draft;
}

const QList<DocStatuses> &DocStatuses::values()
{
    static const QList<DocStatuses> list{draft, inWork, closed, receivingVSD, laboratory};
    return list;
}

QString DocStatuses::labelKey() const { return QStringLiteral("browserPage_st_") + QString::number(m_value); }

} // namespace vm
