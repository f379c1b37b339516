#pragma once
// What the browser page's frame shows, as data: the section titles, the
// quick tabs, the drawer's entries and groups, the work-point band and the
// user card. The view draws these; tests read them without a window.

#include "ui/page/browser_core/browser_sections.h"

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

namespace vm {

class AppMode;
class BrowserPageController;
enum class NetworkStatus;

// The top bar's title of a section.
QString browserSectionTitle(Pages page);

// One quick tab of the top bar (users with the documents right).
struct QuickTab {
    Pages page;
    QString label;     // empty for the home icon
    bool current = false;
    bool enabled = true;   // the home icon is disabled on the welcome screen
    bool greyed = false;   // internal movements and receipts while no shift journal is opened
    // Shown in turn, longest first, in a window too narrow for the label; each
    // still tells the tab from the others.
    QStringList shortForms = {};
};
std::vector<QuickTab> quickTabs(const BrowserPageController &browser);

struct DrawerItem {
    enum class Kind { entry, group, divider };
    Kind kind = Kind::entry;
    QString label;
    QString greenSuffix;   // " New" of the new reference viewers' group
    std::optional<Pages> page;
    bool enabled = true;        // an entry of the current section, or a journal section without journal
    bool openAtFirst = false;   // a group
    std::vector<DrawerItem> children;

    static DrawerItem entry(QString label, Pages page) { return {Kind::entry, std::move(label), {}, page, true, false, {}}; }
    static DrawerItem divider() { return {Kind::divider, {}, {}, {}, true, false, {}}; }
};

// The drawer below its header: the network band, the entries and groups,
// and whether the sign-out button is there.
struct DrawerModel {
    bool networkBand = false;   // "Сетевое соединение отсутствует!"
    std::vector<DrawerItem> items;
    bool signOut = false;
};
DrawerModel drawerModel(const BrowserPageController &browser);

// The network icon of the drawer's header and the drawer button: none when
// the page does not follow the network.
struct NetworkMark {
    bool offline = false;
    QString tooltip;   // "browserPage_cs_" and the state's number
};
std::optional<NetworkMark> networkMark(const BrowserPageController &browser);

// The band at the left edge: the work point's name (the band draws the kit's
// information icon after it), or empty.
QString wpBandText(const BrowserPageController &browser);
// The popup of the band: the application modes, one line each.
struct ModeLine {
    QString text;
    QString valueText;   // after the text, in its colour
    QColor valueColor;
};
QString appModesTitle();
std::vector<ModeLine> appModeLines(const AppMode &modes);

// The user's card of the drawer header (rich text, lines split by CR LF in the plain form).
QString userCardHtml(const BrowserPageController &browser, const QColor &primary);

} // namespace vm
