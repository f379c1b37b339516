// Pictures of the internal movement page with boxes (the work point keeps
// lots): new, draft, in work with its box card, closed for an administrator
// (identity, box edit, the driver registry repair), its boxes edited,
// administrator editing, read-only, and in work at the smallest window; a
// draft whose receiving store operation the reference lacks.

#include "domain/store/weighing/weighing_store.h"
#include "domain/store/wp_docs_inmove_store.h"
#include "page_site.h"
#include "screens.h"
#include "ui/page/docs_concrete_inmove/inmove_page.h"
#include "ui/page/docs_concrete_inmove/inmove_page_controller.h"
#include "unowned.h"

#include <QScrollArea>

namespace vm::screens {

namespace {

using namespace Qt::StringLiterals;

// The reference data the movement pictures draw on. The constructor fills the session's lists and
// the repository, and stored() then builds documents that name those records by number: transport
// 11, driver 31, stores 81 and 82, operations 2420 and 2421, material 91, lot 1. An id changed in
// one place has to change in the other.
struct MovementSite : PageSite {
    std::shared_ptr<WpDocsInmoveStore> journal;
    // Stays -1 until the constructor gets the journal's id from seatWeigher. Documents carry it as
    // ireestrLocalId and the page receives it as parentId, so both point to the same journal.
    qint64 shiftJournal = -1;
    // Moves on by one for each closed document, so that no two share a server id: the first gets
    // 40517, the next 40518.
    qint64 nextServerId = 0;

    MovementSite()
        : PageSite({.configure = [](test::MemorySettingsRepository &config) { config.m_global.zskId = 3; },
                    .loadSettings = true})
    {
        journal = std::make_shared<WpDocsInmoveStore>(repo, session, sys, settingsStore);
        using namespace std::chrono;
        // The two shifts cover the whole day; the second runs past midnight, so its timefrom (20)
        // is greater than its timeto (8). Documents name shift 1 whatever the clock says.
        session->workShiftList.assign({WorkShiftModel{.id = 1, .shiftNumb = 1, .timefrom = hours(8), .timeto = hours(20)},
                                       WorkShiftModel{.id = 2, .shiftNumb = 2, .timefrom = hours(20), .timeto = hours(8)}});
        session->transportList.assign(
            {TechModel{.id = 11, .regnumb = u"А123ВС 161"_s, .techModelName = u"6520"_s, .prodName = u"КАМАЗ"_s}});
        session->driverList.assign({DriverModel{.id = 31, .driverfio = u"Петров Пётр Петрович"_s, .drvTabnumb = u"0412"_s}});
        session->agnList.assign({AgnlistModel{.id = 5, .agnName = u"ООО «Нива»"_s}});
        session->fondList.assign({FondModel{.id = 6, .fndName = u"Продовольственный"_s}});
        session->storeoperList.assign({StoreoperModel{.id = 2420, .opername = u"Внутреннее перемещение (расход)"_s},
                                       StoreoperModel{.id = 2421, .opername = u"Внутреннее перемещение (приход)"_s,
                                                      .signInc = true}});
        session->storeList.assign({StoreModel{.id = 81, .stNum = u"Склад №1"_s}, StoreModel{.id = 82, .stNum = u"Склад №2"_s}});
        session->materialList.assign({MaterialModel{.id = 91, .matname = u"Пшеница 3 класса"_s, .cropId = 5}});
        // The lot ties three lists together: its material is 91 from the list above, and its field
        // 7 finds the number П-7 in the harvest plan below. Its date is counted back 20 days from
        // the site's clock, not fixed.
        HarvLotModel lot;
        lot.id = 1;
        lot.materialId = 91;
        lot.number = 12;
        lot.fieldId = 7;
        lot.harvDate = clock.now().addSeconds(-20 * 86400);
        lot.description = u"Семенной участок"_s;
        session->harvLotList.assign({lot});
        session->harvPlanList.assign({HarvPlanModel{.fieldId = 7, .fieldNum = u"П-7"_s}});
        const std::vector<PackageTypeModel> types{
            PackageTypeModel{.id = 2, .shortName = u"Ящик 40"_s, .height = 30, .width = 40, .length = 60, .weight = 42}};
        // Package types and boxes go both to the repository and to the session's list, so that the
        // stored rows and the list in memory agree.
        repo->addPackageTypes(QList<PackageTypeModel>(types.begin(), types.end()));
        session->packageTypeList.assign(types);
        std::vector<BoxModel> boxes;
        // Boxes 80001 to 80004 with net weights 510.5, 511.5, 512.5 and 513.5. stored() repeats
        // the same numbers and weights by formula, so the two loops must stay in step.
        for (int i = 0; i < 4; ++i)
            boxes.push_back(BoxModel{.id = i + 1, .zskId = 3, .number = 80001 + i, .typeId = 2, .weight = 510.5 + i,
                                     .bruttoDate = clock.now().addSeconds(-3 * 86400), .storageId = 81, .materialId = 91,
                                     .harvLotId = 1, .agnId = 5, .fondId = 6});
        repo->addBoxes(QList<BoxModel>(boxes.begin(), boxes.end()));
        session->boxList.assign(boxes);
        shiftJournal = seatWeigher({.kindId = 3, .doctype = 79, .prefix = u"В"_s, .unitName = numbering_kind::inmove(), .min = 300},
                                   true);
        putPageSeams({.weighing = true});
    }

    // Adds a new document with its first boxes to the repository and returns it with the id it got
    // there. Each call adds another one. The count should not exceed 4, or the rows would name
    // boxes the constructor did not create.
    InmoveModel stored(DocStatuses status, int boxes)
    {
        InmoveModel d;
        d.id = -1;
        d.status = status;
        // Only a closed document has a server id; a draft or one in work is left without.
        d.serverId = status == DocStatuses::closed ? std::optional<qint64>(40517 + nextServerId++) : std::nullopt;
        d.docNum = 316;
        d.docDate = clock.now();
        d.transportId = 11;
        d.driverId = 31;
        d.stFromId = 81;
        d.stToId = 82;
        d.stoperFromId = 2420;
        d.stoperToId = 2421;
        d.materialId = 91;
        d.harvLotId = 1;
        d.partyAgnId = 5;
        d.partyFondId = 6;
        d.dicmountId = 1;
        d.wshiftId = 1;
        d.userId = 1001;
        d.ireestrLocalId = shiftJournal;
        d.switchToBox = true;
        // The weights follow from the boxes. For 3 boxes the net is 510.5 + 511.5 + 512.5 =
        // 1534.5, the tare 3 * 42 = 126 and the gross 1660.5. The 42 is the weight of package type
        // 2. With no boxes all three are zero.
        double net = 0;
        for (int i = 0; i < boxes; ++i)
            net += 510.5 + i;
        d.netto = net;
        d.tara = 42.0 * boxes;
        d.brutto = net + 42.0 * boxes;
        d.bruttoDate = clock.now();
        d.taraDate = clock.now();
        // The document goes in before its boxes, because each box row needs this id as its parent.
        d.id = repo->addDocInmove(d);
        for (int i = 0; i < boxes; ++i) {
            InmoveBoxModel b;
            b.id = -1;
            b.status = DocStatuses::closed;
            b.parentLocalId = d.id;
            b.boxNumber = 80001 + i;
            repo->addDocInmoveBox(b);
        }
        return d;
    }
};

// The holder is made on the first call and kept after it, so no database is set up until a picture
// needs one.
MovementSite &movementSite()
{
    static ScreenSite<MovementSite> site;
    return site.get();
}

// closed, boxEdit and adminEdit begin with the same kind of stored document, closed with two
// boxes; they differ only in what is called on the controller afterwards.
enum class MovementState { fresh, draft, inWork, closed, boxEdit, adminEdit, readOnly, operationMissing };

QWidget *movementBoxesPage(MovementState state)
{
    auto &s = movementSite();
    Navigator &navigator = s.navigator();
    QVariantMap args;
    args.insert(u"parentId"_s, s.shiftJournal);
    // Stores a document and hands it to the page as an argument. The fresh state skips this, so
    // its page gets only the parent journal.
    const auto open = [&args, &s](DocStatuses status, int boxes) {
        args.insert(u"inmoveDoc"_s, QVariant::fromValue(s.stored(status, boxes)));
    };
    switch (state) {
    case MovementState::fresh: break;
    case MovementState::draft: open(DocStatuses::draft, 0); break;
    case MovementState::inWork: open(DocStatuses::inWork, 3); break;
    case MovementState::closed:
    case MovementState::boxEdit:
    case MovementState::adminEdit: open(DocStatuses::closed, 2); break;
    // The document is stored with a valid operation, read back, changed to 2499 and saved again,
    // so the row in the repository and the page's argument both name an operation absent from
    // storeoperList.
    case MovementState::operationMissing: {
        // A receiving operation the reference no longer lists.
        InmoveModel d = *s.repo->getDocInmove(s.stored(DocStatuses::draft, 0).id);
        d.stoperToId = 2499;
        s.repo->updateDocInmoveList({d});
        args.insert(u"inmoveDoc"_s, QVariant::fromValue(d));
        break;
    }
    // The document itself is in work; the read-only state comes from the arguments alone.
    case MovementState::readOnly:
        open(DocStatuses::inWork, 2);
        args.insert(u"readonly"_s, true);
        args.insert(u"fromChLog"_s, true);
        break;
    }
    MovePageLinks links{*s.session, *s.docs, *s.sys, *s.journal, *s.settingsStore, nullptr, PageSeams::of(s.services),
                        navigator, [&s] {
                            IntroduceLinks l;
                            l.docs = s.docs;
                            l.currentUser = &s.session->currentUser;
                            l.clock = test::unowned<const Clock>(s.clock);
                            return l;
                        }};
    auto controller = std::make_shared<DocsConcreteInmovePageController>(links, RouteArgs(args));
    // The controller is started and settled before the calls below, which put it into the state of
    // the picture.
    controller->start();
    test::settle();
    // The coroutine starts at once and its task is dropped, so it may go on after this statement.
    // The controller is therefore a parameter, copied into the coroutine's frame: a capture would
    // live in the lambda, which is gone by then.
    if (state == MovementState::boxEdit)
        [](DocsConcreteInmovePageController *c) -> QCoro::Task<> { co_await c->onBoxEdit(); }(controller.get());
    if (state == MovementState::adminEdit)
        [](DocsConcreteInmovePageController *c) -> QCoro::Task<> { co_await c->onAdminEditTap(); }(controller.get());
    if (state == MovementState::inWork)
        controller->onBoxBarcodeNumberChanged(u"99999"_s);   // a number the stock does not know
    auto *page = new DocsConcreteInmovePage(*controller, s.services, [] {});
    // The page holds the controller by reference. This connection owns a share of it, so it
    // outlives the page's own destructor and is closed only afterwards.
    QObject::connect(page, &QObject::destroyed, [controller] { controller->close(); });
    return page;
}

// Scrolls the page to the two store operations (below the fold of a small window).
void showStoreOperations(QWidget *window)
{
    QWidget *from = window->findChild<QWidget *>(u"vm.inmoveStoperFrom"_s);
    QWidget *to = window->findChild<QWidget *>(u"vm.inmoveStoperTo"_s);
    // Climbs from the sending operation to the nearest scroll area around it. If that field is not
    // found, the loop does not start and the page stays unscrolled.
    for (QWidget *w = from ? from->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(w)) {
            // The order matters: the second call has the last word, so where both fields do not
            // fit, the sending one stays in view, with 40 pixels of margin above and below.
            area->ensureWidgetVisible(to, 0, 0);
            area->ensureWidgetVisible(from, 0, 40);
            break;
        }
    }
    test::settle();
}

} // namespace

// The pages are built inside lambdas, so making this list opens nothing. Only the last entry has a
// step to run on the built window.
std::vector<Screen> movementScreens()
{
    const QSize page(1366, 768);
    return {
        {u"inmove-new"_s, page, [] { return movementBoxesPage(MovementState::fresh); }, {}},
        {u"inmove-draft"_s, page, [] { return movementBoxesPage(MovementState::draft); }, {}},
        {u"inmove-in-work"_s, page, [] { return movementBoxesPage(MovementState::inWork); }, {}},
        {u"inmove-closed"_s, page, [] { return movementBoxesPage(MovementState::closed); }, {}},
        {u"inmove-box-edit"_s, page, [] { return movementBoxesPage(MovementState::boxEdit); }, {}},
        {u"inmove-admin-edit"_s, page, [] { return movementBoxesPage(MovementState::adminEdit); }, {}},
        {u"inmove-read-only"_s, page, [] { return movementBoxesPage(MovementState::readOnly); }, {}},
        {u"inmove-min-size"_s, QSize(640, 480), [] { return movementBoxesPage(MovementState::inWork); }, {}},
        {u"inmove-store-operation-missing"_s, page, [] { return movementBoxesPage(MovementState::operationMissing); }, {}},
        {u"inmove-store-operations-min-size"_s, QSize(640, 480),
         [] { return movementBoxesPage(MovementState::operationMissing); }, &showStoreOperations},
    };
}

} // namespace vm::screens
