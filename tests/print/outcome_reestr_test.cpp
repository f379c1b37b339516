/*
 * Prints the register of one task's shipments and checks it two ways: as the prepared model, field
 * by field, and as the finished PDF, read back word by word with positions. SetUp() lays down a
 * task and the reference rows its ids point to, addShipment() adds shipments to that task, and
 * print() sends them through the service. The session's site decides the form: at site 8, where
 * the task starts, it is a dispatch, at site 9 a receipt. The data object is shared with the
 * service, so a test that prints repeatedly clears or restores it in between.
 */
#include "print/forms/outcome_reestr_pdf_view.h"
#include "print/print_error.h"
#include "form_texts.h"
#include "print_test_support.h"
#include "registry_test_support.h"

#include <gtest/gtest.h>

namespace vm::test {
namespace {

class OutcomeReestrTest : public PrintTest {
protected:
    void SetUp() override
    {
        // The base goes first, as it makes the print folder. The rows below hang together by id:
        // the task's material 50, fond 70 and agent 23 each have their row in the lists, so a
        // changed id must be changed in both places.
        PrintTest::SetUp();
        auto &l = data->lists;
        data->zskIdValue = 8;
        l.zskList = {{.id = 8, .name = QStringLiteral("ЗСК Южный")}};
        // The two codes reappear in the expected texts: 12 opens the register number 12-РН-9 and
        // the built waybill numbers, 07 closes the culture line. The row with 07 shares agent 23
        // with the task's party.
        l.wpList = {{.id = 3, .zskId = 8, .jurpersonId = 1, .jurpersonCode = QStringLiteral("12"), .agnId = 20},
                    {.id = 4, .zskId = 9, .jurpersonCode = QStringLiteral("07"), .agnId = 23}};
        l.agnList = {{.id = 20,
                      .agnName = QStringLiteral("АО Агрофирма"),
                      .agnFullname = QStringLiteral("АО Агрофирма полное"),
                      .address = QStringLiteral("ст. Южная")},
                     {.id = 23, .agnName = QStringLiteral("ООО Элеватор"), .address = QStringLiteral("г. Тихорецк")}};
        l.materialList = {{.id = 50, .matname = QStringLiteral("Пшеница")}};
        l.fondList = {{.id = 70, .fndName = QStringLiteral("Фонд 3 класс")}};
        // Stored in full and in lower case, while the print is expected to show "Иванов И. П.".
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
    // Adds a shipment of task 1, weighed `minute` minutes after 8:00. The reference points into
    // the list, and the next append may move the elements, so change the shipment before adding
    // another.
    OutcomeModel &addShipment(int minute = 0)
    {
        // Ids follow the list's size, so after a clear they start from 1 again and the first
        // shipment is number 301.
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
    // The cases come in pairs around a page break. With the totals, one page holds 39 rows and the
    // 40th opens a second page; two pages hold 87, 48 more than the first case, and the 88th row
    // opens a third.
    for (const Case &c : QList<Case>{{39, 1}, {40, 2}, {87, 2}, {88, 3}}) {
        data->outcomes.clear();
        for (int i = 0; i < c.rows; ++i)
            addShipment(i);
        const QString pdf = print(20, c.rows == 40 ? QStringLiteral("outcome_reestr") : QString());
        const QList<PdfWord> words = PdfProbe::words(pdf);
        EXPECT_EQ(PdfProbe::pageSizes(pdf).size(), c.pages) << c.rows;
        EXPECT_EQ(pagesOf(words, QStringLiteral("Итого")), QList<int>{c.pages});
        // The total is rounded once, after summing: 39 rows give 15230.6 * 39 = 593993.4, printed
        // as 593993. Adding up the rounded rows of 15231 would give 594009 and fail here.
        EXPECT_EQ(countOn(words, QString::number(qRound64(15230.6 * c.rows)), c.pages), 1);
        EXPECT_EQ(pagesOf(words, QStringLiteral("ОТПРАВКИ")), QList<int>{1});
        expectInsidePages(pdf);
    }
}

TEST_F(OutcomeReestrTest, rowsOfTheSiteWithTheirWaybillNumbers)
{
    // The weighing minutes 3, 1, 2, 4 differ from the order of adding, so the rows below also
    // prove the sort by weighing time. The split-off shipment of minute 1 drops out, which leaves
    // minutes 2, 3 and 4.
    addShipment(3).ttnNumber = QStringLiteral("ТТН-1");
    OutcomeModel &split = addShipment(1);   // split off at this site: only the receiving site lists it
    split.parentId = 9001;
    addShipment(2).overloadLocalId = 1;
    addShipment(4).signDel = true;   // every shipment of the task prints, deleted or not
    PrintDataSource source{data, data};
    const OutcomeReestrPdfModel m = prepareOutcomeReestrModel(source, 1, 20, clock->now());
    EXPECT_FALSE(m.isReceipt);
    EXPECT_EQ(m.reestrNumber, QStringLiteral("12-РН-9"));
    EXPECT_EQ(m.culture, QStringLiteral("Пшеница класс 07"));
    EXPECT_EQ(m.sender, QStringLiteral("АО Агрофирма ст. Южная"));
    ASSERT_EQ(m.rows.size(), 3);
    // The overload shipment is number 303 itself, but prints the number of shipment 1, which its
    // overloadLocalId names, with "-П" added. That number is built from 301 even though shipment 1
    // has a waybill number of its own.
    EXPECT_EQ(m.rows[0].ttnNumber, QStringLiteral("12-ОТ-301-П"));
    EXPECT_EQ(m.rows[1].ttnNumber, QStringLiteral("ТТН-1"));
    EXPECT_EQ(m.rows[2].ttnNumber, QStringLiteral("12-ОТ-304"));
    EXPECT_EQ(m.rows[0].cellNumber, QStringLiteral("14"));

    const QString text = PdfProbe::pageText(print(), 1);
    for (const QString &expected :
         {QStringLiteral("РЕЕСТР ОТПРАВКИ"), QStringLiteral("Иванов И. П."), QStringLiteral("15231"),
          QStringLiteral("41857213"), QStringLiteral("ЗСК Южный"), QStringLiteral("12-ОТ-304"),
          QStringLiteral("45692")})   // three shipments of 15230.6 kg
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString();

    // At the receiving site: the split-off shipment, its number from its parent.
    data->zskIdValue = 9;
    // Server id 9001 is the split-off shipment's parentId, which is how its row comes to show 777
    // rather than its own 302. The parent has no task id, so the fake's list for task 1 leaves it
    // out and one row remains.
    data->outcomes.append({.id = 50, .serverId = 9001, .docPref = QStringLiteral("ОТ"), .docNum = 777, .zskFromId = 8});
    const OutcomeReestrPdfModel receipt = prepareOutcomeReestrModel(source, 1, std::nullopt, clock->now());
    EXPECT_TRUE(receipt.isReceipt);
    ASSERT_EQ(receipt.rows.size(), 1);
    EXPECT_EQ(receipt.rows[0].ttnNumber, QStringLiteral("12-ОТ-777"));
    // Without an agent there is no organisation to name, and the sender shrinks to the blank that
    // joins name and address.
    EXPECT_EQ(receipt.orgName, QString());
    EXPECT_EQ(receipt.sender, QStringLiteral(" "));
}

TEST_F(OutcomeReestrTest, receivingSitePrintsTheReceiptTitle_signaturesSpreadEvenly)
{
    data->zskIdValue = 9;
    addShipment().zskFromId.reset();   // arrives without a sending site
    data->lists.personList.append(
        {.id = 3, .name = QStringLiteral("Лебедева Л."), .post = QStringLiteral("Бухгалтер")});
    const QString pdf = print(20, QStringLiteral("outcome_reestr_receipt"));
    const QList<PdfWord> words = PdfProbe::words(pdf);
    const QString text = PdfProbe::pageText(pdf, 1);
    EXPECT_TRUE(text.contains(QStringLiteral("РЕЕСТР ПРИЕМКИ"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("ОТПРАВКИ")));
    const double width = PdfProbe::pageSizes(pdf).value(0).width();
    // The width of A4 on its side: 297 mm * 72 / 25.4 = 841.89 points.
    EXPECT_NEAR(width, 841.89, 0.005);
    // Three groups in equal thirds of the width: each caption its indent in
    // from its third's left edge, each signing line centred in its third
    // (the weigher's name stays empty).
    struct Group {
        QString role, roleEnd, name;
        double indent;
    };
    const QList<Group> groups{{QStringLiteral("Весовщик"), {}, {}, 80},
                              {QStringLiteral("Зав.складом"), {}, QStringLiteral("Кладовщик"), 90},
                              {QStringLiteral("Бухгалтер"), QStringLiteral("зерну"), QStringLiteral("Лебедева"), 115}};
    QList<PdfWord> captions;
    for (const PdfWord &w : words)
        if (w.text == QStringLiteral("расшифровка"))
            captions.append(w);
    // Words arrive in the order the tool reads them, so sort by the left edge to match captions[i]
    // with groups[i].
    std::sort(captions.begin(), captions.end(), [](const auto &a, const auto &b) { return a.box.x() < b.box.x(); });
    ASSERT_EQ(captions.size(), 3);
    // The margins take 15 points on either side: (841.89 - 30) / 3 = 270.63, so the thirds start
    // at 15, 285.63 and 556.26. The second caption is then due at 285.63 + 90 + 2.5 = 378.13.
    const double third = (width - 30) / 3;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(groups[i].role.toStdString());
        const double start = 15 + i * third;
        const PdfWord role = PdfProbe::word(words, groups[i].role, 1);
        EXPECT_NEAR(captions[i].box.left(), start + groups[i].indent + 2.5, 0.5);
        EXPECT_GT(captions[i].box.top(), role.box.bottom() - 0.5);
        EXPECT_NEAR(role.box.top(), PdfProbe::word(words, groups[0].role, 1).box.top(), 0.5);
        if (groups[i].name.isEmpty())
            continue;
        const PdfWord name = PdfProbe::word(words, groups[i].name, 1);
        const PdfWord roleEnd = groups[i].roleEnd.isEmpty() ? role : PdfProbe::word(words, groups[i].roleEnd, 1);
        // Between the end of the role and the name lie 85 points in all. For the accountant the
        // role ends in another word, "зерну", so the gap is measured from that one.
        EXPECT_NEAR(name.box.left() - roleEnd.box.right(), 2.5 + 5 + 70 + 5 + 2.5, 0.6);
        // The initial is looked up by the surname's first letter, so a person used here needs the
        // same letter for both, as in "Лебедева Л.".
        const PdfWord initials = PdfProbe::word(words, groups[i].name.left(1) + u'.', 1);
        EXPECT_NEAR((role.box.left() + initials.box.right()) / 2, start + third / 2, 0.6);
    }
    EXPECT_LT(PdfProbe::word(words, QStringLiteral("Итого"), 1).box.bottom(),
              PdfProbe::word(words, QStringLiteral("Весовщик"), 1).box.top());
}

TEST_F(OutcomeReestrTest, missingDataStopsThePrint)
{
    struct Case {
        const char *what;
        std::function<void()> change;
        QString error;
    };
    // Site 99 is neither end of the task, so none of its shipments is left to print. The lambdas
    // capture by reference and run later, after the loop has added the shipment that outcomes[0]
    // refers to.
    const QList<Case> cases{
        {"no task", [&] { data->outcomeTasks.clear(); }, QStringLiteral("Задание на отгрузку не найдено: 1")},
        {"no shipment of the site", [&] { data->zskIdValue = 99; }, QStringLiteral("Нет данных для печати")},
        {"shipment not weighed", [&] { data->outcomes[0].bruttoDate.reset(); },
         QStringLiteral("Отгрузка 301 ещё не взвешена")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        addShipment();
        // The copy is taken before the change and assigned back into the same object. Replacing
        // the pointer instead would leave the service, built on first use, with the old data.
        const FakePrintData saved = *data;
        c.change();
        expectRefused([&](DocRenderService &s) { s.printOutcomeReestr(1, 20); }, c.error);
        *data = saved;
        // The copy holds this round's shipment too. Without the clear the next round would add a
        // second one, and outcomes[0] would be left over from the round before.
        data->outcomes.clear();
    }
}

TEST_F(OutcomeReestrTest, readsWholeAsItsStoredText)
{
    // Added against the order of weighing, minute 3 before minute 2, so the stored text covers the
    // sorting as well.
    addShipment(3).ttnNumber = QStringLiteral("ТТН-1");
    addShipment(2);
    expectStoredForm(QStringLiteral("outcome_reestr"), print());
}

} // namespace
} // namespace vm::test
