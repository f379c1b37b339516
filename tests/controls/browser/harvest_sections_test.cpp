// The harvest and shift sections of the browser: each list and opened parent
// is its section's view; a list's filters live in the browser page, so they
// outlast a change of section and go with the page at a new sign-in.

#include "browser_test_support.h"

#include "domain/store/wp_store/wp_docs_loader.h"
#include "ui/page/browser/section_host.h"
#include "ui/page/journals/docs_hreestr/docs_hreestr_view.h"
#include "ui/page/journals/docs_hreestr/harvest_sections.h"
#include "ui/page/journals/docs_ireestr/harvest_list_views.h"
#include "vorn_widgets/widgets/app_button.h"

#include <QLabel>
#include <QPointer>
#include <QTest>

namespace vm::test {
namespace {

using namespace Qt::StringLiterals;

class HarvestSectionsTest : public BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        signInAs(true, false);
        registerHarvestSections(sections);
        open();
    }
    void TearDown() override
    {
        close();
        BrowserTest::TearDown();
    }
    void open()
    {
        browser = makeBrowser();
        host = std::make_unique<SectionHost>(*browser, sections);
    }
    void close()
    {
        host.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        browser.reset();
    }
    vw::AppTable *listTable()
    {
        auto *view = dynamic_cast<HarvestTableView *>(host->sectionView());
        return view ? view->table() : nullptr;
    }

    // The shift journal opened in its section, shown at a usual size.
    QWidget *openShiftJournal(const IreestrModel &journal)
    {
        browser->onDrawerPressedListener(Pages::docsIreestr);
        browser->setOpenedIreestr(journal);
        QWidget *view = host->sectionView();
        EXPECT_EQ(view->objectName(), QStringLiteral("vm.docsIreestr"));
        view->resize(1100, 600);
        view->show();
        settle();
        return view;
    }
    // The status panel's one choice, to closed, pressed.
    static void chooseClosed(QWidget *view)
    {
        AppDocsStatusPanel *panel = nullptr;
        for (QWidget *w : view->findChildren<QWidget *>())
            if ((panel = dynamic_cast<AppDocsStatusPanel *>(w)))
                break;
        ASSERT_TRUE(panel);
        ASSERT_EQ(panel->buttonWidgets().size(), 1u);
        QWidget *toClosed = panel->buttonWidgets().front().second;
        QTest::mouseClick(toClosed, Qt::LeftButton, {}, toClosed->rect().center());
        settle();
    }
    // The journal's "ЗАКРЫТЬ", while it is offered.
    static vw::AppButton *closeButton(QWidget *view)
    {
        for (QWidget *w : view->findChildren<QWidget *>())
            if (auto *b = dynamic_cast<vw::AppButton *>(w); b && b->setup().text == QStringLiteral("ЗАКРЫТЬ"))
                return b;
        return nullptr;
    }

    SectionRegistry sections;
    std::unique_ptr<BrowserPageController> browser;
    std::unique_ptr<SectionHost> host;
};

TEST_F(HarvestSectionsTest, eachListAndOpenedParentIsItsSectionsView)
{
    HreestrModel registry;
    registry.zskId = 3;
    registry.wshiftId = 1;
    registry.whiftDate = DateTime::fromParts(2024, 5, 10);
    registry.id = repo->addDocHreestr(registry);
    browser->onDrawerPressedListener(Pages::docsHreestr);
    EXPECT_TRUE(listTable());
    browser->setOpenedReestr(registry, registry.id);
    EXPECT_TRUE(dynamic_cast<DocsHreestrView *>(host->sectionView()));
    browser->setOpenedReestr(std::nullopt, std::nullopt);
    EXPECT_TRUE(listTable());

    browser->onDrawerPressedListener(Pages::docsDriverReestr);
    EXPECT_EQ(host->sectionView()->objectName(), QStringLiteral("vm.docsDreestrList"));
    browser->onDrawerPressedListener(Pages::docsIreestr);
    EXPECT_EQ(host->sectionView()->objectName(), QStringLiteral("vm.docsIreestrList"));
    IreestrModel journal{.zskId = 3};
    journal.docDate = DateTime::fromParts(2024, 5, 10);
    journal.id = repo->addDocIreestr(journal);
    browser->setOpenedIreestr(journal);
    EXPECT_EQ(host->sectionView()->objectName(), QStringLiteral("vm.docsIreestr"));
}

// An opened harvest registry draws its header and its error panel anew when
// a send or a download brings it its server id, its number or another
// failure, and leaves them as they are after a read that brings nothing new.
TEST_F(HarvestSectionsTest, anOpenedRegistryRedrawsItsHeaderWhenItsServerIdOrNumberArrives_andOnlyThen)
{
    signInAs(true, true);   // an administrator sees the ids
    close();
    open();
    HreestrModel registry;
    registry.zskId = 3;
    registry.wshiftId = 1;
    registry.whiftDate = DateTime::fromParts(2024, 5, 10);
    registry.error = u"нет связи"_s;
    registry.id = repo->addDocHreestr(registry);
    browser->onDrawerPressedListener(Pages::docsHreestr);
    browser->setOpenedReestr(registry, registry.id);
    auto *view = dynamic_cast<DocsHreestrView *>(host->sectionView());
    ASSERT_TRUE(view);
    view->window()->resize(1100, 600);
    view->window()->show();
    settle();
    const auto ids = [&] {
        auto *label = view->findChild<QLabel *>(u"vm.docsHreestrIds"_s);
        return label ? label->text() : QString();
    };
    // The texts of the visible labels of the error panel and the header.
    const auto shows = [&](const QString &text) {
        for (const QLabel *label : view->findChildren<QLabel *>())
            if (label->isVisible() && label->text().contains(text))
                return true;
        return false;
    };
    const QString local = u"Local: "_s + QString::number(registry.id);
    EXPECT_EQ(ids(), local);
    EXPECT_TRUE(shows(u"нет связи"_s));
    // A read in which nothing the registry shows changed draws nothing anew.
    Obs<int> &loaded = store->docsLoader().docBaseSyncProgress;
    const auto read = [&] {
        loaded.set(loaded.value() == 100 ? 99 : 100);
        settle();
    };
    struct Case {
        const char *name;
        const char *update;   // what the send or the download wrote; none: nothing
        QString ids;
        QString number;       // in the header's title
        QString failure;      // in the error panel
    };
    const QString none;
    const Case cases[] = {
        {"nothing new", nullptr, local, none, u"нет связи"_s},
        {"the server's id", "UPDATE doc_new_hreestr SET server_id = 7001 WHERE id = ?", u"Srv: 7001 "_s + local, none,
         u"нет связи"_s},
        {"nothing new again", nullptr, u"Srv: 7001 "_s + local, none, u"нет связи"_s},
        {"its number", "UPDATE doc_new_hreestr SET doc_num = 12 WHERE id = ?", u"Srv: 7001 "_s + local, u"№ 12, с"_s,
         u"нет связи"_s},
        {"another failure", "UPDATE doc_new_hreestr SET error = 'отказ сервера' WHERE id = ?", u"Srv: 7001 "_s + local,
         u"№ 12, с"_s, u"отказ сервера"_s},
        {"nothing new at last", nullptr, u"Srv: 7001 "_s + local, u"№ 12, с"_s, u"отказ сервера"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QPointer<QWidget> toolbar = view->findChild<QWidget *>(u"vm.docsHreestrToolbar"_s);
        ASSERT_TRUE(toolbar);
        QList<QPointer<QLabel>> labels;
        for (QLabel *label : view->findChildren<QLabel *>())
            labels << label;
        if (c.update)
            raw().exec(c.update, {registry.id});
        read();
        EXPECT_EQ(ids(), c.ids);
        if (!c.number.isEmpty())
            EXPECT_TRUE(shows(c.number));
        EXPECT_TRUE(shows(c.failure));
        if (!c.update) {
            EXPECT_EQ(view->findChild<QWidget *>(u"vm.docsHreestrToolbar"_s), toolbar.data()) << "the header was drawn anew";
            EXPECT_TRUE(std::ranges::all_of(labels, [](const QPointer<QLabel> &l) { return !l.isNull(); }))
                << "a part of the header or the panel was drawn anew";
        } else {
            EXPECT_TRUE(toolbar.isNull() || view->findChild<QWidget *>(u"vm.docsHreestrToolbar"_s) != toolbar.data());
        }
    }
}

// The shift journal's contents: a close chosen on the panel waits for
// "ЗАКРЫТЬ", one the database refuses is not shown, a stored one is.
TEST_F(HarvestSectionsTest, shiftJournalPanelShowsClosedOnlyOnceTheCloseIsStored)
{
    IreestrModel journal{.zskId = 3};
    journal.docDate = DateTime::fromParts(2024, 5, 10);
    journal.status = DocStatuses::inWork;
    journal.id = repo->addDocIreestr(journal);
    QWidget *view = openShiftJournal(journal);
    ASSERT_FALSE(HasFailure());
    const auto closeButton = [&] { return HarvestSectionsTest::closeButton(view); };
    EXPECT_EQ(shownStatus(view), QStringLiteral("В работе"));
    EXPECT_FALSE(closeButton());
    ASSERT_NO_FATAL_FAILURE(chooseClosed(view));
    EXPECT_EQ(shownStatus(view), QStringLiteral("В работе")) << "chosen, not stored";
    raw().exec("CREATE TRIGGER refuse BEFORE UPDATE ON doc_ireestr BEGIN SELECT RAISE(ABORT, 'диск полон'); END");
    ASSERT_TRUE(closeButton());
    QTest::mouseClick(closeButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(repo->getDocIreestr(journal.id)->status, DocStatuses::inWork);
    EXPECT_EQ(shownStatus(view), QStringLiteral("В работе")) << "the close was not stored";
    raw().exec("DROP TRIGGER refuse");
    ASSERT_TRUE(closeButton()) << "the close is offered again";
    QTest::mouseClick(closeButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(repo->getDocIreestr(journal.id)->status, DocStatuses::closed);
    EXPECT_EQ(shownStatus(view), QStringLiteral("Закрыт"));
    EXPECT_FALSE(closeButton());
}

// With the site's own document change logging off, the store writes the
// entry of a shift journal's status save: it names the signed-in user by his
// user id (not the person's row id, nor any other).
TEST_F(HarvestSectionsTest, aShiftJournalsStatusSave_isLoggedUnderTheSignedInUsersId)
{
    settings.m_docs.baseDocChangeLogging = false;
    runVoid(settingsStore->realoadSettings({.all = true}));
    PersonModel user = *store->currentUser.value();
    user.id = 5;
    user.userId = 4321;
    store->currentUser.set(user);
    IreestrModel journal{.zskId = 3};
    journal.docDate = DateTime::fromParts(2024, 5, 10);
    journal.status = DocStatuses::inWork;
    journal.id = repo->addDocIreestr(journal);
    journal.id = repo->addDocIreestr(journal);   // an id of its own, not the user's nor the first row's
    QWidget *view = openShiftJournal(journal);
    ASSERT_FALSE(HasFailure());
    ASSERT_NO_FATAL_FAILURE(chooseClosed(view));
    vw::AppButton *close = closeButton(view);
    ASSERT_TRUE(close);
    QTest::mouseClick(close, Qt::LeftButton);
    settle();
    ASSERT_EQ(repo->getDocIreestr(journal.id)->status, DocStatuses::closed);
    const QList<DocChangeModel> entries = repo->getDocChangeList();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].docType, IDocumentType::ireestr);
    EXPECT_EQ(entries[0].docId, journal.id);
    EXPECT_EQ(entries[0].userId, 4321);
}

TEST_F(HarvestSectionsTest, listFiltersSurviveASectionChange_andANewSignInClearsThem)
{
    struct Case {
        Pages page;
        TableFilterMemory BrowserPageController::*memory;
    } cases[] = {{Pages::docsHreestr, &BrowserPageController::hreestrListFilter},
                 {Pages::docsIreestr, &BrowserPageController::ireestrListFilter}};
    for (const Case &c : cases) {
        browser->onDrawerPressedListener(c.page);
        ASSERT_TRUE(listTable());
        vw::FilterValues &values = listTable()->controller().filterValues();
        EXPECT_EQ(&values, ((*browser).*(c.memory)).values.get());
        values.set(1, std::nullopt);
        const std::size_t kept = values.size();

        browser->onDrawerPressedListener(Pages::docsTare);
        browser->onDrawerPressedListener(c.page);
        ASSERT_TRUE(listTable());
        EXPECT_EQ(listTable()->controller().filterValues().size(), kept);
        EXPECT_EQ(&listTable()->controller().filterValues(), ((*browser).*(c.memory)).values.get());

        // Signing in again opens a new browser page with empty filters.
        close();
        open();
        browser->onDrawerPressedListener(c.page);
        ASSERT_TRUE(listTable());
        EXPECT_EQ(listTable()->controller().filterValues().size(), 0u);
    }
}

} // namespace
} // namespace vm::test
