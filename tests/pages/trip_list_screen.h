#pragma once
// A trip list's test with its dialogs on screen: a shown main window of the
// given height, the light theme, no animations and the fixture's fake timers.

#include "ui/theme/app_themes.h"
#include "ui/ui_test_support.h"
#include "vorn_widgets/core/kit_env.h"
#include "vorn_widgets/theme/app_theme.h"

#include <QString>
#include <QWidget>

#include <memory>

namespace vm::test {

template <typename Base, int Height>
class TripListScreenTest : public Base {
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
