#include "ui/page/settings/settings_queue_route.h"

#include "domain/repository/wp_collections_repository.h"
#include "ui/page/docs_concrete_outcome/outcome_page_opt.h"
#include "ui/router/routes.h"

namespace vm {

namespace {

// A copy of a document for its page, marked posted when its introduce
// record posts it or was never sent.
template <typename Doc>
Doc settingsQueuePrepared(Doc doc, const std::optional<ModIntroduceModel> &introduce)
{
    doc.introduceStatus = introduce && (introduce->introduceDirection || !introduce->sendingTimestamp);
    return doc;
}

} // namespace

std::optional<QueueRoute> queueTapRoute(WpCollectionsRepository &repo, const QueueTap &tap,
                                        const std::function<std::optional<ProdOrderModel>(qint64 id)> &prodOrder)
{
    const auto introduceOf = [&repo, &tap](qint64 id, IDocumentType kind) {
        return tap.introduce ? tap.introduce : repo.getModIntroduceFromDoc(id, kind);
    };
    QString route;
    QVariantMap args;
    switch (tap.open) {
    case QueueTap::Open::dreestr:
    case QueueTap::Open::dreestrInmove: {
        const std::optional<DreestrModel> registry = repo.getDocDreestr(tap.localId);
        if (!registry)
            return std::nullopt;
        const bool harvest = tap.open == QueueTap::Open::dreestr;
        route = harvest ? route::docsConcreteDreestr : route::docsConcreteDreestrInmove;
        args.insert(harvest ? QStringLiteral("dreestrDoc") : QStringLiteral("dreestrInmoveDoc"), QVariant::fromValue(*registry));
        break;
    }
    case QueueTap::Open::document: {
        // A box or ticket opens its parent's page.
        IDocumentType kind = tap.kind;
        qint64 id = tap.localId;
        switch (kind.value()) {
        case IDocumentType::hreestrTicket.value(): {
            const std::optional<HreestrTicketModel> ticket = repo.getDocHreestrTicket(id);
            if (!ticket || !ticket->parentLocalId)
                return std::nullopt;
            kind = IDocumentType::hreestrReis;
            id = *ticket->parentLocalId;
            break;
        }
        case IDocumentType::hreestrBox.value(): {
            const std::optional<HreestrBoxModel> box = repo.getDocHreestrBox(id);
            if (!box)
                return std::nullopt;
            kind = IDocumentType::hreestrReis;
            id = box->parentLocalId;
            break;
        }
        case IDocumentType::hreestrConGroup.value(): {
            const std::optional<HreestrConGroupModel> group = repo.getDocHreestrConGroup(id);
            if (!group)
                return std::nullopt;
            kind = IDocumentType::hreestrReis;
            id = group->parentLocalId;
            break;
        }
        case IDocumentType::prodincomeBox.value(): {
            const std::optional<ProdincomeBoxModel> box = repo.getDocProdincomeBox(id);
            if (!box)
                return std::nullopt;
            kind = IDocumentType::prodIncome;
            id = box->parentLocalId;
            break;
        }
        case IDocumentType::inmoveBox.value(): {
            const std::optional<InmoveBoxModel> box = repo.getDocInmoveBox(id);
            if (!box)
                return std::nullopt;
            kind = IDocumentType::inmove;
            id = box->parentLocalId;
            break;
        }
        default:
            break;
        }
        switch (kind.value()) {
        case IDocumentType::hreestrReis.value(): {
            const std::optional<HreestrReisModel> trip = repo.getDocHreestrReis(id);
            if (!trip)
                return std::nullopt;
            route = route::docsConcreteHreestrReis;
            args.insert(QStringLiteral("hreestrReisDoc"),
                        QVariant::fromValue(settingsQueuePrepared(*trip, introduceOf(trip->id, IDocumentType::hreestrReis))));
            break;
        }
        case IDocumentType::inmove.value(): {
            const std::optional<InmoveModel> doc = repo.getDocInmove(id);
            if (!doc)
                return std::nullopt;
            route = route::docsConcreteInmove;
            args.insert(QStringLiteral("inmoveDoc"),
                        QVariant::fromValue(settingsQueuePrepared(*doc, introduceOf(doc->id, IDocumentType::inmove))));
            break;
        }
        case IDocumentType::prodIncome.value(): {
            const std::optional<ProdIncomeModel> doc = repo.getDocProdIncome(id);
            if (!doc)
                return std::nullopt;
            route = route::docsConcreteProdIncome;
            args.insert(QStringLiteral("prodIncomeDoc"),
                        QVariant::fromValue(settingsQueuePrepared(*doc, introduceOf(doc->id, IDocumentType::prodIncome))));
            const std::optional<ProdOrderModel> order =
                doc->prodOrderId && prodOrder ? prodOrder(*doc->prodOrderId) : std::nullopt;
            args.insert(QStringLiteral("prodOrder"), order ? QVariant::fromValue(*order) : QVariant());
            break;
        }
        case IDocumentType::outcome.value(): {
            const std::optional<OutcomeModel> doc = repo.getDocOutcome(id);
            if (!doc)
                return std::nullopt;
            route = route::docsConcreteOutcome;
            DocOutcomePageOpt opt;
            opt.currentDocId = doc->id;
            opt.parentReestrDocId = doc->taskLocalId;
            args.insert(QString::fromLatin1(DocOutcomePageOpt::kArgKey), QVariant::fromValue(opt));
            break;
        }
        case IDocumentType::dreestr.value(): {
            const std::optional<DreestrModel> registry = repo.getDocDreestr(id);
            if (!registry)
                return std::nullopt;
            const bool harvest = registry->reestrType == DreestrTypes::harvest;
            route = harvest ? route::docsConcreteDreestr : route::docsConcreteDreestrInmove;
            args.insert(harvest ? QStringLiteral("dreestrDoc") : QStringLiteral("dreestrInmoveDoc"),
                        QVariant::fromValue(*registry));
            break;
        }
        default:
            return std::nullopt;
        }
        break;
    }
    }
    return QueueRoute{std::move(route), std::move(args)};
}

} // namespace vm
