#pragma once

#include "domain/model/sys/sending_queue_element_model.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace vm {

class WpCollectionsRepository;

// A node of the sending-queue tree: the root, a category or a kind (a union,
// with counts and children), or one queued entry (a row).
struct QueueInfo {
    QString title;
    bool isUnion = false;
    // union
    int shortCount = 0;
    int longCount = 0;
    std::vector<QueueInfo> children;
    // row
    bool isShort = false;
    std::optional<QString> error;
    bool isGhost = false;

    static QueueInfo row(QString title, bool isShort, std::optional<QString> error);
};

// What one entry shows; none when its record is gone.
struct QueueRow {
    QString title;
    std::optional<QString> error;
};
using QueueRowReader = std::function<std::optional<QueueRow>(const SendingQueueElementModel &entry)>;

// The marker that ends the title of an entry whose document is gone.
QString queueNotFound();   // "- НЕ НАЙДЕНО -"

// The title of a kind: "Проведение", "ППУ (Не указано)" ...
QString queueKindTitle(IDocumentType kind);

// The tree of both queues: categories, their kinds with at least one row,
// the rows (short queue first). A kind counts every entry, also those
// without a row. None when nothing is left to show.
std::optional<QueueInfo> buildQueueTree(const QList<SendingQueueElementModel> &shortQueue,
                                        const QList<SendingQueueElementModel> &longQueue,
                                        const QueueRowReader &rowOf);

// The rows as the local database gives them. `ownerCode` gives the code of a
// legal person for document titles ("___" when unknown).
QueueRowReader repositoryQueueRows(WpCollectionsRepository &repository,
                                   std::function<QString(std::optional<qint64> jurpersonId)> ownerCode);

} // namespace vm
