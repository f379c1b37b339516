// The shipment page's controller over real stores on a temporary database
// file, the stand-in central server and fake time.

#include "outcome_page_fixture.h"
#include "ui/widget/rewriting_gate.h"

using namespace Qt::StringLiterals;

namespace vm::test {
namespace {

// The ids in the options decide the path: with currentDocId a stored shipment is opened, without
// it parentReestrDocId starts a new one, and templateDocId only prefills a new one. An id that
// names no document ends in loadError, with the option and the id in the text.
TEST_F(OutcomePageTest, eachWayOfOpeningLoadsItsDocumentOrNamesTheMissingId)
{
    const qint64 order = task();
    const qint64 existing = add(shipment());
    // The expected error is the prefix, the option's name, the message and the id put together: an
    // option not given ends in "null", id 999 ends in "999". It is compared whole, so a change of
    // wording on the page has to be repeated here.
    const QString prefix = u"Ошибка при загрузке данных документа: Invalid argument ((DocOutcomePageController :: init) :: "_s;
    const QString message = u"): Инициализация представления отгрузки. Документ с заданым ID не найден!: "_s;
    struct Case {
        const char *name;
        DocOutcomePageOpt opt;
        QString error;   // empty: loads
        bool creation;
        bool readonly;
    };
    // In the rows for a missing order and a missing template the other id names a stored document,
    // so the error can come only from the id under test.
    const Case cases[] = {
        {"new from the journal", {.parentReestrDocId = order}, {}, true, false},
        {"new from a template", {.parentReestrDocId = order, .templateDocId = existing}, {}, true, false},
        {"a row of the journal", {.currentDocId = existing, .parentReestrDocId = order}, {}, false, false},
        {"all documents, no order", {.currentDocId = existing}, {}, false, false},
        {"the change log", {.fromChLog = true, .readonly = true, .currentDocId = existing}, {}, false, true},
        {"new without an order", {}, prefix + u"parentReestrDocId as local id"_s + message + u"null"_s, false, false},
        {"a missing document", {.currentDocId = 999}, prefix + u"currentDocId as local id"_s + message + u"999"_s, false,
         false},
        {"a missing order", {.currentDocId = existing, .parentReestrDocId = 998},
         prefix + u"parentReestrDocId as local id"_s + message + u"998"_s, false, false},
        {"a missing template", {.parentReestrDocId = order, .templateDocId = 997},
         prefix + u"templateDocId as local id"_s + message + u"997"_s, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto page = open(c.opt);
        EXPECT_EQ(page->loadError.value(), c.error);
        if (!c.error.isEmpty()) {
            EXPECT_FALSE(page->editable()) << "a page that failed to load takes no input";
            continue;
        }
        EXPECT_EQ(page->isCreation, c.creation);
        EXPECT_EQ(page->readonly(), c.readonly);
        EXPECT_EQ(page->dicmountStr, u" (кг)"_s);
        if (c.creation) {
            // Opening shows the number without taking it, which is why the second creation case
            // gets 15 again although the first one showed it already.
            EXPECT_EQ(page->docNum.value(), u"15"_s);
            EXPECT_EQ(page->ttnNumber.value(), u"A1-ОТ-15"_s);
            // The template shipment carries material 42 and the order 41, so with a template the
            // order still decides the material.
            EXPECT_EQ(page->material.value()->id, 41) << "the order's material";
            EXPECT_EQ(page->declarationNumb.value(), u" Д-1 "_s);
            EXPECT_EQ(page->selectedStore.value()->id, 81) << "the only open store is chosen";
            // The vehicle and the driver come only from the template; an order has none to give,
            // so a page opened from an order alone leaves both empty.
            const bool fromTemplate = c.opt.templateDocId.has_value();
            EXPECT_EQ(page->vehicles.transport.value().has_value(), fromTemplate);
            EXPECT_EQ(page->vehicles.driver.value().has_value(), fromTemplate);
            EXPECT_FALSE(page->brutto.value()) << "a template gives no weights";
        } else {
            EXPECT_EQ(page->vehicles.transport.value()->id, 11);
            EXPECT_EQ(page->brutto.value(), 52000);
            EXPECT_EQ(page->localId.value(), existing);
        }
        page->close();
    }
}

// A new shipment takes a store by itself only when exactly one is open; with
// none or several it waits for the weigher's choice.
TEST_F(OutcomePageTest, aNewShipmentTakesTheStoreItselfOnlyWhenExactlyOneIsOpen)
{
    const qint64 order = task();
    const struct {
        const char *name;
        std::vector<StoreModel> stores;
        // Empty when the page has to leave the choice to the weigher.
        std::optional<qint64> chosen;
    } cases[] = {
        {"one open, one locked", {StoreModel{.id = 81, .stNum = u"С1"_s}, StoreModel{.id = 82, .signLock = true}}, 81},
        {"one open alone", {StoreModel{.id = 83, .stNum = u"С3"_s}}, 83},
        {"two open", {StoreModel{.id = 81, .stNum = u"С1"_s}, StoreModel{.id = 83, .stNum = u"С3"_s}}, std::nullopt},
        {"two open, one locked",
         {StoreModel{.id = 82, .signLock = true}, StoreModel{.id = 81, .stNum = u"С1"_s}, StoreModel{.id = 83, .stNum = u"С3"_s}},
         std::nullopt},
        {"every one locked", {StoreModel{.id = 82, .signLock = true}}, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The list is replaced before the page is opened, because the store is chosen while the
        // page loads. Nothing is saved, so the one order serves all the cases.
        store->storeList.assign(c.stores);
        auto page = open({.parentReestrDocId = order});
        ASSERT_EQ(page->loadError.value(), QString());
        ASSERT_TRUE(page->isCreation);
        const std::optional<StoreModel> &chosen = page->selectedStore.value();
        // Both sides are optional ids, so a page that chose nothing is compared as strictly as one
        // that chose a store.
        EXPECT_EQ(chosen ? std::optional(chosen->id) : std::nullopt, c.chosen);
        page->close();
    }
}

// The table varies the certificates setting, the material, the direction and the stored status.
// Only material 41 leaving this site with certificates on gets receivingVSD; a receiving copy has
// no draft to go back to, and a closed shipment offers nothing but closed.
TEST_F(OutcomePageTest, theStatusesOfferedDependOnTheKindOfShipmentAndAreFixedWhenItLoads)
{
    struct Case {
        const char *name;
        bool mercury;
        qint64 material;
        DocStatuses status;
        std::optional<qint64> parentId;
        std::optional<qint64> zskFromId;
        qint64 zskToId;
        QList<DocStatuses> offered;
    };
    const Case cases[] = {
        {"certified goods, certificates on", true, 41, S::inWork, {}, kSite, 4, {S::draft, S::inWork, S::receivingVSD, S::closed}},
        {"certificates off", false, 41, S::inWork, {}, kSite, 4, {S::draft, S::inWork, S::closed}},
        {"other goods", true, 42, S::draft, {}, kSite, 4, {S::draft, S::inWork, S::closed}},
        {"external income", true, 41, S::draft, {}, {}, kSite, {S::draft, S::inWork, S::closed}},
        {"incoming copy", true, 41, S::inWork, 500, 4, kSite, {S::inWork, S::closed}},
        {"closed", true, 41, S::closed, {}, kSite, 4, {S::closed}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setDocs(c.mercury, false);
        OutcomeModel m = shipment(c.status);
        m.materialId = c.material;
        m.parentId = c.parentId;
        m.zskFromId = c.zskFromId;
        m.zskToId = c.zskToId;
        // The order gets the same two sites as the shipment, so both agree on the direction.
        const qint64 order = task(c.zskFromId, c.zskToId);
        auto page = open({.currentDocId = add(m), .parentReestrDocId = order});
        EXPECT_TRUE(page->loadError.value().isEmpty()) << page->loadError.value().toStdString();
        EXPECT_EQ(page->statusList.value(), c.offered);
        // The second material is 42, which gets no receivingVSD when a page loads with it. The
        // first case would lose that status here if the list were worked out again.
        page->onMaterialSelected(store->materialList.value()[1]);
        EXPECT_EQ(page->statusList.value(), c.offered) << "a later material does not change the list";
        page->close();
    }
}

// Choosing the receiving site also sets the store operation. A site of the company gives 9688, no
// site gives 2140, and a receiving copy stays with operations marked signInc whatever the site.
TEST_F(OutcomePageTest, theReceivingSiteDecidesTheDefaultStoreOperation)
{
    auto page = open({.parentReestrDocId = task()});
    // The operation for an outside agent is chosen first, so the 9688 expected after the next call
    // must come from the site and cannot be left from the loading.
    page->onStoperFromSelected(store->storeoperList.value()[0]);
    page->onZskSelected(store->zskList.value()[1]);
    EXPECT_EQ(page->stoperFrom.value()->id, 9688) << "to another site of the company";
    EXPECT_EQ(page->cargoPointTo.value()->id, 91) << "the site's unloading point";
    page->onZskSelected(std::nullopt);
    EXPECT_EQ(page->stoperFrom.value()->id, 2140) << "to an outside agent";
    page->close();

    // The parent id makes this shipment a receiving copy. Clearing its site must give 57583, the
    // one row with signInc, where the shipment above got 2140.
    OutcomeModel incoming = shipment();
    incoming.parentId = 500;
    incoming.zskFromId = 4;
    incoming.zskToId = kSite;
    auto receiving = open({.currentDocId = add(incoming)});
    receiving->onZskSelected(std::nullopt);
    EXPECT_EQ(receiving->stoperFrom.value()->id, 57583) << "incoming operations only";
    receiving->close();
}

// The site's store operations lack the one to an outside agent: clearing the
// receiving site leaves the shipment without an operation, and the close
// button on screen says so at once; the site chosen again frees it.
TEST_F(OutcomePageTest, theCloseButtonFollowsTheStoreOperationTheReceivingSiteDecides)
{
    useViews();
    store->storeoperList.assign({StoreoperModel{.id = 9688, .opername = u"Перемещение"_s},
                                 StoreoperModel{.id = 57583, .opername = u"Приход"_s, .signInc = true}});
    auto page = open({.currentDocId = add(shipment()), .parentReestrDocId = task()});
    auto view = showView(*page);
    // Found anew at each use, by an object name built from the operation's id, so no pointer is
    // kept while settle() lets the panel change.
    const auto closeButton = [&] {
        return view->findChild<vw::AppButton *>(u"vm.statusOperation."_s
                                                 + QString::number(DocStatusOperations::workToClosed.id()));
    };
    ASSERT_TRUE(closeButton());
    EXPECT_TRUE(closeButton()->isEnabled()) << "everything a close needs is there";

    struct Step {
        const char *name;
        std::optional<ZskModel> site;
        bool closable;
    };
    const Step steps[] = {{"site cleared: no operation to an outside agent", std::nullopt, false},
                          {"the other site again", store->zskList.value()[1], true}};
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        page->onZskSelected(s.site);
        settle();
        EXPECT_EQ(page->stoperFrom.value().has_value(), s.closable);
        ASSERT_TRUE(closeButton());
        EXPECT_EQ(closeButton()->isEnabled(), s.closable);
        // The button and its explanation must change together: the tooltip names the store
        // operation exactly while the button is disabled.
        EXPECT_EQ(closeButton()->toolTip().contains(u"Складская операция"_s), !s.closable)
            << closeButton()->toolTip().toStdString();
    }
    view.reset();
    page->close();
    endViews();
}

// Sites 3, 4 and 6 all belong to the chosen agent. The blocked 6 is left out both times; this
// site, 3, appears only for a receiving copy, for which it is the destination.
TEST_F(OutcomePageTest, theReceivingAgentOffersItsOpenSitesAndThisSiteOnlyToReceivingCopies)
{
    auto page = open({.parentReestrDocId = task()});
    page->onAgnToSelected(store->agnList.value()[0]);
    QList<qint64> offered;
    for (const ZskModel &z : page->zskList.value())
        offered << z.id;
    EXPECT_EQ(offered, QList<qint64>({4})) << "neither this site nor a blocked one";
    page->close();

    OutcomeModel incoming = shipment();
    incoming.parentId = 500;
    incoming.zskFromId = 4;
    incoming.zskToId = kSite;
    auto receiving = open({.currentDocId = add(incoming)});
    receiving->onAgnToSelected(store->agnList.value()[0]);
    // The list is used for both pages, so the first page's sites have to go before the second's
    // are collected.
    offered.clear();
    for (const ZskModel &z : receiving->zskList.value())
        offered << z.id;
    EXPECT_EQ(offered, QList<qint64>({kSite, 4}));
    receiving->close();
}

// Three results are checked apart: accessDenied follows the sites of the shipment, locked follows
// its date, and readonly is true when either of these holds, when the page is opened so, or when
// the user has neither sign.
TEST_F(OutcomePageTest, whoMayChangeTheShipmentFollowsTheSiteTheLockAndTheUsersSigns)
{
    ZskModel site{.id = kSite, .outcomeLockDate = DateTime::fromParts(2024, 3, 1, 8)};
    struct Case {
        const char *name;
        std::optional<qint64> parentId;
        std::optional<qint64> zskFromId;
        qint64 zskToId;
        DateTime docDate;
        bool signDocs, signAdmin, readonlyArg;
        bool denied, locked, readonly;
    };
    // The site is locked as of 08:00 on 1 March, yet a shipment of 23:59 that day is locked and
    // one of 00:01 on the next is not: the lock goes by whole days, not by the hour.
    const DateTime day = DateTime::fromParts(2024, 3, 1, 23, 59);
    const DateTime nextDay = DateTime::fromParts(2024, 3, 2, 0, 1);
    // The receiving copy and the other site's own shipment both go from site 4 to this one; only
    // the parent id tells them apart, and only the copy may be changed here. A delivery from
    // outside has no sending site and needs no parent.
    const Case cases[] = {
        {"own shipment", {}, kSite, 4, nextDay, true, false, false, false, false, false},
        {"own shipment, opened read-only", {}, kSite, 4, nextDay, true, false, true, false, false, true},
        {"own shipment on the locked day", {}, kSite, 4, day, true, false, false, false, true, true},
        {"receiving copy", 500, 4, kSite, nextDay, true, false, false, false, false, false},
        {"delivery from outside", {}, {}, kSite, nextDay, true, false, false, false, false, false},
        {"another site's own shipment to us", {}, 4, kSite, nextDay, true, false, false, true, false, true},
        {"administrator without the documents sign", {}, kSite, 4, nextDay, false, true, false, false, false, false},
        {"neither sign", {}, kSite, 4, nextDay, false, false, false, false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        store->currentZsk.set(site);
        PersonModel user = *store->currentUser.value();
        // Both signs are written in each case, because the user set by one case is the one the
        // next case starts from.
        user.signDocs = c.signDocs;
        user.signAdmin = c.signAdmin;
        store->currentUser.set(user);
        OutcomeModel m = shipment();
        m.parentId = c.parentId;
        m.zskFromId = c.zskFromId;
        m.zskToId = c.zskToId;
        m.docDate = c.docDate;
        auto page = open({.readonly = c.readonlyArg, .currentDocId = add(m)});
        EXPECT_TRUE(page->loadError.value().isEmpty()) << page->loadError.value().toStdString();
        EXPECT_EQ(page->accessDenied(), c.denied);
        EXPECT_EQ(page->locked(), c.locked);
        EXPECT_EQ(page->readonly(), c.readonly);
        EXPECT_EQ(page->editable(), !c.readonly);
        page->close();
    }
}

TEST_F(OutcomePageTest, theDriverSearchListsSurnameStartsThenSurnameInsidesThenOtherWords)
{
    auto page = open({.parentReestrDocId = task()});
    QStringList found;
    // Each match has its own rank: Иванов begins with the fragment, Сиваков has it inside the
    // surname, and Петров Иван only in the first name. The list has Сиваков first, so the order
    // found is the work of the search, which also ignores case.
    for (const DriverModel &d : page->onDriverFind(u"ива"_s))
        found << d.driverfio;
    EXPECT_EQ(found, QStringList({u"Иванов Пётр"_s, u"Сиваков Олег"_s, u"Петров Иван"_s}));
    // Four are left for an empty search: the three drivers of driverList who are not dismissed and
    // the one of unsentNewDriverList.
    EXPECT_EQ(page->onDriverFind({}).size(), 4u) << "a new shipment leaves out dismissed drivers";
    page->close();
}

// Takes one new shipment through two saves. The first, delayed after a weight change, must add a
// row and use up the number; the second must find that row by the local id the first one left on
// the page and replace it.
TEST_F(OutcomePageTest, aNewShipmentIsAddedThenTheNumberingMovesOnAndLaterSavesReplaceIt)
{
    auto page = open({.parentReestrDocId = task()});
    page->onTransportSelected(store->transportList.value()[0]);
    page->onDriverSelected(store->driverList.value()[0]);
    // The value from the scale is kept beside the one in the field. Equal values, as for this
    // gross, are stored as automatic; the tare has no value from the scale, so it is stored as
    // manual.
    page->bruttoAuto.set(52000);
    page->brutto.set(52000);
    page->tara.set(15000);
    page->netto.set(37000);
    // Setting the observables is not enough: this call checks the weights again and starts the
    // delayed save.
    page->onWeightChanged();
    ASSERT_TRUE(page->isStatusValid.value());
    EXPECT_TRUE(page->isDelayedSavePending()) << "a weight change saves one second later";
    // Steps of 999 and 1 ms put the delay at exactly 1000 ms of fake time. The save itself then
    // runs on the real event loop, hence the wait after the second step.
    timers->advanceMs(999);
    EXPECT_TRUE(repo->getDocOutcomeList().isEmpty());
    timers->advanceMs(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return repo->getDocOutcomeList().size() == 1; }, 5000));
    const OutcomeModel saved = repo->getDocOutcomeList().first();
    EXPECT_EQ(saved.docNum, 15);
    EXPECT_EQ(saved.ttnNumber, u"A1-ОТ-15"_s);
    EXPECT_EQ(saved.docPref, u"ОТ"_s);
    EXPECT_EQ(saved.status, S::draft);
    EXPECT_EQ(saved.materialId, 41);
    EXPECT_EQ(saved.zskFromId, kSite);
    EXPECT_EQ(saved.jurpersonFromId, 5);
    EXPECT_EQ(saved.dicmountId, 1);
    EXPECT_EQ(saved.bruttoInputType, InputType::automatic);
    EXPECT_EQ(saved.taraInputType, InputType::manual) << "a tare the scale did not give";
    EXPECT_EQ(saved.declarationNumb, u"Д-1"_s) << "trimmed";
    EXPECT_EQ(saved.weightUserId, 1001);
    EXPECT_FALSE(saved.barcode.isEmpty());
    EXPECT_EQ(sys->getCheckedNextNum(numbering_kind::outcome()), 16) << "the number is taken by the add";
    EXPECT_EQ(page->localId.value(), saved.id);
    EXPECT_EQ(sends, 0) << "a draft is not sent";

    // The new gross no longer equals the 52000 kept from the scale, so this save must turn its
    // input type from automatic to manual.
    page->brutto.set(52010);
    EXPECT_TRUE(valueOf(run(page->onApplyTap(u"AppButton.apply"_s))));
    ASSERT_EQ(repo->getDocOutcomeList().size(), 1) << "the second save replaces the first";
    EXPECT_EQ(repo->getDocOutcome(saved.id)->brutto, 52010);
    EXPECT_EQ(repo->getDocOutcome(saved.id)->bruttoInputType, InputType::manual);
    const QList<DocChangeModel> log = repo->getDocChangeList();
    ASSERT_FALSE(log.isEmpty());
    // The reason given to onApplyTap ends up in the entry, so the journal tells which button
    // caused a save. The second save wrote last, so its entry is the last one.
    EXPECT_EQ(log.last().description, u"docs_concrete_outcome_page_controller (2), onApplyTap (AppButton.apply)"_s);
    page->close();
}

TEST_F(OutcomePageTest, closingAsksSavesSendsAndReReadsEveryThreeSeconds)
{
    auto page = open({.currentDocId = add(shipment()), .parentReestrDocId = task()});
    ASSERT_TRUE(page->isStatusValid.value());
    // Declined: the status goes back and the shipment is still saved once.
    page->status.set(S::closed);
    // The status is set before the call, which gets the old and the new value. No answer is
    // queued, so the question counts as declined and the page puts the old value back.
    runVoid(page->onStatusChanged(S::inWork, S::closed));
    EXPECT_EQ(page->status.value(), S::inWork);
    EXPECT_EQ(dialogs->requests.back().message.text, u"Вы точно хотите закрыть документ?"_s);
    EXPECT_EQ(sends, 0);
    EXPECT_FALSE(page->isPolling());

    // This one answer is for the second attempt alone; queued earlier, it would have confirmed the
    // first.
    dialogs->confirmAnswers.push_back(true);
    page->status.set(S::closed);
    runVoid(page->onStatusChanged(S::inWork, S::closed));
    const qint64 id = *page->localId.value();
    EXPECT_EQ(repo->getDocOutcome(id)->status, S::closed);
    EXPECT_EQ(sends, 1) << "a closed shipment is sent";
    EXPECT_TRUE(page->isPolling());

    OutcomeModel answered = *repo->getDocOutcome(id);
    answered.serverId = 777;
    answered.error = u"Отклонено сервером"_s;
    // Written straight into the repository, as an answered send would leave it. No call tells the
    // page, so it can learn of the server id and the error only by reading the row again.
    repo->updateDocOutcome(answered, false, {.updateOnly = true});
    // The first reading falls at 3000 ms and not before: after 2999 ms the page still shows no
    // server id.
    timers->advanceMs(2999);
    EXPECT_FALSE(page->serverId.value());
    timers->advanceMs(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->serverId.value() == 777; }, 5000));
    EXPECT_EQ(page->docError.value(), u"Отклонено сервером"_s);
    page->close();
    EXPECT_EQ(timers->activeCount(), 0) << "closing stops the re-reading";
}

// A shipment closed while the central server does not answer: the close's
// send cannot even sign in, so nothing is written into the shipment, yet its
// page says that the send failed and why. The shipment stays saved and
// waiting; once the server answers again, the next send takes it and the
// line goes.
TEST_F(OutcomePageTest, aShipmentClosedWhileTheServerDoesNotAnswer_saysOnItsPageWhyItWasNotSentUntilItGoes)
{
    useViews();
    sendsReachTheServer = true;
    auto page = open({.currentDocId = add(shipment())});
    auto view = showView(*page);
    const qint64 id = *page->localId.value();
    // Stopped once the page is open and before the close is confirmed, so the first send to meet
    // the silent server is the one the close starts.
    server.stop();
    dialogs->confirmAnswers.push_back(true);
    page->status.set(S::closed);
    runVoid(page->onStatusChanged(S::inWork, S::closed));
    ASSERT_EQ(repo->getDocOutcome(id)->status, S::closed);

    const QString line = u"Ошибка отправки документа: Ошибка соединения."_s;
    // The fixture detaches the page's send, so the close above returns before its outcome is known
    // and the test has to wait for the error to arrive.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->sendError.value().has_value(); }, 10000));
    EXPECT_EQ(page->sendError.value(), u"Ошибка соединения."_s) << "the sign-in's own failure, not a summary";
    EXPECT_FALSE(repo->getDocOutcome(id)->serverId);
    EXPECT_FALSE(page->docError.value()) << "the shipment itself holds no error";
    settle();
    // The page adds its own opening words to the bare reason kept in sendError, so the line shown
    // is longer than the value checked above.
    EXPECT_TRUE(view->messageTexts().contains(line)) << view->messageTexts().join(u'|').toStdString();

    // A shipment with nothing the server has not received is not held back.
    auto other = open({.currentDocId = add([&] {
                           // A server id and no change waiting: the failed send of the other
                           // shipment must not show on this page.
                           OutcomeModel sent = shipment();
                           sent.serverId = 900;
                           return sent;
                       }())});
    EXPECT_FALSE(other->sendError.value());
    other->close();

    // The server is back: the next send (the period's, or any page's) takes it.
    ASSERT_TRUE(server.resume());
    // Run on the store and not through the page: the page left open has to drop its line because
    // the send succeeded, without being asked to read anything.
    EXPECT_TRUE(valueOf(run(store->docsLongtermSendingSynchronize())));
    EXPECT_TRUE(repo->getDocOutcome(id)->serverId);
    EXPECT_FALSE(page->sendError.value());
    settle();
    EXPECT_FALSE(view->messageTexts().contains(line));
    view.reset();
    page->close();
    endViews();
}

// The status panel's "Закрыть" asks first: while the question is open, and
// after "ОТМЕНА", the page shows the status the shipment has stored.
TEST_F(OutcomePageTest, theStatusShowsClosedOnlyOnceTheCloseIsStored)
{
    auto page = open({.currentDocId = add(shipment()), .parentReestrDocId = task()});
    ASSERT_TRUE(page->isStatusValid.value());
    const qint64 id = *page->localId.value();
    // The shared check starts the change itself and compares what the page shows with what is
    // stored. The stored status is passed as a function, since the row changes while the check
    // runs and has to be read afresh.
    expectStatusShownOnlyOnceStored(
        page->status, *dialogs,
        {.operation = DocStatusOperations::workToClosed,
         .before = S::inWork,
         .start = startsStatusChange(*page),
         .stored = [&] { return repo->getDocOutcome(id)->status; }},
        kTaskLimitMs);
    page->close();
}

// The database refuses the close (full, read-only): the page says so and goes
// on showing the shipment as stored, in work.
TEST_F(OutcomePageTest, aCloseTheDatabaseRefusedLeavesThePageShowingTheStatusStored)
{
    auto page = open({.currentDocId = add(shipment()), .parentReestrDocId = task()});
    ASSERT_TRUE(page->isStatusValid.value());
    const qint64 id = *page->localId.value();
    expectARefusedCloseShowsTheStoredStatus(
        *page, page->status, *dialogs,
        {.operation = DocStatusOperations::workToClosed,
         .before = S::inWork,
         .stored = [&] { return repo->getDocOutcome(id)->status; }},
        [&] {
            // From here on SQLite aborts each update of this table with the text of a full disk,
            // while reading goes on working. The page is already open by then, so only the close
            // meets the refusal.
            raw().exec("CREATE TRIGGER refuse_close BEFORE UPDATE ON doc_new_outcome BEGIN "
                       "SELECT RAISE(ABORT, 'database or disk is full'); END");
        },
        kTaskLimitMs);
    page->close();
}

// The same through the shown page: "Закрыть" on its status panel, the close
// confirmed, the disk full. The failure reaches the application's report of
// unhandled failures, saying in Russian what happened before SQLite's own
// words, and once it is told the page shows the shipment in work without its
// waybill print, as the stored row has it.
TEST_F(OutcomePageTest, aCloseTheDiskRefusedThroughTheShownPage_saysSoAndShowsNoCloseAndNoWaybillPrint)
{
    useViews();
    std::vector<QString> unhandled;
    // The handler is process-wide and writes into a local vector, so it has to be taken away again
    // before the test returns.
    setUnhandledErrorHandler([&](std::exception_ptr e, const QString &) { unhandled.push_back(errDescription(e)); });
    auto page = open({.currentDocId = add(shipment()), .parentReestrDocId = task()});
    const qint64 id = *page->localId.value();
    auto view = showView(*page);
    ASSERT_TRUE(view->waybillPrintButton());
    EXPECT_FALSE(view->waybillPrintButton()->isVisible());
    // An optional, so that the disk can be freed at a chosen point: after the failure has been
    // reported and before the row and the page are compared.
    std::optional<FullDisk> full;
    full.emplace();
    dialogs->confirmAnswers = {true, true};
    // The panel's "Закрыть".
    QWidget *closeButton = view->findChild<QWidget *>(
        u"vm.statusOperation."_s + QString::number(DocStatusOperations::workToClosed.id()));
    ASSERT_TRUE(closeButton);
    QTest::mouseClick(closeButton, Qt::LeftButton);
    // A click cannot hand an exception back to the test. The failure goes to the unhandled-error
    // handler, and its arrival there shows that the attempt is over.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !unhandled.empty(); }, kTaskLimitMs));
    settle();
    full.reset();
    // The whole vector is compared, so a second report of the same failure would be noticed as
    // well.
    EXPECT_EQ(unhandled, std::vector<QString>{u"Диск заполнен: документ не сохранён. Освободите место и повторите. "
                                               u"(database or disk is full)"_s});
    EXPECT_EQ(repo->getDocOutcome(id)->status, S::inWork);
    EXPECT_EQ(page->status.value(), S::inWork) << "the page shows the status it has stored";
    EXPECT_FALSE(view->waybillPrintButton()->isVisible()) << "no waybill of a shipment still in work";
    view.reset();
    page->close();
    setUnhandledErrorHandler({});
    endViews();
}

// The gross of 52000 is cut to the 40000 allowed, which leaves a net of 40000 - 15000 = 25000. The
// other 12000 goes into the difference document with the same tare, giving it a gross of 27000.
TEST_F(OutcomePageTest, anOverloadedShipmentClosesAtTheMaximumWithItsDifferenceDocument)
{
    setDocs(false, true);
    auto page = open({.currentDocId = add(shipment()), .parentReestrDocId = task()});
    // One answer for each question, in the order they are asked: the close itself, then the split
    // because of the weight.
    dialogs->confirmAnswers = {true, true};
    page->status.set(S::closed);
    runVoid(page->onStatusChanged(S::inWork, S::closed));
    ASSERT_EQ(dialogs->requests.size(), 2u);
    EXPECT_EQ(dialogs->requests[0].message.title, u"Внимание!"_s);
    EXPECT_EQ(dialogs->requests[0].message.text, u"Вы точно хотите закрыть документ?"_s);
    EXPECT_EQ(dialogs->requests[1].message.title, u"Внимание!"_s);
    EXPECT_EQ(dialogs->requests[1].message.text,
              u"Указанный вес превышает допустимую норму при транспортировке. Продолжить?"_s);
    EXPECT_TRUE(dialogs->requests[1].message.description.value_or(QString()).startsWith(
        u"Будет создан дополнительный документ."_s));
    const qint64 id = *page->localId.value();
    const OutcomeModel main = *repo->getDocOutcome(id);
    EXPECT_EQ(main.brutto, 40000);
    EXPECT_EQ(main.netto, 25000);
    EXPECT_TRUE(main.isOverloaded);
    const std::optional<OutcomeModel> difference = repo->getDocOutcomeFromOverload(id);
    ASSERT_TRUE(difference);
    EXPECT_EQ(difference->brutto, 27000);
    EXPECT_EQ(difference->netto, 12000);
    EXPECT_EQ(difference->ttnNumber, u"A1-ОТ-7-П"_s);
    // 10800 seconds are three hours: the second document is dated as a later weighing.
    EXPECT_EQ(*difference->bruttoDate, main.bruttoDate->addSeconds(10800));
    EXPECT_NE(difference->barcode, main.barcode) << "its own GUID";
    // The difference document gets a posting record of its own as soon as it is made.
    EXPECT_TRUE(repo->getModIntroduceFromDoc(difference->id, IDocumentType::outcome));
    page->close();

    // Two documents can carry at most 2 x 25000 = 50000 net, which with the tare of 15000 is a
    // gross of 65000, the limit named in the refusal. A gross of 70000 would need a third
    // document.
    OutcomeModel heavy = shipment();
    heavy.brutto = 70000;
    heavy.netto = 55000;
    auto refused = open({.currentDocId = add(heavy), .parentReestrDocId = task()});
    // Emptied so that the indexes below count this page's dialogs only.
    dialogs->requests.clear();
    dialogs->confirmAnswers = {true};
    refused->status.set(S::closed);
    runVoid(refused->onStatusChanged(S::inWork, S::closed));
    EXPECT_EQ(refused->status.value(), S::inWork) << "refused: the status goes back";
    ASSERT_GE(dialogs->requests.size(), 2u);
    // The second dialog is a message and not a question, so one queued answer, for the close, is
    // enough.
    EXPECT_EQ(dialogs->requests[1].kind, u"message"_s);
    const PageMessage &refusal = dialogs->requests[1].message;
    EXPECT_EQ(refusal.title, u"Ошибка!"_s);
    EXPECT_EQ(refusal.text, u"Указанный вес требует создания более двух документов!"_s);
    EXPECT_TRUE(refusal.text.contains(u"65000.0"_s) || refusal.description.value_or(QString()).contains(u"65000.0"_s))
        << refusal.text.toStdString();
    // A refused split must leave nothing behind, not even the first of the extra documents.
    EXPECT_FALSE(repo->getDocOutcomeFromOverload(*refused->localId.value()));
    refused->close();
}

// The gross cut to the vehicle's maximum is still the scale's: a later
// correction of the shipment stores it as weighed and asks no comment for it.
TEST_F(OutcomePageTest, aGrossCutToTheMaximumStaysTakenFromTheScale)
{
    setDocs(false, true);
    PersonModel admin = *store->currentUser.value();
    admin.signAdmin = true;
    store->currentUser.set(admin);
    auto page = open({.currentDocId = add(shipment()), .parentReestrDocId = task()});
    dialogs->confirmAnswers = {true, true};
    page->status.set(S::closed);
    runVoid(page->onStatusChanged(S::inWork, S::closed));
    const qint64 id = *page->localId.value();
    const std::optional<OutcomeModel> difference = repo->getDocOutcomeFromOverload(id);
    ASSERT_TRUE(difference) << "split at the maximum";
    EXPECT_EQ(page->brutto.value(), 40000);
    EXPECT_EQ(repo->getDocOutcome(id)->bruttoInputType, InputType::automatic);

    // The difference document's posting is undone on the server, so the
    // shipment may be corrected (before the page reads it again).
    ModIntroduceModel posting = *repo->getModIntroduceFromDoc(difference->id, IDocumentType::outcome);
    posting.introduceDirection = false;
    // The timestamp marks the withdrawal as sent. Together with the direction false it says that
    // the posting no longer stands, so it does not block the correction.
    posting.sendingTimestamp = clock.now();
    repo->updateModIntroduce(posting);
    runVoid(page->onAdminEdit());
    ASSERT_TRUE(page->isAdminEdit.value());
    // The stored gross of 40000 differs from the 52000 once weighed. If the cut value were taken
    // for typed input, the page would ask for a comment here and store the gross as manual.
    EXPECT_FALSE(page->isWeightCommentRequired.value()) << "no weight was typed";
    runVoid(page->onAdminSave());
    EXPECT_FALSE(page->isAdminEdit.value());
    const OutcomeModel corrected = *repo->getDocOutcome(id);
    EXPECT_EQ(corrected.brutto, 40000);
    EXPECT_EQ(corrected.bruttoInputType, InputType::automatic);
    page->close();
}

TEST_F(OutcomePageTest, theDifferenceDocumentTakesTheShiftThatHoldsTheTimeThreeHoursFromNow)
{
    using std::chrono::hours;
    using std::chrono::minutes;
    // The night shift begins at 20:00 and ends at 08:00, so its end is smaller than its start and
    // the search has to follow it over midnight.
    const WorkShiftModel day{.id = 1, .zskId = 3, .shiftNumb = 1, .timefrom = hours(8), .timeto = hours(20)},
        night{.id = 2, .zskId = 3, .shiftNumb = 2, .timefrom = hours(20), .timeto = hours(8)};
    setDocs(false, true);
    struct Case {
        const char *name;
        std::vector<WorkShiftModel> shifts;
        int hour, minute;
        qint64 mainShift;
        std::optional<qint64> differenceShift;
    };
    // Three hours are added to the clock and the shift is looked up: 18:30 gives 21:30, the night
    // shift; 10:00 gives 13:00 and 06:30 gives 09:30, both the day shift. With the day shift alone
    // nothing holds 21:30, and the field stays empty.
    const Case cases[] = {
        {"evening: the night shift three hours on", {day, night}, 18, 30, 1, 2},
        {"morning: still the day shift", {day, night}, 10, 0, 1, 1},
        {"dawn: the day shift begins within three hours", {day, night}, 6, 30, 2, 1},
        {"no shift holds the time three hours on: none, not the main one's", {day}, 18, 30, 1, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        store->workShiftList.assign(c.shifts);
        // The clock decides, not the weighing times: those are 09:30 and 10:00 in every case,
        // while the expected shift changes with the hour set here.
        clock.set(DateTime::fromParts(2024, 3, 1, c.hour, c.minute));
        OutcomeModel m = shipment();
        m.wshiftId = c.mainShift;
        auto page = open({.currentDocId = add(m), .parentReestrDocId = task()});
        dialogs->confirmAnswers = {true, true};
        page->status.set(S::closed);
        runVoid(page->onStatusChanged(S::inWork, S::closed));
        const qint64 id = *page->localId.value();
        EXPECT_EQ(repo->getDocOutcome(id)->wshiftId, c.mainShift) << "the main shipment keeps its shift";
        const std::optional<OutcomeModel> difference = repo->getDocOutcomeFromOverload(id);
        ASSERT_TRUE(difference);
        EXPECT_EQ(difference->wshiftId, c.differenceShift);
        page->close();
    }
}

TEST_F(OutcomePageTest, theOverloadLinkLeavesThePageForItsPartnerShipmentInTheSameOrder)
{
    // The real page is registered here, so the navigator builds the controllers itself and the
    // fixture's open() is not needed.
    registerOutcomePage(pages);
    const qint64 order = task();
    OutcomeModel main = shipment(S::closed);
    main.taskLocalId = order;
    main.isOverloaded = true;
    const qint64 mainId = add(main);
    OutcomeModel difference = shipment(S::closed);
    difference.taskLocalId = order;
    difference.overloadLocalId = mainId;
    difference.ttnNumber = u"A1-ОТ-7-П"_s;
    const qint64 differenceId = add(difference);

    // The options travel as a typed value under kArgKey. The push ends only when its page is left,
    // so it is started and not awaited, and the caller gets a handle to look at later.
    const auto pushed = [&](qint64 id) {
        QVariantMap args;
        args.insert(QString::fromLatin1(DocOutcomePageOpt::kArgKey),
                    QVariant::fromValue(DocOutcomePageOpt{.currentDocId = id, .parentReestrDocId = order}));
        return start(navigator->push(route::docsConcreteOutcome, RouteArgs(args)));
    };
    // Gives the page now on top once it has loaded. After each change of page it is called again,
    // because a pointer taken earlier belongs to a page that has left.
    const auto top = [&] {
        auto *page = dynamic_cast<DocsConcreteOutcomePageController *>(navigator->currentController());
        EXPECT_TRUE(page && QTest::qWaitFor([&] { return !page->isLoading.value(); }, 5000));
        return page;
    };

    auto opened = pushed(mainId);
    DocsConcreteOutcomePageController *page = top();
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->overloadChildDoc);
    EXPECT_EQ(page->overloadChildDoc->id, differenceId);
    // The argument picks the partner: true the difference document, false the main one. This page
    // is the main one, so false has nowhere to go and the page stays.
    page->onOverloadTap(false);
    EXPECT_EQ(navigator->currentController(), page) << "a main shipment has no main document to open";
    EXPECT_FALSE(opened->done);

    page->onOverloadTap(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened->done; }, 5000));
    ASSERT_TRUE(opened->value);
    EXPECT_EQ(*opened->value, QVariant(false)) << "the page is left with the result false";
    // The partner replaces the page instead of lying on top of it, so going back and forth between
    // the two does not pile up pages.
    EXPECT_EQ(navigator->depth(), 1) << "the partner takes the place of the page";
    page = top();
    ASSERT_TRUE(page);
    // The order is handed on with the new id, so the partner opens within the same order as the
    // page that was left.
    EXPECT_EQ(page->opt, (DocOutcomePageOpt{.currentDocId = differenceId, .parentReestrDocId = order}));
    ASSERT_TRUE(page->overloadParentDoc);
    EXPECT_EQ(page->overloadParentDoc->id, mainId);

    // Back to the main shipment through the link of the view.
    useViews();
    {
        // The view lives in this block only: the click inside replaces the page it was made for,
        // and the view must not be used beyond that.
        auto view = std::make_unique<DocsConcreteOutcomePage>(*page, services, [] {});
        view->resize(1280, 720);
        view->show();
        settle();
        auto *link = dynamic_cast<vw::AppTextFieldContent *>(view->field(u"Перегрузка"_s));
        ASSERT_TRUE(link);
        EXPECT_EQ(link->field()->text(), u"A1-ОТ-7"_s);
        QTest::mouseClick(link->field()->lineEdit(), Qt::LeftButton);
    }
    page = top();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->localId.value(), mainId);
    EXPECT_EQ(navigator->depth(), 1);

    // The difference document of a receiving pair is saved through this page: no way there.
    page->isOverloadIncomingPair = true;
    page->onOverloadTap(true);
    EXPECT_EQ(navigator->currentController(), page);
    navigator->pop();
    // A single pop empties the navigator, so the three pages opened one after another took one
    // place between them.
    EXPECT_EQ(navigator->depth(), 0);
}

TEST_F(OutcomePageTest, theDeclarationAndTheWeightCommentTakeSingleBlanksUpToTheirLimits)
{
    useViews();
    const PersonModel weigher = *store->currentUser.value();
    PersonModel support = weigher;
    support.signAdmin = true;
    support.signSupport = true;
    store->currentUser.set(support);

    // A closed shipment with a typed gross and a comment: once it is under correction the
    // declaration and the comment can both be edited, and the comment is required.
    OutcomeModel m = shipment(S::closed);
    m.bruttoInputType = InputType::manual;
    m.weightComment = u"весы"_s;
    auto page = open({.currentDocId = add(m), .parentReestrDocId = task()});
    runVoid(page->onAdminEdit());
    ASSERT_TRUE(page->isAdminEdit.value());
    ASSERT_TRUE(page->isWeightCommentRequired.value()) << "the gross was typed";
    auto view = std::make_unique<DocsConcreteOutcomePage>(*page, services, [] {});
    view->resize(1280, 720);
    view->show();
    settle();

    struct Case {
        const char *caption;
        int limit;
        std::function<QString()> value;
    };
    // The values are read from the page and not from the line edits, so the check covers the whole
    // way from the keys to what would be saved.
    const Case cases[] = {
        {"Декларация", 80, [&] { return page->declarationNumb.value(); }},
        {"Комментировать ручной ввод веса", 200, [&] { return page->weightComment.value().value_or(QString()); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        auto *field = dynamic_cast<vw::AppTextFieldContent *>(view->field(QString::fromUtf8(c.caption)));
        ASSERT_TRUE(field);
        QLineEdit *edit = field->field()->lineEdit();
        ASSERT_TRUE(edit->isEnabled());
        // Selected first, so that the typing replaces the comment already there.
        edit->selectAll();
        QTest::keyClicks(edit, u"D   -  1"_s);
        EXPECT_EQ(c.value(), u"D - 1"_s);
        // The text so far shrank to the 5 characters "D - 1". Typing as many more as the limit
        // allows goes 5 over it: the surplus must be dropped at the end, with the beginning kept.
        QTest::keyClicks(edit, QString(c.limit, u'x'));
        EXPECT_EQ(c.value().size(), c.limit);
        EXPECT_TRUE(c.value().startsWith(u"D - 1x"_s));
    }
    view.reset();
    page->close();
    store->currentUser.set(weigher);
}

// The two cases differ only in the scale's platform. The mechanical one ends after the first
// checks, as no comment is asked; the digital one goes on through writing, saving and dropping the
// comment.
TEST_F(OutcomePageTest, aTypedWeightAsksForACommentOnlyOnADigitalScaleAndAReweighingDropsIt)
{
    QLocale::setDefault(QLocale(QStringLiteral("ru_RU")));   // the tooltips' language
    struct Case {
        WeighingPlatform platform;
        bool asked;
    };
    for (const Case &c : {Case{WeighingPlatform::digital, true}, Case{WeighingPlatform::mechanical, false}}) {
        SCOPED_TRACE(static_cast<int>(c.platform));
        settings.m_weighing.platform = c.platform;
        // Reloaded before the page is opened, so that the page sees the platform of its case.
        runVoid(settingsStore->realoadSettings({.all = true}));
        OutcomeModel m = shipment();
        // The tare is left empty, so that typing it below is the only manual input and the gross,
        // marked automatic, asks for nothing.
        m.tara.reset();
        m.taraInputType.reset();
        m.netto.reset();
        m.bruttoInputType = InputType::automatic;
        auto page = open({.currentDocId = add(m), .parentReestrDocId = task()});
        ASSERT_FALSE(page->isWeightCommentRequired.value()) << "the gross came from the scale";

        // The weigher types the tare.
        page->tara.set(15000);
        page->onWeightChanged();
        EXPECT_EQ(page->isWeightCommentRequired.value(), c.asked);
        EXPECT_EQ(tooltipsName(page->statusButtonTooltips.value(), u"Комментарий ручного ввода веса "_s), c.asked)
            << "closing waits for the comment";
        if (!c.asked) {
            page->close();
            continue;
        }
        page->onWeightCommentChanged(u"весы стояли"_s);
        EXPECT_FALSE(tooltipsName(page->statusButtonTooltips.value(), u"Комментарий ручного ввода веса "_s));
        // The author is recorded with the comment and has to go with it: the checks after the
        // reweighing expect both to be empty, on the page and in the row.
        EXPECT_EQ(page->chUserWeightCommentId, store->currentUser.value()->id) << "the signed-in person wrote it";
        ASSERT_TRUE(valueOf(run(page->onApplyTap(u"AppButton.apply"_s))));
        EXPECT_EQ(repo->getDocOutcome(*page->localId.value())->chUserWeightCommentId, store->currentUser.value()->id);

        // Weighed again from the scale: the comment on the typed tare goes.
        page->taraAuto.set(14900);
        page->tara.set(14900);
        page->onWeightChanged();
        EXPECT_FALSE(page->isWeightCommentRequired.value());
        EXPECT_FALSE(page->weightComment.value());
        EXPECT_FALSE(page->chUserWeightCommentId);
        // The drop has to be saved too; otherwise the row would keep the comment and its author
        // for a tare that is now automatic.
        ASSERT_TRUE(valueOf(run(page->onApplyTap(u"AppButton.apply"_s))));
        const auto saved = repo->getDocOutcome(*page->localId.value());
        EXPECT_FALSE(saved->weightComment);
        EXPECT_FALSE(saved->chUserWeightCommentId);
        EXPECT_EQ(saved->taraInputType, InputType::automatic);
        page->close();
    }
    QLocale::setDefault(QLocale::c());
}

TEST_F(OutcomePageTest, aReweighingEmptiesTheCommentFieldSoATypedWeightAsksForANewComment)
{
    useViews();
    // As before the tare is still to come, so the gross from the scale asks for no comment and the
    // row appears only with the typed tare.
    OutcomeModel m = shipment();
    m.tara.reset();
    m.taraInputType.reset();
    m.netto.reset();
    m.bruttoInputType = InputType::automatic;
    auto page = open({.currentDocId = add(m), .parentReestrDocId = task()});
    auto view = showView(*page);
    page->tara.set(15000);
    page->onWeightChanged();
    ASSERT_TRUE(page->isWeightCommentRequired.value());
    auto *row = dynamic_cast<vw::AppTextFieldContent *>(view->field(u"Комментировать ручной ввод веса"_s));
    ASSERT_TRUE(row);
    vw::AppTextField *field = row->field();
    settle();
    ASSERT_TRUE(row->isVisible());
    // Typed through the line edit and not set on the page, so the field holds text of its own that
    // the page must later clear.
    QTest::keyClicks(field->lineEdit(), u"scale off"_s);
    ASSERT_EQ(page->weightComment.value(), std::optional(u"scale off"_s));

    page->taraAuto.set(14900);
    page->tara.set(14900);
    page->onWeightChanged();
    ASSERT_FALSE(page->weightComment.value());
    // Clearing the value on the page is half the work: text left in the line edit would look like
    // a comment while the page has none.
    EXPECT_EQ(field->text(), QString()) << "the field holds no comment the page dropped";

    // 15100 differs from the 14900 kept from the scale, so the tare counts as typed again. The old
    // comment must not return: the field comes back empty and marked.
    page->tara.set(15100);
    page->onWeightChanged();
    ASSERT_TRUE(page->isWeightCommentRequired.value());
    settle();
    EXPECT_TRUE(row->isVisible());
    EXPECT_EQ(field->text(), QString());
    EXPECT_TRUE(field->isMarked()) << "a new comment is asked for";
    view.reset();
    page->close();
    endViews();
}

// The sender split its shipment into 500 and 501. This site may change its copies only when it
// holds both, because the weights and choices of the pair are handled as one; with the copy of 500
// alone the page is frozen.
TEST_F(OutcomePageTest, anIncomingCopyOfASplitShipmentIsFrozenUnlessTheWholePairIsThere)
{
    addSplitSender();
    const qint64 copyId = add(receivingCopy(500));

    auto alone = open({.currentDocId = copyId});
    EXPECT_TRUE(alone->isFrozen.value()) << "the receiving copy of the overload part is missing";
    EXPECT_FALSE(alone->isOverloadIncomingPair);
    EXPECT_FALSE(alone->editable());
    alone->close();

    // The second copy is stored and the first opened again: whether a page is frozen is worked out
    // from the rows present when it loads.
    const qint64 overloadCopyId = add(receivingCopy(501));
    auto pair = open({.currentDocId = copyId});
    EXPECT_FALSE(pair->isFrozen.value());
    EXPECT_TRUE(pair->isOverloadIncomingPair);
    // The page shows the pair as one delivery. Each copy holds a net of 37000 here, so the page
    // shows 74000, while the hint below adds the sender's own 25000 and 12000.
    EXPECT_EQ(pair->netto.value(), 37000 + 37000) << "both copies' net";
    EXPECT_EQ(pair->nettoHint.value(), u"При отгрузке: 37000 (25000+12000)"_s);
    // Each copy links to the other, as the sender's main shipment and its part do.
    ASSERT_TRUE(pair->overloadChildDoc);
    EXPECT_EQ(pair->overloadChildDoc->id, overloadCopyId);
    EXPECT_FALSE(pair->overloadParentDoc);
    pair->close();
    // The same pair seen from its other end: the copy of the part names the main copy as its
    // parent and has no child.
    auto part = open({.currentDocId = overloadCopyId});
    ASSERT_TRUE(part->overloadParentDoc);
    EXPECT_EQ(part->overloadParentDoc->id, copyId);
    EXPECT_FALSE(part->overloadChildDoc);
    part->close();
}

// The pair is handled on the main copy's page, and the save has to bring the second row into line:
// shared choices are carried over, while the identity of the difference copy, its parent and its
// number, stays its own.
TEST_F(OutcomePageTest, theReceivingCopyOfASplitShipmentGivesItsChoicesToTheDifferenceCopy)
{
    store->storeList.assign({StoreModel{.id = 84, .stNum = u"С-1"_s, .cellControl = true}, StoreModel{.id = 81, .stNum = u"С1"_s}});
    store->storeplaceList.assign({StoreplaceModel{.id = 92, .parentId = 84, .num = 2}});
    addSplitSender();
    OutcomeModel copy = receivingCopy(500);
    // The main copy has no store yet, and its weigher is set to an id the shared test data does
    // not use, so both can be recognised after the save.
    copy.stFromId.reset();
    copy.stoperId = 57583;
    copy.weightUserId = 77;
    const qint64 copyId = add(copy);
    // The difference copy arrived with the sender's vehicle, driver and store.
    OutcomeModel overloadCopy = receivingCopy(501);
    // Each value set here differs from the main copy's, so being equal after the save proves that
    // it was carried over and not there from the start.
    overloadCopy.transportId = 12;
    overloadCopy.trailerId.reset();
    overloadCopy.driverId = 32;
    overloadCopy.stFromId = 81;
    overloadCopy.stoperId = 9688;
    overloadCopy.materialId = 41;
    overloadCopy.faceaccId.reset();
    const qint64 overloadCopyId = add(overloadCopy);

    auto page = open({.currentDocId = copyId});
    ASSERT_TRUE(page->isOverloadIncomingPair);
    page->storeController().onStoreSelected(store->storeList.value()[0]);
    page->storeController().onCellSelected(store->storeplaceList.value()[0]);
    page->onPayerSelected(store->agnList.value()[1]);
    page->onWeightCommentChanged(u"весы"_s);
    ASSERT_TRUE(valueOf(run(page->onApplyTap(u"AppButton.apply"_s))));

    const OutcomeModel main = *repo->getDocOutcome(copyId);
    const OutcomeModel difference = *repo->getDocOutcome(overloadCopyId);
    EXPECT_EQ(main.stFromId, 84);
    EXPECT_EQ(main.cellFromId, 92);
    struct Field {
        const char *name;
        std::function<QVariant(const OutcomeModel &)> of;
    };
    // An empty id becomes an invalid QVariant, so an empty field equals only another empty one and
    // never an id.
    const auto id = [](const std::optional<qint64> &v) { return v ? QVariant(*v) : QVariant(); };
    const Field fields[] = {
        {"store", [&](const OutcomeModel &m) { return id(m.stFromId); }},
        {"cell", [&](const OutcomeModel &m) { return id(m.cellFromId); }},
        {"store operation", [&](const OutcomeModel &m) { return id(m.stoperId); }},
        {"material", [&](const OutcomeModel &m) { return id(m.materialId); }},
        {"vehicle", [&](const OutcomeModel &m) { return id(m.transportId); }},
        {"trailer", [&](const OutcomeModel &m) { return id(m.trailerId); }},
        {"driver", [&](const OutcomeModel &m) { return id(m.driverId); }},
        {"face account", [&](const OutcomeModel &m) { return id(m.faceaccId); }},
        {"payer", [&](const OutcomeModel &m) { return id(m.payerId); }},
        {"cargo point to", [&](const OutcomeModel &m) { return id(m.cargoPointToId); }},
        {"weigher", [&](const OutcomeModel &m) { return id(m.weightUserId); }},
        {"status", [&](const OutcomeModel &m) { return QVariant(int(m.status.value())); }},
        {"tara", [&](const OutcomeModel &m) { return QVariant(m.tara.value_or(-1)); }},
        {"comment", [&](const OutcomeModel &m) { return QVariant(m.weightComment.value_or(QString())); }},
    };
    for (const Field &f : fields) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(f.of(difference), f.of(main));
    }
    EXPECT_EQ(difference.weightUserId, 77) << "the weigher of the main copy";
    EXPECT_EQ(difference.payerId, 71);
    // The two rows share out the net the page shows as one sum. The fallbacks differ, 0 for the
    // rows and -1 for the page, so weights that are all empty cannot pass for equal.
    EXPECT_EQ(main.netto.value_or(0) + difference.netto.value_or(0), page->netto.value().value_or(-1));
    EXPECT_EQ(difference.parentId, 501) << "the difference copy stays the copy of its own shipment";
    EXPECT_EQ(difference.docNum, overloadCopy.docNum);
    page->close();
}

// Two ids are in play: the server is asked with its own id for the shipment, 600, while the
// certificate record is kept under the local id. The request belongs to the step into
// receivingVSD; before that the call does nothing.
TEST_F(OutcomePageTest, theFirstCertificateRequestRunsOnlyInGettingVsdAndKeepsOneRecord)
{
    setDocs(true, false);
    OutcomeModel m = shipment();
    m.materialId = 41;
    m.serverId = 600;
    const qint64 id = add(m);
    auto page = open({.currentDocId = id, .parentReestrDocId = task()});
    runVoid(page->firstAttemptToGetVsd());
    EXPECT_TRUE(certificateRequests.empty()) << "not in Getting VSD";
    EXPECT_FALSE(repo->getDocFgisMercuryFromOutcome(id));

    // A record left by an earlier request is updated, not doubled.
    FgisMercuryModel earlier = FgisMercuryModel::emptyFor(id);
    earlier.id = repo->addDocFgisMercury(earlier);
    // The answer comes with id -1 and the server's shipment id. It has to be merged into the
    // earlier record, so that the record's id and the local shipment id survive and only the
    // certificate's data is taken.
    certificateAnswer = FgisMercuryModel{.id = -1, .outcomeId = 600, .vsdUuid = u"uuid-1"_s};
    page->status.set(S::receivingVSD);
    runVoid(page->onStatusChanged(S::inWork, S::receivingVSD));
    EXPECT_EQ(certificateRequests, std::vector<qint64>({600}));
    int records = 0;
    for (const FgisMercuryModel &r : repo->getDocFgisMercuryList())
        records += r.outcomeId == id;
    EXPECT_EQ(records, 1);
    EXPECT_EQ(repo->getDocFgisMercuryFromOutcome(id)->id, earlier.id);
    EXPECT_EQ(repo->getDocFgisMercuryFromOutcome(id)->vsdUuid, u"uuid-1"_s);
    EXPECT_EQ(sends, 1) << "a shipment in Getting VSD is sent";
    page->close();
}

TEST_F(OutcomePageTest, aShipmentWaitingForItsCertificateAsksEveryThreeSecondsUntilNoMoreIsNeeded)
{
    setDocs(true, false);
    using R = FgisMercRStatuses;
    // What the third request meets.
    struct Case {
        const char *name;
        std::optional<FgisMercuryModel> answer;
        bool fails;
        bool unreachable;
        int requestsAtEnd;
    };
    // The requests fall at 0, 3 and 6 seconds of fake time, and the first two find nothing. An
    // issued certificate, a refusal or an error on the third ends the polling at 3; an unreachable
    // server does not, so requests at 9 and 12 seconds bring the count to 5.
    const Case cases[] = {
        {"certificate issued", FgisMercuryModel{.regionalizationStatus = R::allowed, .vsdUuid = u"u-1"_s}, false, false, 3},
        {"regionalization forbidden", FgisMercuryModel{.regionalizationStatus = R::forbidden}, false, false, 3},
        {"an error", std::nullopt, true, false, 3},
        {"server unreachable", std::nullopt, false, true, 5},
    };
    qint64 serverId = 600;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        certificateAnswer.reset();
        certificateFailure.reset();
        serverTimeAnswer = DateTime::fromParts(2024, 3, 1, 12);
        OutcomeModel m = shipment(S::receivingVSD);
        m.materialId = 41;
        // Each case gets a shipment with a server id of its own, since the rows of earlier cases
        // stay in the database.
        m.serverId = ++serverId;
        const qint64 id = add(m);
        FgisMercuryModel waiting = FgisMercuryModel::emptyFor(id);
        repo->addDocFgisMercury(waiting);
        auto page = open({.currentDocId = id, .parentReestrDocId = task()});
        // The first request belongs to the loading itself; the timer then adds one every 3000 ms,
        // as the two steps below show.
        EXPECT_EQ(page->certificateRequests(), 1) << "the loading asks at once";
        timers->advanceMs(2999);
        EXPECT_EQ(page->certificateRequests(), 1);
        timers->advanceMs(1);
        EXPECT_EQ(page->certificateRequests(), 2);
        // Changed after the second request, so the page meets the new answer in the middle of its
        // polling and not while loading.
        certificateAnswer = c.answer;
        if (c.fails)
            certificateFailure = u"Сбой ФГИС"_s;
        if (c.unreachable)
            serverTimeAnswer.reset();
        timers->advanceMs(3000);
        timers->advanceMs(3000);
        timers->advanceMs(3000);
        EXPECT_EQ(page->certificateRequests(), c.requestsAtEnd);
        // A server that cannot be reached is told apart from an error: it sets this flag, leaves
        // vsdError empty and lets the polling go on.
        EXPECT_EQ(page->isVsdServerUnavailable.value(), c.unreachable);
        EXPECT_EQ(page->vsdError.value().has_value(), c.fails);
        if (c.fails) {
            EXPECT_EQ(*page->vsdError.value(), u"Сбой ФГИС"_s);
            // The failure is taken away before the tap, so the fourth request is an ordinary one.
            // It starts at once, without the timer.
            certificateFailure.reset();
            page->upgradeVsdTap();
            EXPECT_EQ(page->certificateRequests(), 4) << "the weigher asks again";
        }
        page->close();
        // One more period after the close: a retry left behind would show itself in the count of
        // active timers.
        timers->advanceMs(3000);
        EXPECT_EQ(timers->activeCount(), 0) << "closing stops the retries";
    }
}

TEST_F(OutcomePageTest, closingWithoutAReachableServerDeletesOnlyRecordsStillWaiting)
{
    OutcomeModel m = shipment();
    const qint64 id = add(m);
    // Three records cover the ways to go wrong: one still waiting for this shipment, one already
    // issued for it, and one waiting for another shipment. Only the first may be deleted.
    FgisMercuryModel waiting = FgisMercuryModel::emptyFor(id);
    waiting.id = repo->addDocFgisMercury(waiting);
    FgisMercuryModel issued = FgisMercuryModel::emptyFor(id);
    // The certificate's own identifier is what makes the record an issued one; without it the
    // record would be deleted like the first.
    issued.vsdUuid = u"uuid-2"_s;
    issued.id = repo->addDocFgisMercury(issued);
    FgisMercuryModel other = FgisMercuryModel::emptyFor(add(shipment()));
    other.id = repo->addDocFgisMercury(other);
    docs->closeCertificates(id);
    QList<qint64> left;
    for (const FgisMercuryModel &r : repo->getDocFgisMercuryList())
        left << r.id;
    EXPECT_EQ(left, QList<qint64>({issued.id, other.id}));
}

TEST_F(OutcomePageTest, theAdministratorIsRefusedOnALockedShipmentAndPrintsTheWaybillOfTheSite)
{
    OutcomeModel m = shipment(S::closed);
    // This lock sits on the shipment itself, apart from the lock date of the site. The refusal
    // shows it to the second, so the text below follows from this value.
    m.lockDate = DateTime::fromParts(2024, 2, 1, 10);
    auto page = open({.currentDocId = add(m)});
    runVoid(page->onAdminEdit());
    // The single dialog is the refusal: the administrator is not asked anything, and the page does
    // not enter the correction.
    ASSERT_EQ(dialogs->requests.size(), 1u);
    EXPECT_EQ(dialogs->requests[0].message.text, u"Редактирование документа запрещено!"_s);
    EXPECT_EQ(dialogs->requests[0].message.description, u"(От 01.02.2024 10:00:00)!"_s);
    EXPECT_FALSE(page->isAdminEdit.value());

    // The underscore keeps the name clear of the fixture's open(), which is called a few lines
    // below.
    OutcomeModel open_ = shipment(S::closed);
    PersonModel admin = *store->currentUser.value();
    admin.signAdmin = true;
    store->currentUser.set(admin);
    auto correcting = open({.currentDocId = add(open_)});
    ASSERT_TRUE(correcting->isPolling());
    runVoid(correcting->onAdminEdit());
    EXPECT_TRUE(correcting->isAdminEdit.value());
    // A reading during the correction could put the stored values over what the administrator has
    // just typed, so the polling pauses here and starts again after the save.
    EXPECT_FALSE(correcting->isPolling()) << "the re-reading stops while the administrator corrects";
    correcting->brutto.set(39000);
    runVoid(correcting->onAdminSave());
    EXPECT_FALSE(correcting->isAdminEdit.value());
    EXPECT_TRUE(correcting->isPolling());
    EXPECT_EQ(repo->getDocOutcome(*correcting->localId.value())->brutto, 39000);
    correcting->close();

    struct Case {
        std::optional<bool> lots;
        PrintForm form;
    };
    // Only a weighing place that uses lots prints sp340; one that does not, or no place at all,
    // gives sp311. The case without a place comes last, because it clears the value that the other
    // two copy and change.
    for (const Case c : {Case{true, PrintForm::sp340}, Case{false, PrintForm::sp311}, Case{std::nullopt, PrintForm::sp311}}) {
        if (c.lots) {
            WeightZoneModel wp = *store->currentWp.value();
            wp.useLots = *c.lots;
            store->currentWp.set(wp);
        } else {
            store->currentWp.set(std::nullopt);
        }
        print->requests.clear();
        // The page used here is the locked one: a lock forbids the correction but not the print.
        runVoid(page->onPrintTap());
        ASSERT_EQ(print->requests.size(), 1u);
        EXPECT_EQ(print->requests[0].form, c.form);
        EXPECT_EQ(print->requests[0].ids, QList<qint64>({*page->localId.value()}));
    }
    page->close();
}

TEST_F(OutcomePageTest, aPrintNoViewerOpensIsOneHandledMessageNamingTheFile_neverAnUnhandledError)
{
    std::vector<QString> unhandled;
    setUnhandledErrorHandler([&](std::exception_ptr e, const QString &) { unhandled.push_back(errDescription(e)); });
    const qint64 id = add(shipment(S::closed));
    auto page = open({.currentDocId = id});
    FgisMercuryModel certificate = FgisMercuryModel::emptyFor(id);
    certificate.id = 77;
    // Put on the page directly, with no record in the repository, so that the certificate sheet
    // has something to print.
    page->fgisMercury.set(certificate);
    const QString refusal = u"Невозможно открыть документ: file:///tmp/temp_vellmora_sp311_1700000000000.pdf"_s;

    struct Case {
        const char *name;
        std::function<void()> tap;
        PrintForm form;
    };
    // The two ways of printing differ in form: the waybill's tap is awaited, while
    // printCertificate starts the print and returns. Either way the failure must end in a dialog.
    const std::vector<Case> cases{
        {"the waybill", [&] { runVoid(page->onPrintTap()); }, PrintForm::sp311},
        {"the certificate sheet", [&] { page->printCertificate(true); }, PrintForm::outcomeVsd},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dialogs->requests.clear();
        print->requests.clear();
        // Set again for each case, after the earlier dialogs and requests are cleared, so that
        // each case meets one refusal of its own.
        print->failWith = std::make_exception_ptr(std::runtime_error(refusal.toStdString()));
        c.tap();
        // The second case is not awaited, so the dialog may come only after the tap has returned.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs->requests.empty(); }, 5000));
        ASSERT_EQ(print->requests.size(), 1u);
        EXPECT_EQ(print->requests[0].form, c.form);
        ASSERT_EQ(dialogs->kinds(), QStringList{u"failure"_s});
        EXPECT_EQ(dialogs->requests[0].message.text, refusal) << "the message names the written file";
    }
    EXPECT_EQ(unhandled.size(), 0u) << "no print failure reaches the unhandled-error report";
    page->close();
    setUnhandledErrorHandler({});
}

TEST_F(OutcomePageTest, theRouteTakesItsTypedOptionsAndTheChangeLogOpensTheShipmentReadOnly)
{
    registerOutcomePage(pages);
    const qint64 order = task();
    OutcomeModel m = shipment();
    m.taskLocalId = order;
    const qint64 id = add(m);

    // The same two ids that a row of the journal would give; the page must load from this typed
    // value alone.
    DocOutcomePageOpt opt{.currentDocId = id, .parentReestrDocId = order};
    QVariantMap args;
    args.insert(QString::fromLatin1(DocOutcomePageOpt::kArgKey), QVariant::fromValue(opt));
    // The push ends only when the page is popped, so its handle is kept and checked after the pop
    // below.
    auto opened = start(navigator->push(route::docsConcreteOutcome, RouteArgs(args)));
    auto *page = dynamic_cast<DocsConcreteOutcomePageController *>(navigator->currentController());
    ASSERT_TRUE(page);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->isLoading.value(); }, 5000));
    EXPECT_TRUE(page->loadError.value().isEmpty());
    EXPECT_EQ(page->localId.value(), id);
    EXPECT_EQ(page->outcomeTaskDoc->id, order);
    navigator->pop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened->done; }, 5000));

    EXPECT_THROW(start(navigator->push(route::docsConcreteOutcome, RouteArgs())), RouteError)
        << "the options are required";

    // A registry of its own, in which a recording double takes the place of the shipment page: the
    // change log's arguments can be read without building that page.
    PageRegistry logPages;
    RecordingRoutes routes;
    routes.stand(logPages, {route::docsConcreteOutcome});
    routes.results.push_back(QVariant());
    Navigator logNavigator(services, logPages);
    DocChangeLogPageController log(services, logNavigator, RouteArgs());
    log.start();
    DocChangeModel entry;
    entry.docType = IDocumentType::outcome;
    entry.docId = id;
    runVoid(log.goToDoc(entry));
    ASSERT_EQ(routes.openings.size(), 1u);
    const QVariant passed = routes.openings[0].args.value(QString::fromLatin1(DocOutcomePageOpt::kArgKey));
    // The type is checked before the value, since value<T>() gives a default object when the
    // variant holds something else, and the comparison would then fail without saying why.
    ASSERT_EQ(passed.metaType(), QMetaType::fromType<DocOutcomePageOpt>());
    // The log entry names only the shipment. The order in these options has to be looked up
    // through the shipment's taskLocalId.
    EXPECT_EQ(passed.value<DocOutcomePageOpt>(),
              (DocOutcomePageOpt{.fromChLog = true, .readonly = true, .currentDocId = id, .parentReestrDocId = order}));
    log.close();
}

// Four views in turn: a failed load, a view made before the loading, a shipment in work saved by
// the OK button, and a closed one under correction. Each view is reset before its page is closed,
// as it refers to the page.
TEST_F(OutcomePageTest, theViewShowsTheLoadingErrorOrTheShipmentAndItsOkButtonSavesAndCloses)
{
    useViews();

    auto broken = open({.currentDocId = 404});
    auto errorView = std::make_unique<DocsConcreteOutcomePage>(*broken, services, [] {});
    errorView->resize(640, 480);
    errorView->show();
    settle();
    ASSERT_TRUE(errorView->loadingLabel());
    EXPECT_TRUE(errorView->loadingLabel()->isVisible());
    EXPECT_TRUE(errorView->loadingLabel()->text().startsWith(u"Ошибка при загрузке данных документа: "_s));
    EXPECT_FALSE(errorView->saveButton()) << "nothing but the close button";
    errorView.reset();
    broken->close();

    // A view made before the loading follows the number the loading asks for
    // (the number field is an administrator's).
    const PersonModel weigher = *store->currentUser.value();
    PersonModel numberReader = weigher;
    numberReader.signAdmin = true;
    store->currentUser.set(numberReader);
    // Built by hand because open() starts the page and waits for it, while here the view has to
    // exist before start(). The callbacks for sending and certificates stay unset, as this page
    // only loads.
    OutcomePageLinks links{*store, *docs, *sys, nullptr, *settingsStore, PageSeams::of(services), *navigator, {}, {}};
    DocsConcreteOutcomePageController fresh(std::move(links), {.parentReestrDocId = task()});
    auto freshView = std::make_unique<DocsConcreteOutcomePage>(fresh, services, [] {});
    freshView->resize(640, 480);
    freshView->show();
    settle();
    // The field has to appear later by itself: after start() the same view is looked at again, not
    // a new one.
    EXPECT_FALSE(freshView->numberField()) << "still loading";
    fresh.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fresh.isLoading.value(); }, 5000));
    settle();
    ASSERT_TRUE(freshView->numberField());
    EXPECT_EQ(freshView->numberField()->field()->text(), u"15"_s);
    freshView.reset();
    fresh.close();
    store->currentUser.set(weigher);

    OutcomeModel m = shipment();
    m.error = u"Неверный склад"_s;
    auto page = open({.currentDocId = add(m), .parentReestrDocId = task()});
    auto view = std::make_unique<DocsConcreteOutcomePage>(*page, services, [] {});
    view->resize(1280, 720);
    view->show();
    settle();
    ASSERT_TRUE(view->saveButton());
    EXPECT_TRUE(view->messagePanel()->isVisible());
    EXPECT_TRUE(view->messageTexts().contains(u"Ошибка документа: Неверный склад"_s));
    EXPECT_FALSE(view->transportField()->isEnabled()) << "the vehicle is chosen in Draft only";
    EXPECT_TRUE(view->saveButton()->isActive());
    page->tara.set(15500);
    page->onWeightChanged();
    settle();
    // Fake time does not move here, so the delayed save after the weight change cannot be the one
    // that stores 15500; it must be the button. The view's leave callback is empty, which is why
    // the test closes the page itself.
    view->saveButton()->press();
    ASSERT_TRUE(QTest::qWaitFor([&] { return repo->getDocOutcome(*page->localId.value())->tara == 15500; }, 5000));
    view.reset();
    page->close();

    PersonModel admin = *store->currentUser.value();
    admin.signAdmin = true;
    store->currentUser.set(admin);
    auto closed = open({.currentDocId = add(shipment(S::closed))});
    auto closedView = std::make_unique<DocsConcreteOutcomePage>(*closed, services, [] {});
    closedView->resize(1280, 720);
    closedView->show();
    settle();
    ASSERT_TRUE(closedView->adminButton());
    EXPECT_EQ(closedView->adminButton()->setup().text, u"Редактировать документ"_s);
    closedView->adminButton()->press();
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed->isAdminEdit.value(); }, 5000));
    settle();
    EXPECT_EQ(closedView->adminButton()->setup().text, u"Применить изменения"_s);
    // For the shipment in work the same field was disabled; under correction it opens although the
    // shipment is closed.
    EXPECT_TRUE(closedView->transportField()->isEnabled()) << "the administrator may change the vehicle";
    closedView.reset();
    closed->close();
    settle();
    vw::setTimerFactory(nullptr);
    QLocale::setDefault(QLocale::c());
}

TEST_F(OutcomePageTest, aStoreThatKeepsCellsIsPutToWorkOnceTheWeigherChoosesItsCell)
{
    useViews();
    // The store with cells stands first and the plain one second, so the positions used below mean
    // 84 and 81 once the locked store is left out.
    store->storeList.assign({StoreModel{.id = 84, .stNum = u"С-1"_s, .cellControl = true},
                             StoreModel{.id = 81, .stNum = u"С1"_s}, StoreModel{.id = 82, .signLock = true}});
    // Cell 93 belongs to the other store. The list offered must follow the chosen store, so that
    // position 1 below means cell 92.
    store->storeplaceList.assign({StoreplaceModel{.id = 91, .parentId = 84, .num = 1},
                                  StoreplaceModel{.id = 92, .parentId = 84, .num = 2},
                                  StoreplaceModel{.id = 93, .parentId = 81, .num = 1}});
    // The results arrive after the list is opened, so choosing waits for them. An ASSERT in a
    // lambda leaves only the lambda, which is why each call is wrapped in ASSERT_NO_FATAL_FAILURE
    // to stop the test as well.
    const auto choose = [](vw::AppDropdownContent *field, int index) {
        vw::DropdownLogic &logic = field->dropdown()->logic();
        logic.open();
        ASSERT_TRUE(QTest::qWaitFor([&] { return logic.results().has_value(); }, 5000));
        logic.choose(index);
        settle();
    };

    auto page = open({.parentReestrDocId = task()});
    page->onTransportSelected(store->transportList.value()[0]);
    page->onDriverSelected(store->driverList.value()[0]);
    auto view = showView(*page);
    auto *form = dynamic_cast<AppStoreForm *>(view->field(u"Склад"_s));
    ASSERT_TRUE(form) << "the store and its cell are one form";
    {
        vw::DropdownLogic &stores = form->storeDropdown()->dropdown()->logic();
        stores.open();
        ASSERT_TRUE(QTest::qWaitFor([&] { return stores.results().has_value(); }, 5000));
        EXPECT_EQ(stores.results()->size(), 2u) << "a locked store is not offered";
        stores.close();
    }
    EXPECT_TRUE(form->isEnabled()) << "a draft's store is chosen";

    ASSERT_NO_FATAL_FAILURE(choose(form->storeDropdown(), 0));
    ASSERT_EQ(page->selectedStore.value()->id, 84);
    ASSERT_TRUE(form->cellDropdown());
    EXPECT_TRUE(form->cellDropdown()->isEnabled());
    // Choosing the store alone is not enough to go on: a store with cellControl adds a check that
    // stays failed until a cell is chosen.
    EXPECT_TRUE(tooltipsName(page->statusButtonTooltips.value(), u"Складская ячейка "_s))
        << "the store keeps cells: none is chosen";

    ASSERT_NO_FATAL_FAILURE(choose(form->cellDropdown(), 1));
    ASSERT_TRUE(page->selectedCell.value());
    EXPECT_EQ(page->selectedCell.value()->id, 92);
    EXPECT_FALSE(tooltipsName(page->statusButtonTooltips.value(), u"Складская ячейка "_s));
    ASSERT_TRUE(valueOf(run(page->onApplyTap(u"AppButton.apply"_s))));
    const auto saved = repo->getDocOutcome(*page->localId.value());
    EXPECT_EQ(saved->stFromId, 84);
    EXPECT_EQ(saved->cellFromId, 92);

    // Another store clears the cell.
    ASSERT_NO_FATAL_FAILURE(choose(form->storeDropdown(), 1));
    EXPECT_EQ(page->selectedStore.value()->id, 81);
    // Cell 92 belongs to store 84; kept with store 81 it would name a place that store does not
    // have.
    EXPECT_FALSE(page->selectedCell.value());
    view.reset();
    page->close();

    // The store's title follows the direction of the shipment.
    OutcomeModel sender = shipment(S::closed);
    // The copy below names this shipment as its parent by server id 500, so the sender has to be
    // stored first with that id.
    sender.serverId = 500;
    add(sender);
    OutcomeModel copy = receivingCopy(500);
    copy.stoperId = 57583;
    struct Case {
        DocOutcomePageOpt opt;
        QString title;
    };
    // The title follows the two sites: from this site the store is the sender, an order without a
    // sending site places goods here, and a copy of another site's shipment receives them.
    for (const Case &c : {Case{{.parentReestrDocId = task()}, u"Склад отправитель"_s},
                          Case{{.parentReestrDocId = task(std::nullopt, kSite)}, u"Склад размещения"_s},
                          Case{{.currentDocId = add(copy)}, u"Склад получатель"_s}}) {
        SCOPED_TRACE(c.title.toStdString());
        auto other = open(c.opt);
        auto otherView = showView(*other);
        // The form is found by one fixed caption in all three cases; only the title drawn on its
        // dropdown changes, so that is read from the labels.
        auto *otherForm = dynamic_cast<AppStoreForm *>(otherView->field(u"Склад"_s));
        ASSERT_TRUE(otherForm);
        QStringList captions;
        for (const QLabel *label : otherForm->storeDropdown()->findChildren<QLabel *>())
            captions << label->text();
        EXPECT_TRUE(captions.contains(c.title)) << captions.join(u", "_s).toStdString();
        otherView.reset();
        other->close();
    }
    endViews();
}

// Follows the card through three states: hidden while the shipment has no local id, the local id
// alone after the first save, and the server's id in front of it once the page has read the row
// again.
TEST_F(OutcomePageTest, theIdentityCardShowsTheServerIdAsSoonAsTheReReadBringsIt)
{
    useViews();
    PersonModel admin = *store->currentUser.value();
    admin.signAdmin = true;
    store->currentUser.set(admin);

    // A new shipment: the card appears with its first save.
    auto page = open({.parentReestrDocId = task()});
    auto view = showView(*page);
    auto *card = view->findChild<QLabel *>(u"vm.outcomeIdentity"_s);
    ASSERT_TRUE(card);
    EXPECT_FALSE(card->isVisible()) << "no local id yet";
    page->onTransportSelected(store->transportList.value()[0]);
    page->onDriverSelected(store->driverList.value()[0]);
    page->storeController().onStoreSelected(store->storeList.value()[0]);
    // The card listens to the local id, which exists only once this save has added the row.
    ASSERT_TRUE(valueOf(run(page->onApplyTap(u"AppButton.apply"_s))));
    settle();
    const qint64 id = *page->localId.value();
    EXPECT_TRUE(card->isVisible());
    EXPECT_EQ(card->text(), u"Local: "_s + QString::number(id));

    // Closed and sent: the server's id arrives with the next re-read.
    OutcomeModel closed = *repo->getDocOutcome(id);
    // The close and the server id are written in two steps, so that the page is opened on a closed
    // shipment the server has not yet answered.
    closed.status = S::closed;
    repo->updateDocOutcome(closed, false);
    view.reset();
    page->close();
    auto reopened = open({.currentDocId = id, .parentReestrDocId = task()});
    auto closedView = showView(*reopened);
    card = closedView->findChild<QLabel *>(u"vm.outcomeIdentity"_s);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->text(), u"Local: "_s + QString::number(id));
    closed.serverId = 900;
    repo->updateDocOutcome(closed, false);
    // Called directly instead of waiting for the timer: it does what the three-second reading
    // does, and can be awaited.
    runVoid(reopened->refreshClosed());
    settle();
    EXPECT_EQ(card->text(), u"Srv: 900 Local: "_s + QString::number(id));
    closedView.reset();
    reopened->close();
    endViews();
}

TEST_F(OutcomePageTest, thePostingChoiceIsStoredForTheShipmentFromItsFirstSaveButNotByACorrection)
{
    auto page = open({.parentReestrDocId = task()});
    AppIntroduceController &posting = page->introduceController();
    EXPECT_EQ(posting.introduce.value(), true) << "a new shipment is posted unless the weigher says otherwise";
    // The choice goes to false and back while there is no shipment to store it for. Neither change
    // may leave a record, and the first save must store the last one, true.
    posting.change(false);
    posting.change(true);
    EXPECT_TRUE(repo->getModIntroduceList().isEmpty()) << "no document yet: the choice waits for the first save";
    page->onTransportSelected(store->transportList.value()[0]);
    page->onDriverSelected(store->driverList.value()[0]);
    page->brutto.set(52000);
    page->tara.set(15000);
    page->netto.set(37000);
    ASSERT_TRUE(valueOf(run(page->onApplyTap(u"AppButton.apply"_s))));
    const qint64 id = *page->localId.value();
    // The first save gives the posting controller its document; from then on it has an id to store
    // the choice under.
    EXPECT_EQ(posting.docId(), id);
    const auto record = repo->getModIntroduceFromDoc(id, IDocumentType::outcome);
    ASSERT_TRUE(record) << "the first save stores the choice for the new shipment";
    EXPECT_TRUE(record->introduceDirection);
    ASSERT_TRUE(valueOf(run(page->onApplyTap(u"AppButton.apply"_s))));
    // The second save finds the record by its shipment and does not add another, so the server is
    // not asked to post twice.
    EXPECT_EQ(repo->getModIntroduceList().size(), 1) << "a later save replaces the shipment's record";
    page->close();

    PersonModel admin = *store->currentUser.value();
    admin.signAdmin = true;
    store->currentUser.set(admin);
    const qint64 closedId = add(shipment(S::closed));
    auto correcting = open({.currentDocId = closedId});
    runVoid(correcting->onAdminEdit());
    ASSERT_TRUE(correcting->isAdminEdit.value());
    correcting->brutto.set(51000);
    runVoid(correcting->onAdminSave());
    // The changed gross shows that the correction was really saved, so the absence of a posting
    // record below is not due to a save that failed.
    EXPECT_EQ(repo->getDocOutcome(closedId)->brutto, 51000);
    EXPECT_FALSE(repo->getModIntroduceFromDoc(closedId, IDocumentType::outcome))
        << "a correction leaves the posting as it stands";
    correcting->close();
}

// A closed shipment the server knows is posted from its page; the posting's
// request is held on the wire, then the server takes it and its answer is
// lost (a gateway time-out), then a download tells. The page says at each
// step what is so: the posting is being sent, then it waits for the server
// to be asked (no failure, and the weigher may withdraw it meanwhile), then
// nothing is left to say. A withdrawal saved while the posting waits says it
// waits too, and reaches the server once the download has told.
TEST_F(OutcomePageTest, aPostingWhoseAnswerIsLost_saysOnItsPageItIsSentThenWaitsThenNothing)
{
    useViews();
    sendsReachTheServer = true;
    // The test server reads the same fake clock as the stores, so times from both sides can be
    // compared and move only when the test says so.
    server.store().now = [this] { return clock.now().toQDateTime(); };
    server.store().seed(R"({"get_drivers": [], "get_parties": []})");
    for (const bool withdrawn : {false, true}) {
        SCOPED_TRACE(withdrawn ? "withdrawn while it waits" : "left as posted");
        OutcomeModel closed = shipment(S::closed);
        // The second round works in the same database as the first, so its shipment gets another
        // number and waybill.
        closed.docNum = withdrawn ? 8 : 7;
        closed.ttnNumber = withdrawn ? u"A1-ОТ-8"_s : u"A1-ОТ-7"_s;
        const qint64 id = add(closed);
        // The shipment is sent on its own first: it needs a server id before it can be posted
        // there.
        ASSERT_TRUE(valueOf(run(store->docsShortSendingSynchronize())));
        const std::optional<qint64> serverId = repo->getDocOutcome(id)->serverId;
        ASSERT_TRUE(serverId);
        auto page = open({.currentDocId = id});
        auto view = showView(*page);
        AppIntroduceController &posting = page->introduceController();

        const QString operation = u"introduce_doc"_s;
        // Set before the tap, so that the posting's request cannot pass before the test is ready
        // to hold it.
        const std::shared_ptr<HeldRequest> held = holdNextRequest(server, operation);
        runVoid(posting.onIntroduceTap(true));
        // The send the posting starts, as the program's posting form does.
        auto sending = start(store->docsShortSendingSynchronize(true));
        ASSERT_TRUE(QTest::qWaitFor([&] { return held->body.has_value(); }, 10000));
        // The page learns of a change only at its next reading. The helper moves fake time by one
        // period and then waits in real time for the expected line, where an empty value means no
        // line.
        const auto rereadShows = [&](const std::optional<QString> &waiting) {
            timers->advanceMs(3000);
            return QTest::qWaitFor([&] { return page->introduceWaiting.value() == waiting; }, 5000);
        };
        const QString onTheWire = u"Отработка документа отправляется на сервер"_s;
        ASSERT_TRUE(rereadShows(onTheWire)) << qPrintable(page->introduceWaiting.value().value_or(u"(none)"_s));
        settle();
        EXPECT_TRUE(view->messageTexts().contains(onTheWire)) << qPrintable(view->messageTexts().join(u'|'));

        // The server carries the request out, but its reply is thrown away and a 504 is given
        // instead: the shipment is posted there while the program cannot know it. It therefore
        // must neither report a failure nor send again blindly.
        held->take(*held->body, server);
        held->answer(StandInReply::failure(504, std::nullopt, u"Gateway Time-out"_s));
        ASSERT_TRUE(QTest::qWaitFor([&] { return sending->done; }, 10000));
        const QString waits = u"Отработка документа ожидает проверки на сервере: ответ на её отправку не получен, "
                              u"повторная отправка будет после загрузки данных с сервера"_s;
        ASSERT_TRUE(rereadShows(waits)) << qPrintable(page->introduceWaiting.value().value_or(u"(none)"_s));
        EXPECT_FALSE(page->introduceError.value()) << qPrintable(*page->introduceError.value());
        EXPECT_FALSE(posting.hasError.value()) << "a wait is no failure";
        // The buttons are free again although no answer came, so the weigher can withdraw the
        // posting while it waits.
        EXPECT_FALSE(posting.isActionStarted.value());
        settle();
        const QStringList lines = view->messageTexts();
        EXPECT_TRUE(lines.contains(waits)) << qPrintable(lines.join(u'|'));
        EXPECT_FALSE(lines.join(u'|').contains(u"Ошибка отработки"_s)) << qPrintable(lines.join(u'|'));

        // Counted after the posting was carried out: left alone, the shipment must not be posted a
        // second time, so the number stays; a withdrawal adds exactly one request.
        const std::size_t postings = server.store().value(operation).size();
        if (withdrawn) {
            // The posting is withdrawn while its own outcome is unknown. The line changes to the
            // withdrawal's words, and the request itself has to wait until the state on the server
            // is known.
            posting.change(false);
            const QString withdrawalWaits = u"Отмена отработки документа ожидает проверки на сервере: ответ на её "
                                            u"отправку не получен, повторная отправка будет после загрузки данных с сервера"_s;
            ASSERT_TRUE(rereadShows(withdrawalWaits))
                << qPrintable(page->introduceWaiting.value().value_or(u"(none)"_s));
            settle();
            EXPECT_TRUE(view->messageTexts().contains(withdrawalWaits)) << qPrintable(view->messageTexts().join(u'|'));
        }

        clock.advanceMs(1000);
        ASSERT_TRUE(valueOf(run(store->docsLongtermSendingSynchronize())));
        ASSERT_TRUE(rereadShows(std::nullopt)) << qPrintable(page->introduceWaiting.value().value_or(u"(none)"_s));
        EXPECT_FALSE(page->introduceError.value());
        const std::optional<ModIntroduceModel> record = repo->getModIntroduceFromDoc(id, IDocumentType::outcome);
        // After a withdrawal the record may be gone or hold the direction false; either counts as
        // not posted.
        EXPECT_EQ(record && record->introduceDirection, !withdrawn);
        if (record) {
            EXPECT_TRUE(record->sendingTimestamp);
        }
        EXPECT_EQ(server.store().value(operation).size(), postings + (withdrawn ? 1 : 0));
        const Json *onServer = nullptr;
        for (const Json &r : server.store().value(u"get_outcome_list"_s)) {
            if (r["_0"] == *serverId)
                onServer = &r;
        }
        ASSERT_TRUE(onServer);
        // The server's own record has to agree with the weigher's last word: 0 after the
        // withdrawal, 1 otherwise.
        EXPECT_EQ((*onServer)["_23"], withdrawn ? 0 : 1);
        settle();
        // The stem without its ending, compared without regard to case, matches the line about
        // sending, both waiting lines and the failure line, so one check rules out all of them.
        EXPECT_FALSE(view->messageTexts().join(u'|').contains(u"отработк"_s, Qt::CaseInsensitive))
            << qPrintable(view->messageTexts().join(u'|'));
        view.reset();
        page->close();
    }
    endViews();
}

// A posting or withdrawal that the server refuses (it answers 500 with its
// own words): its page says the server's words, as a failure of the
// posting, never that it waits for the server to be asked; the wait is said
// only where no answer came.
TEST_F(OutcomePageTest, aPostingOrWithdrawalTheServerRefuses_saysOnItsPageTheServersWordsNotAWait)
{
    useViews();
    sendsReachTheServer = true;
    server.store().now = [this] { return clock.now().toQDateTime(); };
    server.store().seed(R"({"get_drivers": [], "get_parties": []})");
    const QString refusal = u"Документ не найден"_s;
    for (const bool withdrawal : {true, false}) {
        SCOPED_TRACE(withdrawal ? "a withdrawal refused" : "a posting refused");
        OutcomeModel closed = shipment(S::closed);
        closed.docNum = withdrawal ? 9 : 10;
        closed.ttnNumber = withdrawal ? u"A1-ОТ-9"_s : u"A1-ОТ-10"_s;
        const qint64 id = add(closed);
        ASSERT_TRUE(valueOf(run(store->docsShortSendingSynchronize())));
        ASSERT_TRUE(repo->getDocOutcome(id)->serverId);
        if (withdrawal) {
            // Only a posting the server has taken can be withdrawn, so it is stored and sent
            // first, and its timestamp is checked before the page is opened.
            repo->addModIntroduce({.docType = IDocumentType::outcome, .docLocalId = id, .introduceDirection = true});
            ASSERT_TRUE(valueOf(run(store->docsShortSendingSynchronize())));
            ASSERT_TRUE(repo->getModIntroduceFromDoc(id, IDocumentType::outcome)->sendingTimestamp);
        }
        auto page = open({.currentDocId = id});
        auto view = showView(*page);
        AppIntroduceController &posting = page->introduceController();

        const QString operation = u"introduce_doc"_s;
        // The wrapper removes itself at its first call, so one request is refused and a later one
        // would reach the server's own handler. It answers with a failure that carries a code and
        // a text, which tells a refusal from an answer that was lost.
        server.wrap(operation, [&](const Json &, CentralServerStandIn &s, const CentralServerStandIn::Handler &,
                                   CentralServerStandIn::Responder answer) {
            s.unwrap(operation);
            answer(StandInReply::failure(500, CentralServerStandIn::kNoSuchDocumentCode, refusal));
        });
        // True posts and false withdraws, so the one call asks for the opposite of what the server
        // holds in either case.
        posting.change(!withdrawal);
        // The send is awaited here and must report false; only after that does the reading below
        // bring the error to the page.
        EXPECT_FALSE(valueOf(run(store->docsShortSendingSynchronize())));
        timers->advanceMs(3000);
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->introduceError.value().has_value(); }, 5000))
            << qPrintable(page->introduceWaiting.value().value_or(u"(no wait)"_s));
        EXPECT_TRUE(page->introduceError.value()->contains(refusal)) << qPrintable(*page->introduceError.value());
        EXPECT_FALSE(page->introduceWaiting.value()) << qPrintable(*page->introduceWaiting.value());
        EXPECT_TRUE(posting.hasError.value());
        settle();
        const QString shown = view->messageTexts().join(u'|');
        EXPECT_TRUE(shown.contains(refusal)) << qPrintable(shown);
        EXPECT_FALSE(shown.contains(waitsForServerWords())) << qPrintable(shown);
        view.reset();
        page->close();
    }
    endViews();
}

// The page keeps no posting state of its own beyond the record. Each change to the record below,
// an error and then its removal, must reach the buttons and the error line through the periodic
// reading alone.
TEST_F(OutcomePageTest, theReReadingOfAClosedShipmentFollowsItsPostingRecord)
{
    const qint64 id = add(shipment(S::closed));
    ModIntroduceModel asked;
    asked.docType = IDocumentType::outcome;
    asked.docLocalId = id;
    asked.introduceDirection = true;
    // Asked for but not yet sent, as there is no timestamp. This is already enough for the page to
    // count the shipment as posted and to block a correction.
    repo->addModIntroduce(asked);
    auto page = open({.currentDocId = id});
    AppIntroduceController &posting = page->introduceController();
    EXPECT_EQ(posting.introduce.value(), true);
    EXPECT_TRUE(posting.isIntroduced.value());
    EXPECT_TRUE(page->postingBlocksAdmin()) << "a posted shipment is not corrected";

    // Set by hand, as if the weigher had just pressed the button, so that the reading has
    // something to lower when the answer is found.
    posting.isActionStarted.set(true);
    auto answered = *repo->getModIntroduceFromDoc(id, IDocumentType::outcome);
    // An error together with a timestamp means that the server was reached and refused. The page
    // then shows the posting as sent and failed, and the block on corrections is lifted.
    answered.error = u"Нет остатка"_s;
    answered.sendingTimestamp = clock.now();
    repo->updateModIntroduce(answered);
    timers->advanceMs(3000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return posting.hasError.value(); }, 5000));
    EXPECT_EQ(page->introduceError.value(), u"Нет остатка"_s);
    EXPECT_TRUE(posting.isSent.value());
    EXPECT_FALSE(posting.isActionStarted.value()) << "the server answered";
    EXPECT_FALSE(page->postingBlocksAdmin()) << "a failed posting may be corrected";

    // With the record gone the reading must return to the plain state, with the choice false and
    // the old error cleared.
    repo->removeModIntroduceList({answered.id});
    timers->advanceMs(3000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !posting.hasError.value(); }, 5000));
    EXPECT_EQ(posting.introduce.value(), false);
    EXPECT_FALSE(posting.isIntroduced.value());
    EXPECT_FALSE(page->introduceError.value());
    page->close();
}

// The limit is 5 % of the sender's net of 10000, that is 500. A net of 10501 differs by 501 and is
// refused; 10500 differs by exactly 500 and is still accepted.
TEST_F(OutcomePageTest, aReceivingCopyRepaysItsSendersCertificateOnlyWhenTheNetAgrees)
{
    setDocs(true, false);
    OutcomeModel sender = shipment(S::closed);
    sender.serverId = 500;
    sender.netto = 10000;
    const qint64 senderId = add(sender);
    // The certificate belongs to the sender's row. The copy reaches it through its parent id 500,
    // which is the sender's server id, and holds no record itself.
    FgisMercuryModel certificate = FgisMercuryModel::emptyFor(senderId);
    certificate.vsdUuid = u"c0ffee00-0000-0000-0000-000000000001"_s;
    certificate.vsdStatus = FgisMercVsdStatuses::accepted;
    certificate.regionalizationStatus = FgisMercRStatuses::fromIndex(1);
    repo->addDocFgisMercury(certificate);
    OutcomeModel copy = shipment(S::closed);
    copy.parentId = 500;
    copy.zskFromId = 4;
    copy.zskToId = kSite;
    copy.brutto = 25501;
    copy.tara = 15000;
    copy.netto = 10501;
    const qint64 copyId = add(copy);

    auto page = open({.currentDocId = copyId});
    EXPECT_TRUE(page->isRepaidAvailable.value());
    EXPECT_TRUE(page->isRepaidWeightDifference.value()) << "10501 against 10000 is above 5 %";
    runVoid(page->onFgisRepaidTap());
    ASSERT_EQ(dialogs->requests.size(), 1u);
    // The refusal is a message, with nothing to confirm, and no request is stored.
    EXPECT_EQ(dialogs->requests[0].message.text, u"Гашение невозможно, так как вес Нетто не совпадает с заявленным в ВСД!"_s);
    EXPECT_FALSE(repo->getModRepaidVsdFromDoc(copyId));

    // Changed on the page only, without a save: the check at the tap uses the net now shown and
    // not the stored one.
    page->netto.set(10500);
    runVoid(page->onFgisRepaidTap());
    // The weight passes now, so the question is asked. No answer is queued, which counts as
    // declined, and the page must stay ready for another attempt.
    EXPECT_EQ(dialogs->requests.back().message.text, u"Вы действительно хотите погасить ВСД?"_s);
    EXPECT_FALSE(page->isRepaidTapped.value()) << "declined";
    EXPECT_FALSE(repo->getModRepaidVsdFromDoc(copyId));

    dialogs->confirmAnswers.push_back(true);
    runVoid(page->onFgisRepaidTap());
    EXPECT_TRUE(page->isRepaidTapped.value());
    ASSERT_TRUE(QTest::qWaitFor([&] { return repo->getModRepaidVsdFromDoc(copyId).has_value(); }, 5000));
    EXPECT_TRUE(page->isRepaidPending.value());
    EXPECT_EQ(sends, 1) << "the request goes out at once";

    // The server's refusal is written into the stored request. The next reading has to show it and
    // end the waiting state.
    auto request = *repo->getModRepaidVsdFromDoc(copyId);
    request.error = u"ВСД уже погашен"_s;
    repo->updateModRepaidVsd(request);
    timers->advanceMs(3000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->repaidError.value().has_value(); }, 5000));
    EXPECT_EQ(*page->repaidError.value(), u"ВСД уже погашен"_s);
    EXPECT_FALSE(page->isRepaidPending.value());
    page->close();
}

TEST_F(OutcomePageTest, theGuidShowsWholeInItsField_atFullSize_andFromItsStartWithItsTooltipInANarrowerWindow)
{
    useViews();
    setDocs(true, false);
    const QString guid = u"11111111-2222-3333-4444-555555555555"_s;
    const qint64 id = add(shipment(S::closed));
    // From a width of 1366 up the whole identifier fits. At 1280 it does not, and the field must
    // then show its beginning and keep the rest in a tooltip.
    const struct {
        QSize size;
        bool whole;
    } cases[] = {{{1920, 1080}, true}, {{1600, 900}, true}, {{1366, 768}, true}, {{1280, 720}, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.size.width());
        auto page = open({.currentDocId = id});
        // Declared after the page, so at the end of each round it is destroyed before the page it
        // refers to.
        DocsConcreteOutcomePage view(*page, services, [] {});
        view.resize(c.size);
        view.show();
        settle();
        auto *row = view.findChild<QWidget *>(u"vm.outcomeBarcode"_s);
        ASSERT_NE(row, nullptr);
        auto *edit = row->findChild<QLineEdit *>();
        ASSERT_NE(edit, nullptr);
        EXPECT_TRUE(showsTheGuid(*edit, guid, c.whole));
        page->close();
    }
}

// A closed shipment that is read-only without being frozen (past its lock
// date, another site's own shipment, opened read-only) offers an
// administrator no posting action; one open to him does.
TEST_F(OutcomePageTest, aReadOnlyClosedShipmentOffersNoPostingButtons_evenToAnAdministrator)
{
    useViews();
    PersonModel admin = *store->currentUser.value();
    admin.signAdmin = true;
    store->currentUser.set(admin);
    store->currentZsk.set(ZskModel{.id = kSite, .outcomeLockDate = DateTime::fromParts(2024, 3, 1, 8)});
    const DateTime nextDay = DateTime::fromParts(2024, 3, 2, 9);
    struct Case {
        const char *name;
        std::optional<qint64> zskFromId;
        qint64 zskToId;
        DateTime docDate;
        bool readonlyArg;
        bool offered;
    };
    // The site is locked as of 1 March, so 2 March is open and 1 March is not. Each refused row
    // has one reason of its own: the date, the sending site or the option; the administrator's
    // sign lifts none of them.
    const Case cases[] = {
        {"own shipment after the lock date", kSite, 4, nextDay, false, true},
        {"own shipment on the locked day", kSite, 4, DateTime::fromParts(2024, 3, 1, 9), false, false},
        {"another site's own shipment to us", 4, kSite, nextDay, false, false},
        {"own shipment opened read-only", kSite, 4, nextDay, true, false},
    };
    const IntroduceAction actions[] = {IntroduceAction::back, IntroduceAction::post, IntroduceAction::cancel,
                                       IntroduceAction::repost};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OutcomeModel m = shipment(S::closed);
        m.zskFromId = c.zskFromId;
        m.zskToId = c.zskToId;
        m.docDate = c.docDate;
        const qint64 id = add(m);
        // The shipment is already posted, so a page open to changes has one posting action to
        // offer; without the record the cases would compare other buttons.
        ModIntroduceModel posting;
        posting.docType = IDocumentType::outcome;
        posting.docLocalId = id;
        posting.introduceDirection = true;
        repo->addModIntroduce(posting);
        auto page = open({.readonly = c.readonlyArg, .currentDocId = id});
        // A frozen page could hide the buttons for another reason, so that is ruled out before
        // they are counted.
        ASSERT_FALSE(page->isFrozen.value());
        auto view = showView(*page);
        AppIntroduceForm *form = nullptr;
        // Several widgets can carry this name; the visible one is the form the user sees.
        for (QWidget *w : view->findChildren<QWidget *>(u"vm.outcomePosting"_s))
            if (w->isVisible())
                form = dynamic_cast<AppIntroduceForm *>(w);
        ASSERT_TRUE(form);
        // All four actions are counted, so the check does not depend on which of them fits a
        // posted shipment: one button when offered, none otherwise.
        int shown = 0;
        for (const IntroduceAction a : actions)
            shown += form->button(a)->isVisible() ? 1 : 0;
        EXPECT_EQ(shown, c.offered ? 1 : 0);
        view.reset();
        page->close();
    }
    endViews();
}

TEST_F(OutcomePageTest, theViewOffersEachRepairOnItsLineAndTheCertificateActionsByState)
{
    useViews();
    setDocs(true, false);
    PersonModel admin = *store->currentUser.value();
    admin.signAdmin = true;
    store->currentUser.set(admin);

    OutcomeModel refused = shipment(S::closed);
    refused.serverId = 900;
    const qint64 refusedId = add(refused);
    // The server knows this shipment, so removing it leaves the row marked and a deletion request
    // beside it. Writing an error into that request gives the state after the server has refused.
    repo->removeDocOutcomeList(QList<qint64>{refusedId});
    auto deletion = repo->getModDocDeleteFromDoc(refusedId, IDocumentType::outcome);
    ASSERT_TRUE(deletion);
    deletion->error = u"Документ в реестре"_s;
    repo->updateModDocDelete(*deletion);
    {
        auto page = open({.currentDocId = refusedId});
        DocsConcreteOutcomePage view(*page, services, [] {});
        view.resize(1280, 720);
        view.show();
        settle();
        EXPECT_TRUE(view.messageTexts().contains(u"Ошибка удаления документа: Документ в реестре"_s));
        EXPECT_FALSE(view.messageButton(outcome::LineAction::clearUpdates)) << "not a support user";
        vw::AppButton *undo = view.messageButton(outcome::LineAction::cancelDeletion);
        ASSERT_TRUE(undo);
        EXPECT_EQ(undo->setup().text, u"Отменить удаление"_s);
        ASSERT_TRUE(undo->isActive());
        ASSERT_TRUE(view.adminButton());
        EXPECT_FALSE(view.adminButton()->isActive()) << "a shipment being deleted is not corrected";
        undo->press();
        // The undo works on the repository, so the test waits for the page's flag before it looks
        // at the rows: the request must be gone and the mark on the shipment taken off.
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->isModDelCleared.value(); }, 5000));
        settle();
        EXPECT_FALSE(repo->getModDocDeleteFromDoc(refusedId, IDocumentType::outcome));
        EXPECT_FALSE(repo->getDocOutcome(refusedId)->signDel);
        EXPECT_TRUE(view.messageTexts().contains(u"Ошибка удаления документа: Документ в реестре"_s))
            << "the line stays until the page is read again";
        ASSERT_TRUE(view.messageButton(outcome::LineAction::cancelDeletion));
        // The button stays on its line but can no longer be pressed, so the deletion cannot be
        // undone twice.
        EXPECT_FALSE(view.messageButton(outcome::LineAction::cancelDeletion)->isActive());
        page->close();
    }

    OutcomeModel sender = shipment(S::closed);
    sender.serverId = 500;
    sender.netto = 37000;
    const qint64 senderId = add(sender);
    // The certificate hangs on the sender's shipment, and its net of 37000 equals the copy's, so
    // the repayment meets no objection because of the weight.
    FgisMercuryModel certificate = FgisMercuryModel::emptyFor(senderId);
    certificate.vsdUuid = u"c0ffee00-0000-0000-0000-000000000002"_s;
    certificate.vsdStatus = FgisMercVsdStatuses::accepted;
    certificate.regionalizationStatus = FgisMercRStatuses::fromIndex(1);
    certificate.id = repo->addDocFgisMercury(certificate);
    OutcomeModel copy = shipment(S::closed);
    copy.parentId = 500;
    copy.zskFromId = 4;
    copy.zskToId = kSite;
    const qint64 copyId = add(copy);
    {
        auto page = open({.currentDocId = copyId});
        DocsConcreteOutcomePage view(*page, services, [] {});
        view.resize(1280, 720);
        view.show();
        settle();
        EXPECT_EQ(view.certificateLabel()->text(), u"ВСД оформлено."_s);
        ASSERT_TRUE(view.repayButton()->isVisible());
        EXPECT_FALSE(view.certificatePrintButton()->isVisible()) << "a receiving copy prints the sheet once repaid";
        EXPECT_TRUE(view.waybillPrintButton()->isVisible());
        dialogs->confirmAnswers.push_back(true);
        // The count is taken before the press, so that the wait sees the new question and not one
        // left from the first part.
        const std::size_t asked = dialogs->requests.size();
        view.repayButton()->press();
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs->requests.size() > asked; }, 5000));
        EXPECT_EQ(dialogs->requests.back().message.title, u"Внимание!"_s);
        EXPECT_EQ(dialogs->requests.back().message.text, u"Вы действительно хотите погасить ВСД?"_s);
        ASSERT_TRUE(QTest::qWaitFor([&] { return repo->getModRepaidVsdFromDoc(copyId).has_value(); }, 5000));
        settle();
        EXPECT_FALSE(view.repayButton()->isActive()) << "one repayment per page";
        EXPECT_EQ(view.certificateLabel()->text(), u"Подтвержение гашения ВСД во ФГИС «Меркурий»..."_s);

        // The confirmation is written into the sender's certificate. The page of the copy must
        // find it at its next reading, hide the repayment and offer the print instead.
        certificate.vsdStatus = FgisMercVsdStatuses::completed;
        repo->updateDocFgisMercury(certificate);
        timers->advanceMs(3000);
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.certificateLabel()->text() == u"ВСД погашено."_s; }, 5000));
        EXPECT_FALSE(view.repayButton()->isVisible());
        ASSERT_TRUE(view.certificatePrintButton()->isVisible());

        // The print asks which of the two sheets.
        view.certificatePrintButton()->press();
        // The print only opens a dialog with the extended and the short sheet; the test closes it
        // without choosing, so nothing is printed.
        settle();
        auto *choice = dynamic_cast<vw::AppDialog *>(view.window()->findChild<QWidget *>(u"vm.outcomeVsdDialog"_s));
        ASSERT_TRUE(choice);
        ASSERT_TRUE(choice->isOpen());
        QStringList captions;
        for (const QLabel *label : choice->findChildren<QLabel *>())
            captions << label->text();
        EXPECT_TRUE(captions.contains(u"Печать ВСД"_s)) << captions.join(u'|').toStdString();
        EXPECT_TRUE(choice->findChild<QWidget *>(u"vm.outcomeVsdExtended"_s));
        EXPECT_TRUE(choice->findChild<QWidget *>(u"vm.outcomeVsdShort"_s));
        choice->close();
        settle();
        page->close();
    }
    settle();
    vw::setTimerFactory(nullptr);
    QLocale::setDefault(QLocale::c());
}

// One correction writes three rows: the shipment, the receipt it names in prodIncomeLocalId, and
// the difference document that points back to it. Each partner takes the shared data and keeps its
// own number and its own fields.
TEST_F(OutcomePageTest, aCorrectionCarriesTheShipmentIntoItsReceiptAndItsDifferenceDocumentTogether)
{
    PersonModel admin = *store->currentUser.value();
    admin.signAdmin = true;
    store->currentUser.set(admin);
    ProdIncomeModel receipt;
    receipt.docDate = DateTime::fromParts(2024, 3, 1, 8);
    receipt.docPref = u"ПП"_s;
    receipt.docNum = 44;
    receipt.techId = 600;
    receipt.jurpersonId = 5;
    receipt.zskId = kSite;
    receipt.transportId = 11;
    // The receipt starts with a driver known only locally, while the shipment has driver 31; the
    // correction must clear the local one.
    receipt.driverLocalId = 5;
    receipt.brutto = 52000;
    receipt.tara = 15000;
    receipt.netto = 37000;
    const qint64 receiptId = repo->addDocProdIncome(receipt);
    OutcomeModel main = shipment(S::closed);
    main.prodIncomeLocalId = receiptId;
    const qint64 mainId = add(main);
    OutcomeModel difference = shipment(S::closed);
    difference.overloadLocalId = mainId;
    difference.docNum = 8;
    difference.brutto = 27000;
    difference.netto = 12000;
    const qint64 differenceId = add(difference);

    auto page = open({.currentDocId = mainId});
    EXPECT_EQ(page->incomeNum.value(), u"A1-ПП-44"_s);
    ASSERT_TRUE(page->overloadChildDoc);
    runVoid(page->onAdminEdit());
    ASSERT_TRUE(page->isAdminEdit.value());
    page->onTransportSelected(store->transportList.value()[1], true);
    // The three weights are set to agree: 51500 - 15500 = 36000. The receipt takes them as they
    // are, while the difference document takes only the tare.
    page->tara.set(15500);
    page->brutto.set(51500);
    page->netto.set(36000);
    runVoid(page->onAdminSave());
    ASSERT_FALSE(page->isAdminEdit.value());

    const ProdIncomeModel r = *repo->getDocProdIncome(receiptId);
    EXPECT_EQ(r.transportId, 12);
    EXPECT_EQ(r.brutto, 51500);
    EXPECT_EQ(r.tara, 15500);
    EXPECT_EQ(r.netto, 36000);
    EXPECT_EQ(r.bruttoDate, main.bruttoDate);
    EXPECT_FALSE(r.driverLocalId) << "the receipt takes the shipment's driver";
    EXPECT_EQ(r.techId, 600) << "the receipt's own fields stay";
    EXPECT_EQ(r.docNum, 44);

    const OutcomeModel d = *repo->getDocOutcome(differenceId);
    EXPECT_EQ(d.transportId, 12);
    EXPECT_EQ(d.tara, 15500);
    EXPECT_EQ(d.netto, 12000) << "the difference keeps its own net";
    // The difference keeps its net of 12000 and gets the new tare of 15500, so its gross is worked
    // out again: 27500 instead of the 27000 it had.
    EXPECT_EQ(d.brutto, 12000 + 15500);
    // The dates of the part are set anew as well, three hours (10800 seconds) after those of the
    // main shipment.
    EXPECT_EQ(d.bruttoDate, main.bruttoDate->addSeconds(10800));
    EXPECT_EQ(d.taraDate, main.taraDate->addSeconds(10800));
    EXPECT_EQ(d.docNum, 8);
    QStringList tags;
    for (const DocChangeModel &entry : repo->getDocChangeList())
        tags << entry.description;
    // The change log must hold an entry under each of the three step numbers of this one save.
    for (int n : {2, 1, 0})
        EXPECT_TRUE(tags.contains(DocsConcreteOutcomePageController::reasonTag(n, u"onAdminSave"_s))) << n;

    // The receipt opens with its posting state.
    ModIntroduceModel posting;
    posting.docType = IDocumentType::prodIncome;
    posting.docLocalId = receiptId;
    posting.introduceDirection = true;
    repo->addModIntroduce(posting);
    RecordingRoutes routes;
    routes.stand(pages, {route::docsConcreteProdIncome});
    routes.results.push_back(QVariant());
    runVoid(page->onIncomeNumTap());
    ASSERT_EQ(routes.openings.size(), 1u);
    const auto opened = routes.openings[0].args.value(u"prodIncomeDoc"_s).value<ProdIncomeModel>();
    EXPECT_EQ(opened.id, receiptId);
    EXPECT_TRUE(opened.introduceStatus);
    EXPECT_TRUE(routes.openings[0].args.contains(u"prodOrder"_s));
    page->close();
}

TEST_F(OutcomePageTest, aReceivingCopyIntoAProductionStoreNamesItsOrderAndItsDepartment)
{
    // Store 83 differs from 81 in its type, which is what makes the page ask for an order; moving
    // to 81 further down takes the order away again.
    store->storeList.assign({StoreModel{.id = 81, .stNum = u"С1"_s}, StoreModel{.id = 83, .stNum = u"Цех"_s, .type = 757}});
    store->fondList.assign({FondModel{.id = 51, .fndName = u"Фонд"_s, .type = FondTypes::fromIndex(1)}});
    ProdOrderModel order;
    order.id = 7;
    order.orderNum = 700;
    order.agnId = 70;
    order.fondId = 51;
    order.orderStatus = 1;
    // A copy of the order with another id and status. It matches the shipment in all else, so its
    // absence from the list is due to the status alone.
    ProdOrderModel closedOrder = order;
    closedOrder.id = 8;
    closedOrder.orderStatus = 2;
    store->prodOrderList.assign({order, closedOrder});
    // The site, agent, fund and material all agree with the copy below, so exactly one department
    // fits and the page chooses it without a question.
    store->personalStorageFaceaccList.assign({PersonalStorageFaceaccModel{
        .id = 5, .zskId = kSite, .agnId = 70, .deptId = 10, .deptCode = u"Отд 10"_s, .fondId = 51, .materialId = 42}});
    OutcomeModel sender = shipment(S::closed);
    sender.serverId = 500;
    add(sender);
    OutcomeModel copy = shipment();
    copy.parentId = 500;
    copy.zskFromId = 4;
    copy.zskToId = kSite;
    copy.stFromId = 83;
    copy.stoperId = 57583;
    const qint64 copyId = add(copy);

    auto page = open({.currentDocId = copyId});
    ASSERT_TRUE(page->prodOrderList.value());
    ASSERT_EQ(page->prodOrderList.value()->size(), 1u) << "only open orders for a shipment not closed";
    EXPECT_EQ(page->prodOrderList.value()->front().id, 7);
    // The missing order bars the close from the start; choosing the one on offer must free it at
    // once, as the checks below show.
    EXPECT_TRUE(page->disabledStatusList.value().contains(S::closed)) << "closing needs the order";
    EXPECT_TRUE(page->isPersonalStorageFaceaccEnabled.value());
    ASSERT_TRUE(page->personalStorageFaceacc.value()) << "the one department that fits is chosen";
    page->onProdOrderSelected(page->prodOrderList.value()->front());
    EXPECT_FALSE(page->disabledStatusList.value().contains(S::closed));
    EXPECT_TRUE(page->isStatusValid.value());
    ASSERT_TRUE(valueOf(run(page->onApplyTap(u"AppButton.apply"_s))));
    EXPECT_EQ(repo->getDocOutcome(copyId)->prodOrderId, 7);
    EXPECT_EQ(repo->getDocOutcome(copyId)->personalStorageFaceaccId, 5);
    // This change is not saved, so the row keeps store 83 with its order and department, and the
    // page opened again below starts from them.
    page->storeController().onStoreSelected(store->storeList.value()[0]);
    EXPECT_FALSE(page->prodOrderList.value()) << "an ordinary store names no order";
    EXPECT_FALSE(page->prodOrder.value());
    page->close();

    useViews();
    auto reopened = open({.currentDocId = copyId});
    auto view = std::make_unique<DocsConcreteOutcomePage>(*reopened, services, [] {});
    view->resize(1280, 720);
    view->show();
    settle();
    ASSERT_TRUE(view->field(u"Подразделение"_s)) << "a department fits: the field is offered";
    EXPECT_TRUE(view->field(u"Подразделение"_s)->isEnabled()) << "a receiving copy in work";
    ASSERT_TRUE(view->field(u"Производственный заказ"_s));
    EXPECT_TRUE(view->field(u"Производственный заказ"_s)->isEnabled());
    ASSERT_TRUE(reopened->prodOrder.value());
    EXPECT_EQ(reopened->prodOrder.value()->id, 7);
    ASSERT_TRUE(reopened->personalStorageFaceacc.value());
    EXPECT_EQ(reopened->personalStorageFaceacc.value()->id, 5);
    // Department and order both depend on the fund. Clearing it must empty the values on the page
    // and also take the two fields out of the view.
    reopened->onFondSelected(std::nullopt);
    EXPECT_FALSE(reopened->personalStorageFaceacc.value()) << "no fund: no department";
    EXPECT_FALSE(reopened->isPersonalStorageFaceaccEnabled.value());
    settle();
    EXPECT_FALSE(view->field(u"Подразделение"_s));
    EXPECT_FALSE(view->field(u"Производственный заказ"_s)) << "no fund: no order either";
    view.reset();
    reopened->close();
    settle();
    vw::setTimerFactory(nullptr);
    QLocale::setDefault(QLocale::c());
}

// ---- the page's close button right after a confirmed status change

TEST_F(OutcomePageTest, theCloseButtonRightAfterAConfirmedCloseLeavesThePageOnlyOnceTheCloseIsStored)
{
    vw::setAnimationsEnabled(false);
    vw::NorvTheme::instance().reset();
    initAppThemes([] { return std::optional<int>(2); });
    vw::setTimerFactory(timers.get());
    services.put<WeighingStore>(std::make_shared<WeighingStore>(std::make_shared<QuietScale>()));
    // This double leaves the question open until the test completes the answer, so the close
    // button can be pressed just as the answer is given. It is put into the container before
    // open() reads it.
    auto held = std::make_shared<HeldConfirmDialogs>();
    services.put<PageDialogs>(held);

    auto page = open({.currentDocId = add(shipment()), .parentReestrDocId = task()});
    const qint64 id = *page->localId.value();
    int leaves = 0;
    std::optional<DocStatuses> storedWhenLeft;
    // Reads the stored status at the moment the page is left. Looking only after the test has
    // settled could not tell whether the page had gone before the close was stored.
    auto view = std::make_unique<DocsConcreteOutcomePage>(*page, services, [&] {
        ++leaves;
        storedWhenLeft = repo->getDocOutcome(id)->status;
        page->close();
    });
    view->resize(1280, 720);
    view->show();
    settle();
    auto *closeStatus = view->findChild<vw::AppButton *>(
        u"vm.statusOperation."_s + QString::number(DocStatusOperations::workToClosed.id()));
    auto *closeButton = view->findChild<QWidget *>(u"vm.pageClose"_s);
    ASSERT_TRUE(closeStatus && closeButton);
    LogCapture log;

    closeStatus->press();
    ASSERT_TRUE(QTest::qWaitFor([&] { return held->questions == 1; }, 5000));
    // "Yes", and the close button before the page has taken the answer in;
    // a second tap while it waits changes nothing.
    held->answer.complete(true);
    QTest::mouseClick(closeButton, Qt::LeftButton);
    QTest::mouseClick(closeButton, Qt::LeftButton);
    EXPECT_EQ(leaves, 0) << "the page waits for the close it was asked for";

    ASSERT_TRUE(QTest::qWaitFor([&] { return leaves > 0; }, 5000));
    settle();
    // Two taps were made while the page waited; they must end in a single leave, since the
    // callback closes the page.
    EXPECT_EQ(leaves, 1);
    EXPECT_EQ(storedWhenLeft, S::closed);
    EXPECT_EQ(repo->getDocOutcome(id)->status, S::closed);
    EXPECT_EQ(sends, 1) << "the closed shipment is sent";
    // The log is captured from before the press, so a failure that was only written there would be
    // noticed too.
    EXPECT_FALSE(log.has(QtCriticalMsg, u"unhandled error of an unknown kind"_s));

    // Without a change under way the button leaves at once.
    auto other = open({.currentDocId = add(shipment()), .parentReestrDocId = task()});
    int otherLeaves = 0;
    auto otherView = std::make_unique<DocsConcreteOutcomePage>(*other, services, [&] { ++otherLeaves; });
    otherView->resize(1280, 720);
    otherView->show();
    settle();
    QTest::mouseClick(otherView->findChild<QWidget *>(u"vm.pageClose"_s), Qt::LeftButton);
    EXPECT_EQ(otherLeaves, 1);

    otherView.reset();
    other->close();
    view.reset();
    settle();
    vw::setTimerFactory(nullptr);
}

// A closed shipment sent and downloaded, its page open (the page holds the
// shipment it read); a hard download runs past the shipments' step (its last
// list held) while the administrator corrects the comment on the page and
// saves: the correction is the shipment's, here and on the server.
TEST_F(OutcomePageTest, aCorrectionSavedFromThePageOpenedBeforeAHardDownload_reachesTheServer)
{
    PersonModel admin = *store->currentUser.value();
    admin.signAdmin = true;
    store->currentUser.set(admin);
    server.store().now = [this] { return clock.now().toQDateTime(); };
    const qint64 id = add(shipment(S::closed));
    // The shipment is sent and then downloaded, so that the server has it and the local row stands
    // as a download leaves it before the page reads it.
    ASSERT_TRUE(valueOf(run(store->docsShortSendingSynchronize())))
        << qPrintable(errDescription(store->docsSender().exception()));
    const std::optional<qint64> serverId = repo->getDocOutcome(id)->serverId;
    ASSERT_TRUE(serverId);
    ASSERT_TRUE(valueOf(run(store->docsBaseSynchronize(true))));
    auto page = open({.currentDocId = id});

    // Holding the last list keeps the download unfinished after the shipments have been dealt
    // with, which gives the correction a time when the rows are new but the download is not yet
    // over.
    const std::shared_ptr<HeldRequest> last = holdNextRequest(server, u"get_harv_box_list"_s);
    auto hard = start(store->docsBaseSynchronize(true, true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return last->body.has_value(); }, kTaskLimitMs));
    // By the fake clock the correction is a second later than the download's start, so the two can
    // be told apart by time.
    clock.advanceMs(1000);
    runVoid(page->onAdminEdit());
    ASSERT_TRUE(page->isAdminEdit.value());
    page->weightComment.set(u"после перезаписи"_s);
    runVoid(page->onAdminSave());
    EXPECT_FALSE(page->isAdminEdit.value()) << "the correction was saved";
    // The server takes the held request and its own reply is passed on, so the download ends as
    // usual and not with a failure.
    last->answer(last->take(*last->body, server));
    ASSERT_TRUE(QTest::qWaitFor([&] { return hard->done; }, kTaskLimitMs));
    ASSERT_TRUE(valueOf(hard)) << qPrintable(errDescription(store->docsLoader().docBaseSyncException()));
    ASSERT_TRUE(valueOf(run(store->docsShortSendingSynchronize())))
        << qPrintable(errDescription(store->docsSender().exception()));

    EXPECT_EQ(repo->getDocOutcome(id)->weightComment, u"после перезаписи"_s);
    const Json *record = nullptr;
    for (const Json &r : server.store().value(u"get_outcome_list"_s)) {
        // The default makes a record without this field count as no match.
        if (r.value("_0", Json()) == *serverId)
            record = &r;
    }
    ASSERT_TRUE(record);
    EXPECT_EQ(record->value("_57", Json()), "после перезаписи") << record->dump();
    page->close();
}

// While a hard download rewrites the documents, the open shipment's
// "Редактировать документ" and its posting's "Отработать" are greyed and say
// why; once it ends they work again.
TEST_F(OutcomePageTest, duringAHardDownload_theEditAndPostingButtonsAreGreyedWithTheReason)
{
    PersonModel admin = *store->currentUser.value();
    admin.signAdmin = true;
    store->currentUser.set(admin);
    const qint64 id = add(shipment(S::closed));
    // The shipment is sent before the page is opened, so the server's list holds it when the
    // download rewrites the documents.
    ASSERT_TRUE(valueOf(run(store->docsShortSendingSynchronize())))
        << qPrintable(errDescription(store->docsSender().exception()));
    useViews();
    auto page = open({.currentDocId = id});
    auto view = showView(*page);
    auto *edit = view->findChild<vw::AppButton *>(u"vm.outcomeAdmin"_s);
    auto *post = view->findChild<vw::AppButton *>(
        u"vm.introduce.button.%1"_s.arg(int(IntroduceAction::post)));
    ASSERT_TRUE(edit && post);
    // Greyed takes both an inactive button and the exact reason; working takes an active one with
    // no tooltip. A button disabled for another cause therefore does not pass, and neither does a
    // reason left behind.
    const auto greyed = [](const vw::AppButton *b) { return !b->isActive() && b->toolTip() == rewritingReason(); };
    const auto working = [](const vw::AppButton *b) { return b->isActive() && b->toolTip().isEmpty(); };
    ASSERT_TRUE(working(edit));
    ASSERT_FALSE(post->isHidden());
    ASSERT_TRUE(working(post));

    // Holding the shipments' own list stops the download in the middle for as long as the buttons
    // are looked at.
    auto held = holdNextRequest(server, u"get_outcome_list"_s);
    auto download = start(store->docsBaseSynchronize(true, true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return held->body.has_value(); }, 10000));
    settle();
    EXPECT_TRUE(greyed(edit)) << qPrintable(edit->toolTip());
    EXPECT_TRUE(greyed(post)) << qPrintable(post->toolTip());

    held->answer(held->take(*held->body, server));
    ASSERT_TRUE(QTest::qWaitFor([&] { return download->done; }, 10000));
    settle();
    // The same two buttons are checked, not new ones: the view has to free them by itself when the
    // download ends.
    EXPECT_TRUE(working(edit));
    EXPECT_TRUE(working(post));
    view.reset();
    page->close();
    endViews();
}

// The server no longer holds the shipment whose page is open, and a hard
// download removes it here: the page's save says the document was removed
// from the server, and the page stays with what was typed.
TEST_F(OutcomePageTest, aSaveOfAShipmentTheServerRemoved_saysSoAndKeepsWhatWasTyped)
{
    PersonModel admin = *store->currentUser.value();
    admin.signAdmin = true;
    store->currentUser.set(admin);
    const qint64 id = add(shipment(S::closed));
    ASSERT_TRUE(valueOf(run(store->docsShortSendingSynchronize())))
        << qPrintable(errDescription(store->docsSender().exception()));
    auto page = open({.currentDocId = id});
    // The server's list is emptied behind the program's back. The hard download then takes the
    // server's state as it is and drops the local row, while the open page keeps what it read.
    server.store().value(u"get_outcome_list"_s) = Json::array();
    ASSERT_TRUE(valueOf(run(store->docsBaseSynchronize(true, true))));
    ASSERT_FALSE(repo->getDocOutcome(id));

    std::vector<QString> unhandled;
    setUnhandledErrorHandler([&](std::exception_ptr e, const QString &) { unhandled.push_back(errDescription(e)); });
    // The correction can still begin, since the page holds the shipment it loaded; only the save
    // finds that there is no row left to change.
    runVoid(page->onAdminEdit());
    ASSERT_TRUE(page->isAdminEdit.value());
    page->weightComment.set(u"набрано на странице"_s);
    const auto saved = runVoid(page->onAdminSave());
    // The failure may come back to the caller or go to the unhandled-error report. Both are
    // gathered, and exactly one is expected, so it is neither lost nor told twice.
    std::vector<QString> said = unhandled;
    if (saved->failure)
        said.push_back(errDescription(saved->failure));
    ASSERT_EQ(said.size(), 1u);
    EXPECT_TRUE(said[0].startsWith(documentRemovedFromServerText())) << qPrintable(said[0]);
    EXPECT_TRUE(page->isAdminEdit.value()) << "the page stays in its correction";
    EXPECT_EQ(page->weightComment.value(), u"набрано на странице"_s);
    // The refused save must not bring the removed row back.
    EXPECT_FALSE(repo->getDocOutcome(id));
    page->close();
    setUnhandledErrorHandler({});
}

} // namespace
} // namespace vm::test
