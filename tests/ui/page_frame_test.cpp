/*
 * Exercises the status buttons, the modal page frame and the lock cover, first as plain function
 * calls and then as live widgets. The plain tests feed statuses and tooltip rows to the
 * status_panel functions and compare ids, text and callback order. The widget tests share a window
 * from their fixture, drive the frames with clicks and hand-made Qt events, and read the outcome
 * from counters and lists that the callbacks write to. The status is held in an observable that
 * the test owns: a button reports the wanted move, the callback changes the value, and the panel
 * then follows it.
 */
#include "domain/store/settings/settings_store.h"
#include "memory_settings_repository.h"
#include "ui/widget/app_docs_status_panel.h"
#include "ui/widget/modal_wrapper.h"
#include "ui_test_support.h"
#include "utils/services.h"
#include "vorn_widgets/widgets/app_button.h"

#include <gtest/gtest.h>

#include <QHelpEvent>
#include <QLabel>
#include <QToolTip>
#include <QTest>

namespace vm {
namespace {

using namespace Qt::StringLiterals;

// Reduces the operations to their ids, so one comparison checks both which buttons appear and in
// what order, and a failure prints plain numbers.
QList<int> ids(const QList<DocStatusOperations> &ops)
{
    QList<int> out;
    for (const auto &op : ops)
        out.append(op.id());
    return out;
}

TEST(StatusPanel, buttonsForAStatusSet)
{
    const QList<DocStatuses> vsd = {DocStatuses::draft, DocStatuses::inWork, DocStatuses::closed, DocStatuses::receivingVSD};
    const QList<DocStatuses> lab = {DocStatuses::draft, DocStatuses::inWork, DocStatuses::laboratory, DocStatuses::closed};
    const QList<DocStatuses> plain = {DocStatuses::draft, DocStatuses::inWork, DocStatuses::closed};
    struct Case {
        const char *name;
        DocStatuses status;
        QList<DocStatuses> list;
        bool locked;
        bool closable;
        QList<int> expected;
    };
    // The same status gives different buttons under different lists: in work yields 1, 6, 8 with
    // the certificate list but 1, 2 with the laboratory one. A lock removes every button, and
    // closable gives back only 6; closable by itself adds nothing to a new document.
    const std::vector<Case> cases = {
        {"certificate kind, in work", DocStatuses::inWork, vsd, false, false, {1, 6, 8}},
        {"certificate kind, getting it", DocStatuses::receivingVSD, vsd, false, false, {9}},
        {"certificate kind, closed", DocStatuses::closed, vsd, false, false, {}},
        {"laboratory kind, in work", DocStatuses::inWork, lab, false, false, {1, 2}},
        {"laboratory kind, laboratory", DocStatuses::laboratory, lab, false, false, {3, 4}},
        {"laboratory kind, closed", DocStatuses::closed, lab, false, false, {5}},
        {"locked", DocStatuses::inWork, plain, true, false, {}},
        {"locked, closable", DocStatuses::inWork, plain, true, true, {6}},
        {"closable, new", DocStatuses::draft, plain, false, true, {}},
        {"no statuses", DocStatuses::inWork, {}, false, false, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ids(status_panel::buttons(c.status, c.list, c.locked, c.closable)), c.expected) << c.name;
}

TEST(StatusPanel, tooltipRowsUpToTheTargetAndTheTapOrder)
{
    // The number that ends a row is the lowest target status that shows it. Draft is 0, in work 1
    // and closed 3, so a move to draft shows neither row, a move to work shows the first, and
    // closing shows both, joined by a line break.
    const StatusTooltips rows = {{{{u"Водитель"_s, 0}, {u" НЕ ЗАПОЛНЕН!"_s, 1}}, 1}, {{{u"Вес"_s, 0}, {u" ОК"_s, 2}}, 3}};
    EXPECT_TRUE(status_panel::tooltipHtml(rows, DocStatuses::draft, Qt::green, Qt::red).isEmpty());
    const QString toWork = status_panel::tooltipHtml(rows, DocStatuses::inWork, Qt::green, Qt::red);
    EXPECT_TRUE(toWork.contains(u"Водитель"_s));
    EXPECT_FALSE(toWork.contains(u"Вес"_s));
    const QString toClosed = status_panel::tooltipHtml(rows, DocStatuses::closed, Qt::green, Qt::red);
    EXPECT_TRUE(toClosed.contains(u"Водитель"_s) && toClosed.contains(u"Вес"_s) && toClosed.contains(u"<br/>"_s));

    Obs<DocStatuses> status{DocStatuses::inWork};
    QStringList order;
    // The subscriber and the tap callback write to one list, so the list proves who acted first.
    // Subscribing itself adds no entry, as the expected list begins with the callback's.
    auto sub = status.subscribe([&](const DocStatuses &s) { order.append(u"set "_s + QString::number(s.value())); });
    // The panel only tells the page; the page moves the status once stored.
    status_panel::tap(status, DocStatusOperations::workToClosed, [&](DocStatuses from, DocStatuses to) {
        order.append(u"told %1→%2"_s.arg(from.value()).arg(to.value()));
    });
    EXPECT_EQ(status.value(), DocStatuses::inWork);
    status.set(DocStatuses::closed);
    // This operation starts from in work, but the status is closed by now, so the tap must not
    // reach the callback; otherwise "again" would end the list.
    status_panel::tap(status, DocStatusOperations::workToClosed, [&](DocStatuses, DocStatuses) { order.append(u"again"_s); });
    EXPECT_EQ(order, (QStringList{u"told 1→3"_s, u"set 3"_s}));
}

class FrameWidgetsTest : public test::UiTest {};

TEST_F(FrameWidgetsTest, theOpenCountFollowsTheFramesAndTheCloseButtonClosesOnce)
{
    // The count is static and shared by all frames in the process, so the test compares against
    // its starting value and not against zero.
    const int before = ModalWrapper::openCount();
    int closed = 0;
    QStringList order;
    // Neither callback destroys the frame, so it outlives its own close click and the test deletes
    // it below.
    auto *first = new ModalWrapper({.title = u"Настройки"_s,
                                    .onClose = [&] { order.append(u"clean-up"_s); },
                                    .closeRoute = [&] {
                                        order.append(u"pop"_s);
                                        ++closed;
                                    }},
                                   window.get());
    EXPECT_EQ(ModalWrapper::openCount(), before + 1);
    {
        // A frame on the stack: leaving the block runs its destructor, which must lower the count
        // again.
        ModalWrapper second({.title = u"Лог"_s});
        EXPECT_EQ(ModalWrapper::openCount(), before + 2);
    }
    EXPECT_EQ(ModalWrapper::openCount(), before + 1);
    first->show();
    // The close button is found by its object name, so renaming it in the frame breaks this
    // lookup.
    QTest::mouseClick(first->findChild<QWidget *>(u"vm.pageClose"_s), Qt::LeftButton);
    // Comparing the whole list checks that the clean-up runs before the route is popped, and that
    // one click runs each of them once.
    EXPECT_EQ(order, (QStringList{u"clean-up"_s, u"pop"_s}));
    delete first;
    EXPECT_EQ(ModalWrapper::openCount(), before);
}

TEST_F(FrameWidgetsTest, theMouseBackButtonAloneClosesThePageWhenTheSettingAllowsIt)
{
    // The test keeps its own handle on the repository, so it can change the stored settings
    // between the cases below.
    auto repo = std::make_shared<test::MemorySettingsRepository>();
    auto settings = std::make_shared<SettingsStore>(SettingsStoreLinks{.repository = repo});
    Services services;
    services.put<SettingsStore>(settings);
    int closed = 0;
    auto *body = new QLabel(u"Содержимое"_s);
    auto *frame = new ModalWrapper({.title = u"Настройки"_s, .child = body, .closeRoute = [&] { ++closed; },
                                    .services = &services},
                                   window.get());
    frame->resize(600, 300);
    frame->show();
    // The events go to the label inside the frame and not to the frame, so the frame has to notice
    // a press that lands on its content. The held argument is the full set of buttons down, while
    // the button that changed is the back button in each case.
    const auto press = [&](Qt::MouseButtons held) {
        QMouseEvent event(QEvent::MouseButtonPress, QPointF(10, 10), body->mapToGlobal(QPointF(10, 10)),
                          Qt::BackButton, held, Qt::NoModifier);
        // sendEvent delivers before it returns, so the close counter can be read right after the
        // press.
        QApplication::sendEvent(body, &event);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(10, 10), body->mapToGlobal(QPointF(10, 10)),
                            Qt::BackButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(body, &release);
    };
    struct Case {
        const char *name;
        bool enabled;
        Qt::MouseButtons held;
        int closes;
    };
    for (const Case &c : {Case{"setting off", false, Qt::BackButton, 0},
                          Case{"back and left held together", true, Qt::BackButton | Qt::LeftButton, 0},
                          Case{"back alone over a control of the page", true, Qt::BackButton, 1}}) {
        DocsSettingsModel docs = repo->m_docs;
        docs.mouseBackButtonEnabled = c.enabled;
        repo->m_docs = docs;
        // The store takes the changed setting from the repository on a reload. Waiting for the
        // coroutine makes sure that the press below meets this case's setting and not the previous
        // one's.
        QCoro::waitFor(settings->realoadSettings({.all = true}));
        closed = 0;
        press(c.held);
        EXPECT_EQ(closed, c.closes) << c.name;
    }
}

TEST_F(FrameWidgetsTest, theStatusPanelShowsOnlyForAKindWithStatusesAndMovesTheStatus)
{
    Obs<DocStatuses> status{DocStatuses::inWork};
    // An empty list stands for a kind of document without statuses, for which the frame builds no
    // panel at all.
    Obs<QList<DocStatuses>> none{{}};
    Obs<QList<DocStatuses>> statuses{{DocStatuses::draft, DocStatuses::inWork, DocStatuses::closed}};
    Obs<QList<DocStatuses>> blocked{{DocStatuses::closed}};
    ModalWrapper without({.title = u"Тара"_s, .status = &status, .statusList = &none});
    EXPECT_EQ(without.statusPanel(), nullptr);
    std::vector<std::pair<int, int>> told;
    auto *frame = new ModalWrapper({.title = u"Отгрузка"_s,
                                    .status = &status,
                                    .statusList = &statuses,
                                    .blockedStatuses = &blocked,
                                    .onStatusChanged = [&](DocStatuses a, DocStatuses b) {
                                        // The callback runs while the status still has its old
                                        // value; the change comes only from the set call here.
                                        told.emplace_back(a.value(), b.value());
                                        EXPECT_EQ(status.value(), a) << "the page moves the status itself";
                                        status.set(b);
                                    }},
                                   window.get());
    frame->resize(900, 400);
    frame->show();
    ASSERT_NE(frame->statusPanel(), nullptr);
    const auto buttons = frame->statusPanel()->buttonWidgets();
    // In work offers two moves, back to new and closing. Each entry pairs an operation id with its
    // button, and 6 is closing, which stays visible though blocked.
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[1].first, 6);
    EXPECT_FALSE(buttons[1].second->isEnabled()) << "closing is blocked";
    EXPECT_TRUE(buttons[1].second->toolTip().isEmpty()) << "no rows were given";
    QTest::mouseClick(buttons[0].second, Qt::LeftButton);   // back to new
    EXPECT_EQ(status.value(), DocStatuses::draft);
    EXPECT_EQ(told, (std::vector<std::pair<int, int>>{{1, 0}}));
    // The panel and its buttons are fetched again after settling, because the list taken above
    // belongs to the old status. A new document has a single move.
    test::settle();
    ASSERT_NE(frame->statusPanel(), nullptr);
    EXPECT_EQ(frame->statusPanel()->buttonWidgets().size(), 1u) << "the panel follows the new status";
}

TEST_F(FrameWidgetsTest, aBlockedButtonStillShowsWhatTheValidationFound)
{
    Obs<DocStatuses> status{DocStatuses::inWork};
    Obs<QList<DocStatuses>> blocked{{DocStatuses::closed}};
    // The row's target is 3, the closed status, so it belongs to the closing button.
    Obs<StatusTooltips> rows{{{{{u"Водитель"_s, 0}, {u" НЕ ЗАПОЛНЕН!"_s, 1}}, 3}}};
    auto *panel = new AppDocsStatusPanel({.blockedStatuses = &blocked,
                                          .status = &status,
                                          .statusList = {DocStatuses::draft, DocStatuses::inWork, DocStatuses::closed},
                                          .statusButtonTooltipStrings = &rows},
                                         window.get());
    panel->show();
    test::settle();
    // Closing comes last in the panel's order, so the last button is the blocked one.
    QWidget *close = panel->buttonWidgets().back().second;
    ASSERT_FALSE(close->isEnabled());
    // Sending the help event by hand needs no hovering and no delay, and shows that a disabled
    // button still answers it.
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), close->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(close, &help);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_TRUE(QToolTip::text().contains(u"НЕ ЗАПОЛНЕН!"_s));
    rows.set({});
    test::settle();
    EXPECT_TRUE(panel->buttonWidgets().back().second->toolTip().isEmpty()) << "the tooltips follow their rows";
    // The tooltip is shared by the whole application and would otherwise stay up for the next
    // test.
    QToolTip::hideText();
}

// The pointer's click goes where the window sends it, to the topmost widget
// at that point: over a blocked section that is the cover, never the button
// under it.
TEST_F(FrameWidgetsTest, aLockedSectionIsCoveredAndTakesNoInput)
{
    int presses = 0;
    auto *button = new vw::AppButton({.onPressed = [&] { ++presses; }, .text = u"ОТГРУЗКА"_s});
    auto *wrapper = new LockWrapper(true, button, window.get());
    wrapper->resize(400, 200);
    wrapper->show();
    // The clicks below go through the native window, so it must be on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    test::settle();
    EXPECT_TRUE(wrapper->cover()->isVisible());
    EXPECT_EQ(wrapper->cover()->window(), window.get()) << "the cover lies in the page's window";
    // The point is worked out once in window coordinates, so both clicks hit the same spot and
    // only the lock differs between them.
    const QPoint onButton = button->mapTo(window.get(), button->rect().center());
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, onButton);
    EXPECT_EQ(presses, 0);
    wrapper->setLocked(false);
    test::settle();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, onButton);
    EXPECT_EQ(presses, 1) << "uncovered, the same click reaches the button";
}

} // namespace
} // namespace vm
