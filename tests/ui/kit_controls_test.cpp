/*
 * Checks the reusable controls of the interface by driving real widgets in a test window: popup
 * menus, text fields, the switcher, cards, collapsible content and icons. Input goes in as
 * simulated mouse and key events, and results are read from widget state, from the overlay host
 * that carries open menus, or from rendered pixels. The fixture's window, timers and clipboard are
 * shared by the steps of a test, and settle() comes before checks that depend on deferred work
 * such as closing a layer or laying out. Two plain tests need no window: popup placement
 * arithmetic and the check circle's pixels.
 */
#include "indicator/coro_outcome.h"
#include "ui/widget/app_popup_button.h"
#include "ui_test_support.h"
#include "vorn_widgets/core/icons.h"
#include "vorn_widgets/core/overlay.h"
#include "vorn_widgets/widgets/app_card.h"
#include "vorn_widgets/widgets/app_content.h"
#include "vorn_widgets/widgets/app_dropdown.h"
#include "vorn_widgets/widgets/app_popup_menu.h"
#include "vorn_widgets/widgets/app_switcher.h"
#include "vorn_widgets/widgets/app_text_field.h"
#include "vorn_widgets/widgets/app_version.h"
#include "vorn_widgets/widgets/safe_text_browser.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QTextBlock>
#include <QVBoxLayout>

namespace vm {
namespace {

using namespace Qt::StringLiterals;

TEST(PopupPlacement, shiftsByExactlyTheOverflowAndNeverLeavesANegativeMargin)
{
    struct Case {
        const char *name;
        QPointF at;
        QSizeF content;
        QRectF card;
    };
    const QSizeF window(1000, 700);
    // Each axis is handled alone: the card moves back by what would stick out. At x 900 a width of
    // 200 exceeds 1000 by 100, so the card starts at 800. If the content is larger than the
    // window, the start stops at 0 and the size is cut: 1500 wide becomes 1000. With no entries a
    // width of 0.1 remains.
    const std::vector<Case> cases = {
        {"room everywhere", {100, 100}, {200, 150}, {100, 100, 200, 150}},
        {"near the right edge", {900, 100}, {200, 150}, {800, 100, 200, 150}},
        {"near the bottom", {100, 650}, {200, 150}, {100, 550, 200, 150}},
        {"near the corner", {990, 690}, {300, 300}, {700, 400, 300, 300}},
        {"wider than the window", {50, 10}, {1500, 100}, {0, 10, 1000, 100}},
        {"taller than the window", {50, 10}, {100, 900}, {50, 0, 100, 700}},
        {"no entries", {10, 10}, {0, 0}, {10, 10, 0.1, 0}},
    };
    for (const Case &c : cases) {
        const vw::PopupPlacement p = vw::placePopup(window, 0, c.at, c.content, true);
        EXPECT_EQ(p.card, c.card) << c.name;
        EXPECT_GE(p.margins.left(), 0) << c.name;
        EXPECT_GE(p.margins.top(), 0) << c.name;
        EXPECT_GE(p.margins.right(), 0) << c.name;
        EXPECT_GE(p.margins.bottom(), 0) << c.name;
    }
    // With the last argument false the content size is not used: the right and bottom margins are
    // simply what is left of the window, 1000 - 900 and 700 - 650.
    const vw::PopupPlacement measuring = vw::placePopup(window, 0, {900, 650}, {300, 300}, false);
    EXPECT_EQ(measuring.margins, QMarginsF(900, 650, 100, 50)) << "before measuring it starts at the position";
}

class KitTest : public test::UiTest {
protected:
    // Open menus are layers of this host, so its count tells whether one is open.
    vw::OverlayHost *host() { return vw::OverlayHost::of(window.get()); }
    // Places a widget in the test window, which then owns it. setParent hides a widget, so show()
    // must come after it. Every widget lands at the same spot, and a later one covers an earlier
    // one unless the test moves it.
    template <typename W>
    W *put(W *w)
    {
        w->setParent(window.get());
        w->move(10, 10);
        w->show();
        return w;
    }
};

TEST_F(KitTest, menuOpenedNearTheRightEdgeMovesLeftAndAnEntryClosesIt)
{
    int chosen = 0;
    vw::AppPopUpModalMenu menu{.itemsBuilder = [&] {
        // The button's callback needs the button, which does not exist yet when the callback is
        // made. The shared pointer is captured empty and filled after construction; being a
        // QPointer, it turns null if the button is destroyed.
        auto self = std::make_shared<QPointer<QWidget>>();
        auto *entry = new vw::AppButton(vw::ButtonSetup{.onPressed =
                                                           [&chosen, self] {
                                                               ++chosen;
                                                               vw::closeEnclosingLayer(*self);
                                                           },
                                                       .text = u"Печать"_s,
                                                       .textButton = true});
        *self = entry;
        entry->setObjectName(u"entry"_s);
        return std::vector<QWidget *>{entry};
    }};
    const QPoint nearRight = window->mapToGlobal(QPoint(1020, 100));
    auto opened = test::startVoid(menu.show(nearRight, window.get()));
    // show() finishes once the menu is open, not when it closes, so the result can be checked
    // before an entry is clicked.
    ASSERT_TRUE(opened->done);
    ASSERT_EQ(host()->count(), 1);
    QWidget *card = host()->top()->content();
    // QRect::right() is the last column inside the rectangle, so a card flush with the edge ends
    // at width - 1.
    EXPECT_EQ(card->geometry().right(), window->width() - 1) << "moved left by the overflow";
    EXPECT_EQ(card->geometry().top(), 100);
    auto *entry = card->findChild<QWidget *>(u"entry"_s);
    QTest::mouseClick(entry, Qt::LeftButton, {}, entry->rect().center());
    EXPECT_EQ(chosen, 1);
    test::settle();
    EXPECT_EQ(host()->count(), 0);
}

TEST_F(KitTest, moreActionsButtonOpensOnlyAfterAPointerPress)
{
    auto *menu = put(new vw::AppPopupMenu({vw::PopupEntry::control([] { return new QLabel(u"Обновить"_s); }),
                                           vw::PopupEntry::group(u"Группа"_s,
                                                                 {vw::PopupEntry::control([] {
                                                                     auto *l = new QLabel(u"Вложенный"_s);
                                                                     l->setObjectName(u"nested"_s);
                                                                     return l;
                                                                 })})},
                                          320, u"Действия"_s));
    auto *button = static_cast<vw::AppButton *>(menu->button());
    button->setFocus();
    // press() runs the button's action without a pointer event, and no menu may open from it.
    button->press();   // as the keyboard would
    EXPECT_EQ(host()->count(), 0);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    ASSERT_EQ(host()->count(), 1);
    QWidget *nested = host()->top()->content()->findChild<QWidget *>(u"nested"_s);
    ASSERT_NE(nested, nullptr);
    EXPECT_GE(nested->mapTo(host()->top()->content(), QPoint(0, 0)).x(), 32) << "two steps of 16";
    // The key goes to whatever holds the focus, so this also needs the open menu to have left the
    // focus where Escape reaches it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    test::settle();
    EXPECT_EQ(host()->count(), 0);
}

// The presses a widget gets, and so those its children pass on.
class PressCounter final : public QWidget {
public:
    int presses = 0, doubleClicks = 0;

protected:
    // QWidget's own handler would ignore the event and pass it to the parent. Overriding it
    // without calling the base keeps the event here, where it is counted.
    void mousePressEvent(QMouseEvent *) override { ++presses; }
    void mouseDoubleClickEvent(QMouseEvent *) override { ++doubleClicks; }
};

TEST_F(KitTest, rightPressLongPressAndDoubleClickOpenAnAttachedMenu)
{
    // The sign stands on something that acts on a press of its own (a table row).
    auto *beneath = put(new PressCounter);
    beneath->resize(60, 60);
    // A child of the counter: a press that the label and its menu leave alone climbs to the parent
    // and raises the count.
    auto *icon = new QLabel(u"●"_s, beneath);
    icon->resize(40, 40);
    icon->show();
    vw::AppPopUpModalMenu menu{.itemsBuilder = [] { return std::vector<QWidget *>{new QLabel(u"Проведение"_s)}; },
                               .isDoubleTap = true};
    menu.attachTo(icon);
    QTest::mousePress(icon, Qt::RightButton, {}, QPoint(5, 5));
    // Checked between press and release: the menu opens as the right button goes down.
    EXPECT_EQ(host()->count(), 1);
    EXPECT_EQ(beneath->presses, 0) << "the press that opened the menu goes no further";
    QTest::mouseRelease(icon, Qt::RightButton, {}, QPoint(5, 5));
    host()->top()->dismiss();
    test::settle();
    QTest::mousePress(icon, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(beneath->presses, 1) << "a left press still reaches what lies beneath";
    // The fixture's timers are moved by hand, so the limit can be checked exactly: nothing at 499
    // ms, the menu at 500 ms.
    timers.advanceMs(499);
    EXPECT_EQ(host()->count(), 0);
    timers.advanceMs(1);
    test::settle();
    EXPECT_EQ(host()->count(), 1) << "a long press";
    // The menu opened while the button was still held; letting go ends the gesture, so the next
    // one starts clean.
    QTest::mouseRelease(icon, Qt::LeftButton, {}, QPoint(5, 5));
    host()->top()->dismiss();
    test::settle();
    QTest::mouseDClick(icon, Qt::LeftButton, {}, QPoint(5, 5));
    // A double click ends, as a hand's does, with the button let go.
    QTest::mouseRelease(icon, Qt::LeftButton, {}, QPoint(5, 5));
    test::settle();
    EXPECT_EQ(host()->count(), 1) << "a double click";
    EXPECT_EQ(beneath->doubleClicks, 0) << "the double click that opened the menu goes no further";
}

TEST_F(KitTest, popupButtonOpensItsMenuAtThePointer)
{
    auto *trigger = put(new AppPopupButton(new QLabel(u"Иванов И.И."_s),
                                           {vw::PopupEntry::control([] { return new QLabel(u"Выйти"_s); })}));
    QTest::mouseClick(trigger, Qt::LeftButton, {}, QPoint(4, 4));
    ASSERT_EQ(host()->count(), 1);
    // The click position is local to the trigger and the card's geometry belongs to the window,
    // hence the mapping. There is room on all sides, so no shift applies.
    EXPECT_EQ(host()->top()->content()->geometry().topLeft(), trigger->mapTo(window.get(), QPoint(4, 4)));
}

TEST_F(KitTest, requiredMarkFollowsTheText)
{
    // An initial value that is given but empty differs from none at all: the first field is
    // unmarked until its text changes, the second is marked from the start.
    auto *empty = put(new vw::AppTextField({.initialValue = QString(), .required = true}));
    EXPECT_FALSE(empty->isMarked()) << "an empty initial value waits for the first change";
    auto *absent = put(new vw::AppTextField({.required = true}));
    EXPECT_TRUE(absent->isMarked());
    absent->lineEdit()->setFocus();
    QTest::keyClick(absent->lineEdit(), Qt::Key_5);
    EXPECT_FALSE(absent->isMarked());
    QTest::keyClick(absent->lineEdit(), Qt::Key_Backspace);
    EXPECT_TRUE(absent->isMarked());
    // Changes made by the program count for the mark as well: filled and emptied again, the field
    // is now marked like any empty required one.
    empty->setText(u"x"_s);
    empty->setText(QString());
    EXPECT_TRUE(empty->isMarked());
}

TEST_F(KitTest, onChangedRunsForTheUsersEditsOnly)
{
    QStringList changes;
    auto *field = put(new vw::AppTextField(
        {.initialValue = u"12"_s, .onChanged = [&](const QString &t) { changes.append(t); }}));
    field->lineEdit()->setFocus();
    field->lineEdit()->setCursorPosition(0);
    QTest::keyClick(field->lineEdit(), Qt::Key_End);   // a caret move
    // Sets a new text without telling the callback, though the text differs from the initial one.
    field->setText(u"17.12.2026"_s);                 // the program sets a text
    QTest::mouseClick(field->lineEdit(), Qt::LeftButton, {}, QPoint(3, 5));
    EXPECT_TRUE(changes.isEmpty());
    // The click above put the caret near the start of the text; End brings it back so that the 3
    // is appended.
    QTest::keyClick(field->lineEdit(), Qt::Key_End);
    QTest::keyClicks(field->lineEdit(), u"3"_s);
    EXPECT_EQ(changes, QStringList{u"17.12.20263"_s});
}

// The first key replaces "4411" with "9". The change callback then sets reading, the predicate
// turns false, and 8 and 7 are appended as usual, which gives "987" and not just "7".
TEST_F(KitTest, replaceFormatterInAFieldKeepsOnlyTheNewScan)
{
    bool reading = false;
    QStringList changes;
    auto *field = put(new vw::AppTextField(
        {.initialValue = u"4411"_s,
         .inputFormatters = {std::make_shared<vw::ReplaceTextInputFormatter>(
             [&](const vw::EditingValue &, const vw::EditingValue &) { return !reading; })},
         .onChanged = [&](const QString &t) {
             changes.append(t);
             reading = true;
         }}));
    field->lineEdit()->setFocus();
    // Moves the caret to the end without selecting. The old number goes away through the
    // formatter, not because it was selected.
    field->lineEdit()->end(false);
    QTest::keyClicks(field->lineEdit(), u"987"_s);
    EXPECT_EQ(field->text(), u"987"_s);
    EXPECT_EQ(changes.first(), u"9"_s);
}

// While the rule holds, an edit keeps only what it typed: a deletion
// without a selection, wherever the caret stands, types nothing.
TEST_F(KitTest, replaceFormatterInAFieldLeavesNothingOfADeletionWithoutASelection)
{
    // The whole text goes, not one character. Backspace at 2 leaves the caret at 1, before where
    // it was; Delete at 0 leaves it at 0. In both cases nothing lies between the old and the new
    // caret, so nothing counts as typed.
    const struct {
        const char *name;
        int caret;
        Qt::Key key;
    } cases[] = {{"backspace inside", 2, Qt::Key_Backspace}, {"delete at the start", 0, Qt::Key_Delete},
                 {"backspace at the end", 4, Qt::Key_Backspace}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList changes;
        auto *field = put(new vw::AppTextField(
            {.initialValue = u"4411"_s,
             .inputFormatters = {std::make_shared<vw::ReplaceTextInputFormatter>(
                 [](const vw::EditingValue &, const vw::EditingValue &) { return true; })},
             .onChanged = [&](const QString &t) { changes.append(t); }}));
        field->lineEdit()->setFocus();
        field->lineEdit()->setCursorPosition(c.caret);
        QTest::keyClick(field->lineEdit(), c.key);
        EXPECT_EQ(field->text(), QString());
        // One key, one report: the callback hears only the final empty text and not the shortened
        // one in between.
        EXPECT_EQ(changes, QStringList{QString()});
        // The callback refers to this round's list, so the field must go before the list does.
        delete field;
    }
}

TEST_F(KitTest, rawKeysFieldTakesItsCharactersOnRelease)
{
    // The pending character is static, so one left by an earlier test would make the formatter
    // refuse edits here.
    vw::RawKeyboardListenerExcludeInputFormatter::resetPendingCharacter();
    QStringList changes;
    auto *field = put(new vw::AppTextField(
        {.inputFormatters = {std::make_shared<vw::RawKeyboardListenerExcludeInputFormatter>()},
         .onChanged = [&](const QString &t) { changes.append(t); }}));
    field->lineEdit()->setFocus();
    // Press and release are sent apart, because the check between them needs the key still held
    // down.
    QTest::keyPress(field->lineEdit(), Qt::Key_7, {}, -1);
    EXPECT_EQ(field->text(), QString()) << "the text input's edit is refused while the key is down";
    QTest::keyRelease(field->lineEdit(), Qt::Key_7, {}, -1);
    EXPECT_EQ(field->text(), u"7"_s);
    EXPECT_EQ(changes, QStringList{u"7"_s});
    vw::RawKeyboardListenerExcludeInputFormatter::resetPendingCharacter();
}

// A scanner's or a keyboard's character taken from the raw keys replaces
// whatever is selected, whole; with a caret it goes in at the caret.
TEST_F(KitTest, rawKeysFieldReplacesTheSelectionWhole)
{
    // All cases start from "4411". With the middle two selected, 4 and 1 remain around the 7:
    // "471". With the first two selected, "11" remains behind it: "711".
    const struct {
        const char *name;
        int start, length;   // the selection; a length of 0 is the caret at start
        QString text;
    } cases[] = {
        {"all selected", 0, 4, u"7"_s},
        {"the middle selected", 1, 2, u"471"_s},
        {"the start selected", 0, 2, u"711"_s},
        {"the caret at the end", 4, 0, u"44117"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        vw::RawKeyboardListenerExcludeInputFormatter::resetPendingCharacter();
        QStringList changes;
        auto *field = put(new vw::AppTextField(
            {.initialValue = u"4411"_s,
             .inputFormatters = {std::make_shared<vw::RawKeyboardListenerExcludeInputFormatter>()},
             .onChanged = [&](const QString &t) { changes.append(t); }}));
        field->lineEdit()->setFocus();
        // Selection and caret need separate calls: the caret case must start with nothing
        // selected.
        if (c.length > 0)
            field->lineEdit()->setSelection(c.start, c.length);
        else
            field->lineEdit()->setCursorPosition(c.start);
        QTest::keyPress(field->lineEdit(), Qt::Key_7, {}, -1);
        QTest::keyRelease(field->lineEdit(), Qt::Key_7, {}, -1);
        EXPECT_EQ(field->text(), c.text);
        // The selection's removal and the insertion reach the callback as one change.
        EXPECT_EQ(changes, QStringList{c.text});
        delete field;
    }
    vw::RawKeyboardListenerExcludeInputFormatter::resetPendingCharacter();
}

TEST_F(KitTest, switcherBarFollowsTheValueAndAClickFlipsIt)
{
    Obs<int> side{0};
    std::vector<int> told;
    auto *sw = put(new vw::AppSwitcher(
        {.value = &side, .labels = {u"Журнал"_s, u"Реестр"_s}, .onChanged = [&](int v) { told.push_back(v); }}));
    // The span gives the bar's start and end as fractions of the track: the first half for 0, the
    // second half for anything else.
    EXPECT_EQ(sw->barSpan(), std::make_pair(0.0, 0.5));
    QTest::mouseClick(sw, Qt::LeftButton);
    EXPECT_EQ(side.value(), 1);
    EXPECT_EQ(sw->barSpan(), std::make_pair(0.5, 1.0));
    side.set(2);
    EXPECT_EQ(sw->barSpan(), std::make_pair(0.5, 1.0)) << "any value but 0 is the second side";
    // From 2 the click leads to 1, not to 0, so the bar stays on the second side.
    QTest::mouseClick(sw, Qt::LeftButton);
    EXPECT_EQ(side.value(), 1);
    // Only the two clicks are reported; the program's own set(2) does not reach the callback.
    EXPECT_EQ(told, (std::vector<int>{1, 1}));
}

// The first label stands left of the arrows, the second right of them: a
// low first label (a full stop) and a wide one of tall letters second; the
// full stop's place holds no tall ink, and ink reaches the far right.
TEST_F(KitTest, switcherPaintsItsFirstLabelLeftAndItsSecondRight)
{
    Obs<int> side{0};
    auto *sw = put(new vw::AppSwitcher({.value = &side, .labels = {u"."_s, u"НННННННН"_s}}));
    sw->resize(sw->sizeHint());
    test::settle();
    const QImage shot = sw->grab().toImage();
    // The card's 4 px margin and 8 px padding lead the first label; the
    // 10 px track lies below the labels.
    const int start = 4 + 8;
    // The first label's right end is computed from the theme's font, so the test does not depend
    // on which font is installed.
    const int firstEnd =
        start + int(std::ceil(QFontMetricsF(vw::theme().theme().titleMedium.font()).horizontalAdvance(u"."_s)));
    // The bounds start inverted, so the first dark pixel sets them. If nothing were drawn, left
    // would stay at the image width and the checks on left and right would fail.
    int left = shot.width(), right = -1, top = shot.height(), bottom = -1;
    // Leaves out the card's margins and the track at the bottom; the moving bar would otherwise
    // count as ink.
    for (int y = 4; y < shot.height() - 4 - 10; ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if (qGray(shot.pixel(x, y)) >= 160)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            // The height is measured only over the first label's place. With the labels swapped, a
            // tall letter would stand there and stretch it past the 4 px allowed for a full stop.
            if (x <= firstEnd) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    EXPECT_GE(left, start - 1);
    EXPECT_LE(left, firstEnd);
    EXPECT_LE(bottom - top, 4) << "only the full stop stands first";
    EXPECT_GE(right, shot.width() - 4 - 8 - 4) << "the wide second label ends at the right";
}

TEST_F(KitTest, versionLabelCopiesTheVersionAlone)
{
    auto *version = put(new vw::AppVersion({.prefix = u"Версия: "_s}));
    EXPECT_EQ(version->text(), u"Версия: 0.10.24+124-b, Norvane, 2024"_s);
    EXPECT_TRUE(version->toolTip().startsWith(u"Версия приложения: 0.10.24+124-b"_s));
    QTest::mouseClick(version, Qt::LeftButton);
    // Only the version goes to the clipboard: neither the prefix nor what follows the first comma
    // in the label.
    EXPECT_EQ(clipboard.text(), u"0.10.24+124-b"_s);
    auto *twoLines = put(new vw::AppVersion({.prefix = {}, .axis = Qt::Vertical}));
    EXPECT_EQ(twoLines->text(), u"0.10.24+124-b\nNorvane, 2024"_s);
}

TEST_F(KitTest, collapsibleContentOpensAndClosesOnItsCaption)
{
    auto *body = new QLabel(u"строки"_s);
    auto *content = put(new vw::AppContent({.title = u"Ящики"_s, .content = body, .expansionShow = false}));
    // Lets the layout settle before the body's height is read as 0.
    test::settle();
    EXPECT_FALSE(content->isOpen());
    EXPECT_EQ(content->body()->height(), 0);
    QTest::mouseClick(content->captionRow(), Qt::LeftButton);
    EXPECT_TRUE(content->isOpen());
    // The content sits in the window without a layout, so nothing enlarges it when the body opens;
    // it has to take its new size by this call.
    content->adjustSize();
    EXPECT_GT(content->body()->height(), 0);
    QTest::mouseClick(content->captionRow(), Qt::LeftButton);
    EXPECT_FALSE(content->isOpen());

    auto *panel = put(new vw::ExpansionWidget({.title = u"Дополнительно"_s, .child = new QLabel(u"x"_s)}));
    EXPECT_FALSE(panel->isOpen());
    // Two presses in a row must cancel out: the panel ends closed, as it began.
    static_cast<vw::AppButton *>(panel->header())->press();
    static_cast<vw::AppButton *>(panel->header())->press();
    EXPECT_FALSE(panel->isOpen());
}

TEST_F(KitTest, aFieldOrDropDownThatAsksForTheFocusTakesItWhenFirstShownOnAPage)
{
    auto *page = new QWidget(window.get());
    auto *column = new QVBoxLayout(page);
    auto *plain = new vw::AppTextField({});
    // The second field in the column, so the focus cannot be there merely because it is the first
    // widget to accept it.
    auto *field = new vw::AppTextField({.autofocus = true});
    column->addWidget(plain);
    column->addWidget(field);
    page->show();
    ASSERT_TRUE(test::waitFor([&] { return field->lineEdit()->hasFocus(); }));

    auto *second = new QWidget(window.get());
    auto *layout = new QVBoxLayout(second);
    auto *dropdown = new vw::AppDropdown({.autofocus = true});
    auto *other = new vw::AppTextField({});
    layout->addWidget(other);
    layout->addWidget(dropdown);
    // Hides the first page before the second is shown, so its field does not hold the focus the
    // drop-down asks for.
    page->hide();
    second->show();
    ASSERT_TRUE(test::waitFor([&] { return dropdown->hasFocus(); }));
    // Moves the focus away and shows the page a second time. The drop-down must not take it again,
    // or a user would lose their place on every return to the page.
    other->lineEdit()->setFocus();
    second->hide();
    second->show();
    test::settle();
    EXPECT_FALSE(dropdown->hasFocus()) << "only when first shown";
}

TEST_F(KitTest, markdownHeadingsWithEmphasisKeepTheirSize)
{
    vw::SafeTextBrowser text;
    text.showMarkdown(u"## ***Изменения***\n\n## Plain\n\n### *+121*\n\nbody"_s);
    // Reads the size of a block's first piece of text. Size belongs to the characters and not to
    // the block, and QFontInfo gives the size really used. The text has four blocks, 0 to 3, with
    // the body last.
    const auto sizeOf = [&](int blockNumber) {
        const QTextBlock block = text.document()->findBlockByNumber(blockNumber);
        return QFontInfo(block.begin().fragment().charFormat().font()).pixelSize();
    };
    const int body = sizeOf(3);
    EXPECT_EQ(sizeOf(0), sizeOf(1)) << "an emphasised heading as large as a plain one";
    EXPECT_GT(sizeOf(0), body);
    EXPECT_GT(sizeOf(2), body);
    const QTextCharFormat emphasised = text.document()->findBlockByNumber(0).begin().fragment().charFormat();
    EXPECT_TRUE(emphasised.fontItalic()) << "the emphasis stays";
    EXPECT_EQ(emphasised.fontWeight(), QFont::Bold);
}

TEST_F(KitTest, cardsShowNothingOneChildOrAColumn)
{
    auto *emptyCard = put(new vw::AppCard({}));
    // The search goes through all levels, so an empty card holds no inner container either.
    EXPECT_TRUE(emptyCard->findChildren<QWidget *>().isEmpty());
    auto *only = new QLabel(u"один"_s);
    auto *single = put(new vw::AppCard({.children = {only}}));
    EXPECT_EQ(only->parentWidget(), single) << "one child stands without a column around it";
    auto *warning = put(new vw::AppCard({.children = {new QLabel(u"!"_s)}, .warning = true}));
    EXPECT_TRUE(warning->isWarning());
    // One row for each pair of caption and widget, hence the count of 2 below.
    auto *table = put(new vw::AppContentTable({{u"Порт"_s, new QLabel(u"COM3"_s)}, {u"Скорость"_s, new QLabel(u"9600"_s)}}, true));
    EXPECT_EQ(table->rowCount(), 2);
}

// The widget drawn on white, as the screens step draws it.
QImage renderedOnWhite(QWidget *w)
{
    QImage image(w->size(), QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it must be filled before drawing; white is also what
    // inkBox compares against.
    image.fill(Qt::white);
    w->render(&image);
    return image;
}

// The box of the pixels inside `within` that stand out from white.
QRect inkBox(const QImage &image, QRect within)
{
    // Clipped to the image because pixel() is only valid inside it. A label rectangle may reach
    // over the edge.
    within &= image.rect();
    QRect box;
    for (int y = within.top(); y <= within.bottom(); ++y) {
        for (int x = within.left(); x <= within.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            // Counts a pixel that is clearly darker than white or clearly coloured. Pure yellow
            // has a grey value of 215, only 40 below white, but its red and blue differ by 255, so
            // it counts. Without any such pixel the box stays null, with a width of 0.
            if (255 - qGray(p) > 60 || qAbs(qRed(p) - qBlue(p)) > 60)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

TEST_F(KitTest, aFieldsLabelStandsInsideWhileEmptyAndAboveOnceFocusedOrFilled_besideItsHint)
{
    const QString hint = u"https://server.example"_s;
    auto *field = put(new vw::AppTextField({.decoration = vw::InputDecoration{u"Домен:"_s, hint}}));
    // Exists only to take the focus away from the field later; it is moved down so that the two do
    // not overlap.
    auto *other = put(new vw::AppTextField({}));
    field->resize(300, field->sizeHint().height());
    other->move(10, 200);
    test::settle();
    // Read once, while the label rests. The later checks against it also need the input line to
    // keep its place when the label rises.
    const QRect edit = field->lineEdit()->geometry();
    const int textSize = field->lineEdit()->font().pixelSize();

    // Empty, without focus: the label on the text's line, the hint hidden under it.
    EXPECT_FALSE(field->isLabelFloating());
    EXPECT_TRUE(edit.contains(field->labelRect().center())) << "inside the field";
    EXPECT_EQ(field->labelFont().pixelSize(), textSize);
    EXPECT_TRUE(field->lineEdit()->placeholderText().isEmpty()) << "no hint over the label";
    // Kept for comparison: the raised label must be drawn lower in height than this, which shows
    // that the smaller font reaches the pixels and not just labelFont().
    const QRect restingInk = inkBox(renderedOnWhite(field), field->labelRect());
    EXPECT_GT(restingInk.width(), 20) << "the label is drawn";

    // Focused: above the line, smaller, and the hint inside.
    field->lineEdit()->setFocus();
    test::settle();
    ASSERT_TRUE(field->lineEdit()->hasFocus());
    EXPECT_TRUE(field->isLabelFloating());
    EXPECT_LE(field->labelRect().bottom(), edit.top()) << "above the text";
    EXPECT_GE(field->labelRect().top(), 0) << "not cut at the field's top";
    EXPECT_LT(field->labelFont().pixelSize(), textSize);
    EXPECT_EQ(field->lineEdit()->placeholderText(), hint);
    const QRect floatingInk = inkBox(renderedOnWhite(field), field->labelRect());
    EXPECT_GT(floatingInk.width(), 10);
    EXPECT_LT(floatingInk.height(), restingInk.height());

    // With text it stays above when the focus goes, and comes down when the text goes.
    QTest::keyClicks(field->lineEdit(), u"h"_s);
    // Takes the focus away so that the text alone holds the label up.
    other->lineEdit()->setFocus();
    test::settle();
    EXPECT_TRUE(field->isLabelFloating());
    EXPECT_LE(field->labelRect().bottom(), edit.top()) << "over its text, not on it";
    // Neither text nor focus is left now, the one state in which the label rests inside the field.
    field->setText(QString());
    test::settle();
    EXPECT_FALSE(field->isLabelFloating());
    field->setText(u"https://a.example"_s);
    EXPECT_TRUE(field->isLabelFloating()) << "a text the program sets lifts it too";

    // A new language's label; a field without one keeps its hint as before.
    field->setLabelText(u"Domain:"_s);
    EXPECT_EQ(field->labelText(), u"Domain:"_s);
    // Without a label nothing can collide with the hint, so it shows even while the field is empty
    // and unfocused.
    auto *hinted = put(new vw::AppTextField({.decoration = vw::InputDecoration{{}, u"0.0"_s}}));
    EXPECT_EQ(hinted->lineEdit()->placeholderText(), u"0.0"_s);
    EXPECT_TRUE(hinted->labelRect().isEmpty());
    EXPECT_FALSE(hinted->isLabelFloating());
}

TEST_F(KitTest, anOpenCollapsibleContentsBodyStandsAtItsPaddingUnderTheCaption)
{
    auto *body = new QLabel(u"строки"_s);
    auto *content = put(new vw::AppContent(
        {.title = u"Ящики"_s, .content = body, .expansionShow = true, .spacing = QMargins(12, 8, 12, 8)}));
    content->resize(300, 120);
    test::settle();
    // Both positions are mapped into the content's coordinates, since caption and body may sit in
    // different inner widgets.
    const QPoint caption = content->captionRow()->mapTo(content, QPoint(0, 0));
    const QPoint text = body->mapTo(content, QPoint(0, 0));
    EXPECT_EQ(caption.x(), 12);
    EXPECT_EQ(text.x(), 12) << "level with the caption";
    // Bounds the gap between the caption's bottom and the body's top by 8 px, so spare height in
    // the 120 px box must not push the body down.
    EXPECT_LE(text.y() - (caption.y() + content->captionRow()->height()), 8) << "right under the caption";
}

TEST_F(KitTest, collapsibleChevronIsALargeIconCutToHalfItsHeight)
{
    auto *content = put(new vw::AppContent({.title = u"Ящики"_s, .content = new QLabel(u"строки"_s), .expansionShow = true}));
    test::settle();
    auto *chevron = content->findChild<QWidget *>(u"vw.chevron"_s);
    ASSERT_TRUE(chevron);
    // As wide as the icon but half as tall: 42 by 21. The glyph has to fit the cut box, which the
    // ink checks below confirm.
    EXPECT_EQ(chevron->size(), QSize(42, 21));
    QImage image(chevron->size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    chevron->render(&image);
    const QRect ink = inkBox(image, image.rect());
    EXPECT_GE(ink.width(), 18) << "drawn at the large size";
    EXPECT_GT(ink.top(), 0) << "the whole glyph shows";
    // The last row of the 21 px image is 20. With row 0 and row 20 both free of ink, the glyph is
    // cut neither above nor below.
    EXPECT_LT(ink.bottom(), 20);
}

TEST(KitIcons, theCheckCirclesTickIsCutOutOfItsDisc)
{
    // Drawn at 48 px, the size the sampled coordinates belong to. Alpha is checked and not colour:
    // the tick must be a hole through which any background shows, not a white stroke on the disc.
    const QImage icon = vw::iconPixmap(vw::Icon::CheckCircle, QColor(0xF4, 0x43, 0x36), 48).toImage();
    EXPECT_EQ(qAlpha(icon.pixel(24, 8)), 255) << "the disc";
    EXPECT_EQ(qAlpha(icon.pixel(17, 26)), 0) << "the short stroke of the tick";
    EXPECT_EQ(qAlpha(icon.pixel(28, 23)), 0) << "the long stroke of the tick";
}

} // namespace
} // namespace vm
