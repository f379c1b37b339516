// Pictures of the harvest section and the shift journals over a small
// database file: the trip journal of an open registry (driver column,
// reverse weighing, marks) and of a closed one, the verification list, the
// registry list, the shift journal list and contents, the driver registry
// list, and the print and status choices; each list also at 640x480.

#include "domain/model/docs/inmove_model.h"
#include "domain/model/docs/prod_income_model.h"
#include "domain/store/weighing/weighing_store.h"
#include "page_site.h"
#include "screens.h"
#include "ui/page/journals/docs_hreestr/docs_hreestr_controller.h"
#include "ui/page/journals/docs_hreestr/docs_hreestr_view.h"
#include "ui/page/journals/docs_hreestr_list/harvest_registry_lists.h"
#include "ui/page/journals/docs_ireestr/driver_registry_tables.h"
#include "ui/page/journals/docs_ireestr/harvest_list_views.h"
#include "ui/widget/app_wshift_alert.h"
#include "unowned.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace vm::screens {

namespace {

using namespace Qt::StringLiterals;

// Shared by the current site, the registries, the trips and the list links; they must agree, or
// the lists would ask for another site's documents.
constexpr qint64 kHarvestGallerySite = 2;

// One filled database with the session and lists that the builders below draw on. The constructor
// writes the documents once; the link functions then bundle references to this shared state for
// each controller, so the site must outlive every controller and view.
struct HarvestSite : DocsSite {
    OwnedJournalSession session;
    OwnedHarvestLists harvest;
    OwnedSessionLists lists;
    // The same moment as the site's own clock set in the constructor, so the shift alerts and the
    // documents agree on the time.
    Obs<std::optional<DateTime>> serverNow{DateTime::fromParts(2026, 9, 17, 10, 30)};
    // The sort observables live in the site and not in the controllers, so a sort order chosen in
    // one picture carries over to the next that uses the same one.
    Obs<int> tripSort{-10};
    Obs<int> listSort{6};
    Obs<int> shiftSort{3};
    // Shared by the shift contents and the driver registry list, unlike the other three, which
    // each serve one kind of table.
    Obs<int> dreestrSort{3};
    // These three keep the ids returned by the repository; the screens pass them to controllers,
    // which need them to find the stored rows.
    HreestrModel open;
    HreestrModel closed;
    IreestrModel shift;

    HarvestSite()
        : DocsSite({.now = DateTime::fromParts(2026, 9, 17, 10, 30),
                    .configure =
                        [](test::MemorySettingsRepository &config) {
                            // Fixes the page size at 8 rows instead of deriving it from the window
                            // height, so the six trips of a registry fit on one page at any
                            // picture size.
                            config.m_docs.hRLTablePerPageDisabled = false;
                            config.m_docs.maxRowsPerPage = 8;
                            config.m_docs.autoMaxRowsPerPage = false;
                        }})
    {
        putJournalSeams();

        PersonModel user;
        // The user has two numbers, and documents refer to the second: weightUserId is 1007 in the
        // registries and the shift journal, not 7.
        user.id = 7;
        user.userId = 1007;
        user.name = u"Смирнова Анна"_s;
        user.signDocs = true;
        user.signAdmin = true;
        // Session and lists each hold their own current user, so both have to be set, or the
        // tables and the dialogs would disagree on who is working.
        session.currentUser.set(user);
        lists.currentUser.set(user);
        harvest.personList.assign({user});
        ZskModel zsk;
        zsk.id = kHarvestGallerySite;
        zsk.name = u"ЗСК Южный"_s;
        // The closed registry of 30 August lies before this date and the open one of 17 September
        // after it, so the two trip journals fall on different sides of the lock.
        zsk.harvLockDate = DateTime::fromParts(2026, 9, 1);
        // The older shift journal below, dated 3 September, falls before this date, and the
        // current one of 17 September after it.
        zsk.inmoveLockDate = DateTime::fromParts(2026, 9, 10);
        zsk.prodIncomeLockDate = DateTime::fromParts(2026, 9, 5);
        session.currentZsk.set(zsk);
        session.zskList.assign({zsk});
        WorkShiftModel ws;
        // The id is what documents store in wshiftId; the shift's number is deliberately different
        // here, so the two cannot be mistaken for each other in a picture.
        ws.id = 1;
        ws.shiftNumb = 2;
        session.workShiftList.assign({ws});
        session.driverList.assign(journalDrivers());
        session.transportList.assign(journalTrucks());
        // Trips refer to this material by id 8 and to the store below by id 6; other values there
        // would leave these columns without a name to look up.
        session.materialList.assign({MaterialModel{.id = 8, .matname = u"Пшеница 3 кл."_s, .cropId = 1}});
        StoreModel store;
        store.id = 6;
        store.stNum = u"С-4"_s;
        session.storeList.assign({store});

        open.zskId = kHarvestGallerySite;
        open.wshiftId = 1;
        open.docNum = 17;
        open.docPref = u"РП"_s;
        open.whiftDate = DateTime::fromParts(2026, 9, 17);
        open.weightUserId = 1007;
        open.status = DocStatuses::inWork;
        open.error = u"Сервер отклонил изменение: смена закрыта"_s;
        // The returned id is written back because the trips added later use it as their
        // parentLocalId.
        open.id = repo->addDocHreestr(open);
        closed = open;
        // The copy was taken after the open registry was stored and so carries its id; -1 clears
        // that before the copy is added as a document of its own.
        closed.id = -1;
        closed.docNum = 16;
        // Without this the closed registry would inherit the server error set on the open one.
        closed.error.reset();
        closed.status = DocStatuses::closed;
        closed.whiftDate = DateTime::fromParts(2026, 8, 30);
        closed.id = repo->addDocHreestr(closed);

        DreestrModel d;
        d.status = DocStatuses::closed;
        d.zskId = kHarvestGallerySite;
        d.jurpersonId = 5;
        d.docPref = u"РВ"_s;
        d.docNum = 31;
        d.docDate = open.whiftDate;
        d.createTimestamp = open.whiftDate;
        // Only this closed registry, number 31, is kept by id, for trips to link to. The same
        // object is then changed to a draft with number 32 and added again, giving the list a
        // second row that no trip here uses.
        const qint64 linked = repo->addDocDreestr(d);
        d.status = DocStatuses::draft;
        d.docNum = 32;
        repo->addDocDreestr(d);

        // Statuses for the open registry's trips, by position; the closed registry ignores them
        // and stores each of its trips as closed.
        const DocStatuses statuses[] = {DocStatuses::closed, DocStatuses::closed, DocStatuses::laboratory,
                                        DocStatuses::inWork, DocStatuses::draft, DocStatuses::laboratory};
        for (int n = 0; n < 6; ++n) {
            // Each pass adds one trip to both registries, so they end up with six each and
            // matching weights, trucks and drivers.
            for (const HreestrModel *r : {&open, &closed}) {
                HreestrReisModel t;
                t.status = r == &closed ? DocStatuses::closed : statuses[n];
                t.zskId = kHarvestGallerySite;
                t.jurpersonId = 5;
                t.parentLocalId = r->id;
                t.partyFondId = 41;
                t.partyAgnId = 42;
                // Trucks repeat every three trips and drivers every two: ids 10, 11, 12, 10, 11,
                // 12 and 30, 31, 30, 31, 30, 31. The ids should exist in the lists given to the
                // session.
                t.transportId = 10 + n % 3;
                t.driverId = 30 + n % 2;
                // Weights follow from the position. For n = 3 the gross is 24000 + 930 = 24930,
                // the tare 9060 and the net 15870.
                t.brutto = 24000 + n * 310;
                t.bruttoDate = r == &closed ? DateTime::fromParts(2026, 8, 30, 6 + n) : DateTime::fromParts(2026, 9, 17, 6 + n);
                // Trips in the laboratory or draft state keep only their gross weight. In the open
                // registry these are n = 2, 4 and 5, so half of its rows show empty tare and net.
                if (t.status != DocStatuses::laboratory && t.status != DocStatuses::draft) {
                    t.tara = 9000 + n * 20;
                    t.netto = *t.brutto - *t.tara;
                }
                t.materialId = 8;
                t.storageId = 6;
                t.dicmountId = 1;
                t.createTimestamp = *t.bruttoDate;
                // In the open registry only the first trip belongs to the driver registry, in the
                // closed one all six do, so the linked registry holds seven trips in total.
                t.dreestrLocalId = (n == 0 || r == &closed) ? std::optional<qint64>(linked) : std::nullopt;
                repo->addDocHreestrReis(t);
            }
        }

        shift.zskId = kHarvestGallerySite;
        shift.wshiftId = 1;
        shift.docDate = DateTime::fromParts(2026, 9, 17);
        shift.status = DocStatuses::inWork;
        shift.weightUserId = 1007;
        shift.id = repo->addDocIreestr(shift);
        IreestrModel older = shift;
        // As with the closed registry above, the copied id has to be cleared before the insert.
        older.id = -1;
        older.docDate = DateTime::fromParts(2026, 9, 3);
        older.status = DocStatuses::closed;
        repo->addDocIreestr(older);
        DreestrModel move;
        move.status = DocStatuses::inWork;
        move.zskId = kHarvestGallerySite;
        move.jurpersonId = 5;
        move.docPref = u"РВП"_s;
        move.docNum = 7;
        move.docDate = shift.docDate;
        // Sets this driver registry apart by type from the two added earlier, which keep the
        // model's default.
        move.reestrType = DreestrTypes::inmove;
        move.createTimestamp = shift.docDate;
        const qint64 moveRegistry = repo->addDocDreestr(move);
        for (int n = 0; n < 3; ++n) {
            InmoveModel m;
            // The first two movements belong to the shift journal and the third to none, though
            // all three are in the same driver registry; a count by journal gives 2, a count by
            // registry 3.
            m.ireestrLocalId = n < 2 ? std::optional<qint64>(shift.id) : std::nullopt;
            m.dreestrLocalId = moveRegistry;
            m.driverId = 32;
            m.status = DocStatuses::inWork;
            m.docDate = DateTime::fromParts(2026, 9, 17, 8 + n);
            repo->addDocInmove(m);
        }
    }

    // Returns a new bundle on each call, but the sort pointer and the views lead back to this
    // site's data, so separate controllers still share it.
    HarvestJournalLinks tripLinks()
    {
        HarvestJournalLinks l;
        l.session = session.view();
        l.lists = harvest.view();
        l.docs = docs;
        l.settings = settingsStore;
        // The clock is a part of the site, so it is passed without ownership; a normal shared_ptr
        // to it would try to delete it.
        l.clock = test::unowned<const Clock>(clock);
        l.sortColumn = &tripSort;
        return l;
    }
    // Serves both the registry list and the shift journal list. The caller names the model and
    // passes the sort observable, which must be the one meant for that list.
    template <typename Model>
    journal::RegistryListLinks<Model> listLinks(Obs<int> &sort)
    {
        journal::RegistryListLinks<Model> l;
        l.session = session.view();
        l.docs = docs;
        l.zskId = kHarvestGallerySite;
        l.sortColumn = &sort;
        l.personList = &harvest.personList;
        return l;
    }
    DriverRegistryLinks dreestrLinks(Obs<int> &sort)
    {
        DriverRegistryLinks l;
        l.session = session.view();
        l.docs = docs;
        l.sortColumn = &sort;
        return l;
    }
};

// The site is a function static, so the pictures read one database; a change made while showing
// one screen remains for those built after it.
HarvestSite &harvestSite()
{
    static ScreenSite<HarvestSite> site;
    return site.get();
}

// Builds the trip table of one registry, as its journal or, with journalMode false, as the
// verification list. The view works on the controller by reference and on the alert by pointer, so
// both must stay alive as long as it does.
QWidget *harvestTripJournal(const HreestrModel &r, bool journalMode, bool ids = false)
{
    HarvestJournalMode mode{.isJournal = journalMode, .isWarningList = !journalMode};
    auto controller = std::make_shared<DocsHreestrController>(harvestSite().tripLinks(), r, mode);
    // Loads the trips first; the alert below then takes its shift and status from the controller.
    controller->reload();
    auto alert = std::make_shared<AppWshiftAlertController>(harvestSite().serverNow, controller->wshift(), r.whiftDate,
                                                            controller->flow.status);
    auto *view = new DocsHreestrView(*controller, harvestSite().services, harvestSite().lists.view(), alert.get());
    // The empty lambda exists for its captures: the connection owns the controller and the alert.
    // QObject emits destroyed from its own destructor, after the view's parts are gone, so both
    // are released only when nothing uses them. Without it they would die on return from this
    // function.
    QObject::connect(view, &QObject::destroyed, [controller, alert] {});
    // The switch is flipped after the view exists, as a user's tap would be, so the picture also
    // exercises the change from document numbers to ids.
    if (ids)
        controller->onDocNumOrIdSwitchTap(1);
    return view;
}

QWidget *harvestRegistryList()
{
    auto controller = std::make_shared<DocsHreestrListController>(
        harvestSite().listLinks<HreestrModel>(harvestSite().listSort), HreestrListKind::kDefaultSort);
    controller->getData();
    // The callbacks capture this bare pointer; what keeps the controller alive is the destroyed
    // connection further down, so that line must stay as long as the callbacks do.
    auto *c = controller.get();
    auto *view = new HarvestTableView(HarvestTableSetup{.objectName = u"vm.docsHreestrList"_s,
                                                        .columns = [c] { return c->columns(); },
                                                        .controller = &c->tableController(),
                                                        .sortColumn = &c->sortColumnMemory(),
                                                        .showIds = &c->showIds,
                                                        .onSwitch = [c](int v) { c->onDocNumOrIdSwitchTap(v); },
                                                        .onAdd = [c] { return c->onCreateDocumentTap(); }},
                                      harvestSite().services);
    QObject::connect(view, &QObject::destroyed, [controller] {});
    return view;
}

QWidget *harvestShiftList()
{
    // Same arrangement as the registry list, but over shift journals with their own sort memory
    // and default sort.
    auto controller = std::make_shared<DocsIreestrListController>(
        harvestSite().listLinks<IreestrModel>(harvestSite().shiftSort), IreestrListKind::kDefaultSort);
    controller->getData();
    auto *c = controller.get();
    auto *view = new HarvestTableView(HarvestTableSetup{.objectName = u"vm.docsIreestrList"_s,
                                                        .columns = [c] { return c->columns(); },
                                                        .controller = &c->tableController(),
                                                        .sortColumn = &c->sortColumnMemory(),
                                                        .showIds = &c->showIds,
                                                        .onSwitch = [c](int v) { c->onDocNumOrIdSwitchTap(v); },
                                                        .onAdd = [c] { return c->onCreateDocumentTap(); }},
                                      harvestSite().services);
    QObject::connect(view, &QObject::destroyed, [controller] {});
    return view;
}

QWidget *harvestShiftContents()
{
    // The last argument is the current user's userId, the same 1007 that the journal stores as its
    // weightUserId.
    auto controller = std::make_shared<DocsIreestrController>(harvestSite().dreestrLinks(harvestSite().dreestrSort),
                                                              harvestSite().shift, true, 1007);
    controller->getData();
    // Created after the load, from the journal's date and the controller's shift and status; the
    // header below gets only a bare pointer to it, so it is captured beside the controller at the
    // end.
    auto alert = std::make_shared<AppWshiftAlertController>(harvestSite().serverNow, controller->wshift(),
                                                            harvestSite().shift.docDate, controller->flow.status);
    auto *c = controller.get();
    // Differs from the lists above in having a header, no add action and no action column.
    auto *view = new HarvestTableView(HarvestTableSetup{.objectName = u"vm.docsIreestr"_s,
                                                        .columns = [c] { return c->columns(); },
                                                        .controller = &c->tableController,
                                                        .sortColumn = &c->sortColumnMemory(),
                                                        .showIds = &c->showIds,
                                                        .onSwitch = [c](int v) { c->onDocNumOrIdSwitchTap(v); },
                                                        .actionColumn = false},
                                      harvestSite().services, new ShiftJournalHeader(*c, alert.get()));
    QObject::connect(view, &QObject::destroyed, [controller, alert] {});
    return view;
}

QWidget *harvestDreestrList()
{
    // Uses the same sort observable as the shift contents, so sorting one of them affects the
    // other when it is built later.
    auto controller = std::make_shared<DocsDreestrListController>(harvestSite().dreestrLinks(harvestSite().dreestrSort));
    controller->getData();
    auto *c = controller.get();
    // Neither an id switch nor an add action is passed, so this setup leaves those fields at their
    // defaults.
    auto *view = new HarvestTableView(HarvestTableSetup{.objectName = u"vm.docsDreestrList"_s,
                                                        .columns = [c] { return c->columns(); },
                                                        .controller = &c->tableController,
                                                        .sortColumn = &c->sortColumnMemory()},
                                      harvestSite().services);
    QObject::connect(view, &QObject::destroyed, [controller] {});
    return view;
}

// A dialog's content as it stands in its dialog: a title over it in a frame.
QWidget *harvestDialogPicture(const QString &title, QWidget *content)
{
    auto *frame = new QFrame;
    frame->setFrameShape(QFrame::StyledPanel);
    auto *column = new QVBoxLayout(frame);
    auto *label = new QLabel(title);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    column->addWidget(label);
    // The stretch factor gives spare height to the content, so the title stays at its natural
    // height on top.
    column->addWidget(content, 1);
    return frame;
}

QWidget *harvestSp8Choice()
{
    HarvestPrintChoice choice;
    choice.title = u"Печать реестра водителя"_s;
    choice.buttons.push_back({u"ПЕЧАТЬ ВСЕГО"_s, {PrintForm::sp8, {1, 2, 3}, std::nullopt, true}});
    // Cards nest: owner, then truck, then fund, and only the innermost holds a print button. Both
    // trucks receive a copy of this same fund card.
    HarvestPrintCard fund{u"Фонд: Семенной"_s, {}, {{u"Пшеница озимая"_s, {PrintForm::sp8, {1}}}}};
    HarvestPrintCard truck1{u"Транспорт: А120ВС 161 (КАМАЗ, 65115)"_s, {fund}, {}};
    HarvestPrintCard truck2{u"Транспорт: А121ВС 161 (МАЗ, 5440)"_s, {fund}, {}};
    choice.cards.push_back({u"Собственник: ООО «Агрофирма Южная»"_s, {truck1, truck2}, {}});
    // The callback does nothing, so a press on a button in the picture starts no printing; the
    // same holds for the two print choices below.
    return harvestDialogPicture(choice.title, harvestPrintChoiceContent(choice, [](PrintRequest) {}));
}

QWidget *harvestSp9Choice()
{
    HarvestPrintChoice choice;
    choice.title = u"Печать реестра прихода урожая"_s;
    // Each button carries its own request. The two under this owner differ only in the third
    // number, 8 and 9, while the other owner's wheat button has 8 again with a different second
    // and fourth number.
    HarvestPrintCard owner1{u"Собственник: ООО «Агрофирма Южная»"_s, {}, {{u"Пшеница 3 кл."_s, {PrintForm::sp9, {1, 42, 8, 11}}}, {u"Ячмень"_s, {PrintForm::sp9, {1, 42, 9, 11}}}}};
    HarvestPrintCard owner2{u"Собственник: Колхоз «Заря»"_s, {}, {{u"Пшеница 3 кл."_s, {PrintForm::sp9, {1, 43, 8, 12}}}}};
    choice.cards.push_back({u"Подразделение: Северное"_s, {owner1}, {}});
    choice.cards.push_back({u"Подразделение: Южное"_s, {owner2}, {}});
    return harvestDialogPicture(choice.title, harvestPrintChoiceContent(choice, [](PrintRequest) {}));
}

QWidget *harvestSp9m1Choice()
{
    HarvestPrintChoice choice;
    choice.title = u"Печать журнала накладных"_s;
    const PrintRequest whole{PrintForm::sp9m1, {1}};
    // No cards here, only trailing buttons. They share one request because the picture shows
    // captions and the callback ignores what it is given.
    choice.trailing = {{u"Каберне"_s, whole}, {u"Мерло"_s, whole}, {u"ПЕЧАТЬ ВСЕГО"_s, whole}};
    return harvestDialogPicture(choice.title, harvestPrintChoiceContent(choice, [](PrintRequest) {}));
}

QWidget *harvestStatusChoice()
{
    // Lives on the heap because the choice widget refers to it after this function returns. The
    // connection below holds it until the frame is destroyed, and QWidget deletes its children
    // before that signal, so the content goes first.
    auto selected = std::make_shared<Obs<DocStatuses>>(DocStatuses::closed);
    QWidget *w = harvestDialogPicture(u"Изменить статус"_s, harvestStatusChoiceContent(*selected));
    QObject::connect(w, &QObject::destroyed, [selected] {});
    return w;
}

} // namespace

// Each builder is wrapped in a lambda, so the database is not created until the first screen is
// actually built. Names ending in -min repeat a picture at 640x480, to show how the same content
// behaves in a small window.
std::vector<Screen> harvestScreens()
{
    return {
        {u"harvest-trips"_s, QSize(1200, 620), [] { return harvestTripJournal(harvestSite().open, true); }, {}},
        {u"harvest-trips-ids"_s, QSize(1100, 560), [] { return harvestTripJournal(harvestSite().open, true, true); }, {}},
        {u"harvest-trips-min"_s, QSize(640, 480), [] { return harvestTripJournal(harvestSite().open, true); }, {}},
        {u"harvest-trips-closed"_s, QSize(1200, 520), [] { return harvestTripJournal(harvestSite().closed, true); }, {}},
        {u"harvest-trips-closed-min"_s, QSize(640, 480), [] { return harvestTripJournal(harvestSite().closed, true); }, {}},
        {u"harvest-trips-verification"_s, QSize(1000, 420), [] { return harvestTripJournal(harvestSite().open, false); }, {}},
        {u"harvest-registry-list"_s, QSize(1100, 380), [] { return harvestRegistryList(); }, {}},
        {u"harvest-registry-list-min"_s, QSize(640, 480), [] { return harvestRegistryList(); }, {}},
        {u"harvest-shift-list"_s, QSize(1000, 380), [] { return harvestShiftList(); }, {}},
        {u"harvest-shift-list-min"_s, QSize(640, 480), [] { return harvestShiftList(); }, {}},
        {u"harvest-shift-contents"_s, QSize(1100, 420), [] { return harvestShiftContents(); }, {}},
        {u"harvest-shift-contents-min"_s, QSize(640, 480), [] { return harvestShiftContents(); }, {}},
        {u"harvest-dreestr-list"_s, QSize(1000, 380), [] { return harvestDreestrList(); }, {}},
        {u"harvest-dreestr-list-min"_s, QSize(640, 480), [] { return harvestDreestrList(); }, {}},
        {u"harvest-print-sp8"_s, QSize(520, 460), [] { return harvestSp8Choice(); }, {}},
        {u"harvest-print-sp9"_s, QSize(520, 420), [] { return harvestSp9Choice(); }, {}},
        {u"harvest-print-sp9m1"_s, QSize(480, 300), [] { return harvestSp9m1Choice(); }, {}},
        {u"harvest-status-choice"_s, QSize(420, 200), [] { return harvestStatusChoice(); }, {}},
    };
}

} // namespace vm::screens
