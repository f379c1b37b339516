#pragma once
// Fixture of the browser tests: the stores of a signed-in session over a
// real database file and the stand-in central server, fake time, and the
// container a browser page finds them in.

#include "../controls_test_support.h"
#include "data/repository/collections/reference_rows_converter_impl.h"
#include "data/repository/settings/personal_repository_yaml_impl.h"
#include "domain/store/wp_store/wp_store.h"
#include "domain/store/wp_sys_store.h"
#include "server/ks_test_support.h"
#include "shell/settings_test_support.h"
#include "ui/app_controller.h"
#include "ui/page/browser_core/browser_page_controller.h"
#include "ui/router/navigator.h"
#include "ui/theme/app_themes.h"
#include "ui/ui_test_support.h"
#include "ui/widget/app_docs_status_panel.h"
#include "utils/services.h"
#include "vorn_widgets/widgets/app_button.h"

#include <memory>

namespace vm::test {

// A derived fixture calls this `SetUp` before its own steps and this `TearDown` after them,
// because its views and controllers use `services` and `*navigator`.
class BrowserTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        vw::setAnimationsEnabled(false);
        // The theme is a singleton, so it is reset here and again in `TearDown` to keep one test's
        // theme out of the next.
        vw::NorvTheme::instance().reset();
        initAppThemes([] { return std::optional<int>(2); });
        vw::setTimerFactory(&timers);
        vw::setClipboard(&clipboard);
        // The ids go in before the reload below; a test that changes `settings` later has to call
        // the reload again, as the shift journal logging test does.
        settings.m_global.zskId = 3;
        settings.m_global.wpId = 12;
        runVoid(settingsStore->realoadSettings({.all = true}));
        persons = std::make_shared<PersonalRepositoryYamlImpl>(settingsTestCipher(), path(QStringLiteral("settings")));
        persons->init(1);

        KsRequestContext context;
        // Reads the token when called, so a value a test sets after `SetUp` is still picked up.
        context.token = [this] { return token->value; };
        context.commonFields = [] { return KsCommonFields{QStringLiteral("1.0.0+1"), 7, 3, 12, {}, {}, 1}; };
        context.debugMode = [] { return false; };
        context.debugSink = [](const KsDebugRecord &) {};
        // `receiveTimeout` is copied into the options here, so a fixture wanting a shorter wait
        // must set it before this `SetUp` runs.
        KsHttpClientOptions options{server.domain(), std::chrono::milliseconds(2000), std::chrono::milliseconds(2000),
                                    receiveTimeout, false};
        client = std::make_shared<KsHttpClient>(options, context);
        ks = std::make_shared<KsRepositoryRestApiImpl>(client, token);

        WpStoreLinks links;
        links.server = ks;
        links.persons = persons;
        links.repository = unowned<WpCollectionsRepository>(*repo);
        links.settings = settingsStore;
        links.token = token;
        links.rowsConverter = std::make_shared<ReferenceRowsConverterImpl>();
        links.clock = unowned<const Clock>(clock);
        // The store gets a timer factory of its own, separate from the `timers` member that
        // widgets and `services` use, so driving `timers` does not reach the store's.
        links.timers = std::make_shared<FakeTimerFactory>();
        links.sysStore = std::make_shared<WpSysStore>(unowned<WpCollectionsRepository>(*repo), ks, nullptr,
                                                      unowned<const Clock>(clock));
        store = std::make_shared<WpStore>(links);

        services.put<SettingsStore>(settingsStore);
        services.put<WpStore>(store);
        services.put<WpDocsStore>(docs);
        services.put<Clock>(unowned<Clock>(clock));
        services.put<TimerFactory>(unowned<TimerFactory>(timers));
    }
    void TearDown() override
    {
        // A hook left by a test could refer to things that end with that test.
        vw::AppButton::setTapHook({});
        navigator.reset();
        services.clear();
        settle();
        // Runs while `server` and `client` both still exist.
        finishExchanges(*client);
        // The library holds plain pointers to members of this fixture, which would dangle once it
        // is destroyed.
        vw::setTimerFactory(nullptr);
        vw::setClipboard(nullptr);
        vw::NorvTheme::instance().reset();
        ControlsTest::TearDown();
    }

    // The signed-in person of the session store.
    void signInAs(bool docsRight, bool admin, bool support = false)
    {
        // `id` and `userId` differ on purpose of checks: a mix-up of the two shows as 1 instead of
        // 1001.
        PersonModel user;
        user.id = 1;
        user.userId = 1001;
        user.name = QStringLiteral("Иванов Иван");
        user.post = QStringLiteral("Весовщик");
        user.signDocs = docsRight;
        user.signAdmin = admin;
        user.signSupport = support;
        store->currentUser.set(user);
    }
    // Work point 12 of site 3 in the session's lists.
    WeightZoneModel addWorkPoint(bool useLots = false, std::optional<qint64> dicmount = 1)
    {
        // Ids 12 and 3 match those `SetUp` puts in the settings. The list is replaced, so a second
        // call still leaves one work point.
        WeightZoneModel wp;
        wp.id = 12;
        wp.zskId = 3;
        wp.name = QStringLiteral("Весы 1");
        wp.useLots = useLots;
        wp.dicmountId = dicmount;
        store->wpList.assign({wp});
        store->currentWp.set(wp);
        return wp;
    }

    // The caller owns the controller and must destroy it before `BrowserTest::TearDown` resets the
    // navigator.
    std::unique_ptr<BrowserPageController> makeBrowser()
    {
        return std::make_unique<BrowserPageController>(services, *navigator);
    }

    // The status a section's status panel (the one of that name, else its
    // first) shows; empty when it has none.
    static QString shownStatus(QWidget *view, const char *panelName = nullptr)
    {
        // The kit's widgets have no meta-object of their own: found as widgets, told apart by their type.
        AppDocsStatusPanel *panel = nullptr;
        // A null name matches every child. Without a match the last cast leaves `panel` null,
        // which ends in the empty result.
        for (QWidget *w : view->findChildren<QWidget *>(panelName ? QString::fromLatin1(panelName) : QString()))
            if ((panel = dynamic_cast<AppDocsStatusPanel *>(w)))
                break;
        auto *name = panel ? dynamic_cast<vw::AppButton *>(panel->findChild<QWidget *>(QStringLiteral("vm.statusName")))
                           : nullptr;
        return name ? name->setup().text : QString();
    }

    // How long an answer is waited for; a fixture that lets the server hang sets it shorter.
    std::chrono::milliseconds receiveTimeout{5000};
    CentralServerStandIn server;
    std::shared_ptr<MemoryTokenRepository> token = std::make_shared<MemoryTokenRepository>();
    std::shared_ptr<KsHttpClient> client;
    std::shared_ptr<KsRepositoryRestApiImpl> ks;
    std::shared_ptr<PersonalRepositoryYamlImpl> persons;
    std::shared_ptr<WpStore> store;
    FakeTimerFactory timers{&clock};
    FakeClipboard clipboard;
    Services services;
    PageRegistry pages;
    // Declared after `services` and `pages`, since it is built from both; routes may still be
    // added to `pages` afterwards.
    std::unique_ptr<Navigator> navigator = std::make_unique<Navigator>(services, pages);
};

} // namespace vm::test
