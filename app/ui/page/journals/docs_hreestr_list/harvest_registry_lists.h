#pragma once
// The harvest registry list and the shift journal list, on the registry-list
// base: a harvest registry is judged locked by its shift date and the site's
// harvest lock date; a shift journal by its date and the earlier of the
// site's internal-movement and production-receipt lock dates, and the list
// adds one row, "Старые рейсы", for the documents that belong to no journal.

#include "domain/model/registry/hreestr_model.h"
#include "domain/model/registry/ireestr_model.h"
#include "ui/page/journals/journal/registry_list.h"

namespace vm {

struct HreestrListKind {
    using Model = HreestrModel;
    using List = journal::RegistryList<HreestrListKind>;
    static constexpr IDocumentType kind = IDocumentType::hreestr;
    static constexpr int kDefaultSort = 6;
    static QString route();
    static QString argKey();
    static QList<Model> read(WpCollectionsRepository &repo);
    static std::optional<Model> readOne(WpCollectionsRepository &repo, qint64 id);
    static std::optional<DateTime> lockDate(const ZskModel &site);
    static DateTime dateOf(const Model &m) { return m.whiftDate; }
    static void prepare(List &list);
    static std::optional<journal::SortKey> sortKey(const List &list, int column, const Model &m);
    static QStringList cells(const List &list, const Model &m);
    static std::vector<vw::TableColumn> columns(List &list);
    static void rowOptions(const List &list, const Model &m, vw::TableRow::LabelOpts &opts);
};

struct IreestrListKind {
    using Model = IreestrModel;
    using List = journal::RegistryList<IreestrListKind>;
    static constexpr IDocumentType kind = IDocumentType::ireestr;
    static constexpr int kDefaultSort = 3;
    // A shift journal's error comes from the store alone.
    static constexpr bool kMarksFailedUpdates = false;
    static QString route();
    static QString argKey();
    static QList<Model> read(WpCollectionsRepository &repo);
    static std::optional<Model> readOne(WpCollectionsRepository &repo, qint64 id);
    static std::optional<DateTime> lockDate(const ZskModel &site);
    static void prepare(List &list);
    static std::optional<journal::SortKey> sortKey(const List &list, int column, const Model &m);
    static QStringList cells(const List &list, const Model &m);
    static std::vector<vw::TableColumn> columns(List &list);
    static void rowOptions(const List &list, const Model &m, vw::TableRow::LabelOpts &opts);
    // The row of the documents without a journal (never saved).
    static IreestrModel oldTripsEntry();
    static bool isOldTrips(const Model &m) { return m.zskId < 0; }
};

using DocsHreestrListController = journal::RegistryList<HreestrListKind>;
using DocsIreestrListController = journal::RegistryList<IreestrListKind>;

extern template class journal::RegistryList<HreestrListKind>;
extern template class journal::RegistryList<IreestrListKind>;

// The weigher's name of a registry or journal (empty when not found).
QString registryWeigherName(ObsList<PersonModel> *persons, qint64 weightUserId);

} // namespace vm
