#pragma once

#include "ui/router/navigator.h"
#include "ui/window/app_window_controller.h"
#include "utils/obs.h"

#include <QWidget>

#include <memory>

namespace vm {

class PageStackView;
class Services;
class TimerFactory;

// The main window: the page stack under the overlay layer of dialogs and
// popups. It reports its moves, resizes and (un)maximizing to the window
// controller once the geometry has been restored.
class MainWindow final : public QWidget, public WindowPort {
public:
    MainWindow(const PageRegistry &pages, TimerFactory &timers, QString windowStateFile);
    ~MainWindow() override;

    PageStackView &pages() const { return *m_pages; }
    AppWindowController &windowController() { return m_controller; }

    // Applies the saved geometry, then follows the window's changes.
    void restoreGeometry();

    void setSize(double width, double height) override;
    void setPosition(double x, double y) override;
    void centre() override;
    void maximize() override;
    bool isMaximized() const override;
    QRectF normalBounds() const override;
    QList<QRectF> screens() const override;

protected:
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    PageStackView *m_pages;
    AppWindowController m_controller;
    bool m_restored = false;
    bool m_shown = false;
};

// The application frame: the window with its title and minimum size, the
// navigator over the registered pages, and the theme it redraws with.
class App final {
public:
    App(Services &services, const PageRegistry &pages, TimerFactory &timers,
        QString windowStateFile = AppWindowController::defaultFilePath());
    ~App();

    // The window steps of the start: title, minimum size, saved geometry,
    // then the first route. The window stays hidden until showWindow().
    void start(const QString &firstRoute = route::login);
    // The sign-in page shows the window when it first opens.
    void showWindow();

    Navigator &navigator() { return m_navigator; }
    MainWindow &window() { return *m_window; }

    // "Vellmora (0.10.24+124-b)"
    static QString windowTitle();

private:
    std::unique_ptr<MainWindow> m_window;
    Navigator m_navigator;
    vm::Subscription m_theme;
};

// Switches the interface language ("en" or "ru") and tells every widget.
void applyInterfaceLanguage(const QString &code);

} // namespace vm
