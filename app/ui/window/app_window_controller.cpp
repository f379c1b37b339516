/*
 * Carries the main window's geometry from one run to the next. restore() reads the state file into
 * m_state and applies it through the window port. From then on the window's event handlers update
 * m_state and call save(), which puts off the write with one timer. Either that timer or flush()
 * leads to write(), and both clear m_pending first. toFileText() and readFileText() must keep the
 * same line order, since a value is known only by its position.
 */
#include "ui/window/app_window_controller.h"

#include "utils/clock.h"
#include "utils/number_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>

#include <cmath>

namespace vm {

namespace {

Q_LOGGING_CATEGORY(lcWindow, "vellmora.ui.window")

constexpr int kSaveDelayMs = 500;

// No screen is this far from the origin or this large; a value past it would
// also leave the range of the whole pixels the window is placed by.
constexpr double kMaxGeometry = 1000000.0;

std::optional<double> coordinate(const QByteArray &line)
{
    const std::optional<double> v = parseReal(QString::fromUtf8(line));
    // NaN compares false with everything, so the range test alone would let it through.
    if (!v || !std::isfinite(*v) || std::fabs(*v) > kMaxGeometry)
        return std::nullopt;
    return v;
}

std::optional<double> extent(const QByteArray &line)
{
    const std::optional<double> v = coordinate(line);
    if (!v || *v <= 0)
        return std::nullopt;
    return v;
}

QByteArray number(double v)
{
    return realToText(v).toUtf8();
}

} // namespace

QByteArray WindowState::toFileText() const
{
    const QByteArray eol = QByteArrayLiteral("\r\n");
    return QByteArray(isMaximized ? "1" : "0") + eol + (x ? number(*x) : QByteArrayLiteral("null")) + eol
           + (y ? number(*y) : QByteArrayLiteral("null")) + eol + number(width) + eol + number(height);
}

void WindowState::readFileText(const QByteArray &text, WindowState &state)
{
    QByteArray cleaned = text;
    // With the CRs gone, files with CR LF and with bare LF ends read alike.
    cleaned.replace('\r', QByteArray());
    const QList<QByteArray> lines = cleaned.split('\n');
    if (lines.size() < 1)
        return;
    const std::optional<qint64> flag = parseInt(QString::fromUtf8(lines[0]));
    // Anything but the integer 1 counts as not maximized.
    state.isMaximized = flag && *flag == 1;
    if (lines.size() < 2)
        return;
    // Unlike a size, an unreadable coordinate overwrites the current one with none, which makes
    // restore() centre the window.
    state.x = coordinate(lines[1]);
    if (lines.size() < 3)
        return;
    state.y = coordinate(lines[2]);
    if (lines.size() < 4)
        return;
    if (auto w = extent(lines[3]))
        state.width = *w;
    if (lines.size() < 5)
        return;
    if (auto h = extent(lines[4]))
        state.height = *h;
}

bool isVisibleOnScreens(const QRectF &window, const QList<QRectF> &screens)
{
    // The overlap must be reached on a single screen; parts on two screens are not added up. A 640
    // by 480 window at x = -560 shares only 80 pixels of width with a screen starting at 0, less
    // than the 100 needed, so it does not count there.
    const double needW = std::min(100.0, window.width());
    const double needH = std::min(40.0, window.height());
    for (const QRectF &screen : screens) {
        const QRectF shared = screen.intersected(window);
        if (!shared.isEmpty() && shared.width() >= needW && shared.height() >= needH)
            return true;
    }
    return false;
}

AppWindowController::AppWindowController(QString filePath, TimerFactory &timers, WindowPort &window)
    : m_file(std::move(filePath)), m_timers(timers), m_window(window)
{
}

// Defined here, where Timer is a complete type. It writes nothing, so a pending save needs flush()
// beforehand.
AppWindowController::~AppWindowController() = default;

QString AppWindowController::defaultFilePath()
{
    return QDir::current().filePath(QStringLiteral("settings/window_state.txt"));
}

void AppWindowController::restore()
{
    QFile file(m_file);
    if (file.open(QIODevice::ReadOnly))
        WindowState::readFileText(file.readAll(), m_state);

    // The size goes first because a centred place depends on it.
    m_window.setSize(m_state.width, m_state.height);
    // One missing coordinate is enough to centre.
    bool centre = !m_state.x || !m_state.y;
    if (!centre) {
        // A screen that was unplugged since must not keep the window out of sight.
        const QRectF placed(*m_state.x, *m_state.y, m_state.width, m_state.height);
        const QList<QRectF> screens = m_window.screens();
        // With no screens reported there is nothing to judge by, and the saved place stands.
        if (!screens.isEmpty() && !isVisibleOnScreens(placed, screens)) {
            qCInfo(lcWindow) << "saved window position" << placed << "is on no screen; centred";
            centre = true;
        }
    }
    if (centre)
        m_window.centre();
    else
        m_window.setPosition(*m_state.x, *m_state.y);
    if (m_state.isMaximized)
        m_window.maximize();
}

void AppWindowController::onWindowMove()
{
    // While maximized the window's place is the screen's; the normal place stays.
    if (m_window.isMaximized())
        return;
    const QRectF bounds = m_window.normalBounds();
    m_state.x = bounds.x();
    m_state.y = bounds.y();
    save();
}

void AppWindowController::onWindowResize()
{
    if (m_window.isMaximized())
        return;
    const QRectF bounds = m_window.normalBounds();
    m_state.width = bounds.width();
    m_state.height = bounds.height();
    save();
}

void AppWindowController::onWindowMaximize()
{
    // The normal place and size stay untouched, so the file keeps them beside the flag.
    m_state.isMaximized = true;
    save();
}

void AppWindowController::onWindowUnmaximize()
{
    m_state.isMaximized = false;
    save();
}

void AppWindowController::save()
{
    // One timer, restarted by every change: a burst writes once, after its last event.
    if (!m_saveTimer) {
        m_saveTimer = m_timers.create(true, [this] {
            m_pending = false;
            write();
        });
    }
    m_pending = true;
    // Changes at 0, 200 and 400 ms give one write, at about 900 ms.
    m_saveTimer->start(kSaveDelayMs);
}

void AppWindowController::flush()
{
    if (!m_pending)
        return;
    // m_pending is set only in save(), after the timer exists, so the pointer is not null here.
    m_saveTimer->stop();
    m_pending = false;
    write();
}

void AppWindowController::write()
{
    // QSaveFile does not create missing folders.
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    QSaveFile file(m_file);
    const QByteArray text = m_state.toFileText();
    // Until commit() succeeds the earlier file stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        // Not retried: the next window change schedules a new write.
        qCWarning(lcWindow).noquote() << "window state not saved to" << m_file << ":" << file.errorString();
    }
}

} // namespace vm
