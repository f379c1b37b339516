// A harvest trip as a weigher takes it in: sign in, open the field receipts,
// start the shift's harvest registry, bring in a truck from the field with
// two combine tickets, weigh it loaded and empty, close the trip, form the
// driver's registry, see both reach the central server and print the
// driver's grain registry. A site that brings its harvest in containers does
// the same with a container group in place of the tickets.

#include "journey/journey_support.h"

#include "domain/enums/app_modes.h"
#include "domain/enums/doc_status_operations.h"
#include "domain/repository/wp_collections_repository.h"
#include "domain/store/settings/settings_store.h"
#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_store/wp_docs_loader.h"
#include "domain/store/wp_store/wp_docs_sender.h"
#include "domain/store/wp_store/wp_store.h"
#include "print/pdf_probe.h"
#include "ui/l18n/app_localization.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTextStream>

namespace vm::test {
namespace {

constexpr double kTripLoaded = 21460.0;
constexpr double kTripEmpty = 8120.0;

class TripJourneyTest : public JourneyTest {
protected:
    // The trips of the registries on this computer.
    QList<HreestrReisModel> trips() { return repo().getDocHreestrReisList(); }

    // Types into the named line edit (or the line edit inside it), as on a keyboard.
    void typeInto(const QString &name, const QString &text)
    {
        QWidget *w = nullptr;
        ASSERT_TRUE(waitWithTime([&] { return (w = named(name)) != nullptr; })) << name.toStdString();
        auto *line = dynamic_cast<QLineEdit *>(w);
        if (!line)
            line = w->findChild<QLineEdit *>();
        ASSERT_TRUE(line) << name.toStdString();
        QTest::mouseClick(line, Qt::LeftButton, {}, line->rect().center());
        line->setFocus();
        typeText(line, text);
    }

    // A ticket of the trip through the ticket dialog of the unloadings list.
    void addTicket(const QString &number, const QString &bunkers)
    {
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("vm.tripTickets.add")));
        ASSERT_TRUE(waitWithTime([&] { return named(QStringLiteral("vm.tripTicket.field")) != nullptr; }))
            << dialogTexts().toStdString();
        ASSERT_NO_FATAL_FAILURE(typeInto(QStringLiteral("vm.tripTicket.number"), number));
        ASSERT_NO_FATAL_FAILURE(pick(dropdown(QStringLiteral("vm.tripTicket.field")), QStringLiteral("12")));
        ASSERT_NO_FATAL_FAILURE(pick(dropdown(QStringLiteral("vm.tripTicket.tech")), QStringLiteral("КЗ 0001")));
        ASSERT_NO_FATAL_FAILURE(pick(dropdown(QStringLiteral("vm.tripTicket.driver")), QStringLiteral("Кузнецов")));
        ASSERT_NO_FATAL_FAILURE(typeInto(QStringLiteral("vm.tripTicket.bunkers"), bunkers));
        snapshot(QStringLiteral("trip-%1-ticket-%2").arg(number == QStringLiteral("1001") ? 8 : 9, 2, 10, QLatin1Char('0')).arg(number));
        const int before = dialogCount();
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("vm.tripTicket.save")));
        ASSERT_TRUE(waitWithTime([&] { return dialogCount() < before; })) << dialogTexts().toStdString();
    }

    // The drop-downs of one row of a container-group dialog, in the row's
    // order: type, subdivision, field, cell.
    std::vector<vw::AppDropdown *> rowDropdowns(const QString &row) const
    {
        std::vector<vw::AppDropdown *> found;
        QWidget *w = named(row);
        for (QWidget *child : w ? w->findChildren<QWidget *>() : QList<QWidget *>()) {
            if (auto *d = dynamic_cast<vw::AppDropdown *>(child))
                found.push_back(d);
        }
        return found;
    }

    // The line edit of a container-group row's count: the one line edit of
    // the row outside its drop-downs.
    QLineEdit *rowCountField(const QString &row) const
    {
        QWidget *w = named(row);
        for (QLineEdit *line : w ? w->findChildren<QLineEdit *>() : QList<QLineEdit *>()) {
            bool inDropdown = false;
            for (QWidget *p = line->parentWidget(); p && p != w; p = p->parentWidget())
                inDropdown = inDropdown || dynamic_cast<vw::AppDropdown *>(p) != nullptr;
            if (!inDropdown)
                return line;
        }
        return nullptr;
    }

    // The new trip's page filled in: the demo truck and driver, the wheat of
    // the site's agent for the year's crop fund.
    void fillTheNewTrip()
    {
        ASSERT_NO_FATAL_FAILURE(pick(namedAs<vw::AppDropdown>(QStringLiteral("vm.reisTransport")), demo::kTruck.left(4)));
        ASSERT_NO_FATAL_FAILURE(pick(namedAs<vw::AppDropdown>(QStringLiteral("vm.reisDriver")), demo::kDriver.left(6)));
        ASSERT_NO_FATAL_FAILURE(pick(namedAs<vw::AppDropdown>(QStringLiteral("vm.reisMaterial")), QStringLiteral("Пшеница")));
        ASSERT_NO_FATAL_FAILURE(pick(namedAs<vw::AppDropdown>(QStringLiteral("vm.reisAgent")), QStringLiteral("Демо")));
        ASSERT_NO_FATAL_FAILURE(pick(namedAs<vw::AppDropdown>(QStringLiteral("vm.reisFund")), QStringLiteral("Урожай")));
    }

    // "В работу": the gross's scale button comes alive.
    void putTheTripToWork()
    {
        ASSERT_NO_FATAL_FAILURE(clickStatus(DocStatusOperations::draftToWork));
        ASSERT_TRUE(waitWithTime([&] {
            auto *gross = namedAs<vw::AppButton>(QStringLiteral("vm.bruttoScale"));
            return gross && gross->isActive();
        })) << dialogTexts().toStdString();
    }

    // From the field receipts: the shift's new harvest registry and in it a
    // new trip of the demo truck and driver, put to work and weighed loaded.
    void newTripWeighedLoaded(const QString &journey)
    {
        // The shift's harvest registry, made from the field receipts.
        ASSERT_NO_FATAL_FAILURE(openSection(QStringLiteral("docsHreestr")));
        ASSERT_NO_FATAL_FAILURE(clickButton(l10n::text(l10n::key::buttons_add)));
        ASSERT_TRUE(waitWithTime([&] { return named(QStringLiteral("vm.shiftRegistryShift")) != nullptr; }))
            << dialogTexts().toStdString();
        ASSERT_NO_FATAL_FAILURE(pick(namedAs<vw::AppDropdown>(QStringLiteral("vm.shiftRegistryShift")), QStringLiteral("1")));
        snapshot(journey + QStringLiteral("-04-new-registry"));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("vm.shiftRegistrySave")));
        ASSERT_TRUE(waitWithTime([&] { return named(QStringLiteral("vm.docsHreestr")) != nullptr; }))
            << dialogTexts().toStdString();
        snapshot(journey + QStringLiteral("-05-registry-journal"));

        // A new trip of the registry: the truck and its driver from the field.
        ASSERT_NO_FATAL_FAILURE(clickButton(l10n::text(l10n::key::buttons_add)));
        // A registry of another shift than the weigher's asks first.
        ASSERT_TRUE(waitWithTime([&] {
            return dialogCount() > 0 || named(QStringLiteral("vm.reisTransport")) != nullptr;
        }));
        if (dialogCount() > 0 && !named(QStringLiteral("vm.reisTransport"))) {
            ASSERT_NO_FATAL_FAILURE(answerDialog(QStringLiteral("vm.alertAccept")));
        }
        ASSERT_TRUE(waitWithTime([&] { return named(QStringLiteral("vm.reisTransport")) != nullptr; }))
            << dialogTexts().toStdString();
        ASSERT_NO_FATAL_FAILURE(fillTheNewTrip());
        snapshot(journey + QStringLiteral("-06-new-trip"));
        ASSERT_NO_FATAL_FAILURE(putTheTripToWork());

        // Loaded, from the scale.
        ASSERT_NO_FATAL_FAILURE(weigh(QStringLiteral("vm.bruttoScale"), QStringLiteral("vm.bruttoField"), kTripLoaded));
        snapshot(journey + QStringLiteral("-07-gross"));
    }

    // In the laboratory: the silo and its production order, the empty truck
    // weighed, the trip closed with the question answered.
    void weighEmptyAndClose(const QString &journey)
    {
        ASSERT_NO_FATAL_FAILURE(
            pick(dropdown(QStringLiteral("vm.storeForm.store")), QStringLiteral("С-1")));
        // The silo takes the grain for the site's production order.
        ASSERT_NO_FATAL_FAILURE(pick(namedAs<vw::AppDropdown>(QStringLiteral("vm.reisProdOrder")), QStringLiteral("7002")));

        // Empty, after unloading: the truck is back on the scale at once.
        ASSERT_TRUE(waitWithTime([&] {
            auto *tare = namedAs<vw::AppButton>(QStringLiteral("vm.taraScale"));
            return tare && tare->isActive();
        })) << dialogTexts().toStdString();
        ASSERT_NO_FATAL_FAILURE(weigh(QStringLiteral("vm.taraScale"), QStringLiteral("vm.taraField"), kTripEmpty));
        snapshot(journey + QStringLiteral("-10-tare"));

        // Closed, with the question answered.
        ASSERT_NO_FATAL_FAILURE(clickStatus(DocStatusOperations::labToClosed));
        ASSERT_NO_FATAL_FAILURE(confirmClose());
        ASSERT_TRUE(waitWithTime([&] {
            const QList<HreestrReisModel> all = trips();
            return all.size() == 1 && all.front().status == DocStatuses::closed;
        })) << dialogTexts().toStdString();
    }
};

// What the README's day says of a harvest registry holds at any hour: the
// new registry's page proposes the shift running now (1 by day, 2 by night);
// its registry takes a trip without a question, and says so when its shift
// nears its end; another shift's registry asks to be closed and asks before
// a trip is added to it. A trip's unloadings list opens an empty form for
// each ticket.
TEST_F(TripJourneyTest, aRegistryAtAnyHour_proposesTheShiftRunningNow_andOnlyAnotherShiftAsksToBeClosed)
{
    const struct {
        const char *what;
        int day;   // of December 2026; each case a shift of its own
        int hour;
        int minute;
        const char *proposed;
        const char *chosen;
        bool runningOut;
    } cases[] = {
        {"by day", 15, 10, 30, "1", "1", false},
        {"by night", 15, 22, 30, "2", "2", false},
        {"at the night's end", 17, 7, 40, "2", "2", true},
        {"by night, the day shift chosen", 19, 22, 30, "2", "1", false},
    };
    bool started = false;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        day->set(DateTime::fromParts(2026, 12, c.day, c.hour, c.minute));
        if (started)
            ASSERT_NO_FATAL_FAILURE(restartProgram());
        else
            ASSERT_NO_FATAL_FAILURE(startProgram());
        started = true;
        ASSERT_NO_FATAL_FAILURE(signIn());
        ASSERT_NO_FATAL_FAILURE(openSection(QStringLiteral("docsHreestr")));
        ASSERT_NO_FATAL_FAILURE(clickButton(l10n::text(l10n::key::buttons_add)));
        vw::AppDropdown *shift = nullptr;
        ASSERT_TRUE(waitWithTime([&] {
            return (shift = namedAs<vw::AppDropdown>(QStringLiteral("vm.shiftRegistryShift"))) != nullptr;
        })) << dialogTexts().toStdString();
        EXPECT_EQ(shift->logic().labelOf(shift->logic().value()), QString::fromLatin1(c.proposed));
        const bool another = std::string_view(c.proposed) != c.chosen;
        if (another)
            ASSERT_NO_FATAL_FAILURE(pick(shift, QString::fromLatin1(c.chosen)));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("vm.shiftRegistrySave")));
        ASSERT_TRUE(waitWithTime([&] { return named(QStringLiteral("vm.docsHreestr")) != nullptr; }))
            << dialogTexts().toStdString();
        ASSERT_TRUE(waitWithTime([&] {
            return windowShows(QStringLiteral("Смена № %1 за").arg(QLatin1String(c.chosen)));
        }));
        // The banner follows the server's time, read once the browser opened.
        EXPECT_TRUE(waitWithTime([&] {
            return windowShows(QStringLiteral("Необходимо закрыть смену!")) == another
                   && windowShows(QStringLiteral("Данная смена подходит к концу!")) == c.runningOut;
        }, 5000)) << "closing asked: " << another << ", running out: " << c.runningOut;

        ASSERT_NO_FATAL_FAILURE(clickButton(l10n::text(l10n::key::buttons_add)));
        ASSERT_TRUE(waitWithTime([&] {
            return dialogCount() > 0 || named(QStringLiteral("vm.reisTransport")) != nullptr;
        }));
        const bool asked = dialogCount() > 0 && !named(QStringLiteral("vm.reisTransport"));
        EXPECT_EQ(asked, another) << dialogTexts().toStdString();
        if (asked) {
            EXPECT_TRUE(dialogTexts().contains(QStringLiteral("Рейс не относится к текущей смене весовщика!")))
                << dialogTexts().toStdString();
            ASSERT_NO_FATAL_FAILURE(answerDialog(QStringLiteral("vm.alertAccept")));
        }
        ASSERT_TRUE(waitWithTime([&] { return named(QStringLiteral("vm.reisTransport")) != nullptr; }))
            << dialogTexts().toStdString();
    }
    // The trip in the laboratory: "Добавить талон" opens "Добавить выгрузку"
    // with nothing filled in; each ticket is typed there.
    ASSERT_NO_FATAL_FAILURE(fillTheNewTrip());
    ASSERT_NO_FATAL_FAILURE(putTheTripToWork());
    ASSERT_NO_FATAL_FAILURE(weigh(QStringLiteral("vm.bruttoScale"), QStringLiteral("vm.bruttoField"), kTripLoaded));
    ASSERT_NO_FATAL_FAILURE(clickStatus(DocStatusOperations::workToLab));
    ASSERT_TRUE(waitWithTime([&] { return named(QStringLiteral("vm.tripTickets.add")) != nullptr; }));
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("vm.tripTickets.add")));
    ASSERT_TRUE(waitWithTime([&] { return named(QStringLiteral("vm.tripTicket.number")) != nullptr; }))
        << dialogTexts().toStdString();
    EXPECT_TRUE(dialogTexts().contains(QStringLiteral("Добавить выгрузку"))) << dialogTexts().toStdString();
    EXPECT_TRUE(fieldText(QStringLiteral("vm.tripTicket.number")).isEmpty());
    EXPECT_FALSE(dropdown(QStringLiteral("vm.tripTicket.field"))->logic().value().isValid());
    EXPECT_FALSE(dropdown(QStringLiteral("vm.tripTicket.tech"))->logic().value().isValid());
}

TEST_F(TripJourneyTest, aHarvestTripWithTwoTickets_isWeighedClosedIntoItsDriverRegistrySentAndPrinted)
{
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_NO_FATAL_FAILURE(signIn());
    snapshot(QStringLiteral("trip-03-signed-in"));

    ASSERT_NO_FATAL_FAILURE(newTripWeighedLoaded(QStringLiteral("trip")));

    // To the laboratory; the combine tickets tell where the grain came from.
    ASSERT_NO_FATAL_FAILURE(clickStatus(DocStatusOperations::workToLab));
    ASSERT_NO_FATAL_FAILURE(addTicket(QStringLiteral("1001"), QStringLiteral("1")));
    ASSERT_NO_FATAL_FAILURE(addTicket(QStringLiteral("1002"), QStringLiteral("0.5")));
    ASSERT_TRUE(waitWithTime([&] { return rowCount(QStringLiteral("vm.tripTickets.table")) == 2; }));
    ASSERT_NO_FATAL_FAILURE(weighEmptyAndClose(QStringLiteral("trip")));
    // Each ticket's share of the net weight stands in the unloadings table,
    // as the registry prints it.
    QStringList stored;
    QStringList shown;
    ASSERT_TRUE(waitWithTime([&] {
        stored.clear();
        shown.clear();
        for (const HreestrTicketModel &t : repo().getDocHreestrTicketList()) {
            if (!t.culcWeight || *t.culcWeight <= 0)
                return false;
            stored << QString::number(*t.culcWeight, 'f', 2);
        }
        QWidget *section = named(QStringLiteral("vm.tripTickets"));
        for (QLabel *cell : section ? section->findChildren<QLabel *>(QStringLiteral("vm.tripTickets.weight")) : QList<QLabel *>())
            shown << QString(cell->text()).remove(QStringLiteral("<b>")).remove(QStringLiteral("</b>"));
        stored.sort();
        shown.sort();
        return stored.size() == 2 && shown == stored;
    })) << "the unloadings table shows the tickets' shares: " << shown.join(u' ').toStdString() << " / "
        << stored.join(u' ').toStdString();
    snapshot(QStringLiteral("trip-11-closed"));
    readmePicture(QStringLiteral("day-1-trip-tickets"), {QStringLiteral("vm.reisGuid")});
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("vm.pageClose")));
    ASSERT_TRUE(waitWithTime([&] { return named(QStringLiteral("vm.docsHreestr")) != nullptr; }))
        << dialogTexts().toStdString();
    snapshot(QStringLiteral("trip-12-journal"));

    // The closed trip goes to the central server with its tickets at once.
    // The registries are formed once that send is over: a send asked for
    // while another runs is not made (the registry would wait for the
    // scheduler's next long-term send); the forming's own send takes what
    // was queued meanwhile.
    ASSERT_TRUE(waitWithTime([&] {
        const int progress = services.get<WpStore>().docsSender().progress.value();
        return received(QStringLiteral("create_hreestr_reis")).size() == 1
               && received(QStringLiteral("create_hreestr_ticket")).size() == 2 && trips().front().serverId
               && (progress == 100 || progress == -100);
    }));

    // The driver's trips, then his registry formed from the closed ones.
    const QString drivers = QStringLiteral("vm.docsFeed.1");
    ASSERT_TRUE(waitWithTime([&] { return rowCount(drivers) == 2; }));
    EXPECT_EQ(buttonLabelled(QStringLiteral("ФОРМИРОВАНИЕ РЕЕСТРОВ ВОДИТЕЛЯ")), nullptr)
        << "offered only once a driver is chosen";
    ASSERT_NO_FATAL_FAILURE(clickRow(drivers, 1));
    ASSERT_TRUE(waitWithTime([&] { return buttonLabelled(QStringLiteral("ФОРМИРОВАНИЕ РЕЕСТРОВ ВОДИТЕЛЯ")) != nullptr; }));
    readmePicture(QStringLiteral("day-2-driver-chosen"), {QStringLiteral("vm.docsHreestrIds")});
    ASSERT_NO_FATAL_FAILURE(clickButton(QStringLiteral("ФОРМИРОВАНИЕ РЕЕСТРОВ ВОДИТЕЛЯ")));
    ASSERT_TRUE(waitWithTime([&] { return buttonLabelled(QStringLiteral("ПЕЧАТЬ РЕЕСТРА ВОДИТЕЛЯ")) != nullptr; }))
        << dialogTexts().toStdString();
    snapshot(QStringLiteral("trip-13-driver-registry"));
    // The server's id of the registry depends on how many requests came before.
    readmePicture(QStringLiteral("day-2-driver-registry"), {QStringLiteral("vm.docsHreestrIds")});
    EXPECT_TRUE(named(QStringLiteral("vm.docsHreestrIds"))
                && dynamic_cast<QLabel *>(named(QStringLiteral("vm.docsHreestrIds")))->text().startsWith(u"Srv: "))
        << "the registry's header follows its server id";
    const HreestrReisModel trip = trips().front();
    ASSERT_TRUE(trip.dreestrLocalId);
    ASSERT_TRUE(trip.serverId);

    // The central server received the closed trip with its weights, its two
    // tickets, the driver registry, and the trip's place in it.
    ASSERT_TRUE(waitWithTime([&] {
        return !received(QStringLiteral("update_hreestr_reis")).isEmpty()
               && !received(QStringLiteral("create_driver_reestr")).isEmpty()
               && !received(QStringLiteral("link_party_to_reestr")).isEmpty();
    }));
    const Json closed = received(QStringLiteral("update_hreestr_reis")).back();
    struct Member {
        const char *key;
        Json value;
    };
    const std::vector<Member> members = {
        {"reis_id", *trip.serverId}, {"mobile_status", 3},    {"transport", 11},    {"driver", 41},
        {"material", 51},            {"agn", 5},              {"fond", 63},         {"storage", 71},
        {"prod_order", 192},         {"brutto", kTripLoaded}, {"tara", kTripEmpty}, {"netto", kTripLoaded - kTripEmpty},
    };
    for (const Member &m : members) {
        SCOPED_TRACE(m.key);
        ASSERT_TRUE(closed.contains(m.key)) << closed.dump();
        if (m.value.is_number_float())
            EXPECT_DOUBLE_EQ(closed.at(m.key).get<double>(), m.value.get<double>());
        else
            EXPECT_EQ(closed.at(m.key), m.value);
    }
    QStringList tickets;
    QStringList shares;
    for (const Json &t : received(QStringLiteral("create_hreestr_ticket"))) {
        EXPECT_EQ(t.at("pid"), *trip.serverId);
        EXPECT_EQ(t.at("field"), 1);
        EXPECT_EQ(t.at("tech"), 31);
        tickets << QString::number(t.at("talon_numb").get<qint64>());
        shares << QString::number(t.at("culc_weight").get<double>(), 'f', 2);
    }
    EXPECT_EQ(tickets, (QStringList{QStringLiteral("1001"), QStringLiteral("1002")}));
    // Each ticket went once, with the share the unloadings table shows.
    EXPECT_EQ(shares, (QStringList{QStringLiteral("8893.00"), QStringLiteral("4447.00")}));
    const std::optional<DreestrModel> registry = repo().getDocDreestr(*trip.dreestrLocalId);
    ASSERT_TRUE(registry);
    const Json formed = received(QStringLiteral("create_driver_reestr")).back();
    EXPECT_EQ(formed.at("doc_pref"), "РП");
    EXPECT_EQ(formed.at("doc_num"), registry->docNum);
    EXPECT_EQ(formed.at("reestr_type"), 0);
    EXPECT_EQ(received(QStringLiteral("create_driver_reestr")).size(), 1);
    ASSERT_TRUE(waitWithTime([&] { return repo().getDocDreestr(*trip.dreestrLocalId)->serverId.has_value(); }));
    const Json link = received(QStringLiteral("link_party_to_reestr")).back();
    EXPECT_EQ(link.at("party_id"), *trip.serverId);
    EXPECT_EQ(link.at("reestr_id"), *repo().getDocDreestr(*trip.dreestrLocalId)->serverId);
    EXPECT_EQ(serverRecords(QStringLiteral("get_driver_reestr_list")), 1);
    // Nothing is left waiting to be sent: the tickets waited for the close
    // and went with their shares.
    ASSERT_TRUE(waitWithTime([&] {
        return repo().getSendingShortQueue().isEmpty() && repo().getSendingQueue().isEmpty();
    })) << repo().getSendingShortQueue().size() << " " << repo().getSendingQueue().size();
    // The trip's posting went once, with its close: forming the driver's
    // registry links the trip and asks nothing of its posting.
    const auto postingsOfTheTrip = [&] {
        QList<Json> out;
        for (const Json &p : received(QStringLiteral("introduce_doc"))) {
            if (p.at("doc_id") == *trip.serverId)
                out.append(p);
        }
        return out;
    };
    ASSERT_EQ(postingsOfTheTrip().size(), 1);
    EXPECT_EQ(postingsOfTheTrip().front().at("direction"), 1);

    // The driver's grain registry: its number, the driver and truck, the
    // trip's weights and, under it, the two tickets with their shares.
    ASSERT_NO_FATAL_FAILURE(clickButton(QStringLiteral("ПЕЧАТЬ РЕЕСТРА ВОДИТЕЛЯ")));
    ASSERT_TRUE(waitWithTime([&] { return !viewer->opened.isEmpty(); })) << dialogTexts().toStdString();
    const QString pdf = viewer->opened.back().toLocalFile();
    EXPECT_TRUE(pdf.contains(QStringLiteral("sp8"))) << pdf.toStdString();
    const QString text = PdfProbe::pageText(pdf, 1);
    const QString number = QStringLiteral("РЕЕСТР № 001-РП-") + QString::number(registry->docNum);
    for (const QString &expected : {number, QStringLiteral("приема зерна от водителя"), demo::kDriver, demo::kTruck,
                                    QStringLiteral("КАМАЗ 6520"), QStringLiteral("1001"), QStringLiteral("1002"),
                                    QStringLiteral("Поле 12"), QStringLiteral("21460.00"), QStringLiteral("8120.00"),
                                    QStringLiteral("13340.00"), QStringLiteral("8893.00"), QStringLiteral("4447.00")}) {
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    }
    EXPECT_EQ(PdfProbe::emptyFields(pdf, {QStringLiteral("Организация"), QStringLiteral("Ток"),
                                          QStringLiteral("Водитель (тракторист)")}),
              QStringList())
        << text.toStdString();
    snapshot(QStringLiteral("trip-14-printed"));

    // The shift's registry closed from its journal: the panel's "Закрыть" is
    // a choice that the red "ЗАКРЫТЬ" stores; until then the journal shows
    // the registry in work, as it is stored.
    const QString inWork = l10n::text(DocStatuses(DocStatuses::inWork).labelKey());
    const QString closedText = l10n::text(DocStatuses(DocStatuses::closed).labelKey());
    ASSERT_TRUE(waitWithTime([&] { return statusShown() == inWork; })) << statusShown().toStdString();
    ASSERT_NO_FATAL_FAILURE(clickStatus(DocStatusOperations::workToClosed));
    ASSERT_TRUE(waitWithTime([&] { return buttonLabelled(QStringLiteral("ЗАКРЫТЬ")) != nullptr; }));
    EXPECT_EQ(statusShown(), inWork) << "the close is not stored yet";
    EXPECT_EQ(repo().getDocHreestrList().front().status, DocStatuses::inWork);
    snapshot(QStringLiteral("trip-15-registry-close-chosen"));
    ASSERT_NO_FATAL_FAILURE(click(buttonLabelled(QStringLiteral("ЗАКРЫТЬ"))));
    ASSERT_TRUE(waitWithTime([&] {
        return repo().getDocHreestrList().front().status == DocStatuses::closed && statusShown() == closedText;
    })) << statusShown().toStdString();
    EXPECT_EQ(buttonLabelled(QStringLiteral("ЗАКРЫТЬ")), nullptr);
    ASSERT_TRUE(waitWithTime([&] { return !received(QStringLiteral("update_hreestr")).isEmpty(); }));
    EXPECT_EQ(received(QStringLiteral("update_hreestr")).back().at("mobile_status"), 3);
    snapshot(QStringLiteral("trip-16-registry-closed"));
    ASSERT_NO_FATAL_FAILURE(signOut());
    snapshot(QStringLiteral("trip-17-signed-out"));
}

// A closed trip and its waybill after a document download: the weigher
// closes the trip, prints its waybill (which puts it in a driver registry),
// downloads the documents from the welcome screen's row, opens the trip
// again and prints again. It is the same trip (its GUID, site and legal
// person, driver registry, the tickets' shares in the unloadings table) and
// the same waybill with the GUID in its QR code; the second print makes no
// second driver registry.
TEST_F(TripJourneyTest, aClosedTrip_afterADocumentDownloadFromTheWelcomeScreen_isTheSameAndPrintsTheSameWaybill)
{
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_NO_FATAL_FAILURE(signIn());
    // The site prints the waybill of every trip.
    DocsSettingsModel::Changes everyTripsWaybill;
    everyTripsWaybill.isMainDriverTtn = true;
    auto configured = startVoid(services.get<SettingsStore>().setDocs(std::move(everyTripsWaybill)));
    ASSERT_TRUE(waitWithTime([&] { return configured->done; }));
    ASSERT_NO_FATAL_FAILURE(newTripWeighedLoaded(QStringLiteral("redownload")));
    ASSERT_NO_FATAL_FAILURE(clickStatus(DocStatusOperations::workToLab));
    ASSERT_NO_FATAL_FAILURE(addTicket(QStringLiteral("1001"), QStringLiteral("1")));
    ASSERT_NO_FATAL_FAILURE(addTicket(QStringLiteral("1002"), QStringLiteral("0.5")));
    ASSERT_TRUE(waitWithTime([&] { return rowCount(QStringLiteral("vm.tripTickets.table")) == 2; }));
    ASSERT_NO_FATAL_FAILURE(weighEmptyAndClose(QStringLiteral("redownload")));
    ASSERT_TRUE(waitWithTime([&] {
        return received(QStringLiteral("create_hreestr_ticket")).size() == 2 && trips().front().serverId;
    }));
    ASSERT_NO_FATAL_FAILURE(waitForTheSendToEnd());

    // The unloadings table's shares, as the weigher reads them.
    const auto shownShares = [&] {
        QStringList shown;
        QWidget *section = named(QStringLiteral("vm.tripTickets"));
        for (QLabel *cell : section ? section->findChildren<QLabel *>(QStringLiteral("vm.tripTickets.weight")) : QList<QLabel *>())
            shown << QString(cell->text()).remove(QStringLiteral("<b>")).remove(QStringLiteral("</b>"));
        shown.sort();
        return shown;
    };
    const QStringList shares{QStringLiteral("4447.00"), QStringLiteral("8893.00")};
    ASSERT_TRUE(waitWithTime([&] { return shownShares() == shares; })) << shownShares().join(u' ').toStdString();
    const QString guid = fieldText(QStringLiteral("vm.reisGuid"));
    ASSERT_FALSE(guid.isEmpty());

    // "ПЕЧАТЬ ТТН": the waybill, and the trip in a new driver registry.
    const auto printWaybill = [&](QString &text, QStringList &codes) {
        const qsizetype printed = viewer->opened.size();
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("vm.reisPrintTtn")));
        ASSERT_TRUE(waitWithTime([&] { return viewer->opened.size() > printed; })) << dialogTexts().toStdString();
        const QString pdf = viewer->opened.back().toLocalFile();
        text = PdfProbe::pageText(pdf, 1);
        codes = PdfProbe::barcodes(pdf, 1);
    };
    QString before;
    QStringList codesBefore;
    ASSERT_NO_FATAL_FAILURE(printWaybill(before, codesBefore));
    EXPECT_EQ(codesBefore, QStringList{guid});
    ASSERT_TRUE(waitWithTime([&] {
        return received(QStringLiteral("create_driver_reestr")).size() == 1
               && received(QStringLiteral("link_party_to_reestr")).size() == 1;
    }));
    ASSERT_NO_FATAL_FAILURE(waitForTheSendToEnd());
    const HreestrReisModel printed = trips().front();
    ASSERT_TRUE(printed.dreestrLocalId);
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("vm.pageClose")));
    ASSERT_TRUE(waitWithTime([&] { return named(QStringLiteral("vm.docsHreestr")) != nullptr; }))
        << dialogTexts().toStdString();

    // "СИНХРОНИЗИРОВАТЬ" on the row of the documents' download.
    ASSERT_NO_FATAL_FAILURE(downloadDocuments());
    WpDocsLoader &loader = services.get<WpStore>().docsLoader();
    EXPECT_EQ(loader.docBaseSyncProgress.value(), 100);
    snapshot(QStringLiteral("redownload-12-downloaded"));
    ASSERT_EQ(trips().size(), 1);
    const HreestrReisModel downloaded = trips().front();
    EXPECT_EQ(downloaded.id, printed.id);
    EXPECT_EQ(downloaded.barcode, guid);
    EXPECT_EQ(downloaded.zskId, printed.zskId);
    EXPECT_EQ(downloaded.jurpersonId, printed.jurpersonId);
    EXPECT_EQ(downloaded.dreestrLocalId, printed.dreestrLocalId);
    EXPECT_EQ(downloaded.status, DocStatuses::closed);
    QStringList stored;
    for (const HreestrTicketModel &t : repo().getDocHreestrTicketList())
        stored << QString::number(t.culcWeight.value_or(0), 'f', 2);
    stored.sort();
    EXPECT_EQ(stored, shares);

    // The trip opened again from the harvest journal, and printed again.
    ASSERT_NO_FATAL_FAILURE(openSection(QStringLiteral("docsHreestr")));
    const QString journal = QStringLiteral("vm.docsHreestrTable");
    ASSERT_TRUE(waitWithTime([&] { return rowCount(journal) == 1; }));
    ASSERT_NO_FATAL_FAILURE(clickRow(journal, 0));
    ASSERT_TRUE(waitWithTime([&] { return named(QStringLiteral("vm.reisPrintTtn")) != nullptr; }))
        << dialogTexts().toStdString();
    ASSERT_TRUE(waitWithTime([&] { return shownShares() == shares; })) << shownShares().join(u' ').toStdString();
    EXPECT_EQ(fieldText(QStringLiteral("vm.reisGuid")), guid);
    snapshot(QStringLiteral("redownload-13-reopened"));
    QString after;
    QStringList codesAfter;
    ASSERT_NO_FATAL_FAILURE(printWaybill(after, codesAfter));
    EXPECT_EQ(codesAfter, QStringList{guid});
    EXPECT_EQ(after, before);
    ASSERT_NO_FATAL_FAILURE(waitForTheSendToEnd());
    EXPECT_EQ(received(QStringLiteral("create_driver_reestr")).size(), 1) << "the trip keeps its driver registry";
    EXPECT_EQ(received(QStringLiteral("link_party_to_reestr")).size(), 1);
    EXPECT_EQ(trips().front().dreestrLocalId, printed.dreestrLocalId);
}

// The weigher puts a loaded trip to the laboratory, which sends it; the
// server stores its create but its answer is lost (a gateway time-out). The
// weigher weighs the truck empty and closes the trip, and the program is
// killed while the close's send still waits for the download that looks for
// the lost create. After the restart the weigher sends what waits: the
// server holds the trip once, with its closing weights and posted, and the
// harvest journal lists it once.
TEST_F(TripJourneyTest, killedAfterTheTripsCreateWasTakenAndItsAnswerLost_theRestartSendsItOncePosted)
{
    const QString create = QStringLiteral("create_hreestr_reis");
    const QString registries = QStringLiteral("get_hreestr_list_v2");
    loseTheCreatesAnswerAndHoldTheList(create, registries);
    ASSERT_NO_FATAL_FAILURE(runChildAndKillIt(QStringLiteral("TripJourneyTest.DISABLED_weigherClosesATripWhoseCreateWasLost"),
                                              {}, [](const QByteArray &said) { return said.contains("journey: closed"); }));
    server.unwrap(registries);
    ASSERT_EQ(serverRecords(QStringLiteral("get_harv_party_list")), 1);
    ASSERT_NO_FATAL_FAILURE(restartOnTheChildsFiles());
    // The download at the start already found the trip on the server; it is one here.
    ASSERT_EQ(trips().size(), 1);

    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("vm.sendDocsButton")));
    ASSERT_TRUE(waitWithTime([&] {
        return trips().front().serverId && repo().getSendingShortQueue().isEmpty() && repo().getSendingQueue().isEmpty()
               && !services.get<WpStore>().isDocsSyncBusy();
    })) << repo().getSendingShortQueue().size() << " " << repo().getSendingQueue().size();
    const HreestrReisModel trip = trips().front();
    EXPECT_EQ(received(create).size(), 1);
    ASSERT_EQ(serverRecords(QStringLiteral("get_harv_party_list")), 1);
    const Json record = server.store().value(QStringLiteral("get_harv_party_list")).front();
    EXPECT_EQ(record["_0"], *trip.serverId);
    EXPECT_EQ(record["_25"], 3) << "closed";
    EXPECT_DOUBLE_EQ(record["_10"].get<double>(), kTripLoaded - kTripEmpty);
    EXPECT_EQ(record["_16"], 1) << "posted";
    ASSERT_EQ(received(QStringLiteral("introduce_doc")).size(), 1);
    EXPECT_EQ(received(QStringLiteral("introduce_doc")).front().at("doc_id"), *trip.serverId);

    // The harvest journal, as the weigher opens it from the registries' list:
    // its registry lists the trip once, closed.
    const QString journal = QStringLiteral("vm.docsHreestrTable");
    ASSERT_NO_FATAL_FAILURE(
        openTheOnlyEntryOfItsList(QStringLiteral("docsHreestr"), QStringLiteral("vm.docsHreestrListTable"), journal));
    const QStringList row = rowTexts(journal, 0);
    EXPECT_TRUE(row.contains(l10n::text(DocStatuses(DocStatuses::closed).labelKey()))) << row.join(u'|').toStdString();
    snapshot(QStringLiteral("killed-trip-20-journal"));
    EXPECT_EQ(trips().size(), 1);
    const std::optional<ModIntroduceModel> posting =
        repo().getModIntroduceFromDoc(trip.id, IDocumentType::hreestrReis);
    ASSERT_TRUE(posting);
    EXPECT_TRUE(posting->introduceDirection);
    EXPECT_TRUE(posting->sendingTimestamp);
    EXPECT_FALSE(posting->error);
}

// The child's part, run only by the test above in a process of its own.
TEST_F(TripJourneyTest, DISABLED_weigherClosesATripWhoseCreateWasLost)
{
    ASSERT_NO_FATAL_FAILURE(childStartsOnTheParentsServer());
    ASSERT_NO_FATAL_FAILURE(newTripWeighedLoaded(QStringLiteral("killed-trip")));
    ASSERT_NO_FATAL_FAILURE(childWeighedAndWaitsForTheGo());
    // To the laboratory: the trip goes to the server, whose answer is lost.
    ASSERT_NO_FATAL_FAILURE(clickStatus(DocStatusOperations::workToLab));
    ASSERT_TRUE(waitWithTime([&] { return trips().size() == 1 && trips().front().error.has_value(); }));
    ASSERT_NO_FATAL_FAILURE(addTicket(QStringLiteral("1001"), QStringLiteral("1")));
    ASSERT_NO_FATAL_FAILURE(weighEmptyAndClose(QStringLiteral("killed-trip")));
    QTextStream(stdout) << "journey: closed" << Qt::endl;
    childRunsUntilKilled();
}

// The weigher forms the driver's registry of a closed trip; the server takes
// the link of the trip to the new registry and the program is killed before
// its answer arrives. After the restart the weigher sends, downloads the
// documents and sends again: the server was given the registry once and the
// link once, the trip is in that registry there and here, nothing waits.
TEST_F(TripJourneyTest, killedRightAfterTheTripsLinkLeft_theRestartLeavesItInItsRegistryOnce)
{
    const QString link = QStringLiteral("link_party_to_reestr");
    ASSERT_NO_FATAL_FAILURE(runChildAndKillItOnceTaken(QStringLiteral("TripJourneyTest.DISABLED_weigherFormsTheDriversRegistryOfAClosedTrip"), link));
    ASSERT_EQ(serverRecords(QStringLiteral("get_harv_party_list")), 1);
    ASSERT_EQ(serverRecords(QStringLiteral("get_driver_reestr_list")), 1);
    ASSERT_EQ(server.store().value(link).size(), 1u);
    ASSERT_NO_FATAL_FAILURE(restartOnTheChildsFiles());

    ASSERT_NO_FATAL_FAILURE(sendDownloadAndSendAgain());
    ASSERT_NO_FATAL_FAILURE(waitUntilNothingWaits());

    ASSERT_EQ(trips().size(), 1);
    const HreestrReisModel trip = trips().front();
    ASSERT_TRUE(trip.serverId);
    ASSERT_TRUE(trip.dreestrLocalId);
    const std::optional<DreestrModel> registry = repo().getDocDreestr(*trip.dreestrLocalId);
    ASSERT_TRUE(registry && registry->serverId);
    EXPECT_EQ(serverRecords(QStringLiteral("get_driver_reestr_list")), 1);
    EXPECT_EQ(server.store().value(QStringLiteral("get_driver_reestr_list")).front()["_0"], *registry->serverId);
    const Json links = server.store().value(link);
    ASSERT_EQ(links.size(), 1u) << links.dump();
    EXPECT_EQ(links.front().at("party_id"), *trip.serverId);
    EXPECT_EQ(links.front().at("reestr_id"), *registry->serverId);
    ASSERT_EQ(serverRecords(QStringLiteral("get_harv_party_list")), 1);
    const Json record = server.store().value(QStringLiteral("get_harv_party_list")).front();
    EXPECT_EQ(record["_0"], *trip.serverId);
    EXPECT_EQ(record["_18"], *registry->serverId) << "in its registry";
    EXPECT_EQ(received(QStringLiteral("create_hreestr_reis")).size(), 1);
    EXPECT_EQ(received(QStringLiteral("create_driver_reestr")).size(), 1);
    EXPECT_TRUE(repo().getModHreestrReisModDreestrList().isEmpty());
}

// The child's part, run only by the test above in a process of its own: a
// closed trip sent, then its driver's registry formed.
TEST_F(TripJourneyTest, DISABLED_weigherFormsTheDriversRegistryOfAClosedTrip)
{
    ASSERT_NO_FATAL_FAILURE(childStartsOnTheParentsServer());
    ASSERT_NO_FATAL_FAILURE(newTripWeighedLoaded(QStringLiteral("killed-link")));
    ASSERT_NO_FATAL_FAILURE(clickStatus(DocStatusOperations::workToLab));
    ASSERT_NO_FATAL_FAILURE(addTicket(QStringLiteral("1001"), QStringLiteral("1")));
    ASSERT_NO_FATAL_FAILURE(weighEmptyAndClose(QStringLiteral("killed-link")));
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("vm.pageClose")));
    ASSERT_TRUE(waitWithTime([&] { return named(QStringLiteral("vm.docsHreestr")) != nullptr; }))
        << dialogTexts().toStdString();
    // The close's send is over (this child's own stand-in is not the server it talks to).
    ASSERT_TRUE(waitWithTime([&] {
        const int progress = services.get<WpStore>().docsSender().progress.value();
        return trips().size() == 1 && trips().front().serverId && !services.get<WpStore>().docsSender().isRunning()
               && (progress == 100 || progress == -100);
    }));
    ASSERT_NO_FATAL_FAILURE(childWeighedAndWaitsForTheGo());
    const QString drivers = QStringLiteral("vm.docsFeed.1");
    ASSERT_TRUE(waitWithTime([&] { return rowCount(drivers) == 2; }));
    ASSERT_NO_FATAL_FAILURE(clickRow(drivers, 1));
    ASSERT_TRUE(waitWithTime([&] { return buttonLabelled(QStringLiteral("ФОРМИРОВАНИЕ РЕЕСТРОВ ВОДИТЕЛЯ")) != nullptr; }));
    ASSERT_NO_FATAL_FAILURE(clickButton(QStringLiteral("ФОРМИРОВАНИЕ РЕЕСТРОВ ВОДИТЕЛЯ")));
    childRunsUntilKilled();
}

// A site that brings its harvest in containers: the trip carries a container
// group loaded in the field instead of combine tickets.
TEST_F(TripJourneyTest, aHarvestTripWithAContainerGroup_isClosedIntoItsDriverRegistryAndPrinted)
{
    // The central server keeps the weighing point as one that weighs its
    // harvest in container groups.
    server.store().value(QStringLiteral("get_w_points"))[0]["_16"] = 1;
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_TRUE(services.get<SettingsStore>().global().appMode.contains(AppModes::conGroups));
    ASSERT_NO_FATAL_FAILURE(newTripWeighedLoaded(QStringLiteral("containers")));
    ASSERT_NO_FATAL_FAILURE(clickStatus(DocStatusOperations::workToLab));

    // The containers loaded in the field: one group of ten from field 12's cell.
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("vm.tripConGroups.firstAction")));
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("vm.conGroup.add")));
    const QString row = QStringLiteral("vm.conGroup.row0");
    ASSERT_TRUE(waitWithTime([&] { return rowDropdowns(row).size() == 4; })) << dialogTexts().toStdString();
    ASSERT_NO_FATAL_FAILURE(pick(rowDropdowns(row)[0], QStringLiteral("Контейнер")));
    ASSERT_NO_FATAL_FAILURE(pick(rowDropdowns(row)[2], QStringLiteral("12")));
    ASSERT_TRUE(waitWithTime([&] { return rowDropdowns(row).size() == 4 && rowDropdowns(row)[3]->isEnabled(); }));
    ASSERT_NO_FATAL_FAILURE(pick(rowDropdowns(row)[3], QStringLiteral("Пшеница")));
    QLineEdit *count = rowCountField(row);
    ASSERT_TRUE(count);
    QTest::mouseClick(count, Qt::LeftButton, {}, count->rect().center());
    typeText(count, QStringLiteral("10"));
    snapshot(QStringLiteral("containers-08-group"));
    const int before = dialogCount();
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("vm.conGroup.save")));
    ASSERT_TRUE(waitWithTime([&] { return dialogCount() < before; })) << dialogTexts().toStdString();
    snapshot(QStringLiteral("containers-09-groups"));

    ASSERT_NO_FATAL_FAILURE(weighEmptyAndClose(QStringLiteral("containers")));
    snapshot(QStringLiteral("containers-11-closed"));
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("vm.pageClose")));
    ASSERT_TRUE(waitWithTime([&] { return named(QStringLiteral("vm.docsHreestr")) != nullptr; }))
        << dialogTexts().toStdString();

    // The trip and its group reach the central server; then the driver's
    // registry is formed and printed.
    ASSERT_TRUE(waitWithTime([&] {
        const int progress = services.get<WpStore>().docsSender().progress.value();
        return !received(QStringLiteral("create_hreestr_con_group")).isEmpty() && trips().front().serverId
               && (progress == 100 || progress == -100);
    }));
    const HreestrReisModel sent = trips().front();
    const Json group = received(QStringLiteral("create_hreestr_con_group")).back();
    EXPECT_EQ(group.at("pid"), *sent.serverId);
    EXPECT_EQ(group.at("field"), 1);
    EXPECT_EQ(group.at("harv_lot"), 141);
    EXPECT_EQ(group.at("type"), 152);
    EXPECT_EQ(group.at("count"), 10);
    ASSERT_NO_FATAL_FAILURE(clickRow(QStringLiteral("vm.docsFeed.1"), 1));
    ASSERT_NO_FATAL_FAILURE(clickButton(QStringLiteral("ФОРМИРОВАНИЕ РЕЕСТРОВ ВОДИТЕЛЯ")));
    ASSERT_NO_FATAL_FAILURE(clickButton(QStringLiteral("ПЕЧАТЬ РЕЕСТРА ВОДИТЕЛЯ")));
    ASSERT_TRUE(waitWithTime([&] { return !viewer->opened.isEmpty(); })) << dialogTexts().toStdString();
    snapshot(QStringLiteral("containers-12-printed"));
    const HreestrReisModel closed = trips().front();
    ASSERT_EQ(closed.status, DocStatuses::closed);
    ASSERT_TRUE(closed.dreestrLocalId && closed.netto);
    ASSERT_TRUE(waitWithTime([&] {
        return received(QStringLiteral("link_party_to_reestr")).size() == 1
               && !received(QStringLiteral("update_hreestr_reis")).isEmpty();
    }));
    const Json update = received(QStringLiteral("update_hreestr_reis")).back();
    EXPECT_EQ(update.at("mobile_status"), 3);
    EXPECT_DOUBLE_EQ(update.at("tara").get<double>(), kTripEmpty);
    // The grain's net: the loaded truck less the empty one and the ten
    // containers' own weight (the demo's container weighs 40 kg).
    const double net = kTripLoaded - kTripEmpty - 10 * 40.0;
    EXPECT_DOUBLE_EQ(*closed.netto, net);
    EXPECT_DOUBLE_EQ(update.at("netto").get<double>(), net);
    const QString text = PdfProbe::pageText(viewer->opened.back().toLocalFile(), 1);
    const QString number = QStringLiteral("РЕЕСТР № 001-РП-")
                           + QString::number(repo().getDocDreestr(*closed.dreestrLocalId)->docNum);
    for (const QString &expected : {number, demo::kDriver, QStringLiteral("21460.00"), QStringLiteral("8120.00"),
                                    QString::number(net, 'f', 2)}) {
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    }
}

} // namespace
} // namespace vm::test
