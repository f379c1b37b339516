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
    const bool adminFull = c.adminEdit && !c.overloadChild;
    const bool receiving = inWork && c.incoming && c.ownSite;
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
    e.payer = writable && !c.frozen && (((draft || inWork) && !c.payerChosen) || adminFull);
    e.department = writable && !c.frozen && (draft || inWork || adminFull);
    e.storeOperation = writable && open && (draft || receiving || (adminFull && c.noCertificateStatus));
    e.declaration = !c.frozen && c.adminEdit && c.support;
    e.weightComment = (writable && !c.frozen && (inWork || c.status == S::laboratory)) || c.adminEdit;
    e.productionOrder = writable && !c.frozen && (draft || receiving || adminFull);
    e.gost = writable && !c.frozen && (!closed || c.adminEdit);
    e.dateTap = writable && open && draft;
    e.actionButtonsShown = !closed && !c.readonly;
    e.actionButtons = !c.cancelled && c.statusValid;
    return e;
}

LineAction lineAction(const QString &line, bool admin, bool support)
{
    if (line.startsWith(QStringLiteral("Ошибка получения ВСД: ")))
        return LineAction::retryCertificate;
    if (support && line.startsWith(QStringLiteral("Ошибка корректировки документа: ")))
        return LineAction::clearUpdates;
    if (admin && line.startsWith(QStringLiteral("Ошибка удаления документа: ")))
        return LineAction::cancelDeletion;
    if (admin && line.startsWith(QStringLiteral("Ошибка гашения ВСД: ")))
        return LineAction::retryRepayment;
    return LineAction::none;
}

std::vector<MessageLine> messageLines(const MessageInputs &in)
{
    QStringList texts;
    if (in.accessDenied)
        texts << QStringLiteral("Ошибка доступа к документу");
    if (in.frozen)
        texts << l10n::text(l10n::key::outcomePage_frozen);
    if (in.serverUnavailable)
        texts << QStringLiteral("Ошибка запроса ВСД. Нет доступа к серверу.");
    const auto add = [&texts](const char *lead, const std::optional<QString> &error) {
        if (error)
            texts << QString::fromUtf8(lead) + *error;
    };
    add("Ошибка получения ВСД: ", in.vsdError);
    add("Ошибка документа: ", in.docError);
    add("Ошибка удаления документа: ", in.modDelError);
    add("Ошибка корректировки документа: ", in.modUpdateError);
    add("Ошибка отработки: ", in.introduceError);
    add("Ошибка гашения ВСД: ", in.repaidError);
    std::vector<MessageLine> lines;
    for (const QString &text : texts)
        lines.push_back({text, lineAction(text, in.admin, in.support)});
    return lines;
}

} // namespace vm::outcome
