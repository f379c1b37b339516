#pragma once
// The pieces every document journal of the browser shares, without widgets:
// the signed sort memory and its header icons, the posting mark, the lock
// boundary, the removal flow, the reload generation, the driver grouping and
// the table options (number/ID switch, paging). What differs between the
// kinds of document is a `JournalPolicy`: data, not code.

#include "domain/enums/doc_statuses.h"
#include "domain/enums/i_document_type.h"
#include "domain/model/reference/zsk_model.h"
#include "ui/router/routes.h"
#include "utils/date_time.h"
#include "utils/obs.h"
#include "vorn_widgets/core/icons.h"
#include "vorn_widgets/widgets/app_table/app_table_controller.h"
#include "vorn_widgets/widgets/app_table/table_model.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <optional>
#include <set>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

namespace vm {
class PageLife;
}

namespace vm::journal {

// ---- the signed sort memory
// A journal's sort state is one signed column number: its magnitude names the
// column, positive sorts newest or largest first, negative oldest first.

// The number after a tap on a header: the sorted column flips its sign,
// another column starts positive.
int nextSortColumn(int current, int tapped);
// The header icon of a sortable column: down while it sorts positive, up
// while negative, the neutral up-down icon otherwise.
vw::Icon sortIcon(int current, int column);

// A sort key: a number (dates as microseconds) or a text.
using SortKey = std::variant<qint64, QString>;

// Stable sort of `items` by the key of the column `|sortColumn|`; `keyOf`
// (column, item) gives none for a column without a key, which leaves the order.
template <typename T, typename KeyOf>
void sortSigned(std::vector<T> &items, int sortColumn, KeyOf keyOf)
{
    const int column = sortColumn < 0 ? -sortColumn : sortColumn;
    if (items.empty() || !keyOf(column, items.front()))
        return;
    const auto reorder = [&items](const auto &keyed) {
        std::vector<T> sorted;
        sorted.reserve(items.size());
        for (const auto &k : keyed)
            sorted.push_back(std::move(items[k.second]));
        items = std::move(sorted);
    };
    // Each item's key is made once, not at each of the n log n comparisons.
    // Numbers (dates, statuses) are sorted as numbers: a journal of 100 000
    // rows sorts by date when it opens. Equal keys keep their order, and a
    // list already in order is left as it is.
    std::vector<std::pair<qint64, std::size_t>> numbers;
    numbers.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::optional<SortKey> key = keyOf(column, items[i]);
        const qint64 *number = key ? std::get_if<qint64>(&*key) : nullptr;
        if (!number) {
            numbers.clear();
            break;
        }
        numbers.emplace_back(*number, i);
    }
    if (numbers.size() == items.size()) {
        const auto before = [descending = sortColumn > 0](const auto &a, const auto &b) {
            if (a.first != b.first)
                return descending ? b.first < a.first : a.first < b.first;
            return a.second < b.second;
        };
        if (std::is_sorted(numbers.begin(), numbers.end(), before))
            return;
        std::sort(numbers.begin(), numbers.end(), before);
        reorder(numbers);
        return;
    }
    std::vector<std::pair<SortKey, std::size_t>> keyed;
    keyed.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        keyed.emplace_back(*keyOf(column, items[i]), i);
    std::stable_sort(keyed.begin(), keyed.end(), [sortColumn](const auto &a, const auto &b) {
        return sortColumn > 0 ? b.first < a.first : a.first < b.first;
    });
    reorder(keyed);
}

// ---- what differs between kinds

struct RemovalTexts {
    // "Редактирование документа <pref>-<num> запрещено!\r\n(От <lock>)!"
    QString locked = QStringLiteral("Редактирование документа %1-%2 запрещено!\r\n(От %3)!");
    // The refusal of a posted document; %1 prefix, %2 number.
    QString posted;
    QString certificate = QStringLiteral(
        "Удаление документа по которому сгенерировано ВСД (либо в процессе генерации) запрещено!");
    QString confirmTitle = QStringLiteral("Удалить?");
    QString confirm = QStringLiteral("Вы действительно хотите удалить документ: %1 %2?");
};

struct JournalPolicy {
    IDocumentType kind = IDocumentType::outcome;
    // The page a row opens, and the argument key of its options.
    QString route;
    // The site's lock date of the kind.
    std::optional<DateTime> (*siteLockDate)(const ZskModel &) = nullptr;
    // Statuses in which a posted document shows "!" (posted on closing).
    std::set<int> bangStatuses;
    // Statuses in which a posted document may still be removed.
    std::set<int> removablePosted;
    // Whether a live veterinary certificate refuses the removal.
    bool certificateGuard = false;
    RemovalTexts removal;
    // The first words of every save tag of the journal.
    QString tagPrefix;

    static const JournalPolicy &outcome();      // shipments (13)
    static const JournalPolicy &prodIncome();   // production receipts (3)
    static const JournalPolicy &inmove();       // internal movements (4)
    static const JournalPolicy &tare();         // tare journal (2)

    QString saveTag(int n, const char *operation) const;
};

// ---- the common form of a listed document

struct JournalDoc {
    qint64 id = -1;
    std::optional<qint64> serverId;
    DocStatuses status;
    DateTime docDate;
    QString docPref;
    qint64 docNum = 0;
    bool introduceStatus = false;
    std::optional<DateTime> lockDate;
    bool signDel = false;
};

// The lock date a list shows: the document's own, else the site's lock date
// of the kind when the document falls on or before the end of that day.
std::optional<DateTime> listLockDate(const DateTime &docDate, const std::optional<DateTime> &ownLockDate,
                                     const std::optional<ZskModel> &site, const JournalPolicy &policy);

// "+" posted, "-" not posted, "!" posted while the posting takes effect on closing.
QString postingMark(bool introduceStatus, DocStatuses status, const JournalPolicy &policy);
// The status text, with " (Заблокирован)" for a locked document.
QString statusText(DocStatuses status, bool locked);

// ---- small lookups of the journals

template <typename T>
const std::vector<T> &listOf(const ObsList<T> *list)
{
    static const std::vector<T> none;
    return list ? list->value() : none;
}

// The item with this id, or none; none for no id.
template <typename Model, typename Id>
const Model *findIn(const std::vector<Model> &items, const Id &id)
{
    if constexpr (requires { id.has_value(); }) {
        if (!id.has_value())
            return nullptr;
        return findIn(items, *id);
    } else {
        for (const Model &m : items) {
            if (m.id == id)
                return &m;
        }
        return nullptr;
    }
}

// A weight with no decimals, empty without one.
QString weightText(const std::optional<double> &w);

// ---- the removal flow: lock, certificate, posted, confirm

// The dialogs a journal shows; the program answers with its alert dialogs,
// tests with their own.
struct JournalDialogs {
    // A red warning sign before the title, only a continue button.
    std::function<QCoro::Task<>(QString title, QString text)> warn;
    // The same with a text button `link` under the text that closes it; true
    // when the link was taken.
    std::function<QCoro::Task<bool>(QString title, QString text, QString link)> warnWithLink;
    // "Внимание!" with an amber sign, only a continue button.
    std::function<QCoro::Task<>(QString text)> attention;
    // A question with cancel and accept; true when accepted.
    std::function<QCoro::Task<bool>(QString title, QString text, std::optional<QString> grey)> confirm;
    // "Ошибка!"-style message under its own title, with a description.
    std::function<QCoro::Task<>(QString title, std::optional<QString> description)> error;
};

enum class RemovalRefusal { none, locked, certificate, posted, declined };

// Runs the checks in order and, when the user accepts, `remove`. The first
// refusal ends the flow; what it was is returned (none: removed).
QCoro::Task<RemovalRefusal> runRemoval(JournalDoc doc, const JournalPolicy &policy, bool liveCertificate,
                                       const JournalDialogs &dialogs, std::function<void()> remove);

// ---- a page opened over a journal

// Opens a page and completes when it closes, with what it closed with;
// throws RouteError at once for a route without a page.
using PageOpener = std::function<QCoro::Task<QVariant>(QString route, RouteArgs args)>;

// Opens the page and waits for it to close: what it closed with, or none when
// it failed (its reason is then shown in `error`). A journal that closed
// meanwhile ends here with PageClosed, touching nothing of it.
QCoro::Task<std::optional<QVariant>> openPage(PageLife &life, const PageOpener &open, QString route, RouteArgs args,
                                              Obs<std::optional<QString>> &error);

// ---- a reload generation: a late load never overwrites a newer one

class ReloadGeneration final {
public:
    int begin() { return ++m_current; }
    bool isCurrent(int generation) const { return generation == m_current; }

private:
    int m_current = 0;
};

// ---- driver grouping

// One document per driver in list order: a document is kept unless one kept
// before has the same driver id (both present) or the same local driver id
// (both present); one with neither is always kept.
template <typename List>
std::vector<typename List::value_type> groupByDriver(const List &docs)
{
    using M = typename List::value_type;
    std::vector<M> kept;
    std::unordered_set<qint64> ids;
    std::unordered_set<qint64> localIds;
    for (const M &d : docs) {
        const bool seen = (d.driverId && ids.count(*d.driverId)) || (d.driverLocalId && localIds.count(*d.driverLocalId));
        if (seen)
            continue;
        kept.push_back(d);
        if (d.driverId)
            ids.insert(*d.driverId);
        if (d.driverLocalId)
            localIds.insert(*d.driverLocalId);
    }
    return kept;
}

// ---- error panel lines

// The loading problems' line: "020"/"021" + text, or none without problems.
std::optional<QString> loadingErrorsLine(const QStringList &messages);

// ---- column widths

// The journal's columns with minimum widths that keep their cells whole: a
// weight or an id, a date, a text; fixed columns stay as they are. Under them
// the table scrolls sideways instead of cutting the cells.
std::vector<vw::TableColumn> withCellMinimums(std::vector<vw::TableColumn> columns);
inline constexpr double kNumberCellMinWidth = 72;
inline constexpr double kDateCellMinWidth = 84;
inline constexpr double kTextCellMinWidth = 96;

// ---- the columns a document journal opens with

// A header tap and the icon after the label; empty for a column without one.
using HeaderTap = std::pair<std::function<void()>, vw::Icon>;
// A sortable header: the tap and the icon the sort memory `current` shows.
HeaderTap sortableHeader(int current, int column, std::function<void()> onTap);
// A column sharing its row's width by `flex`.
vw::TableColumn leafColumn(QString label, int flex, vw::TableColumnConfig config, HeaderTap tap = {});
// "Статус" (filter 1) with the statuses offered as filter presets and
// "Заблокирован" after them.
vw::TableColumn statusColumn(std::initializer_list<DocStatuses> presets, HeaderTap tap);
// The narrow "Проведён" column of the posting marks (filter 2 unless given).
vw::TableColumn postingColumn(int filterId = 2, HeaderTap tap = {});
// "ID" over the server (filter 12) and local (filter 13) document ids.
vw::TableColumn idColumns(int flex);

// ---- rows with their numbers, the number/ID switch and paging

// The rows of a journal, their numbers and the table that shows them.
class JournalTable final {
public:
    vw::AppTableController controller;
    // 0: the number column; 1: the server and local ID columns.
    Obs<int> docNumOrIdSwitch{0};

    // Hands the rows to the table, numbering them 1, 2, 3 … in their order.
    void show(std::vector<vw::TableRow> rows, bool goToFirstPage);
    // The same for `count` rows made only when the table reaches them;
    // `oneLineRows` when the caller knows that no text of them breaks a line;
    // `cells` when it can give their cells one by one.
    void show(std::size_t count, std::function<vw::TableRow(std::size_t place)> make, bool goToFirstPage,
              bool oneLineRows = false, vw::AppTableController::CellSource cells = {});
};

} // namespace vm::journal
