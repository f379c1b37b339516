/*
 * Writes the link records between harvest trips and driver registries, and makes a registry when
 * no sibling has one to share. Attaching goes from the cheapest outcome to the dearest: nothing to
 * do, join a sibling's registry, make a new one under a fresh number. Detaching is one more link
 * record, with no registry in it. Nothing is remembered between calls, so each method reads the
 * present link from the repository.
 */
#include "ui/page/docs_concrete_hreestr_reis/reis_driver_registry.h"

#include "domain/model/mod/hreestr_reis_mod_dreestr_model.h"
#include "domain/model/registry/dreestr_model.h"
#include "domain/model/registry/hreestr_model.h"
#include "domain/repository/wp_collections_repository.h"
#include "domain/store/store_error.h"
#include "domain/store/wp_sys_store.h"
#include "ui/page/docs_concrete_hreestr_reis/reis_rules.h"

namespace vm {

ReisDriverRegistry::ReisDriverRegistry(WpCollectionsRepository &repo, WpSysStore &numbering)
    : m_repo(repo), m_numbering(numbering)
{
}

bool ReisDriverRegistry::printed(qint64 tripLocalId) const
{
    // A trip that is not in the repository counts as printed only if a link record exists for it.
    const auto stored = m_repo.getDocHreestrReis(tripLocalId);
    return (stored && stored->dreestrLocalId) || m_repo.getModHreestrReisModDreestrFromPpu(tripLocalId);
}

ReisDriverRegistry::Attached ReisDriverRegistry::attach(const HreestrReisModel &stored,
                                                        std::optional<qint64> jurpersonId, const DateTime &now)
{
    // Returned untouched, this says registryId -1 and made false: the trip already had its
    // registry or a link.
    Attached done;
    const auto link = m_repo.getModHreestrReisModDreestrFromPpu(stored.id);
    if (stored.dreestrLocalId || link)
        return done;
    // The parent id is dereferenced from here on, for the siblings and for the site, so a trip
    // without one must stop here.
    if (!stored.parentLocalId)
        throw StoreError(QStringLiteral("Реестр весовщика не найден"));
    const QList<HreestrReisModel> siblings = m_repo.getDocHreestrReisListFromReestrAsMod(*stored.parentLocalId);
    const std::vector<HreestrReisModel> list(siblings.begin(), siblings.end());
    HreestrReisModDreestrModel record;
    record.id = -1;
    record.hreestrReisId = stored.serverId;
    record.hreestrReisLocalId = stored.id;
    record.timestamp = now;
    if (const auto sibling = reisDriverRegistrySibling(stored, list)) {
        record.dreestrId = sibling->dreestrId;
        record.dreestrLocalId = sibling->dreestrLocalId;
        m_repo.addModHreestrReisModDreestr(record);
        done.registryId = sibling->dreestrLocalId.value_or(-1);
        return done;
    }
    // A driver registry belongs to the trip's site. A trip made elsewhere
    // arrives without one (-1) and no download gives it one: its harvest
    // registry's site stands in. With neither, a registry of no site would
    // reach the server: nothing is made, numbered or linked.
    qint64 site = stored.zskId;
    if (site <= 0) {
        const std::optional<HreestrModel> registry = m_repo.getDocHreestr(*stored.parentLocalId);
        site = registry ? registry->zskId : -1;
    }
    if (site <= 0)
        throw StoreError(QString::fromUtf8("Реестр водителя не создан: площадка не указана ни у рейса, ни у его "
                                           "реестра весовщика. Укажите площадку реестра весовщика на сервере и "
                                           "выполните синхронизацию документов с сервером."));
    const QString kindName = numbering_kind::dreestr();
    // The number is read here, but the counter moves on only after the registry has been added. If
    // the adding throws, the number is not spent.
    const collections::DocModel kind = m_numbering.getInfo(kindName);
    const qint64 number = m_numbering.getCheckedNextNum(kindName);
    DreestrModel registry;
    registry.id = -1;
    registry.status = DocStatuses::closed;
    registry.zskId = site;
    if (jurpersonId)
        registry.jurpersonId = *jurpersonId;
    registry.docType = kind.doctype;
    registry.docPref = kind.docpref;
    registry.docDate = now;
    registry.createTimestamp = now;
    registry.docNum = number;
    registry.docStatus = 0;
    registry.reestrType = DreestrTypes::harvest;
    const qint64 registryId = m_repo.addDocDreestr(registry);
    m_numbering.toNextNum(kindName, number);
    // Only the local id is filled in: dreestrId is left as it was, since the add returned just a
    // local one.
    record.dreestrLocalId = registryId;
    m_repo.addModHreestrReisModDreestr(record);
    done.registryId = registryId;
    done.made = true;
    return done;
}

void ReisDriverRegistry::detachOnCorrection(HreestrReisModel &model, const HreestrReisModel &before, bool moved)
{
    // One matching id is enough, and an empty id matches nothing. Driver ids 7 and 7 make the same
    // driver even if the local ids differ; two trips with no driver ids at all do not.
    const bool sameDriver = (model.driverId && model.driverId == before.driverId)
                            || (model.driverLocalId && model.driverLocalId == before.driverLocalId);
    if (sameDriver && model.partyAgnId == before.partyAgnId && !moved)
        return;
    const auto link = m_repo.getModHreestrReisModDreestrFromPpu(model.id);
    if (!model.dreestrId && !model.dreestrLocalId && !link)
        return;
    // The caller's model is changed in place and is not stored here; this method itself writes
    // just the link record.
    model.dreestrId.reset();
    model.dreestrLocalId.reset();
    HreestrReisModDreestrModel detach;
    detach.id = -1;
    detach.hreestrReisId = model.serverId;
    detach.hreestrReisLocalId = model.id;
    m_repo.addModHreestrReisModDreestr(detach);
}

} // namespace vm
