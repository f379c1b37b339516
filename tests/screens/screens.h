#pragma once

#include "quiet_scale.h"

#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace vm::screens {

// One picture of the screens step: a widget made fresh for each theme, shown
// in a window of the given size. `settle` runs once it is shown (to open a
// dialog or a menu over it); `check`, when given, tells what the settled
// picture misses of the state it is named for (empty when it shows it).
struct Screen {
    QString name;
    QSize size;
    std::function<QWidget *()> make;
    std::function<void(QWidget *window)> settle;
    std::function<QString(QWidget *window)> check = {};
};

using test::QuietScale;

// The kit's widgets have no meta-object of their own: found by their C++ type.
template <typename T>
std::vector<T *> widgetsOf(QWidget *root)
{
    std::vector<T *> out;
    for (QWidget *w : root->findChildren<QWidget *>())
        if (auto *t = dynamic_cast<T *>(w))
            out.push_back(t);
    return out;
}

// The screens made so far, each theme's apart: the step counts one on before
// it makes each screen.
inline int &screenSerial()
{
    static int serial = 0;
    return serial;
}

// A gallery's site (its database file, stores and reference lists), made anew
// for every screen: each screen starts from its own fixed data, so that its
// texts and pictures (a local id, a document listed) never depend on the
// screens drawn before it.
template <typename Site>
class ScreenSite final {
public:
    template <typename... Args>
    Site &get(Args &&...args)
    {
        if (!m_site || m_serial != screenSerial()) {
            // The last screen's site and its files go before the next one opens its own.
            m_site.reset();
            m_site = std::make_unique<Site>(std::forward<Args>(args)...);
            m_serial = screenSerial();
        }
        return *m_site;
    }

private:
    std::unique_ptr<Site> m_site;
    int m_serial = -1;
};

std::vector<Screen> kitScreens();
std::vector<Screen> tableScreens();
std::vector<Screen> controlScreens();
std::vector<Screen> loginScreens();
std::vector<Screen> storeControlScreens();
std::vector<Screen> settingsScreens();
std::vector<Screen> tareScreens();
std::vector<Screen> receiptScreens();
std::vector<Screen> journalScreens();
std::vector<Screen> viewerScreens();
std::vector<Screen> browserScreens();
std::vector<Screen> newRecordScreens();
std::vector<Screen> outcomeScreens();
std::vector<Screen> reisScreens();
std::vector<Screen> dreestrScreens();
std::vector<Screen> harvestScreens();
std::vector<Screen> tripListScreens();
std::vector<Screen> movementScreens();

} // namespace vm::screens
