#pragma once

#include "domain/model/docs/outcome_model.h"
#include "utils/date_time.h"

#include <functional>
#include <memory>
#include <optional>

namespace vm {

class AppIntroduceController;
struct IntroduceLinks;
class WpCollectionsRepository;

// The posting of the shipment into the accounts, as the shipment page keeps
// it: the posting control, made again when the page loads a stored
// shipment (a new shipment's control keeps the weigher's choice until its
// first save gives it an id), and brought up to date from the stored
// posting record while a closed shipment is re-read.
class OutcomePosting final {
public:
    // `links`: what each posting control reaches (its stores and dialogs).
    OutcomePosting(WpCollectionsRepository &repo, std::function<IntroduceLinks()> links);
    ~OutcomePosting();
    OutcomePosting(const OutcomePosting &) = delete;
    OutcomePosting &operator=(const OutcomePosting &) = delete;

    AppIntroduceController &control() const { return *m_control; }
    // A new control for the shipment `docId` (none: not stored yet).
    void make(std::optional<qint64> docId, std::optional<DateTime> lockDate, std::optional<bool> defaultFlag);
    // A posting change under way: asked for and not yet answered by the
    // server with a posted record or an error.
    bool blocksAdmin() const;
    // The control as the stored posting record of `docId` tells.
    void refresh(qint64 docId);
    // The difference copy of a receiving pair is posted as the page's copy is.
    void carryTo(const OutcomeModel &difference);

private:
    WpCollectionsRepository &m_repo;
    std::function<IntroduceLinks()> m_links;
    std::unique_ptr<AppIntroduceController> m_control;
};

} // namespace vm
