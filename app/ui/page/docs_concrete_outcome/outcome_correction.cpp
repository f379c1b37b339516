/*
 * Guards and carries out the correction of a shipment together with the documents that depend on
 * it: the difference document of a split shipment and the receipt from processing. mayStart asks
 * through dialogs whether a correction can begin and refuses while a dependent document is still
 * posted. save then writes the shipment and brings those documents in step within one transaction.
 * The two clear methods remove pending deletion and update records.
 */
#include "ui/page/docs_concrete_outcome/outcome_correction.h"

#include "domain/enums/i_document_type.h"
#include "domain/repository/wp_collections_repository.h"
#include "domain/store/wp_docs_store.h"
#include "ui/page/doc_core/page_dialogs.h"
#include "ui/page/docs_concrete_outcome/outcome_rules.h"
#include "ui/router/page_life.h"
#include "utils/date_format.h"

namespace vm {

namespace {

// Posted, or on its way to be: the record asks for posting or is not sent yet.
bool stillPosted(WpCollectionsRepository &repo, qint64 docId, IDocumentType kind)
{
    // No posting record means not posted. A record that asks for the reverse stops counting only
    // once it has a sendingTimestamp; until then the document is still treated as posted.
    const auto posting = repo.getModIntroduceFromDoc(docId, kind);
    return posting && (posting->introduceDirection || !posting->sendingTimestamp);
}

} // namespace

OutcomeCorrection::OutcomeCorrection(PageLife &life, WpDocsStore &docs, PageDialogs &dialogs)
    : m_life(life), m_docs(docs), m_dialogs(dialogs)
{
}

// The text is held by reference across the dialog, so a caller has to await this call in the same
// expression that creates the string.
QCoro::Task<> OutcomeCorrection::refuse(const QString &child)
{
    co_await m_life.guard(m_dialogs.error(
        QStringLiteral("Дочерний документ ") + child + QStringLiteral(" не снят с проведения!"),
        QStringLiteral("Для коррекции текущего документа, дочерний документ ") + child
            + QStringLiteral(" не должен быть проведён в учёте!")));
}

// The document is taken by value because the coroutine reads it again after a dialog has suspended
// it.
QCoro::Task<bool> OutcomeCorrection::mayStart(OutcomeModel doc)
{
    WpCollectionsRepository &repo = m_docs.repository();
    if (doc.lockDate) {
        co_await m_life.guard(m_dialogs.error(QStringLiteral("Редактирование документа запрещено!"),
                                              QStringLiteral("(От ") + kDateTimeFormatter.format(*doc.lockDate)
                                                  + QStringLiteral(")!")));
        co_return false;
    }
    // Only a document that is not itself a difference one can have a difference child to block it.
    // A difference document gets a warning instead and goes on to the receipt check, which may
    // still refuse.
    if (!doc.overloadLocalId) {
        const auto child = repo.getDocOutcomeFromOverload(doc.id);
        if (child && stillPosted(repo, child->id, IDocumentType::outcome)) {
            co_await refuse(QStringLiteral("перегрузки"));
            co_return false;
        }
    } else {
        co_await m_life.guard(m_dialogs.attention(QStringLiteral(
            "При редактировании исходного документа все изменения будут автоматически применены к текущему.")));
    }
    if (doc.prodIncomeLocalId) {
        const auto receipt = repo.getDocProdIncome(*doc.prodIncomeLocalId);
        if (receipt && stillPosted(repo, receipt->id, IDocumentType::prodIncome)) {
            co_await refuse(QStringLiteral("прихода с подработки"));
            co_return false;
        }
    }
    co_return true;
}

OutcomeCorrection::Written OutcomeCorrection::save(const OutcomeModel &model, bool correcting,
                                                   std::optional<qint64> differenceId, qint64 userId,
                                                   const std::function<QString(int)> &tag)
{
    WpCollectionsRepository &repo = m_docs.repository();
    const std::optional<ProdIncomeModel> receipt =
        model.prodIncomeLocalId ? repo.getDocProdIncome(*model.prodIncomeLocalId) : std::nullopt;
    const std::optional<OutcomeModel> difference = differenceId ? repo.getDocOutcome(*differenceId) : std::nullopt;
    Written written;
    repo.runInTransaction([&] {
        m_docs.updateDocOutcome(model, true, userId, tag(2));
        // This leaves the lambda only. Outside a correction just the shipment is written, and the
        // returned Written stays empty.
        if (!correcting)
            return;
        if (receipt) {
            written.receipt = outcome::receiptInStep(*receipt, model);
            m_docs.updateDocProdIncome(*written.receipt, true, userId, tag(1));
        }
        if (difference) {
            // Both dependents are derived from the model being saved, not from the stored
            // shipment, so they match its new values.
            written.difference = outcome::differenceInStep(*difference, model);
            m_docs.updateDocOutcome(*written.difference, true, userId, tag(0));
        }
    });
    return written;
}

// Returns the document as rewritten, with signDel off, for the caller to use in place of its own
// copy; none means there was no deletion record and nothing was written.
std::optional<OutcomeModel> OutcomeCorrection::clearDeletion(const OutcomeModel &doc, qint64 userId)
{
    WpCollectionsRepository &repo = m_docs.repository();
    const auto del = repo.getModDocDeleteFromDoc(doc.id, IDocumentType::outcome);
    if (!del)
        return std::nullopt;
    repo.removeModDocDeleteList({del->id});
    OutcomeModel cleared = doc;
    cleared.signDel = false;
    m_docs.updateDocOutcome(cleared, false, userId,
                            QStringLiteral("docs_concrete_outcome_page_controller (3), adminClearModDel"));
    return cleared;
}

// Only the update record is removed; unlike clearDeletion, the document itself is not rewritten,
// so a flag is enough as the result.
bool OutcomeCorrection::clearUpdate(const OutcomeModel &doc)
{
    WpCollectionsRepository &repo = m_docs.repository();
    const auto update = repo.getModDocUpdateFromDoc(doc.id, IDocumentType::outcome);
    if (!update)
        return false;
    repo.removeModDocUpdateList({update->id});
    return true;
}

} // namespace vm
