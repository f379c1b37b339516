#pragma once

#include "utils/obs.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <vector>

class QLabel;
class QProgressBar;
class QStackedWidget;
class QVariantAnimation;
class QVBoxLayout;

namespace vw {
class AppButton;
class AppCard;
class AppTextField;
}

namespace vm {

class AppStartup;
class LoginPageController;
class LogoView;
class PageRegistry;
class StartupProgressView;
class SysSettingsStore;
class WeighingSelectionView;

// The sign-in page's view: the background picture, and in front of it, in
// turn, the start-up progress, a check mark and the sign-in card with its
// sign-in or weighing-point content. Everything it shows comes from the
// controller's observables.
class LoginPage final : public QWidget {
public:
    LoginPage(LoginPageController &controller, AppStartup *startup, const SysSettingsStore *sysSettings,
              QWidget *parent = nullptr);
    ~LoginPage() override;

    // For tests: the parts a user works with (the card is made when asked for).
    vw::AppTextField *loginField() { return ensureCard(), m_loginField; }
    vw::AppTextField *pinField() { return ensureCard(), m_pinField; }
    vw::AppButton *signInButton() { return ensureCard(), m_signInButton; }
    QWidget *moreLoginButton() { return ensureCard(), m_moreLogin; }
    vw::AppButton *pinEyeButton() { return ensureCard(), m_eye; }
    // The card's red line under the fields (hidden while there is none).
    QLabel *errorLine() { return ensureCard(), m_error; }
    QWidget *card() const;
    WeighingSelectionView *selectionView() { return ensureCard(), m_selection; }
    // Which of the three is in front: 0 progress, 1 check mark, 2 card.
    int frontIndex() const;

    // The picture behind the page and whether it is mirrored (odd presets).
    QString backgroundPath() const;
    bool isBackgroundMirrored() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The check mark and the card are shown only once the start-up is done:
    // they are made after the page's first paint (or when first needed), so
    // that the first paint waits for the background and the progress alone.
    void ensureCard();
    QWidget *buildCard();
    QWidget *buildLoginComponent();
    // Cross-fades from the part in front to the one the controller asks for.
    void updateFront();
    void scheduleFront();
    // Ends a running cross-fade at once: only the part in front stays.
    void finishCrossFade();
    void updateCardWidth();
    void applyBackground();
    void applyCardTexts();
    void openRecentUsersMenu();
    void openSettingsDialog();
    void applyFocus();

    LoginPageController &m_controller;
    const SysSettingsStore *m_sysSettings;
    StartupProgressView *m_progress = nullptr;
    QLabel *m_checkMark = nullptr;
    QWidget *m_cardHolder = nullptr;
    vw::AppCard *m_card = nullptr;
    LogoView *m_logo = nullptr;
    QLabel *m_network = nullptr;
    QStackedWidget *m_content = nullptr;
    WeighingSelectionView *m_selection = nullptr;
    vw::AppTextField *m_loginField = nullptr;
    vw::AppTextField *m_pinField = nullptr;
    vw::AppButton *m_eye = nullptr;
    vw::AppButton *m_eyeOff = nullptr;
    QWidget *m_moreLogin = nullptr;
    QLabel *m_error = nullptr;
    QProgressBar *m_signingIn = nullptr;
    vw::AppButton *m_signInButton = nullptr;
    bool m_cardAsked = false;
    int m_front = -1;
    bool m_frontPending = false;
    QPointer<QVariantAnimation> m_crossFade;
    QPixmap m_background;
    QString m_backgroundPath;
    std::vector<Subscription> m_subscriptions;
    Subscription m_networkSubscription;
};

// Registers the page of "/login" with the navigator.
void registerLoginPage(PageRegistry &pages);

} // namespace vm
