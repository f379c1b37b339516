#include "ui/page/docs_concrete_hreestr_reis/reis_registry_move.h"

#include "domain/repository/wp_collections_repository.h"
#include "domain/store/wp_store/wp_store.h"
#include "ui/router/page_life.h"
#include "ui/widget/session_lists.h"
#include "utils/date_format.h"

namespace vm {

namespace {

// "Смена: <shift> (<prefix> - <number>)": an unknown shift, a missing prefix or number shows as empty text.
QString registryTitle(const HreestrModel &registry, const std::vector<WorkShiftModel> &shifts)
{
    QString shift;
    for (const WorkShiftModel &w : shifts) {
        if (w.id == registry.wshiftId) {
            shift = QString::number(w.shiftNumb);
            break;
        }
    }
    const QString number = registry.docNum ? QString::number(*registry.docNum) : QString();
    return QStringLiteral("Смена: ") + shift + QStringLiteral(" (") + registry.docPref.value_or(QString())
           + QStringLiteral(" - ") + number + QLatin1Char(')');
}

// "<shift date> (<weigher>)": an unknown weigher shows as empty text.
QString registrySubtitle(const HreestrModel &registry, const std::vector<PersonModel> &persons)
{
    QString weigher;
    for (const PersonModel &p : persons) {
        if (p.userId == registry.weightUserId) {
            weigher = p.name;
            break;
        }
    }
    return kDateFormatter.format(registry.whiftDate) + QStringLiteral(" (") + weigher + QLatin1Char(')');
}

} // namespace

ReisRegistryMove::ReisRegistryMove(PageLife &life, WpStore &session, WpCollectionsRepository &repo)
    : m_life(life), m_session(session), m_repo(repo)
{
}

QCoro::Task<> ReisRegistryMove::choose(std::optional<HreestrReisModel> &trip)
{
    const QList<HreestrModel> stored = m_repo.getDocHreestrList();
    const std::vector<HreestrModel> registries(stored.begin(), stored.end());
    if (!trip || !trip->parentLocalId || !m_dialog)
        co_return;
    if (!findById(registries, trip->parentLocalId))
        co_return;
    auto move = std::make_shared<ReisHreestrMove>();
    const std::vector<WorkShiftModel> shifts = m_session.workShiftList.value();
    const std::vector<PersonModel> persons = m_session.personList.value();
    for (const HreestrModel &registry : registries)
        move->cards.push_back({registry.id, registryTitle(registry, shifts), registrySubtitle(registry, persons)});
    move->selectedHreestr.set(trip->parentLocalId);
    const bool accepted = co_await m_life.guard(m_dialog(move));
    const std::optional<HreestrModel> chosen = findById(registries, move->selectedHreestr.value());
    // OK on the trip's own registry moves nothing: keeping the driver-registry link then is what the weigher saw.
    if (!accepted || !chosen || !trip || chosen->id == trip->parentLocalId)
        co_return;
    trip->parentId = chosen->serverId;
    trip->parentLocalId = chosen->id;
    const auto link = m_repo.getModHreestrReisModDreestrFromPpu(trip->id);
    // A record without a driver registry means the trip is being detached already.
    if (!trip->dreestrId && !trip->dreestrLocalId) {
        if (link && link->dreestrLocalId)
            changed = true;
    } else if (!link || link->dreestrLocalId) {
        changed = true;
    }
}

} // namespace vm
