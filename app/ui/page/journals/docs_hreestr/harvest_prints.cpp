/*
 * Turns lists of harvest trips into print requests for the weigher's and the driver's forms. Both
 * print methods first collect the distinct values the trips are split by, then keep the
 * combinations that at least one trip really has. With nothing to choose between, the request goes
 * straight to the printer; otherwise the combinations become nested cards whose buttons carry
 * ready requests, and the choice is recorded and handed to the dialog callback. Departments take
 * part only when the settings ask for them.
 */
#include "ui/page/journals/docs_hreestr/harvest_prints.h"

#include "domain/repository/wp_collections_repository.h"
#include "domain/store/settings/settings_store.h"
#include "domain/store/wp_docs_store.h"
#include "ui/page/journals/docs_hreestr/driver_registry_forming.h"
#include "ui/router/page_life.h"

#include <algorithm>

namespace vm {

namespace {

// Distinct present values in first-occurrence order.
template <typename T>
void hreestrAppendDistinct(std::vector<T> &list, const std::optional<T> &value)
{
    // The order of first appearance is kept because the cards and buttons built from these lists
    // follow it.
    if (value && std::find(list.begin(), list.end(), *value) == list.end())
        list.push_back(*value);
}

} // namespace

// The links, page life and failure are held by reference, so they must outlive this object,
// including its suspended coroutines.
HarvestPrints::HarvestPrints(const HarvestJournalLinks &links, PageLife &life, Obs<std::optional<QString>> &failure)
    : m_links(links), m_life(life), m_failure(failure)
{
}

// Without settings the answer is no, and departments play no part in the split.
bool HarvestPrints::byDept() const
{
    return m_links.settings && m_links.settings->docs().hreestrPrintByDept;
}

bool HarvestPrints::conGroups() const
{
    return m_links.settings && m_links.settings->global().appMode.contains(AppModes::conGroups);
}

// Without a printer the request is dropped silently. A standard exception ends here as text in the
// failure observable, so the coroutines that call this carry on normally.
void HarvestPrints::print(const PrintRequest &request)
{
    if (!m_links.print)
        return;
    try {
        m_links.print->print(request);
    } catch (const std::exception &e) {
        m_failure.setForced(QString::fromUtf8(e.what()));
    }
}

QCoro::Task<> HarvestPrints::offer(HarvestPrintChoice choice)
{
    // Stored before the move below empties the argument, so the choice can be read while the
    // dialog is still open.
    lastChoice = choice;
    if (m_links.showPrintChoice)
        co_await m_life.guard(m_links.showPrintChoice(std::move(choice)));
}

// Queries the repository on each call, which is why the callers keep the result per trip instead
// of asking again for each combination.
std::optional<qint64> HarvestPrints::fieldDeptIdFromReis(const HreestrReisModel &trip) const
{
    const QList<HreestrTicketModel> tickets = m_links.docs->repository().getDocHreestrTicketListFromReis(trip.id);
    if (tickets.isEmpty())
        return std::nullopt;
    for (const HarvPlanModel &p : journal::listOf(m_links.lists.harvPlanList)) {
        // The first plan row for the field ends the search, even when that row has no department.
        if (tickets.front().fieldId && p.fieldId == *tickets.front().fieldId)
            return p.deptId;
    }
    return std::nullopt;
}

namespace {

// Takes the name from the first plan row of the department; an unknown department or a missing
// name gives an empty string.
QString hreestrDeptName(const HarvestLists &lists, qint64 dept)
{
    for (const HarvPlanModel &p : journal::listOf(lists.harvPlanList)) {
        if (p.deptId && *p.deptId == dept)
            return p.deptName.value_or(QString());
    }
    return {};
}

// The owners' cards, under one card per department when the site prints by
// department.
template <class OwnerCards>
std::vector<HarvestPrintCard> hreestrCardsByDept(const HarvestLists &lists, bool byDept, const std::vector<qint64> &depts,
                                                 const OwnerCards &ownerCards)
{
    // The 0 is only a placeholder: the card builders ignore their key when departments are off.
    if (!byDept)
        return ownerCards(0);
    std::vector<HarvestPrintCard> cards;
    for (const qint64 d : depts)
        cards.push_back({QStringLiteral("Подразделение: ") + hreestrDeptName(lists, d), ownerCards(d), {}});
    return cards;
}

QString hreestrOwnerName(const HarvestLists &lists, qint64 owner)
{
    const AgnlistModel *a = journal::findIn(journal::listOf(lists.agnList), owner);
    return a ? a->agnName : QString();
}

} // namespace

// Works in stages: refuse if a trip is unlinked, take the separate path for the container group
// mode, otherwise split by owner, material and, if set, department.
QCoro::Task<> HarvestPrints::printRegistry(qint64 reestrId, std::vector<HreestrReisModel> all)
{
    // One unlinked trip stops the whole print, before any request is built.
    if (std::any_of(all.begin(), all.end(), [](const HreestrReisModel &t) { return !tripInDriverRegistry(t); })) {
        co_await m_life.guard(m_links.dialogs.attention(
            QStringLiteral("Для печати документа необходимо сформировать все реестры водителей!")));
        co_return;
    }
    if (conGroups()) {
        std::vector<HreestrReisModel> ordered = all;
        // Trips without a gross weighing time count as kMinDateTime, and the stable sort keeps
        // trips with equal times in their given order.
        std::stable_sort(ordered.begin(), ordered.end(), [](const HreestrReisModel &a, const HreestrReisModel &b) {
            return a.bruttoDate.value_or(kMinDateTime).isBefore(b.bruttoDate.value_or(kMinDateTime));
        });
        std::vector<qint64> sorts;
        for (const HreestrReisModel &t : ordered) {
            QList<HreestrConGroupModel> groups = m_links.docs->repository().getDocHreestrConGroupListFromReis(t.id);
            std::stable_sort(groups.begin(), groups.end(), [](const HreestrConGroupModel &a, const HreestrConGroupModel &b) {
                return a.createTimestamp.value_or(kMinDateTime).isBefore(b.createTimestamp.value_or(kMinDateTime));
            });
            // Sorts are gathered by trip time, then by group creation time. Trips holding sorts 5,
            // 7 and then 5 again give the list 5, 7.
            for (const HreestrConGroupModel &g : groups)
                hreestrAppendDistinct(sorts, g.sortId);
        }
        const PrintRequest whole{PrintForm::sp9m1, {reestrId}};
        // No sort at all is treated like a single one: there is nothing to choose, so the form
        // prints at once.
        if (sorts.size() < 2) {
            print(whole);
            co_return;
        }
        HarvestPrintChoice choice;
        choice.title = QStringLiteral("Печать журнала накладных");
        for (const qint64 sort : sorts) {
            const MaterialSortModel *s = journal::findIn(journal::listOf(m_links.lists.materialSortList), sort);
            // A sort missing from the reference list still gets its button, with an empty label.
            choice.trailing.push_back({s ? s->name : QString(), whole});
        }
        choice.trailing.push_back({QStringLiteral("ПЕЧАТЬ ВСЕГО"), whole});
        co_await offer(std::move(choice));
        co_return;
    }
    const bool byDept = this->byDept();
    std::vector<qint64> materials;
    std::vector<qint64> owners;
    std::vector<qint64> depts;
    // Runs parallel to the trips: entry i is the department of trip i, so both must be filled in
    // the same order.
    std::vector<std::optional<qint64>> deptOf;
    for (const HreestrReisModel &t : all) {
        hreestrAppendDistinct(materials, t.materialId);
        hreestrAppendDistinct(owners, t.partyAgnId);
        deptOf.push_back(fieldDeptIdFromReis(t));
        hreestrAppendDistinct(depts, deptOf.back());
    }
    // With departments off, a single key of 0 makes the outer loop below run exactly once.
    const std::vector<qint64> keys = byDept ? depts : std::vector<qint64>{0};
    struct Combination {
        qint64 owner, material, dept;
    };
    std::vector<Combination> combinations;
    for (const qint64 k : keys) {
        for (const qint64 o : owners) {
            for (const qint64 mat : materials) {
                for (std::size_t i = 0; i < all.size(); ++i) {
                    const HreestrReisModel &t = all[i];
                    // Only combinations backed by a trip survive. With owners 1 and 2, materials
                    // 10 and 20, and trips (1, 10) and (2, 20), four pairs are tried and two are
                    // kept.
                    if (t.partyAgnId == o && t.materialId == mat && (!byDept || deptOf[i] == k)) {
                        combinations.push_back({o, mat, k});
                        // One matching trip is enough; going on would add the same combination
                        // again and double its button.
                        break;
                    }
                }
            }
        }
    }
    const bool choiceNeeded = (byDept && depts.size() > 1) || materials.size() > 1 || owners.size() > 1;
    if (!choiceNeeded) {
        // At most one owner and one material are left here. If either list is empty, there is
        // nothing to name in the request and nothing is printed.
        if (materials.size() == 1 && owners.size() == 1) {
            // With departments on and none found there is no department to name: 0.
            const qint64 dept = byDept ? (depts.empty() ? 0 : depts.front()) : 0;
            // The ids go in the order registry, owner, material, department; the card buttons
            // below use the same order.
            print({PrintForm::sp9, {reestrId, owners.front(), materials.front(), dept}});
        }
        co_return;
    }
    // Called once per department, or once with 0. It captures the locals by reference and runs
    // only while the cards are being built, before the coroutine waits for the dialog.
    const auto ownerCards = [&](qint64 key) {
        std::vector<HarvestPrintCard> cards;
        for (const qint64 o : owners) {
            HarvestPrintCard card{QStringLiteral("Собственник: ") + hreestrOwnerName(m_links.lists, o), {}, {}};
            for (const Combination &c : combinations) {
                if (c.owner != o || (byDept && c.dept != key))
                    continue;
                const MaterialModel *mat = journal::findIn(journal::listOf(m_links.session.materialList), c.material);
                card.buttons.push_back(
                    {mat ? mat->matname : QString(), PrintRequest{PrintForm::sp9, {reestrId, o, c.material, key}}});
            }
            // An owner without trips in this department would otherwise show as an empty card.
            if (!card.buttons.empty())
                cards.push_back(std::move(card));
        }
        return cards;
    };
    HarvestPrintChoice choice;
    choice.title = QStringLiteral("Печать реестра прихода урожая");
    choice.cards = hreestrCardsByDept(m_links.lists, byDept, depts, ownerCards);
    co_await offer(std::move(choice));
}

// Splits the trips by up to five keys and, unlike the weigher's registry, names the trips
// themselves in each request.
QCoro::Task<> HarvestPrints::printDriverRegistry(std::vector<HreestrReisModel> shown)
{
    const bool byDept = this->byDept();
    struct Keys {
        std::optional<qint64> dept, owner, vehicle, fund, crop;
    };
    // Entry i holds the keys of trip i; collecting a combination's trips later relies on this
    // shared index.
    std::vector<Keys> keysOf;
    std::vector<qint64> depts, owners, vehicles, funds, crops;
    for (const HreestrReisModel &t : shown) {
        Keys k;
        // The department costs a ticket query per trip, so it is looked up only when it is used.
        k.dept = byDept ? fieldDeptIdFromReis(t) : std::nullopt;
        k.owner = t.partyAgnId;
        k.vehicle = t.transportId;
        k.fund = t.partyFondId;
        // A trip has no crop of its own here; it comes from the material, and stays empty if the
        // material is not in the list.
        if (const MaterialModel *m = journal::findIn(journal::listOf(m_links.session.materialList), t.materialId))
            k.crop = m->cropId;
        hreestrAppendDistinct(depts, k.dept);
        hreestrAppendDistinct(owners, k.owner);
        hreestrAppendDistinct(vehicles, k.vehicle);
        hreestrAppendDistinct(funds, k.fund);
        hreestrAppendDistinct(crops, k.crop);
        keysOf.push_back(k);
    }
    const auto requestOf = [](const std::vector<HreestrReisModel> &list, bool all) {
        PrintRequest r{PrintForm::sp8, {}};
        for (const HreestrReisModel &t : list)
            r.ids << t.id;
        // The flag is set only by the button that prints everything; a single group and the
        // immediate print leave it off.
        r.extended = all;
        return r;
    };
    // Two different values in any one key are enough to need a choice. An empty list has none, so
    // it goes straight to print with no ids.
    const bool choiceNeeded = (byDept && depts.size() > 1) || owners.size() > 1 || vehicles.size() > 1
                              || funds.size() > 1 || crops.size() > 1;
    if (!choiceNeeded) {
        print(requestOf(shown, false));
        co_return;
    }
    const std::vector<qint64> deptKeys = byDept ? depts : std::vector<qint64>{0};
    struct Combination {
        qint64 dept, owner, vehicle, fund, crop;
    };
    std::vector<Combination> combinations;
    const auto matches = [&](const Keys &k, const Combination &c) {
        // An absent key never equals a combination's value, so a trip lacking an owner, vehicle,
        // fund or crop is reached only through the button that prints everything.
        return k.owner == c.owner && k.vehicle == c.vehicle && k.fund == c.fund && k.crop == c.crop
               && (!byDept || k.dept == c.dept);
    };
    // Tries every mix of the distinct values and keeps those some trip has. Trips (owner 1,
    // vehicle 4) and (owner 2, vehicle 5) with the same fund and crop give four candidates, of
    // which two stay.
    for (const qint64 d : deptKeys)
        for (const qint64 o : owners)
            for (const qint64 v : vehicles)
                for (const qint64 f : funds)
                    for (const qint64 c : crops) {
                        const Combination combination{d, o, v, f, c};
                        if (std::any_of(keysOf.begin(), keysOf.end(),
                                        [&](const Keys &k) { return matches(k, combination); }))
                            combinations.push_back(combination);
                    }
    const auto tripsOf = [&](const Combination &c) {
        std::vector<HreestrReisModel> list;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            if (matches(keysOf[i], c))
                list.push_back(shown[i]);
        }
        return list;
    };
    // Builds the tree owner, vehicle, fund, with one button per crop at the bottom. Each level
    // draws its values from the owner's own combinations, so no branch ends without a button.
    const auto ownerCards = [&](qint64 key) {
        std::vector<HarvestPrintCard> cards;
        for (const qint64 o : owners) {
            std::vector<Combination> mine;
            for (const Combination &c : combinations) {
                if (c.owner == o && (!byDept || c.dept == key))
                    mine.push_back(c);
            }
            if (mine.empty())
                continue;
            HarvestPrintCard ownerCard{QStringLiteral("Собственник: ") + hreestrOwnerName(m_links.lists, o), {}, {}};
            std::vector<qint64> seenVehicles;
            // The value is wrapped in an optional because the helper takes one; here it is always
            // present.
            for (const Combination &c : mine)
                hreestrAppendDistinct(seenVehicles, std::optional<qint64>(c.vehicle));
            for (const qint64 v : seenVehicles) {
                const TechModel *tech = journal::findIn(journal::listOf(m_links.lists.allTechList), v);
                HarvestPrintCard vehicleCard{QStringLiteral("Транспорт: ") + (tech ? tech->regnumb : QString())
                                                 + QStringLiteral(" (") + (tech ? tech->prodName : QString())
                                                 + QStringLiteral(", ") + (tech ? tech->techModelName : QString())
                                                 + QStringLiteral(")"),
                                             {},
                                             {}};
                std::vector<qint64> seenFunds;
                for (const Combination &c : mine) {
                    if (c.vehicle == v)
                        hreestrAppendDistinct(seenFunds, std::optional<qint64>(c.fund));
                }
                for (const qint64 f : seenFunds) {
                    const FondModel *fund = journal::findIn(journal::listOf(m_links.lists.fondList), f);
                    HarvestPrintCard fundCard{QStringLiteral("Фонд: ") + (fund ? fund->fndName : QString()), {}, {}};
                    // With owner, vehicle, fund and any department fixed, the remaining
                    // combinations differ only in crop, so no crop gets two buttons in a card.
                    for (const Combination &c : mine) {
                        if (c.vehicle != v || c.fund != f)
                            continue;
                        const CropModel *crop = journal::findIn(journal::listOf(m_links.lists.cropList), c.crop);
                        // The trip ids are collected now, so the button's request is complete and
                        // does not depend on these locals once the dialog is shown.
                        fundCard.buttons.push_back({crop ? crop->name : QString(), requestOf(tripsOf(c), false)});
                    }
                    vehicleCard.cards.push_back(std::move(fundCard));
                }
                ownerCard.cards.push_back(std::move(vehicleCard));
            }
            cards.push_back(std::move(ownerCard));
        }
        return cards;
    };
    HarvestPrintChoice choice;
    choice.title = QStringLiteral("Печать реестра водителя");
    // Covers all the trips listed, whatever keys they lack, and sits above the cards.
    choice.buttons.push_back({QStringLiteral("ПЕЧАТЬ ВСЕГО"), requestOf(shown, true)});
    choice.cards = hreestrCardsByDept(m_links.lists, byDept, depts, ownerCards);
    co_await offer(std::move(choice));
}

} // namespace vm
