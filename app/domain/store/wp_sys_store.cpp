/*
 * Gives out document numbers per kind and box numbers from ranges reserved beforehand, with the
 * rows kept in the repository and mirrored in observable lists. A request takes the ranges and the
 * cursor from the lists, reads the numbers already in use from the repository and steps over
 * those. Once the caller has saved its document it hands the number back, which deletes used-up
 * ranges and stores the new cursor. The public methods that write also reload, because the next
 * search sees only the lists. The constructor does not fill them, so reload() has to run before
 * the first request.
 */
#include "domain/store/wp_sys_store.h"

#include "domain/repository/ks_repository.h"
#include "domain/repository/wp_collections_repository.h"
#include "domain/store/settings/sys_settings_store.h"
#include "domain/store/store_error.h"
#include "domain/store/store_lists.h"
#include "utils/clock.h"
#include "utils/services.h"

#include <algorithm>

namespace vm {

namespace numbering_kind {
// These texts are keys as well as labels: getInfo compares the name it is given with unitName
// letter by letter, and usedNumbers picks the documents to look through by the same text.
QString prodIncome() { return QString::fromUtf8("Приход из производства"); }
QString inmove() { return QString::fromUtf8("Внутреннее перемещение"); }
QString dreestr() { return QString::fromUtf8("Реестр приемки зерна весовщиком"); }
QString outcome() { return QString::fromUtf8("Отгрузка с ЗСК"); }
QString conGroupParty() { return QString::fromUtf8("Приемка партий группы контейнеров"); }
} // namespace numbering_kind

const char *const WpSysStore::kNoReserveMessage =
    "Не достаточно резерва документов!\r\nПроведите синхронизацию СПРАВОЧНИКОВ для запроса дополнительных номеров.";
const char *const WpSysStore::kNoGlobalReserveMessage =
    "Не достаточно глобального резерва документов!\r\nПроведите синхронизацию СПРАВОЧНИКОВ для запроса "
    "дополнительных номеров.";

namespace {

// The first range whose last number is at least the cursor, and the number
// it gives: the larger of the cursor and the range's first number.
template <typename Reserve>
std::optional<qint64> numberFrom(const QList<Reserve> &reservesByMin, qint64 cursor)
{
    // The first range that fits wins, so the list must ascend by first number. With ranges 10 to
    // 20 and 30 to 40, cursor 15 gives 15, cursor 21 falls into the gap and gives 30, and cursor
    // 41 gives none.
    for (const Reserve &r : reservesByMin) {
        if (r.max >= cursor)
            return std::max(cursor, r.min);
    }
    return std::nullopt;
}

} // namespace

WpSysStore::WpSysStore(std::shared_ptr<WpCollectionsRepository> repository, std::shared_ptr<KsRepository> server,
                       std::shared_ptr<SysSettingsStore> sysSettings, std::shared_ptr<const Clock> clock)
    : m_repository(std::move(repository)),
      m_server(std::move(server)),
      m_sysSettings(std::move(sysSettings)),
      m_clock(clock ? std::move(clock) : std::make_shared<SystemClock>())
{
    // The parameter has been moved from by now, so the check has to look at the member.
    if (!m_repository)
        throw std::logic_error("the numbering store needs the collections repository");
}

std::shared_ptr<WpSysStore> WpSysStore::fromServices(const Services &services)
{
    return std::make_shared<WpSysStore>(services.shared<WpCollectionsRepository>(), services.shared<KsRepository>(),
                                        services.shared<SysSettingsStore>(), services.shared<Clock>());
}

int WpSysStore::currentYear() const
{
    return m_clock->now().year();
}

std::optional<qint64> WpSysStore::cursorYear(const collections::DocModel &kind) const
{
    if (kind.signYearly)
        return currentYear();
    return std::nullopt;
}

void WpSysStore::reload()
{
    const QList<collections::DocModel> kinds = m_repository->getDocs();
    QList<DocnumReserveModel> reserves = m_repository->getDocnumReserveList();
    QList<qint64> otherYear;
    for (const DocnumReserveModel &r : reserves) {
        // A range without a year outlives the turn of the year and is kept.
        if (r.year && *r.year != currentYear())
            otherYear.append(r.id);
    }
    if (!otherYear.isEmpty()) {
        m_repository->removeDocnumReserveList(otherYear);
        // The first result still holds the rows just deleted, so the list is read again.
        reserves = m_repository->getDocnumReserveList();
    }
    const QList<DocnumCursorModel> cursors = m_repository->getDocnumCursorList();
    const QList<GlobalDocnumReserveModel> globalReserves = m_repository->getGlobalDocnumReserveList();
    const QList<GlobalDocnumCursorModel> globalCursors = m_repository->getGlobalDocnumCursorList();

    // The lists change only after every read has succeeded; a read that throws leaves all five as
    // they were.
    docKindList.assign(toStoreList(kinds));
    docnumReserveList.assign(toStoreList(reserves));
    docnumCursorList.assign(toStoreList(cursors));
    globalDocnumReserveList.assign(toStoreList(globalReserves));
    globalDocnumCursorList.assign(toStoreList(globalCursors));
}

collections::DocModel WpSysStore::getInfo(const QString &kindName) const
{
    // The first match wins if two kinds share a name. An unknown name is no error here: the empty
    // kind goes on to the caller, and a number request then ends in the no-reserve error unless
    // some range carries the empty kind's type and prefix.
    for (const collections::DocModel &kind : docKindList.value()) {
        if (kind.unitName == kindName)
            return kind;
    }
    return collections::DocModel::empty();
}

std::optional<DocnumCursorModel> WpSysStore::cursorOf(const collections::DocModel &kind) const
{
    const std::optional<qint64> year = cursorYear(kind);
    for (const DocnumCursorModel &c : docnumCursorList.value()) {
        // Two absent years compare equal, so a kind without yearly numbering matches only a cursor
        // without a year. A yearly kind matches only the current year's cursor, which is how its
        // numbering starts afresh in January.
        if (c.doctype == kind.doctype && c.docpref == kind.docpref && c.year == year)
            return c;
    }
    return std::nullopt;
}

QList<DocnumReserveModel> WpSysStore::reservesOf(const collections::DocModel &kind) const
{
    QList<DocnumReserveModel> result;
    for (const DocnumReserveModel &r : docnumReserveList.value()) {
        if (r.doctype == kind.doctype && r.docpref == kind.docpref && (!r.year || *r.year == currentYear()))
            result.append(r);
    }
    // The list comes ordered by first number; a reload keeps it so, this only
    // guards a list someone assigned by hand.
    std::stable_sort(result.begin(), result.end(), [](const auto &a, const auto &b) { return a.min < b.min; });
    return result;
}

namespace {

// The numbers the documents of one kind, prefix and (for a yearly kind) year carry.
template <typename Model>
void collectNumbers(QSet<qint64> &used, const QList<Model> &documents, const collections::DocModel &kind,
                    std::optional<qint64> year)
{
    for (const Model &d : documents) {
        // With a year given, number 15 on a document of last year does not block 15 this year;
        // without one, documents of all years count.
        if (d.docType == kind.doctype && d.docPref == kind.docpref && (!year || d.docDate.year() == *year))
            used.insert(d.docNum);
    }
}

} // namespace

// Reads the documents from the repository at each call, not from the lists, so a document saved
// since the last reload counts too. A name that matches no branch gives an empty set, and the
// search then relies on the cursor alone.
QSet<qint64> WpSysStore::usedNumbers(const QString &kindName, const collections::DocModel &kind) const
{
    QSet<qint64> used;
    const std::optional<qint64> year = cursorYear(kind);
    if (kindName == numbering_kind::outcome())
        collectNumbers(used, m_repository->getDocOutcomeList(), kind, year);
    else if (kindName == numbering_kind::prodIncome())
        collectNumbers(used, m_repository->getDocProdIncomeList(), kind, year);
    else if (kindName == numbering_kind::inmove())
        collectNumbers(used, m_repository->getDocInmoveList(), kind, year);
    else if (kindName == numbering_kind::dreestr())
        collectNumbers(used, m_repository->getDocDreestrList(std::nullopt), kind, year);
    // Container-group parties are numbered on the server's word alone.
    return used;
}

QSet<qint64> WpSysStore::usedBoxNumbers() const
{
    // Box numbers form one series across the three tables, with no kind, prefix or year to tell
    // them apart, so a number found in any of them is taken.
    QSet<qint64> used;
    for (const BoxModel &box : m_repository->getBoxes())
        used.insert(box.number);
    for (const HreestrBoxModel &box : m_repository->getDocHreestrBoxList())
        used.insert(box.number);
    for (const ProdincomeBoxModel &box : m_repository->getDocProdincomeBoxList())
        used.insert(box.number);
    return used;
}

void WpSysStore::saveCursor(const collections::DocModel &kind, qint64 cur)
{
    // The existing row is copied to keep its id; without one a row with id -1 is built. The lookup
    // uses the list in memory, so callers reload after saving, or the next save would not find
    // this row.
    DocnumCursorModel cursor = cursorOf(kind).value_or(
        DocnumCursorModel{.id = -1, .doctype = kind.doctype, .docpref = kind.docpref, .cur = 1, .year = cursorYear(kind)});
    cursor.cur = cur;
    m_repository->addOrReplaceDocnumCursor(cursor);
}

void WpSysStore::saveGlobalCursor(qint64 cur)
{
    // Only the first row of the list serves as the global cursor; a default row stands in when
    // there is none.
    GlobalDocnumCursorModel cursor = globalDocnumCursorList.empty() ? GlobalDocnumCursorModel{}
                                                                    : globalDocnumCursorList.at(0);
    cursor.cur = cur;
    m_repository->addOrReplaceGlobalDocnumCursor(cursor);
}

qint64 WpSysStore::getCheckedNextNum(const QString &kindName)
{
    const collections::DocModel kind = getInfo(kindName);
    const QList<DocnumReserveModel> reserves = reservesOf(kind);
    const std::optional<DocnumCursorModel> cursor = cursorOf(kind);
    const qint64 start = cursor ? cursor->cur : 1;
    const QSet<qint64> used = usedNumbers(kindName, kind);

    qint64 cur = start;
    std::optional<qint64> number = numberFrom(reserves, cur);
    // With cursor 5, range 1 to 10 and documents 5 and 6 present, cur goes to 6 and then 7, and 7
    // is the answer. Going back through numberFrom at each step carries the search across gaps
    // between ranges.
    while (number && used.contains(*number)) {
        cur = *number + 1;
        number = numberFrom(reserves, cur);
    }
    // Saved before the check for an empty result, so the progress is kept even when the call ends
    // by throwing. The number found is not itself marked as used: asking again without toNextNum
    // gives the same one.
    if (cur != start) {
        // Numbers local documents already carry are passed for good.
        saveCursor(kind, cur);
        reload();
    }
    if (!number)
        throw StoreError(QString::fromUtf8(kNoReserveMessage));
    return *number;
}

void WpSysStore::toNextNum(const QString &kindName, qint64 number)
{
    const collections::DocModel kind = getInfo(kindName);
    qint64 cur = number + 1;
    QList<qint64> spent;
    std::optional<qint64> nextStart;
    for (const DocnumReserveModel &r : reservesOf(kind)) {
        // A range is spent once its last number lies below the new cursor. As reservesOf sorts by
        // first number, the first range left is also the lowest.
        if (r.max < cur)
            spent.append(r.id);
        else if (!nextStart)
            nextStart = r.min;
    }
    // Lifts the cursor over a gap: after number 10 with ranges 1 to 10 and 21 to 30, cur is 11 and
    // becomes 21. Inside a range it stays: after 5 in 1 to 10 it is 6. With no range left it is
    // simply number + 1.
    if (nextStart && cur < *nextStart)
        cur = *nextStart;
    if (!spent.isEmpty())
        m_repository->removeDocnumReserveList(spent);
    saveCursor(kind, cur);
    reload();
}

qint64 WpSysStore::getCheckedNextGlobalNum()
{
    // numberFrom needs ascending ranges; sorting a copy leaves the observable list untouched.
    QList<GlobalDocnumReserveModel> reserves(globalDocnumReserveList.value().begin(),
                                             globalDocnumReserveList.value().end());
    std::stable_sort(reserves.begin(), reserves.end(), [](const auto &a, const auto &b) { return a.min < b.min; });
    const qint64 start = globalDocnumCursorList.empty() ? 1 : globalDocnumCursorList.at(0).cur;
    const QSet<qint64> used = usedBoxNumbers();

    qint64 cur = start;
    std::optional<qint64> number = numberFrom(reserves, cur);
    // The same walk as for documents, but against the numbers of all stored boxes.
    while (number && used.contains(*number)) {
        cur = *number + 1;
        number = numberFrom(reserves, cur);
    }
    if (cur != start) {
        saveGlobalCursor(cur);
        reload();
    }
    if (!number)
        throw StoreError(QString::fromUtf8(kNoGlobalReserveMessage));
    return *number;
}

// Works like toNextNum, except that the list is taken unsorted, so the lowest first number among
// the ranges left is found by comparison.
void WpSysStore::toNextGlobalNum(qint64 number)
{
    qint64 cur = number + 1;
    QList<qint64> spent;
    std::optional<qint64> nextStart;
    for (const GlobalDocnumReserveModel &r : globalDocnumReserveList.value()) {
        if (r.max < cur)
            spent.append(r.id);
        else if (!nextStart || r.min < *nextStart)
            nextStart = r.min;
    }
    if (nextStart && cur < *nextStart)
        cur = *nextStart;
    if (!spent.isEmpty())
        m_repository->removeGlobalDocnumReserveList(spent);
    saveGlobalCursor(cur);
    reload();
}

// The cursor stays where it is; if it pointed into the deleted range, the next request moves on to
// the following one.
void WpSysStore::removeDocnumReserve(const DocnumReserveModel &reserve)
{
    m_repository->removeDocnumReserveList({reserve.id});
    reload();
}

// Without a cursor the search starts at 1, which numberFrom raises to the first number of the
// lowest range left; numbers on local documents are then passed again one by one.
void WpSysStore::removeCursor(const DocnumCursorModel &cursor)
{
    m_repository->removeDocnumCursorList({cursor.id});
    reload();
}

void WpSysStore::removeGlobalDocnumReserve(const GlobalDocnumReserveModel &reserve)
{
    m_repository->removeGlobalDocnumReserveList({reserve.id});
    reload();
}

// If another row remains, it becomes the global cursor after the reload; otherwise the search
// starts at 1.
void WpSysStore::removeGlobalCursor(const GlobalDocnumCursorModel &cursor)
{
    m_repository->removeGlobalDocnumCursorList({cursor.id});
    reload();
}

} // namespace vm
