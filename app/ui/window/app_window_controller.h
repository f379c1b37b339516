#pragma once

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QString>

#include <memory>
#include <optional>

namespace vm {

class Timer;
class TimerFactory;

// The main window's geometry as it is kept between runs.
struct WindowState {
    bool isMaximized = true;
    std::optional<double> x = -1.0;
    std::optional<double> y = -1.0;
    double width = 640.0;
    double height = 480.0;

    // Five lines joined by CR LF, no final line end: "1"/"0", x, y, width,
    // height; reals with ".0" for whole values, "null" for a missing position.
    QByteArray toFileText() const;
    // Reads the lines in order into `state`, stopping at the first missing
    // one. A position that is no finite number ("null", "nan", "inf", text)
    // or lies more than a million pixels out becomes none; a size that is no
    // number above 0 and up to a million pixels keeps the current value.
    static void readFileText(const QByteArray &text, WindowState &state);

    bool operator==(const WindowState &) const = default;
};

// Whether a window at this place shows enough of itself on one of the screens
// to be grabbed again (its whole size when smaller than 100 by 40).
bool isVisibleOnScreens(const QRectF &window, const QList<QRectF> &screens);

// The window as the controller moves it; the main window in the program, a
// fake in tests.
class WindowPort {
public:
    virtual ~WindowPort() = default;
    virtual void setSize(double width, double height) = 0;
    virtual void setPosition(double x, double y) = 0;
    virtual void centre() = 0;
    virtual void maximize() = 0;
    virtual bool isMaximized() const = 0;
    // Top-left corner and size of the window when it is not maximized.
    virtual QRectF normalBounds() const = 0;
    // The available area of every screen.
    virtual QList<QRectF> screens() const = 0;
};

// Reopens the main window where the user left it: applies the window-state
// file once, then writes it again 500 ms after the last move, resize,
// maximize or unmaximize. Writes replace the file atomically; a save still
// pending at exit is written by flush().
class AppWindowController final {
public:
    AppWindowController(QString filePath, TimerFactory &timers, WindowPort &window);
    ~AppWindowController();

    // Reads the file and applies the geometry; a missing or damaged file
    // leaves what was read so far, or the defaults.
    void restore();

    void onWindowMove();
    void onWindowResize();
    void onWindowMaximize();
    void onWindowUnmaximize();

    // Writes a pending save now; nothing when none is pending.
    void flush();

    const WindowState &state() const { return m_state; }
    bool isSavePending() const { return m_pending; }
    const QString &filePath() const { return m_file; }

    // settings/window_state.txt under the working folder.
    static QString defaultFilePath();

private:
    void save();
    void write();

    WindowState m_state;
    QString m_file;
    TimerFactory &m_timers;
    WindowPort &m_window;
    std::unique_ptr<Timer> m_saveTimer;
    bool m_pending = false;
};

} // namespace vm
