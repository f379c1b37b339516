/*
 * Decides from plain flags which controls of the page take input and which lines its message panel
 * shows. The two functions are independent and keep no state: viewEnabling turns ViewConditions
 * into a set of flags, and messageLines turns MessageInputs into ordered lines with an action
 * each. Results are copies, so both have to be called again when an input changes.
 */
#include "ui/page/docs_concrete_outcome/outcome_view_rules.h"

#include "ui/l18n/app_localization.h"

namespace vm::outcome {

ViewEnabling viewEnabling(const ViewConditions &c)
{
    using S = DocStatuses;
    const bool draft = c.status == S::draft;
    const bool inWork = c.status == S::inWork;
    const bool closed = c.status == S::closed;
    const bool open = !c.frozen && !c.cancelled;
    // A page opened read-only (locked, from the change log, without the right
    // to sign) takes no input outside an administrator's correction, whatever
    // its status would allow: nothing typed there could be saved.
    const bool writable = !c.readonly || c.adminEdit;
    // An overload child gains nothing from adminFull. Gross tests plain c.adminEdit instead, so it
    // can still be corrected there while tare cannot.
    const bool adminFull = c.adminEdit && !c.overloadChild;
    const bool receiving = inWork && c.incoming && c.ownSite;
    // Once the certificate has a status, weights open for correction only if it is issued and its
    // net differs; an issued one with equal weights gives false.
    const bool weighable = c.noCertificateStatus || (c.issuedCertificate && c.weightDifference);

    ViewEnabling e;
    e.vehicle = writable && open && (draft || (adminFull && c.noCertificateStatus));
    e.driver = writable && open && (draft || adminFull);
    e.rfidReload = writable && !c.frozen && draft && !c.fromTemplate;
    e.gross = writable && open && (inWork || (c.adminEdit && weighable));
    e.tare = writable && open && (inWork || (adminFull && weighable));
    e.material = writable && open && receiving;
    e.partyOwner = writable && open && (inWork || c.adminEdit) && c.incoming && c.ownSite;
    e.fund = e.partyOwner;
    e.store = writable && open && c.storeEnabled;
    e.faceacc = writable && open && ((draft && !c.faceaccChosen) || (inWork && c.incoming) || adminFull);
    // Only frozen is tested here, so a cancelled certificate does not lock the payer. A payer
    // already chosen can be changed only under adminFull.
    e.payer = writable && !c.frozen && (((draft || inWork) && !c.payerChosen) || adminFull);
    e.department = writable && !c.frozen && (draft || inWork || adminFull);
    e.storeOperation = writable && open && (draft || receiving || (adminFull && c.noCertificateStatus));
    e.declaration = !c.frozen && c.adminEdit && c.support;
    // adminEdit stands outside the parentheses and so opens the comment even on a frozen document.
    e.weightComment = (writable && !c.frozen && (inWork || c.status == S::laboratory)) || c.adminEdit;
    e.productionOrder = writable && !c.frozen && (draft || receiving || adminFull);
    e.gost = writable && !c.frozen && (!closed || c.adminEdit);
    e.dateTap = writable && open && draft;
    // Tests readonly itself, not writable, so adminEdit does not bring the buttons back.
    e.actionButtonsShown = !closed && !c.readonly;
    e.actionButtons = !c.cancelled && c.statusValid;
    return e;
}

std::vector<MessageLine> messageLines(const MessageInputs &in)
{
    using A = LineAction;
    std::vector<MessageLine> lines;
    if (in.accessDenied)
        lines.push_back({QStringLiteral("Ошибка доступа к документу")});
    if (in.frozen)
        lines.push_back({l10n::text(l10n::key::outcomePage_frozen)});
    if (in.serverUnavailable)
        lines.push_back({QStringLiteral("Ошибка запроса ВСД. Нет доступа к серверу.")});
    // An unset optional gives no line; a set but empty one still gives a line holding just the
    // lead.
    const auto add = [&lines](const char *lead, const std::optional<QString> &error, LineAction action) {
        if (error)
            lines.push_back({QString::fromUtf8(lead) + *error, action});
    };
    add("Ошибка получения ВСД: ", in.vsdError, A::retryCertificate);
    add("Ошибка документа: ", in.docError, A::none);
    add("Ошибка отправки документа: ", in.sendError, A::none);
    add("Ошибка удаления документа: ", in.modDelError, in.admin ? A::cancelDeletion : A::none);
    add("Ошибка корректировки документа: ", in.modUpdateError, in.support ? A::clearUpdates : A::none);
    add("Ошибка отработки: ", in.introduceError, A::none);
    add("", in.introduceWaiting, A::none);
    add("Ошибка гашения ВСД: ", in.repaidError, in.admin ? A::retryRepayment : A::none);
    return lines;
}

} // namespace vm::outcome
