/*
 * Turns the stored tare weighings into table rows and opens the page that adds one. Data takes a
 * single path, reloadData: from the store into entries, from there through getTableRows into the
 * table controller. It runs on construction, when a send ends and when the tare page returns a
 * saved record. Rows are snapshots, so names and age marks are as fresh as the last reload.
 */
#include "ui/page/journals/docs_tara/docs_tara_controller.h"

#include "domain/store/wp_docs_store.h"
#include "ui/l18n/app_localization.h"
#include "ui/router/page_life.h"
#include "utils/clock.h"
#include "utils/date_format.h"
#include "utils/number_text.h"

namespace vm {

DocsTaraController::DocsTaraController(TaraJournalLinks links) : m_links(std::move(links))
{
    reloadData();
    // A weighing saved from here is sent after the journal is back: the end
    // of each send reads the entries again, so that "Отправлено" says what
    // the server has.
    if (Obs<int> *progress = m_links.session.docsSendProgress) {
        // Values in between, such as 40, are passed over, so a send in progress does not reread
        // the store at each step.
        m_followSends = progress->subscribe([this](const int &value) {
            if (value == 100 || value == -100)
                reloadData();
        });
    }
}

DocsTaraController::~DocsTaraController() = default;

void DocsTaraController::close()
{
    m_life.end();
}

bool DocsTaraController::canAdd() const
{
    // Three things have to hold: the session has a user observable, it holds a user, and that user
    // has signDocs.
    const auto *user = m_links.session.currentUser;
    return user && user->value() && user->value()->signDocs;
}

void DocsTaraController::reloadData()
{
    const QList<TaraModel> read = m_links.docs->getDocTaraList(m_links.maxAge);
    // The entries are set before the rows, because getTableRows reads them from here and not from
    // its arguments.
    entries.assign(std::vector<TaraModel>(read.begin(), read.end()));
    table.controller.setRows(getTableRows());
}

// Gives the eight cells of a row in the order of the column numbers 1 to 8 in columns(); a cell
// added or moved here has to be matched there. What is not found in the session lists becomes an
// empty cell.
QStringList DocsTaraController::getRowLabels(const TaraModel &e) const
{
    QString shift;
    for (const WorkShiftModel &w : journal::listOf(m_links.session.workShiftList)) {
        if (w.id == e.wshiftId) {
            shift = QString::number(w.shiftNumb);
            break;
        }
    }
    // An entry without an id matches nothing and gets an empty number, the same as an id missing
    // from the list.
    const auto regnumb = [](const std::vector<TechModel> &list, std::optional<qint64> id) {
        for (const TechModel &t : list) {
            if (id && t.id == *id)
                return t.regnumb;
        }
        return QString();
    };
    QString driver;
    // The inner break leaves one list only, so this flag stops the outer loop. Testing the name
    // instead would search on after a driver whose name is empty.
    bool found = false;
    for (const auto *list : {m_links.session.driverList, m_links.session.unsentNewDriverList}) {
        // The cast is there because listOf is given a pointer to a non-const list; nothing is
        // changed through it.
        for (const DriverModel &d : journal::listOf(const_cast<ObsList<DriverModel> *>(list))) {
            if ((e.driverId && d.id == *e.driverId) || (e.driverLocalId && d.id == *e.driverLocalId)) {
                driver = d.driverfio;
                found = true;
                break;
            }
        }
        if (found)
            break;
    }
    // The time the tare was weighed (and sent as such), not the shift date the
    // page took when it opened.
    return {kDateTimeFormatter.format(e.wDate),
            shift,
            regnumb(journal::listOf(m_links.session.transportList), e.transportId),
            regnumb(journal::listOf(m_links.session.trailerList), e.trailerId),
            driver,
            realToText(e.wVal),
            e.scomment.value_or(QString()),
            e.serverId ? l10n::text(l10n::key::browserPage_docStatusYes) : QString()};
}

std::vector<vw::TableRow> DocsTaraController::getTableRows() const
{
    // Read once, so that all rows are judged against the same moment.
    const DateTime now = m_links.clock ? m_links.clock->now() : DateTime::currentLocal();
    const qint64 warnUs = qint64(m_links.warningAge.count());
    std::vector<vw::TableRow> rows;
    for (const TaraModel &e : entries.value()) {
        const qint64 age = now.microsecondsSinceEpoch() - e.wDate.microsecondsSinceEpoch();
        // The limit itself counts as stale. With the default 10 hours (36,000,000,000
        // microseconds) a tare weighed at 06:00 is marked in rows built at 16:00, but not in rows
        // built at 15:59. A date ahead of the clock gives a negative age and no mark.
        const bool stale = age >= warnUs;
        vw::TableRow::LabelOpts opts;
        if (stale) {
            opts.backgroundColor = QColor(0xFFFFB74D);   // orange 300
            opts.actionIcon = vw::Icon::Warning;
            opts.actionIconColor = QColor(Qt::red);
        } else {
            opts.actionIcon = vw::Icon::MoreHoriz;
        }
        rows.push_back(vw::TableRow::fromLabels(getRowLabels(e), opts));
    }
    return rows;
}

std::vector<vw::TableColumn> DocsTaraController::columns()
{
    using vw::TableColumn;
    using vw::TableColumnConfig;
    // The heading comes from the translations, while the name inside the config is fixed text. The
    // config's first number runs on through the three groups and follows the order of
    // getRowLabels.
    const auto leaf = [](QStringView key, int flex, TableColumnConfig config) {
        return TableColumn::expanded({.config = config, .flex = flex, .label = l10n::text(key)});
    };
    namespace k = l10n::key;
    std::vector<TableColumn> document{
        leaf(k::browserPage_docsConcreteTare_st_0, 2, {1, QStringLiteral("Дата"), std::nullopt, false, true}),
        leaf(k::browserPage_docsConcreteTare_st_1, 1, {2, QStringLiteral("Смена"), std::nullopt, true})};
    std::vector<TableColumn> transport{
        leaf(k::browserPage_docsConcreteTare_st_2, 3, {3, QStringLiteral("Транспорт")}),
        leaf(k::browserPage_docsConcreteTare_st_3, 3, {4, QStringLiteral("Прицеп")}),
        leaf(k::browserPage_docsConcreteTare_st_4, 3, {5, QStringLiteral("Водитель")})};
    std::vector<TableColumn> load{
        leaf(k::browserPage_docsConcreteTare_st_5, 1, {6, QStringLiteral("Вес"), std::nullopt, true}),
        leaf(k::browserPage_docsConcreteTare_st_6, 3, {7, QStringLiteral("Примечание")}),
        leaf(k::browserPage_docStatusSubmitted, 1, {8, QStringLiteral("Статус отправки документа")})};
    return {TableColumn::expanded({.children = document, .flex = 1, .label = l10n::text(k::browserPage_docsConcreteTare_t_0)}),
            TableColumn::expanded({.children = transport, .flex = 1, .label = l10n::text(k::browserPage_docsConcreteTare_t_1)}),
            TableColumn::expanded({.children = load, .flex = 1, .label = l10n::text(k::browserPage_docsConcreteTare_t_2)})};
}

QCoro::Task<> DocsTaraController::onCreateDocumentButtonPressed()
{
    return PageLife::quietly(createDocument());
}

QCoro::Task<> DocsTaraController::createDocument()
{
    if (!m_links.openRoute)
        co_return;
    // The coroutine waits here until the page closes. It hands over m_life, which close() ends,
    // and actionError, which the view shows as an alert.
    const std::optional<QVariant> result =
        co_await journal::openPage(m_life, m_links.openRoute, journal::JournalPolicy::tare().route, RouteArgs(),
                                   actionError);
    if (!result)
        co_return;
    bool isId = false;
    result->toLongLong(&isId);
    // Conversion alone is not enough, as a QVariant holding the text "15" or a bool also converts
    // to a number. Only a real int or qint64 counts as a saved record, so 15 reloads the journal
    // and "15" does not.
    if (result->isValid() && isId && (result->metaType() == QMetaType::fromType<int>()
                                      || result->metaType() == QMetaType::fromType<qint64>()))
        reloadData();
}

} // namespace vm
