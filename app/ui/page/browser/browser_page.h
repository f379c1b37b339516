#pragma once
// The page of "/browser": the frame of every browser section. From the
// outside in: the debug banner, the top bar (drawer button, section title,
// quick tabs, help, settings), the work-point band at the left edge, the
// body with the current section, and the navigation drawer laid over it.

#include "ui/page/browser_core/browser_page_controller.h"

#include <QWidget>

#include <vector>

class QLabel;

namespace vw {
class AppButton;
class ElidedLabel;
}

namespace vm {

class BrowserDrawer;
class PageRegistry;
class SectionHost;
class SectionRegistry;
class WpBand;

class BrowserPage final : public QWidget {
public:
    // Above this window width the settings button shows its label.
    static constexpr int kWideWindow = 1251;

    BrowserPage(BrowserPageController &controller, const SectionRegistry &sections, QWidget *parent = nullptr);
    ~BrowserPage() override;

    BrowserPageController &controller() const { return m_controller; }
    SectionHost *sectionHost() const { return m_host; }
    QString titleText() const;
    vw::AppButton *menuButton() const { return m_menu; }
    vw::AppButton *helpButton() const { return m_help; }
    // None for a user without the administrator right.
    vw::AppButton *settingsButton() const { return m_settings; }
    // The quick tabs shown, by section (none without the documents right).
    std::vector<QWidget *> quickTabWidgets() const { return m_tabWidgets; }
    QWidget *debugBanner() const { return m_debugBanner; }
    WpBand *wpBand() const { return m_band; }
    // The drawer while it is open, else none.
    BrowserDrawer *drawer() const { return m_drawer; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyTexts();
    void rebuildTabs();
    void rebuildRightButtons();
    void refreshMenuButton();
    void refreshDebugBanner();
    void syncDrawer();
    void watchWindow();
    bool isWide() const;

    BrowserPageController &m_controller;
    QWidget *m_debugBanner = nullptr;
    QWidget *m_topBar = nullptr;
    vw::AppButton *m_menu = nullptr;
    QLabel *m_menuWarning = nullptr;
    vw::ElidedLabel *m_title = nullptr;
    QWidget *m_tabs = nullptr;
    std::vector<QWidget *> m_tabWidgets;
    QWidget *m_right = nullptr;
    vw::AppButton *m_help = nullptr;
    vw::AppButton *m_settings = nullptr;
    std::optional<bool> m_rightWide;
    WpBand *m_band = nullptr;
    SectionHost *m_host = nullptr;
    QWidget *m_scrim = nullptr;
    BrowserDrawer *m_drawer = nullptr;
    QWidget *m_watchedWindow = nullptr;
    const QEvent *m_lastPress = nullptr;
    ulong m_lastPressTime = 0;
    bool m_firstFrame = false;
    std::vector<Subscription> m_subscriptions;
};

// The page of "/browser"; its sections come from the container's
// SectionRegistry, or the application's when there is none.
void registerBrowserPage(PageRegistry &pages);

} // namespace vm
