#include "print/forms/outcome_reestr_pdf_view.h"
#include "print/print_error.h"
#include "print_test_support.h"
#include "registry_test_support.h"

#include <gtest/gtest.h>

namespace vm::test {
namespace {

class OutcomeReestrTest : public PrintTest {
protected:
    void SetUp() override
    {
        PrintTest::SetUp();
        auto &l = data->lists;
        data->zskIdValue = 8;
        l.zskList = {{.id = 8, .name = QStringLiteral("ЗСК Южный")}};
        l.wpList = {{.id = 3, .zskId = 8, .jurpersonId = 1, .jurpersonCode = QStringLiteral("12"), .agnId = 20},
                    {.id = 4, .zskId = 9, .jurpersonCode = QStringLiteral("07"), .agnId = 23}};
        l.agnList = {{.id = 20,
                      .agnName = QStringLiteral("АО Агрофирма"),
                      .agnFullname = QStringLiteral("АО Агрофирма полное"),
                      .address = QStringLiteral("ст. Южная")},
                     {.id = 23, .agnName = QStringLiteral("ООО Элеватор"), .address = QStringLiteral("г. Тихорецк")}};
        l.materialList = {{.id = 50, .matname = QStringLiteral("Пшеница")}};
        l.fondList = {{.id = 70, .fndName = QStringLiteral("Фонд 3 класс")}};
        l.driverList = {{.id = 40, .driverfio = QStringLiteral("иванов иван петрович")}};
        l.allTechList = {{.id = 30, .regnumb = QStringLiteral("А123ВС"), .techModelName = QStringLiteral("КАМАЗ")}};
        l.storeplaceList = {{.id = 60, .num = 14}};
        l.personList = {
            {.id = 2, .name = QStringLiteral("Кладовщик К."), .post = QStringLiteral("Заведующий складом")}};
        data->outcomeTasks[1] = {.id = 1,
                                 .docPref = QStringLiteral("РН"),
                                 .docNum = 9,
                                 .materialId = 50,
                                 .partyFondId = 70,
                                 .partyAgnId = 23,
                                 .zskFromId = 8,
                                 .agnToId = 23,
                                 .zskToId = 9};
    }
    OutcomeModel &addShipment(int minute = 0)
    {
        const qint64 id = data->outcomes.size() + 1;
        data->outcomes.append({.id = id,
                               .docDate = DateTime::fromParts(2026, 9, 1),
                               .docPref = QStringLiteral("ОТ"),
                               .docNum = 300 + id,
                               .cellFromId = 60,
                               .jurpersonFromId = 1,
                               .zskFromId = 8,
                               .zskToId = 9,
                               .transportId = 30,
                               .driverId = 40,
                               .brutto = 15230.6,
                               .bruttoDate = DateTime::fromParts(2026, 9, 1, 8, 0).addSeconds(minute * 60),
                               .tara = 5000.0,
                               .netto = 10230.6,
                               .taskLocalId = 1});
        return data->outcomes.last();
    }
    QString print(std::optional<qint64> agent = 20, const QString &rendering = {})
    {
        return printed([&](DocRenderService &s) { s.printOutcomeReestr(1, agent); }, rendering);
    }
};

TEST_F(OutcomeReestrTest, pageBreaksAndTotalsOnTheLastPage)
{
    struct Case {
        int rows, pages;
    };
    for (const Case &c : QList<Case>{{39, 1}, {40, 2}, {87, 2}, {88, 3}}) {
        data->outcomes.clear();
        for (int i = 0; i < c.rows; ++i)
            addShipment(i);
        const QString pdf = print(20, c.rows == 40 ? QStringLiteral("outcome_reestr") : QString());
        const QList<PdfWord> words = PdfProbe::words(pdf);
        EXPECT_EQ(PdfProbe::pageSizes(pdf).size(), c.pages) << c.rows;
        EXPECT_EQ(pagesOf(words, QStringLiteral("Итого")), QList<int>{c.pages});
        EXPECT_EQ(countOn(words, QString::number(qRound64(15230.6 * c.rows)), c.pages), 1);
        EXPECT_EQ(pagesOf(words, QStringLiteral("ОТПРАВКИ")), QList<int>{1});
        expectInsidePages(pdf);
    }
}

TEST_F(OutcomeReestrTest, rowsOfTheSiteWithTheirWaybillNumbers)
{
    addShipment(3).ttnNumber = QStringLiteral("ТТН-1");
    OutcomeModel &split = addShipment(1);   // split off at this site: only the receiving site lists it
    split.parentId = 9001;
    addShipment(2).overloadLocalId = 1;
    addShipment(4).signDel = true;
    PrintDataSource source{data, data};
    const OutcomeReestrPdfModel m = prepareOutcomeReestrModel(source, 1, 20, clock->now());
    EXPECT_FALSE(m.isReceipt);
    EXPECT_EQ(m.reestrNumber, QStringLiteral("12-РН-9"));
    EXPECT_EQ(m.culture, QStringLiteral("Пшеница класс 07"));
    EXPECT_EQ(m.sender, QStringLiteral("АО Агрофирма ст. Южная"));
    ASSERT_EQ(m.rows.size(), 2);
    EXPECT_EQ(m.rows[0].ttnNumber, QStringLiteral("12-ОТ-301-П"));
    EXPECT_EQ(m.rows[1].ttnNumber, QStringLiteral("ТТН-1"));
    EXPECT_EQ(m.rows[0].cellNumber, QStringLiteral("14"));

    const QString text = PdfProbe::pageText(print(), 1);
    for (const QString &expected : {QStringLiteral("РЕЕСТР ОТПРАВКИ"), QStringLiteral("Иванов И. П."),
                                    QStringLiteral("15231"), QStringLiteral("41857213"), QStringLiteral("ЗСК Южный")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString();

    // At the receiving site: the split-off shipment, its number from its parent.
    data->zskIdValue = 9;
    data->outcomes.append({.id = 50, .serverId = 9001, .docPref = QStringLiteral("ОТ"), .docNum = 777, .zskFromId = 8});
    const OutcomeReestrPdfModel receipt = prepareOutcomeReestrModel(source, 1, std::nullopt, clock->now());
    EXPECT_TRUE(receipt.isReceipt);
    ASSERT_EQ(receipt.rows.size(), 1);
    EXPECT_EQ(receipt.rows[0].ttnNumber, QStringLiteral("12-ОТ-777"));
    EXPECT_EQ(receipt.orgName, QString());
    EXPECT_EQ(receipt.sender, QStringLiteral(" "));
}

TEST_F(OutcomeReestrTest, missingDataStopsThePrint)
{
    struct Case {
        const char *what;
        std::function<void()> change;
        QString error;
    };
    const QList<Case> cases{
        {"no task", [&] { data->outcomeTasks.clear(); }, QStringLiteral("Задание на отгрузку не найдено: 1")},
        {"no shipment of the site", [&] { data->zskIdValue = 99; }, QStringLiteral("Нет данных для печати")},
        {"shipment not weighed", [&] { data->outcomes[0].bruttoDate.reset(); },
         QStringLiteral("Отгрузка 301 ещё не взвешена")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        addShipment();
        const FakePrintData saved = *data;
        c.change();
        expectRefused([&](DocRenderService &s) { s.printOutcomeReestr(1, 20); }, c.error);
        *data = saved;
        data->outcomes.clear();
    }
}

} // namespace
} // namespace vm::test
