/*
 * Turns a tap on a queue row into a route and its arguments, reading the documents at that moment
 * instead of trusting what the tree held. queueTapRoute sends registry taps straight to
 * registryRoute; for the others pageDocument first swaps a box, ticket or group for its parent,
 * and the resulting kind then selects the page. Any record missing on the way ends in nullopt, so
 * a caller gets either a complete route or none.
 */
#include "ui/page/settings/settings_queue_route.h"

#include "domain/repository/wp_collections_repository.h"
#include "ui/router/outcome_page_opt.h"
#include "ui/router/routes.h"

namespace vm {

namespace {

// A copy of a document for its page, marked posted when its introduce
// record posts it or was never sent.
template <typename Doc>
Doc settingsQueuePrepared(Doc doc, const std::optional<ModIntroduceModel> &introduce)
{
    // No record means not posted. With a record whose direction is false, the result depends on
    // the timestamp: unset gives true, set gives false. Only this copy is changed, not the stored
    // document.
    doc.introduceStatus = introduce && (introduce->introduceDirection || !introduce->sendingTimestamp);
    return doc;
}

// Names a document without loading it, so that pageDocument can replace a child by its parent
// before the page's document is read.
struct DocRef {
    IDocumentType kind;
    qint64 id = 0;
};

// The parent of a box, ticket or group; none when the record or its parent is gone.
template <typename Child>
std::optional<DocRef> parentOf(const std::optional<Child> &child, IDocumentType parentKind)
{
    if (!child)
        return std::nullopt;
    // The check is made on the child's type at compile time: an optional parent id can be
    // dereferenced and a plain number cannot. Only the matching branch is compiled for each type,
    // which lets one template serve both.
    if constexpr (requires { *child->parentLocalId; }) {   // a ticket may have no parent
        if (!child->parentLocalId)
            return std::nullopt;
        return DocRef{parentKind, *child->parentLocalId};
    } else {
        return DocRef{parentKind, child->parentLocalId};
    }
}

// The document whose page an entry opens: a box, ticket or group opens its parent's page.
std::optional<DocRef> pageDocument(WpCollectionsRepository &repo, DocRef doc)
{
    // One step is enough, since the parent kinds named here have pages of their own. Only the link
    // is followed; whether the parent still exists shows when queueTapRoute reads it. A ticket
    // with parent 40 becomes {hreestrReis, 40}.
    switch (doc.kind.value()) {
    case IDocumentType::hreestrTicket.value(): return parentOf(repo.getDocHreestrTicket(doc.id), IDocumentType::hreestrReis);
    case IDocumentType::hreestrBox.value(): return parentOf(repo.getDocHreestrBox(doc.id), IDocumentType::hreestrReis);
    case IDocumentType::hreestrConGroup.value():
        return parentOf(repo.getDocHreestrConGroup(doc.id), IDocumentType::hreestrReis);
    case IDocumentType::prodincomeBox.value(): return parentOf(repo.getDocProdincomeBox(doc.id), IDocumentType::prodIncome);
    case IDocumentType::inmoveBox.value(): return parentOf(repo.getDocInmoveBox(doc.id), IDocumentType::inmove);
    default: return doc;
    }
}

// The flag selects the argument key and the route together, and the two must stay paired. The
// registry is passed as a copy inside the variant.
std::optional<QueueRoute> registryRoute(const std::optional<DreestrModel> &registry, bool harvest)
{
    if (!registry)
        return std::nullopt;
    QVariantMap args;
    args.insert(harvest ? QStringLiteral("dreestrDoc") : QStringLiteral("dreestrInmoveDoc"), QVariant::fromValue(*registry));
    return QueueRoute{harvest ? route::docsConcreteDreestr : route::docsConcreteDreestrInmove, std::move(args)};
}

using IntroduceOf = std::function<std::optional<ModIntroduceModel>(qint64 id, IDocumentType kind)>;

// The page of a document that opens marked by its introduce record.
template <typename Doc>
std::optional<QueueRoute> postedRoute(const std::optional<Doc> &doc, const QString &route, const QString &argKey,
                                      IDocumentType kind, const IntroduceOf &introduceOf)
{
    // Checked before introduceOf is called, so no introduce record is looked up for a document
    // that is gone.
    if (!doc)
        return std::nullopt;
    QVariantMap args;
    args.insert(argKey, QVariant::fromValue(settingsQueuePrepared(*doc, introduceOf(doc->id, kind))));
    return QueueRoute{route, std::move(args)};
}

} // namespace

std::optional<QueueRoute> queueTapRoute(WpCollectionsRepository &repo, const QueueTap &tap,
                                        const std::function<std::optional<ProdOrderModel>(qint64 id)> &prodOrder)
{
    // For these taps localId is a registry id, so this has to come before the id is read as that
    // of a document of tap.kind.
    if (tap.open != QueueTap::Open::document)
        return registryRoute(repo.getDocDreestr(tap.localId), tap.open == QueueTap::Open::dreestr);
    const std::optional<DocRef> doc = pageDocument(repo, {tap.kind, tap.localId});
    if (!doc)
        return std::nullopt;
    // The tap's own record has priority, and the repository is asked only without one. The
    // references are good because the function is used only during this call.
    const IntroduceOf introduceOf = [&repo, &tap](qint64 id, IDocumentType kind) {
        return tap.introduce ? tap.introduce : repo.getModIntroduceFromDoc(id, kind);
    };
    switch (doc->kind.value()) {
    case IDocumentType::hreestrReis.value():
        return postedRoute(repo.getDocHreestrReis(doc->id), route::docsConcreteHreestrReis, QStringLiteral("hreestrReisDoc"),
                           IDocumentType::hreestrReis, introduceOf);
    case IDocumentType::inmove.value():
        return postedRoute(repo.getDocInmove(doc->id), route::docsConcreteInmove, QStringLiteral("inmoveDoc"),
                           IDocumentType::inmove, introduceOf);
    case IDocumentType::prodIncome.value(): {
        // Kept in a variable because its production order id is needed again after the route is
        // built.
        const std::optional<ProdIncomeModel> receipt = repo.getDocProdIncome(doc->id);
        std::optional<QueueRoute> opened = postedRoute(receipt, route::docsConcreteProdIncome, QStringLiteral("prodIncomeDoc"),
                                                       IDocumentType::prodIncome, introduceOf);
        // A route exists only if the receipt was found, so the receipt can be dereferenced inside.
        if (opened) {
            // The callback may be empty, so it is tested along with the id before the call.
            const std::optional<ProdOrderModel> order =
                receipt->prodOrderId && prodOrder ? prodOrder(*receipt->prodOrderId) : std::nullopt;
            // The key is inserted in either case; without an order it holds an invalid QVariant.
            opened->args.insert(QStringLiteral("prodOrder"), order ? QVariant::fromValue(*order) : QVariant());
        }
        return opened;
    }
    case IDocumentType::outcome.value(): {
        // This page takes ids instead of a document copy, so the shipment is read to make sure it
        // exists and to get its parent task, and no introduce record is involved.
        const std::optional<OutcomeModel> shipment = repo.getDocOutcome(doc->id);
        if (!shipment)
            return std::nullopt;
        DocOutcomePageOpt opt;
        opt.currentDocId = shipment->id;
        opt.parentReestrDocId = shipment->taskLocalId;
        QVariantMap args;
        args.insert(QString::fromLatin1(DocOutcomePageOpt::kArgKey), QVariant::fromValue(opt));
        return QueueRoute{route::docsConcreteOutcome, std::move(args)};
    }
    case IDocumentType::dreestr.value(): {
        const std::optional<DreestrModel> registry = repo.getDocDreestr(doc->id);
        // A tap on the registry itself does not say which of the two pages it belongs to, so the
        // registry's type decides. A missing registry gives false here, which has no effect
        // because registryRoute then returns nullopt.
        return registryRoute(registry, registry && registry->reestrType == DreestrTypes::harvest);
    }
    default:
        return std::nullopt;
    }
}

} // namespace vm
