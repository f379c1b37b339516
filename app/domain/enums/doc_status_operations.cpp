/*
 * Decides which status changes a document panel offers. operationSet() narrows the full list by
 * the kind of workflow the permitted statuses imply, and offered() then keeps the operations that
 * start at the current status and have both ends permitted.
 */
#include "domain/enums/doc_status_operations.h"

namespace vm {

const QList<DocStatusOperations> &DocStatusOperations::values()
{
    static const QList<DocStatusOperations> list{draftToWork, workToDraft, workToLab,  labToWork,   labToClosed,
                                                 closedToLab, workToClosed, workToRVsd, rVsdToClosed};
    return list;
}

QList<DocStatusOperations> DocStatusOperations::operationSet(const QList<DocStatuses> &permitted)
{
    QList<DocStatusOperations> removed;
    // Laboratory is tested first, so it wins when receivingVSD is permitted too: operations 6, 8
    // and 9 go, and 0 to 5 remain.
    if (permitted.contains(DocStatuses::laboratory))
        removed = {workToClosed, workToRVsd, rVsdToClosed};
    else if (permitted.contains(DocStatuses::receivingVSD))
        removed = {workToLab, labToClosed, closedToLab};
    else
        removed = {workToLab, labToClosed, closedToLab, workToRVsd, rVsdToClosed};

    QList<DocStatusOperations> set = values();
    // QList detaches on this write, so the shared static list stays whole.
    set.removeIf([&](const DocStatusOperations &op) { return removed.contains(op); });
    return set;
}

QList<DocStatusOperations> DocStatusOperations::offered(DocStatuses current, const QList<DocStatuses> &permitted,
                                                        bool closingOnly)
{
    QList<DocStatusOperations> result;
    for (const DocStatusOperations &op : operationSet(permitted)) {
        if (closingOnly && op != labToClosed && op != workToClosed && op != rVsdToClosed)
            continue;
        // With draft, inWork and closed permitted, a document in inWork is offered 1 and 6, or
        // just 6 when closingOnly is set.
        if (op.from() == current && permitted.contains(op.from()) && permitted.contains(op.to()))
            result.append(op);
    }
    return result;
}

QString DocStatusOperations::labelKey() const { return QStringLiteral("browserPage_sto_") + QString::number(m_id); }

} // namespace vm
