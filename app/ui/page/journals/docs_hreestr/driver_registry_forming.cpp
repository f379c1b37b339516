/*
 * Gathers the given trips by owner and writes each owner's missing registry and links through the
 * documents repository. Each pass collects one owner's trips, looks for one that is already
 * linked, and either reuses its registry ids or stores a new registry and advances the numbering.
 * The loop that writes the links then skips trips already linked, so a repeated run with refreshed
 * trips adds nothing for them.
 */
#include "ui/page/journals/docs_hreestr/driver_registry_forming.h"

#include "domain/repository/wp_collections_repository.h"
#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_sys_store.h"
#include "ui/page/journals/journal/journal_session.h"

#include <algorithm>
#include <optional>

namespace vm {

bool tripInDriverRegistry(const HreestrReisModel &t)
{
    return t.dreestrId.has_value() || t.dreestrLocalId.has_value();
}

void DriverRegistryForming::run(const std::vector<HreestrReisModel> &shown) const
{
    WpCollectionsRepository &repo = docs.repository();
    std::vector<std::optional<qint64>> owners;
    for (const HreestrReisModel &t : shown) {
        // Optionals are compared here, so trips without an owner form one group of their own.
        if (std::find(owners.begin(), owners.end(), t.partyAgnId) == owners.end())
            owners.push_back(t.partyAgnId);
    }
    const QString kindName = numbering_kind::dreestr();
    for (const std::optional<qint64> &owner : owners) {
        std::vector<HreestrReisModel> group;
        for (const HreestrReisModel &t : shown) {
            if (t.partyAgnId == owner)
                group.push_back(t);
        }
        // The first linked trip decides the registry for the whole group. If the second of three
        // trips is in registry 50, the first and third join 50 and no number is used.
        const auto linked = std::find_if(group.begin(), group.end(), tripInDriverRegistry);
        // The registry, its number and its links are one change: a failure
        // leaves no closed registry queued without its trips.
        repo.runInTransaction([&] {
            std::optional<qint64> dreestrId;
            std::optional<qint64> dreestrLocalId;
            // A new registry yields only a local id; a reused one passes on whichever ids the
            // linked trip has.
            if (linked == group.end()) {
                const collections::DocModel info = numbers.getInfo(kindName);
                DreestrModel d;
                d.id = -1;
                d.status = DocStatuses::closed;
                d.zskId = reestr.zskId;
                if (session.currentWp && session.currentWp->value())
                    d.jurpersonId = session.currentWp->value()->jurpersonId;
                d.docType = info.doctype;
                d.docPref = info.docpref;
                d.docDate = reestr.whiftDate;
                d.docNum = numbers.getCheckedNextNum(kindName);
                d.docStatus = 0;
                d.reestrType = DreestrTypes::harvest;
                d.createTimestamp = now;
                dreestrLocalId = repo.addDocDreestr(d);
                // The numbering moves on by the number just stored, so the next owner's pass does
                // not take it again.
                numbers.toNextNum(kindName, d.docNum);
            } else {
                dreestrId = linked->dreestrId;
                dreestrLocalId = linked->dreestrLocalId;
            }
            for (const HreestrReisModel &t : group) {
                // Linked trips keep their present registry, even if it differs from the one chosen
                // above.
                if (tripInDriverRegistry(t))
                    continue;
                const HreestrReisModDreestrModel link{.id = -1,
                                                      .hreestrReisId = t.serverId,
                                                      .hreestrReisLocalId = t.id,
                                                      .dreestrId = dreestrId,
                                                      .dreestrLocalId = dreestrLocalId,
                                                      .timestamp = now};
                repo.addModHreestrReisModDreestr(link);
            }
        });
    }
}

} // namespace vm
