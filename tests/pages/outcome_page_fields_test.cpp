// A correction of a closed shipment made on its page while the office changes
// the same shipment on the server: each keeps the fields it changed.

#include "outcome_page_fixture.h"

namespace vm::test {
namespace {

class OutcomePageFieldsTest : public OutcomePageTest {
protected:
    // A closed, unposted shipment the server knows, as a download brought it.
    qint64 sentShipment(qint64 number)
    {
        OutcomeModel m = shipment(S::closed);
        m.docNum = number;
        m.ttnNumber = u"A1-ОТ-"_s + QString::number(number);
        const qint64 id = add(m);
        EXPECT_TRUE(valueOf(run(store->docsShortSendingSynchronize())));
        EXPECT_TRUE(valueOf(run(store->docsBaseSynchronize())));
        return id;
    }
    Json &serverRecord(qint64 id)
    {
        for (Json &r : server.store().value(u"get_outcome_list"_s)) {
            if (r["_0"] == *repo->getDocOutcome(id)->serverId)
                return r;
        }
        static Json none;
        ADD_FAILURE() << "not on the server";
        return none;
    }
    // The office changes the shipment on the server, now.
    void officeChanges(qint64 id, const char *key, const Json &value)
    {
        Json &record = serverRecord(id);
        record[key] = value;
        record["_47"] = clock.now().toQDateTime().toString(Qt::ISODate).toStdString();
        record["_"] = "U";
    }
    // "Редактировать документ", another vehicle, "Применить изменения".
    void correctTheVehicle(DocsConcreteOutcomePageController &page, DocsConcreteOutcomePage &view)
    {
        ASSERT_TRUE(view.adminButton());
        ASSERT_EQ(view.adminButton()->setup().text, u"Редактировать документ"_s);
        view.adminButton()->press();
        ASSERT_TRUE(QTest::qWaitFor([&] { return page.isAdminEdit.value(); }, 5000));
        settle();
        page.onTransportSelected(TechModel{.id = 12, .regnumb = u"В222ВВ"_s, .isTransport = true}, true);
        settle();
        ASSERT_EQ(view.adminButton()->setup().text, u"Применить изменения"_s);
        view.adminButton()->press();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !page.isAdminEdit.value(); }, 5000));
    }
    bool sendWhatWaits()
    {
        clock.advanceMs(1000);
        const bool longterm = valueOf(run(store->docsLongtermSendingSynchronize()));
        return valueOf(run(store->docsShortSendingSynchronize())) && longterm;
    }
};

// The correction's update is lost (a gateway's 502 without a body); a few
// seconds later the office changes the shipment's tare, or its vehicle too;
// then a download of each kind, and the send. The vehicle chosen here and
// the office's tare both end here and on the server; where the office chose
// a third vehicle after the correction, the office's holds and the page says
// which field was replaced and by what.
TEST_F(OutcomePageFieldsTest, correctionWhoseUpdateIsLost_keepsTheVehicleThroughEachDownloadAndTheOfficesTare)
{
    useViews();
    sendsReachTheServer = true;
    server.store().now = [this] { return clock.now().toQDateTime(); };
    weigherIsAdministrator();
    PersonModel admin = *store->currentUser.value();
    admin.signAdmin = true;
    store->currentUser.set(admin);
    struct Case {
        const char *what;
        bool full, hard;
        bool officeVehicle;   // the office chose another vehicle after the correction
    };
    const Case cases[] = {
        {"plain download", false, false, false}, {"full download", true, false, false},
        {"hard download", true, true, false},    {"plain download, the office's vehicle", false, false, true},
        {"hard download, the office's vehicle", true, true, true},
    };
    qint64 number = 40;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const qint64 id = sentShipment(++number);
        clock.advanceMs(60 * 1000);
        auto page = open({.currentDocId = id});
        auto view = showView(*page);
        server.wrap(u"update_outcome"_s, [](const Json &, CentralServerStandIn &, const CentralServerStandIn::Handler &,
                                            CentralServerStandIn::Responder answer) {
            answer(StandInReply{.status = 502, .body = {}, .contentType = "text/html"});
        });
        correctTheVehicle(*page, *view);
        ASSERT_TRUE(QTest::qWaitFor([&] { return repo->getDocOutcome(id)->error.has_value(); }, 10000));
        server.unwrap(u"update_outcome"_s);
        EXPECT_EQ(repo->getDocOutcome(id)->transportId, 12);

        clock.advanceMs(5 * 1000);
        officeChanges(id, "_26", 16000.0);
        if (c.officeVehicle)
            officeChanges(id, "_1", 13);
        clock.advanceMs(1000);
        ASSERT_TRUE(valueOf(run(store->docsBaseSynchronize(c.full, c.hard))))
            << qPrintable(errDescription(store->docsLoader().docBaseSyncException()));
        const OutcomeModel here = *repo->getDocOutcome(id);
        EXPECT_EQ(here.tara, 16000);
        EXPECT_EQ(here.transportId, c.officeVehicle ? 13 : 12);
        const QString replaced = u"Поле «Транспорт» изменено на сервере позже, чем здесь: взято значение сервера 13 "
                                 u"вместо 12"_s;
        timers->advanceMs(3000);
        settle();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return view->messageTexts().join(u'|').contains(replaced) == c.officeVehicle; }, 5000))
            << qPrintable(view->messageTexts().join(u'|'));
        bool listed = false;
        for (const QString &text : store->docsLoader().unstoredRecords())
            listed = listed || text.contains(replaced);
        EXPECT_EQ(listed, c.officeVehicle);

        ASSERT_TRUE(sendWhatWaits()) << qPrintable(errDescription(store->docsSender().exception()));
        const Json &record = serverRecord(id);
        EXPECT_EQ(record["_1"], c.officeVehicle ? 13 : 12);
        EXPECT_EQ(record["_26"], 16000.0);
        view.reset();
        page->close();
    }
    endViews();
}

// The other order: the office changes the tare, and fifteen seconds later the
// weigher corrects the vehicle on the page read before. The update goes over
// the office's tare.
TEST_F(OutcomePageFieldsTest, correctionOnAPageReadBeforeTheOfficesChange_keepsTheOfficesTare)
{
    useViews();
    sendsReachTheServer = true;
    server.store().now = [this] { return clock.now().toQDateTime(); };
    PersonModel admin = *store->currentUser.value();
    admin.signAdmin = true;
    store->currentUser.set(admin);
    const qint64 id = sentShipment(60);
    auto page = open({.currentDocId = id});
    auto view = showView(*page);
    clock.advanceMs(60 * 1000);
    officeChanges(id, "_26", 16000.0);
    clock.advanceMs(15 * 1000);
    correctTheVehicle(*page, *view);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !repo->getModDocUpdateFromDoc(id, IDocumentType::outcome); }, 10000))
        << qPrintable(repo->getDocOutcome(id)->error.value_or(u"(none)"_s));
    const Json &record = serverRecord(id);
    EXPECT_EQ(record["_1"], 12);
    EXPECT_EQ(record["_26"], 16000.0);
    EXPECT_EQ(repo->getDocOutcome(id)->tara, 16000);
    view.reset();
    page->close();
    endViews();
}

} // namespace
} // namespace vm::test
