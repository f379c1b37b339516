// The «Лот» list of the harvest trip page in box mode, as a weigher opens it.

#include "hreestr_reis_fixture.h"

#include "vorn_widgets/widgets/app_dropdown.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace vm::test {
namespace {

// In box mode the trip's «Лот» names every lot by its title (its number, its
// field and department where a harvest plan names the field, its harvest
// date and its material), its description the line under it.
TEST_F(HreestrReisViewTest, inBoxModeTheLotListNamesEveryLotByItsTitle_itsDescriptionUnderIt)
{
    services.put<WpDocsStore>(docs);
    services.put<WpSysStore>(sys);
    WeightZoneModel wp = *store->currentWp.value();
    wp.useLots = true;
    store->currentWp.set(wp);
    store->harvPlanList.assign({HarvPlanModel{.fieldId = 70, .fieldNum = u"П-7"_s, .deptName = u"Отд. 2"_s}});
    store->harvLotList.assign(
        {HarvLotModel{.id = 7, .materialId = 41, .fieldId = 70, .harvDate = DateTime::fromParts(2024, 8, 20), .number = 12,
                      .description = u"Участок у реки"_s},
         HarvLotModel{.id = 8, .materialId = 999, .fieldId = 99, .harvDate = DateTime::fromParts(2024, 9, 1), .number = 14}});
    auto page = openStored(repo->addDocHreestrReis(trip(DocStatuses::laboratory)));
    show(*page);
    ASSERT_TRUE(page->boxMode());
    vw::AppDropdown *lot = nullptr;
    for (QWidget *w : view->findChildren<QWidget *>()) {
        auto *content = dynamic_cast<vw::AppDropdownContent *>(w);
        const QLabel *title = content ? content->findChild<QLabel *>(u"vw.caption"_s) : nullptr;
        if (title && title->text() == u"Лот"_s && content->isVisible())
            lot = content->dropdown();
    }
    ASSERT_TRUE(lot);
    // Opened as a weigher opens it: every lot listed.
    QTest::mouseClick(lot, Qt::LeftButton, {}, QPoint(10, lot->height() / 2));
    ASSERT_TRUE(waitFor([&] { return lot->logic().isOpen() && lot->logic().results(); }));
    QStringList titles, lines;
    for (const QVariant &item : *lot->logic().results()) {
        titles << lot->logic().labelOf(item);
        lines << lot->logic().subtitleOf(item).value_or(QString());
    }
    EXPECT_EQ(titles, (QStringList{u"12 (П-7 «Отд. 2») от 20.08.2024, Пшеница"_s, u"14 от 01.09.2024"_s}));
    EXPECT_EQ(lines, (QStringList{u"Участок у реки"_s, QString()}));
    lot->logic().close();
    settle();
}

} // namespace
} // namespace vm::test
