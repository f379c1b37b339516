/*
 * Decides whether a document is locked and by which date, and builds the tooltip entry of a failed
 * check from its label and verdict. The tare policy is a fixed row of data.
 */
#include "ui/page/doc_core/doc_rules.h"

#include "vorn_widgets/utils/tr.h"

namespace vm {

const DocKindPolicy &tarePolicy()
{
    // lockSource keeps its default none, so docLock takes no site date for this kind and only the
    // document's own lock date can decide by itself.
    static const DocKindPolicy policy{.kind = 0, .statuses = {DocStatuses::closed}};
    return policy;
}

DocLock docLock(const DocKindPolicy &policy, const std::optional<DateTime> &ownLockDate,
                const std::optional<DateTime> &docDate, const std::optional<ZskModel> &site)
{
    // The document's own date wins: neither the site nor docDate is looked at then.
    if (ownLockDate)
        return DocLock{true, ownLockDate};
    std::optional<DateTime> siteDate;
    if (site) {
        switch (policy.lockSource) {
        case LockDateSource::none: break;
        case LockDateSource::harvest: siteDate = site->harvLockDate; break;
        case LockDateSource::inmove: siteDate = site->inmoveLockDate; break;
        case LockDateSource::prodIncome: siteDate = site->prodIncomeLockDate; break;
        case LockDateSource::outcome: siteDate = site->outcomeLockDate; break;
        }
    }
    // siteDate is still empty here without a site or with LockDateSource::none.
    if (isLockedByDate(docDate, siteDate))
        return DocLock{true, siteDate};
    return DocLock{false, std::nullopt};
}

StatusButtonTooltip checkRow(const char16_t *labelEn, const char16_t *labelRu, const char16_t *verdictEn,
                             const char16_t *verdictRu, int statusNum)
{
    return StatusButtonTooltip{{{vw::tr(QString::fromUtf16(labelEn), QString::fromUtf16(labelRu)), 0},
                                {vw::tr(QString::fromUtf16(verdictEn), QString::fromUtf16(verdictRu)), 1}},
                               statusNum};
}

} // namespace vm
