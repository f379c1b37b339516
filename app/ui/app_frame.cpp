/*
 * Builds the main window and ties it to its window controller, the navigator and the theme. Qt's
 * move, resize and state events go from MainWindow to the controller, which acts back on the
 * window through the WindowPort methods. Two flags hold this reporting back: restoreGeometry()
 * sets one and the first show the other, so changes made during start-up are not taken for the
 * user's. App joins window and navigator, and start() has to come before showWindow() for the
 * saved geometry to be in place.
 */
#include "ui/app_frame.h"

#include "ui/router/page_stack_view.h"
#include "utils/build_version.h"
#include "vorn_widgets/core/follow.h"
#include "vorn_widgets/core/kit_env.h"
#include "vorn_widgets/theme/app_theme.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWindowStateChangeEvent>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QScreen>
#include <QWindow>

namespace vm {

MainWindow::MainWindow(const PageRegistry &pages, TimerFactory &timers, QString windowStateFile)
    : m_pages(new PageStackView(pages, this)), m_controller(std::move(windowStateFile), timers, *this)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);
    setAutoFillBackground(true);
}

MainWindow::~MainWindow()
{
    // The destructor body runs before the members go, so the controller can still write out what
    // it holds while the window exists.
    m_controller.flush();
}

void MainWindow::restoreGeometry()
{
    m_controller.restore();
    // Set only after the restore, so that moves and state changes it causes on the way are not
    // reported back to the controller.
    m_restored = true;
}

void MainWindow::setSize(double width, double height)
{
    resize(qRound(width), qRound(height));
}

void MainWindow::setPosition(double x, double y)
{
    move(qRound(x), qRound(y));
}

void MainWindow::centre()
{
    QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // With no screen at all the window stays where it is.
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // On an area of 1920 by 1040 at the origin the centre is (959, 519), so a window of 640 by 480
    // gets its corner at (639, 279).
    move(area.center() - QPoint(width() / 2, height() / 2));
}

void MainWindow::maximize()
{
    // Adds the flag to the present state, so other state bits survive.
    setWindowState(windowState() | Qt::WindowMaximized);
}

bool MainWindow::isMaximized() const
{
    return windowState() & Qt::WindowMaximized;
}

QRectF MainWindow::normalBounds() const
{
    // While maximized, pos() and size() describe the filled screen; normalGeometry() gives the
    // bounds the window returns to.
    if (isMaximized()) {
        const QRect normal = normalGeometry();
        return QRectF(normal);
    }
    return QRectF(QPointF(pos()), QSizeF(size()));
}

QList<QRectF> MainWindow::screens() const
{
    QList<QRectF> out;
    for (QScreen *s : QGuiApplication::screens())
        out.append(QRectF(s->availableGeometry()));
    return out;
}

void MainWindow::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    if (m_restored && m_shown)
        m_controller.onWindowMove();
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_restored && m_shown)
        m_controller.onWindowResize();
}

void MainWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !m_restored || !m_shown)
        return;
    // Minimizing and full screen raise this event too, so the old and new maximized bits are
    // compared and only a flip is reported.
    const auto *change = static_cast<QWindowStateChangeEvent *>(event);
    const bool was = change->oldState() & Qt::WindowMaximized;
    const bool now = isMaximized();
    if (now && !was)
        m_controller.onWindowMaximize();
    else if (!now && was)
        m_controller.onWindowUnmaximize();
}

void MainWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The geometry the restore put in place arrives as events on the first
    // show; only what follows is the user's.
    m_shown = true;
}

App::App(Services &services, const PageRegistry &pages, TimerFactory &timers, QString windowStateFile)
    : m_window(std::make_unique<MainWindow>(pages, timers, std::move(windowStateFile))), m_navigator(services, pages)
{
    m_navigator.setObserver(&m_window->pages());
    vw::setMainWindow(m_window.get());
    // The subscription is the last member and so is destroyed first, before the window its
    // callback uses.
    m_theme = vw::NorvTheme::instance().current().subscribe([this](const vw::AppThemeI *) { m_window->update(); });
}

App::~App()
{
    // Both registrations point into the window and are withdrawn here, before the members are
    // destroyed.
    m_navigator.setObserver(nullptr);
    vw::setMainWindow(nullptr);
}

QString App::windowTitle()
{
    return QStringLiteral("Vellmora (") + kAppBuildVersion.toString() + QLatin1Char(')');
}

void App::start(const QString &firstRoute)
{
    m_window->setWindowTitle(windowTitle());
    // Set before the restore, so a smaller size passed to setSize(), say 500 by 400, comes out as
    // 640 by 480.
    m_window->setMinimumSize(640, 480);
    m_window->restoreGeometry();
    m_navigator.resetTo(firstRoute);
}

void App::showWindow()
{
    m_window->show();
    m_window->raise();
}

void applyInterfaceLanguage(const QString &code)
{
    QLocale::setDefault(QLocale(code));
    // Qt's own texts (the file dialogs' buttons and captions) speak the
    // interface language too; English needs no translation.
    static QTranslator *qtTexts = nullptr;
    // The previous translator is removed before the next is loaded, so at most one is installed;
    // if loading fails, Qt's own texts stay untranslated.
    if (qtTexts) {
        QCoreApplication::removeTranslator(qtTexts);
        delete qtTexts;
        qtTexts = nullptr;
    }
    if (code != QLatin1String("en") && QCoreApplication::instance()) {
        auto *translator = new QTranslator;
        if (translator->load(QLocale(code), QStringLiteral("qtbase"), QStringLiteral("_"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(translator);
            qtTexts = translator;
        } else {
            delete translator;
        }
    }
    // Comes last, so widgets that reread their texts now find the new default locale and
    // translator.
    vw::notifyLanguageChanged();
}

} // namespace vm
