/*
 * Answers the questions that journals of an opened parent share: what the user may do, which site
 * is current, which columns to show and what is wrong with the parent. The rights checks all go
 * through one lookup, so a missing session pointer and an absent user both count as having no
 * right. Columns and page opening build on the core functions. The parent's correction is looked
 * up in the repository at every call and not kept here.
 */
#include "ui/page/journals/journal/journal_flows.h"

#include "domain/repository/wp_collections_repository.h"
#include "ui/page/journals/journal/journal_session.h"
#include "ui/router/page_life.h"

namespace vm::journal {

namespace {

// The pointer leads into the value held by the observable, so use it at once and don't store it.
const PersonModel *journalUser(const JournalSession &session)
{
    const auto *user = session.currentUser;
    return user && user->value() ? &*user->value() : nullptr;
}

} // namespace

bool userSignsDocs(const JournalSession &session)
{
    const PersonModel *user = journalUser(session);
    return user && user->signDocs;
}

bool userIsAdmin(const JournalSession &session)
{
    const PersonModel *user = journalUser(session);
    return user && user->signAdmin;
}

bool userIsSupport(const JournalSession &session)
{
    const PersonModel *user = journalUser(session);
    return user && user->signSupport;
}

std::optional<ZskModel> currentSite(const JournalSession &session)
{
    return session.currentZsk ? session.currentZsk->value() : std::nullopt;
}

// Without an opener the result is false and `failure` stays untouched. A page that closes with an
// empty value still counts as true, because the test is on the optional and not on the QVariant.
QCoro::Task<bool> openAndWait(PageLife &life, const OpenRoute &openRoute, QString route, RouteArgs args,
                              Obs<std::optional<QString>> &failure)
{
    if (!openRoute)
        co_return false;
    co_return (co_await openPage(life, openRoute, std::move(route), std::move(args), failure)).has_value();
}

// `send` is taken by value so that the callable and its captures live in this coroutine until the
// send ends. Its result is dropped.
QCoro::Task<> sendDetached(std::function<QCoro::Task<bool>()> send)
{
    if (send)
        co_await send();
}

// `current` is fixed when the function is made, so build it anew after the sort changes or the
// icons will be stale. `onSort` receives the plain column number, not the next signed one.
std::function<HeaderTap(int n)> sortableHeaders(int current, std::function<void(int n)> onSort)
{
    return [current, onSort = std::move(onSort)](int n) { return sortableHeader(current, n, [onSort, n] { onSort(n); }); };
}

std::vector<vw::TableColumn> documentColumns(std::initializer_list<DocStatuses> presets, HeaderTap statusTap,
                                             bool showIds, vw::TableColumn number, int idFlex)
{
    std::vector<vw::TableColumn> columns{statusColumn(presets, std::move(statusTap)), postingColumn()};
    columns.push_back(showIds ? idColumns(idFlex) : std::move(number));
    return columns;
}

std::vector<vw::TableColumn> weightColumns()
{
    return {leafColumn(QStringLiteral("Брутто"), 1, {7, QStringLiteral("Брутто"), std::nullopt, true}),
            leafColumn(QStringLiteral("Тара"), 1, {8, QStringLiteral("Тара"), std::nullopt, true}),
            leafColumn(QStringLiteral("Нетто"), 1, {9, QStringLiteral("Нетто"), std::nullopt, true})};
}

// None can mean either that there is no correction or that it has no error.
std::optional<QString> parentUpdateError(WpCollectionsRepository &repo, qint64 parentId, IDocumentType kind)
{
    const auto record = repo.getModDocUpdateFromDoc(parentId, kind);
    return record ? record->error : std::nullopt;
}

void clearParentUpdate(WpCollectionsRepository &repo, qint64 parentId, IDocumentType kind, Obs<bool> &cleared)
{
    const auto record = repo.getModDocUpdateFromDoc(parentId, kind);
    if (!record)
        return;
    // The deletion goes by the record's own id, not by the parent id used to find it.
    repo.removeModDocUpdateList(QList<qint64>{record->id});
    cleared.set(true);
}

// An empty correction error is skipped, but an empty document error still gives its line. With "x"
// and "" the result is the single line "000Ошибка документа: x".
QStringList parentErrorLines(const std::optional<QString> &docError, const std::optional<QString> &updateError)
{
    QStringList lines;
    if (docError)
        lines << QStringLiteral("000Ошибка документа: ") + *docError;
    if (updateError && !updateError->isEmpty())
        lines << QStringLiteral("010Ошибка корректировки документа: ") + *updateError;
    return lines;
}

} // namespace vm::journal
