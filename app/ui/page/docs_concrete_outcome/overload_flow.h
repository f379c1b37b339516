#pragma once

#include "ui/page/docs_concrete_outcome/overload_split.h"
#include "utils/obs.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace vm {

class Clock;
class PageDialogs;
class PageLife;
class VehicleSet;
class WpStore;

// The overload flow of the shipment page: a shipment heavier than its
// vehicle may carry (by its axles and trailer) leaves for Closed or Getting
// VSD only as two documents, the main one at the maximum and a difference
// document, with the weigher's consent; without a known maximum it does not
// leave. An administrator's correction keeps the gross within the maximum.
class OverloadFlow final {
public:
    struct Links {
        WpStore &session;   // the maximum weights, the server's drivers
        WpDocsStore &docs;
        WpSysStore &numbering;
        PageDialogs &dialogs;
        const Clock &clock;
    };

    // What the flow reads of its page.
    struct Page {
        const VehicleSet &vehicles;
        const Obs<std::optional<double>> &brutto;
        const Obs<std::optional<double>> &tara;
        const Obs<std::optional<double>> &bruttoAuto;
        const bool &incoming;
        std::function<bool()> on;        // split shipments are in use
        std::function<bool()> mercury;   // certificates are in use
    };

    OverloadFlow(PageLife &life, Links links, Page page);
    OverloadFlow(const OverloadFlow &) = delete;
    OverloadFlow &operator=(const OverloadFlow &) = delete;

    // The check of a status change to `target`.
    outcome::OverloadVerdict verdict(DocStatuses target) const;

    // The weigher's part of the check: `refused` when the change must go
    // back (refused by the check, or the weigher declined the split), else
    // the maximum to split at when the weigher consented.
    struct Answer {
        bool refused = false;
        std::optional<double> maximum;
    };
    QCoro::Task<Answer> ask(DocStatuses target);

    // Before an administrator's correction is saved: false, after the
    // message, when no maximum is known for the vehicle or the gross is
    // above it.
    QCoro::Task<bool> correctionAllowed();

    // Stores the page's shipment split at `maximum`; see writeOverloadSplit.
    // `zskFromId` is the sending site of the outcome task.
    outcome::SplitWritten split(const OutcomeModel &page, double maximum, std::optional<qint64> zskFromId,
                                std::optional<qint64> userId, const QString &reason);

private:
    PageLife &m_life;
    Links m_links;
    Page m_page;
};

} // namespace vm
