// The pages' print requests through the render service: each form goes to
// its own print, which reads the documents the request names.

#include "di/render_page_print.h"
#include "print/print_test_support.h"

#include <gtest/gtest.h>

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
    }
    std::shared_ptr<DocRenderService> shared() { return std::shared_ptr<DocRenderService>(std::shared_ptr<void>(), &service()); }
};

TEST_F(RenderPagePrintTest, boxLabelsOfATripPrintThatTripsBoxes_andAReceiptsItsOwn)
{
    RenderPagePrint print(shared());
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

// Over documents it cannot find, each form refuses naming the one it looked
// for: the ids of each request differ, so an id read from the wrong place or
// a request sent to another form's print shows.
TEST_F(RenderPagePrintTest, everyFormReadsTheDocumentsItsRequestNames)
{
    RenderPagePrint print(shared());
    struct Case {
        PrintRequest request;
        QString refusal;
    };
    const Case cases[] = {
        {{.form = PrintForm::sp8Inmove, .ids = {17, 18}}, QStringLiteral("Нет данных для печати")},
        {{.form = PrintForm::sp9, .ids = {11, 12, 13, 14}}, QStringLiteral("Реестр не найден: 11")},
        {{.form = PrintForm::sp9m1, .ids = {19}}, QStringLiteral("Реестр не найден: 19")},
        {{.form = PrintForm::outcomeReestr, .ids = {23}, .agent = 4}, QStringLiteral("Задание на отгрузку не найдено: 23")},
        {{.form = PrintForm::sp310, .ids = {24}}, QStringLiteral("Рейс не найден: 24")},
        {{.form = PrintForm::sp310m1, .ids = {25}}, QStringLiteral("Рейс не найден: 25")},
        {{.form = PrintForm::sp311, .ids = {26}}, QStringLiteral("Отгрузка не найдена: 26")},
        {{.form = PrintForm::sp340, .ids = {27}}, QStringLiteral("Отгрузка не найдена: 27")},
        {{.form = PrintForm::outcomeVsd, .ids = {28}, .extended = true}, QStringLiteral("Запись ВСД не найдена: 28")},
        {{.form = PrintForm::prodIncomeBoxLabels, .ids = {29}}, QStringLiteral("Производственный приход не найден: 29")},
        {{.form = PrintForm::reisBoxLabels, .ids = {30}}, QStringLiteral("Рейс не найден: 30")},
        // The trips it finds, not the ones it does not.
        {{.form = PrintForm::sp8, .ids = {32, 31}}, QStringLiteral("Рейс не прикреплён к реестру водителя")},
        {{.form = PrintForm::sp8, .ids = {32}}, QStringLiteral("Нет данных для печати")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.request.form));
        expectRefused([&](DocRenderService &) { print.print(c.request); }, c.refusal);
    }
    try {
        print.print({.form = PrintForm::sp9, .ids = {11, 12, 13}});
        ADD_FAILURE() << "printed";
    } catch (const std::invalid_argument &) {
    }
}

} // namespace
} // namespace vm::test
