/*
 * Presses AppButton with mouse clicks and direct calls and checks when an action may start, when
 * the button is inactive and what happens if the button goes before its action ends. An action is
 * held open with a vw::Completion: the test presses, looks at the waiting state, completes the
 * gate and then lets the event loop run until the end shows. Failures of an action are read from
 * the unhandled error sink. The sink, the tap hook and the disabling flag are shared by the whole
 * process, so the fixture resets them after each test.
 */
#include "indicator/coro_outcome.h"
#include "ui_test_support.h"
#include "vorn_widgets/core/completion.h"
#include "vorn_widgets/core/overlay.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/dialogs/app_dialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

namespace vm {
namespace {

using namespace Qt::StringLiterals;
using vw::AppButton;
using vw::ButtonSetup;

// make() hands out plain pointers because the fixture's window owns the buttons. A test may delete
// one earlier, since a destroyed widget leaves its parent's list of children.
class ButtonTest : public test::UiTest {
protected:
    void TearDown() override
    {
        // A flag left set would make the buttons of the next test start inactive, and a hook or
        // sink left behind would refer to locals of a test that has ended.
        AppButton::kButtonDisableRx().set(false);
        AppButton::setTapHook({});
        vw::setUnhandledErrorSink({});
        test::UiTest::TearDown();
    }
    AppButton *make(ButtonSetup setup)
    {
        auto *b = new AppButton(std::move(setup), window.get());
        // The buttons of one test lie on top of each other. This does no harm, because QTest sends
        // the click to the widget it is given and not to whatever is uppermost at that point.
        b->move(20, 20);
        b->show();
        return b;
    }
    static void click(AppButton *b) { QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center()); }
};

// Completes when the test says so.
QCoro::Task<> waitForGate(vw::Completion<bool> gate)
{
    // The gate is a parameter by value, so the coroutine frame keeps its own handle during the
    // wait.
    co_await gate;
}

TEST_F(ButtonTest, aBusyButtonRefusesASecondPressUntilItsActionEnds)
{
    int started = 0;
    vw::Completion<bool> gate;
    // The count goes up in a plain lambda before the task is made, so `started` counts presses
    // that got through and not actions that ended.
    AppButton *b = make({.text = u"SAVE"_s, .onPressedAsync = [&] {
                             ++started;
                             return waitForGate(gate);
                         }});
    click(b);
    EXPECT_TRUE(b->isBusy());
    EXPECT_FALSE(b->isEnabled());
    click(b);
    b->press();   // even a direct press while busy starts nothing
    EXPECT_EQ(started, 1);
    gate.complete(true);
    // The busy state is waited for, since the action need not resume inside complete().
    ASSERT_TRUE(test::waitFor([&] { return !b->isBusy(); }));
    EXPECT_TRUE(b->isEnabled());
    click(b);
    EXPECT_EQ(started, 2);
}

QCoro::Task<> failAfter(vw::Completion<bool> gate)
{
    co_await gate;
    // The throw comes after the wait, when the click has long returned. No caller is left to catch
    // it, so the sink is where it must arrive.
    throw std::runtime_error("printer is gone");
}

TEST_F(ButtonTest, aFailingActionLeavesTheButtonActiveAndReachesTheErrorSink)
{
    QStringList reported;
    vw::setUnhandledErrorSink([&](std::exception_ptr e) {
        try {
            // An exception_ptr gives no access to its text, so it is thrown again and caught by
            // type.
            std::rethrow_exception(e);
        } catch (const std::exception &ex) {
            reported.append(QString::fromUtf8(ex.what()));
        }
    });
    vw::Completion<bool> gate;
    AppButton *b = make({.text = u"PRINT"_s, .onPressedAsync = [&] { return failAfter(gate); }});
    click(b);
    gate.complete(true);
    ASSERT_TRUE(test::waitFor([&] { return !reported.isEmpty(); }));
    EXPECT_EQ(reported, QStringList{u"printer is gone"_s});
    EXPECT_TRUE(b->isEnabled());
}

// A page may close while its button's action waits (on the server, on a
// dialog): the action still ends, with its own captures intact, and its end
// leaves the gone button alone. The sanitizer build reads a touch of the freed
// button and a coroutine frame that never ends (a leak) as failures.
TEST_F(ButtonTest, aButtonDestroyedWhileItsActionWaitsIsLeftAloneWhenTheActionEnds)
{
    QStringList reported;
    vw::setUnhandledErrorSink([&](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception &ex) {
            reported.append(QString::fromUtf8(ex.what()));
        }
    });
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "the action fails" : "the action succeeds");
        reported.clear();
        vw::Completion<bool> gate;
        QStringList done;
        // A coroutine lambda reads its captures after the wait: they live in
        // the lambda, so the lambda must outlive the button that held it.
        const QString name = u"печать"_s;
        // The gate, the name and the flag are copied into the lambda. `done` is a reference, which
        // holds because the list belongs to the test and outlives the action.
        AppButton *b = make({.text = u"PRINT"_s, .onPressedAsync = [gate, name, fails, &done]() -> QCoro::Task<> {
                                 co_await gate;
                                 if (fails)
                                     throw std::runtime_error("printer is gone");
                                 done.append(name);
                             }});
        click(b);
        ASSERT_TRUE(b->isBusy());
        // The action is suspended at its gate at this moment. What runs after complete() therefore
        // runs without the button.
        delete b;
        gate.complete(true);
        // Waits for either ending, so a wrong one fails the checks below and not this wait.
        ASSERT_TRUE(test::waitFor([&] { return !done.isEmpty() || !reported.isEmpty(); }));
        // Gives whatever still follows the action's end time to run within this pass.
        test::settle();
        if (fails) {
            EXPECT_EQ(reported, QStringList{u"printer is gone"_s}) << "a failure still reaches the sink";
            EXPECT_TRUE(done.isEmpty());
        } else {
            EXPECT_EQ(done, QStringList{u"печать"_s});
            EXPECT_TRUE(reported.isEmpty());
        }
    }
}

QCoro::Task<> askThenNote(QWidget *over, QStringList *notes)
{
    auto *dialog = new vw::AppDialog({.title = u"Печать"_s, .children = {new QLabel(u"Печатать?"_s)}});
    // After this wait the coroutine uses `notes` alone. `over` may be destroyed by then, as it is
    // in the test below.
    const std::optional<QVariant> answer = co_await dialog->show(over);
    notes->append(answer ? u"answered"_s : u"no answer"_s);
}

TEST_F(ButtonTest, theWindowGoingWithTheActionsDialogOpenEndsTheActionWithoutAnAnswer)
{
    // The test closes this window itself, so it makes its own and leaves the fixture's window
    // alone.
    auto other = std::make_unique<QWidget>();
    other->resize(640, 480);
    other->show();
    QStringList notes;
    auto *b = new AppButton({.text = u"PRINT"_s, .onPressedAsync = [&] { return askThenNote(other.get(), &notes); }},
                            other.get());
    b->show();
    // A QPointer turns null when its object is destroyed, so it can be asked after `b` has become
    // dangling.
    QPointer<AppButton> watched = b;
    click(b);
    ASSERT_TRUE(b->isBusy());
    ASSERT_EQ(vw::OverlayHost::of(other.get())->count(), 1);
    other.reset();   // the button and the dialog go with their window
    EXPECT_TRUE(watched.isNull());
    ASSERT_TRUE(test::waitFor([&] { return !notes.isEmpty(); })) << "the action is not left waiting for ever";
    EXPECT_EQ(notes, QStringList{u"no answer"_s});
}

TEST_F(ButtonTest, theGlobalFlagDisablesEveryButtonAtOnce)
{
    int presses = 0;
    AppButton *first = make({.onPressed = [&] { ++presses; }, .text = u"A"_s});
    // The flag has to reach buttons made by a factory as well as those set up by hand.
    AppButton *second = make(AppButton::accept([&] { ++presses; }, u"OK"_s));
    AppButton::kButtonDisableRx().set(true);
    EXPECT_FALSE(first->isEnabled());
    EXPECT_FALSE(second->isEnabled());
    AppButton *later = make({.onPressed = [&] { ++presses; }, .text = u"C"_s});
    EXPECT_FALSE(later->isEnabled()) << "a button made while the flag is set starts inactive";
    click(first);
    // Not just the mouse is shut out: a direct press() must respect the flag too.
    later->press();
    EXPECT_EQ(presses, 0);
    AppButton::kButtonDisableRx().set(false);
    EXPECT_TRUE(first->isEnabled());
    EXPECT_TRUE(later->isEnabled());
    click(second);
    // The count is one in all: the two attempts under the flag were dropped, not put off until it
    // was cleared.
    EXPECT_EQ(presses, 1);
}

TEST_F(ButtonTest, tapHookRunsFirstUnlessTheButtonOptsOut)
{
    QStringList order;
    AppButton::setTapHook([&] { order.append(u"hook"_s); });
    AppButton *counted = make({.onPressed = [&] { order.append(u"action"_s); }, .text = u"A"_s});
    AppButton *quiet = make({.onPressed = [&] { order.append(u"quiet"_s); }, .text = u"B"_s, .onTapEnabled = false});
    click(counted);
    click(quiet);
    // One list takes the entries of both buttons, so it proves the order as well as the number:
    // "hook" stands before "action", and nothing stands before "quiet".
    EXPECT_EQ(order, (QStringList{u"hook"_s, u"action"_s, u"quiet"_s}));
    AppButton::setTapHook({});
    click(counted);
    EXPECT_EQ(order.last(), u"action"_s);
}

TEST_F(ButtonTest, activeOnlyWithAHandlerAndWhenEnabled)
{
    // Without a handler there is nothing to press for, so the button is inactive although
    // `enabled` was not turned off.
    EXPECT_FALSE(make({.text = u"nothing to do"_s})->isEnabled());
    EXPECT_FALSE(make({.onPressed = [] {}, .text = u"off"_s, .enabled = false})->isEnabled());
    EXPECT_TRUE(make({.onPressed = [] {}, .text = u"on"_s})->isEnabled());
}

// The factories return a plain setup, so no button is needed. The expected colours are read from
// the current theme, and the test holds for whichever theme is set.
TEST_F(ButtonTest, factoriesGiveTheThemesColours)
{
    const vw::AppThemeI &t = vw::theme();
    EXPECT_EQ(AppButton::accept({}, u"A"_s).backgroundColor, t.acceptButtonColor());
    EXPECT_EQ(AppButton::cancel({}, u"C"_s).backgroundColor, t.cancelButtonColor());
    EXPECT_EQ(AppButton::continue_({}, u"N"_s).backgroundColor, t.continueButtonColor());
    EXPECT_EQ(AppButton::save(true, {}, u"S"_s).backgroundColor, t.saveButtonColor());
    EXPECT_EQ(AppButton::add({}, u"+"_s).prefixIcon, vw::Icon::Add);
    const ButtonSetup apply = AppButton::apply(true, {}, u"P"_s);
    EXPECT_EQ(apply.backgroundColor, t.applyButtonColor());
    EXPECT_FALSE(apply.isDense);
    EXPECT_EQ(apply.prefixIcon, vw::Icon::Save);
}

TEST_F(ButtonTest, layoutByDensityIconsAndAlignment)
{
    // Without icons two invisible placeholders widen the button, unless dense to the maximum.
    const int plain = make({.onPressed = [] {}, .text = u"OK"_s})->sizeHint().width();
    const int maxDense = make({.onPressed = [] {}, .text = u"OK"_s, .isMaxDence = true})->sizeHint().width();
    EXPECT_GT(plain, maxDense);
    const int withIcon = make({.onPressed = [] {}, .text = u"OK"_s, .prefixIcon = vw::Icon::Add})->sizeHint().width();
    // The icon takes the place of a placeholder and does not come on top of both, so the width may
    // grow by less than 20.
    EXPECT_LT(withIcon, plain + 20);
    // With the margin on both sides the width is 19.5 + 8 + 2 * 2 = 31.5 and the height 19.5 + 2 *
    // 2 = 23.5, which in whole pixels come to 32 and 24.
    EXPECT_EQ(make({.onPressed = [] {}, .isVeryMaxDence = true, .prefixIcon = vw::Icon::Close})->sizeHint(),
              QSize(32, 24))
        << "no spacing, no minimum: the 19.5 icon, its gap of 8 and the outer margin of 2";
    AppButton *wide = make({.onPressed = [] {}, .text = u"W"_s, .mainAxisAlignment = Qt::AlignLeft});
    // Giving an alignment makes the button take the width on offer, as there is nothing to align
    // in a button that fits its text.
    EXPECT_EQ(wide->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
}

} // namespace
} // namespace vm
