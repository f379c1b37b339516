#pragma once

#include "fake_time.h"
#include "ui/theme/app_themes.h"
#include "vorn_widgets/core/kit_env.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLocale>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace vm::test {

// A clipboard of the test's own. Controls: text() / setText().
class FakeClipboard final : public vw::Clipboard {
public:
    void setText(const QString &text) override { m_text = text; }
    QString text() const override { return m_text; }

private:
    QString m_text;
};

// Runs the event loop until the condition holds or the limit passes; the
// coroutines of dialogs resume from it.
template <typename Condition>
bool waitFor(Condition condition, int limitMs = 3000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

inline void settle()
{
    // Widgets closed with deleteLater() go too: outside exec() only an
    // explicit delivery of the deferred deletions removes them.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Whether a control's frame is drawn red: the middle of its left edge, as
// painted, is clearly more red than green or blue.
inline bool outlineIsRed(QWidget *control)
{
    const QImage shot = control->grab().toImage();
    const QColor edge = shot.pixelColor(1, shot.height() / 2);
    return edge.red() - std::max(edge.green(), edge.blue()) > 80;
}

// Widget tests: animations off, the application's light theme, fake timers
// and clipboard, a Russian interface and a shown 1024 by 768 main window.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vw::setAnimationsEnabled(false);
        vw::NorvTheme::instance().reset();
        initAppThemes([] { return std::optional<int>(2); });
        vw::setTimerFactory(&timers);
        vw::setClipboard(&clipboard);
        QLocale::setDefault(QLocale(QStringLiteral("ru_RU")));
        window = std::make_unique<QWidget>();
        window->resize(1024, 768);
        window->show();
        window->activateWindow();
        waitFor([this] { return window->isActiveWindow(); }, 1000);
        vw::setMainWindow(window.get());
    }
    void TearDown() override
    {
        // A mouse button a test leaves held keeps the widget it was pressed
        // on as the grab of the next test's clicks: each test lets go of
        // what it pressed, and the next one starts with none held.
        EXPECT_EQ(QTestPrivate::qtestMouseButtons, Qt::NoButton) << "a mouse button is left held";
        QTestPrivate::qtestMouseButtons = Qt::NoButton;
        window.reset();
        settle();
        vw::setMainWindow(nullptr);
        vw::setTimerFactory(nullptr);
        vw::setClipboard(nullptr);
        QLocale::setDefault(QLocale::c());
    }

    FakeTimerFactory timers;
    FakeClipboard clipboard;
    std::unique_ptr<QWidget> window;
};

// A test of any fixture with its widgets on screen: a shown main window of
// the given height, the light theme, no animations and the fixture's own fake
// timers (`timers`).
template <typename Base, int Height = 768>
class ShownWindowTest : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        vw::setAnimationsEnabled(false);
        vw::NorvTheme::instance().reset();
        initAppThemes([] { return std::optional<int>(2); });
        vw::setTimerFactory(&this->timers);
        window = std::make_unique<QWidget>();
        window->resize(1024, Height);
        window->show();
        vw::setMainWindow(window.get());
    }
    void TearDown() override
    {
        window.reset();
        settle();
        vw::setMainWindow(nullptr);
        vw::setTimerFactory(nullptr);
        Base::TearDown();
    }
    // The visible widget of this name and type, or none.
    template <typename T = QWidget>
    T *named(const QString &name) const
    {
        for (QWidget *w : window->findChildren<QWidget *>()) {
            if (w->objectName() == name && w->isVisible())
                if (auto *t = dynamic_cast<T *>(w))
                    return t;
        }
        return nullptr;
    }

    std::unique_ptr<QWidget> window;
};

} // namespace vm::test
