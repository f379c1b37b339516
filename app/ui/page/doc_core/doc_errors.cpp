/*
 * Turns the errors a page reports into the rows its panel shows. Each kind is looked up in one
 * constant table that holds its labels in two languages, its action and who may use it;
 * errorRows() combines that entry with the line's text and the user's roles. The lock message is
 * built separately.
 */
#include "ui/page/doc_core/doc_errors.h"

#include "domain/model/mod/mod_introduce_model.h"
#include "ui/page/doc_core/page_dialogs.h"
#include "utils/date_format.h"
#include "vorn_widgets/utils/tr.h"

namespace vm {

namespace {

// The labels are char16_t literals so that the table can be constexpr; both() turns them into a
// QString on each call.
struct ErrorKindRow {
    DocErrorKind kind;
    const char16_t *labelEn;
    const char16_t *labelRu;
    // When true, the line's own text is ignored and may be empty.
    bool labelOnly;
    DocErrorAction action;
    enum class Who { nobody, everyone, admin, support } who;
    const char16_t *actionEn;
    const char16_t *actionRu;
    // Kept last so that entries leaving it out get the colon. The two entries that set it empty
    // are introduceWaiting and driverRegistryMissing.
    const char16_t *joint = u": ";   // between the label and the line's own text
};

using W = ErrorKindRow::Who;
using A = DocErrorAction;

// clang-format off
constexpr ErrorKindRow kRows[] = {
    {DocErrorKind::accessDenied, u"Document access error", u"Ошибка доступа к документу", true, A::none, W::nobody, u"", u""},
    {DocErrorKind::frozen, u"Prohibition of editing until the paired document is received.",
     u"Запрет редактирования, до получения парного документа.", true, A::none, W::nobody, u"", u""},
    {DocErrorKind::vsdUnavailable, u"Certificate request error. No access to the server.",
     u"Ошибка запроса ВСД. Нет доступа к серверу.", true, A::none, W::nobody, u"", u""},
    {DocErrorKind::vsd, u"Certificate request error", u"Ошибка получения ВСД", false, A::retryVsd, W::everyone,
     u"Retry request", u"Повторить запрос"},
    {DocErrorKind::document, u"Document Error", u"Ошибка документа", false, A::none, W::nobody, u"", u""},
    {DocErrorKind::sending, u"Document sending error", u"Ошибка отправки документа", false, A::none, W::nobody, u"",
     u""},
    {DocErrorKind::deletion, u"Document deletion error", u"Ошибка удаления документа", false, A::cancelDeletion,
     W::admin, u"Cancel deletion", u"Отменить удаление"},
    {DocErrorKind::correction, u"Document correction error", u"Ошибка корректировки документа", false,
     A::clearUpdates, W::support, u"Clear updates", u"Очистить обновления"},
    {DocErrorKind::introduce, u"Storage error", u"Ошибка отработки", false, A::none, W::nobody, u"", u""},
    {DocErrorKind::introduceWaiting, u"", u"", false, A::none, W::nobody, u"", u"", u""},
    {DocErrorKind::repaid, u"Certificate repayment error", u"Ошибка гашения ВСД", false, A::retryRepaid, W::admin,
     u"Retry request", u"Повторить запрос"},
    {DocErrorKind::driverRegistry, u"Error linking document to driver's register",
     u"Ошибка привязки документа к реестру водителя", false, A::none, W::nobody, u"", u""},
    {DocErrorKind::driverRegistryMissing, u"The document is not linked to the driver's register",
     u"Документ не привязан к реестру водителя", false, A::linkDriverRegistry, W::everyone, u"Link", u"Привязать",
     u""},
};
// clang-format on

const ErrorKindRow &rowOf(DocErrorKind kind)
{
    for (const ErrorKindRow &r : kRows) {
        if (r.kind == kind)
            return r;
    }
    // A kind without an entry is shown as the access error, so a new DocErrorKind needs its own
    // line in kRows.
    return kRows[0];
}

QString both(const char16_t *en, const char16_t *ru)
{
    return vw::tr(QString::fromUtf16(en), QString::fromUtf16(ru));
}

} // namespace

std::vector<DocErrorRow> errorRows(const std::vector<DocErrorLine> &lines, bool isAdmin, bool isSupport)
{
    std::vector<DocErrorRow> out;
    for (const DocErrorLine &line : lines) {
        // The posting's stored text tells a wait from a failure; every page
        // reports it as the record holds it.
        const bool waits = line.kind == DocErrorKind::introduce && changeWaitsForServer(line.text);
        // A wait uses the entry with empty label and joint, which leaves the stored text alone.
        const ErrorKindRow &r = rowOf(waits ? DocErrorKind::introduceWaiting : line.kind);
        // isEmpty() does not trim, so the single space that marks driverRegistryMissing passes and
        // its label is shown.
        if (!r.labelOnly && line.text.isEmpty())
            continue;
        DocErrorRow row;
        // In English, a sending line with the text "timeout" becomes "Document sending error:
        // timeout", while accessDenied gives its label alone.
        row.text = r.labelOnly ? both(r.labelEn, r.labelRu)
                               : both(r.labelEn, r.labelRu) + QString::fromUtf16(r.joint) + line.text;
        // Roles decide only about the button; the text is shown regardless. The two flags are
        // independent: an administrator without the support role sees a correction error but no
        // button to clear it.
        const bool allowed = r.who == W::everyone || (r.who == W::admin && isAdmin) || (r.who == W::support && isSupport);
        if (allowed && r.action != A::none) {
            row.action = r.action;
            row.actionLabel = both(r.actionEn, r.actionRu);
        }
        out.push_back(std::move(row));
    }
    return out;
}

PageMessage lockRefusal(const DateTime &lockDate)
{
    return PageMessage{QStringLiteral("Внимание!"),
                       QStringLiteral("Редактирование документа запрещено!\r\n(От ")
                           + kDateTimeFormatter.format(lockDate) + QStringLiteral(")!"),
                       std::nullopt, PageMessage::Tone::error};
}

} // namespace vm
