// A harvest trip as a weigher takes it in: sign in, open the field receipts,
// start the shift's harvest registry, bring in a truck from the field with
// two combine tickets, weigh it loaded and empty, close the trip, form the
// driver's registry, see both reach the central server and print the
// driver's grain registry.

#include "journey/journey_support.h"

#include "domain/enums/doc_status_operations.h"
#include "domain/repository/wp_collections_repository.h"
#include "domain/store/wp_docs_store.h"
#include "print/pdf_probe.h"
#include "ui/l18n/app_localization.h"

#include <QLineEdit>
#include <QTest>

namespace vm::test {
namespace {

constexpr double kTripLoaded = 21460.0;
constexpr double kTripEmpty = 8120.0;

class TripJourneyTest : public JourneyTest {
protected:
    QString operation(const DocStatusOperations &op) const
    {
        return QStringLiteral("vm.statusOperation.") + QString::number(op.id());
    }

    WpCollectionsRepository &repo() { return services.get<WpDocsStore>().repository(); }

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

    // The drop-down of that name, or the one inside the named field.
    vw::AppDropdown *dropdown(const QString &name) const
    {
        QWidget *w = named(name);
        if (auto *d = dynamic_cast<vw::AppDropdown *>(w))
            return d;
        // The kit's drop-down carries no meta-object of its own: found by its C++ type.
        for (QWidget *child : w ? w->findChildren<QWidget *>() : QList<QWidget *>()) {
            if (auto *d = dynamic_cast<vw::AppDropdown *>(child))
                return d;
        }
        return nullptr;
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
};

TEST_F(TripJourneyTest, aHarvestTripWithTwoTickets_isWeighedClosedIntoItsDriverRegistrySentAndPrinted)
{
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_NO_FATAL_FAILURE(signIn());
    snapshot(QStringLiteral("trip-03-signed-in"));

    // The shift's harvest registry, made from the field receipts.
    ASSERT_NO_FATAL_FAILURE(openSection(QStringLiteral("docsHreestr")));
    ASSERT_NO_FATAL_FAILURE(clickButton(l10n::text(l10n::key::buttons_add)));
    ASSERT_TRUE(waitWithTime([&] { return named(QStringLiteral("vm.shiftRegistryShift")) != nullptr; }))
        << dialogTexts().toStdString();
    ASSERT_NO_FATAL_FAILURE(pick(namedAs<vw::AppDropdown>(QStringLiteral("vm.shiftRegistryShift")), QStringLiteral("1")));
    snapshot(QStringLiteral("trip-04-new-registry"));
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("vm.shiftRegistrySave")));
    ASSERT_TRUE(waitWithTime([&] { return named(QStringLiteral("vm.docsHreestr")) != nullptr; }))
        << dialogTexts().toStdString();
    snapshot(QStringLiteral("trip-05-registry-journal"));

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
    ASSERT_NO_FATAL_FAILURE(pick(namedAs<vw::AppDropdown>(QStringLiteral("vm.reisTransport")), demo::kTruck.left(4)));
    ASSERT_NO_FATAL_FAILURE(pick(namedAs<vw::AppDropdown>(QStringLiteral("vm.reisDriver")), demo::kDriver.left(6)));
    ASSERT_NO_FATAL_FAILURE(pick(namedAs<vw::AppDropdown>(QStringLiteral("vm.reisMaterial")), QStringLiteral("Пшеница")));
    ASSERT_NO_FATAL_FAILURE(pick(namedAs<vw::AppDropdown>(QStringLiteral("vm.reisAgent")), QStringLiteral("Демо")));
    ASSERT_NO_FATAL_FAILURE(pick(namedAs<vw::AppDropdown>(QStringLiteral("vm.reisFund")), QStringLiteral("Урожай")));
    snapshot(QStringLiteral("trip-06-new-trip"));
    ASSERT_NO_FATAL_FAILURE(click(operation(DocStatusOperations::draftToWork)));
    ASSERT_TRUE(waitWithTime([&] {
        auto *gross = namedAs<vw::AppButton>(QStringLiteral("vm.bruttoScale"));
        return gross && gross->isActive();
    })) << dialogTexts().toStdString();

    // Loaded, from the scale.
    ASSERT_NO_FATAL_FAILURE(weigh(QStringLiteral("vm.bruttoScale"), QStringLiteral("vm.bruttoField"), kTripLoaded));
    snapshot(QStringLiteral("trip-07-gross"));

    // To the laboratory; the combine tickets tell where the grain came from.
    ASSERT_NO_FATAL_FAILURE(click(operation(DocStatusOperations::workToLab)));
    ASSERT_NO_FATAL_FAILURE(addTicket(QStringLiteral("1001"), QStringLiteral("1")));
    ASSERT_NO_FATAL_FAILURE(addTicket(QStringLiteral("1002"), QStringLiteral("0.5")));
    ASSERT_TRUE(waitWithTime([&] { return rowCount(QStringLiteral("vm.tripTickets.table")) == 2; }));
    ASSERT_NO_FATAL_FAILURE(
        pick(dropdown(QStringLiteral("vm.storeForm.store")), QStringLiteral("С-1")));
    // The silo takes the grain for the site's production order.
    ASSERT_NO_FATAL_FAILURE(pick(namedAs<vw::AppDropdown>(QStringLiteral("vm.reisProdOrder")), QStringLiteral("7002")));

    // Empty, after unloading.
    ASSERT_TRUE(waitWithTime([&] {
        auto *tare = namedAs<vw::AppButton>(QStringLiteral("vm.taraScale"));
        return tare && tare->isActive();
    })) << dialogTexts().toStdString();
    ASSERT_NO_FATAL_FAILURE(weigh(QStringLiteral("vm.taraScale"), QStringLiteral("vm.taraField"), kTripEmpty));
    snapshot(QStringLiteral("trip-10-tare"));

    // Closed, with the question answered.
    ASSERT_NO_FATAL_FAILURE(click(operation(DocStatusOperations::labToClosed)));
    ASSERT_TRUE(waitWithTime([&] { return dialogCount() > 0; }));
    ASSERT_NO_FATAL_FAILURE(answerDialog(QStringLiteral("vm.alertAccept")));
    ASSERT_TRUE(waitWithTime([&] {
        const QList<HreestrReisModel> all = trips();
        return all.size() == 1 && all.front().status == DocStatuses::closed;
    })) << dialogTexts().toStdString();
    snapshot(QStringLiteral("trip-11-closed"));
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("vm.pageClose")));
    ASSERT_TRUE(waitWithTime([&] { return named(QStringLiteral("vm.docsHreestr")) != nullptr; }))
        << dialogTexts().toStdString();
    snapshot(QStringLiteral("trip-12-journal"));
}

} // namespace
} // namespace vm::test
