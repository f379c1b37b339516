/*
 * Tests a searchable drop-down on two levels. The first group drives DropdownLogic directly
 * through search, highlight, choice and error state, using coroutines whose answers the test can
 * hold back. The second group puts an AppDropdown in the fixture's window, sends it real mouse and
 * key events and checks the list layer that it opens in the window's OverlayHost. Most cases share
 * the three entries from people(), read the results through labels() and collect reported choices
 * in a list. Searches typed in the view start only after timers has been advanced, and closed
 * layers are counted only after test::settle().
 */
#include "indicator/coro_outcome.h"
#include "ui_test_support.h"
#include "vorn_widgets/core/completion.h"
#include "vorn_widgets/core/overlay.h"
#include "vorn_widgets/theme/app_theme.h"
#include "vorn_widgets/widgets/app_dropdown.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QLineEdit>

#include <map>
#include <QTest>

namespace vm {
namespace {

using namespace Qt::StringLiterals;
using vw::DropdownItems;
using vw::DropdownLogic;

struct Person {
    QString name;
    QString code;
};

// Each entry is a QVariant holding a two-string list, name then code. No find is set here, so a
// test that needs a slow or growing source assigns its own. Only "lab-7" has letters in its code,
// which lets a search for "ab" tell label matches from subtitle matches.
DropdownItems people(bool searchSubtitle = true)
{
    DropdownItems items;
    for (const auto &[name, code] : {std::pair{u"xABy"_s, u"001"_s}, std::pair{u"Петров"_s, u"lab-7"_s},
                                     std::pair{u"Сидоров"_s, u"002"_s}})
        items.items.push_back(QVariant::fromValue(QStringList{name, code}));
    // An invalid QVariant stands for nothing chosen. It converts to an empty string list, so
    // without the check at(0) here and at(1) below would index past the end.
    items.label = [](const QVariant &v) { return v.isValid() ? v.toStringList().at(0) : QString(); };
    items.subtitle = [](const QVariant &v) { return v.isValid() ? std::optional(v.toStringList().at(1)) : std::nullopt; };
    items.searchSubtitle = searchSubtitle;
    return items;
}

// Before the first search results() holds no value, and this returns an empty list, the same as
// for a search that found nothing. A test that must tell the two apart has to look at results()
// itself.
QStringList labels(const DropdownLogic &logic)
{
    QStringList out;
    for (const QVariant &v : logic.results().value_or(std::vector<QVariant>{}))
        out.append(logic.labelOf(v));
    return out;
}

class DropdownLogicTest : public test::UiTest {};

TEST_F(DropdownLogicTest, searchFindsByLabelAnywhereAndBySubtitle)
{
    struct Case {
        const char *text;
        bool subtitles;
        QStringList expected;
    };
    // "ab" matches xABy by its label in another case and Петров through the code "lab-7"; with
    // subtitles off only xABy is left. "ОРО" finds "оро" inside Сидоров, so case is ignored for
    // Cyrillic too and the match need not be at the start. Empty text returns all three in their
    // given order.
    for (const Case &c : {Case{"", true, {u"xABy"_s, u"Петров"_s, u"Сидоров"_s}}, Case{"ab", true, {u"xABy"_s, u"Петров"_s}},
                          Case{"ab", false, {u"xABy"_s}}, Case{"ОРО", true, {u"Сидоров"_s}},
                          Case{"zz", true, {}}}) {
        DropdownLogic logic(people(c.subtitles), {}, false, {});
        EXPECT_EQ(QStringList([&] {
                      QStringList out;
                      for (const QVariant &v : logic.defaultFind(QString::fromUtf8(c.text)))
                          out.append(logic.labelOf(v));
                      return out;
                  }()),
                  c.expected)
            << c.text;
    }
}

TEST_F(DropdownLogicTest, arrowsWrapAndEnterChoosesOnlyInsideTheResults)
{
    QList<QVariant> told;
    // The third argument makes the field required, so with an empty starting value it is in error
    // from construction on. The callback records what is told, including the invalid value sent by
    // clear().
    DropdownLogic logic(people(), {}, true, [&](const QVariant &v) { told.append(v); });
    EXPECT_TRUE(logic.hasError());
    logic.submit();
    EXPECT_TRUE(told.isEmpty()) << "nothing is chosen before the first search";
    logic.open();
    ASSERT_EQ(labels(logic).size(), 3);
    logic.keyUp();
    EXPECT_EQ(logic.highlight(), 2) << "up from the first goes to the last";
    logic.keyDown();
    EXPECT_EQ(logic.highlight(), 0) << "down from the last goes to the first";
    // Two steps from 0 put the highlight on 2, the last index, so that the next search, which
    // leaves two results, has to pull it back to 1.
    logic.keyDown();
    logic.keyDown();
    EXPECT_EQ(logic.highlight(), 2);
    auto narrowed = test::startVoid(logic.search(u"ab"_s));
    EXPECT_EQ(labels(logic).size(), 2);
    EXPECT_EQ(logic.highlight(), 1) << "the highlight stays inside a shorter list";
    auto none = test::startVoid(logic.search(u"zz"_s));
    logic.submit();
    EXPECT_TRUE(told.isEmpty()) << "Enter with no results chooses nothing";
    // Opening again brings back the full list with the highlight at 0, replacing the empty answer
    // for "zz". One step down then reaches index 1, Петров.
    logic.open();
    logic.keyDown();
    logic.submit();
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(logic.labelOf(told.first()), u"Петров"_s);
    EXPECT_FALSE(logic.hasError());
    EXPECT_FALSE(logic.isOpen());
    logic.clear();
    EXPECT_FALSE(told.last().isValid()) << "clearing tells nothing chosen";
    EXPECT_TRUE(logic.hasError()) << "a required field turns red at once";
}

TEST_F(DropdownLogicTest, theCallersValueWinsAndAGoneFieldIgnoresALateSearch)
{
    DropdownLogic logic(people(), {}, false, {});
    logic.open();
    logic.choose(2);
    // The value set from outside replaces the earlier choice of index 2, Сидоров. people() builds
    // fresh variants on each call, so the value need not come from the very list the logic was
    // given.
    logic.setValue(people().items[0]);
    EXPECT_EQ(logic.labelOf(logic.value()), u"xABy"_s);

    // Declared before the field and captured by reference, so it outlives the suspended search
    // that waits on it.
    vw::Completion<bool> gate;
    DropdownItems slow = people();
    slow.find = [&gate](QString) -> QCoro::Task<std::vector<QVariant>> {
        // The captures of a coroutine lambda live in the lambda object, not in the coroutine's
        // frame. The body therefore reads gate only before it suspends and touches no capture once
        // it resumes, when the field is already gone.
        co_await gate;
        co_return std::vector<QVariant>{};
    };
    auto gone = std::make_unique<DropdownLogic>(slow, QVariant{}, false, std::function<void(const QVariant &)>{});
    gone->open();
    // The order matters: open() starts a search that stops at the gate, the field is destroyed
    // while it waits, and only then is the gate completed. What is tested is that resuming does
    // not reach into the destroyed field.
    gone.reset();
    gate.complete(true);
    test::settle();   // the finished search finds no field and does nothing
    SUCCEED();
}

TEST_F(DropdownLogicTest, aSlowEarlierSearchNeverOverwritesALaterOne)
{
    std::map<QString, std::shared_ptr<vw::Completion<bool>>> gates;
    DropdownItems items = people();
    items.find = [&gates](QString text) -> QCoro::Task<std::vector<QVariant>> {
        // The coroutine keeps its own shared pointer in its frame, so the gate stays alive while
        // awaited even if a second search for the same text replaces the map entry.
        auto gate = std::make_shared<vw::Completion<bool>>();
        gates[text] = gate;
        co_await *gate;
        std::vector<QVariant> found;
        for (const QVariant &v : people().items)
            if (v.toStringList().at(0).contains(text, Qt::CaseInsensitive))
                found.push_back(v);
        co_return found;
    };
    DropdownLogic logic(items, {}, false, {});
    // "о" would give Петров and Сидоров, "сид" only Сидоров, so a late first answer that got
    // through would show as two labels instead of one.
    auto first = test::startVoid(logic.search(u"о"_s));
    auto second = test::startVoid(logic.search(u"сид"_s));
    // The entry exists because search() has already run find up to its first await. For a text
    // that was never searched, operator[] would insert a null pointer and this call would
    // dereference it.
    gates[u"сид"_s]->complete(true);
    ASSERT_TRUE(test::waitFor([&] { return second->done; }));
    EXPECT_EQ(labels(logic), QStringList{u"Сидоров"_s});
    gates[u"о"_s]->complete(true);
    ASSERT_TRUE(test::waitFor([&] { return first->done; }));
    EXPECT_EQ(labels(logic), QStringList{u"Сидоров"_s}) << "the older answer came late and is dropped";
}

// Each test places its own field in the fixture's window. Choices reported by fields built with
// make() collect in chosen; tests that construct AppDropdown themselves leave it empty.
class DropdownViewTest : public test::UiTest {
protected:
    vw::AppDropdown *make(QPoint at, DropdownItems items = people())
    {
        // The window is the Qt parent and owns the field, so tests need not delete it. The
        // callback captures the fixture, whose chosen list it appends to.
        auto *d = new vw::AppDropdown({.items = std::move(items),
                                       .onChanged = [this](const QVariant &v) { chosen.append(v); },
                                       .showClearButton = true},
                                      window.get());
        d->setGeometry(QRect(at, QSize(300, 48)));
        d->show();
        return d;
    }
    QList<QVariant> chosen;
};

TEST_F(DropdownViewTest, typingSearches300MsAfterTheLastKeyAndTheKeyboardChooses)
{
    vw::AppDropdown *d = make({20, 20});
    QTest::mouseClick(d, Qt::LeftButton);
    ASSERT_TRUE(d->logic().isOpen());
    ASSERT_NE(d->listLayer(), nullptr);
    EXPECT_EQ(d->listLayer()->content()->geometry().top(), 20 + 48 + 3) << "below the field";
    QTest::keyClicks(d->searchLine(), u"a"_s);
    // The second key comes 200 ms after the first and restarts the wait. After 299 ms more, 499 ms
    // have passed since "a" but the quiet time is still 1 ms short.
    timers.advanceMs(200);
    QTest::keyClicks(d->searchLine(), u"b"_s);
    timers.advanceMs(299);
    // The three labels are still those from opening. A search for "a" alone would already have cut
    // them to two, xABy and the one with "lab-7".
    EXPECT_EQ(labels(d->logic()).size(), 3) << "no search before 300 ms of quiet";
    timers.advanceMs(1);
    EXPECT_EQ(labels(d->logic()), (QStringList{u"xABy"_s, u"Петров"_s}));
    // The highlight starts at 0, so one step down selects Петров, the second of the two results.
    QTest::keyClick(d->searchLine(), Qt::Key_Down);
    QTest::keyClick(d->searchLine(), Qt::Key_Return);
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(d->logic().labelOf(chosen.first()), u"Петров"_s);
    // The layer leaves the host only after pending events have run, so the count is read after
    // settling.
    test::settle();
    EXPECT_EQ(vw::OverlayHost::of(window.get())->count(), 0);
}

TEST_F(DropdownViewTest, theClosedFieldOpensOnEnterAndOnATypedLetter)
{
    vw::AppDropdown *d = make({20, 20});
    d->setFocus();
    QTest::keyClick(d, Qt::Key_Return);
    EXPECT_TRUE(d->logic().isOpen());
    QTest::keyClick(d->searchLine(), Qt::Key_Escape);
    ASSERT_FALSE(d->logic().isOpen());
    EXPECT_TRUE(d->searchLine()->text().isEmpty());
    d->setFocus();
    // The letter that opens the closed field must not be lost: it has to land in the search line,
    // which also takes the focus.
    QTest::keyClick(d, Qt::Key_X);
    ASSERT_TRUE(d->logic().isOpen());
    EXPECT_EQ(d->searchLine()->text(), u"x"_s);
    EXPECT_TRUE(d->searchLine()->hasFocus());
    // The text becomes "xab", which only xABy contains. Had the opening "x" been dropped or
    // overwritten, "ab" would also have found Петров through "lab-7".
    QTest::keyClicks(d->searchLine(), u"ab"_s);
    timers.advanceMs(300);
    EXPECT_EQ(labels(d->logic()), QStringList{u"xABy"_s});

    // Gives Tab another widget to move the focus to; the list must close because the focus leaves
    // it, without choosing the highlighted entry.
    auto *next = new QLineEdit(window.get());
    next->setGeometry(20, 600, 200, 30);
    next->show();
    QTest::keyClick(d->searchLine(), Qt::Key_Tab);
    EXPECT_FALSE(d->logic().isOpen()) << "tabbing on closes the list";
    test::settle();
    EXPECT_EQ(vw::OverlayHost::of(window.get())->count(), 0);
    EXPECT_TRUE(chosen.isEmpty());
}

TEST_F(DropdownViewTest, aDisabledFieldShowsNoActionsAndIgnoresTapsAndKeys)
{
    vw::AppDropdown *d = make({20, 20});
    d->setEnabledState(false);
    test::settle();
    // The clear button is found by object name and dereferenced at once, so it must exist even
    // while hidden.
    EXPECT_FALSE(d->findChild<QWidget *>(u"vw.dropdownClear"_s)->isVisible());
    QTest::mouseClick(d, Qt::LeftButton);
    QTest::keyClick(d, Qt::Key_Return);
    EXPECT_FALSE(d->logic().isOpen());
    EXPECT_FALSE(d->isEnabled()) << "so tabbing passes over it";
}

TEST_F(DropdownViewTest, aRequiredEmptyChoiceIsOutlinedRedEnabledOrNot_inBothThemes)
{
    // The expected outline is red exactly when the field is required and empty; enabled has no
    // say. Both the logic's error state and the painted outline are checked against it.
    const struct {
        const char *name;
        bool required, chosen, enabled, red;
    } cases[] = {
        {"required, empty, enabled", true, false, true, true},
        {"required, empty, disabled", true, false, false, true},
        {"required, chosen, disabled", true, true, false, false},
        {"required, chosen, enabled", true, true, true, false},
        {"optional, empty, disabled", false, false, false, false},
        {"optional, empty, enabled", false, false, true, false},
    };
    int themeNumber = 2;
    // The lambda reads themeNumber by reference, so the loop changes the theme by writing the
    // variable first and calling refresh() after.
    initAppThemes([&themeNumber] { return std::optional<int>(themeNumber); });
    for (const int themeIndex : {2, 1}) {   // light, dark
        themeNumber = themeIndex;
        vw::NorvTheme::instance().refresh();
        for (const auto &c : cases) {
            SCOPED_TRACE(::testing::Message() << c.name << ", theme " << themeIndex);
            DropdownItems items = people();
            // Copied before the items are moved into the field's options; afterwards the vector
            // could no longer be relied on.
            const QVariant first = items.items.front();
            auto *d = new vw::AppDropdown({.items = std::move(items),
                                           .value = c.chosen ? first : QVariant(),
                                           .enabled = c.enabled,
                                           .required = c.required},
                                          window.get());
            d->setGeometry(20, 20, 300, 48);
            d->show();
            test::settle();
            EXPECT_EQ(d->logic().hasError(), c.red);
            EXPECT_EQ(test::outlineIsRed(d), c.red);
            // The next case puts its field in the same place, so this one is removed now instead
            // of staying in the window until the end.
            delete d;
        }
    }
}

TEST_F(DropdownViewTest, addingWhenNothingMatchesSearchesAgain)
{
    DropdownItems items = people();
    // The search and the add function share this one vector through the pointer, so an entry added
    // by one is seen by the other. The field's own items keep the original three.
    auto list = std::make_shared<std::vector<QVariant>>(items.items);
    items.find = [list](QString text) -> QCoro::Task<std::vector<QVariant>> {
        std::vector<QVariant> found;
        for (const QVariant &v : *list)
            if (v.toStringList().at(0).contains(text, Qt::CaseInsensitive))
                found.push_back(v);
        co_return found;
    };
    auto *d = new vw::AppDropdown({.items = std::move(items),
                                   .emptyAddFunc = [list]() -> QCoro::Task<> {
                                       list->push_back(QVariant::fromValue(QStringList{u"Zuev"_s, u"003"_s}));
                                       co_return;
                                   }},
                                  window.get());
    d->setGeometry(20, 20, 300, 48);
    d->show();
    QTest::mouseClick(d, Qt::LeftButton);
    // No name contains "zu", and this find looks at names only. Once Zuev is appended, the same
    // text has to be searched again for the new entry to appear.
    QTest::keyClicks(d->searchLine(), u"zu"_s);
    timers.advanceMs(300);
    EXPECT_TRUE(labels(d->logic()).isEmpty());
    auto *add = d->listWidget()->findChild<QWidget *>(u"vw.dropdownAdd"_s);
    ASSERT_NE(add, nullptr);
    ASSERT_TRUE(add->isVisible()) << "the add button under the empty text";
    QTest::mouseClick(add, Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return labels(d->logic()) == QStringList{u"Zuev"_s}; }));
}

TEST_F(DropdownViewTest, aFieldNearTheBottomOpensItsListAbove)
{
    // The field's top is at 620. A list below would start at 620 + 48 + 3 = 671 and end at 671 +
    // 240 = 911, past 768, so it goes above: 240 for the list and 3 for the gap put its top at
    // 377.
    vw::AppDropdown *d = make({20, 768 - 48 - 100});
    QTest::mouseClick(d, Qt::LeftButton);
    ASSERT_NE(d->listLayer(), nullptr);
    EXPECT_EQ(d->listLayer()->content()->geometry().top(), 768 - 48 - 100 - 243);
    EXPECT_EQ(vw::AppDropdown::listTop(QRect(0, 100, 300, 48), 400), 151) << "100 + 48 + 3 + 240 = 391 < 400";
    // Ten pixels lower the list would end at 110 + 48 + 3 + 240 = 401, just past 400, so it flips
    // above the field.
    EXPECT_EQ(vw::AppDropdown::listTop(QRect(0, 110, 300, 48), 400), 110 - 243);
}

TEST_F(DropdownViewTest, theOpenListHidesWhatLiesBeneathIt)
{
    // A loud red field right under the drop-down: not one pixel of it may
    // show through the open list, in either theme.
    auto *beneath = new QWidget(window.get());
    beneath->setGeometry(20, 70, 300, 300);
    QPalette red = beneath->palette();
    red.setColor(QPalette::Window, Qt::red);
    beneath->setPalette(red);
    // A plain QWidget paints its palette's window colour only with this on; without it there would
    // be no red to show through and the test would prove nothing.
    beneath->setAutoFillBackground(true);
    beneath->show();
    vw::AppDropdown *d = make({20, 20});
    int themeNumber = 2;
    initAppThemes([&themeNumber] { return std::optional<int>(themeNumber); });
    for (const int themeIndex : {2, 1}) {   // light, dark
        themeNumber = themeIndex;
        vw::NorvTheme::instance().refresh();
        QTest::mouseClick(d, Qt::LeftButton);
        ASSERT_NE(d->listLayer(), nullptr);
        test::settle();
        const QRect list = d->listLayer()->content()->geometry();
        // The list spans 71 to 310 vertically and the red field 70 to 369. Were the list to reach
        // outside the red, part of the check would have nothing beneath it to detect.
        ASSERT_TRUE(QRect(20, 70, 300, 300).contains(list)) << "the list lies over the red field";
        const QImage shot = window->grab().toImage();
        int reddish = 0;
        // Inside the rounded corners, left of the scroll bar.
        for (int y = list.top() + 4; y < list.bottom() - 4; ++y) {
            for (int x = list.left() + 4; x < list.right() - 14; ++x) {
                // Widget coordinates index the image directly, which holds at a device pixel ratio
                // of 1.
                const QColor c = shot.pixelColor(x, y);
                // Counts a pixel whose red exceeds the larger of green and blue by more than 30.
                // Red showing through white at 20 percent gives about (255, 204, 204), a lead of
                // 51, and is caught; greys have no lead.
                reddish += c.red() - std::max(c.green(), c.blue()) > 30 ? 1 : 0;
            }
        }
        EXPECT_EQ(reddish, 0) << "theme " << themeIndex;
        // Closes the list so that the click in the next theme opens it afresh.
        QTest::keyClick(d->searchLine(), Qt::Key_Escape);
        test::settle();
    }
}

// The open list draws the chosen entry's title in the primary colour; with
// nothing chosen no entry is drawn so.
TEST_F(DropdownViewTest, anOpenListWithNothingChosenDrawsNoEntryAsTheChosenOne)
{
    vw::AppDropdown *d = make({20, 20});
    // The pixels of the open list drawn in the primary colour.
    const auto primaryPixels = [&] {
        QTest::mouseClick(d, Qt::LeftButton);
        test::settle();
        auto *list = d->listLayer() ? d->listLayer()->content()->findChild<QAbstractScrollArea *>() : nullptr;
        // With no list the result is -1, which fails both the check for 0 and the check for more
        // than 20, so a list that never opened cannot pass as one without coloured entries.
        if (!list)
            return -1;
        // Only the viewport is grabbed, which keeps the field and the search line out of the
        // count.
        const QImage shot = list->viewport()->grab().toImage();
        const QColor primary = vw::theme().primaryColor();
        int count = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                // The three channel differences are summed and the comparison adds 0 or 1. A sum
                // of 29 counts and 30 does not, so slightly blended glyph edges still pass as
                // primary.
                count += std::abs(c.red() - primary.red()) + std::abs(c.green() - primary.green())
                                 + std::abs(c.blue() - primary.blue()) < 30;
            }
        QTest::keyClick(d->searchLine(), Qt::Key_Escape);
        test::settle();
        return count;
    };
    EXPECT_EQ(primaryPixels(), 0) << "nothing chosen";
    // An empty search returns every entry, so index 1 is Петров.
    d->setValue(d->logic().defaultFind(QString()).at(1));
    EXPECT_GT(primaryPixels(), 20) << "the chosen entry is drawn in the primary colour";
    d->setValue(QVariant());
    EXPECT_EQ(primaryPixels(), 0) << "the choice cleared";
}

TEST_F(DropdownViewTest, aTwoLineSubtitleMakesEveryEntryTallerAndAPressChoosesTheEntryUnderIt)
{
    // A driver's subtitle holds his licence and, on a second line, his birth date.
    DropdownItems drivers;
    // The line break in the second string is what gives each entry its second subtitle line.
    for (const char *name : {"Петров", "Сидоров", "Иванов"})
        drivers.items.push_back(QVariant::fromValue(QStringList{QString::fromUtf8(name), u"0412\n12.04.1980"_s}));
    drivers.label = [](const QVariant &v) { return v.isValid() ? v.toStringList().at(0) : QString(); };
    drivers.subtitle = [](const QVariant &v) { return v.isValid() ? std::optional(v.toStringList().at(1)) : std::nullopt; };
    vw::AppDropdown *d = make({20, 20}, std::move(drivers));
    QTest::mouseClick(d, Qt::LeftButton);
    ASSERT_NE(d->listLayer(), nullptr);
    test::settle();
    auto *list = d->listLayer()->content()->findChild<QAbstractScrollArea *>();
    ASSERT_NE(list, nullptr);
    // The third entry's middle, with entries of a title and two subtitle lines.
    const int entry = 52 + 16;
    // With entries 68 high the press lands at 2 * 68 + 34 = 170, inside the third one's 136 to
    // 203. If entries were laid out or hit-tested at 52, the third would end at 155 and the press
    // would miss it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(60, 2 * entry + entry / 2));
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(d->logic().labelOf(chosen.first()), u"Иванов"_s);
}

TEST_F(DropdownViewTest, escapeAndAPressOutsideCloseWithoutChoosingAndTheListDiesWithItsField)
{
    vw::AppDropdown *d = make({20, 20});
    QTest::mouseClick(d, Qt::LeftButton);
    QTest::keyClick(d->searchLine(), Qt::Key_Escape);
    EXPECT_FALSE(d->logic().isOpen());
    QTest::mouseClick(d, Qt::LeftButton);
    auto *host = vw::OverlayHost::of(window.get());
    // The point lies outside both the field and its list, and the press goes to the host's top
    // widget, which covers the window while a list is open.
    QTest::mouseClick(host->top(), Qt::LeftButton, {}, QPoint(900, 700));
    test::settle();
    EXPECT_FALSE(d->logic().isOpen());
    EXPECT_TRUE(chosen.isEmpty());
    QTest::mouseClick(d, Qt::LeftButton);
    ASSERT_EQ(host->count(), 1);
    // The field is deleted with its list still open. The list sits in the window's host, not
    // inside the field, so it has to be taken down separately; the host itself stays and can still
    // be asked for its count.
    delete d;
    test::settle();
    EXPECT_EQ(host->count(), 0) << "the list goes with its field";
}

} // namespace
} // namespace vm
