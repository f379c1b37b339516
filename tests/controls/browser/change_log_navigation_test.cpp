// The change log's way to a document: «Перейти к документу» opens the
// document's page with the lock it opens under.

#include "browser_test_support.h"

#include "ui/page/logging/doc_change_log/doc_change_log_page.h"
#include "ui/page/logging/doc_change_log/doc_change_log_page_controller.h"
#include "vorn_widgets/widgets/app_table/app_table.h"
#include "vorn_widgets/widgets/app_table/table_body.h"

#include <QScrollBar>
#include <QTest>

namespace vm::test {
namespace {

using namespace Qt::StringLiterals;

// The change log page over every entry stored, shown.
class ChangeLogNavigationTest : public BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        raw();   // the schema
        sys = std::make_shared<WpSysStore>(unowned<WpCollectionsRepository>(*repo), ks, nullptr, unowned<const Clock>(clock));
        services.put<WpSysStore>(sys);
    }
    void TearDown() override
    {
        view.reset();
        page.reset();
        settle();
        BrowserTest::TearDown();
    }
    void show()
    {
        page = std::make_unique<DocChangeLogPageController>(services, *navigator, RouteArgs());
        view = std::make_unique<DocChangeLogPage>(*page, services, [] {});
        view->resize(1200, 800);
        view->show();
        settle();
    }
    vw::TableBody *body() const
    {
        auto *table = dynamic_cast<vw::AppTable *>(view->findChild<QWidget *>(u"vm.docChangeLogTable"_s));
        return table ? table->body() : nullptr;
    }
    // Clicks the row's line, as a weigher opens or closes an entry.
    void clickRow(std::size_t position)
    {
        vw::TableBody *b = body();
        QTest::mouseClick(b->viewport(), Qt::LeftButton, {}, QPoint(60, b->rowRect(position).top() + 10));
        settle();
    }

    std::shared_ptr<WpSysStore> sys;
    std::unique_ptr<DocChangeLogPageController> page;
    std::unique_ptr<DocChangeLogPage> view;
};

// «Перейти к документу» of a movement's and of a production receipt's entry
// opens the document with its own lock date; one without takes the site's
// only when it is dated on or before the site's lock day, so that a document
// dated after that day never opens locked.
TEST_F(ChangeLogNavigationTest, goToDoc_ofAMovementOrAReceipt_keepsItsOwnLockDate_andTakesTheSitesOnlyUpToTheLockDay)
{
    const DateTime siteLock = DateTime::fromParts(2024, 5, 9, 10);
    const DateTime ownLock = DateTime::fromParts(2024, 4, 1, 8, 15);
    ZskModel site{.id = 3, .name = u"ЗСК Юг"_s};
    site.inmoveLockDate = siteLock;
    site.prodIncomeLockDate = siteLock;
    store->currentZsk.set(site);
    pages.add(route::docsConcreteInmove, PageBinding{});
    pages.add(route::docsConcreteProdIncome, PageBinding{});
    struct Case {
        const char *name;
        std::optional<DateTime> lockDate;   // the document's own
        DateTime docDate;
        std::optional<DateTime> opened;     // the lock date it opens with
    };
    const Case cases[] = {
        {"its own, dated after the lock day", ownLock, DateTime::fromParts(2024, 5, 20), ownLock},
        {"its own, dated before the lock day", ownLock, DateTime::fromParts(2024, 5, 2), ownLock},
        {"none, dated the lock day's evening", std::nullopt, DateTime::fromParts(2024, 5, 9, 23, 59, 59), siteLock},
        {"none, dated the day after", std::nullopt, DateTime::fromParts(2024, 5, 10, 0, 0, 1), std::nullopt},
    };
    struct Opened {
        int kind;
        const Case *c;
    };
    std::map<qint64, Opened> byEntry;   // by the entry's local document id and kind
    for (const Case &c : cases) {
        InmoveModel movement;
        movement.status = DocStatuses::closed;
        movement.docDate = c.docDate;
        movement.lockDate = c.lockDate;
        const qint64 movementId = repo->addDocInmove(movement);
        ProdIncomeModel receipt;
        receipt.status = DocStatuses::closed;
        receipt.docDate = c.docDate;
        receipt.lockDate = c.lockDate;
        const qint64 receiptId = repo->addDocProdIncome(receipt);
        // Each stored document wrote its entry.
        byEntry[movementId * 10 + 4] = {4, &c};
        byEntry[receiptId * 10 + 3] = {3, &c};
    }
    show();
    ASSERT_TRUE(body());
    ASSERT_EQ(page->entries().size(), 2 * std::size(cases));
    for (std::size_t position = 0; position < page->entries().size(); ++position) {
        const DocChangeModel shown = page->entries()[position];
        const Opened &o = byEntry.at(shown.docId * 10 + shown.docType.value());
        SCOPED_TRACE(std::string(o.kind == 4 ? "movement, " : "receipt, ") + o.c->name);
        QScrollBar *bar = body()->verticalScrollBar();
        bar->setValue(bar->value() + body()->rowRect(position).top());
        settle();
        clickRow(position);
        ASSERT_TRUE(body()->isExpanded(position));
        // The one entry open: its «Перейти к документу».
        vw::AppButton *go = nullptr;
        for (QWidget *w : body()->viewport()->findChildren<QWidget *>(u"vm.goToDoc"_s)) {
            if (w->isVisible())
                go = dynamic_cast<vw::AppButton *>(w);
        }
        ASSERT_TRUE(go);
        QTest::mouseClick(go, Qt::LeftButton, {}, go->rect().center());
        settle();
        ASSERT_EQ(navigator->depth(), 1);
        const RouteArgs &args = navigator->stack().back()->args;
        std::optional<DateTime> lockDate;
        if (o.kind == 4) {
            EXPECT_EQ(navigator->currentName(), route::docsConcreteInmove);
            const std::optional<InmoveModel> doc = args.model<InmoveModel>(u"inmoveDoc"_s);
            ASSERT_TRUE(doc);
            EXPECT_EQ(doc->id, shown.docId);
            lockDate = doc->lockDate;
        } else {
            EXPECT_EQ(navigator->currentName(), route::docsConcreteProdIncome);
            const std::optional<ProdIncomeModel> doc = args.model<ProdIncomeModel>(u"prodIncomeDoc"_s);
            ASSERT_TRUE(doc);
            EXPECT_EQ(doc->id, shown.docId);
            lockDate = doc->lockDate;
        }
        EXPECT_EQ(lockDate, o.c->opened);
        navigator->pop();
        settle();
        clickRow(position);   // closed again
    }
}

TEST(DocChangeNavigation, registryLock_isComputedFromItsShiftDate_notReadFromItsFlag)
{
    ZskModel site;
    site.harvLockDate = DateTime::fromParts(2024, 5, 10);
    HreestrModel reestr;
    reestr.locked = false;   // the stored flag is display only
    reestr.whiftDate = DateTime::fromParts(2024, 5, 10, 20);
    EXPECT_TRUE(isHreestrLocked(reestr, site)) << "on the lock day";
    reestr.whiftDate = DateTime::fromParts(2024, 5, 11);
    EXPECT_FALSE(isHreestrLocked(reestr, site));
    EXPECT_FALSE(isHreestrLocked(std::nullopt, site)) << "a registry that no longer exists";
    EXPECT_FALSE(isHreestrLocked(reestr, std::nullopt));

    HreestrReisModel trip;
    trip.createTimestamp = DateTime::fromParts(2024, 6, 1);
    EXPECT_EQ(tripForPage(true, trip, std::nullopt, site).lockDate, site.harvLockDate) << "its registry is locked";
    EXPECT_FALSE(tripForPage(false, trip, std::nullopt, site).lockDate);
    ModIntroduceModel unsent;
    EXPECT_TRUE(tripForPage(false, trip, unsent, site).introduceStatus);
}

} // namespace
} // namespace vm::test
