// The sign-in page as a user sees it: the theme it is drawn in, the marks and
// buttons of the weighing-point choice, the settings dialog, the cross-fade
// between its parts, a failed start and the window's smallest size.

#include "domain/enums/languages.h"
#include "domain/store/settings/settings_store.h"
#include "domain/store/settings/sys_settings_store.h"
#include "memory_settings_repository.h"
#include "ui/app_frame.h"
#include "ui/l18n/app_localization.h"
#include "ui/page/doc_core/standard_page_dialogs.h"
#include "ui/page/login/login_components.h"
#include "ui/page/login/login_page.h"
#include "ui/page/login/login_page_controller.h"
#include "ui/page/login/sign_in_session.h"
#include "ui/theme/app_themes.h"
#include "ui/widget/asset_image.h"
#include "ui_test_support.h"
#include "utils/app_start/app_args.h"
#include "utils/app_start/app_startup.h"
#include "utils/services.h"
#include "vorn_widgets/core/overlay.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_dropdown.h"
#include "vorn_widgets/widgets/app_text_field.h"

#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QImage>
#include <QPainter>
#include <QLabel>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QVariantAnimation>

#include <QFileDialog>
#include <QLabel>
#include <QPushButton>

namespace vm::test {
namespace {

using namespace Qt::StringLiterals;

// Reference colours for the pixel checks below; they are compared through near(), so a rendered
// pixel need not match them exactly.
const QColor kSignInRed = QColor::fromRgba(0xFFF44336);
const QColor kAppBlue = QColor::fromRgba(0xFF03A9F4);

// Adds up the channel differences and ignores alpha. With the default limit of 40, (230, 80, 60)
// counts as the sign-in red (244, 67, 54), since 14 + 13 + 6 = 33, while white is 400 away.
bool near(QColor a, QColor b, int tolerance = 40)
{
    return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) <= tolerance;
}

// The image has the widget's logical size, so a point in widget coordinates is the same point in
// the image. The white fill is what shows wherever the widget paints nothing.
QImage rendered(QWidget *w)
{
    QImage image(w->size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    w->render(&image);
    return image;
}

// How many pixels of the image lie near a colour.
int pixelsNear(const QImage &image, QColor color, QRect within = {})
{
    // A default rectangle is null and stands for the whole image. A rectangle given by the caller
    // is not clipped, so it has to lie inside the image.
    if (within.isNull())
        within = image.rect();
    int count = 0;
    // QRect::bottom() and right() name the last row and column inside the rectangle, hence <=
    // here.
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            count += near(image.pixelColor(x, y), color) ? 1 : 0;
    return count;
}

// Unites a one-pixel rectangle for each match, so a single stray match far away widens the box.
// Without a match the result is a null rectangle of width 0, which callers must rule out before
// measuring with it.
QRect boxNear(const QImage &image, QColor color)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (near(image.pixelColor(x, y), color))
                box |= QRect(x, y, 1, 1);
    return box;
}

// Holds everything a sign-in page needs, so that a test can prepare personList, repo, sysSettings
// or failure first and then call open(). Values set after open() miss the loading and the start
// that happen there.
class LoginViewTest : public UiTest {
protected:
    // Chooses whether open() supplies settings and a session, or a second start stage that throws.
    enum class Start { ready, failing };

    void SetUp() override
    {
        UiTest::SetUp();
        setAssetsRoot(QCoreApplication::applicationDirPath() + u"/../app"_s);
        // The aliasing constructor with an empty owner makes a shared_ptr that points at the
        // fixture's timers without owning them, so dropping the service never deletes them.
        services.put<TimerFactory>(std::shared_ptr<TimerFactory>(std::shared_ptr<void>(), &timers));
        services.put<AppArgsOptions>(std::make_shared<AppArgsOptions>(AppArgsOptions{0, true}));
        startup = std::make_shared<AppStartup>(timers);
        services.put<AppStartup>(startup);
        services.put<PageDialogs>(std::make_shared<StandardPageDialogs>(services));
        // The navigator gets a bare controller for the login route; the LoginPageController under
        // test is built by the tests themselves, outside the navigator.
        pages.add(route::login, PageBinding{.makeController = [](const RouteContext &) {
                      return std::make_unique<PageController>();
                  }});
        navigator = std::make_unique<Navigator>(services, pages);
        // The repository has to hold Russian before the settings are loaded from it, and the
        // interface texts are switched separately. Tests compare against Russian labels, so both
        // must agree.
        repo->m_global.language = Languages::ru;
        applyInterfaceLanguage(Languages::ru.code());
    }

    void TearDown() override
    {
        // The page was built on a reference to the controller, so it goes first.
        page.reset();
        controller.reset();
        // The cross-fade test turns animations on. Switching them off here also covers the case
        // where a failed ASSERT leaves that test early.
        vw::setAnimationsEnabled(false);
        UiTest::TearDown();
    }

    // Builds the page in the chosen state and returns once it has come to rest. The page stays
    // owned by the fixture, and the returned pointer is good until page is reset or open() is
    // called again.
    LoginPage *open(Start start, QSize size = {1024, 768})
    {
        if (start == Start::ready) {
            settings = std::make_shared<SettingsStore>(SettingsStoreLinks{.repository = repo});
            // Blocks until the settings have been read, so the controller is built with a loaded
            // store among its services.
            QCoro::waitFor(settings->realoadSettings({.all = true}));
            services.put<SettingsStore>(settings);
            auto session = std::make_shared<SignInSession>();
            // The session only points at the fixture's own objects, which is why a test can fill
            // personList beforehand and have the page see it.
            session->currentUser = &currentUser;
            session->personList = &personList;
            services.put<SignInSession>(session);
        } else {
            startup->setSecondStage([this](int) -> QCoro::Task<> {
                // The message is set before the throw because the failed-start test expects the
                // card to name the step that was running.
                startup->initMessage.set(u"Подключение источника документов и справочников..."_s);
                throw std::runtime_error(failure.toStdString());
                // Never reached, but it makes the lambda a coroutine: the exception is then kept
                // in the task and reaches whoever awaits it, instead of escaping from the call
                // itself.
                co_return;
            });
        }
        controller = std::make_unique<LoginPageController>(services, *navigator);
        // Replaced before start() so that no way out can end the test process. The failed-start
        // test puts in a recorder of its own later.
        controller->exitProcess = [](int) {};
        window->resize(size);
        page.reset(new LoginPage(*controller, startup.get(), sysSettings.get(), window.get()));
        page->resize(size);
        page->show();
        // The navigator starts a shown page; here the test stands in for it.
        controller->start();
        waitFor([&] {
            // Time moves only as far as the test pushes it: each poll advances the timers by 50
            // ms, so delayed steps run without real waiting.
            timers.advanceMs(50);
            // A ready page is at rest when the card is in front and has lost its opacity effect,
            // meaning no fade is still running. A failing one is at rest when the failure text has
            // arrived. The outcome of the wait is not asserted, so a timeout surfaces in the
            // checks of the test.
            return start == Start::ready ? page->frontIndex() == 2 && !page->card()->graphicsEffect()
                                         : !page->findChild<StartupProgressView *>()->failureText().isEmpty();
        });
        settle();
        return page.get();
    }

    // Brings the weighing-point choice into view with two points, the first one chosen. It drives
    // the controller directly and therefore needs open() to have run.
    WeighingSelectionView *selection()
    {
        const std::vector<AdmWeightZoneModel> zones{{12, u"Весы 1"_s, u"Въездные весы"_s, 3},
                                                    {13, u"Весы 2"_s, u"Выездные весы"_s, 3}};
        controller->weightZones.assign(zones);
        // An empty filter is applied after the list is replaced, so both points are offered as
        // tiles.
        controller->onWeightZoneFilterChanged(QString());
        controller->onWeightZoneTilePressed(zones[0]);
        settle();
        return page->selectionView();
    }

    // Members are destroyed in reverse order: the navigator goes before the services and pages it
    // refers to, and the page before its controller. Keep that order when adding members.
    Services services;
    PageRegistry pages;
    std::unique_ptr<Navigator> navigator;
    std::shared_ptr<AppStartup> startup;
    std::shared_ptr<MemorySettingsRepository> repo = std::make_shared<MemorySettingsRepository>();
    std::shared_ptr<SettingsStore> settings;
    // The early settings whose modes pick the background; none unless a test gives them.
    std::shared_ptr<SysSettingsStore> sysSettings;
    // Declared here because the session holds plain pointers to this and to personList.
    Obs<std::optional<PersonModel>> currentUser;
    ObsList<PersonModel> personList;
    std::unique_ptr<LoginPageController> controller;
    std::unique_ptr<LoginPage> page;
    // What the failing step throws.
    QString failure = u"Не удалось открыть базу данных"_s;
};

TEST_F(LoginViewTest, theChosenPointsMarkIsARedDiscWhoseTickShows_theOthersARing)
{
    open(Start::ready);
    WeighingSelectionView *view = selection();
    ASSERT_EQ(view->tiles().size(), 2u);
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // The earlier theme is dropped before each round so that initAppThemes() sets the mode
        // afresh; its callback answers 1 for dark and 2 for light.
        vw::NorvTheme::instance().reset();
        initAppThemes([dark] { return std::optional<int>(dark ? 1 : 2); });
        settle();
        const QImage chosen = rendered(view->tiles()[0]);
        const QRect disc = boxNear(chosen, kSignInRed);
        // An ASSERT, since the sample points below are scaled from this box and mean nothing when
        // no red was found.
        ASSERT_GE(disc.width(), 16) << "a red mark";
        EXPECT_EQ(pixelsNear(chosen, kAppBlue), 0) << "nothing in the application's blue";
        // A second blue needs its own check: it is 70 + 27 + 9 = 106 away from kAppBlue, well
        // beyond the tolerance of near().
        EXPECT_EQ(pixelsNear(chosen, QColor::fromRgba(0xFF49C4FD)), 0);
        // The disc spans 3..21 of the icon's 24 units; the tick's strokes are cut out of it.
        const auto at = [&](qreal gx, qreal gy) {
            // Turns icon units into image pixels relative to the measured disc, so the test does
            // not depend on where the mark stands or how large it is drawn. For a disc 18 pixels
            // wide and high, (8.6, 13.3) becomes 6 right of and 10 below its top left corner.
            return QPoint(disc.left() + qRound((gx - 3) / 18 * disc.width()),
                          disc.top() + qRound((gy - 3) / 18 * disc.height()));
        };
        EXPECT_FALSE(near(chosen.pixelColor(at(8.6, 13.3)), kSignInRed)) << "the tick's short stroke shows";
        EXPECT_FALSE(near(chosen.pixelColor(at(14, 11.8)), kSignInRed)) << "the tick's long stroke shows";
        EXPECT_TRUE(near(chosen.pixelColor(at(12, 5)), kSignInRed)) << "the disc around it";
        const QImage other = rendered(view->tiles()[1]);
        EXPECT_GT(pixelsNear(other, kSignInRed), 20) << "the empty circle in red too";
        // For an 18 by 18 box the limit is 162 pixels. A full disc would cover about 254 of the
        // 324, so it fails here, while the lower bound above rejects a tile with no mark at all.
        EXPECT_LT(pixelsNear(other, kSignInRed), disc.width() * disc.height() / 2) << "a ring, not a disc";
    }
}

// The page is covered by its theme's picture, or the container groups' one
// in that mode, cut to the middle as the page is: not the fallback sky.
TEST_F(LoginViewTest, thePageIsCoveredByTheThemesPictureOrTheContainerGroupsOne)
{
    // One settings object serves all four rounds; its mode is changed before open() builds the
    // page that reads it.
    auto early = std::make_shared<MemorySysSettings>();
    sysSettings = std::make_shared<SysSettingsStore>(early);
    for (const bool groups : {false, true}) {
        for (const bool dark : {false, true}) {
            SCOPED_TRACE(std::string(groups ? "container groups, " : "") + (dark ? "dark" : "light"));
            early->mode = groups ? AppMode({AppModes::conGroups}) : AppMode();
            vw::NorvTheme::instance().reset();
            initAppThemes([dark] { return std::optional<int>(dark ? 1 : 2); });
            open(Start::ready);
            const QString path = groups ? appTheme().backgroundCtImagePath() : appTheme().backgroundImagePath();
            // The picture as the page cuts it: covering the page, cut to the middle.
            const auto cover = [&](const QString &file) {
                const QPixmap picture = assetPixmap(file);
                QImage out(page->size(), QImage::Format_ARGB32);
                out.fill(Qt::black);
                QPainter p(&out);
                p.setRenderHint(QPainter::SmoothPixmapTransform);
                // Expanding keeps the proportions and lets one side overflow. A 1920 by 1080
                // picture on a 1024 by 768 page becomes 1365 by 768 and is drawn from x = -170,
                // losing about the same on both sides.
                const QSize scaled = picture.size().scaled(page->size(), Qt::KeepAspectRatioByExpanding);
                p.drawPixmap(QRect(QPoint((page->width() - scaled.width()) / 2, (page->height() - scaled.height()) / 2),
                                   scaled),
                             picture);
                return out;
            };
            // A picture that failed to load would leave cover() with a plain black image, and the
            // comparison would say nothing about the page.
            ASSERT_FALSE(assetPixmap(path).isNull()) << path.toStdString();
            const QImage shown = rendered(page.get());
            // The share of the page outside the card that shows the given picture.
            const QRect card = page->card()->geometry().adjusted(-8, -8, 8, 8);
            // Compares every twelfth pixel in both directions and leaves out the card with 8
            // pixels around it. At 1024 by 768 that is a grid of 85 by 64 points before the card
            // is taken out. The tolerance is tighter than usual, 24, to tell similar pictures
            // apart.
            const auto showing = [&](const QImage &picture) {
                int points = 0, same = 0;
                for (int y = 4; y < shown.height(); y += 12)
                    for (int x = 4; x < shown.width(); x += 12) {
                        if (card.contains(x, y))
                            continue;
                        ++points;
                        same += near(shown.pixelColor(x, y), picture.pixelColor(x, y), 24) ? 1 : 0;
                    }
                return double(same) / points;
            };
            const QString other = groups ? appTheme().backgroundImagePath() : appTheme().backgroundCtImagePath();
            // One percent is left for pixels that scaling rounds differently.
            EXPECT_GE(showing(cover(path)), 0.99);
            // The counter-check: if both pictures passed, the line above would prove nothing about
            // which one is shown.
            EXPECT_LT(showing(cover(other)), 0.99) << "the other mode's picture is told apart";
            // open() replaces the controller before the page, so an old page left standing would
            // refer to a destroyed controller in the next round.
            page.reset();
            controller.reset();
            settle();
        }
    }
}

TEST_F(LoginViewTest, theFocusedFilterFieldIsUnderlinedAndLabelledInTheSignInRed)
{
    open(Start::ready);
    vw::AppTextField *filter = selection()->filterField();
    filter->lineEdit()->setFocus();
    settle();
    // The red is tied to focus, so a field that did not get it is reported here and not as a wrong
    // colour.
    ASSERT_TRUE(filter->lineEdit()->hasFocus());
    const QImage image = rendered(filter);
    // Samples the underline 6 pixels below the line edit, in the middle of the field's width.
    const int lineY = filter->lineEdit()->geometry().bottom() + 6;
    EXPECT_TRUE(near(image.pixelColor(filter->width() / 2, lineY), kSignInRed))
        << image.pixelColor(filter->width() / 2, lineY).name().toStdString();
    // Counting only inside the label's rectangle keeps red elsewhere in the field from passing for
    // the label.
    EXPECT_GT(pixelsNear(image, kSignInRed, filter->labelRect()), 5) << "the floating label";
    EXPECT_EQ(pixelsNear(image, kAppBlue), 0);
}

TEST_F(LoginViewTest, theAcceptButtonFillsTheRestOfItsRow)
{
    // The wide window leaves room to spare, so a stretched button is clearly wider than its size
    // hint.
    open(Start::ready, QSize(1600, 900));
    WeighingSelectionView *view = selection();
    vw::AppButton *accept = view->acceptButton();
    vw::AppButton *cancel = view->cancelButton();
    EXPECT_GT(accept->width(), accept->sizeHint().width() + 50);
    EXPECT_EQ(cancel->width(), cancel->sizeHint().width()) << "cancel as wide as its content";
    // The button's right edge is mapped into the view's coordinates, as the button may sit in a
    // nested row; 2 pixels are allowed for rounding.
    EXPECT_GE(accept->mapTo(view, QPoint(accept->width(), 0)).x(), view->width() - 2) << "up to the row's end";
}

// The search button beside the login, pressed with the pointer: the menu of
// the recent users opens where it was pressed.
TEST_F(LoginViewTest, theSearchButtonBesideTheLogin_pressed_opensTheRecentUsersWhereItWasPressed)
{
    PersonModel last;
    last.id = 7;
    // Differs from id on purpose of the check: userLastId below is 2, so looking the person up by
    // id, 7, would not find them.
    last.userId = 2;
    last.name = u"Второй"_s;
    last.login = u"second"_s;
    personList.assign({last});
    // Set before open(), which loads the settings from this repository.
    repo->m_global.userLastId = 2;
    open(Start::ready);
    QWidget *search = page->moreLoginButton();
    ASSERT_TRUE(search);
    // One pixel off the centre, so a menu anchored to the button's middle instead of the press
    // point would be noticed.
    const QPoint at = search->rect().center() + QPoint(1, 0);
    QTest::mouseClick(search, Qt::LeftButton, {}, at);
    settle();
    // Asks the controller directly for the menu's data. The anchor is the global press point moved
    // left by kMenuOffset.
    const std::optional<RecentUsersMenu> menu = controller->onMoreLoginTap();
    ASSERT_TRUE(menu) << "the press was not seen";
    EXPECT_EQ(menu->anchor, search->mapToGlobal(at) - QPoint(LoginPageController::kMenuOffset, 0));
    QStringList offered;
    // Searches the whole window and not just the page, so the menu's entries are found wherever in
    // the window they are placed. Hidden buttons do not count as offered.
    for (QWidget *w : window->findChildren<QWidget *>())
        if (auto *b = dynamic_cast<vw::AppButton *>(w); b && b->isVisible())
            offered << b->setup().text;
    EXPECT_TRUE(offered.contains(u"Второй"_s)) << offered.join(u", "_s).toStdString();
}

TEST_F(LoginViewTest, settingsDialog_labelsTheDomain_offersTheLanguagesInTheKitsDropDown_andClearingChoosesEnglish)
{
    open(Start::ready);
    QWidget *settingsButton = page->findChild<QWidget *>(u"loginSettingsButton"_s);
    ASSERT_TRUE(settingsButton);
    QTest::mouseClick(settingsButton, Qt::LeftButton, {}, settingsButton->rect().center());
    vw::OverlayHost *overlay = vw::OverlayHost::of(window.get());
    // The dialog may open a few events after the click, so its content is taken only once the
    // overlay holds exactly one entry.
    ASSERT_TRUE(waitFor([&] { return overlay->count() == 1; }));
    QWidget *dialog = overlay->top()->content();
    EXPECT_FALSE(dialog->findChild<QComboBox *>()) << "no plain combo box";
    auto *domain = dynamic_cast<vw::AppTextField *>(dialog->findChild<QWidget *>(u"vm.loginSettings.domain"_s));
    ASSERT_TRUE(domain);
    EXPECT_EQ(domain->labelText(), u"Домен:"_s);
    auto *language = dynamic_cast<vw::AppDropdown *>(dialog->findChild<QWidget *>(u"vm.loginSettings.language"_s));
    ASSERT_TRUE(language);
    EXPECT_EQ(language->logic().value().toInt(), Languages::ru.value());
    EXPECT_EQ(language->logic().labelOf(language->logic().value()), u"Русский"_s);

    QWidget *clear = language->findChild<QWidget *>(u"vw.dropdownClear"_s);
    ASSERT_TRUE(clear);
    QTest::mouseClick(clear, Qt::LeftButton, {}, clear->rect().center());
    // An invalid QVariant means nothing is chosen. The wait ends when the field holds a value, and
    // the next check tells the English default from the Russian it started with.
    ASSERT_TRUE(waitFor([&] { return language->logic().value().isValid(); })) << "the default is shown";
    EXPECT_EQ(language->logic().value().toInt(), Languages::en.value());

    QWidget *accept = dialog->findChild<QWidget *>(u"vm.alertAccept"_s);
    ASSERT_TRUE(accept);
    QTest::mouseClick(accept, Qt::LeftButton, {}, accept->rect().center());
    ASSERT_TRUE(waitFor([&] { return overlay->count() == 0; }));
    // Waited for separately, because the dialog closing does not by itself show that the language
    // has reached the store.
    ASSERT_TRUE(waitFor([&] { return settings->global().language == Languages::en; }));
}

TEST_F(LoginViewTest, theProgressCrossFadesIntoTheCard_bothStackedForSixHundredMs)
{
    // This test repeats the setup of open() by hand: open() returns only when the card has lost
    // its effect, by which time the fade to be examined would be over. Animations are enabled
    // before the page is built.
    vw::setAnimationsEnabled(true);
    settings = std::make_shared<SettingsStore>(SettingsStoreLinks{.repository = repo});
    QCoro::waitFor(settings->realoadSettings({.all = true}));
    services.put<SettingsStore>(settings);
    auto session = std::make_shared<SignInSession>();
    session->currentUser = &currentUser;
    session->personList = &personList;
    services.put<SignInSession>(session);
    controller = std::make_unique<LoginPageController>(services, *navigator);
    page.reset(new LoginPage(*controller, startup.get(), sysSettings.get(), window.get()));
    page->resize(window->size());
    page->show();
    auto *progress = page->findChild<StartupProgressView *>();
    ASSERT_TRUE(progress);
    EXPECT_EQ(page->frontIndex(), 0);
    controller->start();
    ASSERT_TRUE(waitFor([&] { return page->frontIndex() == 2; }));
    QVariantAnimation *fade = nullptr;
    // The lambda stores what it finds in fade, which stays null until the animation exists; an
    // instant switch would therefore time out here.
    ASSERT_TRUE(waitFor([&] { return (fade = page->findChild<QVariantAnimation *>(u"vm.loginCrossFade"_s)); }))
        << "a cross-fade, not a cut";
    EXPECT_EQ(fade->duration(), 600);
    // Pausing stops the clock, so the checks see exactly the middle: 300 of 600 ms, where both
    // parts should be at half opacity however slowly the test runs.
    fade->pause();
    fade->setCurrentTime(300);
    EXPECT_TRUE(progress->isVisible()) << "the outgoing part stays while it fades";
    EXPECT_TRUE(page->card()->isVisible());
    auto *out = dynamic_cast<QGraphicsOpacityEffect *>(progress->graphicsEffect());
    auto *in = dynamic_cast<QGraphicsOpacityEffect *>(page->card()->graphicsEffect());
    // Both effects must exist before their opacity is read; a part without one would be drawn in
    // full.
    ASSERT_TRUE(out && in);
    EXPECT_NEAR(out->opacity(), 0.5, 0.05);
    EXPECT_NEAR(in->opacity(), 0.5, 0.05);
    EXPECT_EQ(progress->geometry().center(), page->rect().center()) << "both centred on each other";
    EXPECT_EQ(page->card()->geometry().center().x(), page->rect().center().x());
    fade->resume();
    // Jumping to the full duration makes the animation stop on its own, and what follows checks
    // the state left behind: the progress hidden and the card without an effect.
    fade->setCurrentTime(600);
    settle();
    EXPECT_FALSE(progress->isVisible());
    EXPECT_TRUE(page->card()->isVisible());
    EXPECT_FALSE(page->card()->graphicsEffect());
}

TEST_F(LoginViewTest, aFailedStartShowsAnOpaqueCardWithARedExit)
{
    open(Start::failing);
    // The card names the step that failed and why, and its way out by name.
    auto *view = page->findChild<StartupProgressView *>();
    EXPECT_EQ(view->message(), u"Подключение источника документов и справочников..."_s);
    EXPECT_EQ(view->failureText(), failure);
    auto *exit = page->findChild<vw::AppButton *>(u"vm.startupExit"_s);
    ASSERT_TRUE(exit && exit->isVisible());
    EXPECT_EQ(exit->setup().text, u"ВЫХОД"_s);
    QWidget *card = exit->parentWidget();
    const QImage image = rendered(page.get());
    QColor cardColor = vw::theme().theme().cardColor;
    // The comparison below is exact, so the theme's colour is made opaque first. A see-through
    // card would be mixed with the picture behind it and differ.
    cardColor.setAlpha(255);
    const QPoint inside = card->mapTo(page.get(), QPoint(6, 6));
    EXPECT_EQ(image.pixelColor(inside), cardColor) << "nothing behind it shows through";
    // Just inside the left edge at half height, where the fill is expected and not the caption.
    const QPoint buttonFill = exit->mapTo(page.get(), QPoint(3, exit->height() / 2));
    EXPECT_TRUE(near(image.pixelColor(buttonFill), kSignInRed)) << image.pixelColor(buttonFill).name().toStdString();

    // Clicked, the way out ends the program with a failure status.
    std::optional<int> status;
    controller->exitProcess = [&status](int code) { status = code; };
    QTest::mouseClick(exit, Qt::LeftButton, {}, exit->rect().center());
    settle();
    EXPECT_EQ(status, std::optional<int>(1));
}

// A step that could not read a file deep in a folder tree names its whole
// path and the reader's text: all of it wraps inside the card, nothing cut,
// the way out below it, at full size and at the window's smallest.
struct LongFailure {
    // Also becomes the end of the test's name, so it may hold only letters, digits and underscores
    // and must be unique in the suite.
    const char *name;
    QString path;
    QSize size;
};

// GoogleTest finds this by argument type, so it must stay in the struct's namespace. Without it,
// failures would print the parameter as raw bytes.
void PrintTo(const LongFailure &failure, std::ostream *out)
{
    *out << failure.name;
}

// Adds only the parameter interface: LoginViewTest already brings in testing::Test, and
// TestWithParam would bring a second copy of it.
class LoginFailureTextTest : public LoginViewTest, public testing::WithParamInterface<LongFailure> {};

TEST_P(LoginFailureTextTest, wrapsWholeInsideTheCard_withTheExitBelow)
{
    const LongFailure &c = GetParam();
    // Guards the test's own data: a shortened path might fit without wrapping and make the checks
    // too easy.
    ASSERT_EQ(c.path.size(), 150);
    // Assigned before open(), because the start stage reads failure when it runs.
    failure = u"Не удалось прочитать файл "_s + c.path +
              u":\r\nyaml-cpp: error at line 1, column 7: unknown escape character: q"_s;
    open(Start::failing, c.size);
    auto *view = page->findChild<StartupProgressView *>();
    ASSERT_EQ(view->failureText(), failure) << "the whole text, as the step gave it";
    // The text as shown: the one text field of the view.
    auto *text = view->findChild<QTextEdit *>();
    ASSERT_TRUE(text && text->isVisible());
    // The text edit turns the line break \r\n into one block boundary and gives it back as \n, so
    // the expected text is adjusted the same way, on a copy.
    EXPECT_EQ(text->toPlainText(), QString(failure).replace(u"\r\n"_s, u"\n"_s));
    QWidget *exit = page->findChild<QWidget *>(u"vm.startupExit"_s);
    QWidget *card = exit->parentWidget();
    // The three widgets have different parents, so their boxes are brought into page coordinates
    // before being compared.
    const QRect textBox(text->mapTo(page.get(), QPoint()), text->size());
    const QRect exitBox(exit->mapTo(page.get(), QPoint()), exit->size());
    const QRect cardBox(card->mapTo(page.get(), QPoint()), card->size());
    EXPECT_TRUE(page->rect().contains(cardBox)) << "the card stands whole in the page";
    EXPECT_TRUE(cardBox.contains(textBox)) << "the text inside its card";
    EXPECT_TRUE(exit->isVisible() && cardBox.contains(exitBox)) << "the way out inside the card";
    EXPECT_LE(textBox.bottom(), exitBox.top()) << "the way out below the text, not over it";

    // The lines as the field laid them out: each within its width, all of
    // them within its height.
    const QRect shown = text->viewport()->rect();
    const QTextDocument *doc = text->document();
    // Each paragraph is a block and each block holds its own wrapped lines, so both levels have to
    // be walked. The \r\n in the message makes at least two blocks.
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            // The natural width is what the line's text takes up; more than the viewport's width
            // means its end is out of sight.
            EXPECT_LE(line.naturalTextWidth(), shown.width())
                << "cut: " << block.text().mid(line.textStart(), line.textLength()).toStdString();
        }
    }
    // Together with the next check this ties the two heights to within one pixel: a document 120.4
    // high allows a viewport of 120 or 121.
    EXPECT_LE(doc->size().height(), shown.height() + 1) << "every line shown";
    EXPECT_LE(shown.height(), doc->size().height() + 1) << "no empty room between the text and the way out";
}

// 150 characters each: folders of everyday names, and one folder name longer
// than a line with nowhere to break it.
const QString kEverydayPath = u"/home/operator1/Документы/Весовая_площадка_13/резервные_копии/"
                              "2026-12-19_перед_обновлением/настройки_северных_ворот_весовой/settings/0_settings_0.yaml"_s;
const QString kUnbrokenPath = u"/home/operator/Резервная_копия_настроек_весовой_северных_ворот_перед_обновлением_"
                              "программы_19_декабря_2026_года_сделанная_оператором/0_settings_0.yaml"_s;

// Each path runs at a roomy size and at the smallest one, giving four tests named after the name
// field.
INSTANTIATE_TEST_SUITE_P(LongPaths, LoginFailureTextTest,
                         testing::Values(LongFailure{"everydayFolders", kEverydayPath, {1280, 800}},
                                         LongFailure{"everydayFolders_smallestWindow", kEverydayPath, {640, 480}},
                                         LongFailure{"aFolderLongerThanALine", kUnbrokenPath, {1280, 800}},
                                         LongFailure{"aFolderLongerThanALine_smallestWindow", kUnbrokenPath, {640, 480}}),
                         [](const testing::TestParamInfo<LongFailure> &info) { return std::string(info.param.name); });

TEST_F(LoginViewTest, atTheWindowsSmallestSizeTheCardFitsItsContentWithEveryLabelWhole)
{
    open(Start::ready, QSize(640, 480));
    struct State {
        const char *name;
        std::function<void()> make;
    };
    // The states run in order on the same page and build on each other: the error text set by the
    // second is not cleared before the third. A new state inherits whatever came before it.
    const std::vector<State> states = {
        {"sign-in", [] {}},
        {"error line", [&] { controller->signInErrorText.set(u"Неверный логин или пароль."_s); }},
        {"weighing points", [&] { selection(); }},
    };
    for (const State &state : states) {
        SCOPED_TRACE(state.name);
        state.make();
        settle();
        QWidget *card = page->card();
        EXPECT_TRUE(page->rect().contains(card->geometry())) << "the card stands whole in the page";
        // A layout short of room can press a widget below its minimum hint, which would cut the
        // content even though the card still fits in the page.
        EXPECT_GE(card->height(), card->minimumSizeHint().height()) << "not squeezed below its content";
        QWidget *logo = card->findChild<QWidget *>(u"vm.loginLogo"_s);
        ASSERT_TRUE(logo);
        EXPECT_GE(logo->height(), 48);
        EXPECT_TRUE(card->rect().contains(QRect(logo->mapTo(card, QPoint()), logo->size()))) << "the logo whole";
        // The filter field is listed for every state, but it is measured only where it is visible,
        // as are the others.
        for (vw::AppTextField *field : {page->loginField(), page->pinField(), page->selectionView()->filterField()}) {
            if (!field->isVisible())
                continue;
            // Measured with the label's own font; a text wider than its rectangle could not be
            // shown whole.
            const int needed = QFontMetrics(field->labelFont()).horizontalAdvance(field->labelText());
            EXPECT_LE(needed, field->labelRect().width()) << field->labelText().toStdString();
        }
    }
}

// Qt's own dialogs speak the interface language: the settings page's file
// dialogs are Russian in a Russian interface and English in an English one.
TEST(InterfaceLanguage, qtsOwnFileDialogTextsFollowTheInterfaceLanguage)
{
    // Takes the default locale before anything is switched. The last line goes back to it by
    // language code, for example "ru" from "ru_RU", and the test uses only EXPECT checks, so a
    // failed one does not skip that step.
    const QLocale before;
    applyInterfaceLanguage(Languages::ru.code());
    // Created after the switch, since the dialog fetches its texts while it is being built and set
    // up.
    QFileDialog dialog(nullptr, QStringLiteral("Сохранить в файл"));
    // A native dialog belongs to the platform and would offer no labels or buttons to search.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    QStringList texts;
    for (QLabel *label : dialog.findChildren<QLabel *>())
        texts << label->text();
    for (QPushButton *button : dialog.findChildren<QPushButton *>())
        texts << button->text();
    const QString all = texts.join(u'|');
    EXPECT_FALSE(all.contains(QStringLiteral("Look in"))) << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("Cancel"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("Отмена"))) << all.toStdString();
    applyInterfaceLanguage(Languages::en.code());
    // English leaves the source text as it is, so equality shows that the Russian translation is
    // gone. The switch back to Russian must then change it again, which proves both directions.
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
    applyInterfaceLanguage(Languages::ru.code());
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
    applyInterfaceLanguage(before.name().left(2));
}

} // namespace
} // namespace vm::test
