// Pictures of the shipment page: loading, a loading error, a new shipment,
// a receiving copy, a frozen receiving copy, a shipment waiting for its
// certificate, one with its certificate issued, and a closed shipment under
// the administrator's correction; over a database file of their own.

#include "domain/store/store_tasks.h"
#include "domain/store/weighing/weighing_store.h"
#include "page_site.h"
#include "screens.h"
#include "ui/page/docs_concrete_outcome/outcome_page.h"
#include "ui/page/docs_concrete_outcome/outcome_page_controller.h"
#include "ui/widget/app_ed_form/app_store_controller.h"
#include "unowned.h"
#include "utils/http_error.h"

#include <QTest>

namespace vm::screens {

namespace {

using namespace Qt::StringLiterals;
using S = DocStatuses;

// A site with one shipment order, its reference data and a few shipments.
struct OutcomeSite : PageSite {
    // Taken once at the end of the constructor, so the shipment pages share one navigator, unlike
    // the receipt pages, which ask for a new one each time. The site's own list of navigators owns
    // it; this is only a pointer to it.
    Navigator *shipmentNavigator = nullptr;
    // Local id of the one shipment order. It is written into every shipment as taskLocalId and
    // passed to a page as parentReestrDocId, so it must be set before shipment() is called.
    qint64 order = 0;
    // The last server id given out. nextServerId() adds one before it returns, so the first
    // document of a new site gets 9001.
    qint64 lastServerId = 9000;

    // The base class has opened the database and read the settings before this body runs, so the
    // configure function is the only place where a setting can still reach them in time. The body
    // then seeds the numbering, the session lists, the order, the services and the navigator, in
    // that order. The ids below are tied to each other and to shipment(), so change them together.
    OutcomeSite()
        : PageSite({.configure =
                        [](test::MemorySettingsRepository &config) {
                            config.m_global.zskId = 3;
                            config.m_docs.isOutcomeMercury = true;
                        },
                    .loadSettings = true})
    {
        collections::DocModel kind;
        kind.id = 1;
        kind.doctype = 13;
        kind.docpref = u"ОТ"_s;
        kind.unitName = numbering_kind::outcome();
        repo->addDocs({kind});
        // The free numbers begin at 120, above the 117 that shipment() writes by hand, so a number
        // taken from this reserve does not repeat that of a ready-made shipment.
        repo->addDocnumReserve({.doctype = 13, .docpref = u"ОТ"_s, .min = 120, .max = 999});
        // Comes after the kind and its reserve are in the database, because the store has to read
        // both of them.
        sys->reload();

        PersonModel weigher{.id = 1, .name = u"Иванова Мария"_s, .userId = 1001, .signAdmin = true, .signDocs = true};
        session->currentUser.set(weigher);
        WeightZoneModel wp;
        wp.id = 12;
        // The same id as zskId in the settings above. It makes this site the sender of shipment(),
        // which goes from 3 to 4, and the receiver of incomingCopy(), which goes from 4 to 3.
        wp.zskId = 3;
        wp.dicmountId = 1;
        wp.jurpersonCode = u"ЮГ"_s;
        session->currentWp.set(wp);
        session->wpList.assign({wp});
        session->dicmountList.assign({DicmountModel{.id = 1, .dmcode = u"кг"_s}});
        session->transportList.assign({TechModel{.id = 11, .regnumb = u"А123ВС 161"_s, .techModelName = u"6520"_s,
                                                 .prodName = u"КАМАЗ"_s, .axesCount = 3}});
        session->trailerList.assign({TechModel{.id = 21, .regnumb = u"РК 7731 61"_s, .axesCount = 2}});
        session->agnList.assign({AgnlistModel{.id = 5, .agnName = u"ООО «Нива»"_s}});
        session->driverList.assign({DriverModel{.id = 31, .driverfio = u"Петров Пётр Петрович"_s,
                                                .drvTabnumb = u"0412"_s, .agnId = 5}});
        session->materialList.assign({MaterialModel{.id = 41, .matname = u"ГП Мука пшеничная в/с"_s}});
        session->fondList.assign(
            {FondModel{.id = 51, .fndName = u"Собственный"_s, .type = FondTypes::fromIndex(1)}});
        session->zskList.assign({ZskModel{.id = 3, .name = u"ЗСК Южный"_s, .agnId = 5},
                                 ZskModel{.id = 4, .name = u"ЗСК Северный"_s, .agnId = 5}});
        // Store 84 is the only one with cellControl, and the cell picture finds it by that flag,
        // not by its id. Store 81 is the usual source in shipment(), and 83 is used by the
        // production picture.
        session->storeList.assign({StoreModel{.id = 81, .stNum = u"Склад №1"_s},
                                   StoreModel{.id = 83, .stNum = u"Цех подработки"_s, .type = 757},
                                   StoreModel{.id = 84, .stNum = u"Силос 1"_s, .cellControl = true}});
        // Both cells belong to store 84 through parentId. The cell picture needs at least two of
        // them, because it picks the one at index 1.
        session->storeplaceList.assign({StoreplaceModel{.id = 841, .parentId = 84, .num = 1, .description = u"Ячейка 1"_s},
                                        StoreplaceModel{.id = 842, .parentId = 84, .num = 2, .description = u"Ячейка 2"_s}});
        ProdOrderModel production;
        production.id = 7;
        production.orderNum = 2417;
        production.agnId = 5;
        production.fondId = 51;
        production.orderStatus = 1;
        session->prodOrderList.assign({production});
        // The two rows differ only in their id and department, so a picture shows which one was
        // chosen: the production picture takes row 2, department 14.
        session->personalStorageFaceaccList.assign(
            {PersonalStorageFaceaccModel{.id = 1, .zskId = 3, .agnId = 5, .deptId = 12, .deptCode = u"Отдел 12"_s,
                                         .fondId = 51, .materialId = 41},
             PersonalStorageFaceaccModel{.id = 2, .zskId = 3, .agnId = 5, .deptId = 14, .deptCode = u"Отдел 14"_s,
                                         .fondId = 51, .materialId = 41}});
        session->storeoperList.assign({StoreoperModel{.id = 9688, .opername = u"Перемещение между ЗСК"_s},
                                       StoreoperModel{.id = 57583, .opername = u"Приход"_s, .signInc = true}});
        // Each point belongs to one end of the route: 92 to the sending site 3 and 91 to the
        // receiving site 4, as the order and shipment() use them.
        session->cargoPointList.assign({CargoPointModel{.id = 91, .name = u"Северный, ворота 2"_s, .agnId = 5, .zskId = 4},
                                        CargoPointModel{.id = 92, .name = u"Южный, весовая"_s, .agnId = 5, .zskId = 3}});
        session->faceaccList.assign({FaceaccModel{.id = 61, .agentId = 5, .facNum = 1207}});

        // The order repeats the material, fund, agents, route, points and account that shipment()
        // fills in, so a shipment agrees with the order it belongs to. A change to one of these
        // values is needed in both places.
        OutcomeTaskModel task;
        task.docDate = clock.now();
        task.materialId = 41;
        task.partyFondId = 51;
        task.partyAgnId = 5;
        task.zskFromId = 3;
        task.agnToId = 5;
        task.zskToId = 4;
        task.cargoPointFromId = 92;
        task.cargoPointToId = 91;
        task.faceaccId = 61;
        order = repo->addDocOutcomeTask(task);

        // The services are filled before the navigator is made over them.
        putPageSeams({.numbering = true, .weighing = true});
        shipmentNavigator = &navigator();
    }

    // Builds a shipment in memory only; addShipment() stores it. It has no server id, parent or
    // error, so a picture that needs one sets it on the returned copy before storing it.
    OutcomeModel shipment(DocStatuses status) const
    {
        OutcomeModel m;
        m.status = status;
        m.barcode = u"5b1f0c2e-7a44-4f0b-9d1e-2f61c1a0b9aa"_s;
        m.docType = 13;
        m.docPref = u"ОТ"_s;
        m.docNum = 117;
        m.dicmountId = 1;
        m.docDate = clock.now();
        m.ttnNumber = u"ЮГ-ОТ-117"_s;
        m.zskFromId = 3;
        m.zskToId = 4;
        m.materialId = 41;
        m.transportId = 11;
        m.trailerId = 21;
        m.driverId = 31;
        m.agnToId = 5;
        m.stFromId = 81;
        m.stoperId = 9688;
        m.partyFondId = 51;
        m.partyAgnId = 5;
        m.faceaccId = 61;
        m.cargoPointFromId = 92;
        m.cargoPointToId = 91;
        m.brutto = 38420;
        m.bruttoInputType = InputType::automatic;
        m.tara = 14860;
        m.taraInputType = InputType::automatic;
        // Net is gross less tare: 38420 - 14860 = 23560. A picture that changes the gross must
        // change this too, since nothing here works it out.
        m.netto = 23560;
        m.bruttoDate = clock.now();
        // The empty truck was weighed half an hour before the loaded one: 10:00 against 10:30 on
        // the site's default clock.
        m.taraDate = clock.now().addSeconds(-1800);
        m.taskLocalId = order;
        return m;
    }
};

OutcomeSite &outcomeSite()
{
    // A static inside the function, so nothing is built until a picture first asks for the site.
    // outcomeScreens() can therefore list its pictures without opening a database.
    static ScreenSite<OutcomeSite> site;
    return site.get();
}

// Opens the page on documents that are already stored, so callers add their rows first. With load
// false the controller is never started, which gives the loading picture, and the after function
// is not called either.
QWidget *outcomePage(DocOutcomePageOpt opt, bool load = true,
                     std::function<void(DocsConcreteOutcomePageController &)> after = {})
{
    auto &s = outcomeSite();
    // Only the send-failure pictures show a send that could not sign in.
    s.session->docsSendSignInFailure.set(nullptr);
    OutcomePageLinks links{*s.session, *s.docs, *s.sys, nullptr, *s.settingsStore, PageSeams::of(s.services),
                           *s.shipmentNavigator, [] {}, {}};
    // The page takes the controller by reference and does not own it, so it is held in a shared
    // pointer that the connection below keeps alive.
    auto controller = std::make_shared<DocsConcreteOutcomePageController>(std::move(links), opt);
    auto *page = new DocsConcreteOutcomePage(*controller, s.services, [] {});
    // The captured pointer keeps the controller alive as long as the page. QObject sends destroyed
    // from its base destructor, when the page's own members are already gone, so the controller is
    // closed only after the page has stopped using it.
    QObject::connect(page, &QObject::destroyed, [controller] { controller->close(); });
    if (load) {
        controller->start();
        // Runs the event loop until loading ends, for two seconds at most. A timeout only prints a
        // warning: the after function still runs and the page is still returned, so a picture may
        // then show an unfinished page.
        if (!QTest::qWaitFor([&] { return !controller->isLoading.value(); }, 2000))
            qWarning("the shipment page did not load");
        if (after)
            after(*controller);
    }
    return page;
}

// The server ids of a picture's documents, counted from one number in every picture.
qint64 nextServerId()
{
    return ++outcomeSite().lastServerId;
}

// Stores the shipment and returns its local id, which is what currentDocId expects. Without a
// certificate no certificate row is written; a default-made one still adds a row, which the
// waiting picture relies on.
qint64 addShipment(OutcomeModel m, std::optional<FgisMercuryModel> certificate = std::nullopt)
{
    auto &s = outcomeSite();
    const qint64 id = s.repo->addDocOutcome(m);
    if (certificate) {
        // The link can be set only now, because the shipment has no id until it is stored. The
        // certificate was passed by value, so the caller's own object stays as it was.
        certificate->outcomeId = id;
        s.repo->addDocFgisMercury(*certificate);
    }
    return id;
}

OutcomeModel incomingCopy(qint64 parentServerId)
{
    OutcomeModel m = outcomeSite().shipment(S::inWork);
    // The parent is named by its server id, not its local one. Callers must therefore give the
    // sender a server id before they make the copy, as they read it through the optional.
    m.parentId = parentServerId;
    m.zskFromId = 4;
    m.zskToId = 3;
    m.barcode = u"0c9d8e7f-1111-4222-8333-944455556666"_s;
    return m;
}

// Stores a sender's shipment and a second one linked to it as its overload, then opens the
// receiving copy of the first. With whole true the overload has its receiving copy as well; with
// whole false that copy is left out, which gives the frozen picture.
QWidget *incomingShipmentPage(bool whole)
{
    auto &s = outcomeSite();
    OutcomeModel sender = s.shipment(S::closed);
    sender.serverId = nextServerId();
    sender.zskFromId = 4;
    sender.zskToId = 3;
    const qint64 senderId = addShipment(sender);
    OutcomeModel senderOverload = s.shipment(S::closed);
    senderOverload.serverId = nextServerId();
    // The overload points to the first shipment by local id, so that one has to be stored before
    // it. The receiving copies point to both by server id instead.
    senderOverload.overloadLocalId = senderId;
    senderOverload.brutto = 26000;
    // The tare stays at 14860 from shipment(), so the net is 26000 - 14860 = 11140.
    senderOverload.netto = 11140;
    addShipment(senderOverload);
    if (whole)
        addShipment(incomingCopy(*senderOverload.serverId));
    return outcomePage({.currentDocId = addShipment(incomingCopy(*sender.serverId))});
}

// A closed receiving copy whose sender's certificate is issued or repaid.
QWidget *receivedWithCertificate(FgisMercVsdStatuses vsd)
{
    auto &s = outcomeSite();
    OutcomeModel sender = s.shipment(S::closed);
    sender.serverId = nextServerId();
    sender.zskFromId = 4;
    sender.zskToId = 3;
    FgisMercuryModel certificate;
    certificate.vsdUuid = u"7d2e4b10-93c5-4e8a-b1f0-2c6d8e9a0b1c"_s;
    certificate.vsdStatus = vsd;
    certificate.regionalizationStatus = FgisMercRStatuses::fromIndex(1);
    // The certificate is stored with the sender's shipment. The receiving copy has no certificate
    // row of its own and is tied to the sender only by parentId.
    addShipment(sender, certificate);
    OutcomeModel copy = incomingCopy(*sender.serverId);
    copy.status = S::closed;
    // The closed copy has a server id of its own, one above the sender's: 9001 and 9002 on a new
    // site.
    copy.serverId = nextServerId();
    return outcomePage({.currentDocId = addShipment(copy)});
}

// A shipment closed while the central server did not answer: the close's
// send could not sign in (its answer timed out).
QWidget *closedWhileTheServerHangs()
{
    auto &s = outcomeSite();
    QWidget *page = outcomePage({.currentDocId = addShipment(s.shipment(S::closed)), .parentReestrDocId = s.order});
    // Set after the page is made, because outcomePage() clears this value on entry. In the other
    // order the failure would be wiped before the picture is taken.
    s.session->docsSendSignInFailure.set(
        std::make_exception_ptr(HttpException(HttpError(HttpErrorKind::ReceiveTimeout))));
    return page;
}

} // namespace

// Each entry gives a name, a window size and a function that makes the page; its documents are
// stored when that function runs, not when the list is built. The last field stays empty here, as
// pictures that need a further step pass it to outcomePage() instead.
std::vector<Screen> outcomeScreens()
{
    const QSize page(1280, 720);
    return {
        {u"outcome-loading"_s, page, [] { return outcomePage({.parentReestrDocId = outcomeSite().order}, false); }, {}},
        {u"outcome-load-error"_s, page, [] { return outcomePage({.currentDocId = 4040}); }, {}},
        {u"outcome-draft"_s, page, [] { return outcomePage({.parentReestrDocId = outcomeSite().order}); }, {}},
        {u"outcome-store-cell"_s, page,
         [] {
             // A new shipment from a silo that keeps its grain in cells, its cell chosen.
             return outcomePage({.parentReestrDocId = outcomeSite().order}, true,
                                [](DocsConcreteOutcomePageController &c) {
                                    AppStoreController &stores = c.storeController();
                                    // Selects the store through the controller, as a user's choice
                                    // would be, and goes by the flag, so only store 84 matches.
                                    for (const StoreModel &store : stores.storeList()) {
                                        if (store.cellControl)
                                            stores.onStoreSelected(store);
                                    }
                                    // The cells belong to the chosen store, so this comes after
                                    // the selection. The size check keeps index 1 within the list;
                                    // with fewer cells the picture is taken with no cell chosen.
                                    if (stores.cellList.size() > 1)
                                        stores.onCellSelected(stores.cellList.value()[1]);
                                });
         },
         {}},
        {u"outcome-incoming"_s, page, [] { return incomingShipmentPage(true); }, {}},
        {u"outcome-frozen"_s, page, [] { return incomingShipmentPage(false); }, {}},
        {u"outcome-waiting-certificate"_s, page,
         [] {
             auto &s = outcomeSite();
             // Left with its default values on purpose: the row exists but has no certificate id
             // yet, which is what a shipment still waiting looks like.
             FgisMercuryModel waiting;
             return outcomePage({.currentDocId = addShipment(s.shipment(S::receivingVSD), waiting),
                                 .parentReestrDocId = s.order});
         },
         {}},
        {u"outcome-certificate-issued"_s, page,
         [] {
             auto &s = outcomeSite();
             FgisMercuryModel issued;
             issued.vsdUuid = u"3f1c2a9e-5d6b-4c70-8e21-7a9b0c1d2e3f"_s;
             issued.vsdStatus = FgisMercVsdStatuses::accepted;
             OutcomeModel m = s.shipment(S::closed);
             m.serverId = nextServerId();
             return outcomePage({.currentDocId = addShipment(m, issued), .parentReestrDocId = s.order});
         },
         {}},
        {u"outcome-admin-edit"_s, page,
         [] {
             auto &s = outcomeSite();
             OutcomeModel m = s.shipment(S::closed);
             m.serverId = nextServerId();
             return outcomePage({.currentDocId = addShipment(m), .parentReestrDocId = s.order}, true,
                                [](DocsConcreteOutcomePageController &c) { runDetached(c.onAdminEdit()); });
         },
         {}},
        {u"outcome-repair-lines"_s, page,
         [] {
             // Gives one shipment three separate errors: on the document itself, on its deletion
             // and on its posting. All three must be stored before the page opens, because it is
             // the last step.
             auto &s = outcomeSite();
             OutcomeModel m = s.shipment(S::closed);
             m.serverId = nextServerId();
             m.error = u"Склад отправитель закрыт для отгрузки"_s;
             const qint64 id = addShipment(m);
             s.repo->removeDocOutcomeList(QList<qint64>{id});
             // The deletion record is looked up by the document's local id once the removal above
             // has been asked for. If there is none, the picture simply lacks that error.
             if (auto deletion = s.repo->getModDocDeleteFromDoc(id, IDocumentType::outcome)) {
                 deletion->error = u"Документ включён в реестр отгрузки"_s;
                 s.repo->updateModDocDelete(*deletion);
             }
             ModIntroduceModel posting;
             posting.docType = IDocumentType::outcome;
             posting.docLocalId = id;
             posting.introduceDirection = true;
             posting.error = u"Нет остатка на складе"_s;
             s.repo->addModIntroduce(posting);
             return outcomePage({.currentDocId = id, .parentReestrDocId = s.order});
         },
         {}},
        {u"outcome-production"_s, page,
         [] {
             // A receiving copy sent to production instead of a plain store. The four values set
             // on it below must match rows seeded in the constructor: store 83, operation 57583,
             // production order 7 and storage account 2.
             auto &s = outcomeSite();
             OutcomeModel sender = s.shipment(S::closed);
             sender.serverId = nextServerId();
             sender.zskFromId = 4;
             sender.zskToId = 3;
             addShipment(sender);
             OutcomeModel copy = incomingCopy(*sender.serverId);
             copy.stFromId = 83;
             copy.stoperId = 57583;
             copy.prodOrderId = 7;
             copy.personalStorageFaceaccId = 2;
             return outcomePage({.currentDocId = addShipment(copy)});
         },
         {}},
        {u"outcome-send-failure"_s, page, [] { return closedWhileTheServerHangs(); }, {}},
        {u"outcome-send-failure-min-size"_s, QSize(640, 480), [] { return closedWhileTheServerHangs(); }, {}},
        {u"outcome-repayment"_s, page, [] { return receivedWithCertificate(FgisMercVsdStatuses::accepted); }, {}},
        {u"outcome-repaid"_s, page, [] { return receivedWithCertificate(FgisMercVsdStatuses::completed); }, {}},
        {u"outcome-repaid-min-size"_s, QSize(640, 480),
         [] { return receivedWithCertificate(FgisMercVsdStatuses::accepted); }, {}},
        {u"outcome-min-size"_s, QSize(640, 480),
         [] { return outcomePage({.parentReestrDocId = outcomeSite().order}); }, {}},
    };
}

} // namespace vm::screens
