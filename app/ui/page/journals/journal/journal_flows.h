#pragma once
// What the document journals of an opened parent (the shipment journal of an
// order, the trip journal of a harvest registry) do alike: the user's rights,
// the timers of the journal's life, opening a document page and waiting for
// it, the columns every such journal shows, and the parent's own error lines
// and pending correction. The parts that differ stay with each journal.

#include "domain/enums/i_document_type.h"
#include "domain/model/reference/zsk_model.h"
#include "ui/page/journals/journal/journal_core.h"
#include "ui/page/journals/journal/journal_session.h"
#include "ui/router/routes.h"
#include "utils/obs.h"

#include <QCoro/QCoroTask>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vm {

class Clock;
class PageLife;
class SettingsStore;
class WpCollectionsRepository;
class WpDocsStore;
class WpSysStore;

namespace journal {

// Opens a page and completes when it closes; a route without a page throws RouteError at once.
using OpenRoute = PageOpener;

// What every journal of an opened parent reaches around it. The program takes
// them from the container and the browser page; tests give their own.
struct ParentJournalLinks {
    JournalSession session;
    std::shared_ptr<WpDocsStore> docs;
    std::shared_ptr<WpSysStore> numbers;          // the numbering of what the journal makes
    std::shared_ptr<SettingsStore> settings;      // none: default settings
    std::shared_ptr<const Clock> clock;           // none: the system clock
    JournalDialogs dialogs;
    OpenRoute openRoute;
    // The short send with a full reset.
    std::function<QCoro::Task<bool>()> shortSend;
    Obs<int> *sortColumn = nullptr;               // the browser page's memory; none: its own
};

// ---- the signed-in user and the site

bool userSignsDocs(const JournalSession &session);
bool userIsAdmin(const JournalSession &session);
bool userIsSupport(const JournalSession &session);
std::optional<ZskModel> currentSite(const JournalSession &session);

// ---- opening a page from a journal

// Opens the page and waits until it closes: true then. False when there is
// nothing to open with, or when the page could not open; the reason (a route
// without a page, say) goes to `failure` for the user to see.
QCoro::Task<bool> openAndWait(PageLife &life, const OpenRoute &openRoute, QString route, RouteArgs args,
                              Obs<std::optional<QString>> &failure);

// Runs the short send detached: the journal may be gone by the time it ends.
QCoro::Task<> sendDetached(std::function<QCoro::Task<bool>()> send);

// ---- the columns of a parent's journal

// The header tap of a sortable column `n`, with the icon the memory `current` shows.
std::function<HeaderTap(int n)> sortableHeaders(int current, std::function<void(int n)> onSort);
// The first columns of "Документ": the status (these presets, sorted by
// `statusTap`), the posting mark, then the number column, or the server and
// local IDs (`idFlex` wide) while the journal shows IDs.
std::vector<vw::TableColumn> documentColumns(std::initializer_list<DocStatuses> presets, HeaderTap statusTap,
                                             bool showIds, vw::TableColumn number, int idFlex);
// "Брутто", "Тара", "Нетто" (filters 7, 8, 9).
std::vector<vw::TableColumn> weightColumns();

// ---- the parent's own record

// The pending correction's error of the parent, none without one.
std::optional<QString> parentUpdateError(WpCollectionsRepository &repo, qint64 parentId, IDocumentType kind);
// Deletes the parent's pending correction ("Очистить обновления"); `cleared`
// tells the view once one was deleted.
void clearParentUpdate(WpCollectionsRepository &repo, qint64 parentId, IDocumentType kind, Obs<bool> &cleared);
// The error panel's lines of the parent: "000" its own error, "010" its correction's.
QStringList parentErrorLines(const std::optional<QString> &docError, const std::optional<QString> &updateError);

} // namespace journal
} // namespace vm
