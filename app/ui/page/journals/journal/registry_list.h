#pragma once
// The base of the lists of parent documents (shipment orders here; harvest
// registries, shift journals and driver registries reuse it): every parent
// of the local database with two marks computed at each load and never saved
// ("." for a failed pending update, `locked` for a date on or before the
// site's lock day), the signed sort, the number/ID switch, the filter memory
// of the browser page, and three flows: a row tap opens the parent in its
// section, the action icon opens its page and reloads, the add button opens
// the page for a new one and, when it was saved, opens it in the section.
//
// A kind supplies, as static members of `Kind`:
//   using Model;                            the parent document
//   IDocumentType kind; QString route(); QString argKey();
//   QList<Model> read(WpCollectionsRepository &);
//   std::optional<Model> readOne(WpCollectionsRepository &, qint64 id);
//   std::optional<DateTime> lockDate(const ZskModel &);
//   void prepare(RegistryList &);           per-load extras (counts)
//   std::optional<journal::SortKey> sortKey(const RegistryList &, int column, const Model &);
//   QStringList cells(const RegistryList &, const Model &);
//   std::vector<vw::TableColumn> columns(RegistryList &);
// and may supply:
//   DateTime dateOf(const Model &);         the date of the lock (else `docDate`)
//   bool kMarksFailedUpdates;               false: no "." mark from update records
//   void rowOptions(const RegistryList &, const Model &, vw::TableRow::LabelOpts &);
//                                           its own action icon and tap

#include "domain/enums/i_document_type.h"
#include "ui/page/journals/journal/journal_core.h"
#include "ui/page/journals/journal/journal_session.h"
#include "ui/router/page_life.h"
#include "ui/router/routes.h"

#include <QCoro/QCoroTask>
#include <QHash>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vm {

class WpDocsStore;
class WpCollectionsRepository;

namespace journal {

// The filter memory a list keeps in the browser page (none: its own).
struct FilterMemory {
    std::shared_ptr<vw::FilterNames> names;
    std::shared_ptr<vw::FilterValues> values;
    std::shared_ptr<Obs<std::shared_ptr<vw::FilterExpression>>> expression;
};

template <typename Model>
struct RegistryListLinks {
    JournalSession session;
    std::shared_ptr<WpDocsStore> docs;
    qint64 zskId = -1;
    PageOpener openRoute;
    // Opens the parent in the section (none: back to the list).
    std::function<void(std::optional<Model>, std::optional<qint64>)> openInSection;
    Obs<int> *sortColumn = nullptr;
    FilterMemory filters;
    // The persons file, for the lists that name their weigher.
    ObsList<PersonModel> *personList = nullptr;
    // A list that serves a verification page: a row tap goes to the page (the
    // parent as listed, marks included) instead of the section, only the
    // parents of these local ids are listed, and each row that is not locked
    // carries a red warning icon.
    std::function<void(Model)> onRowTap;
    std::optional<QList<qint64>> idList;
    bool isWarningList = false;
};

template <typename Kind>
class RegistryList final {
public:
    using Model = typename Kind::Model;

    RegistryList(RegistryListLinks<Model> links, int defaultSort);
    ~RegistryList();
    RegistryList(const RegistryList &) = delete;
    RegistryList &operator=(const RegistryList &) = delete;
    // The list goes: nothing of it runs after an await any more.
    void close() { m_life.end(); }

    void getData();
    // A different id list of the verification page: kept, then a new load.
    void didUpdateWidget(std::optional<QList<qint64>> idList);
    void onSortTap(int column);
    void onDocNumOrIdSwitchTap(int value);
    std::vector<vw::TableRow> getTableRows() const;
    std::vector<vw::TableColumn> columns() { return Kind::columns(*this); }

    // The copy handed outside: the "." mark removed, a real error kept.
    static Model withoutMark(Model m);
    void onRowTap(const Model &m);
    QCoro::Task<> onRowActionTap(Model m);
    QCoro::Task<> onCreateDocumentTap();
    bool canAdd() const;

    ObsList<Model> items;
    Obs<int> showIds{0};
    // The action icon of an unlocked row; the view gives the theme's primary colour.
    QColor actionColor{0xFF2196F3};
    Obs<std::optional<QString>> actionError;
    QHash<qint64, qint64> counts;   // per-load extras of the kind (keyed by local id)
    vw::AppTableController &tableController() { return *m_table; }
    Obs<int> &sortColumnMemory() { return *m_sortColumn; }
    const RegistryListLinks<Model> &links() const { return m_links; }
    int sortColumn() const { return m_sortColumn->value(); }

private:
    void sortAndShow();
    QCoro::Task<> openParent(Model m);
    QCoro::Task<> createParent();

    RegistryListLinks<Model> m_links;
    Obs<int> m_ownSort;
    Obs<int> *m_sortColumn;
    std::unique_ptr<vw::AppTableController> m_table;
    PageLife m_life;
};

} // namespace journal
} // namespace vm
