/*
 * Shows the sign-in page as one of three parts over a background picture: the start-up progress, a
 * check mark or the sign-in card, all centred in the same grid cell. The controller's observables
 * choose the part through scheduleFront() and updateFront(), which cross-fades from the old one to
 * the new. The card is built late by ensureCard(), and code that touches its widgets has to call
 * that first or check m_card. Within the card a stack switches between the sign-in fields and the
 * weighing-point selection. Input goes to the controller, and its observables bring the outcome
 * back.
 */
#include "ui/page/login/login_page.h"

#include "domain/enums/app_modes.h"
#include "domain/enums/languages.h"
#include "domain/model/settings/global_settings_model.h"
#include "domain/store/settings/sys_settings_store.h"
#include "domain/store/store_tasks.h"
#include "ui/l18n/app_localization.h"
#include "ui/page/login/login_components.h"
#include "ui/page/login/login_page_controller.h"
#include "ui/router/navigator.h"
#include "ui/theme/app_themes.h"
#include "ui/widget/asset_image.h"
#include "ui/widget/dialogs/app_alert_dialog.h"
#include "ui/window/first_paint_probe.h"
#include "utils/app_start/app_startup.h"
#include "utils/services.h"
#include "vorn_widgets/core/follow.h"
#include "vorn_widgets/core/icons.h"
#include "vorn_widgets/core/kit_env.h"
#include "vorn_widgets/core/overlay.h"
#include "vorn_widgets/theme/app_theme.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_card.h"
#include "vorn_widgets/widgets/app_content.h"
#include "vorn_widgets/widgets/app_dropdown.h"
#include "vorn_widgets/widgets/app_popup_menu.h"
#include "vorn_widgets/widgets/app_text_field.h"
#include "vorn_widgets/widgets/app_version.h"

#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QVariantAnimation>

namespace vm {
namespace {

constexpr int kFadeMs = 600;
constexpr int kCheckMarkSize = 24 * 8;
constexpr int kCardGap = 40;
constexpr int kFieldIndent = 40;
constexpr int kPageMargin = 16;
constexpr int kIconButtonWidth = 40;
constexpr int kLogoMaxHeight = 120;
constexpr int kLogoMinHeight = 48;

QColor goodGreen()
{
    return QColor::fromRgba(0xFF4CAF50);
}

// The button is returned without a parent; the layout it is put into gives it one, and with that
// an owner.
vw::AppButton *iconButton(vw::Icon icon, std::function<void()> onPressed)
{
    auto *button = new vw::AppButton(vw::ButtonSetup{.onPressed = std::move(onPressed),
                                                    .isPadding = false,
                                                    .prefixIcon = icon,
                                                    .textButton = true});
    // An icon needs no room of a labelled button's width; the fields take it.
    button->setFixedWidth(kIconButtonWidth);
    return button;
}

// A field with its button at the end: the kit's field draws no icons of its
// own under a label.
QWidget *withSuffix(QWidget *field, QWidget *suffix)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(field, 1);
    layout->addWidget(suffix, 0, Qt::AlignVCenter);
    return row;
}

// A coroutine's parameters live in its frame, so everything is taken by value. The fields are
// guarded pointers: if either has gone with the dialog, nothing is applied.
QCoro::Task<> acceptSettings(LoginPageController *controller, QPointer<vw::AppTextField> domain,
                             QPointer<QCheckBox> unsafe, std::shared_ptr<Languages> language)
{
    if (!domain || !unsafe)
        co_return;
    co_await controller->applySettings(domain->text(), unsafe->isChecked(), *language);
}

// Nothing reaches the controller before the user accepts: the address and the check box are read
// from their widgets at that moment, and the language is gathered in `chosen`. Closing the dialog
// in another way drops all three.
QCoro::Task<> showSettingsDialog(LoginPageController *controller, QWidget *over)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    auto *serverBody = new QWidget;
    auto *serverColumn = new QVBoxLayout(serverBody);
    serverColumn->setContentsMargins(0, 0, 0, 0);
    auto *domain = new vw::AppTextField(vw::TextFieldSetup{
        .decoration = vw::InputDecoration{l10n::text(l10n::key::settingsPage_network_domainCardDomainPrefix),
                                          QStringLiteral("https://server.example")},
        .initialValue = controller->domain()});
    domain->setObjectName(QStringLiteral("vm.loginSettings.domain"));
    serverColumn->addWidget(domain);
    auto *unsafeRow = new QHBoxLayout;
    unsafeRow->addWidget(new QLabel(l10n::text(l10n::key::settingsPage_network_domainCardUnsafePrefix)));
    auto *unsafe = new QCheckBox;
    unsafe->setObjectName(QStringLiteral("vm.loginSettings.unsafe"));
    unsafe->setChecked(controller->unsafe());
    unsafeRow->addWidget(unsafe);
    unsafeRow->addStretch(1);
    serverColumn->addLayout(unsafeRow);
    column->addWidget(new vw::AppContent(
        vw::ContentSetup{.title = l10n::text(l10n::key::settingsPage_network_domenCardTitle), .content = serverBody}));

    // The searchable drop-down of the languages; clearing it chooses the
    // default settings' language, which it then shows.
    auto chosen = std::make_shared<Languages>(controller->language());
    // Used whenever the drop-down is cleared, so that there is always some language to apply.
    const Languages fallback = GlobalSettingsModel::defaultValue().language;
    vw::DropdownItems languages;
    for (const Languages &l : Languages::values())
        languages.items.push_back(QVariant(l.value()));
    // The items carry the languages' numeric values, turned back with fromIndex() for the label.
    // An invalid variant means that nothing is chosen and gets an empty label.
    languages.label = [](const QVariant &v) {
        return v.isValid() ? l10n::text(Languages::fromIndex(v.toInt()).labelKey()) : QString();
    };
    auto *interfaceBody = new QWidget;
    auto *languageRow = new QHBoxLayout(interfaceBody);
    languageRow->setContentsMargins(0, 0, 0, 0);
    languageRow->addWidget(new QLabel(l10n::text(l10n::key::settingsPage_global_interfaceCardLanguagePref)));
    // The change handler needs the drop-down it is itself passed to. It captures this shared slot,
    // which is filled once the constructor has returned; the pointer inside turns null when the
    // drop-down is destroyed.
    auto dropdownSlot = std::make_shared<QPointer<vw::AppDropdown>>();
    auto *language = new vw::AppDropdown(vw::DropdownSetup{
        .items = std::move(languages),
        .value = QVariant(chosen->value()),
        .onChanged =
            [chosen, fallback, dropdownSlot](const QVariant &v) {
                *chosen = v.isValid() ? Languages::fromIndex(v.toInt()) : fallback;
                // A real choice is complete with the assignment above; only a cleared field needs
                // the default put back on show.
                if (v.isValid())
                    return;
                // The drop-down takes the cleared value after telling it: the
                // default goes in once it has.
                QMetaObject::invokeMethod(
                    dropdownSlot->data(),
                    [dropdownSlot, fallback] {
                        // By the time the queued call runs, the dialog may be closed or another
                        // language picked. Only a drop-down that still exists and is still empty
                        // receives the default.
                        if (*dropdownSlot && !(*dropdownSlot)->logic().value().isValid())
                            (*dropdownSlot)->setValue(QVariant(fallback.value()));
                    },
                    Qt::QueuedConnection);
            },
        .flex = 1,
        .showClearButton = true});
    *dropdownSlot = language;
    language->setObjectName(QStringLiteral("vm.loginSettings.language"));
    languageRow->addWidget(language, 1);
    column->addWidget(new vw::AppContent(
        vw::ContentSetup{.title = l10n::text(l10n::key::settingsPage_global_interfaceCardTitle), .content = interfaceBody}));

    // The fields belong to the dialog's content, while the accept handler keeps copies of these
    // pointers; guarded ones show when the fields have gone.
    QPointer<vw::AppTextField> domainPtr = domain;
    QPointer<QCheckBox> unsafePtr = unsafe;
    AppAlertDialog dialog(AppAlertDialog::Setup{
        .content = content,
        .title = l10n::text(l10n::key::loginPage_settingsDialogTitle),
        .onAcceptPressed = [controller, domainPtr, unsafePtr, chosen] {
            // The work is done by a free function instead of a coroutine lambda, whose captures
            // would be lost if the lambda were destroyed during a suspension.
            return acceptSettings(controller, domainPtr, unsafePtr, chosen);
        }});
    co_await dialog.show(true, over);
}

} // namespace

// The logo, as large as the card lets it be: the card gives up the logo's
// height before any field's when the window is small.
class LogoView final : public QWidget {
public:
    LogoView()
    {
        setObjectName(QStringLiteral("vm.loginLogo"));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    void setPicture(const QPixmap &picture)
    {
        m_picture = picture;
        update();
    }
    // Where the picture is drawn, whole, in the middle.
    QRect pictureRect() const
    {
        // Without a picture there is no proportion to scale by, and the empty rectangle makes
        // nothing be drawn.
        if (m_picture.isNull())
            return {};
        // The picture is fitted whole into a box of the widget's height and at most 120 pixels of
        // width, despite the constant's name. A picture of 240 x 120 in a widget of 300 x 100
        // becomes 120 x 60 and stands at (90, 20).
        const QSize size = m_picture.size().scaled(std::min(width(), kLogoMaxHeight), height(), Qt::KeepAspectRatio);
        return QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    }
    QSize sizeHint() const override { return {kLogoMaxHeight, kLogoMaxHeight}; }
    // The gap between the hint of 120 and this minimum of 48 is the height the layout may take
    // from the logo.
    QSize minimumSizeHint() const override { return {kLogoMinHeight, kLogoMinHeight}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawPixmap(pictureRect(), m_picture);
    }

private:
    QPixmap m_picture;
};

// Both `startup` and `sysSettings` may be null: the progress then has no steps to follow, and the
// ordinary background is used. The card is not built here; the first paint asks for it, or an
// observable that needs it sooner.
LoginPage::LoginPage(LoginPageController &controller, AppStartup *startup, const SysSettingsStore *sysSettings,
                     QWidget *parent)
    : QWidget(parent), m_controller(controller), m_sysSettings(sysSettings)
{
    setObjectName(QStringLiteral("LoginPage"));
    // Every control of the page is drawn in the sign-in theme (its red), light and dark alike.
    vw::setThemeScope(this, []() -> const vw::ThemeData & { return appTheme().loginTheme(); });
    // The picture first: its decoding takes milliseconds, which the start
    // spends here while the font list is still being read aside (main.cpp);
    // the page's first text waits for that list, the picture does not.
    vw::followThemeAndLanguage(this, [this] { applyBackground(); });
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(kPageMargin, kPageMargin, kPageMargin, kPageMargin);
    m_progress = new StartupProgressView(controller, startup);
    grid->addWidget(m_progress, 0, 0, Qt::AlignCenter);
    m_checkMark = new QLabel;
    grid->addWidget(m_checkMark, 0, 0, Qt::AlignCenter);
    m_cardHolder = new QWidget;
    auto *holder = new QVBoxLayout(m_cardHolder);
    holder->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(m_cardHolder, 0, 0, Qt::AlignCenter);

    // The controller runs without widgets and shows the window through this callback. The window
    // is looked up at the time of the call, since the page may be put into it only after
    // construction.
    controller.showWindow = [this] {
        QWidget *w = window();
        // show() alone would leave a minimised window minimised.
        if (w->isMinimized())
            w->showNormal();
        w->show();
        w->raise();
    };

    m_subscriptions.push_back(controller.isInitialized.subscribe([this](bool) { scheduleFront(); }));
    m_subscriptions.push_back(controller.showCheckMark.subscribe([this](bool) { scheduleFront(); }));
    // The indexes follow the order in which buildCard() adds the pages: 0 for the sign-in fields,
    // 1 for the weighing points. The card has to exist first, as m_content is set while it is
    // built.
    m_subscriptions.push_back(controller.weightZones.subscribe([this](const auto &zones) {
        ensureCard();
        m_content->setCurrentIndex(zones.empty() ? 0 : 1);
    }));
    m_subscriptions.push_back(controller.focusRequest.subscribe([this](LoginField) { applyFocus(); }));
    // The observed value is itself a pointer to an observable and may be null. The subscription to
    // the former status is dropped before anything else, so that the icon never follows two of
    // them; without a status the icon is hidden.
    m_subscriptions.push_back(controller.connectivityStatus.subscribe([this](Obs<std::optional<NetworkStatus>> *status) {
        ensureCard();
        m_networkSubscription.reset();
        if (!status) {
            m_network->hide();
            return;
        }
        m_networkSubscription = status->subscribe([this](const std::optional<NetworkStatus> &) { applyCardTexts(); });
        applyCardTexts();
    }));
    vw::followThemeAndLanguage(this, [this] { applyCardTexts(); });
    // Called directly and not queued, so that the part to show is settled before the page is first
    // painted.
    updateFront();

    // The navigator starts the controller once this view is shown: it shows
    // the window (hidden until now) and sets up or refuses the start.
}

LoginPage::~LoginPage() = default;

QWidget *LoginPage::card() const
{
    return m_cardHolder;
}

// Builds the card once and returns at once on later calls, so whatever needs the card's widgets
// can call it freely.
void LoginPage::ensureCard()
{
    if (m_card)
        return;
    // The check mark gets its picture here too, which is why updateFront() calls this for the
    // check mark as well as for the card.
    m_checkMark->setPixmap(vw::iconPixmap(vw::Icon::Check, goodGreen(), kCheckMarkSize, devicePixelRatioF()));
    m_cardHolder->layout()->addWidget(buildCard());
    // Earlier calls returned early for want of a card, so the present texts, colours and network
    // state go in now. The width follows, because the card's content sets a lower limit to it.
    applyCardTexts();
    updateCardWidth();
}

// 0 is the progress, 1 the check mark, 2 the card. updateFront() and finishCrossFade() list their
// parts in this same order. The check mark's flag counts only once the set-up is done.
int LoginPage::frontIndex() const
{
    if (!m_controller.isInitialized.value())
        return 0;
    return m_controller.showCheckMark.value() ? 1 : 2;
}

QWidget *LoginPage::buildCard()
{
    auto *top = new QWidget;
    auto *topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(0, 0, 0, 0);
    // Stretches of 1 : 2 : 1 balance this empty left side against the icons on the right, so the
    // logo stands in the middle of the card.
    topRow->addStretch(1);
    m_logo = new LogoView;
    topRow->addWidget(m_logo, 2);
    auto *icons = new QVBoxLayout;
    icons->setSpacing(4);
    auto *settings = iconButton(vw::Icon::Settings, [this] { openSettingsDialog(); });
    settings->setObjectName(QStringLiteral("loginSettingsButton"));
    icons->addWidget(settings, 0, Qt::AlignRight);
    m_network = new QLabel;
    m_network->hide();
    icons->addWidget(m_network, 0, Qt::AlignRight);
    icons->addStretch(1);
    auto *iconHolder = new QWidget;
    iconHolder->setLayout(icons);
    topRow->addWidget(iconHolder, 1, Qt::AlignTop);

    m_content = new QStackedWidget;
    m_content->addWidget(buildLoginComponent());
    m_selection = new WeighingSelectionView(m_controller);
    m_content->addWidget(m_selection);
    // The card is as large as the content it shows, not the larger of the two.
    QObject::connect(m_content, &QStackedWidget::currentChanged, m_content, [stack = m_content](int current) {
        // A stacked widget takes the largest size hint of its pages, but a page with an Ignored
        // policy adds nothing to it. Switching the policies along with the page makes the card fit
        // the content on show.
        for (int i = 0; i < stack->count(); ++i)
            stack->widget(i)->setSizePolicy(i == current ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                                            i == current ? QSizePolicy::Preferred : QSizePolicy::Ignored);
        stack->updateGeometry();
    });
    // The sign-in page became current with the first addWidget(), before the handler above was
    // connected, so the other page has to be set aside by hand.
    m_selection->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);

    auto *version = new vw::AppVersion(vw::AppVersion::Setup{.prefix = l10n::text(l10n::key::glabels_appVer)});
    auto *versionRow = new QWidget;
    auto *versionLayout = new QHBoxLayout(versionRow);
    versionLayout->setContentsMargins(0, 8, 0, 0);
    versionLayout->addStretch(1);
    versionLayout->addWidget(version);
    vw::followThemeAndLanguage(version, [version] { version->setPrefix(l10n::text(l10n::key::glabels_appVer)); });

    auto *gap = new QWidget;
    gap->setFixedHeight(kCardGap);
    m_card = new vw::AppCard(vw::CardSetup{.children = {top, gap, m_content, versionRow},
                                          .spacing = QMargins(24, 24, 24, 16)});
    return m_card;
}

QWidget *LoginPage::buildLoginComponent()
{
    auto *component = new QWidget;
    auto *column = new QVBoxLayout(component);
    column->setContentsMargins(kFieldIndent, 0, 0, 0);
    column->setSpacing(8);

    auto *more = iconButton(vw::Icon::Search, [this] { openRecentUsersMenu(); });
    more->setObjectName(QStringLiteral("moreLoginButton"));
    // The button's handler is not told where the pointer was. The page therefore watches the
    // button's mouse events and notes the position in eventFilter().
    more->installEventFilter(this);
    m_moreLogin = more;
    m_loginField = new vw::AppTextField(vw::TextFieldSetup{
        .decoration = vw::InputDecoration{l10n::text(l10n::key::loginPage_loginTextField), {}},
        .onChanged = [c = &m_controller](const QString &text) { c->setLogin(text); },
        .onEditingComplete = [this] { m_controller.focusRequest.setForced(LoginField::pin); }});
    m_loginField->lineEdit()->setMaxLength(LoginPageController::kLoginMaxLength);
    column->addWidget(withSuffix(m_loginField, more));

    // The open eye while the PIN is hidden, the crossed-out one while it shows.
    auto *eyes = new QWidget;
    auto *eyesRow = new QHBoxLayout(eyes);
    eyesRow->setContentsMargins(0, 0, 0, 0);
    m_eye = iconButton(vw::Icon::Visibility, [c = &m_controller] { c->onObscurePinButtonPressed(); });
    m_eyeOff = iconButton(vw::Icon::VisibilityOff, [c = &m_controller] { c->onObscurePinButtonPressed(); });
    eyesRow->addWidget(m_eye);
    eyesRow->addWidget(m_eyeOff);
    m_pinField = new vw::AppTextField(vw::TextFieldSetup{
        .decoration = vw::InputDecoration{l10n::text(l10n::key::loginPage_pinTextField), {}},
        .onChanged = [c = &m_controller](const QString &text) { c->setPin(text); },
        .onEditingComplete = [c = &m_controller] { c->life().spawn(c->onSignInButtonPressed()); }});
    m_pinField->lineEdit()->setMaxLength(LoginPageController::kPinMaxLength);
    // Only digits can be typed; the star in the pattern also allows the empty text, so the field
    // can be cleared.
    m_pinField->lineEdit()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_pinField->lineEdit()));
    m_pinField->lineEdit()->setEchoMode(QLineEdit::Password);
    column->addWidget(withSuffix(m_pinField, eyes));
    // The layout's own spacing of 8 still applies, so 16 - 8 = 8 is added to make a gap of 16
    // below the PIN.
    column->addSpacing(16 - column->spacing());

    m_error = new QLabel;
    m_error->setWordWrap(true);
    m_error->hide();
    column->addWidget(m_error);

    m_signingIn = new QProgressBar;
    // Equal limits of 0 make Qt show a bar that moves without an end, as the length of a sign-in
    // is not known.
    m_signingIn->setRange(0, 0);
    m_signingIn->setTextVisible(false);
    m_signingIn->setFixedHeight(6);
    QPalette bar = m_signingIn->palette();
    bar.setColor(QPalette::Highlight, appTheme().loginTheme().primary);
    m_signingIn->setPalette(bar);
    m_signingIn->hide();
    // The page is drawn in the sign-in theme: its red, in light and dark alike.
    vw::ButtonSetup signIn{.text = l10n::text(l10n::key::buttons_signIn),
                          .backgroundColor = appTheme().loginTheme().primary,
                          .enabled = false,
                          .suffixIcon = vw::Icon::LockOpen};
    signIn.onPressedAsync = [c = &m_controller] { return c->onSignInButtonPressed(); };
    m_signInButton = new vw::AppButton(std::move(signIn));
    m_signInButton->setObjectName(QStringLiteral("signInButton"));
    // The bar takes the button's place without moving the fields.
    auto *action = new QWidget;
    auto *actionLayout = new QVBoxLayout(action);
    actionLayout->setContentsMargins(0, 0, 0, 0);
    actionLayout->addWidget(m_signingIn, 0, Qt::AlignVCenter);
    actionLayout->addWidget(m_signInButton, 0, Qt::AlignLeft | Qt::AlignVCenter);
    // A hidden widget gives up its room in a layout, and the bar is lower than the button. Fixing
    // the holder at the button's height keeps the row the same whichever of the two is shown.
    action->setFixedHeight(m_signInButton->sizeHint().height());
    column->addWidget(action);
    // Room the card has to spare stays below the button, so the fields stand
    // still when the error line comes and goes.
    column->addStretch(1);

    // Text the controller sets by itself, such as for a chosen user, has to reach the field, but
    // the user's own typing also returns this way. Comparing first leaves the cursor alone while
    // typing; the PIN below does the same.
    m_subscriptions.push_back(m_controller.login.subscribe([this](const QString &text) {
        if (m_loginField->text() != text)
            m_loginField->setText(text);
    }));
    m_subscriptions.push_back(m_controller.pin.subscribe([this](const QString &text) {
        if (m_pinField->text() != text)
            m_pinField->setText(text);
    }));
    m_subscriptions.push_back(
        m_controller.signInEnabled.subscribe([this](bool enabled) { m_signInButton->setActionEnabled(enabled); }));
    // The bar and the button exclude each other, so the sign-in cannot be pressed again while one
    // is running.
    m_subscriptions.push_back(m_controller.isSigningIn.subscribe([this](bool running) {
        m_signingIn->setVisible(running);
        m_signInButton->setVisible(!running);
    }));
    auto showPin = [this](bool visible) {
        m_pinField->lineEdit()->setEchoMode(visible ? QLineEdit::Normal : QLineEdit::Password);
        m_eye->setVisible(!visible);
        m_eyeOff->setVisible(visible);
    };
    // Applied once by hand, so that from the start exactly one of the two eyes shows and the echo
    // mode agrees with it.
    showPin(m_controller.pinVisible.value());
    m_subscriptions.push_back(m_controller.pinVisible.subscribe(showPin));
    m_subscriptions.push_back(m_controller.signInErrorText.subscribe([this](const std::optional<QString> &text) {
        m_error->setText(text.value_or(QString()));
        m_error->setVisible(text.has_value());
    }));
    return component;
}

void LoginPage::applyBackground()
{
    // The background follows the theme and the application modes.
    const bool containerGroups = m_sysSettings && m_sysSettings->repository().appMode().contains(AppModes::conGroups);
    // Without a settings store the modes are unknown and the ordinary picture is taken.
    m_backgroundPath = containerGroups ? appTheme().backgroundCtImagePath() : appTheme().backgroundImagePath();
    // If this gives a null pixmap, paintEvent() fills the page with a gradient instead.
    m_background = assetPixmap(m_backgroundPath);
    update();
}

// Runs after a change of theme, language or network status, and at the end of ensureCard(). While
// there is no card it can simply return, because building one calls it again.
void LoginPage::applyCardTexts()
{
    if (!m_card)
        return;
    const vw::AppThemeI &t = vw::theme();
    m_logo->setPicture(assetPixmap(QStringLiteral("assets/images/logoKS.png")));
    m_error->setFont(vw::TextStyle(t.theme().bodyLarge).withSize(16).font());
    QPalette bad = m_error->palette();
    bad.setColor(QPalette::WindowText, QColor::fromRgba(0xFFF44336));
    m_error->setPalette(bad);
    m_signInButton->setLabel(l10n::text(l10n::key::buttons_signIn));
    // The page is made before the settings name the language.
    m_loginField->setLabelText(l10n::text(l10n::key::loginPage_loginTextField));
    m_pinField->setLabelText(l10n::text(l10n::key::loginPage_pinTextField));
    // No icon until the platform has reported the network at all.
    m_network->setVisible(false);
    // Two things can be missing: the observable itself, and a value in it. Either way the icon
    // stays hidden, as set just above.
    if (Obs<std::optional<NetworkStatus>> *status = m_controller.connectivityStatus.value();
        status && status->value()) {
        const std::optional<NetworkStatus> s = status->value();
        // Only `none` is drawn in red; any other reported status counts as connected and is green.
        // The tooltip names the exact one.
        const bool off = s == NetworkStatus::none;
        m_network->setPixmap(vw::iconPixmap(vw::Icon::NetworkCheck,
                                            off ? QColor::fromRgba(0xFFF44336) : goodGreen(), 24, devicePixelRatioF()));
        m_network->setToolTip(s ? l10n::text(l10n::connectivityStatusKey(int(*s))) : QString());
        m_network->show();
    }
}

QString LoginPage::backgroundPath() const
{
    return m_backgroundPath;
}

// Odd presets get the mirrored picture: 3 is mirrored, 4 is not. Comparing with 0 instead of 1
// also covers negative odd numbers, for which % gives -1 in C++.
bool LoginPage::isBackgroundMirrored() const
{
    return m_controller.preset % 2 != 0;
}

void LoginPage::updateFront()
{
    const int front = frontIndex();
    if (front > 0)
        ensureCard();
    // The part is already in front, or fading in: a running fade goes on undisturbed and only the
    // width is brought up to date.
    if (front == m_front) {
        updateCardWidth();
        return;
    }
    QWidget *parts[] = {m_progress, m_checkMark, m_cardHolder};
    // Has to run before m_front changes: it settles a fade still under way by showing the part
    // m_front names and hiding the others, and that part is then the one to fade out.
    finishCrossFade();
    const int outgoing = m_front;
    m_front = front;
    updateCardWidth();
    const int ms = vw::animationMs(kFadeMs);
    // Switches at once when there is nothing to fade from, when the animation has no length, or
    // when the page is not visible and nobody would see it.
    if (outgoing < 0 || ms <= 0 || !isVisible()) {
        for (int i = 0; i < 3; ++i)
            parts[i]->setVisible(i == front);
        // No fade was run, so there is no animation time to pass on.
        if (front == 2)
            reportSignInUsable(0);
        return;
    }
    // Both stand in the one centred cell while the old fades out and the new in.
    QWidget *from = parts[outgoing];
    QWidget *to = parts[front];
    auto *fromEffect = new QGraphicsOpacityEffect(from);
    auto *toEffect = new QGraphicsOpacityEffect(to);
    toEffect->setOpacity(0);
    // The widget takes ownership of its effect. finishCrossFade() removes both again, which also
    // deletes them.
    from->setGraphicsEffect(fromEffect);
    to->setGraphicsEffect(toEffect);
    to->show();
    // Both parts lie in the same cell, so the new one goes on top to receive the clicks.
    to->raise();
    m_crossFade = new QVariantAnimation(this);
    m_crossFade->setObjectName(QStringLiteral("vm.loginCrossFade"));
    m_crossFade->setDuration(ms);
    m_crossFade->setStartValue(0.0);
    m_crossFade->setEndValue(1.0);
    // The two opacities add up to 1 throughout: halfway through, both parts stand at 0.5. The
    // effects are captured as bare pointers, which holds because finishCrossFade() disconnects the
    // animation before it deletes them.
    QObject::connect(m_crossFade, &QVariantAnimation::valueChanged, this, [fromEffect, toEffect](const QVariant &v) {
        fromEffect->setOpacity(1 - v.toDouble());
        toEffect->setOpacity(v.toDouble());
    });
    QObject::connect(m_crossFade, &QVariantAnimation::finished, this, [this, front, outgoing, ms] {
        finishCrossFade();
        // From the check mark: the start-up's last step was followed by its second, then this fade.
        if (front == 2)
            reportSignInUsable(ms + (outgoing == 1 ? LoginPageController::kCheckMarkMs : 0));
    });
    m_crossFade->start();
}

void LoginPage::scheduleFront()
{
    // Changes made together (set up and no check mark, on a later opening)
    // make one cross-fade, straight to where they lead.
    if (m_frontPending)
        return;
    // Set until the queued call runs, so however many observables change in the meantime,
    // updateFront() is called once and sees their final values.
    m_frontPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the update, so that a change made during it can queue another. With
            // the page as the call's context, Qt drops the call if the page is destroyed first.
            m_frontPending = false;
            updateFront();
        },
        Qt::QueuedConnection);
}

// Ends a fade in its final state, whether it ran out or is cut short by another, and does no harm
// when none is running.
void LoginPage::finishCrossFade()
{
    if (m_crossFade) {
        // The member is emptied first, and the animation disconnected before it is stopped, so no
        // further value reaches the effects. deleteLater() is needed because this also runs from
        // the animation's own finished signal.
        QVariantAnimation *animation = m_crossFade;
        m_crossFade = nullptr;
        animation->disconnect(this);
        animation->stop();
        animation->deleteLater();
    }
    QWidget *parts[] = {m_progress, m_checkMark, m_cardHolder};
    for (int i = 0; i < 3; ++i) {
        // Passing null deletes the effect. Left in place, it would make Qt draw the whole part
        // through an intermediate picture at every paint.
        parts[i]->setGraphicsEffect(nullptr);
        parts[i]->setVisible(i == m_front);
    }
}

void LoginPage::updateCardWidth()
{
    // 15 : 70 : 15 across the page, the middle at most 1280, then 25 : 50 : 25.
    const int middle = std::min(1280, width() * 70 / 100);
    // Never narrower than its content, so that no label is cut.
    const int content = m_card && m_card->layout() ? m_card->layout()->minimumSize().width() : 0;
    // A page 1366 wide gives a middle of 956 and a card of 478; one of 2560 is held to 1280 and
    // gives 640. A page of 600 would give 210, which the lower limit lifts to 320. Content that
    // needs more than the result wins over both.
    m_cardHolder->setFixedWidth(std::max({320, middle / 2, content}));
}

void LoginPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateCardWidth();
}

void LoginPage::paintEvent(QPaintEvent *)
{
    // Later paints skip this. Building the card right here would hold up the picture and change
    // the layout in the middle of painting.
    if (!m_cardAsked) {
        // Once this first paint is done, while the start-up's first step pauses.
        m_cardAsked = true;
        QMetaObject::invokeMethod(this, [this] { ensureCard(); }, Qt::QueuedConnection);
    }
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_background.isNull()) {
        QLinearGradient sky(0, 0, 0, height());
        sky.setColorAt(0, vw::theme().theme().dark ? QColor(0x26, 0x32, 0x38) : QColor(0x90, 0xCA, 0xF9));
        sky.setColorAt(1, vw::theme().theme().dark ? QColor(0x3E, 0x27, 0x23) : QColor(0xFF, 0xE0, 0x82));
        p.fillRect(rect(), sky);
        return;
    }
    // Cover the page, cut to the middle.
    const QSize scaled = m_background.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
    // The scaled picture is at least as large as the page both ways, so one offset is zero or
    // negative and the overhang is cut equally on both sides. A picture of 1600 x 900 on a page of
    // 1000 x 800 becomes 1422 x 800 and starts at x = -211.
    const QRect target(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
    if (isBackgroundMirrored()) {
        // Together the two calls send each x to width - x. The translation comes first because Qt
        // applies the later call to the coordinates first; in the other order the picture would
        // land outside the page.
        p.translate(width(), 0);
        p.scale(-1, 1);
    }
    p.drawPixmap(target, m_background);
}

// Only looks on: the event is not consumed, so the button still gets its press. The press comes
// before the click, which means the controller already has the position when openRecentUsersMenu()
// asks for the menu.
bool LoginPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_moreLogin && event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        m_controller.setMoreLoginLastTapPosition(mouse->globalPosition().toPoint());
    }
    return QWidget::eventFilter(watched, event);
}

void LoginPage::applyFocus()
{
    // A request may come before the first paint has led to a card, and the fields' pointers are
    // set only when it is built.
    ensureCard();
    switch (m_controller.focusRequest.value()) {
    case LoginField::login:
        m_loginField->lineEdit()->setFocus(Qt::OtherFocusReason);
        break;
    case LoginField::pin:
        m_pinField->lineEdit()->setFocus(Qt::OtherFocusReason);
        break;
    case LoginField::weightZoneFilter:
        m_selection->filterField()->lineEdit()->setFocus(Qt::OtherFocusReason);
        break;
    }
}

void LoginPage::openRecentUsersMenu()
{
    const std::optional<RecentUsersMenu> menu = m_controller.onMoreLoginTap();
    // The controller decides whether there is a menu to show; without one the tap does nothing.
    if (!menu)
        return;
    LoginPageController *controller = &m_controller;
    // The items are built by a callback, so it gets its own copy of the entries and does not refer
    // to this function's locals.
    const QList<RecentUserEntry> entries = menu->entries;
    vw::AppPopUpModalMenu popup{.itemsBuilder = [controller, entries] {
        std::vector<QWidget *> items;
        for (const RecentUserEntry &entry : entries) {
            const qint64 id = entry.userId;
            // The handler has to know the button it is given to, so it looks it up in this slot,
            // filled just after the button is made. Through the button it finds the layer to
            // close.
            auto slot = std::make_shared<QPointer<vw::AppButton>>();
            auto *button = new vw::AppButton(vw::ButtonSetup{.onPressed =
                                                                [slot, controller, id] {
                                                                    if (*slot)
                                                                        vw::closeEnclosingLayer(*slot);
                                                                    controller->onRecentUserChosen(id);
                                                                },
                                                            .text = entry.name,
                                                            .mainAxisAlignment = Qt::AlignLeft,
                                                            .mainAxisSize = vw::MainAxisSize::Min,
                                                            .prefixIcon = vw::Icon::PasteGo,
                                                            .textButton = true});
            *slot = button;
            items.push_back(new vw::AppCard(vw::CardSetup{.elevation = 2, .children = {button}}));
        }
        return items;
    }};
    runDetached(popup.show(menu->anchor, this));
}

void LoginPage::openSettingsDialog()
{
    // Started without waiting, so the button's handler returns at once while the dialog stays
    // open. The dialog is placed over the whole window, not over the page alone.
    runDetached(showSettingsDialog(&m_controller, window()));
}

void registerLoginPage(PageRegistry &pages)
{
    pages.add(route::login,
              PageBinding{.makeController =
                              [](const RouteContext &c) -> std::unique_ptr<PageController> {
                                  return std::make_unique<LoginPageController>(c.services, c.navigator);
                              },
                          .makeView = [](PageController *controller, const RouteContext &c) -> QWidget * {
                              // The cast holds because makeController in this same binding creates
                              // the controller. The two services are passed on as pointers, and
                              // the page copes with either being null.
                              return new LoginPage(*static_cast<LoginPageController *>(controller),
                                                   c.services.find<AppStartup>(), c.services.find<SysSettingsStore>());
                          }});
}

} // namespace vm
