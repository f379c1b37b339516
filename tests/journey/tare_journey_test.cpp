// The empty weight of a truck, weighed once and kept. A new site's weigher
// first sets the scale up on the settings page; then the weigher weighs the
// empty demo truck into the tare journal; later the same truck with the
// same driver comes for an internal movement, and its tare is the stored
// weighing, not what the scale shows at that moment. The central server
// gets the tare weighing and the movement that refers to it.

#include "journey/journey_support.h"

#include "domain/repository/wp_collections_repository.h"
#include "domain/enums/doc_status_operations.h"
#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_store/wp_store.h"
#include "ui/l18n/app_localization.h"
#include "vorn_widgets/widgets/app_table/app_table.h"

namespace vm::test {
namespace {

constexpr double kTruckStoredTare = 9210.0;
// What the scale reads when the truck is back: the stored tare is used instead.
constexpr double kTruckScaleLater = 9655.0;
constexpr double kMovementLoaded = 25870.0;

class TareJourneyTest : public JourneyTest {
protected:
    // What the server was asked, in order, for a failure's message.
    QString operations() const
    {
        QStringList names;
        for (int i = 0; i < server.requests().size(); ++i)
            names << server.requests()[i].operation;
        return names.join(u' ');
    }

    std::optional<InmoveModel> closedMovement()
    {
        for (const InmoveModel &m : repo().getDocInmoveList()) {
            if (m.status == DocStatuses::closed)
                return m;
        }
        return std::nullopt;
    }

    // The tare journal's add button, the empty truck and its driver, the
    // scale's reading taken into the tare, the entry saved.
    void weighTheEmptyTruck();
    // A shift journal of the current shift, made through the journal list,
    // then its internal movements and a new one on its page.
    void newMovement();
};

void TareJourneyTest::weighTheEmptyTruck()
{
    ASSERT_NO_FATAL_FAILURE(openSection(QStringLiteral("docsTare")));
    ASSERT_TRUE(waitWithTime([&] { return named(QStringLiteral("vm.docsTaraTable")) != nullptr; }));
    EXPECT_EQ(rowCount(QStringLiteral("vm.docsTaraTable")), 0);
    snapshot(QStringLiteral("tare-02-tare-journal"));
    ASSERT_NO_FATAL_FAILURE(clickButton(l10n::text(l10n::key::buttons_add)));
    ASSERT_TRUE(waitWithTime([&] { return dropdown(QStringLiteral("vm.tareTransport")) != nullptr; }))
        << dialogTexts().toStdString();
    ASSERT_NO_FATAL_FAILURE(pick(dropdown(QStringLiteral("vm.tareTransport")), demo::kTruck.left(4)));
    ASSERT_NO_FATAL_FAILURE(pick(dropdown(QStringLiteral("vm.tareDriver")), demo::kDriver.left(6)));
    ASSERT_NO_FATAL_FAILURE(weigh(QStringLiteral("vm.taraScale"), QStringLiteral("vm.taraField"), kTruckStoredTare));
    snapshot(QStringLiteral("tare-03-empty-truck-weighed"));
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("vm.tareSave")));
    // Back on the journal, which lists the new weighing; once the server has
    // answered, the journal still open says it was sent.
    ASSERT_TRUE(waitWithTime([&] { return rowCount(QStringLiteral("vm.docsTaraTable")) == 1; }))
        << dialogTexts().toStdString();
    const auto sentCell = [&] {
        auto *table = namedAs<vw::AppTable>(QStringLiteral("vm.docsTaraTable"));
        return table && !table->controller().rows().empty() ? QString(table->controller().rows()[0].cell(7).stringView())
                                                            : QString();
    };
    ASSERT_TRUE(waitWithTime([&] { return repo().getDocTaraAllList().front().serverId.has_value(); }));
    EXPECT_TRUE(waitWithTime([&] { return sentCell() == QStringLiteral("Да"); })) << sentCell().toStdString();
    snapshot(QStringLiteral("tare-04-tare-in-journal"));
    readmePicture(QStringLiteral("day-5-tare-journal"));
}

void TareJourneyTest::newMovement()
{
    ASSERT_NO_FATAL_FAILURE(openSection(QStringLiteral("docsIreestr")));
    ASSERT_TRUE(waitWithTime([&] { return named(QStringLiteral("vm.docsIreestrList")) != nullptr; }));
    ASSERT_NO_FATAL_FAILURE(clickButton(l10n::text(l10n::key::buttons_add)));
    vw::AppButton *save = nullptr;
    ASSERT_TRUE(waitWithTime([&] {
        save = namedAs<vw::AppButton>(QStringLiteral("vm.shiftRegistrySave"));
        return save && save->isActive();
    })) << dialogTexts().toStdString();
    ASSERT_NO_FATAL_FAILURE(click(save));
    ASSERT_TRUE(waitWithTime([&] { return named(QStringLiteral("vm.docsIreestr")) != nullptr; }))
        << dialogTexts().toStdString();
    ASSERT_NO_FATAL_FAILURE(clickButton(QStringLiteral("Внутренние перемещения")));
    ASSERT_NO_FATAL_FAILURE(clickButton(l10n::text(l10n::key::buttons_add)));
    // A journal of another shift than the current one asks first.
    ASSERT_TRUE(waitWithTime([&] {
        return named(QStringLiteral("DocsConcreteInmovePage")) != nullptr || dialogCount() > 0;
    }));
    if (named(QStringLiteral("DocsConcreteInmovePage")) == nullptr) {
        ASSERT_NO_FATAL_FAILURE(answerDialog(QStringLiteral("vm.alertAccept")));
    }
    ASSERT_TRUE(waitWithTime([&] { return dropdown(QStringLiteral("vm.inmoveTransport")) != nullptr; }))
        << dialogTexts().toStdString();
}

TEST_F(TareJourneyTest, theEmptyTruckIsWeighedIntoTheTareJournal_andItsNextMovementTakesThatTareNotTheScales)
{
    ASSERT_NO_FATAL_FAILURE(startProgram(Scale::leftToTheWeigher));
    ASSERT_NO_FATAL_FAILURE(chooseRussianOnTheSignInPage());
    ASSERT_NO_FATAL_FAILURE(signIn());
    // Nothing set the scale up before: the weigher does, on the settings page.
    ASSERT_NE(services.get<SettingsStore>().weighing().netPort, scale.tcpPort());
    ASSERT_NO_FATAL_FAILURE(setUpTheScaleInTheSettings());
    ASSERT_NO_FATAL_FAILURE(weighTheEmptyTruck());

    // Stored, and given to the central server with the truck, driver and weight.
    const QList<TaraModel> entries = repo().getDocTaraAllList();
    ASSERT_EQ(entries.size(), 1);
    const TaraModel entry = entries.front();
    EXPECT_DOUBLE_EQ(entry.wVal, kTruckStoredTare);
    EXPECT_EQ(entry.weightInputType, InputType::automatic);
    ASSERT_TRUE(waitWithTime([&] { return !received(QStringLiteral("create_tw")).isEmpty(); }));
    const Json tare = received(QStringLiteral("create_tw")).front();
    EXPECT_EQ(tare.at("transport"), 11) << tare.dump();
    EXPECT_EQ(tare.at("driver"), 41) << tare.dump();
    EXPECT_DOUBLE_EQ(tare.at("w_val").get<double>(), kTruckStoredTare) << tare.dump();
    EXPECT_EQ(received(QStringLiteral("create_tw")).size(), 1);
    // The server's answer is kept: the entry is now known by its server id.
    ASSERT_TRUE(waitWithTime([&] { return repo().getDocTaraAllList().front().serverId.has_value(); }));
    const qint64 entryServerId = *repo().getDocTaraAllList().front().serverId;

    // The truck is back, loaded; the scale now reads something else empty-ish.
    ASSERT_NO_FATAL_FAILURE(newMovement());
    scale.setWeight(kTruckScaleLater);
    ASSERT_NO_FATAL_FAILURE(pick(dropdown(QStringLiteral("vm.inmoveTransport")), demo::kTruck.left(4)));
    ASSERT_NO_FATAL_FAILURE(pick(dropdown(QStringLiteral("vm.inmoveDriver")), demo::kDriver.left(6)));
    ASSERT_TRUE(waitWithTime([&] { return fieldText(QStringLiteral("vm.taraField")).remove(u' ').startsWith(QStringLiteral("9210")); }))
        << fieldText(QStringLiteral("vm.taraField")).toStdString();
    snapshot(QStringLiteral("tare-05-movement-takes-stored-tare"));

    // Where the grain goes; the movement is put to work, the only state that
    // takes a weight from the scale, weighed loaded and closed.
    ASSERT_NO_FATAL_FAILURE(pick(dropdown(QStringLiteral("vm.inmoveStoreFrom")), QStringLiteral("Склад-3")));
    ASSERT_NO_FATAL_FAILURE(pick(dropdown(QStringLiteral("vm.inmoveStoreTo")), QStringLiteral("ТС-11")));
    ASSERT_NO_FATAL_FAILURE(pick(dropdown(QStringLiteral("vm.inmoveMaterial")), QStringLiteral("Пшеница")));
    ASSERT_NO_FATAL_FAILURE(pick(dropdown(QStringLiteral("vm.inmoveAgn")), QStringLiteral("Демо")));
    ASSERT_NO_FATAL_FAILURE(pick(dropdown(QStringLiteral("vm.inmoveFond")), QStringLiteral("Собственный")));
    snapshot(QStringLiteral("tare-06-movement-filled"));
    ASSERT_NO_FATAL_FAILURE(clickStatus(DocStatusOperations::draftToWork));
    ASSERT_NO_FATAL_FAILURE(weigh(QStringLiteral("vm.bruttoScale"), QStringLiteral("vm.bruttoField"), kMovementLoaded));
    EXPECT_TRUE(fieldText(QStringLiteral("vm.taraField")).remove(u' ').startsWith(QStringLiteral("9210")));
    EXPECT_TRUE(fieldText(QStringLiteral("vm.nettoField")).remove(u' ').startsWith(QStringLiteral("16660")))
        << fieldText(QStringLiteral("vm.nettoField")).toStdString();
    snapshot(QStringLiteral("tare-07-movement-weighed"));
    readmePicture(QStringLiteral("day-6-movement-takes-the-tare"));
    ASSERT_NO_FATAL_FAILURE(clickStatus(DocStatusOperations::workToClosed));
    ASSERT_NO_FATAL_FAILURE(confirmClose());
    // The weigher leaves the page at once; the close just confirmed is kept.
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("vm.pageClose")));
    ASSERT_TRUE(waitWithTime([&] { return closedMovement().has_value(); })) << dialogTexts().toStdString();
    ASSERT_TRUE(waitWithTime([&] { return named(QStringLiteral("DocsConcreteInmovePage")) == nullptr; }));
    snapshot(QStringLiteral("tare-08-movement-closed-and-left"));

    // Stored with the journal's tare and a link to its entry.
    const InmoveModel movement = *closedMovement();
    ASSERT_TRUE(movement.tara);
    EXPECT_DOUBLE_EQ(*movement.tara, kTruckStoredTare);
    // The entry was known to the server when the movement took it: the
    // movement names it by its server id (a local link kept beside it names
    // the same entry).
    EXPECT_EQ(movement.taraId, std::optional<qint64>(entryServerId));
    if (movement.taraLocalId) {
        EXPECT_EQ(*movement.taraLocalId, entry.id);
    }

    // The server got the movement with that tare, pointing at the tare weighing it knows.
    // The close's own send stops at the movement, whose driver registry the
    // server does not know yet; the weigher sends what waits from the
    // welcome screen.
    ASSERT_NO_FATAL_FAILURE(openSection(QStringLiteral("main")));
    // The weigher presses the send button each time the send line shows the
    // running send over: a run sends the movement's driver registry, and the
    // movement, which names it, goes with the run after.
    int presses = 0;
    while (received(QStringLiteral("create_inmove")).isEmpty() && presses < 3) {
        ASSERT_NO_FATAL_FAILURE(waitForTheSendToEnd());
        if (!received(QStringLiteral("create_inmove")).isEmpty())
            break;
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("vm.sendDocsButton")));
        ++presses;
        ASSERT_TRUE(waitWithTime([&] { return services.get<WpStore>().docsSender().isRunning()
                                              || !received(QStringLiteral("create_inmove")).isEmpty(); }, 5000))
            << "the press started no send";
    }
    ASSERT_NO_FATAL_FAILURE(waitForTheSendToEnd());
    ASSERT_FALSE(received(QStringLiteral("create_inmove")).isEmpty())
        << presses << " presses\n" << dialogTexts().toStdString() << operations().toStdString();
    snapshot(QStringLiteral("tare-09-sent"));
    const Json sent = received(QStringLiteral("create_inmove")).back();
    EXPECT_DOUBLE_EQ(sent.at("tara").get<double>(), kTruckStoredTare) << sent.dump();
    EXPECT_DOUBLE_EQ(sent.at("brutto").get<double>(), kMovementLoaded) << sent.dump();
    EXPECT_DOUBLE_EQ(sent.at("netto").get<double>(), kMovementLoaded - kTruckStoredTare) << sent.dump();
    EXPECT_EQ(sent.at("transport"), 11) << sent.dump();
    EXPECT_EQ(sent.at("driver"), 41) << sent.dump();
    const std::optional<qint64> tareServerId = repo().getDocTaraAllList().front().serverId;
    ASSERT_TRUE(tareServerId);
    EXPECT_EQ(sent.at("tara_jrn"), *tareServerId) << sent.dump();
    EXPECT_EQ(received(QStringLiteral("create_tw")).size(), 1);
}

} // namespace
} // namespace vm::test
