/*
 * Narrows the plans and materials offered for a trip by its harvest lot. The calls build on each
 * other: read() fills the lots and field materials, rebuild() derives the plans and needs those
 * lots in box mode, and select() filters what both have left.
 */
#include "ui/page/docs_concrete_hreestr_reis/reis_lot_choice.h"

#include "domain/store/settings/settings_store.h"
#include "domain/store/wp_store/wp_store.h"
#include "ui/page/docs_concrete_hreestr_reis/reis_rules.h"
#include "ui/widget/session_lists.h"

#include <algorithm>

namespace vm {

ReisLotChoice::ReisLotChoice(WpStore &session, SettingsStore &settings, Page page)
    : m_session(session), m_settings(settings), m_page(std::move(page))
{
}

void ReisLotChoice::read()
{
    harvLotList = m_session.harvLotList.value();
    for (const MaterialModel &m : m_session.materialList.value()) {
        // Appends without clearing, so read() counts on materialList being empty.
        if (m.isFromField)
            materialList.push_back(m);
    }
    materialFilteredList.set(materialList);
}

void ReisLotChoice::rebuild()
{
    // One plan per field when the setting asks for it, then only fields with lots in box mode.
    std::vector<HarvPlanModel> plans;
    const bool combine = m_settings.docs().isPpuTaskFieldCropCombine;
    for (const HarvPlanModel &plan : m_session.harvPlanList.value()) {
        // The first plan of a field is kept. With plans for fields 4, 4 and 9, combining leaves
        // the first 4 and the 9.
        if (combine && std::any_of(plans.begin(), plans.end(), [&](const auto &p) { return p.fieldId == plan.fieldId; }))
            continue;
        plans.push_back(plan);
    }
    if (m_page.boxMode()) {
        std::erase_if(plans, [this](const HarvPlanModel &plan) {
            return std::none_of(harvLotList.begin(), harvLotList.end(),
                                [&](const HarvLotModel &lot) { return lot.fieldId == plan.fieldId; });
        });
    }
    harvPlanList.set(plans);
}

void ReisLotChoice::select(std::optional<HarvLotModel> lot)
{
    if (!lot) {
        harvPlanFilteredList.set(harvPlanList.value());
        materialFilteredList.set(materialList);
    } else {
        std::vector<HarvPlanModel> plans;
        for (const HarvPlanModel &p : harvPlanList.value()) {
            if (p.fieldId == lot->fieldId)
                plans.push_back(p);
        }
        harvPlanFilteredList.set(std::move(plans));
        // Looked up among all the session's materials, so a lot's material is found even when it
        // is not marked isFromField; the filtered list below draws on field materials only and may
        // then be empty.
        m_page.chooseMaterial(findById(m_session.materialList.value(), lot->materialId));
        std::vector<MaterialModel> materials;
        for (const MaterialModel &m : materialList) {
            if (m.id == lot->materialId)
                materials.push_back(m);
        }
        materialFilteredList.set(std::move(materials));
    }
    // Set after the lists, so that followers of the lot find them already narrowed, and before the
    // checks.
    selectedHarvLot.set(std::move(lot));
    m_page.checked();
}

QString ReisLotChoice::text(const std::optional<HarvLotModel> &lot) const
{
    if (!lot)
        return {};
    HarvLotTextParts parts;
    parts.number = lot->number;
    for (const HarvPlanModel &p : m_session.harvPlanList.value()) {
        // The first plan of the lot's field supplies the number and department; with no such plan
        // both stay at their defaults.
        if (p.fieldId == lot->fieldId) {
            parts.fieldNum = p.fieldNum;
            parts.deptName = p.deptName;
            break;
        }
    }
    parts.harvDate = lot->harvDate;
    if (const auto m = findById(materialList, lot->materialId))
        parts.matname = m->matname;
    return reisHarvLotText(parts);
}

QString ReisLotChoice::subtext(const std::optional<HarvLotModel> &lot) const
{
    return lot ? lot->description.value_or(QString()) : QString();
}

} // namespace vm
