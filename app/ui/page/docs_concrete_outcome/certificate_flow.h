#pragma once

#include "domain/enums/doc_statuses.h"
#include "domain/model/docs/outcome_model.h"
#include "domain/model/docs/small_records.h"
#include "ui/page/docs_concrete_outcome/certificate_retry.h"
#include "utils/obs.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace vm {

class Clock;
class PageDialogs;
class PageLife;
class PagePrint;
class WpDocsStore;

// The veterinary certificate of the shipment page. At the sending site: the
// first request when the shipment enters Getting VSD, then one every 3 s
// while it waits there. At the receiving site: the repayment of the
// sender's certificate, allowed when the net weight is within 5 % of the
// declared one. And the certificate's two sheets. Its state is what the
// page shows of the certificate; it awaits through the page's life.
class CertificateFlow final {
public:
    struct Links {
        WpDocsStore &docs;
        PageDialogs &dialogs;
        PagePrint &print;
        const Clock &clock;
        // One request of the shipment's certificate (by its server id); none
        // when the server has none yet. Absent: no request.
        std::function<QCoro::Task<std::optional<FgisMercuryModel>>(qint64 outcomeServerId)> request;
        // The server's time: the probe of whether the server is reachable.
        std::function<QCoro::Task<std::optional<DateTime>>()> serverTime;
        // Starts the short send; never awaited.
        std::function<void()> shortSend;
    };

    // What the flow reads of its page.
    struct Page {
        const Obs<DocStatuses> &status;
        const Obs<std::optional<OutcomeModel>> &document;
        const Obs<std::optional<qint64>> &localId;
        const Obs<std::optional<double>> &netto;
        // The net weight the sender declared (receiving site).
        const std::optional<double> &declaredNetto;
        std::function<bool()> on;        // the site keeps certificates
        std::function<bool()> locked;    // the document is locked
        std::function<void()> checked;   // runs the page's checks again: the record is one of them
    };

    CertificateFlow(PageLife &life, Links links, Page page);
    CertificateFlow(const CertificateFlow &) = delete;
    CertificateFlow &operator=(const CertificateFlow &) = delete;

    Obs<std::optional<FgisMercuryModel>> fgisMercury;
    Obs<std::optional<QString>> vsdError;
    Obs<bool> isVsdServerUnavailable{false};
    Obs<bool> isRepaidAvailable{false}, isRepaidPending{false}, isRepaidTapped{false};
    Obs<bool> isRepaidWeightDifference{false};
    Obs<std::optional<QString>> repaidError;

    // ---- loading and re-reading
    // The certificate of a stored shipment: the sender's at a receiving
    // site (with whether it can be repaid), else the shipment's own, whose
    // requests start once the page has loaded.
    void read(const OutcomeModel &doc, bool incoming, const std::optional<OutcomeModel> &sender);
    // The re-read of a closed shipment.
    void reread(const OutcomeModel &doc, bool incoming);
    // The repayment request of the document: pending, failed or none.
    void readRepayment(qint64 docId, bool incoming);
    // After the loading: a shipment that still waits for its certificate asks again now.
    QCoro::Task<> begin();

    // ---- requests
    QCoro::Task<> firstAttempt();
    QCoro::Task<bool> upgrade();
    // "Повторить запрос": the retries start again.
    void retry() { m_retry.step(true); }
    int requests() const { return m_retry.requests(); }
    bool retryScheduled() const { return m_retry.scheduled(); }

    // ---- repayment
    bool checkWeightDifference();
    QCoro::Task<> onRepaidTap();
    QCoro::Task<> repay(bool force);

    // "ПЕЧАТЬ ВСД": one of the two sheets.
    void print(bool extended);

private:
    PageLife &m_life;
    Links m_links;
    Page m_page;
    CertificateRetry m_retry;
    bool m_start = false;
};

} // namespace vm
