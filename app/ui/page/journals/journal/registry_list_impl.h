/*
 * Loads the parents of one kind from the repository, marks failed updates and locked dates on the
 * copies, sorts them and hands them to the table as rows. `getData` is the full path; a sort tap
 * or the number/ID switch works on the loaded `items` without reading the database. Opening or
 * creating a parent goes through a page and comes back to `getData` once the page gives a result.
 */
#pragma once
// The template members of RegistryList; included by the .cpp of each kind,
// which instantiates the list once.

#include "domain/model/reference/doc_lock.h"
#include "domain/repository/wp_collections_repository.h"
#include "domain/store/wp_docs_store.h"
#include "ui/page/journals/journal/registry_list.h"

namespace vm::journal {

// The date a parent's lock is judged by: its own (`Kind::dateOf`), else its document date.
template <typename Kind, typename Model>
DateTime registryDateOf(const Model &m)
{
    if constexpr (requires { Kind::dateOf(m); })
        return Kind::dateOf(m);
    else
        return m.docDate;
}

// `m_sortColumn` may point at `m_ownSort`, so the list cannot be copied. `defaultSort` matters
// only when the links bring no sort column of their own.
template <typename Kind>
RegistryList<Kind>::RegistryList(RegistryListLinks<Model> links, int defaultSort)
    : m_links(std::move(links)), m_ownSort(defaultSort),
      m_sortColumn(m_links.sortColumn ? m_links.sortColumn : &m_ownSort)
{
    const FilterMemory &f = m_links.filters;
    // The memory is used only when all three parts are there; with one missing the table starts
    // with its own.
    if (f.names && f.values && f.expression)
        m_table = std::make_unique<vw::AppTableController>(f.names, f.values, f.expression);
    else
        m_table = std::make_unique<vw::AppTableController>();
}

template <typename Kind>
RegistryList<Kind>::~RegistryList() = default;

template <typename Kind>
bool RegistryList<Kind>::canAdd() const
{
    const auto *user = m_links.session.currentUser;
    return user && user->value() && user->value()->signDocs;
}

template <typename Kind>
void RegistryList<Kind>::getData()
{
    WpCollectionsRepository &repo = m_links.docs->repository();
    const std::optional<ZskModel> site =
        m_links.session.currentZsk ? m_links.session.currentZsk->value() : std::nullopt;
    const std::optional<DateTime> lock = site ? Kind::lockDate(*site) : std::nullopt;
    std::vector<Model> list;
    // Each parent is taken by value: the marks below go on this copy and not into the store.
    for (Model m : Kind::read(repo)) {
        if (m_links.idList && !m_links.idList->contains(m.id))
            continue;
        bool markUpdates = true;
        if constexpr (requires { Kind::kMarksFailedUpdates; })
            markUpdates = Kind::kMarksFailedUpdates;
        // A parent's own error wins: the "." is set only where there is none, so `withoutMark` can
        // later remove it without losing a real message.
        if (markUpdates && !m.error) {
            const auto update = repo.getModDocUpdateFromDoc(m.id, Kind::kind);
            if (update && update->error)
                m.error = QStringLiteral(".");
        }
        // A parent already locked stays locked whatever its date; the date can only add a lock.
        if (!m.locked && isLockedUpToTheMoment(registryDateOf<Kind>(m), lock))
            m.locked = true;
        list.push_back(std::move(m));
    }
    items.assign(std::move(list));
    // Emptied before `prepare` fills it, so no count of a former load stays; and both come before
    // the sort, since the kind's sort keys and cells are given this list and may read its extras.
    counts.clear();
    Kind::prepare(*this);
    sortAndShow();
}

template <typename Kind>
void RegistryList<Kind>::didUpdateWidget(std::optional<QList<qint64>> idList)
{
    if (idList == m_links.idList)
        return;
    m_links.idList = std::move(idList);
    getData();
}

template <typename Kind>
void RegistryList<Kind>::sortAndShow()
{
    // The sorted copy goes back into `items`, so the rows built from it next stand in the same
    // order.
    std::vector<Model> list = items.value();
    sortSigned(list, m_sortColumn->value(),
               [this](int column, const Model &m) { return Kind::sortKey(*this, column, m); });
    items.assign(std::move(list));
    m_table->setRows(getTableRows());
}

template <typename Kind>
void RegistryList<Kind>::onSortTap(int column)
{
    m_sortColumn->set(nextSortColumn(m_sortColumn->value(), column));
    sortAndShow();
}

template <typename Kind>
void RegistryList<Kind>::onDocNumOrIdSwitchTap(int value)
{
    showIds.set(value);
    // `showIds` is set first because the kind builds its columns from this list; the names and
    // rows then follow the new mode. The false keeps the table on its page.
    m_table->filterNamesRefresh(columns());
    m_table->setRows(getTableRows(), false);
}

template <typename Kind>
std::vector<vw::TableRow> RegistryList<Kind>::getTableRows() const
{
    std::vector<vw::TableRow> rows;
    // The taps call methods that are not const, while building the rows changes nothing.
    auto *self = const_cast<RegistryList *>(this);
    for (const Model &m : items.value()) {
        vw::TableRow::LabelOpts opts;
        opts.actionIcon = vw::Icon::PasteGo;
        opts.actionIconColor = m.locked ? QColor(0xFFFF9800) : actionColor;
        opts.warning = m.error.has_value();
        // The taps hold their own copy of the parent, so they still work on the row as it was
        // listed after a later load replaces `items`.
        opts.onRowTap = m_life.bind([self, m] { self->onRowTap(m); });
        opts.onActionTap = m_life.bind([self, m] { self->m_life.spawn(self->openParent(m)); });
        // A kind with marks of its own replaces the action icon and its tap.
        if constexpr (requires { Kind::rowOptions(*this, m, opts); })
            Kind::rowOptions(*this, m, opts);
        rows.push_back(vw::TableRow::fromLabels(Kind::cells(*this, m), opts));
    }
    return rows;
}

template <typename Kind>
auto RegistryList<Kind>::withoutMark(Model m) -> Model
{
    // Only an error of exactly "." is dropped; "." followed by more text, or an empty error,
    // stays.
    if (m.error == QStringLiteral("."))
        m.error.reset();
    return m;
}

template <typename Kind>
void RegistryList<Kind>::onRowTap(const Model &m)
{
    // The handler of a verification page comes first and gets the parent with its marks; the
    // section gets it without the "." mark.
    if (m_links.onRowTap) {
        m_links.onRowTap(m);
        return;
    }
    if (m_links.openInSection)
        m_links.openInSection(withoutMark(m), m.id);
}

template <typename Kind>
QCoro::Task<> RegistryList<Kind>::onRowActionTap(Model m)
{
    return PageLife::quietly(openParent(std::move(m)));
}

template <typename Kind>
QCoro::Task<> RegistryList<Kind>::openParent(Model m)
{
    if (!m_links.openRoute)
        co_return;
    QVariantMap args;
    args.insert(Kind::argKey(), QVariant::fromValue(withoutMark(m)));
    // Any result of the page leads to a reload; without one the list stays as it is.
    if (co_await openPage(m_life, m_links.openRoute, Kind::route(), RouteArgs(args), actionError))
        getData();
}

template <typename Kind>
QCoro::Task<> RegistryList<Kind>::onCreateDocumentTap()
{
    return PageLife::quietly(createParent());
}

template <typename Kind>
QCoro::Task<> RegistryList<Kind>::createParent()
{
    if (!m_links.openRoute)
        co_return;
    QVariantMap args;
    // The same key as for an existing parent, with an empty value: there is no parent to open yet.
    args.insert(Kind::argKey(), QVariant());
    const std::optional<QVariant> result =
        co_await openPage(m_life, m_links.openRoute, Kind::route(), RouteArgs(args), actionError);
    if (!result)
        co_return;
    const QMetaType type = result->metaType();
    // The type is checked and not just converted: a page returning `true` would otherwise become 1
    // through `toLongLong` and open the parent with id 1.
    if (!result->isValid() || (type != QMetaType::fromType<int>() && type != QMetaType::fromType<qint64>()))
        co_return;
    const qint64 id = result->toLongLong();
    // The list is reloaded before the section opens, so the new parent is already in it. The
    // parent is then read by id from the repository, and nothing opens if it is not found there.
    getData();
    if (const std::optional<Model> created = Kind::readOne(m_links.docs->repository(), id); created && m_links.openInSection)
        m_links.openInSection(withoutMark(*created), id);
}

} // namespace vm::journal
