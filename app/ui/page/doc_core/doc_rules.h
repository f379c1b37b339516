#pragma once

#include "domain/enums/doc_statuses.h"
#include "domain/model/reference/doc_lock.h"
#include "domain/model/reference/zsk_model.h"
#include "ui/widget/app_docs_status_panel.h"

#include <QList>

#include <functional>
#include <optional>
#include <span>

namespace vm {

// ---- the per-kind policy

// Where a kind's lock date comes from: the document's own, or the site's of that kind.
enum class LockDateSource { none, harvest, inmove, prodIncome, outcome };

// Who may change the boxes of a document.
enum class BoxEditors { nobody, administrator, everyone };

// What differs between two kinds of document page, as data: a page reads its
// kind's row and never asks "am I a shipment".
struct DocKindPolicy {
    int kind = 0;                      // the document kind number
    const char16_t *numberingName = u"";   // the numbering kind of WpSysStore ("Отгрузка с ЗСК"); empty: none
    const char16_t *numberingTag = u"";    // its prefix tag
    LockDateSource lockSource = LockDateSource::none;
    QList<DocStatuses> statuses;       // the statuses the panel offers, in order
    QList<DocStatuses> lockDisables;   // disabled while the document is locked
    QList<DocStatuses> neverDisabled;  // shown enabled whatever the checks say
    DocStatuses tooltipTarget = DocStatuses::closed;   // the check whose rows fill every tooltip
    bool awaitsCorrections = false;    // a closed document waits for the server's corrections (the poll)
    bool declinedCloseStartsPoll = false;   // a declined close question still starts the poll
    BoxEditors boxEditors = BoxEditors::nobody;
};

// The tare journal entry: created closed, never edited, no statuses on the page.
const DocKindPolicy &tarePolicy();

// ---- the lock rule

// A document is locked when it carries a lock date of its own, or when its
// date is at or before the end of its site's lock day (doc_lock.h) for the
// kind's source. The date is the one the kind compares (document date,
// creation time).
struct DocLock {
    bool locked = false;
    std::optional<DateTime> lockDate;   // what the panel and the refusal show
};
DocLock docLock(const DocKindPolicy &policy, const std::optional<DateTime> &ownLockDate,
                const std::optional<DateTime> &docDate, const std::optional<ZskModel> &site);

// ---- the read-only rule

// Whether the page may change its document now. Outside administrator
// editing a page opened read-only or a locked document is not editable: its
// fields and status panel are disabled and its apply writes nothing.
struct EditState {
    bool readOnly = false;   // opened so (the change log)
    bool locked = false;
    bool adminEdit = false;
    bool editable() const { return adminEdit || (!readOnly && !locked); }
};

// ---- the check table

// One check of a document, as a row: the targets it runs for, the fault, the
// tooltip row it adds (label and verdict in English and Russian, the first
// target status number whose button shows it).
template <typename Doc>
struct DocCheck {
    QList<DocStatuses> targets;
    std::function<bool(const Doc &)> fails;
    const char16_t *labelEn;
    const char16_t *labelRu;
    const char16_t *verdictEn;
    const char16_t *verdictRu;
    int statusNum = 1;
    // Replaces `targets` for this document when set (an incoming copy is
    // checked later than the site's own).
    std::function<QList<DocStatuses>(const Doc &)> targetsOf = {};
};

// The tooltip row of a failed check, in the interface language.
StatusButtonTooltip checkRow(const char16_t *labelEn, const char16_t *labelRu, const char16_t *verdictEn,
                             const char16_t *verdictRu, int statusNum);

// Every check of the table that reaches `target`, all of them (never the
// first failure only); the rows of the failed ones when asked.
template <typename Doc>
bool runChecks(std::span<const DocCheck<Doc>> table, const Doc &doc, DocStatuses target, StatusTooltips *rows = nullptr)
{
    bool ok = true;
    for (const DocCheck<Doc> &check : table) {
        const QList<DocStatuses> targets = check.targetsOf ? check.targetsOf(doc) : check.targets;
        if (!targets.contains(target) || !check.fails(doc))
            continue;
        ok = false;
        if (rows)
            rows->push_back(checkRow(check.labelEn, check.labelRu, check.verdictEn, check.verdictRu, check.statusNum));
    }
    return ok;
}

// What the status panel shows, from one run over the table.
struct DocValidation {
    QList<DocStatuses> disabled;
    bool statusValid = true;
    StatusTooltips rows;
    bool operator==(const DocValidation &) const = default;
};

template <typename Doc>
DocValidation validate(const DocKindPolicy &policy, std::span<const DocCheck<Doc>> table, const Doc &doc,
                       DocStatuses current, bool locked)
{
    DocValidation out;
    for (const DocStatuses &s : policy.statuses) {
        if (policy.neverDisabled.contains(s))
            continue;
        if (!runChecks(table, doc, s) || (locked && policy.lockDisables.contains(s)))
            out.disabled.append(s);
    }
    out.statusValid = runChecks(table, doc, current);
    runChecks(table, doc, policy.tooltipTarget, &out.rows);
    return out;
}

} // namespace vm
