// The pages' print requests through the render service: each form goes to
// its own print, which reads the documents the request names.

#include "di/render_page_print.h"
#include "print/print_test_support.h"
#include "unowned.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

namespace vm::test {
namespace {

class RenderPagePrintTest : public PrintTest {
protected:
    void SetUp() override
    {
        PrintTest::SetUp();
        data->lists.materialList = {{.id = 4, .matname = QStringLiteral("Груши")},
                                    {.id = 5, .matname = QStringLiteral("Яблоки")}};
        // A receipt and a trip of the same number, each with a box of its own.
        data->prodIncomes[9] = {.id = 9, .docDate = DateTime::fromParts(2025, 9, 1, 10), .materialId = 5};
        data->prodIncomeBoxes[9] = {{.parentLocalId = 9, .number = 901, .weight = 12.0}};
        data->trips[9] = {.id = 9, .bruttoDate = DateTime::fromParts(2025, 8, 30, 7, 5), .materialId = 4};
        data->tripBoxes[9] = {{.parentLocalId = 9, .number = 902, .weight = 20.0}};
        // A trip that is in no driver's registry.
        data->trips[31] = {.id = 31, .bruttoDate = DateTime::fromParts(2025, 8, 30, 8), .materialId = 4};
        data->current = WeightZoneModel{.id = 3};
        // Harvest registries: one whose shift is unknown, one with no trips,
        // and one holding two trips of a driver's registry weighed without a
        // gross time.
        data->hreestrs[11] = {.id = 11, .wshiftId = 77};
        data->hreestrs[19] = {.id = 19};
        data->hreestrs[40] = {.id = 40};
        data->dreestrs[5] = {.id = 5};
        data->trips[24] = {.id = 24, .parentLocalId = 40, .dreestrLocalId = 5};
        data->trips[25] = {.id = 25, .parentLocalId = 40, .dreestrLocalId = 5};
        // A shipment with what its waybills read.
        auto &l = data->lists;
        l.wpList = {{.id = 3, .zskId = 8, .zskName = QStringLiteral("Ток №1"), .agnId = 20}};
        data->wpIdValue = 3;
        l.agnList = {{.id = 20, .agnName = QStringLiteral("АО Агрофирма")}, {.id = 23, .agnName = QStringLiteral("ООО Элеватор")}};
        data->outcomes = {{.id = 26,
                           .serverId = 9026,
                           .barcode = QStringLiteral("OUT-9026"),
                           .docDate = DateTime::fromParts(2026, 9, 1, 14),
                           .docPref = QStringLiteral("ОТ"),
                           .docNum = 345,
                           .agnFromId = 20,
                           .agnToId = 23,
                           .zskFromId = 8,
                           .brutto = 30100.0,
                           .tara = 11900.0,
                           .netto = 18200.0}};
    }
};

TEST_F(RenderPagePrintTest, boxLabelsOfATripPrintThatTripsBoxes_andAReceiptsItsOwn)
{
    RenderPagePrint print(unowned(service()));
    struct Case {
        PrintForm form;
        QString text;
    };
    const Case cases[] = {
        {PrintForm::reisBoxLabels, QStringLiteral("Ящик (Груши, , Nav.) Масса: 20, 30.08.2025 902")},
        {PrintForm::prodIncomeBoxLabels, QStringLiteral("Ящик (Яблоки, , Nav.) Масса: 12, 01.09.2025 901")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.form));
        launcher->opened.clear();
        print.print({.form = c.form, .ids = {9}});
        const QString pdf = openedFile();
        EXPECT_EQ(PdfProbe::pageSizes(pdf).size(), 1);
        EXPECT_EQ(PdfProbe::pageText(pdf, 1), c.text);
    }
}

// A harvest registry's SP-9 is printed for the owner and the material its
// request names, each the request's own: of a registry holding trips of two
// owners and two materials, only the trip of that owner and that material.
TEST_F(RenderPagePrintTest, theHarvestRegistryPrintsTheOwnerAndTheMaterialItsRequestNames)
{
    data->lists.workShiftList = {{.id = 9, .timefrom = std::chrono::hours(8), .timeto = std::chrono::hours(20)}};
    data->lists.agnList.append({.id = 21, .agnFullname = QStringLiteral("ООО Поле")});
    data->lists.agnList.append({.id = 22, .agnFullname = QStringLiteral("ООО Нива")});
    data->hreestrs[60] = {.id = 60, .wshiftId = 9, .whiftDate = DateTime::fromParts(2025, 9, 1)};
    const struct {
        qint64 owner, material;
        double gross;
    } trips[] = {{21, 4, 11110}, {21, 5, 22220}, {22, 4, 33330}};
    qint64 id = 60;
    for (const auto &t : trips) {
        ++id;
        data->trips[id] = {.id = id,
                           .parentLocalId = 60,
                           .partyAgnId = t.owner,
                           .brutto = t.gross,
                           .bruttoDate = DateTime::fromParts(2025, 9, 1, 9).addSeconds(id * 60),
                           .tara = 110.0,
                           .netto = t.gross - 110,
                           .materialId = t.material};
    }
    RenderPagePrint print(unowned(service()));
    for (const auto &c : trips) {
        SCOPED_TRACE(::testing::Message() << "owner " << c.owner << ", material " << c.material);
        const QString text = PdfProbe::pageText(
            printed([&](DocRenderService &) { print.print({.form = PrintForm::sp9, .ids = {60, c.owner, c.material, 0}}); }), 1);
        EXPECT_TRUE(text.contains(c.owner == 21 ? QStringLiteral("ООО Поле") : QStringLiteral("ООО Нива"))) << text.toStdString();
        EXPECT_TRUE(text.contains(c.material == 4 ? QStringLiteral("Груши") : QStringLiteral("Яблоки"))) << text.toStdString();
        for (const auto &other : trips)
            EXPECT_EQ(text.contains(QString::number(qint64(other.gross))), other.gross == c.gross) << other.gross;
        launcher->opened.clear();
    }
}

// Each form refuses naming what it looked for, or prints its own file: the
// ids of each request differ, and forms that read the same documents are
// told apart by a refusal of their own or by their file, so an id read from
// the wrong place or a request sent to another form's print shows.
TEST_F(RenderPagePrintTest, everyFormReadsTheDocumentsItsRequestNames)
{
    RenderPagePrint print(unowned(service()));
    struct Case {
        PrintRequest request;
        QString refusal;   // empty: printed, into a file named by `tag`
        QString tag = {};
    };
    const Case cases[] = {
        {{.form = PrintForm::sp8Inmove, .ids = {17, 18}}, QStringLiteral("Нет данных для печати")},
        {{.form = PrintForm::sp9, .ids = {11, 12, 13, 14}}, QStringLiteral("Смена реестра не найдена: 77")},
        {{.form = PrintForm::sp9, .ids = {15, 12, 13, 14}}, QStringLiteral("Реестр не найден: 15")},
        {{.form = PrintForm::sp9m1, .ids = {19}}, QStringLiteral("Нет данных для печати")},
        {{.form = PrintForm::sp9m1, .ids = {20}}, QStringLiteral("Реестр не найден: 20")},
        {{.form = PrintForm::outcomeReestr, .ids = {23}, .agent = 4}, QStringLiteral("Задание на отгрузку не найдено: 23")},
        {{.form = PrintForm::sp310, .ids = {24}}, QStringLiteral("У рейса нет даты взвешивания брутто")},
        {{.form = PrintForm::sp310, .ids = {21}}, QStringLiteral("Рейс не найден: 21")},
        {{.form = PrintForm::sp310m1, .ids = {25}}, QStringLiteral("Нет данных для печати")},
        {{.form = PrintForm::sp310m1, .ids = {22}}, QStringLiteral("Рейс не найден: 22")},
        {{.form = PrintForm::sp311, .ids = {26}}, {}, QStringLiteral("sp311")},
        {{.form = PrintForm::sp311, .ids = {27}}, QStringLiteral("Отгрузка не найдена: 27")},
        {{.form = PrintForm::sp340, .ids = {26}}, {}, QStringLiteral("sp340")},
        {{.form = PrintForm::sp340, .ids = {28}}, QStringLiteral("Отгрузка не найдена: 28")},
        {{.form = PrintForm::outcomeVsd, .ids = {29}, .extended = true}, QStringLiteral("Запись ВСД не найдена: 29")},
        {{.form = PrintForm::prodIncomeBoxLabels, .ids = {30}}, QStringLiteral("Производственный приход не найден: 30")},
        {{.form = PrintForm::reisBoxLabels, .ids = {32}}, QStringLiteral("Рейс не найден: 32")},
        // The trips it finds, not the ones it does not.
        {{.form = PrintForm::sp8, .ids = {33, 31}}, QStringLiteral("Рейс не прикреплён к реестру водителя")},
        {{.form = PrintForm::sp8, .ids = {31, 33}}, QStringLiteral("Рейс не прикреплён к реестру водителя")},
        {{.form = PrintForm::sp8, .ids = {33}}, QStringLiteral("Нет данных для печати")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.request.form) << " " << c.request.ids.first());
        if (c.refusal.isEmpty()) {
            const QString pdf = printed([&](DocRenderService &) { print.print(c.request); });
            EXPECT_TRUE(QFileInfo(pdf).fileName().startsWith(u"temp_vellmora_" + c.tag + u'_')) << pdf.toStdString();
            EXPECT_TRUE(PdfProbe::pageText(pdf, 1).contains(QStringLiteral("345"))) << "the shipment's number";
            QFile::remove(pdf);
            launcher->opened.clear();
        } else {
            expectRefused([&](DocRenderService &) { print.print(c.request); }, c.refusal);
        }
    }
    try {
        print.print({.form = PrintForm::sp9, .ids = {11, 12, 13}});
        ADD_FAILURE() << "printed";
    } catch (const std::invalid_argument &) {
    }
}

} // namespace
} // namespace vm::test
