#pragma once
// The navigation drawer of the browser page, built afresh at every opening
// (its groups open by the rules of the current section; a group opened or
// closed by hand stays so until the drawer closes).

#include "utils/obs.h"

#include <QWidget>

#include <vector>

class QLabel;

namespace vw {
class AppButton;
class AppContent;
}

namespace vm {

class BrowserPageController;
struct DrawerItem;

class BrowserDrawer final : public QWidget {
public:
    static constexpr int kWidth = 304;

    explicit BrowserDrawer(BrowserPageController &controller, QWidget *parent = nullptr);

    // The entry of a section (none when the drawer has none), and the groups.
    QWidget *entryOf(int page) const;
    std::vector<vw::AppContent *> groups() const { return m_groups; }
    vw::AppButton *signOutButton() const { return m_signOut; }
    QWidget *networkBand() const { return m_networkBand; }
    QWidget *networkIcon() const { return m_networkIcon; }
    std::vector<vw::AppButton *> themeButtons() const { return m_themeButtons; }
    // Entry labels in drawer order, disabled ones in brackets (tests and screens).
    QStringList entryTexts() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildItem(const DrawerItem &item, int depth);

    BrowserPageController &m_controller;
    std::vector<std::pair<int, QWidget *>> m_entries;
    std::vector<std::pair<QString, bool>> m_entryTexts;
    std::vector<vw::AppContent *> m_groups;
    std::vector<vw::AppButton *> m_themeButtons;
    vw::AppButton *m_signOut = nullptr;
    QWidget *m_networkBand = nullptr;
    QWidget *m_networkIcon = nullptr;
};

// The coloured band at the left edge with the work point's name read from
// top to bottom; a click opens the application modes.
class WpBand final : public QWidget {
public:
    static constexpr int kWidth = 36;

    explicit WpBand(BrowserPageController &controller, QWidget *parent = nullptr);
    QString text() const { return m_text; }
    QColor color() const;
    QSize sizeHint() const override { return {kWidth, 200}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    BrowserPageController &m_controller;
    QString m_text;
    std::vector<Subscription> m_subscriptions;
};

} // namespace vm
