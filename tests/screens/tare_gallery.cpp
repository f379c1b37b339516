// Pictures of the tare weighing page (empty, filled from a reader's read, a
// refused save, and the opener's page after a save) and of the kit's date
// picker, over a session store on a database file of their own.

#include "domain/store/weighing/weighing_store.h"
#include "page_site.h"
#include "screens.h"
#include "ui/page/browser/browser_page.h"
#include "ui/page/docs_concrete_tare/tare_page.h"
#include "ui/page/docs_concrete_tare/tare_page_controller.h"
#include "ui/widget/app_weighing_form.h"
#include "ui/router/page_stack_view.h"
#include "unowned.h"
#include "vorn_widgets/widgets/dialogs/app_dialog.h"
#include "vorn_widgets/widgets/dialogs/date_picker_dialog.h"

#include <QLocale>

namespace vm::screens {

namespace {

using namespace Qt::StringLiterals;

// A weighing point with its shifts, vehicles, trailers, drivers and weighers.
struct TareSite : PageSite {

    // The base is set up with zskId 3 first; the body then fills the session's lists directly, so
    // the pages have something to choose from.
    TareSite()
        : PageSite({.configure =
                        [](test::MemorySettingsRepository &config) {
                            config.m_global.zskId = 3;
                        }})
    {
        using namespace std::chrono;
        // The second shift runs past midnight: it starts at 20:00 and its end, 08:00, is the
        // smaller value.
        session->workShiftList.assign({WorkShiftModel{.id = 1, .shiftNumb = 1, .timefrom = hours(8), .timeto = hours(20)},
                                       WorkShiftModel{.id = 2, .shiftNumb = 2, .timefrom = hours(20), .timeto = hours(8)}});
        session->transportList.assign(
            {TechModel{.id = 11, .regnumb = u"А123ВС 161"_s, .techModelName = u"6520"_s, .prodName = u"КАМАЗ"_s},
             TechModel{.id = 12, .regnumb = u"М456ОР 61"_s, .techModelName = u"5440"_s, .prodName = u"МАЗ"_s}});
        session->trailerList.assign({TechModel{.id = 21, .regnumb = u"РК 7731 61"_s, .techModelName = u"8560"_s,
                                               .prodName = u"СЗАП"_s}});
        session->agnList.assign({AgnlistModel{.id = 5, .agnName = u"ООО «Нива»"_s}});
        // The first driver points to organisation 5 from the list above; the second has neither an
        // organisation nor a birthday.
        session->driverList.assign({DriverModel{.id = 31, .driverfio = u"Петров Пётр Петрович"_s,
                                                .drvTabnumb = u"0412"_s, .agnId = 5, .shortBirthday = u"12.04.1980"_s},
                                    DriverModel{.id = 32, .driverfio = u"Сидоров Иван"_s, .drvTabnumb = u"0533"_s}});
        // The same person is put in the list and made the current user, so the two agree on id and
        // signing right.
        PersonModel weigher{.id = 1, .name = u"Иванова Мария"_s, .userId = 1001, .signDocs = true};
        session->personList.assign({weigher});
        session->currentUser.set(weigher);
        WeightZoneModel wp;
        wp.id = 12;
        // Refers to the unit with id 1 assigned below; the two ids have to match.
        wp.dicmountId = 1;
        session->currentWp.set(wp);
        session->dicmountList.assign({DicmountModel{.id = 1, .dmcode = u"кг"_s}});

        putPageSeams({.weighing = true});
    }
};

// The site is made on the first call and shared from then on, so what one picture saves is still
// in the store for those built after it.
TareSite &tareSite()
{
    static ScreenSite<TareSite> site;
    return site.get();
}

// The state decides which fields tarePage() sets: none, a full weighing, or a vehicle with a zero
// tara and no driver.
enum class Fill { empty, filled, refused };

// Works in two halves. Vehicle, driver and comment go to the controller before the page exists;
// weights follow afterwards, because followPage() is reached through the page's own form.
QWidget *tarePage(Fill fill)
{
    auto &s = tareSite();
    auto controller = std::make_shared<DocsConcreteTaraPageController>(TarePageLinks{
        *s.session, *s.docs, nullptr, *s.settingsStore, PageSeams::of(s.services), s.navigator()});
    if (fill == Fill::filled) {
        // The read carries a driver and a vehicle with nothing between them, and the callbacks
        // pass what it yields to the controller's ordinary selection handlers. The trailer is
        // chosen separately below.
        controller->vehicles.applyRead(RfidDataModel{s.session->driverList.value()[0], std::nullopt,
                                                     s.session->transportList.value()[0]},
                                       {[c = controller.get()](auto t) { c->onTransportSelected(t); },
                                        [c = controller.get()](auto t) { c->onTrailerSelected(t); },
                                        [c = controller.get()](auto d) { c->onDriverSelected(d); }});
        controller->onTrailerSelected(s.session->trailerList.value()[0]);
        controller->onCommentChanged(u"После мойки кузова"_s);
    }
    if (fill == Fill::refused)
        controller->onTransportSelected(s.session->transportList.value()[1]);
    auto *page = new DocsConcreteTaraPage(*controller, s.services, [] {});
    // The view is long-lived in the program; here it keeps its controller.
    QObject::connect(page, &QObject::destroyed, [controller] {});
    if (fill == Fill::filled) {
        // The observables are set directly, so onWeightChanged() has to be called by hand, and
        // followPage() after it, for the form to take up the new values.
        controller->scaleTara.set(14860);
        controller->tara.set(14860);
        controller->taraDate.set(s.clock.now());
        controller->onWeightChanged();
        page->weighingForm()->logic().followPage();
    }
    if (fill == Fill::refused) {
        controller->tara.set(0);
        controller->onWeightChanged();
        page->weighingForm()->logic().followPage();
    }
    return page;
}

// The opener after a save: the browser page again, the tare page gone with
// the new entry's id.
QWidget *afterSave()
{
    // The registry is static like the flag, so the two pages are registered once however often
    // this runs.
    static PageRegistry pages;
    static bool registered = false;
    auto &s = tareSite();
    if (!registered) {
        registerBrowserPage(pages);
        registerTarePage(pages);
        registered = true;
    }
    auto *stack = new PageStackView(pages);
    auto navigator = std::make_shared<Navigator>(s.services, pages);
    // The observer is set before resetTo(), so the stack view is told of the first page too.
    navigator->setObserver(stack);
    navigator->resetTo(route::browser);
    auto result = std::make_shared<QVariant>();
    // The lambda captures nothing and takes its pointers as parameters: a coroutine keeps its
    // parameters in its own frame, while captures would go with the temporary lambda. The push
    // stays pending until the tare page returns a result.
    [](std::shared_ptr<Navigator> nav, std::shared_ptr<QVariant> out) -> QCoro::Task<> {
        *out = co_await nav->push(route::docsConcreteTare);
    }(navigator, result);
    // The cast relies on the push having already made the tare page current.
    auto *tare = static_cast<DocsConcreteTaraPageController *>(navigator->currentController());
    tare->onTransportSelected(s.session->transportList.value()[0]);
    tare->onDriverSelected(s.session->driverList.value()[1]);
    tare->tara.set(15020);
    tare->taraDate.set(s.clock.now());
    tare->onWeightChanged();
    // The pointer is not used after this call, since a save that succeeds closes the page.
    [](DocsConcreteTaraPageController *c) -> QCoro::Task<> { co_await c->onSaveTap(); }(tare);
    // The capture keeps the navigator alive as long as the stack, and clearing the observer stops
    // it from calling a destroyed view.
    QObject::connect(stack, &QObject::destroyed, [navigator] { navigator->setObserver(nullptr); });
    return stack;
}

void openDatePicker(QWidget *window)
{
    // Fixed dates keep the shown month independent of the day of the run. The other two lie a year
    // before and a year after the first.
    vw::DatePickerDialog::build({QDate(2026, 12, 17), QDate(2025, 12, 17), QDate(2027, 12, 17)})->show(window);
}

// The same in an English interface, over a window made while Russian held.
void openEnglishDatePicker(QWidget *window)
{
    // A default-constructed QLocale copies the current default, which is what gets put back below.
    const QLocale previous;
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    openDatePicker(window);
    // Restored as soon as show() returns, so other pictures are not drawn in English.
    QLocale::setDefault(previous);
}

} // namespace

// The builders are lambdas, so making this list does not create the site; the first tare picture
// does. The date pickers open over a bare widget and do not need the site.
std::vector<Screen> tareScreens()
{
    const QSize page(1280, 720);
    return {
        {u"tare-empty"_s, page, [] { return tarePage(Fill::empty); }, {}},
        {u"tare-filled"_s, page, [] { return tarePage(Fill::filled); }, {}},
        {u"tare-refused-save"_s, page, [] { return tarePage(Fill::refused); }, {}},
        {u"tare-saved"_s, page, [] { return afterSave(); }, {}},
        {u"tare-min-size"_s, QSize(640, 480), [] { return tarePage(Fill::filled); }, {}},
        {u"tare-empty-min-size"_s, QSize(640, 480), [] { return tarePage(Fill::empty); }, {}},
        {u"date-picker"_s, QSize(800, 600), [] { return new QWidget; }, &openDatePicker},
        {u"date-picker-en"_s, QSize(800, 600), [] { return new QWidget; }, &openEnglishDatePicker},
    };
}

} // namespace vm::screens
