/*
 * Holds the widget-free logic of a document journal, from sort numbers and column descriptions to
 * lock dates, removal checks and the handover of rows to the table. The functions for locks,
 * posting marks and removal take a JournalPolicy and read its data instead of branching on the
 * kind of document. Each policy is built at its first use and then shared by reference. Removal
 * doesn't work out a lock itself: it relies on the lock date already in the JournalDoc, so that
 * field has to be filled before runRemoval is called.
 */
#include "ui/page/journals/journal/journal_core.h"

#include "domain/model/reference/doc_lock.h"
#include "ui/l18n/app_localization.h"
#include "ui/router/page_life.h"
#include "utils/date_format.h"

namespace vm::journal {

// An engaged result means the page opened and closed, even if the QVariant inside is invalid; none
// means an exception was caught. `error` is a reference written after the wait, so it must live as
// long as the page that `life` stands for.
QCoro::Task<std::optional<QVariant>> openPage(PageLife &life, const PageOpener &open, QString route, RouteArgs args,
                                              Obs<std::optional<QString>> &error)
{
    try {
        // The co_await stays inside the try block, so a failure raised while opening and one
        // raised when the wait resumes both reach the catch.
        co_return co_await life.guard(open(std::move(route), std::move(args)));
    } catch (const std::exception &e) {
        // Only while the journal is open: a closed one ends with PageClosed above.
        error.setForced(QString::fromUtf8(e.what()));
    }
    co_return std::nullopt;
}

// The sign of `tapped` is ignored. With current 3, a tap on 3 gives -3, the next tap gives 3
// again, and a tap on 5 gives 5. Column numbers must not be 0, which has no negative to flip to.
int nextSortColumn(int current, int tapped)
{
    const int column = tapped < 0 ? -tapped : tapped;
    return current == column ? -column : column;
}

// `column` is expected unsigned: current -4 with column 4 gives the up arrow, while passing -4 as
// the column would give the down arrow.
vw::Icon sortIcon(int current, int column)
{
    if (current == column)
        return vw::Icon::ArrowDownward;
    if (current == -column)
        return vw::Icon::ArrowUpward;
    return vw::Icon::UnfoldMore;
}

HeaderTap sortableHeader(int current, int column, std::function<void()> onTap)
{
    return {std::move(onTap), sortIcon(current, column)};
}

vw::TableColumn leafColumn(QString label, int flex, vw::TableColumnConfig config, HeaderTap tap)
{
    return vw::TableColumn::expanded(
        {.config = config, .flex = flex, .label = label, .onTap = tap.first, .suffixIcon = tap.second});
}

// Each preset uses the localized label for both of its strings, the same label statusText starts
// with. The extra last preset is the word statusText adds in brackets to a locked document.
vw::TableColumn statusColumn(std::initializer_list<DocStatuses> presets, HeaderTap tap)
{
    std::vector<vw::TableCellValue> values;
    for (const DocStatuses s : presets) {
        const QString t = l10n::text(s.labelKey());
        values.push_back({t, t, std::nullopt});
    }
    values.push_back({QStringLiteral("Заблокирован"), QStringLiteral("Заблокирован"), std::nullopt});
    return leafColumn(QStringLiteral("Статус"), 1, {1, QStringLiteral("Статус документа"), values}, std::move(tap));
}

// The first string of each preset is a mark returned by postingMark, the second its readable name.
// Change the marks in both places together, or a preset will name a mark that no row shows.
vw::TableColumn postingColumn(int filterId, HeaderTap tap)
{
    return vw::TableColumn::sized(
        30, {.config = vw::TableColumnConfig{filterId, QStringLiteral("Статус проведения"),
                                             std::vector<vw::TableCellValue>{
                                                 {QStringLiteral("+"), QStringLiteral("Проведён"), std::nullopt},
                                                 {QStringLiteral("-"), QStringLiteral("Не проведён"), std::nullopt},
                                                 {QStringLiteral("!"), QStringLiteral("Будет проведён при закрытии"),
                                                  std::nullopt}}},
             .label = QStringLiteral("Проведён"),
             .onTap = std::move(tap.first),
             .suffixIcon = tap.second});
}

// `flex` applies to the group as a whole; the 3 and 2 are the shares of the two children within
// it.
vw::TableColumn idColumns(int flex)
{
    std::vector<vw::TableColumn> ids{
        leafColumn(QStringLiteral("Сервер"), 3, {12, QStringLiteral("Серверный ID документа")}),
        leafColumn(QStringLiteral("Локальный"), 2, {13, QStringLiteral("Локальный ID документа"), std::nullopt, true})};
    return vw::TableColumn::expanded({.children = ids, .flex = flex, .label = QStringLiteral("ID")});
}

namespace {

// Of the four policies here this is the one that turns on the certificate check. A posted document
// can be removed only as a draft.
JournalPolicy makeOutcome()
{
    JournalPolicy p;
    p.kind = IDocumentType::outcome;
    p.route = QStringLiteral("/docs_concrete_outcome");
    p.siteLockDate = [](const ZskModel &z) { return z.outcomeLockDate; };
    p.bangStatuses = {DocStatuses::draft.value()};
    p.removablePosted = {DocStatuses::draft.value()};
    p.certificateGuard = true;
    p.removal.posted = QStringLiteral("Для удаления документа %1-%2 необходимо снять проведение!");
    p.tagPrefix = QStringLiteral("docs_outcome_component_controller");
    return p;
}

JournalPolicy makeProdIncome()
{
    JournalPolicy p;
    p.kind = IDocumentType::prodIncome;
    p.route = QStringLiteral("/docs_concrete_prod_income");
    p.siteLockDate = [](const ZskModel &z) { return z.prodIncomeLockDate; };
    p.bangStatuses = {DocStatuses::draft.value(), DocStatuses::inWork.value()};
    // This is a copy, so the statuses above must be assigned first. A posted document that shows
    // "!" is then exactly one that the posted check in runRemoval lets through.
    p.removablePosted = p.bangStatuses;
    p.removal.posted = QStringLiteral("Для удаления документа %1 %2 необходимо снять проведение!");
    p.tagPrefix = QStringLiteral("docs_prod_income_component_controller");
    return p;
}

// Starts from the production receipt policy, so a change to its status sets also changes this one.
// Whatever must differ has to be overwritten below.
JournalPolicy makeInmove()
{
    JournalPolicy p = makeProdIncome();
    p.kind = IDocumentType::inmove;
    p.route = QStringLiteral("/docs_concrete_inmove");
    p.siteLockDate = [](const ZskModel &z) { return z.inmoveLockDate; };
    // The movement's text joins prefix and number with a hyphen, the receipt's with a blank.
    p.removal.posted = QStringLiteral("Для удаления документа %1-%2 необходимо снять проведение!");
    p.tagPrefix = QStringLiteral("docs_inmove_component_controller");
    return p;
}

// The lock function stays null and the status sets empty. listLockDate then returns just the
// document's own lock date, and postingMark gives "+" for every posted document.
JournalPolicy makeTare()
{
    JournalPolicy p;
    p.kind = IDocumentType::tara;
    p.route = QStringLiteral("/docs_concrete_tare");
    return p;
}

} // namespace

// A function-local static is built once, even when threads race for the first call, and lasts
// until the program exits. Coroutines such as runRemoval can therefore hold the reference across
// their waits.
const JournalPolicy &JournalPolicy::outcome()
{
    static const JournalPolicy p = makeOutcome();
    return p;
}
const JournalPolicy &JournalPolicy::prodIncome()
{
    static const JournalPolicy p = makeProdIncome();
    return p;
}
const JournalPolicy &JournalPolicy::inmove()
{
    static const JournalPolicy p = makeInmove();
    return p;
}
const JournalPolicy &JournalPolicy::tare()
{
    static const JournalPolicy p = makeTare();
    return p;
}

// With n = 2 and operation "save" the outcome policy gives "docs_outcome_component_controller (2),
// save". `operation` is read as Latin-1, so keep it to plain ASCII.
QString JournalPolicy::saveTag(int n, const char *operation) const
{
    return tagPrefix + QStringLiteral(" (") + QString::number(n) + QStringLiteral("), ") + QLatin1String(operation);
}

// The document's own lock date is returned without comparing it with `docDate`; just the site's
// date has to pass that test. The caller can treat any returned date as "locked".
std::optional<DateTime> listLockDate(const DateTime &docDate, const std::optional<DateTime> &ownLockDate,
                                     const std::optional<ZskModel> &site, const JournalPolicy &policy)
{
    if (ownLockDate)
        return ownLockDate;
    if (!site || !policy.siteLockDate)
        return std::nullopt;
    const std::optional<DateTime> siteLock = policy.siteLockDate(*site);
    // When the site has no date for this kind, both branches give none.
    return isLockedByDate(docDate, siteLock) ? siteLock : std::nullopt;
}

// Posting is tested before the status, so an unposted draft shows "-". Under the outcome policy a
// posted draft shows "!" and a posted document in work "+"; under the receipt policy both show
// "!".
QString postingMark(bool introduceStatus, DocStatuses status, const JournalPolicy &policy)
{
    if (!introduceStatus)
        return QStringLiteral("-");
    return policy.bangStatuses.count(status.value()) ? QStringLiteral("!") : QStringLiteral("+");
}

QString statusText(DocStatuses status, bool locked)
{
    QString text = l10n::text(status.labelKey());
    if (locked)
        text += QStringLiteral(" (Заблокирован)");
    return text;
}

// `doc` is copied into the coroutine, but `policy` and `dialogs` are references and must outlive
// the open dialogs. `remove` must hold a callable: it runs once, after acceptance, and an
// exception from it goes on to the awaiting caller.
QCoro::Task<RemovalRefusal> runRemoval(JournalDoc doc, const JournalPolicy &policy, bool liveCertificate,
                                       const JournalDialogs &dialogs, std::function<void()> remove)
{
    const QString attention = QStringLiteral("Внимание!");
    if (doc.lockDate) {
        // The number is made a string first so that one arg() call fills all the markers in a
        // single pass. A percent marker inside the prefix is then not replaced in its turn.
        co_await dialogs.warn(attention, policy.removal.locked.arg(doc.docPref, QString::number(doc.docNum),
                                                                   kDateTimeFormatter.format(*doc.lockDate)));
        co_return RemovalRefusal::locked;
    }
    if (policy.certificateGuard && liveCertificate) {
        co_await dialogs.attention(policy.removal.certificate);
        co_return RemovalRefusal::certificate;
    }
    // An unposted document passes here in any status. Under the outcome policy a posted draft goes
    // on to the question, while a posted document in work is refused.
    if (doc.introduceStatus && !policy.removablePosted.count(doc.status.value())) {
        co_await dialogs.warn(attention, policy.removal.posted.arg(doc.docPref, QString::number(doc.docNum)));
        co_return RemovalRefusal::posted;
    }
    const bool accepted = co_await dialogs.confirm(
        policy.removal.confirmTitle, policy.removal.confirm.arg(doc.docPref, QString::number(doc.docNum)),
        std::nullopt);
    if (!accepted)
        co_return RemovalRefusal::declined;
    remove();
    co_return RemovalRefusal::none;
}

// Rounds to whole units without an exponent: 12.6 becomes "13".
QString weightText(const std::optional<double> &w)
{
    return w ? QString::number(*w, 'f', 0) : QString();
}

// One message gives "020Ошибка …" and its text, two give "020Ошибки …" and both texts on separate
// lines, and five give "021Ошибки …" with "Строк: 5." instead of the texts. The tests n >= 3 and n
// > 2 mark the same boundary and must move together.
std::optional<QString> loadingErrorsLine(const QStringList &messages)
{
    if (messages.isEmpty())
        return std::nullopt;
    const qsizetype n = messages.size();
    QString line = QStringLiteral("02") + (n >= 3 ? QStringLiteral("1") : QStringLiteral("0"))
                   + (n == 1 ? QStringLiteral("Ошибка") : QStringLiteral("Ошибки"))
                   + QStringLiteral(" при загрузке документов: ");
    if (n > 2)
        line += QStringLiteral("Строк: ") + QString::number(n) + QStringLiteral(".");
    else
        line += messages.join(QStringLiteral("\r\n"));
    return line + QStringLiteral("\r\nПРОБЛЕМНЫЕ ЗАПИСИ НЕ ОТОБРАЖАЮТСЯ!");
}

void JournalTable::show(std::vector<vw::TableRow> rows, bool goToFirstPage)
{
    int n = 0;
    for (vw::TableRow &row : rows)
        row.index = ++n;
    controller.setRows(std::move(rows), goToFirstPage);
}

// No row is made here. `make` is handed to the controller and run later, so whatever it captures
// must stay valid while the controller holds it.
void JournalTable::show(std::size_t count, std::function<vw::TableRow(std::size_t place)> make, bool goToFirstPage,
                        bool oneLineRows, vw::AppTableController::CellSource cells)
{
    controller.setRowSource(
        count,
        [make = std::move(make)](std::size_t place) {
            vw::TableRow row = make(place);
            // Places count from 0 and shown numbers from 1; an index set by `make` is overwritten.
            row.index = int(place) + 1;
            return row;
        },
        goToFirstPage, oneLineRows, std::move(cells));
}

// A group passes the work down to its children and gets no minimum itself. A minimum already
// larger is kept: a numeric column with 50 rises to 72, one with 120 stays.
std::vector<vw::TableColumn> withCellMinimums(std::vector<vw::TableColumn> columns)
{
    for (vw::TableColumn &c : columns) {
        if (c.children) {
            c.children = withCellMinimums(std::move(*c.children));
            continue;
        }
        if (!c.isExpanded)
            continue;
        double least = kTextCellMinWidth;
        // The date test comes first, so a column marked both date and numeric gets the wider date
        // minimum.
        if (c.config && c.config->isDate)
            least = kDateCellMinWidth;
        else if (c.config && c.config->isNumerable)
            least = kNumberCellMinWidth;
        c.minWidth = std::max(c.minWidth, least);
    }
    return columns;
}

} // namespace vm::journal
