#pragma once

#include "domain/model/mod/mod_introduce_model.h"
#include "domain/model/reference/harv_plan_model.h"
#include "domain/model/sys/sending_queue_element_model.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace vm {

class WpCollectionsRepository;

// What a tap on a queued entry opens. The documents are read at tap: a
// document, parent or registry gone by then opens nothing.
struct QueueTap {
    enum class Open {
        document,        // the page of `kind` (a box or ticket: its parent's page)
        dreestr,         // the driver registry `localId` on the harvest registry page
        dreestrInmove,   // the driver registry `localId` on the movement registry page
    };
    Open open = Open::document;
    IDocumentType kind;
    qint64 localId = 0;
    // The entry's own introduce record, standing in for the document's.
    std::optional<ModIntroduceModel> introduce;
};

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
    std::optional<QueueTap> tap;   // none: a tap opens nothing

    static QueueInfo row(QString title, bool isShort, std::optional<QString> error,
                         std::optional<QueueTap> tap = std::nullopt);
};

// What one entry shows; none when its record is gone.
struct QueueRow {
    QString title;
    std::optional<QString> error;
    std::optional<QueueTap> tap;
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

// What document titles take from the session: the code of a legal person
// ("___" when unknown) and the harvest lots and plans that place a box.
struct QueueTitleContext {
    std::function<QString(std::optional<qint64> jurpersonId)> ownerCode;
    std::vector<HarvLotModel> lots;
    std::vector<HarvPlanModel> plans;
};

// "№12 (лот №7, 31 «Отделение 2»)": a box, its lot and the lot's field.
QString queueBoxTitle(qint64 number, qint64 harvLotId, const QueueTitleContext &context);

// The rows as the local database gives them.
QueueRowReader repositoryQueueRows(WpCollectionsRepository &repository, QueueTitleContext context);

} // namespace vm
