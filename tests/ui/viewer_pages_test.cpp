// The two pickers under their routes, and a viewer's information dialog, as
// a user reaches them in the window.

#include "indicator/coro_outcome.h"
#include "ui/app_frame.h"
#include "ui/page/browser/section_table.h"
#include "ui/page/browser_core/browser_sections.h"
#include "ui/page/pages.h"
#include "ui/page/viewers/viewer_views.h"
#include "ui/router/page_stack_view.h"
#include "ui_test_support.h"
#include "utils/services.h"
#include "vorn_widgets/core/icons.h"
#include "vorn_widgets/core/overlay.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_table/app_table.h"
#include "vorn_widgets/widgets/dialogs/app_dialog.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

namespace vm {
namespace {

using namespace Qt::StringLiterals;

class ViewerPages : public test::UiTest {};

template <typename T>
T *named(QWidget *root, const QString &name)
{
    // findChild() searches the whole subtree and finds hidden widgets too, so a hit shows that the
    // widget exists, not that it can be seen. Null comes back when no child has both the name and
    // the type.
    return root->findChild<T *>(name);
}

TEST_F(ViewerPages, pickerRoutesCloseWithTypedResults)
{
    QTemporaryDir folder;
    Services services;
    PageRegistry pages;
    registerAppPages(pages);
    // The window state file lies in a temporary folder that is removed with the test. The folder,
    // the services and the registry are declared before `app`, so they outlive it.
    App app(services, pages, timers, QDir(folder.path()).filePath(u"window_state.txt"_s));
    app.showWindow();
    test::settle();

    // Accepting with nothing selected gives an empty list, never none.
    auto accepted = test::start(app.navigator().push(
        u"/box_list"_s, RouteArgs({{u"excludeNumbers"_s, QVariant::fromValue(QList<qint64>{4, 5})}})));
    test::settle();
    ASSERT_EQ(app.navigator().currentName(), u"/box_list"_s);
    QWidget *page = app.window().pages().currentView();
    ASSERT_NE(named<QLabel>(page, u"vm.boxListExcluded"_s), nullptr);
    EXPECT_EQ(named<QLabel>(page, u"vm.boxListExcluded"_s)->text(), u"(Исключено 2 ящика.)"_s);
    EXPECT_EQ(named<QLabel>(page, u"vm.pageTitle"_s)->text(), u"Ящики"_s);
    auto *accept = named<vw::AppButton>(page, u"vm.boxListAccept"_s);
    ASSERT_NE(accept, nullptr);
    ASSERT_TRUE(accept->isVisible() && accept->isEnabled()) << accept->isVisible() << accept->isEnabled();
    accept->click();
    // The click alone does not finish the push: its coroutine resumes from the event loop, so the
    // outcome is awaited before its value is read.
    ASSERT_TRUE(test::waitFor([&] { return accepted->done; }));
    ASSERT_TRUE(accepted->value);
    // The type is compared before the content because value<QList<qint64>>() gives an empty list
    // for a variant it cannot convert; isEmpty() alone would also pass for an invalid result.
    ASSERT_EQ(accepted->value->metaType(), QMetaType::fromType<QList<qint64>>());
    EXPECT_TRUE(accepted->value->value<QList<qint64>>().isEmpty());

    // Cancel, and the frame's close button, give none.
    for (const QString &button : {u"vm.boxListCancel"_s, u"vm.pageClose"_s}) {
        auto closed = test::start(app.navigator().push(u"/box_list"_s));
        test::settle();
        QWidget *again = app.window().pages().currentView();
        auto *b = named<QAbstractButton>(again, button);
        ASSERT_NE(b, nullptr) << button.toStdString();
        b->click();
        ASSERT_TRUE(test::waitFor([&] { return closed->done; }));
        // There are two layers here: the outer value says that the push returned, and the QVariant
        // inside it is invalid when the page was closed without a choice.
        ASSERT_TRUE(closed->value);
        EXPECT_FALSE(closed->value->isValid()) << button.toStdString();
    }

    auto stock = test::start(app.navigator().push(u"/stock_balance"_s));
    test::settle();
    ASSERT_EQ(app.navigator().currentName(), u"/stock_balance"_s);
    QWidget *stockPage = app.window().pages().currentView();
    EXPECT_EQ(named<QLabel>(stockPage, u"vm.pageTitle"_s)->text(), u"Складские остатки"_s);
    named<QAbstractButton>(stockPage, u"vm.pageClose"_s)->click();
    ASSERT_TRUE(test::waitFor([&] { return stock->done; }));
    ASSERT_TRUE(stock->value);
    EXPECT_FALSE(stock->value->isValid());
}

TEST_F(ViewerPages, tappedLotOpensItsDialog)
{
    OwnedViewerLists lists;
    // The lot names material 10, but no material is put into the lists, which is what brings up
    // the "not found" text checked below.
    lists.harvLotList.assign({HarvLotModel{.id = 1234, .materialId = 10, .navCode = u"NAV-1"_s, .number = 17}});
    Services services;
    auto *view = new SortedViewerView(std::make_unique<HarvLotViewerController>(lists.view()), services, window.get());
    view->resize(900, 500);
    view->show();
    test::settle();
    vw::AppTableController &table = view->controller().table();
    ASSERT_EQ(table.rows().size(), 1u);
    // The row's tap handler is called directly, so the test does not depend on where the row is
    // drawn. The row count is asserted first because rows()[0] needs a row.
    table.rows()[0].onRowTap();
    test::settle();
    auto *dialog = window->findChild<vw::AppDialog *>(u"vm.infoDialog"_s);
    ASSERT_NE(dialog, nullptr);
    QStringList texts;
    for (QLabel *label : dialog->findChildren<QLabel *>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains(u"Лот"_s));
    EXPECT_TRUE(texts.contains(u"1234"_s));
    EXPECT_EQ(texts.count(u"1234"_s), 1) << "every plain value once";
    EXPECT_TRUE(texts.contains(u"Не найдено!"_s)) << "the lot's material is unknown";
    for (QLabel *label : dialog->findChildren<QLabel *>()) {
        if (label->text() == u"Не найдено!"_s) {
            EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::red));
        }
    }
    named<vw::AppButton>(dialog, u"vm.infoClose"_s)->click();
    test::settle();
    // findChild() would still find a dialog that was merely hidden, so null here means the object
    // is gone. The settle() before it delivers a pending deferred deletion.
    EXPECT_EQ(window->findChild<vw::AppDialog *>(u"vm.infoDialog"_s), nullptr);
    // The view's parent is the fixture's window, which lives until TearDown(), while `lists` and
    // `services` end with this function. Deleting the view here keeps it from outliving the data
    // it was given.
    delete view;
}

} // namespace
} // namespace vm

namespace vm {
namespace {

TEST_F(ViewerPages, stockPositionsShowTheirMarkersAndPickButtons)
{
    OwnedViewerLists lists;
    // Three remainders make two rows: those without a cell are the positions of stores 1 and 2,
    // and the 80 in cell 5 belongs to store 1. Store 1 is therefore the position with cells, the
    // one expected to carry visible markers.
    lists.stockRemainderList.assign({{.storeId = 1, .cellId = std::nullopt, .materialId = 1, .value = 120},
                                     {.storeId = 1, .cellId = 5, .materialId = 1, .value = 80},
                                     {.storeId = 2, .cellId = std::nullopt, .materialId = 1, .value = 3}});
    ViewerLinks links;
    links.lists = lists.view();
    Services services;
    std::vector<StockRemainderModel> picked;
    StockBalanceController c({.links = links, .onItemSelected = [&picked](const StockRemainderModel &r) { picked.push_back(r); }});
    auto *view = new StockBalanceView(c, services, {}, window.get());
    view->resize(900, 500);
    view->show();
    test::settle();
    std::vector<QLabel *> markers;
    std::vector<vw::AppButton *> picks;
    // Hidden widgets are among the children as well, so visibility is tested before anything is
    // counted. The casts go by object name: a widget with one of these names must have the
    // matching type.
    for (QWidget *w : view->findChildren<QWidget *>()) {
        if (w->objectName() == u"vm.stockMarker"_s && w->isVisible())
            markers.push_back(static_cast<QLabel *>(w));
        if (w->objectName() == u"vm.stockPick"_s && w->isVisible())
            picks.push_back(static_cast<vw::AppButton *>(w));
    }
    EXPECT_EQ(markers.size(), 4u) << "both ends of both rows";
    // Green at both ends of the position with cells, invisible on the other.
    const auto painted = [](QLabel *label) {
        // One pixel with any opacity is enough to count as painted; a marker that is present but
        // fully transparent gives false.
        const QImage image = label->pixmap().toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 0)
                    return true;
        return false;
    };
    // Children come in object order, not screen order, so the markers are sorted by height within
    // the view. The first two then belong to the upper row and the last two to the lower one, and
    // the order inside a pair does not matter because both ends must agree.
    std::sort(markers.begin(), markers.end(), [view](QLabel *a, QLabel *b) {
        return a->mapTo(view, QPoint()).y() < b->mapTo(view, QPoint()).y();
    });
    ASSERT_EQ(markers.size(), 4u);
    EXPECT_FALSE(painted(markers[0]));
    EXPECT_FALSE(painted(markers[1]));
    EXPECT_TRUE(painted(markers[2]));
    EXPECT_TRUE(painted(markers[3]));
    ASSERT_EQ(picks.size(), 2u);
    // The buttons are not sorted, so this may be either row's; the check is that one click reports
    // one item.
    picks.back()->click();
    ASSERT_EQ(picked.size(), 1u);
    // The view goes first, while the controller, the services and the lists it was built from
    // still exist.
    delete view;
}

} // namespace
} // namespace vm

namespace vm {
namespace {

// No fixture is needed: the section table is looked up without a window, and `makeView` is checked
// for being set but is not called.
TEST(ViewerSections, theSixViewersAreSectionsOfTheBrowser)
{
    for (const Pages page : {Pages::oldCollections, Pages::collectionsHarvPlan, Pages::collectionsHarvLot,
                             Pages::collectionsMaterialSort, Pages::collsStockBalance, Pages::boxList}) {
        const SectionBinding *binding = appSections().find(page, SectionForm::list);
        ASSERT_NE(binding, nullptr) << pagesText(page).toStdString();
        EXPECT_TRUE(bool(binding->makeView));
    }
}

} // namespace
} // namespace vm
