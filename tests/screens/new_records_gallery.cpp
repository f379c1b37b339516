// Pictures of the new driver and new party pages, empty and filled in, over a
// session store on a database file of their own.

#include "page_site.h"
#include "screens.h"
#include "ui/page/docs_concrete_new_driver/new_driver_page.h"
#include "ui/page/docs_concrete_new_driver/new_driver_page_controller.h"
#include "ui/page/docs_concrete_new_party/new_party_page.h"
#include "ui/page/docs_concrete_new_party/new_party_page_controller.h"
#include "unowned.h"
#include "vorn_widgets/widgets/app_text_field.h"

namespace vm::screens {

namespace {

using namespace Qt::StringLiterals;

// A weighing point with its agents and funds; no server.
struct RecordsSite : PageSite {

    RecordsSite()
        : PageSite({.configure =
                        [](test::MemorySettingsRepository &config) {
                            config.m_global.zskId = 3;
                        }})
    {
        // The filled pages pick from these lists by position, not by id: agent [1] is number 6 and
        // fund [0] is number 7. Reordering the entries changes the pictures.
        session->agnList.assign({AgnlistModel{.id = 5, .agnName = u"ООО «Нива»"_s},
                                 AgnlistModel{.id = 6, .agnName = u"Агрофирма «Колос Дона»"_s}});
        session->fondList.assign({FondModel{.id = 7, .fndName = u"Семенной фонд 2026"_s},
                                  FondModel{.id = 8, .fndName = u"Товарное зерно"_s}});
        WeightZoneModel wp;
        wp.id = 12;
        wp.jurpersonId = 77;
        session->currentWp.set(wp);

        putPageSeams({});
    }
};

// The driver and the party pages share this one holder, made on the first call.
RecordsSite &recordsSite()
{
    static ScreenSite<RecordsSite> site;
    return site.get();
}

// Builds the page over a new controller; when filled, it then enters a whole driver through the
// controller's handlers and the page's fields.
QWidget *driverPage(bool filled)
{
    auto &s = recordsSite();
    auto controller = std::make_shared<DocsConcreteNewDriverPageController>(
        NewDriverPageLinks{*s.session, *s.docs, *s.settingsStore, PageSeams::of(s.services), s.navigator()});
    auto *page = new DocsConcreteNewDriverPage(*controller, s.services, [] {});
    // The empty slot is there for its capture: it keeps the controller, which the page holds by
    // reference, alive until the page is destroyed.
    QObject::connect(page, &QObject::destroyed, [controller] {});
    if (filled) {
        controller->onLnameChanged(u"Кузнецов"_s);
        controller->onFnameChanged(u"Алексей"_s);
        controller->onSnameChanged(u"Викторович"_s);
        // Each name is given twice, to the controller through its change handler and to the field
        // that shows it, so the two texts must match. The licence series and number below follow
        // the same pattern.
        page->lnameField()->setText(u"Кузнецов"_s);
        page->fnameField()->setText(u"Алексей"_s);
        page->snameField()->setText(u"Викторович"_s);
        controller->onAgnSelected(s.session->agnList.value()[1]);
        controller->onSignFiredChanged(true);
        // The key number is set through its field alone, with no handler called here.
        page->keyNumField()->setText(u"AF-0412"_s);
        controller->onLicSer0Changed(u"61"_s);
        controller->onLicSer1Changed(u"07"_s);
        controller->onLicNumChanged(u"482913"_s);
        page->licSer0Field()->setText(u"61"_s);
        page->licSer1Field()->setText(u"07"_s);
        page->licNumField()->setText(u"482913"_s);
        // The answer is queued before the tap, so that the date is already waiting when the
        // handler asks the dialogs for it.
        s.dialogs->dateAnswers.push_back(DateTime::fromParts(2014, 9, 22));
        controller->onLicDateTap();
    }
    return page;
}

// Works like driverPage, but a filled party needs only two choices, made through the controller:
// fund 7 and agent 6. No field text is set.
QWidget *partyPage(bool filled)
{
    auto &s = recordsSite();
    auto controller = std::make_shared<DocsConcreteNewPartyPageController>(
        NewPartyPageLinks{*s.session, *s.docs, *s.settingsStore, PageSeams::of(s.services), s.navigator()});
    auto *page = new DocsConcreteNewPartyPage(*controller, s.services, [] {});
    QObject::connect(page, &QObject::destroyed, [controller] {});
    if (filled) {
        controller->onFondSelected(s.session->fondList.value()[0]);
        controller->onAgnSelected(s.session->agnList.value()[1]);
    }
    return page;
}

} // namespace

// The small window shows the filled pages only, where the longest content has the least room.
std::vector<Screen> newRecordScreens()
{
    const QSize page(1280, 720);
    const QSize small(640, 480);
    return {
        {u"new-driver-empty"_s, page, [] { return driverPage(false); }, {}},
        {u"new-driver-filled"_s, page, [] { return driverPage(true); }, {}},
        {u"new-driver-min-size"_s, small, [] { return driverPage(true); }, {}},
        {u"new-party-empty"_s, page, [] { return partyPage(false); }, {}},
        {u"new-party-filled"_s, page, [] { return partyPage(true); }, {}},
        {u"new-party-min-size"_s, small, [] { return partyPage(true); }, {}},
    };
}

} // namespace vm::screens
