/*
 * Follows the veterinary certificate of a shipment from the first request to its repayment. read()
 * loads the stored record and, for an outgoing document, arms begin(), which either makes the
 * first request or hands over to the retry helper; that helper calls upgrade() while the page
 * still waits. For an incoming document the certificate is the sender's, and the flow offers its
 * repayment instead: onRepaidTap checks the weight, asks for confirmation and spawns repay(),
 * which stores a request for sending. Results reach the page through observable values, and waits
 * are guarded by the page's life.
 */
#include "ui/page/docs_concrete_outcome/certificate_flow.h"

#include "domain/model/mod/mod_repaid_vsd_model.h"
#include "domain/repository/wp_collections_repository.h"
#include "domain/store/store_error.h"
#include "domain/store/wp_docs_store.h"
#include "ui/page/doc_core/page_dialogs.h"
#include "ui/page/doc_core/page_print.h"
#include "ui/page/docs_concrete_outcome/outcome_rules.h"
#include "ui/router/page_life.h"
#include "utils/clock.h"

#include <QLoggingCategory>

namespace vm {

namespace {

// The shipment page's category: the certificate's messages read as before.
Q_LOGGING_CATEGORY(lcOutcomeCertificate, "vm.page.outcome")

using S = DocStatuses;

// Issued, or refused for good by the regionalization.
bool certificateSettled(const FgisMercuryModel &record)
{
    // Either case ends the polling: upgrade() then returns true without asking the server.
    return record.hasVsdUuid() || record.regionalizationStatus.value() == 3;
}

QCoro::Task<> repaymentRefusal(PageDialogs &dialogs)
{
    co_await dialogs.attention(QStringLiteral("Гашение невозможно, так как вес Нетто не совпадает с заявленным в ВСД!"),
                               QStringLiteral("Обратитесь к ветеринарному врачу для погашения данной ВСД на сайте "
                                              "ФГИС Меркурий."));
}

} // namespace

// The retry helper gets callbacks that capture this, so the object has to stay at one address
// while retries can run.
CertificateFlow::CertificateFlow(PageLife &life, Links links, Page page)
    : m_life(life),
      m_links(std::move(links)),
      m_page(std::move(page)),
      m_retry(life, CertificateRetry::Setup{
                        .waiting = [this] { return m_life.alive() && m_page.status.value() == S::receivingVSD; },
                        .request = [this] { return upgrade(); },
                    })
{
}

// ---------------------------------------------------------------- loading

void CertificateFlow::read(const OutcomeModel &doc, bool incoming, const std::optional<OutcomeModel> &sender)
{
    if (!m_page.on())
        return;
    WpCollectionsRepository &repo = m_links.docs.repository();
    if (incoming) {
        // The certificate is stored under the sender's shipment, so without a sender there is
        // nothing to look up and the current value stays.
        if (sender)
            fgisMercury.set(repo.getDocFgisMercuryFromOutcome(sender->id));
        const auto &record = fgisMercury.value();
        // Repayment is offered for an issued certificate with status 0, and only if no repayment
        // request is stored for this document yet.
        if (record && record->hasVsdUuid() && record->vsdStatus && record->vsdStatus->value() == 0)
            isRepaidAvailable.set(!repo.getModRepaidVsdFromDoc(doc.id));
    } else {
        fgisMercury.set(repo.getDocFgisMercuryFromOutcome(doc.id));
        // Set for outgoing documents only, so begin() does nothing for an incoming one or when
        // read() left early.
        m_start = true;
    }
}

void CertificateFlow::reread(const OutcomeModel &doc, bool incoming)
{
    if (!m_page.on())
        return;
    WpCollectionsRepository &repo = m_links.docs.repository();
    if (incoming) {
        // The sender is found by server id, so an incoming document passed here must have a
        // parentId. If the sender is not stored, the record already shown is kept.
        if (const auto sender = repo.getDocOutcomeFromServerId(*doc.parentId))
            fgisMercury.set(repo.getDocFgisMercuryFromOutcome(sender->id));
    } else {
        fgisMercury.set(repo.getDocFgisMercuryFromOutcome(doc.id));
    }
}

void CertificateFlow::readRepayment(qint64 docId, bool incoming)
{
    const auto request = m_links.docs.repository().getModRepaidVsdFromDoc(docId);
    // This can only withdraw the offer; read() is where it is made.
    if (incoming && fgisMercury.value() && request)
        isRepaidAvailable.set(false);
    repaidError.set(request ? request->error : std::nullopt);
    // A request is pending until it is sent or fails. With neither a sending time nor an error
    // this is true; with an error it is false and repaidError carries the text.
    isRepaidPending.set(request && !request->sendingTimestamp && !request->error);
}

// Has to run after read(), which sets m_start and loads the record this choice depends on.
QCoro::Task<> CertificateFlow::begin()
{
    if (!m_start)
        co_return;
    if (m_page.status.value() == S::receivingVSD && !fgisMercury.value())
        co_await firstAttempt();
    else
        m_retry.step(true);
}

// ---------------------------------------------------------------- requests

QCoro::Task<> CertificateFlow::firstAttempt()
{
    // Only a shipment that waits for its certificate asks for one.
    if (m_page.status.value() != S::receivingVSD || m_page.locked() || !m_page.document.value())
        co_return;
    // A copy, because the observable document may change while the request is awaited.
    const OutcomeModel doc = *m_page.document.value();
    std::optional<FgisMercuryModel> answer;
    bool answered = false;
    if (doc.serverId && m_links.request) {
        try {
            answer = co_await m_life.guard(m_links.request(*doc.serverId));
            // Set even when the reply holds no certificate: an empty reply still counts as an
            // answer, and only a failed or impossible request schedules a retry below.
            answered = true;
        } catch (const PageClosed &) {
            // Passed on so that a closed page ends the coroutine here, instead of being logged as
            // a failed request and going on to write its state.
            throw;
        } catch (const std::exception &e) {
            qCWarning(lcOutcomeCertificate) << "certificate request failed:" << e.what();
        }
    }
    FgisMercuryModel record = answer ? *answer : FgisMercuryModel::emptyFor(doc.id);
    // Ties the reply to the local document id, whatever outcome id it came with.
    record.outcomeId = doc.id;
    fgisMercury.set(m_links.docs.recordCertificate(record));
    m_page.checked();
    if (!answered)
        m_retry.later();
}

// The result tells the retry helper whether to stop. True means there is nothing more to ask: the
// flow is off, the certificate is settled or the attempt failed. False keeps the retries going:
// the server gave no time, the shipment has no server id yet or the reply is not final.
QCoro::Task<bool> CertificateFlow::upgrade()
{
    vsdError.set(std::nullopt);
    if (!m_page.on())
        co_return true;
    const std::optional<FgisMercuryModel> record = fgisMercury.value();
    if (record && certificateSettled(*record))
        co_return true;
    QString failure;
    try {
        const std::optional<qint64> localId = m_page.localId.value();
        if (!record || !localId)
            throw StoreError(QStringLiteral("Запись ВСД не найдена!"));
        const std::optional<OutcomeModel> doc = m_links.docs.repository().getDocOutcome(*localId);
        std::optional<DateTime> serverTime;
        if (m_links.serverTime)
            serverTime = co_await m_life.guard(m_links.serverTime());
        // The time itself is not used; getting one shows that the server can be reached. A missing
        // serverTime link ends up here as well.
        if (!serverTime) {
            isVsdServerUnavailable.set(true);
            m_page.checked();
            co_return false;
        }
        isVsdServerUnavailable.set(false);
        if (!doc || !doc->serverId || !m_links.request)
            co_return false;
        const std::optional<FgisMercuryModel> answer = co_await m_life.guard(m_links.request(*doc->serverId));
        FgisMercuryModel updated = answer ? *answer : FgisMercuryModel::emptyFor(doc->id);
        // The reply takes over the id of the stored record, so the update replaces that record.
        updated.id = record->id;
        updated.outcomeId = doc->id;
        m_links.docs.repository().updateDocFgisMercury(updated);
        fgisMercury.set(updated);
        m_page.checked();
        co_return certificateSettled(updated);
    } catch (const PageClosed &) {
        throw;
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    // A failed request stops the retries until the weigher asks again.
    vsdError.set(failure);
    co_return true;
}

// ---------------------------------------------------------------- repayment

bool CertificateFlow::checkWeightDifference()
{
    const bool allowed = outcome::repaymentWeightAllowed(m_page.on(), m_page.declaredNetto, m_page.netto.value());
    // The observable holds the opposite of the result: true means the weights differ too much for
    // repayment.
    isRepaidWeightDifference.set(!allowed);
    return allowed;
}

QCoro::Task<> CertificateFlow::onRepaidTap()
{
    if (!checkWeightDifference()) {
        co_await m_life.guard(repaymentRefusal(m_links.dialogs));
        co_return;
    }
    const PageMessage question{QStringLiteral("Внимание!"), QStringLiteral("Вы действительно хотите погасить ВСД?"),
                               std::nullopt, PageMessage::Tone::attention};
    if (!co_await m_life.guard(m_links.dialogs.confirm(question)))
        co_return;
    isRepaidTapped.set(true);
    // The weight was checked before the question, so force skips the second check in repay().
    m_life.spawn(repay(true));
}

QCoro::Task<> CertificateFlow::repay(bool force)
{
    // A reference into the observable; it is not used after the wait below, because that branch
    // returns at once.
    const auto &doc = m_page.document.value();
    if (!doc)
        co_return;
    if (!force && !outcome::repaymentWeightAllowed(true, m_page.declaredNetto, m_page.netto.value())) {
        co_await m_life.guard(repaymentRefusal(m_links.dialogs));
        co_return;
    }
    isRepaidPending.set(true);
    // Clears the error of an earlier attempt, so it does not stand beside the new pending state.
    repaidError.set(std::nullopt);
    ModRepaidVsdModel request;
    request.id = -1;
    request.docLocalId = doc->id;
    request.createTimestamp = m_links.clock.now();
    // Stored before the send is triggered, so the request is kept even when no shortSend callback
    // is set.
    m_links.docs.repository().addModRepaidVsd(request);
    if (m_links.shortSend)
        m_links.shortSend();
}

void CertificateFlow::print(bool extended)
{
    const auto &record = fgisMercury.value();
    if (!record)
        return;
    PrintRequest request{PrintForm::outcomeVsd, {record->id}, std::nullopt, extended};
    QString log = QStringLiteral("DocsConcreteOutcomePage, print certificate");
    // The page does not wait for the sheet; the print and its message outlive it.
    m_life.spawn([](PagePrint &print, PageDialogs &dialogs, PrintRequest r, QString l) -> QCoro::Task<> {
        co_await printOrReport(print, dialogs, std::move(r), std::move(l));
    }(m_links.print, m_links.dialogs, std::move(request), std::move(log)));
}

} // namespace vm
