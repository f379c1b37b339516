// The scale buttons of every weighing page against the page's own rule of
// when a weight may be taken: a button that stays active on a document that
// may not be weighed replaces a stored weight the page then cannot save.
// Real stores over a temporary database file, a digital platform with a
// scale that never answers, the pages offscreen.

#include "weighing_pages.h"

using namespace Qt::StringLiterals;

namespace vm::test {
namespace {

class ScaleButtonsTest : public WeighingPagesTest {};

TEST_F(ScaleButtonsTest, eachPagesScaleButtonsWeighExactlyWhileItsDocumentMayBeWeighed)
{
    struct Case {
        const char *name;
        Page page;
        S status;
        bool adminEdit;
        std::optional<bool> gross, tare;   // none: the page has no such button
    };
    const Case cases[] = {
        // Shipment: gross and tare while in work or corrected by the administrator.
        {"shipment, draft", Page::shipment, S::draft, false, false, false},
        {"shipment, in work", Page::shipment, S::inWork, false, true, true},
        {"shipment, closed", Page::shipment, S::closed, false, false, false},
        {"shipment, closed, corrected", Page::shipment, S::closed, true, true, true},
        // Trip: the gross in work; the tare from the laboratory once weighed and stored.
        {"trip, draft", Page::trip, S::draft, false, false, false},
        {"trip, in work", Page::trip, S::inWork, false, true, false},
        {"trip, closed", Page::trip, S::closed, false, false, false},
        {"trip, closed, corrected", Page::trip, S::closed, true, true, true},
        // Receipt and movement: both while in work or corrected.
        {"receipt, draft", Page::receipt, S::draft, false, false, false},
        {"receipt, in work", Page::receipt, S::inWork, false, true, true},
        {"receipt, closed", Page::receipt, S::closed, false, false, false},
        {"receipt, closed, corrected", Page::receipt, S::closed, true, true, true},
        {"movement, draft", Page::movement, S::draft, false, false, false},
        {"movement, in work", Page::movement, S::inWork, false, true, true},
        {"movement, closed", Page::movement, S::closed, false, false, false},
        {"movement, closed, corrected", Page::movement, S::closed, true, true, true},
        // Tare: a new entry is always weighed; there is no gross.
        {"tare entry", Page::tare, S::draft, false, std::nullopt, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Shown shown = show(c.page, c.status, c.adminEdit);
        EXPECT_EQ(active(shown.view.get(), u"vm.bruttoScale"_s), c.gross);
        EXPECT_EQ(active(shown.view.get(), u"vm.taraScale"_s), c.tare);
        shown.view.reset();
        shown.controller->close();
        settle();
    }
}

// The scale's reading through the real weighing worker and a simulated
// indicator on TCP (the "ВАД" protocol), into a trip page's weighing form
// and its save after the weight changed. A reading beyond
// the scale's range (the indicator's frame garbled into 99 999 999 999) is
// refused with its reason under the weights and never stored; the next sound
// reading is taken and stored.
class ScaleReadingTest : public ScaleLinePagesTest {};

TEST_F(ScaleReadingTest, aWeightBeyondTheScalesRangeIsRefusedWithItsReasonAndNeverStored_aSoundOneIsTaken)
{
    // A trip in work: its weighing is stored by the save after a weight change.
    Shown shown = show(Page::trip, S::inWork, false);
    ASSERT_EQ(stored(Page::trip), std::pair(std::optional(25340.0), std::optional(15340.0)));

    indicator->setWeight(99999999999.0);
    ASSERT_NO_FATAL_FAILURE(weighGross(shown.view.get(), u"99999999999"_s));
    EXPECT_EQ(failureShown(shown.view.get()),
              u"Вес с весов не принят: 99999999999 вне диапазона весов (от −1000000 до 1000000). Проверьте "
              u"индикатор и линию связи."_s);
    EXPECT_TRUE(grossField(shown.view.get()).startsWith(u"25340"_s)) << grossField(shown.view.get()).toStdString();
    EXPECT_EQ(stored(Page::trip), std::pair(std::optional(25340.0), std::optional(15340.0))) << "nothing stored";

    indicator->setWeight(60000);
    ASSERT_NO_FATAL_FAILURE(weighGross(shown.view.get(), u"60000"_s));
    EXPECT_EQ(failureShown(shown.view.get()), QString());
    EXPECT_TRUE(QTest::qWaitFor([&] { return stored(Page::trip).first == 60000.0; }, 5000));
    EXPECT_EQ(stored(Page::trip).second, 50000.0);

    shown.view.reset();
    shown.controller->close();
    settle();
}

} // namespace
} // namespace vm::test
