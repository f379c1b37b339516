#pragma once
// The tare journal: the tare weighings still valid for reuse, one per
// vehicle, trailer and driver, newest first; those older than the warning age
// are marked for a new empty weighing.

#include "domain/model/docs/small_records.h"
#include "ui/page/journals/journal/journal_core.h"
#include "ui/page/journals/journal/journal_session.h"
#include "ui/router/page_life.h"
#include "ui/router/routes.h"

#include <QCoro/QCoroTask>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

namespace vm {

class Clock;
class WpDocsStore;

struct TaraJournalLinks {
    JournalSession session;
    std::shared_ptr<WpDocsStore> docs;
    std::shared_ptr<const Clock> clock;   // none: the system clock
    std::chrono::microseconds maxAge = std::chrono::hours(12);
    std::chrono::microseconds warningAge = std::chrono::hours(10);
    // Opens a page and completes when it closes; throws RouteError at once
    // for a route without a page.
    journal::PageOpener openRoute;
};

class DocsTaraController final {
public:
    explicit DocsTaraController(TaraJournalLinks links);
    ~DocsTaraController();
    DocsTaraController(const DocsTaraController &) = delete;
    DocsTaraController &operator=(const DocsTaraController &) = delete;

    // The journal goes: nothing of it runs after an await any more.
    void close();

    // Reads the journal again (hiding what is too old or repeated for good).
    void reloadData();
    std::vector<vw::TableRow> getTableRows() const;
    QStringList getRowLabels(const TaraModel &entry) const;
    static std::vector<vw::TableColumn> columns();
    // The add button: the tare page; a saved weighing reloads the journal.
    QCoro::Task<> onCreateDocumentButtonPressed();
    bool canAdd() const;

    ObsList<TaraModel> entries;
    journal::JournalTable table;
    Obs<std::optional<QString>> actionError;

private:
    QCoro::Task<> createDocument();

    TaraJournalLinks m_links;
    PageLife m_life;
    Subscription m_followSends;   // last: it ends before what it reads
};

} // namespace vm
