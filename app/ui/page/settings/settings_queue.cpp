/*
 * Turns the two sending queues into a tree of titled nodes and supplies the reader that makes one
 * entry's row from the local repository. buildQueueTree walks a fixed table of categories and
 * kinds, passes each matching entry to the reader and drops every branch that ends up without
 * rows. The reader from repositoryQueueRows loads the queued record and joins a title, its stored
 * error and the tap target. Two absences stay apart: a missing queued record gives no row, while a
 * record pointing to a missing document gives a row ending in queueNotFound(), which
 * QueueInfo::row turns into isGhost.
 */
#include "ui/page/settings/settings_queue.h"

#include "domain/repository/wp_collections_repository.h"
#include "utils/date_format.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace vm {

namespace {

using Kind = IDocumentType;

// The title stays a plain UTF-8 pointer and is decoded by u8() when the tree is built.
struct Category {
    const char *title;
    std::vector<IDocumentType> kinds;
};

// The order here is the order of the tree, for categories and for kinds inside them. An entry
// whose kind is in none of the lists is neither shown nor counted, and a kind listed twice would
// appear twice. A new kind therefore needs a place here, a title in queueKindTitle and a case in
// the row reader.
const std::vector<Category> &categories()
{
    static const std::vector<Category> list = {
        {"Операции",
         {Kind::modIntroduce, Kind::modDocDelete, Kind::modDocUpdate, Kind::hreestrReisModDreestr, Kind::modInmoveSetDreestr,
          Kind::modProdIncomeSetDreestr, Kind::modRepaidVsd}},
        {"Документы",
         {Kind::hreestrReis, Kind::hreestrTicket, Kind::hreestrBox, Kind::hreestrConGroup, Kind::prodincomeBox, Kind::inmove,
          Kind::inmoveBox, Kind::prodIncome, Kind::outcome, Kind::tara, Kind::newParty, Kind::newDriver}},
        {"Сводные документы", {Kind::hreestr, Kind::dreestr, Kind::ireestr, Kind::outcomeTask}},
    };
    return list;
}

QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

// Owner code, prefix and number joined by hyphens: "AB", "X" and 15 give "AB-X-15". An empty part
// still leaves its hyphen.
QString numbered(const QString &owner, const QString &pref, qint64 num)
{
    return owner + u'-' + pref + u'-' + QString::number(num);
}

} // namespace

// Builds a leaf; the counts, children and isUnion keep their defaults.
QueueInfo QueueInfo::row(QString title, bool isShort, std::optional<QString> error, std::optional<QueueTap> tap)
{
    QueueInfo info;
    info.title = std::move(title);
    info.isShort = isShort;
    info.error = std::move(error);
    // The marker is looked for at the end because a title may start with the kind, as in
    // "Проведение"-type rows built by pair(). It reads info.title, since the parameter was moved
    // from above. Text added after the marker would stop the row from being a ghost.
    info.isGhost = info.title.endsWith(queueNotFound());
    info.tap = std::move(tap);
    return info;
}

// Goes from the box's lot id to the lot, then from the lot's field id to a plan; the first match
// wins in both lists. The id only finds the lot, and the title prints the lot's number. Nothing
// found is not an error: box 12 without a known lot reads "№12 (лот №,  «»)".
QString queueBoxTitle(qint64 number, qint64 harvLotId, const QueueTitleContext &context)
{
    const HarvLotModel *lot = nullptr;
    for (const HarvLotModel &l : context.lots) {
        if (l.id == harvLotId) {
            lot = &l;
            break;
        }
    }
    // Without a lot there is no field to search by, so the plan stays null too.
    const HarvPlanModel *plan = nullptr;
    if (lot) {
        for (const HarvPlanModel &p : context.plans) {
            if (p.fieldId == lot->fieldId) {
                plan = &p;
                break;
            }
        }
    }
    return u'№' + QString::number(number) + QStringLiteral(" (лот №") + (lot ? QString::number(lot->number) : QString())
        + QStringLiteral(", ") + (plan ? plan->fieldNum : QString()) + QStringLiteral(" «")
        + (plan ? plan->deptName.value_or(QString()) : QString()) + QStringLiteral("»)");
}

QString queueNotFound()
{
    return QStringLiteral("- НЕ НАЙДЕНО -");
}

// Gives the heading of a kind's node and also stands in for a document's title when an entry has
// no document id or its kind has a fixed title.
QString queueKindTitle(IDocumentType kind)
{
    switch (kind.value()) {
    case Kind::modIntroduce.value(): return u8("Проведение");
    case Kind::modRepaidVsd.value(): return u8("Гашение ВСД");
    case Kind::modDocDelete.value(): return u8("Удаление");
    case Kind::modDocUpdate.value(): return u8("Изменение");
    case Kind::hreestrReisModDreestr.value(): return u8("Привязка «ППУ» к «Реестру водителя»");
    case Kind::modInmoveSetDreestr.value(): return u8("Привязка «Внутреннего перемещения» к «Реестру водителя»");
    case Kind::modProdIncomeSetDreestr.value(): return u8("Привязка «Прихода с подработки» к «Реестру водителя»");
    case Kind::hreestrReis.value(): return u8("ППУ (Не указано)");
    case Kind::inmove.value(): return u8("Внутреннее перемещение (Не указано)");
    case Kind::prodIncome.value(): return u8("Приход с подработки (Не указано)");
    case Kind::outcome.value(): return u8("Внешнее перемещение (Не указано)");
    case Kind::hreestrTicket.value(): return u8("Талон комбайнёра (Не указано)");
    case Kind::hreestrBox.value(): return u8("Ящик с поля (Не указано)");
    case Kind::hreestrConGroup.value(): return u8("Группа контейнеров с поля (Не указано)");
    case Kind::prodincomeBox.value(): return u8("Ящик с производства (Не указано)");
    case Kind::inmoveBox.value(): return u8("Внутреннее перемещение ящика (Не указано)");
    case Kind::tara.value(): return u8("Тарирование");
    case Kind::newParty.value(): return u8("Партия");
    case Kind::newDriver.value(): return u8("Водитель");
    case Kind::hreestr.value(): return u8("Реестр весовщика");
    case Kind::dreestr.value(): return u8("Реестр водителя (Не указано)");
    case Kind::ireestr.value(): return u8("Реестр внутренних перемещений");
    case Kind::outcomeTask.value(): return u8("Распоряжение на отгрузку (Не указано)");
    }
    // A kind without a case gets a null string, so its node would have no heading.
    return {};
}

// Scans both queues once for every kind in the table, which groups the rows by kind while keeping
// the queue order inside each group. The reader is called once for each entry of a listed kind.
std::optional<QueueInfo> buildQueueTree(const QList<SendingQueueElementModel> &shortQueue,
                                        const QList<SendingQueueElementModel> &longQueue,
                                        const QueueRowReader &rowOf)
{
    QueueInfo root{.title = u8("Очередь отправки"), .isUnion = true};
    for (const Category &category : categories()) {
        QueueInfo cat{.title = u8(category.title), .isUnion = true};
        for (const IDocumentType kind : category.kinds) {
            QueueInfo node{.title = queueKindTitle(kind), .isUnion = true};
            // Captures the node and the kind by reference, which holds because it runs only inside
            // this loop pass, before the node is moved into its category.
            const auto add = [&](const QList<SendingQueueElementModel> &queue, bool isShort, int &count) {
                for (const SendingQueueElementModel &entry : queue) {
                    if (entry.docType != kind)
                        continue;
                    // Counted before the row is read, so an entry whose record is gone still
                    // counts. Three short entries with one unreadable record give shortCount 3 and
                    // two children.
                    ++count;
                    if (std::optional<QueueRow> row = rowOf(entry))
                        node.children.push_back(
                            QueueInfo::row(std::move(row->title), isShort, std::move(row->error), std::move(row->tap)));
                }
            };
            // The short queue goes first so that its rows stand above those of the long queue.
            add(shortQueue, true, node.shortCount);
            add(longQueue, false, node.longCount);
            // A kind with no rows is left out before its counts are added, so entries that all
            // failed to read do not show up in the totals above either.
            if (node.children.empty())
                continue;
            cat.shortCount += node.shortCount;
            cat.longCount += node.longCount;
            cat.children.push_back(std::move(node));
        }
        if (cat.children.empty())
            continue;
        // The root sums only the categories that are kept, so its counts equal the sum of the
        // nodes shown under it.
        root.shortCount += cat.shortCount;
        root.longCount += cat.longCount;
        root.children.push_back(std::move(cat));
    }
    if (root.children.empty())
        return std::nullopt;
    return root;
}

// The returned reader refers to the repository and does not own it, so the repository must outlive
// the reader and its copies. The context is taken over, so lots, plans and owner codes stay as
// they were at this call, while documents are read anew for each entry.
QueueRowReader repositoryQueueRows(WpCollectionsRepository &repo, QueueTitleContext context)
{
    // Several lambdas need the context and std::function copies what it holds; sharing one
    // constant object avoids copying the lots and plans each time.
    auto shared = std::make_shared<const QueueTitleContext>(std::move(context));
    // The "___" here covers a context without a callback; when there is one, its result is used as
    // it is.
    const auto ownerCode = [shared](std::optional<qint64> jurpersonId) {
        return shared->ownerCode ? shared->ownerCode(jurpersonId) : QStringLiteral("___");
    };
    // The title of one document of a kind; none when it is gone.
    auto docTitle = [&repo, ownerCode, shared](IDocumentType kind, qint64 id) -> std::optional<QString> {
        // No value means that the document is gone, and an empty string means that it exists but
        // lacks the field its title is made of. titleOf relies on this difference, so an empty
        // title must not be turned into nullopt.
        switch (kind.value()) {
        case Kind::hreestrReis.value():
            // A trip is named by its gross weighing time; until that is set the title is empty,
            // not the not-found marker.
            if (auto d = repo.getDocHreestrReis(id))
                return d->bruttoDate ? kDateTimeFormatter.format(*d->bruttoDate) : QString();
            return std::nullopt;
        case Kind::inmove.value():
            if (auto d = repo.getDocInmove(id))
                return numbered(ownerCode(d->jurpersonId), d->docPref, d->docNum);
            return std::nullopt;
        case Kind::prodIncome.value():
            if (auto d = repo.getDocProdIncome(id))
                return numbered(ownerCode(d->jurpersonId), d->docPref, d->docNum);
            return std::nullopt;
        case Kind::dreestr.value():
            if (auto d = repo.getDocDreestr(id))
                return numbered(ownerCode(d->jurpersonId), d->docPref, d->docNum);
            return std::nullopt;
        case Kind::outcome.value():
            // The waybill number wins when present; otherwise the title is built from the sender's
            // owner code, the prefix and the number.
            if (auto d = repo.getDocOutcome(id))
                return d->ttnNumber ? *d->ttnNumber : numbered(ownerCode(d->jurpersonFromId), d->docPref, d->docNum);
            return std::nullopt;
        case Kind::hreestrTicket.value():
            if (auto d = repo.getDocHreestrTicket(id))
                return d->talonNumb ? QString::number(*d->talonNumb) : QString();
            return std::nullopt;
        case Kind::hreestrBox.value():
            if (auto d = repo.getDocHreestrBox(id))
                return queueBoxTitle(d->number, d->harvLotId, *shared);
            return std::nullopt;
        case Kind::prodincomeBox.value():
            if (auto d = repo.getDocProdincomeBox(id))
                return queueBoxTitle(d->number, d->harvLotId, *shared);
            return std::nullopt;
        case Kind::hreestrConGroup.value():
            // A group is named by its ids: local id 12 and server id 340 give "ID: 12, ServerID:
            // 340", and the second part is left out while there is no server id.
            if (auto d = repo.getDocHreestrConGroup(id)) {
                QString t = QStringLiteral("ID: ") + QString::number(d->id);
                if (d->serverId)
                    t += QStringLiteral(", ServerID: ") + QString::number(*d->serverId);
                return t;
            }
            return std::nullopt;
        case Kind::inmoveBox.value():
            if (auto d = repo.getDocInmoveBox(id)) {
                // A box whose parent is gone keeps its title with an empty reference, as in "5
                // (DOC: )", because the box's own record still exists.
                const std::optional<InmoveModel> parent = repo.getDocInmove(d->parentLocalId);
                return QString::number(d->boxNumber) + QStringLiteral(" (DOC: ")
                    + (parent ? parent->docPref + u'-' + QString::number(parent->docNum) : QString()) + u')';
            }
            return std::nullopt;
        case Kind::outcomeTask.value():
            // The prefix decides the form: with it the title is prefix and number, where an unset
            // number leaves "AB-"; without it the document's date is used.
            if (auto d = repo.getDocOutcomeTask(id)) {
                if (d->docPref)
                    return *d->docPref + u'-' + (d->docNum ? QString::number(*d->docNum) : QString());
                return kDateFormatter.format(d->docDate);
            }
            return std::nullopt;
        default:
            // Kinds with a fixed title.
            return queueKindTitle(kind);
        }
    };
    // No id gives the kind's title, an id whose document is gone gives the marker, and otherwise
    // the document's own title is used.
    auto titleOf = [docTitle](IDocumentType kind, std::optional<qint64> id) -> QString {
        if (!id)
            return queueKindTitle(kind);
        return docTitle(kind, *id).value_or(queueNotFound());
    };
    // Used by records that act on documents of several kinds or whose node does not tell the kind:
    // the document's kind goes before its title.
    auto pair = [titleOf](IDocumentType kind, std::optional<qint64> id) -> QString {
        return queueKindTitle(kind) + u' ' + titleOf(kind, id);
    };
    // A document's own page; for a box or ticket its parent's, found at tap.
    const auto openDoc = [](IDocumentType kind, qint64 id, std::optional<ModIntroduceModel> introduce = std::nullopt) {
        // Wrapped in an optional here so that callers can write it in a conditional expression
        // against std::nullopt.
        return std::optional<QueueTap>(QueueTap{QueueTap::Open::document, kind, id, std::move(introduce)});
    };
    // What an update or delete record opens: its document's page, for the kinds that have one.
    const auto changed = [openDoc](IDocumentType kind, std::optional<qint64> id) -> std::optional<QueueTap> {
        // These are raw IDocumentType values, so they must follow that type if its numbering
        // changes. The same holds for the shorter check in the modIntroduce case below.
        static const int kOpened[] = {7, 8, 23, 26, 25, 24, 4, 3, 13};
        if (!id || std::find(std::begin(kOpened), std::end(kOpened), kind.value()) == std::end(kOpened))
            return std::nullopt;
        return openDoc(kind, *id);
    };
    // The dreestr kind only fills the field: queueTapRoute picks the page of a registry tap by
    // `open` and does not look at `kind`. A link without a registry id opens nothing.
    const auto registry = [](QueueTap::Open open, std::optional<qint64> id) -> std::optional<QueueTap> {
        if (!id)
            return std::nullopt;
        return QueueTap{open, Kind::dreestr, *id, std::nullopt};
    };
    // The helpers are captured by value because the reader outlives this call; only the repository
    // is held by reference.
    return [&repo, docTitle, titleOf, pair, openDoc, changed, registry](const SendingQueueElementModel &e) -> std::optional<QueueRow> {
        // For the operation kinds this is the id of the operation's record, which in turn names
        // the document; for the others it is the document's own id.
        const qint64 id = e.docId;
        switch (e.docType.value()) {
        case Kind::modRepaidVsd.value():
            if (auto r = repo.getModRepaidVsd(id))
                return QueueRow{pair(Kind::outcome, r->docLocalId), r->error, openDoc(Kind::outcome, r->docLocalId)};
            return std::nullopt;
        case Kind::modIntroduce.value():
            if (auto r = repo.getModIntroduce(id)) {
                // Only the posted kinds have a page to open here.
                const int k = r->docType.value();
                const bool opens = k == 7 || k == 4 || k == 3 || k == 13;
                // The record travels with the tap, so the page is marked by this very record and
                // not by one looked up later.
                return QueueRow{pair(r->docType, r->docLocalId), r->error,
                                opens ? openDoc(r->docType, r->docLocalId, *r) : std::nullopt};
            }
            return std::nullopt;
        case Kind::modDocDelete.value():
            if (auto r = repo.getModDocDelete(id))
                return QueueRow{pair(r->docType, r->docLocalId), r->error, changed(r->docType, r->docLocalId)};
            return std::nullopt;
        case Kind::modDocUpdate.value():
            if (auto r = repo.getModDocUpdate(id))
                return QueueRow{pair(r->docType, r->docLocalId), r->error, changed(r->docType, r->docLocalId)};
            return std::nullopt;
        case Kind::hreestrReisModDreestr.value():
            if (auto r = repo.getModHreestrReisModDreestr(id)) {
                // The link names its trip by id alone: a gone trip reads as the marker only.
                QString title = r->hreestrReisLocalId ? docTitle(Kind::hreestrReis, *r->hreestrReisLocalId).value_or(queueNotFound())
                                                      : queueKindTitle(Kind::hreestrReis);
                return QueueRow{title, r->error, registry(QueueTap::Open::dreestr, r->dreestrLocalId)};
            }
            return std::nullopt;
        case Kind::modInmoveSetDreestr.value():
            // The node already names the operation, so the title is the movement alone, and the
            // tap leads to the registry it is linked to instead of the movement. Receipts below
            // work the same way.
            if (auto r = repo.getModInmoveSetDreestr(id))
                return QueueRow{titleOf(Kind::inmove, r->docLocalId), r->error,
                                registry(QueueTap::Open::dreestrInmove, r->dreestrLocalId)};
            return std::nullopt;
        case Kind::modProdIncomeSetDreestr.value():
            if (auto r = repo.getModProdIncomeSetDreestr(id))
                return QueueRow{titleOf(Kind::prodIncome, r->docLocalId), r->error,
                                registry(QueueTap::Open::dreestrInmove, r->dreestrLocalId)};
            return std::nullopt;
        case Kind::tara.value():
            // The record is read only to see that it exists; the row has a fixed title, no error
            // and no tap.
            if (repo.getDocTara(id))
                return QueueRow{titleOf(Kind::tara, id), std::nullopt, std::nullopt};
            return std::nullopt;
        case Kind::newParty.value():
            if (auto d = repo.getNewParty(id))
                return QueueRow{titleOf(Kind::newParty, id), d->error, std::nullopt};
            return std::nullopt;
        case Kind::newDriver.value():
            if (auto d = repo.getNewDriver(id))
                return QueueRow{titleOf(Kind::newDriver, id), d->error, std::nullopt};
            return std::nullopt;
// Covers kinds whose queue entry is the document itself. The record is read first for existence
// and error, and titleOf then reads it again for the title, so a gone document gives no row here
// instead of a ghost. `opens` is false for kinds that queueTapRoute has no page for.
#define VM_QUEUE_DOC(kind, read, opens)                                                                              \
    case Kind::kind.value():                                                                                            \
        if (auto d = repo.read(id))                                                                                  \
            return QueueRow{titleOf(Kind::kind, id), d->error, opens ? openDoc(Kind::kind, id) : std::nullopt};         \
        return std::nullopt;
            VM_QUEUE_DOC(hreestrReis, getDocHreestrReis, true)
            VM_QUEUE_DOC(hreestrTicket, getDocHreestrTicket, true)
            VM_QUEUE_DOC(hreestrBox, getDocHreestrBox, true)
            VM_QUEUE_DOC(hreestrConGroup, getDocHreestrConGroup, true)
            VM_QUEUE_DOC(prodincomeBox, getDocProdincomeBox, true)
            VM_QUEUE_DOC(inmoveBox, getDocInmoveBox, true)
            VM_QUEUE_DOC(inmove, getDocInmove, true)
            VM_QUEUE_DOC(prodIncome, getDocProdIncome, true)
            VM_QUEUE_DOC(outcome, getDocOutcome, true)
            VM_QUEUE_DOC(hreestr, getDocHreestr, false)
            VM_QUEUE_DOC(dreestr, getDocDreestr, true)
            VM_QUEUE_DOC(ireestr, getDocIreestr, false)
            VM_QUEUE_DOC(outcomeTask, getDocOutcomeTask, false)
#undef VM_QUEUE_DOC
        }
        // Reached by kinds without a case: the entry is counted by buildQueueTree if its kind is
        // listed there, but gets no row.
        return std::nullopt;
    };
}

} // namespace vm
