/*
 * Gives each shipment page test a signed-in session with known reference lists, user, weighing
 * place and number reserve, and opens page controllers over it. SetUp stores the numbering
 * records, fills the lists and puts the stores and recording doubles into services; open() takes
 * its page seams from that container, so a test that swaps a double does it before opening a page.
 * Documents come from task() and shipment(), and the effects are read back from the repository,
 * sends, certificateRequests, dialogs and print. Tests with a view call useViews() first and undo
 * it at the end, because the timer factory and the default locale are process-wide.
 */
#pragma once
// The shipment page's test fixture: its controller and view over real stores
// on a temporary database file, the stand-in central server and fake time.

#include "full_disk.h"
#include "page_doubles.h"
#include "status_close_check.h"
#include "ui/widget/app_docs_status_panel.h"
#include "stores/stores_test_support.h"
#include "ui/page/doc_core/doc_gone.h"
#include "ui/page/docs_concrete_outcome/outcome_page.h"
#include "ui/page/docs_concrete_outcome/outcome_page_controller.h"
#include "ui/page/logging/doc_change_log/doc_change_log_page_controller.h"
#include "ui/router/routes.h"
#include "ui/ui_test_support.h"
#include "ui/widget/app_ed_form/app_store_form.h"
#include "ui/widget/app_introduce_controller.h"
#include "ui/widget/app_introduce_form.h"
#include "ui/widget/app_weighing_form.h"
#include "domain/store/weighing/weighing_store.h"
#include "log_capture.h"
#include "quiet_scale.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_dropdown.h"
#include "vorn_widgets/widgets/app_text_field.h"
#include <QLabel>
#include <QLineEdit>
#include "domain/enums/i_document_type.h"
#include "domain/store/store_error.h"
#include "domain/store/store_tasks.h"
#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_store/wp_docs_loader.h"
#include "domain/store/wp_store/wp_docs_sender.h"
#include "domain/store/wp_sys_store.h"
#include "utils/services.h"
#include "utils/zone/unhandled_error.h"

using namespace Qt::StringLiterals;

namespace vm::test {
namespace {

using S = DocStatuses;
// Shared by the document kind, the number reserve and shipment(), so that all three name one kind
// and a new page draws its number from the reserve set up below.
constexpr qint64 kShipmentKind = 13;
constexpr qint64 kSite = 3;   // this site (the settings' zskId)

// Whether the status buttons' tooltips name a check that fails.
bool tooltipsName(const StatusTooltips &rows, const QString &check)
{
    for (const StatusButtonTooltip &row : rows) {
        for (const auto &part : row.row) {
            // Compares a whole part for equality, so callers pass the text exactly as the tooltip
            // holds it, including the trailing blank of "Складская ячейка ".
            if (part.text == check)
                return true;
        }
    }
    return false;
}

// Pages borrow from this object: open() hands them references to the stores and the navigator and
// callbacks that capture this, so a page must not outlive the fixture.
class OutcomePageTest : public SignedInStoresTest {
protected:
    void SetUp() override
    {
        SignedInStoresTest::SetUp();
        settings.m_docs.baseDocChangeLogging = false;
        // A change in settings.m_docs is followed by this reload, which carries it into the
        // settings store; setDocs() does the same.
        runVoid(settingsStore->realoadSettings({.all = true}));
        collections::DocModel kind;
        kind.id = 1;
        kind.doctype = kShipmentKind;
        kind.docpref = u"ОТ"_s;
        kind.unitName = numbering_kind::outcome();
        repo->addDocs({kind});
        // The reserve starts at 15: the first new shipment shows number 15 and waybill A1-ОТ-15,
        // and once it is stored the next number is 16. It is in the repository before
        // sys->reload() runs.
        repo->addDocnumReserve({.doctype = kShipmentKind, .docpref = u"ОТ"_s, .min = 15, .max = 99});
        docs = std::make_shared<WpDocsStore>(settingsStore, collections(), sharedClock());
        sys = std::make_shared<WpSysStore>(collections(), ks, nullptr, sharedClock());
        sys->reload();

        PersonModel weigher = *store->currentUser.value();
        weigher.signDocs = true;
        store->currentUser.set(weigher);
        WeightZoneModel wp;
        wp.id = 12;
        wp.zskId = kSite;
        wp.jurpersonCode = u"A1"_s;
        wp.jurpersonId = 5;
        wp.agnId = 70;
        wp.dicmountId = 1;
        store->currentWp.set(wp);
        store->wpList.assign({wp});
        store->dicmountList.assign({DicmountModel{.id = 1, .dmcode = u"кг"_s}});
        store->transportList.assign({TechModel{.id = 11, .regnumb = u"А111АА"_s, .isTransport = true, .axesCount = 3},
                                     TechModel{.id = 12, .regnumb = u"В222ВВ"_s, .isTransport = true}});
        store->trailerList.assign({TechModel{.id = 21, .regnumb = u"ПР 21"_s, .axesCount = 2}});
        store->driverList.assign({DriverModel{.id = 31, .driverfio = u"Сиваков Олег"_s},
                                  DriverModel{.id = 32, .driverfio = u"Иванов Пётр"_s},
                                  DriverModel{.id = 33, .driverfio = u"Петров Иван"_s},
                                  DriverModel{.id = 34, .driverfio = u"Уволен Давно"_s, .dismissed = true}});
        // Kept apart from driverList and known by a local id: a receipt refers to this driver
        // through driverLocalId 5, not through a driver id.
        store->unsentNewDriverList.assign({DriverModel{.id = 5, .driverfio = u"Новый Местный"_s}});
        store->materialList.assign({MaterialModel{.id = 41, .matname = u"ГП Мука"_s},
                                    MaterialModel{.id = 42, .matname = u"Зерно"_s}});
        store->fondList.assign({FondModel{.id = 51, .fndName = u"Фонд"_s}});
        store->agnList.assign({AgnlistModel{.id = 70, .agnName = u"Своё"_s}, AgnlistModel{.id = 71, .agnName = u"Покупатель"_s}});
        // All three sites belong to agent 70: this one, another open one and a blocked one, so a
        // list of sites offered for the agent has both kinds to leave out.
        store->zskList.assign({ZskModel{.id = kSite, .name = u"Здесь"_s, .agnId = 70},
                               ZskModel{.id = 4, .name = u"Другой"_s, .agnId = 70},
                               ZskModel{.id = 6, .name = u"Закрыт"_s, .agnId = 70, .zskBlocked = true}});
        // One open store and one locked, so a new shipment has a single candidate, 81, and takes
        // it without a choice.
        store->storeList.assign({StoreModel{.id = 81, .stNum = u"С1"_s}, StoreModel{.id = 82, .signLock = true}});
        // One operation for each direction: 2140 to an outside agent, 9688 to another site of the
        // company, and 57583, the only one with signInc, for receiving copies.
        store->storeoperList.assign({StoreoperModel{.id = 2140, .opername = u"Продажа"_s},
                                     StoreoperModel{.id = 9688, .opername = u"Перемещение"_s},
                                     StoreoperModel{.id = 57583, .opername = u"Приход"_s, .signInc = true}});
        // Vehicle 11 has 3 axes and trailer 21 has 2, so shipment() meets this row (5 axes, with a
        // trailer). Its gross of 52000 is 12000 above the 40000 allowed.
        store->maxVehileWeightList.assign({MaxVehileWeightModel{.id = 1, .axesCount = 5, .signTrailer = true, .value = 40000}});
        store->cargoPointList.assign({CargoPointModel{.id = 91, .agnId = 70, .zskId = 4},
                                      CargoPointModel{.id = 92, .agnId = 70, .zskId = kSite}});
        store->faceaccList.assign({FaceaccModel{.id = 61, .agentId = 70}});

        services.put<WpStore>(store);
        services.put<WpDocsStore>(docs);
        services.put<WpSysStore>(sys);
        services.put<SettingsStore>(settingsStore);
        services.put<PageDialogs>(dialogs);
        services.put<PagePrint>(print);
        services.put<vw::Clipboard>(std::make_shared<FakeClipboard>());
        // The tests move this clock themselves, so the container gets a pointer that does not own
        // it.
        services.put<Clock>(unowned<Clock>(clock));
        services.put<TimerFactory>(timers);
        navigator = std::make_unique<Navigator>(services, pages);
    }

    // Call it before open(): the statuses a page offers are settled while it loads and do not
    // follow a later change.
    void setDocs(bool mercury, bool overload)
    {
        settings.m_docs.isOutcomeMercury = mercury;
        settings.m_docs.isOutcomeOverload = overload;
        runVoid(settingsStore->realoadSettings({.all = true}));
    }

    // Starts the page and waits until isLoading falls. A failed load ends the wait too, so the
    // caller checks loadError itself, and it also closes the page.
    std::unique_ptr<DocsConcreteOutcomePageController> open(DocOutcomePageOpt opt)
    {
        OutcomePageLinks links{*store, *docs, *sys, nullptr, *settingsStore, PageSeams::of(services), *navigator, {}, {}};
        links.shortSend = [this] {
            ++sends;
            // The send is detached, so the page does not wait for it. The session is a parameter
            // and not a capture because the coroutine may still run after the lambda object is
            // gone, and captures would go with it.
            if (sendsReachTheServer)
                runDetached([](WpStore &session) -> QCoro::Task<> {
                    co_await session.docsShortSendingSynchronize(true);
                }(*store));
        };
        // Both answers are read at each request, so a test can change them while a page is
        // polling. As this is a coroutine, the error comes out where the task is awaited.
        links.requestCertificate = [this](qint64 serverId) -> QCoro::Task<std::optional<FgisMercuryModel>> {
            certificateRequests.push_back(serverId);
            if (certificateFailure)
                throw StoreError(*certificateFailure);
            co_return certificateAnswer;
        };
        // With serverTimeAnswer empty the page takes the certificate server for unreachable.
        links.serverTime = [this]() -> QCoro::Task<std::optional<DateTime>> { co_return serverTimeAnswer; };
        auto page = std::make_unique<DocsConcreteOutcomePageController>(std::move(links), opt);
        page->start();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !page->isLoading.value(); }, 5000));
        return page;
    }

    // By default the order goes from this site to site 4; an empty zskFromId makes it a delivery
    // from outside.
    qint64 task(std::optional<qint64> zskFromId = kSite, std::optional<qint64> zskToId = 4)
    {
        OutcomeTaskModel t;
        t.docDate = DateTime::fromParts(2024, 2, 1);
        t.materialId = 41;
        t.partyFondId = 51;
        t.partyAgnId = 70;
        t.zskFromId = zskFromId;
        t.agnToId = 70;
        t.zskToId = zskToId;
        // The blanks around the text are deliberate: the page shows them as they are and the save
        // trims them.
        t.declarationNumb = u" Д-1 "_s;
        return repo->addDocOutcomeTask(t);
    }

    // Has everything a close needs, and its weights agree: 52000 - 15000 = 37000. A test that
    // changes one weight changes the others itself.
    OutcomeModel shipment(DocStatuses status = S::inWork)
    {
        OutcomeModel m;
        m.status = status;
        m.barcode = u"11111111-2222-3333-4444-555555555555"_s;
        m.docType = kShipmentKind;
        m.docPref = u"ОТ"_s;
        m.docNum = 7;
        m.docDate = DateTime::fromParts(2024, 3, 1, 9);
        m.ttnNumber = u"A1-ОТ-7"_s;
        m.jurpersonFromId = 5;
        m.dicmountId = 1;
        m.zskFromId = kSite;
        m.zskToId = 4;
        m.materialId = 42;
        m.transportId = 11;
        m.trailerId = 21;
        m.driverId = 31;
        m.agnToId = 70;
        m.stFromId = 81;
        m.stoperId = 9688;
        m.faceaccId = 61;
        m.cargoPointFromId = 92;
        m.cargoPointToId = 91;
        m.partyFondId = 51;
        m.partyAgnId = 70;
        m.brutto = 52000;
        m.bruttoInputType = InputType::automatic;
        m.tara = 15000;
        m.taraInputType = InputType::automatic;
        m.netto = 37000;
        m.bruttoDate = DateTime::fromParts(2024, 3, 1, 10);
        m.taraDate = DateTime::fromParts(2024, 3, 1, 9, 30);
        return m;
    }

    qint64 add(OutcomeModel m) { return repo->addDocOutcome(m); }

    // Another site's closed shipment (server id 500) split at 40000 into its
    // difference document (server id 501).
    void addSplitSender()
    {
        OutcomeModel sender = shipment(S::closed);
        sender.serverId = 500;
        sender.brutto = 40000;
        sender.netto = 25000;
        const qint64 senderId = add(sender);
        OutcomeModel senderOverload = shipment(S::closed);
        senderOverload.serverId = 501;
        // The part points to the main shipment by local id, while receiving copies point to either
        // by server id. The nets 25000 and 12000 add up to the 37000 of an unsplit shipment, and
        // each gross is its net plus the tare of 15000.
        senderOverload.overloadLocalId = senderId;
        senderOverload.brutto = 27000;
        senderOverload.netto = 12000;
        add(senderOverload);
    }
    // This site's receiving copy of the sender's shipment with that server id.
    OutcomeModel receivingCopy(qint64 parentServerId)
    {
        OutcomeModel copy = shipment();
        copy.parentId = parentServerId;
        copy.zskFromId = 4;
        copy.zskToId = kSite;
        return copy;
    }
    // The pages' views: Russian texts, no animations, the light theme, fake
    // time and a scale that answers nothing.
    void useViews()
    {
        QLocale::setDefault(QLocale(QStringLiteral("ru_RU")));
        vw::setAnimationsEnabled(false);
        vw::NorvTheme::instance().reset();
        initAppThemes([] { return std::optional<int>(2); });
        // Only a raw pointer is passed; the fixture owns the factory, so it has to be taken back
        // with nullptr before the fixture goes.
        vw::setTimerFactory(timers.get());
        services.put<WeighingStore>(std::make_shared<WeighingStore>(std::make_shared<QuietScale>()));
    }
    // The view refers to the page, so it is reset before the page is destroyed. Its leave callback
    // does nothing: the close button does not close a page shown this way.
    std::unique_ptr<DocsConcreteOutcomePage> showView(DocsConcreteOutcomePageController &page)
    {
        auto view = std::make_unique<DocsConcreteOutcomePage>(page, services, [] {});
        view->resize(1280, 720);
        view->show();
        settle();
        return view;
    }
    void endViews()
    {
        // Pending events run while the fake timers are still in place.
        settle();
        vw::setTimerFactory(nullptr);
        QLocale::setDefault(QLocale::c());
    }

    std::shared_ptr<WpDocsStore> docs;
    std::shared_ptr<WpSysStore> sys;
    // Takes its answers from confirmAnswers in order; a question with no answer queued counts as
    // declined.
    std::shared_ptr<RecordingPageDialogs> dialogs = std::make_shared<RecordingPageDialogs>();
    std::shared_ptr<RecordingPrint> print = std::make_shared<RecordingPrint>();
    std::shared_ptr<FakeTimerFactory> timers = std::make_shared<FakeTimerFactory>();
    Services services;
    PageRegistry pages;
    std::unique_ptr<Navigator> navigator;
    // Counts the page's requests to send, whether or not they go on to the server.
    int sends = 0;
    // The page's own send goes to the stand-in server, as the program's does.
    bool sendsReachTheServer = false;
    std::vector<qint64> certificateRequests;
    std::optional<FgisMercuryModel> certificateAnswer;
    std::optional<QString> certificateFailure;
    std::optional<DateTime> serverTimeAnswer = DateTime::fromParts(2024, 3, 1, 12);
};

} // namespace
} // namespace vm::test
