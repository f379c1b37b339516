// The harvest trip journal, the harvest registry and shift journal lists, the
// shift journal's contents and the driver registry list over a real database
// file: marks, sorting, the registry's status, reverse weighings, the driver
// registries and the prints as recorded print requests.

#include "controls_test_support.h"
#include "journal_dialog_log.h"

#include "../pages/page_doubles.h"
#include "ui/page/doc_core/doc_gone.h"
#include "domain/model/docs/inmove_model.h"
#include "domain/model/docs/prod_income_model.h"
#include "domain/store/wp_sys_store.h"
#include "ui/page/journals/docs_hreestr/docs_hreestr_controller.h"
#include "ui/page/journals/docs_hreestr/docs_hreestr_view.h"
#include "ui/page/journals/docs_hreestr_list/harvest_registry_lists.h"
#include "ui/page/journals/docs_ireestr/driver_registry_tables.h"
#include "ui/page/journals/viewing_all_docs/viewing_all_docs_controller.h"
#include "ui/theme/app_themes.h"
#include "ui/widget/app_introduce_form.h"
#include "utils/services.h"
#include "vorn_widgets/theme/app_theme.h"
#include "vorn_widgets/widgets/app_table/app_table.h"
#include "vorn_widgets/widgets/app_table/column_layout.h"
#include "vorn_widgets/widgets/app_table/table_header.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include "utils/date_format.h"

#include <gtest/gtest.h>

namespace vm::test {
namespace {

// Registries, trips and the session's current site all carry this id, so what the helpers seed
// belongs to the site the user is signed in to.
constexpr qint64 kHarvestSite = 3;
// The numbering record, the reserve of numbers and the seeded driver registries have to agree on
// this type; the number of a newly formed registry is drawn from that reserve.
constexpr qint64 kDreestrDocType = 62;

// Tests seed documents through the repository, build a controller over the same store, and then
// read the outcome back from three places: the repository, the change log and the recorders for
// dialogs, prints, opened pages and sends. The helpers hand out links that point into the fixture,
// so a controller must not outlive the test it was made in.
class HarvestJournalTest : public ControlsTest {
protected:
    // The base set-up has to run first, as it provides the repository, clock and settings used
    // here. The rest describes one site with two drivers, two vehicles, two materials with their
    // crops, two owners and one fund, which is just enough for a print to need a choice.
    void SetUp() override
    {
        ControlsTest::SetUp();
        collections::DocModel k;
        k.id = 1;
        k.doctype = kDreestrDocType;
        k.docpref = QStringLiteral("РВ");
        k.unitName = numbering_kind::dreestr();
        repo->addDocs({k});
        // The reserve starts at 10, which is why the first driver registry formed by the journal
        // is expected to have number 10.
        repo->addDocnumReserve({.doctype = kDreestrDocType, .docpref = QStringLiteral("РВ"), .min = 10, .max = 99});
        sys = std::make_shared<WpSysStore>(unowned<WpCollectionsRepository>(*repo), nullptr, nullptr,
                                           unowned<const Clock>(clock));
        // Comes after the numbering record and the reserve have been written, so that they are
        // there to be read.
        sys->reload();
        signInHarvest(true, false);
        ZskModel zsk;
        zsk.id = kHarvestSite;
        session.currentZsk.set(zsk);
        WeightZoneModel wp;
        wp.id = 12;
        wp.zskId = kHarvestSite;
        // The legal entity of the weighing point. A driver registry formed by the journal must
        // carry the same 5.
        wp.jurpersonId = 5;
        session.currentWp.set(wp);
        std::vector<DriverModel> drivers;
        for (qint64 i = 0; i < 2; ++i) {
            DriverModel d;
            d.id = 601 + i;
            // The two names differ in case on purpose: tables must show "Сидоров О.", while the
            // plain name map of the shift journal keeps "сидоров олег" as stored.
            d.driverfio = i == 0 ? QStringLiteral("ПЕТРОВ ИВАН СЕРГЕЕВИЧ") : QStringLiteral("сидоров олег");
            drivers.push_back(d);
        }
        session.driverList.assign(drivers);
        // Material and crop names differ, so a print card shows which one it used: the weigher's
        // registry offers "Пшеница", the driver's registry "Пшеница озимая".
        MaterialModel wheat{.id = 701, .matname = QStringLiteral("Пшеница"), .cropId = 81};
        MaterialModel barley{.id = 702, .matname = QStringLiteral("Ячмень"), .cropId = 82};
        session.materialList.assign({wheat, barley});
        harvest.cropList.assign({CropModel{.id = 81, .name = QStringLiteral("Пшеница озимая")},
                                 CropModel{.id = 82, .name = QStringLiteral("Ячмень яровой")}});
        harvest.agnList.assign({AgnlistModel{.id = 42, .agnName = QStringLiteral("Агрофирма")},
                                AgnlistModel{.id = 43, .agnName = QStringLiteral("Колхоз")}});
        harvest.fondList.assign({FondModel{.id = 41, .fndName = QStringLiteral("Семенной")}});
        TechModel t1;
        t1.id = 501;
        t1.regnumb = QStringLiteral("А001АА");
        t1.prodName = QStringLiteral("КАМАЗ");
        t1.techModelName = QStringLiteral("65115");
        // Copied from the first vehicle, so make and model are equal and the plate alone tells the
        // two apart on the print cards.
        TechModel t2 = t1;
        t2.id = 502;
        t2.regnumb = QStringLiteral("В002ВВ");
        harvest.allTechList.assign({t1, t2});
        session.transportList.assign({t1, t2});
        harvest.materialSortList.assign({MaterialSortModel{.id = 91, .name = QStringLiteral("Каберне")},
                                         MaterialSortModel{.id = 92, .name = QStringLiteral("Мерло")}});
        print = std::make_shared<RecordingPrint>();
        // The store writes the change log with the journal's reason tags.
        settings.m_docs.baseDocChangeLogging = false;
        // The settings object is edited directly, so the store has to load it again before a
        // controller can see the change.
        runVoid(settingsStore->realoadSettings({.all = true}));
    }

    // The two ids differ so that a mix-up shows: the change log must name the user as 1007, not 7.
    // Controllers in the looping tests are built after this call, so they start with the rights of
    // their case.
    void signInHarvest(bool docsRight, bool admin)
    {
        PersonModel user;
        user.id = 7;
        user.userId = 1007;
        user.signDocs = docsRight;
        user.signAdmin = admin;
        session.currentUser.set(user);
    }

    // Sets both switches on each call, so a case in a loop cannot inherit a mode from the one
    // before it. The reload at the end is what passes them to the controllers' settings store.
    void setModes(bool conGroups, bool byDept)
    {
        settings.m_global.appMode = conGroups ? AppMode({AppModes::conGroups}) : AppMode();
        settings.m_docs.hreestrPrintByDept = byDept;
        runVoid(settingsStore->realoadSettings({.all = true}));
    }

    // The id given by the repository is written back into the returned model, so the result can be
    // handed straight to a controller or used as the parent of trips. The default shift is
    // midnight of 10 May 2024, the day on which the trips are weighed.
    HreestrModel registry(DocStatuses status = DocStatuses::draft, DateTime shift = DateTime::fromParts(2024, 5, 10))
    {
        HreestrModel r;
        r.zskId = kHarvestSite;
        r.wshiftId = 1;
        r.whiftDate = shift;
        r.weightUserId = 1007;
        r.status = status;
        r.docNum = 5;
        r.id = repo->addDocHreestr(r);
        return r;
    }

    // The defaults describe a trip halfway through: weighed loaded at 30000, with no tare and
    // therefore no net. Tests name only what matters to them; an hour is given where the order of
    // rows counts.
    struct TripSeed {
        DocStatuses status = DocStatuses::draft;
        std::optional<qint64> driver = 601;
        std::optional<qint64> owner = 42;
        std::optional<qint64> material = 701;
        std::optional<qint64> vehicle = 501;
        int hour = 10;
        std::optional<double> gross = 30000;
        std::optional<double> tare;
    };
    // Hour sets both the gross weighing time and the creation time, so it fixes the trip's place
    // in the time order. All trips fall on 10 May 2024.
    qint64 trip(const HreestrModel &r, TripSeed seed)
    {
        HreestrReisModel t;
        t.status = seed.status;
        t.zskId = kHarvestSite;
        t.jurpersonId = 5;
        t.parentLocalId = r.id;
        t.partyFondId = 41;
        t.partyAgnId = seed.owner;
        t.transportId = seed.vehicle;
        t.driverId = seed.driver;
        t.brutto = seed.gross;
        t.bruttoDate = DateTime::fromParts(2024, 5, 10, seed.hour);
        t.tara = seed.tare;
        // Net needs both weighings. With the default gross of 30000 and a tare of 10000 it is
        // 20000; without a tare it stays empty, and that is what makes a laboratory trip wait for
        // its second weighing.
        if (seed.gross && seed.tare)
            t.netto = *seed.gross - *seed.tare;
        t.materialId = seed.material;
        t.dicmountId = 1;
        t.createTimestamp = DateTime::fromParts(2024, 5, 10, seed.hour);
        return repo->addDocHreestrReis(t);
    }
    // Reads the whole trip back first, so that the update changes the link and keeps the other
    // fields. The trip must already exist, as the result is dereferenced at once.
    void linkTrip(qint64 tripId, qint64 dreestrLocalId)
    {
        HreestrReisModel t = *repo->getDocHreestrReis(tripId);
        t.dreestrLocalId = dreestrLocalId;
        repo->updateDocHreestrReis(t, false);
    }
    // A driver registry, linked to nothing until linkTrip is called. The type decides which list
    // shows it: harvest registries appear in the driver registry list, movement ones in the shift
    // journal.
    qint64 dreestr(DocStatuses status = DocStatuses::closed, DreestrTypes type = DreestrTypes::harvest,
                   qint64 num = 1, DateTime date = DateTime::fromParts(2024, 5, 10))
    {
        DreestrModel d;
        d.status = status;
        d.zskId = kHarvestSite;
        d.jurpersonId = 5;
        d.docType = kDreestrDocType;
        d.docPref = QStringLiteral("РВ");
        d.docNum = num;
        d.docDate = date;
        d.reestrType = type;
        d.createTimestamp = date;
        return repo->addDocDreestr(d);
    }

    // Each call makes a fresh set of links, but they lead to the same recorders and the same sort
    // memory. A test can change its own copy, for example to hold a send back, without touching
    // the links of other journals.
    HarvestJournalLinks links()
    {
        HarvestJournalLinks l;
        l.session = session.view();
        l.lists = harvest.view();
        l.docs = docs;
        l.numbers = sys;
        l.settings = settingsStore;
        l.clock = unowned<const Clock>(clock);
        l.print = print;
        l.dialogs = log.dialogs();
        // Records the route and its arguments and returns an empty value, as if the page had been
        // closed without a result.
        l.openRoute = [this](QString route, RouteArgs args) -> QCoro::Task<QVariant> {
            opened << route;
            openedArgs.push_back(args);
            co_return QVariant();
        };
        l.shortSend = [this]() -> QCoro::Task<bool> {
            ++shortSends;
            co_return true;
        };
        // A pointer to the fixture's value, which lets the sort order outlive one controller and
        // be picked up by the next.
        l.sortColumn = &sortMemory;
        return l;
    }
    // The registry's view filling a window of the given size, in the light theme.
    struct ShownView {
        // The pointer itself is null, yet a shared_ptr made with a deleter still runs it at the
        // end. As the first member it is destroyed last, so the theme is reset after the window
        // and its widgets are gone.
        std::shared_ptr<void> themeGone{nullptr, [](void *) { vw::NorvTheme::instance().reset(); }};
        Services services;
        QWidget window;
        DocsHreestrView *view = nullptr;
    };
    // The view keeps working with the journal it was given, so the journal has to be declared
    // before the returned window and thus live longer. The theme is reset before it is set up, so
    // that nothing from an earlier test carries over.
    std::unique_ptr<ShownView> show(DocsHreestrController &journal, QSize size)
    {
        vw::NorvTheme::instance().reset();
        initAppThemes([] { return std::optional<int>(2); });
        auto shown = std::make_unique<ShownView>();
        shown->services.put<SettingsStore>(settingsStore);
        auto *layout = new QVBoxLayout(&shown->window);
        // Without margins the page gets the full width of the window, which the 640-pixel check
        // depends on.
        layout->setContentsMargins(0, 0, 0, 0);
        shown->view = new DocsHreestrView(journal, shown->services, SessionLists{}, nullptr);
        // The view was made without a parent; adding it to the layout makes the window its owner,
        // so the raw pointer in ShownView is just for access.
        layout->addWidget(shown->view);
        shown->window.resize(size);
        shown->window.show();
        return shown;
    }

    // A controller shows its trips after reload, which is run to the end here. Trips or links
    // seeded later need another reload, as the closing and printing tests do.
    std::unique_ptr<DocsHreestrController> journalOf(const HreestrModel &r, HarvestJournalMode mode = {})
    {
        auto c = std::make_unique<DocsHreestrController>(links(), r, std::move(mode));
        runVoid(c->reload());
        return c;
    }
    // Change descriptions in the order in which the repository lists them. Tests compare the size
    // before and after an action and read the last entry as the one just written.
    QStringList tagsOf(IDocumentType kind)
    {
        QStringList out;
        for (const DocChangeModel &e : repo->getDocChangeList()) {
            if (e.docType == kind)
                out << e.description;
        }
        return out;
    }
    // The user each change of the kind is logged for, in order.
    std::vector<qint64> usersOf(IDocumentType kind)
    {
        std::vector<qint64> out;
        for (const DocChangeModel &e : repo->getDocChangeList()) {
            if (e.docType == kind)
                out.push_back(e.userId);
        }
        return out;
    }
    // Hours are a short way to name trips in order checks; -1 would mark a trip without a gross
    // weighing time.
    static std::vector<int> hoursOf(const DocsHreestrController &c)
    {
        std::vector<int> out;
        for (const auto &[t, n] : c.rows())
            out.push_back(t.bruttoDate ? t.bruttoDate->hour() : -1);
        return out;
    }
    // The pointer leads into the journal's own rows, so it is good until they are loaded or sorted
    // again. It is null when the trip is not shown, and the tests check that before using it.
    const std::pair<HreestrReisModel, int> *rowOf(const DocsHreestrController &c, qint64 id)
    {
        for (const auto &r : c.rows())
            if (r.first.id == id)
                return &r;
        return nullptr;
    }

    OwnedJournalSession session;
    OwnedHarvestLists harvest;
    std::shared_ptr<WpSysStore> sys;
    std::shared_ptr<RecordingPrint> print;
    JournalDialogLog log;
    // The number is the column and the sign the direction. Minus is ascending, so -10 means the
    // time column with the earliest trip first.
    Obs<int> sortMemory{-10};
    QStringList opened;
    std::vector<RouteArgs> openedArgs;
    int shortSends = 0;
};

// ---- rows and marks

TEST_F(HarvestJournalTest, rowIconsFollowStatusRightsAndDriverRegistry)
{
    // The five trips are weighed at 8, 9, 10, 11 and 12 o'clock, which puts the laboratory trip
    // fourth; the reverse-weighing list below must give it that number.
    const HreestrModel r = registry(DocStatuses::inWork);
    const qint64 linkedClosed = trip(r, {.status = DocStatuses::closed, .hour = 8, .tare = 10000});
    const qint64 unlinkedClosed = trip(r, {.status = DocStatuses::closed, .hour = 9, .tare = 10000});
    const qint64 draft = trip(r, {.status = DocStatuses::draft, .hour = 10});
    const qint64 waiting = trip(r, {.status = DocStatuses::laboratory, .hour = 11});
    const qint64 inWork = trip(r, {.status = DocStatuses::inWork, .hour = 12});
    // The first closed trip is linked and the second is not. That alone decides whether the print
    // icon is green or red.
    linkTrip(linkedClosed, dreestr());
    struct Case {
        bool admin;
        qint64 trip;
        vw::Icon icon;
        std::optional<QColor> color;
    } cases[] = {
        {false, linkedClosed, vw::Icon::Print, QColor(0xFF4CAF50)},
        {false, unlinkedClosed, vw::Icon::Print, QColor(Qt::red)},
        {false, draft, vw::Icon::Delete, QColor(Qt::red)},
        {false, waiting, vw::Icon::None, std::nullopt},
        {true, waiting, vw::Icon::Delete, QColor(0xFFFFC107)},
        {true, inWork, vw::Icon::Delete, QColor(Qt::red)},
        {false, inWork, vw::Icon::None, std::nullopt},
    };
    // The journal is built again for each case because the signed-in user changes. The
    // administrator flag matters for trips at the laboratory or in work: others get no icon there,
    // the administrator gets a delete icon, amber for the former and red for the latter.
    for (const Case &c : cases) {
        signInHarvest(true, c.admin);
        auto journal = journalOf(r);
        const auto *row = rowOf(*journal, c.trip);
        ASSERT_TRUE(row);
        const vw::TableRow table = journal->getTableRow(row->first, row->second);
        EXPECT_EQ(table.actionIcon, c.icon) << "trip " << c.trip << " admin " << c.admin;
        EXPECT_EQ(table.actionIconColor, c.color) << "trip " << c.trip << " admin " << c.admin;
        // Deleting is the one action offered through the icon's own tap; for print icons and empty
        // cells the callback must be absent.
        EXPECT_EQ(bool(table.onActionTap), c.icon == vw::Icon::Delete);
    }
    // The laboratory trip without net is red and offered for its second weighing.
    auto journal = journalOf(r);
    const auto *row = rowOf(*journal, waiting);
    EXPECT_EQ(journal->getTableRow(row->first, row->second).backgroundColor, QColor(Qt::red));
    ASSERT_EQ(journal->reverseWeightingList.size(), 1u);
    EXPECT_EQ(journal->reverseWeightingList.value().front().id, waiting);
    EXPECT_EQ(journal->reverseWeightingList.value().front().number, 4);
}

// The posting cell is both a sign and a live control, and the two must agree. The cases cross the
// trip's status with the state of its posting record: posted and closed gives "+", posted but not
// closed gives "!", and a missing or undone posting gives "-".
TEST_F(HarvestJournalTest, postingCellIsThePostingControlWithTheRowsCaption)
{
    const HreestrModel r = registry(DocStatuses::inWork);
    struct Case {
        const char *name;
        DocStatuses status;
        std::optional<bool> direction;   // none: no posting record
        bool sent;
        QString text;
    } cases[] = {
        {"never posted", DocStatuses::closed, std::nullopt, false, QStringLiteral("-")},
        {"posted, closed", DocStatuses::closed, true, true, QStringLiteral("+")},
        {"posted, in work", DocStatuses::inWork, true, true, QStringLiteral("!")},
        {"posted draft, waiting to be sent", DocStatuses::draft, true, false, QStringLiteral("!")},
        {"undone and sent", DocStatuses::closed, false, true, QStringLiteral("-")},
    };
    // Trips of all cases stay in one registry, and each comes an hour after the last. The number
    // in the caption therefore grows from case to case, which is why it is taken from the row and
    // not written out.
    int hour = 6;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 id = trip(r, {.status = c.status, .hour = hour++, .tare = 10000});
        if (c.direction) {
            ModIntroduceModel posting{.docType = IDocumentType::hreestrReis, .docLocalId = id,
                                      .introduceDirection = *c.direction};
            // A record without this timestamp is still waiting to be sent.
            if (c.sent)
                posting.sendingTimestamp = clock.now();
            repo->addModIntroduce(posting);
        }
        auto journal = journalOf(r);
        const auto *row = rowOf(*journal, id);
        ASSERT_TRUE(row);
        const vw::TableCell cell = journal->getTableRow(row->first, row->second).elements.at(1);
        EXPECT_EQ(cell.stringView(), c.text);
        ASSERT_TRUE(cell.isControl());
        // The cell holds a function that makes the widget, not the widget itself. Each call gives
        // a new one without an owner, so the test takes it over here.
        std::unique_ptr<QWidget> control(std::get<vw::CellControl>(cell.value)());
        auto *info = dynamic_cast<AppIntroduceInfo *>(control.get());
        ASSERT_TRUE(info);
        EXPECT_EQ(info->setup().docId, id);
        EXPECT_EQ(info->setup().docType, IDocumentType::hreestrReis);
        EXPECT_EQ(info->setup().isNotClosed, c.status != DocStatuses::closed);
        EXPECT_EQ(info->setup().title, QStringLiteral("№") + QString::number(row->second) + QStringLiteral(" от ")
                                           + kTimeDateFormatter.format(*row->first.bruttoDate));
        // Compares two yes-or-no answers: the control says "not posted" exactly when the text of
        // the cell is a dash.
        EXPECT_EQ(AppIntroduceInfo::signOf(info->setup().introduceStatus, info->setup().isNotClosed) ==
                      AppIntroduceInfo::Sign::notPosted,
                  c.text == QStringLiteral("-"));
    }
}

// Measures the real widgets, because the sums sit in a line of their own below the table and can
// drift away from their columns. The expected values are 30000 + 31000 = 61000 gross, 10000 +
// 10000 = 20000 tare, and 41000 net.
TEST_F(HarvestJournalTest, tripTableKeepsItsTimesWholeAndItsSumsUnderTheirColumns)
{
    const HreestrModel r = registry(DocStatuses::inWork);
    trip(r, {.status = DocStatuses::closed, .hour = 9, .tare = 10000});
    trip(r, {.status = DocStatuses::closed, .hour = 10, .gross = 31000, .tare = 10000});
    auto journal = journalOf(r);
    const auto shown = show(*journal, QSize(1200, 620));
    DocsHreestrView *view = shown->view;
    // Id mode puts two id cells where the time was: the sums follow the weights.
    struct Case {
        // In mode 0 the gross weight is leaf 8. In mode 1 two id cells replace the single time
        // cell at leaf 4, which pushes the weights one place to the right, to leaf 9.
        int idMode;
        std::size_t grossLeaf;   // after the action, number, status and posting leaves
    } cases[] = {{0, 8}, {1, 9}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.idMode);
        journal->onDocNumOrIdSwitchTap(c.idMode);
        // Lets the pending layout and paint work finish, so that the positions below are those of
        // the new set of columns. The table is then fetched again from the view.
        QCoreApplication::processEvents();
        vw::AppTable *table = view->table();
        ASSERT_TRUE(table);
        EXPECT_TRUE(table->findChild<QScrollArea *>(QStringLiteral("vw.tableHorizontalScroll")));
        const vw::ColumnLayout columns = table->header()->layout();
        ASSERT_GT(columns.leaves.size(), c.grossLeaf + 2);
        if (c.idMode == 0) {
            // Applies to mode 0, where leaf 4 is the time. The column must be at least as wide as
            // the formatted time in the table's own font, or the text would be cut.
            EXPECT_GE(columns.leaves[4].width,
                      table->fontMetrics().horizontalAdvance(kTimeDateFormatter.format(DateTime::fromParts(2024, 5, 10, 10))));
        }
        ASSERT_TRUE(table->summaryLine());
        QList<QLabel *> sums = table->summaryLine()->findChildren<QLabel *>(QStringLiteral("vm.hreestrSum"));
        ASSERT_EQ(sums.size(), 3);
        // findChildren gives no promise about order on screen, so the labels are sorted by
        // position before they are matched with gross, tare and net.
        std::sort(sums.begin(), sums.end(), [](QLabel *a, QLabel *b) { return a->x() < b->x(); });
        const QStringList expected{QStringLiteral("61000"), QStringLiteral("20000"), QStringLiteral("41000")};
        for (int i = 0; i < 3; ++i) {
            const vw::ColumnSpan &span = columns.leaves[c.grossLeaf + std::size_t(i)];
            EXPECT_EQ(sums[i]->text(), expected[i]);
            // Label and header have different parents, so both left edges are turned into screen
            // coordinates before they are compared.
            EXPECT_EQ(sums[i]->mapToGlobal(QPoint(0, 0)).x(), table->header()->mapToGlobal(QPoint(int(span.x), 0)).x())
                << "sum " << i;
        }
    }
}

// In the smallest window the registry's bar wraps: each of its buttons and
// its ids stands whole inside the page.
TEST_F(HarvestJournalTest, theRegistrysBarKeepsEveryTextWholeInTheSmallestWindow)
{
    signInHarvest(true, true);
    const HreestrModel r = registry(DocStatuses::closed);
    trip(r, {.status = DocStatuses::closed, .hour = 9, .tare = 10000});
    auto journal = journalOf(r);
    const auto shown = show(*journal, QSize(640, 480));
    DocsHreestrView *view = shown->view;
    QWidget &window = shown->window;
    // The bar wraps during layout, so its buttons have their final places only after the events
    // have been handled.
    QCoreApplication::processEvents();
    EXPECT_LE(view->minimumSizeHint().width(), 640) << "the page does not widen the window";
    QWidget *bar = view->findChild<QWidget *>(QStringLiteral("vm.docsHreestrToolbar"));
    ASSERT_TRUE(bar);
    QStringList texts;
    // Looks at the bar's own children and passes over hidden ones, which take up no room and may
    // have no valid place.
    for (QWidget *w : bar->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!w->isVisible())
            continue;
        QString text;
        if (auto *b = dynamic_cast<vw::AppButton *>(w))
            text = b->setup().text;
        else if (auto *l = dynamic_cast<QLabel *>(w))
            text = l->text();
        texts << text;
        // Positions are taken relative to the window. QRect::right is left plus width minus one,
        // so in a window 640 wide the last visible column is 639.
        const QRect r(w->mapTo(&window, QPoint(0, 0)), w->size());
        EXPECT_LE(r.right(), 639) << text.toStdString();
        // A button may stand inside the page and still be squeezed; comparing it with its size
        // hint shows that its text has the room it asks for.
        EXPECT_GE(w->width(), w->sizeHint().width()) << text.toStdString();
    }
    // Makes sure the loop has looked at the real bar: without known texts among those collected,
    // an empty bar would pass the checks above.
    EXPECT_TRUE(texts.contains(QStringLiteral("ПЕЧАТЬ РЕЕСТРА ВЕСОВЩИКА"))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(std::ranges::any_of(texts, [](const QString &t) { return t.contains(QStringLiteral("Local: ")); }))
        << texts.join(u'|').toStdString();
}

// The lock is set to midnight of 10 May and the shift to 15:00 of the same day, and the journal
// must still count as locked. This differs from the registry list, where a shift one second after
// the lock moment is open, so the two rules must not be merged without care.
TEST_F(HarvestJournalTest, lockedRegistryLocksItsTripsAndTheirStatusText)
{
    const HreestrModel r = registry(DocStatuses::inWork, DateTime::fromParts(2024, 5, 10, 15));
    const qint64 id = trip(r, {.status = DocStatuses::inWork});
    // Works on a copy and sets it back, so that the change goes through the observable value. The
    // journal is built after that.
    ZskModel zsk = *session.currentZsk.value();
    zsk.harvLockDate = DateTime::fromParts(2024, 5, 10, 0);
    session.currentZsk.set(zsk);
    auto journal = journalOf(r);
    EXPECT_TRUE(journal->locked());
    EXPECT_TRUE(journal->readonly());
    const auto *row = rowOf(*journal, id);
    ASSERT_TRUE(row);
    // The trip gets its lock date from the site when the journal loads it; the seed did not store
    // one. Its status text and its icon follow from it.
    EXPECT_EQ(row->first.lockDate, zsk.harvLockDate);
    const vw::TableRow t = journal->getTableRow(row->first, row->second);
    EXPECT_EQ(t.elements.at(0).stringView(), QStringLiteral("В работе (Заблокирован)"));
    EXPECT_EQ(t.actionIcon, vw::Icon::Lock);
}

// Two flags drive the driver registry buttons. Forming is offered when the chosen driver's trips
// are all closed and at least one has no registry; printing when all are closed and linked. With
// an open trip, or with no driver chosen, neither is.
TEST_F(HarvestJournalTest, driverRegistryFlagsFollowTheChosenDriversTrips)
{
    struct Case {
        const char *name;
        std::vector<std::pair<DocStatuses, bool>> trips;   // status, linked
        bool choose;
        bool update, printReady;
    } cases[] = {
        {"no driver chosen", {{DocStatuses::closed, false}}, false, false, false},
        {"all closed and linked", {{DocStatuses::closed, true}, {DocStatuses::closed, true}}, true, false, true},
        {"one closed unlinked", {{DocStatuses::closed, true}, {DocStatuses::closed, false}}, true, true, false},
        {"one open", {{DocStatuses::closed, false}, {DocStatuses::inWork, false}}, true, false, false},
    };
    for (const Case &c : cases) {
        // A new registry for each case keeps the trips of earlier cases out, even though they
        // belong to the same driver.
        const HreestrModel r = registry(DocStatuses::inWork);
        const qint64 linkTo = dreestr();
        int hour = 8;
        for (const auto &[status, linked] : c.trips) {
            const qint64 id = trip(r, {.status = status, .hour = hour++, .tare = 10000});
            if (linked)
                linkTrip(id, linkTo);
        }
        auto journal = journalOf(r);
        if (c.choose)
            journal->onActiveDriverTap(session.driverList.value().front(), std::nullopt);
        EXPECT_EQ(journal->isDreestrUpdateNeeded.value(), c.update) << c.name;
        EXPECT_EQ(journal->isDreestrPrintReady.value(), c.printReady) << c.name;
    }
}

// The trips are seeded at 12, 8 and 10 o'clock, so neither sorted order matches the order of
// insertion. A tap on the current column flips the sign; a tap on another column starts with the
// positive, descending one.
TEST_F(HarvestJournalTest, sortStartsAscendingByTimeThenFlipsAndSortsByStatus)
{
    const HreestrModel r = registry(DocStatuses::inWork);
    trip(r, {.status = DocStatuses::closed, .hour = 12, .tare = 10000});
    trip(r, {.status = DocStatuses::draft, .hour = 8});
    trip(r, {.status = DocStatuses::inWork, .hour = 10});
    auto journal = journalOf(r);
    EXPECT_EQ(journal->sortColumn(), -10);
    EXPECT_EQ(hoursOf(*journal), (std::vector<int>{8, 10, 12}));
    journal->onSortTap(10);
    EXPECT_EQ(journal->sortColumn(), 10);
    EXPECT_EQ(hoursOf(*journal), (std::vector<int>{12, 10, 8}));
    journal->onSortTap(10);
    EXPECT_EQ(journal->sortColumn(), -10);
    journal->onSortTap(1);
    EXPECT_EQ(journal->sortColumn(), 1);
    // The hours are the same as after sorting by time descending, so it is the column check just
    // above that shows the status sort is in force.
    EXPECT_EQ(hoursOf(*journal), (std::vector<int>{12, 10, 8}));   // closed, in work, draft
    // The memory is the browser page's: a new journal starts where this one left.
    EXPECT_EQ(sortMemory.value(), 1);
    // Numbers follow the shown order.
    EXPECT_EQ(journal->rows().front().second, 1);
}

// ---- opening

TEST_F(HarvestJournalTest, openingHandsThePageATripWithoutTheListsMark)
{
    const HreestrModel r = registry(DocStatuses::inWork);
    const qint64 id = trip(r, {.status = DocStatuses::inWork});
    auto journal = journalOf(r);
    // A single dot in error is the mark the lists use to paint a row as failed. It belongs to the
    // list, and a trip page that got it would be handed an error the document does not have, so it
    // must be dropped on the way out.
    HreestrReisModel marked = journal->rows().front().first;
    marked.error = QStringLiteral(".");
    runVoid(journal->onRowTap(marked, 1));
    ASSERT_EQ(opened, QStringList{QStringLiteral("/docs_concrete_hreestr_reis")});
    const auto handed = openedArgs.back().model<HreestrReisModel>(QStringLiteral("hreestrReisDoc"));
    ASSERT_TRUE(handed);
    EXPECT_EQ(handed->id, id);
    EXPECT_FALSE(handed->error);
    // A new trip names its registry as parent.
    runVoid(journal->onCreateDocumentTap());
    // A new trip has no model to hand over, so the page gets just the id of the registry it will
    // belong to.
    EXPECT_EQ(openedArgs.back().values().value(QStringLiteral("parentId")).toLongLong(), r.id);
    // The verification list's callback is called instead of the page.
    std::vector<qint64> tapped;
    std::vector<std::optional<QString>> tappedErrors;
    // The mode replaces the opening of the page with a callback. The trip still passes through the
    // same removal of the mark first.
    auto check = journalOf(r, {.isJournal = false, .isWarningList = true, .onRowTap = [&](HreestrReisModel t) {
                                   tapped.push_back(t.id);
                                   tappedErrors.push_back(t.error);
                               }});
    runVoid(check->onRowTap(marked, 1));
    EXPECT_EQ(tapped, std::vector<qint64>{id});
    EXPECT_EQ(tappedErrors, std::vector<std::optional<QString>>{std::nullopt}) << "the callback gets no mark either";
    // Still two: the trip and the new document opened earlier. The callback took the place of the
    // third opening.
    EXPECT_EQ(opened.size(), 2);
    EXPECT_EQ(check->getTableRow(check->rows().front().first, 1).actionIcon, vw::Icon::Warning);
}

// ---- the reverse weighing

TEST_F(HarvestJournalTest, reverseTareClosesOnlyWithTicketsOrContainerGroups)
{
    // Closing is a wish of the dialog, not an order. The tare is saved in all four cases, but the
    // status becomes closed only if the trip has a ticket or the site works with container groups;
    // otherwise the weigher gets a warning. The tag in the change log tells which of the three
    // ways was taken.
    struct Case {
        const char *name;
        bool ticket, conGroups, close;
        DocStatuses status;
        const char *tag;
        bool warned;
    } cases[] = {
        {"not closing", false, false, false, DocStatuses::laboratory, "docs_hreestr_component_controller (1), onReverseWeighingTap", false},
        {"no ticket", false, false, true, DocStatuses::laboratory, "docs_hreestr_component_controller (2), onReverseWeighingTap", true},
        {"ticket", true, false, true, DocStatuses::closed, "docs_hreestr_component_controller (3), onReverseWeighingTap", false},
        {"container groups", false, true, true, DocStatuses::closed, "docs_hreestr_component_controller (3), onReverseWeighingTap", false},
    };
    for (const Case &c : cases) {
        // Mode, dialog log and send counter are set anew for each case, because the checks at the
        // end look at totals.
        setModes(c.conGroups, false);
        log.shown.clear();
        shortSends = 0;
        const HreestrModel r = registry(DocStatuses::inWork);
        const qint64 id = trip(r, {.status = DocStatuses::laboratory});
        if (c.ticket) {
            HreestrTicketModel ticket;
            ticket.zskId = kHarvestSite;
            ticket.parentLocalId = id;
            repo->addOldDocHreestrTicket(ticket);
        }
        auto journal = journalOf(r);
        // Counted after the journal has loaded, so the difference is what the weighing itself
        // wrote: exactly one entry.
        const QStringList before = tagsOf(IDocumentType::hreestrReis);
        // The net of 18000 is the trip's gross of 30000 less this tare of 12000. Weight and
        // automatic weight are equal, and the tare must then be saved as entered automatically.
        ReverseWeighingResult result{.weight = 12000, .weightAuto = 12000, .netto = 18000,
                                     .date = DateTime::fromParts(2024, 5, 10, 12), .storageId = 6,
                                     .closeDocument = c.close};
        runVoid(journal->onReverseWeighingTap(id, 1, result));
        const HreestrReisModel saved = *repo->getDocHreestrReis(id);
        EXPECT_EQ(saved.status, c.status) << c.name;
        EXPECT_EQ(saved.tara, 12000.0) << c.name;
        EXPECT_EQ(saved.taraInputType, InputType::automatic) << c.name;
        EXPECT_EQ(saved.storageId, 6) << c.name;
        const QStringList after = tagsOf(IDocumentType::hreestrReis);
        ASSERT_EQ(after.size(), before.size() + 1) << c.name;
        EXPECT_EQ(after.back(), QString::fromUtf8(c.tag)) << c.name;
        EXPECT_EQ(usersOf(IDocumentType::hreestrReis).back(), 1007) << c.name << ": the signed-in user";
        EXPECT_EQ(!log.shown.isEmpty(), c.warned) << c.name;
        // A trip that stays at the laboratory is saved without a send; the closing of one triggers
        // a single send.
        EXPECT_EQ(shortSends, c.status == DocStatuses::closed ? 1 : 0) << c.name;
    }
    setModes(false, false);
}

// ---- the registry's status

TEST_F(HarvestJournalTest, automaticInWorkOnlyInAnEditableJournal_andTheSavedStatusMovesWithIt)
{
    // Loading a draft registry that has a trip in work moves it to "in work" by itself. That is a
    // write made by just opening a page, so it must not happen in a verification list, for a user
    // without the right to documents, or in a locked registry.
    struct Case {
        const char *name;
        bool isJournal, docsRight;
        bool lockedSite;
        bool saved;
    } cases[] = {
        {"journal", true, true, false, true},
        {"verification list", false, true, false, false},
        {"no right to documents", true, false, false, false},
        {"locked registry", true, true, true, false},
    };
    for (const Case &c : cases) {
        signInHarvest(c.docsRight, false);
        ZskModel zsk = *session.currentZsk.value();
        // The lock of 11 May covers the shift of 10 May. The other cases clear the date, as the
        // site value is shared by the whole loop.
        zsk.harvLockDate = c.lockedSite ? std::optional(DateTime::fromParts(2024, 5, 11)) : std::nullopt;
        session.currentZsk.set(zsk);
        const HreestrModel r = registry(DocStatuses::draft);
        trip(r, {.status = DocStatuses::inWork});
        // Has to be counted before the journal is built, because the automatic save happens during
        // its load.
        const qsizetype before = tagsOf(IDocumentType::hreestr).size();
        auto journal = journalOf(r, {.isJournal = c.isJournal});
        EXPECT_EQ(repo->getDocHreestr(r.id)->status, c.saved ? DocStatuses::inWork : DocStatuses::draft) << c.name;
        EXPECT_EQ(tagsOf(IDocumentType::hreestr).size(), before + (c.saved ? 1 : 0)) << c.name;
        if (c.saved) {
            EXPECT_EQ(tagsOf(IDocumentType::hreestr).back(),
                      QStringLiteral("docs_hreestr_component_controller (4), _setDocStatus"));
            EXPECT_EQ(usersOf(IDocumentType::hreestr).back(), 1007) << "the signed-in user";
            // Nothing waits for a save: the saved status is the shown one.
            EXPECT_EQ(journal->flow.prevStatus(), DocStatuses::inWork) << c.name;
            EXPECT_FALSE(journal->flow.needsSave()) << c.name;
        } else {
            EXPECT_EQ(journal->flow.status.value(), DocStatuses::draft) << c.name;
        }
    }
}

// Walks through the whole life of a status: refused, chosen, saved, sent, and reopened by the
// administrator. Choosing alone writes nothing; the database changes on the save tap.
TEST_F(HarvestJournalTest, closingNeedsEveryTripClosedAndLinked_andSavesThenSends)
{
    signInHarvest(true, true);
    const HreestrModel r = registry(DocStatuses::inWork);
    const qint64 a = trip(r, {.status = DocStatuses::closed, .tare = 10000});
    const qint64 b = trip(r, {.status = DocStatuses::closed, .hour = 11, .tare = 10000});
    // The second trip stays without a driver registry for now, so the first attempt to close must
    // be refused although both trips are closed.
    linkTrip(a, dreestr());
    std::optional<HreestrModel> opened;
    HarvestJournalLinks l = links();
    l.setOpenedReestr = [&](std::optional<HreestrModel> m) { opened = m; };
    auto journal = std::make_unique<DocsHreestrController>(l, r);
    runVoid(journal->reload());
    EXPECT_FALSE(journal->selectStatus(DocStatuses::closed));
    linkTrip(b, dreestr());
    // The journal judges by the trips it has loaded, so the new link counts after a reload.
    runVoid(journal->reload());
    ASSERT_TRUE(journal->selectStatus(DocStatuses::closed));
    EXPECT_TRUE(journal->flow.needsSave());
    runVoid(journal->onSaveStatusTap());
    EXPECT_EQ(repo->getDocHreestr(r.id)->status, DocStatuses::closed);
    EXPECT_EQ(tagsOf(IDocumentType::hreestr).back(), QStringLiteral("docs_hreestr_component_controller (0), onSaveStatusTap"));
    EXPECT_EQ(usersOf(IDocumentType::hreestr).back(), 1007) << "the signed-in user";
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->status, DocStatuses::closed);
    EXPECT_EQ(shortSends, 1);
    // Once closed, the registry offers no other status in its own list. The way back is the
    // administrator's dialog tried below.
    EXPECT_EQ(journal->flow.statusList(), std::vector<DocStatuses>{DocStatuses::closed});
    // The administrator's dialog reopens it at once.
    l.chooseStatus = [](DocStatuses) -> QCoro::Task<std::optional<DocStatuses>> { co_return DocStatuses::inWork; };
    // Starts from the registry as it is stored now, since the local model still says "in work".
    auto again = std::make_unique<DocsHreestrController>(l, *repo->getDocHreestr(r.id));
    runVoid(again->reload());
    runVoid(again->onStatusChange());
    EXPECT_EQ(repo->getDocHreestr(r.id)->status, DocStatuses::inWork);
}

// The registry was removed here meanwhile (a download found the server no
// longer holds it): closing it says the document was removed from the
// server, and the journal keeps the status the weigher chose to save.
TEST_F(HarvestJournalTest, aRegistryRemovedMeanwhile_itsStatusSaveSaysSo)
{
    signInHarvest(true, true);
    const HreestrModel r = registry(DocStatuses::inWork);
    const qint64 a = trip(r, {.status = DocStatuses::closed, .tare = 10000});
    linkTrip(a, dreestr());
    auto journal = std::make_unique<DocsHreestrController>(links(), r);
    runVoid(journal->reload());
    ASSERT_TRUE(journal->selectStatus(DocStatuses::closed));
    // Goes to the table directly, behind the journal's back, so the controller still holds a
    // registry that no longer exists.
    raw().exec("DELETE FROM doc_new_hreestr WHERE id = ?", {r.id});
    runVoid(journal->onSaveStatusTap());
    ASSERT_TRUE(journal->actionError.value());
    EXPECT_TRUE(journal->actionError.value()->startsWith(documentRemovedFromServerText()))
        << qPrintable(*journal->actionError.value());
    // Guards against a save that would quietly bring the removed registry back as a new row.
    EXPECT_FALSE(repo->getDocHreestr(r.id)) << "nothing was written";
    EXPECT_EQ(shortSends, 0);
}

// ---- removal

TEST_F(HarvestJournalTest, removalNamesTheRowAndRefusesLockedOrPostedTrips)
{
    const HreestrModel r = registry(DocStatuses::inWork);
    trip(r, {.status = DocStatuses::draft, .hour = 8});
    trip(r, {.status = DocStatuses::draft, .hour = 9});
    const qint64 third = trip(r, {.status = DocStatuses::draft, .hour = 10});
    auto journal = journalOf(r);
    const auto *row = rowOf(*journal, third);
    ASSERT_EQ(row->second, 3);
    // The number passed in is the one shown in the row and is used for the question alone; the
    // trip to remove is given by the model. The confirmation is accepted, and the trip is gone
    // from the repository.
    runVoid(journal->onRowRemoveTap(row->first, 3));
    ASSERT_FALSE(log.shown.isEmpty());
    EXPECT_EQ(log.shown.front(), QStringLiteral("confirm:Удалить?|Вы действительно хотите удалить документ: № 3 ?"));
    EXPECT_FALSE(repo->getDocHreestrReis(third));

    // This copy is changed in memory and never saved. removeDoc is static and judges the model it
    // is given, so no seeding is needed to try the refusals.
    HreestrReisModel posted = journal->rows().front().first;
    posted.status = DocStatuses::inWork;
    posted.introduceStatus = true;
    log.shown.clear();
    EXPECT_EQ(run(DocsHreestrController::removeDoc(posted, *docs, log.dialogs(), std::nullopt))->value, std::optional(false));
    EXPECT_EQ(log.shown, QStringList{QStringLiteral("attention:Для удаления документа необходимо снять его проведение!")});
    // Built from the posted trip, so both reasons to refuse apply. Only the lock warning is
    // expected, which means the lock is judged before the posting.
    HreestrReisModel locked = posted;
    locked.lockDate = DateTime::fromParts(2024, 5, 1, 0);
    log.shown.clear();
    EXPECT_EQ(run(DocsHreestrController::removeDoc(locked, *docs, log.dialogs(), 1))->value, std::optional(false));
    EXPECT_EQ(log.shown, QStringList{QStringLiteral(
                             "warn:Внимание!|Редактирование документа № 1 запрещено!\r\n(От 01.05.2024 00:00:00)!")});
}

// ---- driver registries

TEST_F(HarvestJournalTest, driverRegistriesAreFormedPerOwner_reusingAnExistingOne)
{
    // Owner 42 already has a registry through its second trip, so the first must join that one.
    // Owner 43 has none, so one new registry is formed for both of its trips. The result is two
    // registries in total, not three.
    const HreestrModel r = registry(DocStatuses::inWork);
    const qint64 existing = dreestr(DocStatuses::closed, DreestrTypes::harvest, 7);
    const qint64 a1 = trip(r, {.status = DocStatuses::closed, .owner = 42, .hour = 8, .tare = 1});
    const qint64 a2 = trip(r, {.status = DocStatuses::closed, .owner = 42, .hour = 9, .tare = 1});
    const qint64 b1 = trip(r, {.status = DocStatuses::closed, .owner = 43, .hour = 10, .tare = 1});
    const qint64 b2 = trip(r, {.status = DocStatuses::closed, .owner = 43, .hour = 11, .tare = 1});
    linkTrip(a2, existing);
    auto journal = journalOf(r);
    journal->onActiveDriverTap(session.driverList.value().front(), std::nullopt);
    ASSERT_TRUE(journal->isDreestrUpdateNeeded.value());
    EXPECT_EQ(run(journal->onUpdateDreestrTap())->value, std::optional(true)) << qPrintable(log.shown.join(u'\n'));
    const QList<DreestrModel> registries = repo->getDocDreestrList();
    ASSERT_EQ(registries.size(), 2);
    // The order of the list is left open; the new registry is simply the one whose id is not that
    // of the existing one.
    const DreestrModel created = registries.front().id == existing ? registries.back() : registries.front();
    EXPECT_EQ(created.status, DocStatuses::closed);
    EXPECT_EQ(created.docNum, 10);
    EXPECT_EQ(created.docPref, QStringLiteral("РВ"));
    EXPECT_EQ(created.docDate, r.whiftDate);
    EXPECT_EQ(created.jurpersonId, 5);
    // The journal writes the links as separate pending records. The trip that was linked
    // beforehand needs none, so for it the lookup must come back empty.
    EXPECT_EQ(repo->getModHreestrReisModDreestrFromPpu(a1)->dreestrLocalId, existing);
    EXPECT_FALSE(repo->getModHreestrReisModDreestrFromPpu(a2));
    EXPECT_EQ(repo->getModHreestrReisModDreestrFromPpu(b1)->dreestrLocalId, created.id);
    EXPECT_EQ(repo->getModHreestrReisModDreestrFromPpu(b2)->dreestrLocalId, created.id);
    // One send covers both owners.
    EXPECT_EQ(shortSends, 1);
    // The journal reads the pending links: every row turns linked.
    EXPECT_FALSE(journal->isDreestrUpdateNeeded.value());
    EXPECT_TRUE(journal->isDreestrPrintReady.value());
}

// The journal is destroyed while its send is still running. When the send ends, the rest of the
// save must not call back to the browser page, which may no longer show this registry.
TEST_F(HarvestJournalTest, closedDuringTheSendOfTheRegistrysStatus_theJournalTellsTheBrowserNothingMore)
{
    // Holds the send open until the test lets it end. It is declared before the journal, as the
    // send refers to it.
    vw::Completion<bool> sendMayEnd;
    int told = 0;
    HarvestJournalLinks l = links();
    l.shortSend = heldSend(sendMayEnd, shortSends);
    l.setOpenedReestr = [&](std::optional<HreestrModel>) { ++told; };
    auto journal = std::make_unique<DocsHreestrController>(l, registry(DocStatuses::inWork));
    // Sets the status directly and so skips the checks of selectStatus; the registry has no trips,
    // and the subject here is the save.
    journal->flow.status.set(DocStatuses::closed);
    // The journal is moved in, so the helper owns it and can let it go in the middle of the send.
    closeDuringStatusSend(std::move(journal), sendMayEnd, told);
    EXPECT_EQ(shortSends, 1);
}

// Forming goes owner by owner, and a registry and its links must stand or fall together. A failure
// at the second owner keeps what was finished for the first and must not leave a closed registry
// without trips.
TEST_F(HarvestJournalTest, aFailedLinkLeavesNoClosedRegistryOfItsOwner)
{
    const HreestrModel r = registry(DocStatuses::inWork);
    const qint64 a = trip(r, {.status = DocStatuses::closed, .owner = 42, .hour = 8, .tare = 1});
    const qint64 b = trip(r, {.status = DocStatuses::closed, .owner = 43, .hour = 9, .tare = 1});
    // A trigger in the database refuses the link of trip b alone, which makes the failure come
    // after that owner's registry has been created.
    raw().exec("CREATE TRIGGER refuse_link BEFORE INSERT ON doc_mod_hreestrreis_set_dreestr WHEN NEW.hreestr_reis_local_id = "
               + std::to_string(b) + " BEGIN SELECT RAISE(ABORT, 'link refused'); END");
    auto journal = journalOf(r);
    journal->onActiveDriverTap(session.driverList.value().front(), std::nullopt);
    EXPECT_EQ(run(journal->onUpdateDreestrTap())->value, std::optional(false));
    // The first owner's registry stands with its link; the second's left nothing behind.
    const QList<DreestrModel> registries = repo->getDocDreestrList();
    ASSERT_EQ(registries.size(), 1);
    EXPECT_EQ(repo->getModHreestrReisModDreestrFromPpu(a)->dreestrLocalId, registries.front().id);
    EXPECT_FALSE(repo->getModHreestrReisModDreestrFromPpu(b));
    // Counts rows in the table itself, so a leftover that the repository's list might not show
    // would be found as well.
    EXPECT_EQ(rows("doc_new_dreestr"), 1);
    ASSERT_EQ(log.shown.size(), 1);
    EXPECT_TRUE(log.shown.front().startsWith(QStringLiteral("error:"))) << qPrintable(log.shown.front());
    // A run that failed part of the way sends nothing, even though one registry was formed.
    EXPECT_EQ(shortSends, 0);
}

// ---- prints

TEST_F(HarvestJournalTest, weighersRegistryNeedsEveryDriverRegistry)
{
    // The rule holds in both working modes: one of the two trips has no driver registry, so the
    // print is refused with a message and no request is made.
    for (const bool conGroups : {false, true}) {
        setModes(conGroups, false);
        const HreestrModel r = registry(DocStatuses::closed);
        linkTrip(trip(r, {.status = DocStatuses::closed, .tare = 1}), dreestr());
        trip(r, {.status = DocStatuses::closed, .hour = 11, .tare = 1});
        auto journal = journalOf(r);
        log.shown.clear();
        runVoid(journal->onPrintTap());
        EXPECT_EQ(log.shown, QStringList{QStringLiteral(
                                 "attention:Для печати документа необходимо сформировать все реестры водителей!")});
        EXPECT_TRUE(print->requests.empty());
    }
    setModes(false, false);
}

// The print goes out at once when the trips make up a single combination of owner, material and,
// if switched on, department. Otherwise nested cards are offered, with one button per combination.
// The department is not stored on the trip; it is found through the field on its ticket.
TEST_F(HarvestJournalTest, weighersRegistryByOwnerMaterialAndDepartment)
{
    HarvPlanModel north;
    north.fieldId = 1;
    north.deptId = 11;
    north.deptName = QStringLiteral("Северное");
    // Starts as a copy, then gets its own field, department and name. Field 1 thus leads to
    // department 11 and field 2 to department 12.
    HarvPlanModel south = north;
    south.fieldId = 2;
    south.deptId = 12;
    south.deptName = QStringLiteral("Южное");
    harvest.harvPlanList.assign({north, south});
    struct TripOf {
        qint64 owner, material, field;
    };
    struct Case {
        const char *name;
        bool byDept;
        std::vector<TripOf> trips;
        std::vector<PrintRequest> direct;   // printed at once (no dialog)
        std::vector<const char *> cards;    // titles of the cards and their buttons, depth first
    };
    // The ids are registry, owner, material and department, in that order. Department 0 means the
    // print is not split by department. The registry is left at 0 in the table, as its id is not
    // known yet.
    const auto sp9 = [](qint64 r, qint64 o, qint64 m, qint64 d) { return PrintRequest{PrintForm::sp9, {r, o, m, d}}; };
    // In the first case the two fields lie in different departments, but the split is off, so this
    // still counts as one combination and prints directly.
    const Case cases[] = {
        {"one owner, one material", false, {{42, 701, 1}, {42, 701, 2}}, {sp9(0, 42, 701, 0)}, {}},
        {"one department", true, {{42, 701, 1}, {42, 701, 1}}, {sp9(0, 42, 701, 11)}, {}},
        {"two materials", false, {{42, 701, 1}, {42, 702, 1}}, {}, {"Собственник: Агрофирма", "Пшеница", "Ячмень"}},
        {"two departments", true, {{42, 701, 1}, {43, 702, 2}},
         {},
         {"Подразделение: Северное", "Собственник: Агрофирма", "Пшеница", "Подразделение: Южное", "Собственник: Колхоз",
          "Ячмень"}},
    };
    for (const Case &c : cases) {
        setModes(false, c.byDept);
        print->requests.clear();
        const HreestrModel r = registry(DocStatuses::closed);
        const qint64 d = dreestr();
        int hour = 8;
        for (const TripOf &t : c.trips) {
            const qint64 id = trip(r, {.status = DocStatuses::closed, .owner = t.owner, .material = t.material,
                                       .hour = hour++, .tare = 1});
            linkTrip(id, d);
            HreestrTicketModel ticket;
            ticket.zskId = kHarvestSite;
            ticket.parentLocalId = id;
            ticket.fieldId = t.field;
            repo->addOldDocHreestrTicket(ticket);
        }
        auto journal = journalOf(r);
        // Cleared before the tap, so that a choice found afterwards was made by this print.
        journal->lastPrintChoice.reset();
        runVoid(journal->onPrintTap());
        std::vector<PrintRequest> direct;
        for (PrintRequest p : c.direct) {
            // Fills in the registry id, known only now that the registry of this case has been
            // created.
            p.ids[0] = r.id;
            direct.push_back(p);
        }
        EXPECT_EQ(print->requests, direct) << c.name;
        QStringList cards;
        // Flattens the cards into one list: the title, then the inner cards, then the buttons. For
        // two departments this gives department, owner and material, and then the same three for
        // the other.
        const std::function<void(const HarvestPrintCard &)> walk = [&](const HarvestPrintCard &card) {
            cards << card.title;
            for (const auto &inner : card.cards)
                walk(inner);
            for (const auto &b : card.buttons)
                cards << b.label;
        };
        if (journal->lastPrintChoice) {
            EXPECT_EQ(journal->lastPrintChoice->title, QStringLiteral("Печать реестра прихода урожая")) << c.name;
            for (const auto &card : journal->lastPrintChoice->cards)
                walk(card);
        }
        QStringList expected;
        for (const char *s : c.cards)
            expected << QString::fromUtf8(s);
        EXPECT_EQ(cards, expected) << c.name;
        // A button prints its combination.
        if (c.byDept && journal->lastPrintChoice) {
            // Takes the second department's only owner and material. Its request must carry owner
            // 43, material 702 and department 12, along with the registry's id.
            const HarvestPrintButton &b = journal->lastPrintChoice->cards.at(1).cards.at(0).buttons.at(0);
            journal->print(b.request);
            EXPECT_EQ(print->requests.back(), sp9(r.id, 43, 702, 12)) << c.name;
        }
    }
    setModes(false, false);
}

// With container groups the choice is by sort. The sorts come from the groups inside the trips, so
// two trips with one sort print directly, and two sorts bring a button for each plus one for the
// whole.
TEST_F(HarvestJournalTest, grapeJournalAsksForASortOnlyWithTwoSorts)
{
    setModes(true, false);
    for (const int sorts : {1, 2}) {
        print->requests.clear();
        const HreestrModel r = registry(DocStatuses::closed);
        const qint64 d = dreestr();
        for (int i = 0; i < 2; ++i) {
            const qint64 id = trip(r, {.status = DocStatuses::closed, .hour = 8 + i, .tare = 1});
            linkTrip(id, d);
            HreestrConGroupModel g;
            g.parentLocalId = id;
            g.brutto = 500;
            // One sort gives both groups id 91; two sorts give 91 and 92, "Каберне" and "Мерло".
            g.sortId = sorts == 1 ? 91 : 91 + i;
            g.createTimestamp = DateTime::fromParts(2024, 5, 10, 8 + i);
            repo->addDocHreestrConGroup(g);
        }
        auto journal = journalOf(r);
        journal->lastPrintChoice.reset();
        runVoid(journal->onPrintTap());
        const PrintRequest whole{PrintForm::sp9m1, {r.id}};
        if (sorts == 1) {
            EXPECT_EQ(print->requests, std::vector<PrintRequest>{whole});
            EXPECT_FALSE(journal->lastPrintChoice);
            continue;
        }
        EXPECT_TRUE(print->requests.empty());
        ASSERT_TRUE(journal->lastPrintChoice);
        EXPECT_EQ(journal->lastPrintChoice->title, QStringLiteral("Печать журнала накладных"));
        QStringList labels;
        for (const auto &b : journal->lastPrintChoice->trailing) {
            labels << b.label;
            // All three buttons lead to the same request, which holds just the registry's id. The
            // expected list below is therefore the same entry three times.
            journal->print(b.request);
        }
        EXPECT_EQ(labels, (QStringList{QStringLiteral("Каберне"), QStringLiteral("Мерло"), QStringLiteral("ПЕЧАТЬ ВСЕГО")}));
        EXPECT_EQ(print->requests, (std::vector<PrintRequest>{whole, whole, whole}));
    }
    setModes(false, false);
}

// The driver's registry is printed by trip ids. As long as the trips share owner, vehicle, fund
// and crop they go out in one request; one more vehicle is enough to bring up the cards.
TEST_F(HarvestJournalTest, driversRegistryPrintsAtOnceOrOffersCardsAndPrintAll)
{
    const HreestrModel r = registry(DocStatuses::closed);
    const qint64 d = dreestr();
    const qint64 a = trip(r, {.status = DocStatuses::closed, .vehicle = 501, .hour = 8, .tare = 1});
    const qint64 b = trip(r, {.status = DocStatuses::closed, .vehicle = 501, .hour = 9, .tare = 1});
    for (const qint64 id : {a, b})
        linkTrip(id, d);
    auto journal = journalOf(r);
    journal->onActiveDriverTap(session.driverList.value().front(), std::nullopt);
    ASSERT_TRUE(journal->isDreestrPrintReady.value());
    runVoid(journal->onPrintDreestrTap());
    EXPECT_EQ(print->requests, (std::vector<PrintRequest>{{PrintForm::sp8, {a, b}}}));

    // A second vehicle brings the cards and "ПЕЧАТЬ ВСЕГО".
    const qint64 c = trip(r, {.status = DocStatuses::closed, .vehicle = 502, .hour = 10, .tare = 1});
    linkTrip(c, d);
    // The journal still holds the two trips of the first print; the third one and its link are
    // seen after this.
    runVoid(journal->reload());
    print->requests.clear();
    runVoid(journal->onPrintDreestrTap());
    EXPECT_TRUE(print->requests.empty());
    ASSERT_TRUE(journal->lastPrintChoice);
    // Refers to the choice kept inside the journal, so the journal must not make another one while
    // it is in use.
    const HarvestPrintChoice &choice = *journal->lastPrintChoice;
    EXPECT_EQ(choice.title, QStringLiteral("Печать реестра водителя"));
    ASSERT_EQ(choice.buttons.size(), 1u);
    EXPECT_EQ(choice.buttons[0].label, QStringLiteral("ПЕЧАТЬ ВСЕГО"));
    ASSERT_EQ(choice.cards.size(), 1u);
    const HarvestPrintCard &owner = choice.cards[0];
    EXPECT_EQ(owner.title, QStringLiteral("Собственник: Агрофирма"));
    ASSERT_EQ(owner.cards.size(), 2u);
    EXPECT_EQ(owner.cards[0].title, QStringLiteral("Транспорт: А001АА (КАМАЗ, 65115)"));
    EXPECT_EQ(owner.cards[1].title, QStringLiteral("Транспорт: В002ВВ (КАМАЗ, 65115)"));
    EXPECT_EQ(owner.cards[1].cards.at(0).title, QStringLiteral("Фонд: Семенной"));
    // The path to this button is owner, second vehicle, fund, crop. It covers the one trip of
    // vehicle 502, so its request holds trip c alone, while "ПЕЧАТЬ ВСЕГО" carries a, b and c with
    // the last flag set.
    const HarvestPrintButton &crop = owner.cards[1].cards.at(0).buttons.at(0);
    EXPECT_EQ(crop.label, QStringLiteral("Пшеница озимая"));
    journal->print(choice.buttons[0].request);
    journal->print(crop.request);
    EXPECT_EQ(print->requests, (std::vector<PrintRequest>{{PrintForm::sp8, {a, b, c}, std::nullopt, true},
                                                          {PrintForm::sp8, {c}}}));
}

// ---- the harvest registry list

TEST_F(HarvestJournalTest, registryListMarksCountsSortsAndOpensWithoutTheMark)
{
    ZskModel zsk = *session.currentZsk.value();
    // Set to 13:00, not midnight, so the two registries below can stand on either side of the
    // exact moment: one at 13:00:00, which is locked, and one at 13:00:01, which is not.
    zsk.harvLockDate = DateTime::fromParts(2024, 5, 9, 13);
    session.currentZsk.set(zsk);
    // Locked up to the lock moment itself; a second later on the same day is not.
    const HreestrModel lockedDay = registry(DocStatuses::closed, DateTime::fromParts(2024, 5, 9, 13));
    const HreestrModel open = registry(DocStatuses::inWork, DateTime::fromParts(2024, 5, 9, 13, 0, 1));
    trip(open, {});
    trip(open, {.hour = 11});
    // Leaves an error for the locked registry, written straight into the table. The list turns it
    // into its own mark, a dot, without the text.
    raw().exec("INSERT INTO doc_mod_doc_update (doc_type, doc_local_id, error, create_timestamp) VALUES (5, ?, 'отклонено', 0)",
               {lockedDay.id});
    std::vector<std::pair<std::optional<HreestrModel>, std::optional<qint64>>> openings;
    // Positive, hence descending: the newest shift stands first. The tap on the same column
    // further down turns it round, and the older, locked registry moves to the front.
    Obs<int> sort{6};
    journal::RegistryListLinks<HreestrModel> l;
    l.session = session.view();
    l.docs = docs;
    l.sortColumn = &sort;
    l.openInSection = [&](std::optional<HreestrModel> m, std::optional<qint64> id) { openings.emplace_back(m, id); };
    DocsHreestrListController list(std::move(l), HreestrListKind::kDefaultSort);
    list.getData();
    ASSERT_EQ(list.items.size(), 2u);
    const HreestrModel &first = list.items.value()[0];   // newest shift first
    const HreestrModel &second = list.items.value()[1];
    EXPECT_EQ(first.id, open.id);
    EXPECT_FALSE(first.locked);
    // Trips are counted per registry id; the registry without trips shows "0" in the last column
    // of its row.
    EXPECT_EQ(list.counts.value(open.id), 2);
    EXPECT_TRUE(second.locked);
    EXPECT_EQ(second.error, QStringLiteral("."));
    const std::vector<vw::TableRow> rows = list.getTableRows();
    EXPECT_EQ(rows[0].actionIcon, vw::Icon::None);
    EXPECT_EQ(rows[1].actionIcon, vw::Icon::Lock);
    EXPECT_TRUE(rows[1].warning);
    // The lock icon is information and must not react to a tap.
    EXPECT_FALSE(bool(rows[1].onActionTap));
    EXPECT_EQ(rows[1].elements.at(0).stringView(), QStringLiteral("Закрыт (Заблокирован)"));
    EXPECT_EQ(rows[1].elements.back().stringView(), QStringLiteral("0"));
    list.onSortTap(6);
    EXPECT_EQ(list.items.value().front().id, lockedDay.id);
    list.onRowTap(list.items.value().front());
    ASSERT_EQ(openings.size(), 1u);
    // The list row carries the mark, but the registry handed to the section must not, just as with
    // trips opened from the journal.
    EXPECT_FALSE(openings[0].first->error);
    EXPECT_EQ(openings[0].second, lockedDay.id);
}

// ---- the shift journal list and its contents

TEST_F(HarvestJournalTest, shiftJournalListAndItsContentsLockUpToTheLockMoment_notToTheEndOfItsDay)
{
    // The shift journal has two lock dates, one for movements and one for receipts. Here the
    // receipts' date lies far ahead, so the movements' date, 9 May at 12:00, decides.
    ZskModel zsk = *session.currentZsk.value();
    zsk.inmoveLockDate = DateTime::fromParts(2024, 5, 9, 12);
    zsk.prodIncomeLockDate = DateTime::fromParts(2024, 5, 20);
    session.currentZsk.set(zsk);
    // The cases surround the lock moment: the day before, the moment itself, one second after it
    // and the end of the same day. The moment itself is still locked; the rest of the day is not.
    const struct {
        DateTime date;
        bool locked;
    } cases[] = {
        {DateTime::fromParts(2024, 5, 8, 23), true},
        {DateTime::fromParts(2024, 5, 9, 12), true},
        {DateTime::fromParts(2024, 5, 9, 12, 0, 1), false},
        {DateTime::fromParts(2024, 5, 9, 23, 59, 59), false},
    };
    // Keyed by id, because the list sorts the journals and their positions say nothing about the
    // case they came from.
    QHash<qint64, bool> expected;
    for (const auto &c : cases) {
        IreestrModel j{.zskId = kHarvestSite};
        j.docDate = c.date;
        j.wshiftId = 1;
        expected.insert(repo->addDocIreestr(j), c.locked);
    }
    journal::RegistryListLinks<IreestrModel> l;
    l.session = session.view();
    l.docs = docs;
    DocsIreestrListController list(std::move(l), IreestrListKind::kDefaultSort);
    list.getData();
    ASSERT_EQ(list.items.size(), std::size(cases));
    DriverRegistryLinks contentsLinks;
    contentsLinks.session = session.view();
    contentsLinks.docs = docs;
    for (const IreestrModel &m : list.items.value()) {
        EXPECT_EQ(m.locked, expected.value(m.id)) << qPrintable(m.docDate.toString());
        // The opened journal's header (no "Изменить статус", the lock label) follows the same moment.
        DocsIreestrController contents(contentsLinks, m, true, 1007);
        EXPECT_EQ(contents.locked(), expected.value(m.id)) << "contents, " << qPrintable(m.docDate.toString());
    }
}

// The reverse of the test above: now the receipts' date is the earlier one and decides. It also
// covers the extra row for movements that belong to no shift journal.
TEST_F(HarvestJournalTest, shiftJournalListLocksByTheEarlierDate_andAddsOldTripsOnlyWhenThereAreAny)
{
    ZskModel zsk = *session.currentZsk.value();
    zsk.inmoveLockDate = DateTime::fromParts(2024, 5, 12);
    zsk.prodIncomeLockDate = DateTime::fromParts(2024, 5, 9);
    session.currentZsk.set(zsk);
    IreestrModel day9{.zskId = kHarvestSite};
    day9.docDate = DateTime::fromParts(2024, 5, 9);
    day9.wshiftId = 1;
    day9.id = repo->addDocIreestr(day9);
    IreestrModel day10 = day9;
    // The copy carries the id of the first journal; it is put back to -1 before the record is
    // added as a new one.
    day10.id = -1;
    day10.docDate = DateTime::fromParts(2024, 5, 10, 8);
    day10.id = repo->addDocIreestr(day10);
    // A new list for each call, so the second reading starts from the database and shows whether
    // the extra row has appeared.
    const auto makeList = [&] {
        journal::RegistryListLinks<IreestrModel> l;
        l.session = session.view();
        l.docs = docs;
        auto list = std::make_unique<DocsIreestrListController>(std::move(l), IreestrListKind::kDefaultSort);
        list->getData();
        return list;
    };
    auto list = makeList();
    ASSERT_EQ(list->items.size(), 2u);
    EXPECT_FALSE(list->items.value()[0].locked);   // 10 May, after the earlier lock day
    EXPECT_TRUE(list->items.value()[1].locked);
    // Has no shift journal set, and that alone makes the row "Старые рейсы" appear. The row is not
    // stored: it is counted under id -1 and shown as closed and locked.
    InmoveModel orphan;
    orphan.docDate = DateTime::fromParts(2024, 5, 1);
    repo->addDocInmove(orphan);
    list = makeList();
    ASSERT_EQ(list->items.size(), 3u);
    const IreestrModel &old = list->items.value().back();   // dated at the epoch: last when newest first
    EXPECT_TRUE(IreestrListKind::isOldTrips(old));
    EXPECT_EQ(list->counts.value(-1), 1);
    const vw::TableRow row = list->getTableRows().back();
    EXPECT_EQ(row.elements.at(0).stringView(), QStringLiteral("Закрыт"));
    EXPECT_EQ(row.elements.at(2).stringView(), QStringLiteral("Старые рейсы"));
    EXPECT_EQ(row.actionIcon, vw::Icon::Lock);

    // The contents judge the lock by the same earlier date.
    DriverRegistryLinks dl;
    dl.session = session.view();
    dl.docs = docs;
    DocsIreestrController day9Contents(dl, day9, true, 1007);
    DocsIreestrController day10Contents(dl, day10, true, 1007);
    EXPECT_TRUE(day9Contents.locked());
    EXPECT_FALSE(day10Contents.locked());
}

// A driver registry in the shift journal has no driver name of its own. The name is taken from its
// receipts, or from its movements if no receipt gives a known driver. The second half shows that a
// registry still in work does not stop the journal from being closed.
TEST_F(HarvestJournalTest, shiftJournalNamesDriversFromReceiptsThenMovements_andClosesWhileARegistryIsOpen)
{
    DriverModel fresh;
    fresh.id = 900;
    fresh.driverfio = QStringLiteral("НОВИКОВ ПАВЕЛ");
    // This driver exists only among those not yet sent, so finding the name shows that this list
    // is searched as well.
    session.unsentNewDriverList.assign({fresh});
    IreestrModel journalModel{.zskId = kHarvestSite};
    journalModel.docDate = DateTime::fromParts(2024, 5, 10);
    journalModel.status = DocStatuses::inWork;
    journalModel.id = repo->addDocIreestr(journalModel);
    const qint64 fromReceipt = dreestr(DocStatuses::closed, DreestrTypes::inmove, 1);
    const qint64 fromMove = dreestr(DocStatuses::inWork, DreestrTypes::inmove, 2);
    ProdIncomeModel receipt;
    receipt.zskId = kHarvestSite;
    receipt.ireestrLocalId = journalModel.id;
    receipt.dreestrLocalId = fromReceipt;
    receipt.driverLocalId = 900;
    receipt.docDate = DateTime::fromParts(2024, 5, 10, 9);
    repo->addDocProdIncome(receipt);
    // A copy of the receipt, moved to the other registry and given an unknown driver. The name
    // must then come from the movement, whose driver is 602.
    ProdIncomeModel nameless = receipt;
    nameless.dreestrLocalId = fromMove;
    nameless.driverLocalId = 12345;   // no such driver
    repo->addDocProdIncome(nameless);
    InmoveModel move;
    move.ireestrLocalId = journalModel.id;
    move.dreestrLocalId = fromMove;
    move.driverId = 602;
    move.docDate = DateTime::fromParts(2024, 5, 10, 10);
    repo->addDocInmove(move);

    std::optional<IreestrModel> opened;
    DriverRegistryLinks dl;
    dl.session = session.view();
    dl.docs = docs;
    dl.shortSend = [this]() -> QCoro::Task<bool> {
        ++shortSends;
        co_return true;
    };
    dl.setOpenedIreestr = [&](std::optional<IreestrModel> m) { opened = m; };
    DocsIreestrController contents(dl, journalModel, false, 1007);
    contents.getData();
    EXPECT_EQ(contents.driverNames.value(fromReceipt), QStringLiteral("НОВИКОВ ПАВЕЛ"));
    EXPECT_EQ(contents.driverNames.value(fromMove), QStringLiteral("сидоров олег"));
    // One receipt and one movement make two. Documents of both kinds count, including the receipt
    // whose driver is unknown.
    EXPECT_EQ(contents.documentCounts.value(fromMove), 2);
    // The table row shows the short form, "Новиков П.", while the map above keeps the name as it
    // was entered.
    EXPECT_EQ(contents.getRow(*repo->getDocDreestr(fromReceipt)).at(3), QStringLiteral("Новиков П."));

    // One registry still in work: nothing holds the journal open.
    EXPECT_TRUE(contents.flow.blockedStatuses.value().empty()) << "a load blocks no status";
    ASSERT_TRUE(contents.flow.select(DocStatuses::closed));
    runVoid(contents.onSaveStatusTap());
    EXPECT_EQ(repo->getDocIreestr(journalModel.id)->status, DocStatuses::closed);
    EXPECT_FALSE(contents.actionError.value());
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->status, DocStatuses::closed);
    EXPECT_EQ(shortSends, 1);
    // Reopening saves without a send.
    contents.flow.status.set(DocStatuses::inWork);
    runVoid(contents.onSaveStatusTap());
    EXPECT_EQ(repo->getDocIreestr(journalModel.id)->status, DocStatuses::inWork);
    // The count has not moved since the close, so reopening was saved locally and nothing more.
    EXPECT_EQ(shortSends, 1);
    contents.getData();
    EXPECT_TRUE(contents.flow.blockedStatuses.value().empty()) << "nor does a load after a save";
}

// The block on closing comes from the administrator's reopening, not from loading. It holds for
// the panel's own choice of status; the administrator's dialog goes past it, and a newly built
// controller starts without it.
TEST_F(HarvestJournalTest, shiftJournalAdministratorsChoiceIsSaved_andOnlyThenTheOpenRegistryBlocksTheClose)
{
    IreestrModel journalModel{.zskId = kHarvestSite};
    journalModel.docDate = DateTime::fromParts(2024, 5, 10);
    journalModel.status = DocStatuses::closed;
    journalModel.id = repo->addDocIreestr(journalModel);
    const qint64 open = dreestr(DocStatuses::inWork, DreestrTypes::inmove, 1);
    InmoveModel move;
    move.ireestrLocalId = journalModel.id;
    move.dreestrLocalId = open;
    move.driverId = 602;
    move.docDate = DateTime::fromParts(2024, 5, 10, 10);
    repo->addDocInmove(move);

    // Must hold an entry before each call of onStatusChange, because the answer is taken from the
    // front and then removed.
    std::vector<DocStatuses> choices;   // what the dialog answers, in turn
    DriverRegistryLinks dl;
    dl.session = session.view();
    dl.docs = docs;
    dl.shortSend = [this]() -> QCoro::Task<bool> {
        ++shortSends;
        co_return true;
    };
    dl.chooseStatus = [&](DocStatuses) -> QCoro::Task<std::optional<DocStatuses>> {
        const DocStatuses next = choices.front();
        choices.erase(choices.begin());
        co_return next;
    };
    DocsIreestrController contents(dl, journalModel, true, 1007);
    contents.getData();

    // Reopened by the administrator while a registry is in work: saved at
    // once, and from then on the panel's close is disabled.
    choices = {DocStatuses::inWork};
    runVoid(contents.onStatusChange());
    EXPECT_EQ(repo->getDocIreestr(journalModel.id)->status, DocStatuses::inWork);
    // The movement above ties an open driver registry to this journal, and that is what disables
    // the close from now on.
    EXPECT_EQ(contents.flow.blockedStatuses.value(), std::vector<DocStatuses>{DocStatuses::closed});
    EXPECT_FALSE(contents.flow.select(DocStatuses::closed));

    // The administrator's choice of Closed is saved all the same.
    choices = {DocStatuses::closed};
    runVoid(contents.onStatusChange());
    EXPECT_EQ(repo->getDocIreestr(journalModel.id)->status, DocStatuses::closed);
    EXPECT_FALSE(contents.actionError.value());
    // Two saves but one send: the reopening did not add to the count, the close did.
    EXPECT_EQ(shortSends, 1);

    // A new visit starts with nothing blocked.
    DocsIreestrController again(dl, *repo->getDocIreestr(journalModel.id), true, 1007);
    again.getData();
    EXPECT_TRUE(again.flow.blockedStatuses.value().empty());
}

// ---- the driver registry list

TEST_F(HarvestJournalTest, driverRegistryListShowsHarvestRegistriesAndRemovesOnlyNewOnes)
{
    // Three driver registries are seeded and two are shown, as the one for movements does not
    // belong in this list. A draft can be removed; a closed one has no delete icon, and removal
    // must refuse it even when called directly.
    const HreestrModel r = registry(DocStatuses::inWork);
    const qint64 fresh = dreestr(DocStatuses::draft, DreestrTypes::harvest, 3);
    const qint64 closed = dreestr(DocStatuses::closed, DreestrTypes::harvest, 4, DateTime::fromParts(2024, 5, 11));
    dreestr(DocStatuses::draft, DreestrTypes::inmove, 5);
    // Gives the closed registry a trip by driver 602, from which the list has to work out the name
    // "Сидоров О.".
    linkTrip(trip(r, {.driver = 602}), closed);
    DriverRegistryLinks dl;
    dl.session = session.view();
    dl.docs = docs;
    dl.dialogs = log.dialogs();
    DocsDreestrListController list(dl);
    list.getData();
    ASSERT_EQ(list.driverRegistries.size(), 2u);
    EXPECT_EQ(list.driverRegistries.value()[0].id, closed);   // newest first
    const std::vector<vw::TableRow> rows = list.getTableRows();
    EXPECT_EQ(rows[0].elements.at(3).stringView(), QStringLiteral("Сидоров О."));
    EXPECT_EQ(rows[0].actionIcon, vw::Icon::None);
    EXPECT_EQ(rows[1].actionIcon, vw::Icon::Delete);
    EXPECT_EQ(run(list.onRowRemoveTap(*repo->getDocDreestr(closed)))->value, std::optional(false));
    EXPECT_TRUE(repo->getDocDreestr(closed));
    // The dialog now answers no, and the draft must survive. The same call with a yes then removes
    // it.
    log.accept = false;
    EXPECT_EQ(run(list.onRowRemoveTap(*repo->getDocDreestr(fresh)))->value, std::optional(false));
    EXPECT_TRUE(repo->getDocDreestr(fresh));
    log.accept = true;
    EXPECT_EQ(run(list.onRowRemoveTap(*repo->getDocDreestr(fresh)))->value, std::optional(true));
    EXPECT_FALSE(repo->getDocDreestr(fresh));
    EXPECT_EQ(log.shown.back(), QStringLiteral("confirm:Удалить?|Вы действительно хотите удалить документ: РВ 3, от 10.05.2024?"));
    // The list has dropped the row by itself; the test does not load it again.
    EXPECT_EQ(list.driverRegistries.size(), 1u);
}

// A registry whose create may be on the server unanswered is not deleted
// from the list: the refusal is shown, and the row stays.
TEST_F(HarvestJournalTest, driverRegistryListShowsTheRefusalOfARegistryTheServerMayHold)
{
    const qint64 fresh = dreestr(DocStatuses::draft, DreestrTypes::harvest, 3);
    // First queued, then marked as being sent, with no answer recorded. From here on it cannot be
    // known whether the server has the registry.
    repo->addSendingShortQueueElement(SendingQueueElementModel{.id = -1, .docType = IDocumentType::dreestr, .docId = fresh});
    repo->beginSendingAttempt(IDocumentType::dreestr, fresh, clock.now(), std::nullopt);
    DriverRegistryLinks dl;
    dl.session = session.view();
    dl.docs = docs;
    dl.dialogs = log.dialogs();
    DocsDreestrListController list(dl);
    list.getData();
    log.accept = true;
    // The user agreed to the deletion, so the false comes from the store's refusal and not from
    // the dialog.
    EXPECT_EQ(run(list.onRowRemoveTap(*repo->getDocDreestr(fresh)))->value, std::optional(false));
    EXPECT_TRUE(repo->getDocDreestr(fresh));
    EXPECT_EQ(list.actionError.value(), std::optional(WpDocsStore::kUnconfirmedDeletionText));
    EXPECT_EQ(list.driverRegistries.size(), 1u);
}

// ---- the registry list in a verification page

TEST_F(HarvestJournalTest, verificationRegistryListShowsItsIdsWarnsUnlockedRowsAndTapsToItsPage)
{
    // As part of a verification page the list shows the given ids and nothing else, marks rows
    // with a warning unless they are locked, and reports taps to its page instead of opening the
    // section.
    ZskModel zsk = *session.currentZsk.value();
    zsk.harvLockDate = DateTime::fromParts(2024, 5, 9, 0);
    session.currentZsk.set(zsk);
    const HreestrModel locked = registry(DocStatuses::closed, DateTime::fromParts(2024, 5, 9));
    const HreestrModel open = registry(DocStatuses::inWork, DateTime::fromParts(2024, 5, 10));
    const HreestrModel other = registry(DocStatuses::inWork, DateTime::fromParts(2024, 5, 11));
    raw().exec("INSERT INTO doc_mod_doc_update (doc_type, doc_local_id, error, create_timestamp) VALUES (5, ?, 'отклонено', 0)",
               {open.id});
    std::vector<HreestrModel> tapped;
    int openedInSection = 0;
    journal::RegistryListLinks<HreestrModel> l;
    l.session = session.view();
    l.docs = docs;
    l.openInSection = [&](std::optional<HreestrModel>, std::optional<qint64>) { ++openedInSection; };
    l.onRowTap = [&](HreestrModel m) { tapped.push_back(m); };
    l.idList = QList<qint64>{locked.id, open.id};
    l.isWarningList = true;
    DocsHreestrListController list(std::move(l), HreestrListKind::kDefaultSort);
    list.getData();
    ASSERT_EQ(list.items.size(), 2u);
    // The rows are expected newest first, so the open registry of 10 May comes before the locked
    // one of 9 May.
    struct Case {
        qint64 id;
        vw::Icon icon;
        QColor color;
    } cases[] = {{open.id, vw::Icon::Warning, QColor(Qt::red)}, {locked.id, vw::Icon::Lock, QColor(0xFFFF9800)}};
    const std::vector<vw::TableRow> rows = list.getTableRows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list.items.value()[i].id, cases[i].id);
        EXPECT_EQ(rows[i].actionIcon, cases[i].icon);
        EXPECT_EQ(rows[i].actionIconColor, std::optional<QColor>(cases[i].color));
        EXPECT_FALSE(bool(rows[i].onActionTap));
    }
    // The page gets the registry as listed, its mark included; the section is untouched.
    rows[0].onRowTap();
    ASSERT_EQ(tapped.size(), 1u);
    EXPECT_EQ(tapped[0].id, open.id);
    // Unlike an opening in the section, the callback keeps the mark, since the page gets the
    // registry just as it is listed.
    EXPECT_EQ(tapped[0].error, QStringLiteral("."));
    EXPECT_EQ(openedInSection, 0);

    // Another id list loads again; the same one does not.
    list.didUpdateWidget(QList<qint64>{other.id});
    ASSERT_EQ(list.items.size(), 1u);
    EXPECT_EQ(list.items.value()[0].id, other.id);
    EXPECT_EQ(list.tableController().rows().size(), 1u);
    // The registry is removed from the database to make a reload visible. With the same id list
    // the row must stay, which shows that nothing was read again.
    repo->removeDocHreestrList(QList<qint64>{other.id});
    list.didUpdateWidget(QList<qint64>{other.id});
    EXPECT_EQ(list.items.size(), 1u);
    list.didUpdateWidget(QList<qint64>{});
    // An empty id list means no rows, not a list without a filter.
    EXPECT_EQ(list.items.size(), 0u);
    EXPECT_TRUE(list.tableController().rows().empty());
}

// ---- trips in the all-documents view

TEST_F(HarvestJournalTest, allDocumentsShowTripsAsTheJournalDoesAndRemoveThemByItsRule)
{
    // Three trips cover the rule for removal: a draft that may go, a trip in work whose deletion
    // failed earlier, and a draft inside a locked registry. The view must judge them as the
    // journal does.
    const HreestrModel r = registry(DocStatuses::inWork);
    const qint64 draft = trip(r, {.status = DocStatuses::draft, .hour = 8});
    const qint64 failedDelete = trip(r, {.status = DocStatuses::inWork, .hour = 9});
    raw().exec("INSERT INTO doc_mod_doc_delete (doc_type, doc_local_id, doc_server_id, error, create_timestamp) "
               "VALUES (7, ?, 77, 'отказ', 0)",
               {failedDelete});
    HreestrModel lockedRegistry = registry(DocStatuses::inWork, DateTime::fromParts(2024, 5, 11));
    // The lock is stored on the registry itself here, not derived from the site's date. The trip
    // below must inherit it.
    lockedRegistry.locked = true;
    repo->updateDocHreestr(lockedRegistry, false);
    const qint64 lockedTrip = trip(lockedRegistry, {.status = DocStatuses::draft, .hour = 10});

    AllDocsLinks l;
    l.session = session.view();
    l.docs = docs;
    l.dialogs = log.dialogs();
    l.shortSend = [this]() -> QCoro::Task<bool> {
        ++shortSends;
        co_return true;
    };
    ViewingAllDocsController all(l);
    all.refresh();
    // Gives a pointer into the view's list, good until the list is refreshed. The type is compared
    // as well as the id, because documents of different kinds can share an id.
    const auto previewOf = [&](qint64 id) -> const DocPreviewModel * {
        for (const DocPreviewModel &p : all.previews())
            if (p.docType == IDocumentType::hreestrReis && p.id() == id)
                return &p;
        return nullptr;
    };
    struct Case {
        qint64 id;
        bool locked;
        bool removable;
    } cases[] = {{draft, false, true}, {failedDelete, false, false}, {lockedTrip, true, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        const DocPreviewModel *p = previewOf(c.id);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->locked, c.locked);
        EXPECT_EQ(p->removable(), c.removable);
    }
    // The journal marks the failed delete; this view reads without errors.
    EXPECT_FALSE(previewOf(failedDelete)->error());
    // The same trip asked for in the journal's way carries the mark, so the empty error above is a
    // property of this view and not of the data.
    EXPECT_EQ(DocsHreestrController::summInfoFromDoc(false, *repo->getDocHreestrReis(failedDelete), *docs,
                                                     session.currentZsk.value())
                  .error,
              QStringLiteral("."));

    // The draft trip goes through the journal's removal: asked without a number.
    const DocPreviewModel removable = *previewOf(draft);
    // The removal also wants the position in the full list, where other kinds of documents may
    // stand before the trip, so it is counted over all previews.
    int position = 0;
    for (const DocPreviewModel &p : all.previews()) {
        if (p.docType == IDocumentType::hreestrReis && p.id() == draft)
            break;
        ++position;
    }
    runVoid(all.onRowRemoveTap(removable, position));
    EXPECT_EQ(log.shown, QStringList{QStringLiteral("confirm:Удалить?|Вы действительно хотите удалить документ: ?")});
    EXPECT_FALSE(repo->getDocHreestrReis(draft));
    EXPECT_EQ(shortSends, 1);
    EXPECT_FALSE(previewOf(draft));
}

} // namespace
} // namespace vm::test
