/*
 * Turns the state of the browser page's controller into plain values: titles, tabs, a tree of
 * drawer items, popup lines and the HTML of the user card. The functions keep no state of their
 * own, so a result is a snapshot and has to be asked for again after the controller changes.
 * Rights decide what is present at all, while the current section and the opened journal decide
 * what is marked, greyed or disabled. The drawer is made in two passes: the tree is built first,
 * then one recursive walk settles which entries are enabled.
 */
#include "ui/page/browser/browser_drawer_model.h"

#include "domain/enums/app_modes.h"
#include "ui/app_controller.h"
#include "ui/l18n/app_localization.h"
#include "ui/page/browser_core/browser_page_controller.h"
#include "vorn_widgets/utils/tr.h"

#include <algorithm>

namespace vm {

namespace {

QString drawerText(const char *name)
{
    return l10n::text(QString::fromLatin1(name));
}

bool oneOf(Pages page, std::initializer_list<Pages> pages)
{
    return std::find(pages.begin(), pages.end(), page) != pages.end();
}

} // namespace

QString browserSectionTitle(Pages page)
{
    // There is no default label, so a compiler can warn when a page has no case; such a page gets
    // the same title as the welcome screen from the return below the switch.
    switch (page) {
    case Pages::main:
        return drawerText("title");
    case Pages::oldCollections:
        return drawerText("browserPage_drawerListsLabel");
    case Pages::collectionsHarvPlan:
        return QStringLiteral("Справочник: Планы уборки");
    case Pages::collectionsHarvLot:
        return vw::tr(QStringLiteral("Collection: Lots"), QStringLiteral("Справочник: Лоты"));
    case Pages::collectionsMaterialSort:
        return QStringLiteral("Справочник: Сорта");
    case Pages::collsStockBalance:
        return drawerText("browserPage_collsStockBalanceLabel");
    case Pages::boxList:
        return QStringLiteral("Ящики");
    case Pages::docsInmove:
        return drawerText("browserPage_drawerDocsInmoveLabel");
    case Pages::docsIreestr:
        return QStringLiteral("Журнал внутренних работ");
    case Pages::docsOutcome:
        return QStringLiteral("Внешнее перемещение");
    case Pages::docsProdIncome:
        return drawerText("browserPage_drawerDocsProdIncomeLabel");
    case Pages::docsTare:
        return drawerText("browserPage_drawerDocsTare");
    case Pages::docsHreestr:
        return drawerText("browserPage_drawerDocsHreestrLabel");
    case Pages::docsDriverReestr:
        return QStringLiteral("Реестр водителя");
    case Pages::viewingAllDocs:
        return QStringLiteral("Обзор документов");
    }
    return drawerText("title");
}

std::vector<QuickTab> quickTabs(const BrowserPageController &browser)
{
    if (!browser.signDocs())
        return {};
    const Pages current = browser.currentPage.value();
    // Only colours two tabs: a greyed tab keeps enabled at true, unlike the drawer, where the
    // matching entries can be disabled.
    const bool noJournal = !browser.openedIreestr.value();
    // The values go by position: page, label, current, enabled, greyed, short forms. A field
    // inserted into QuickTab ahead of these would shift them.
    std::vector<QuickTab> tabs = {
        {Pages::main, QString()},
        {Pages::docsHreestr, QStringLiteral("  Приходы с поля  "), false, true, false, {QStringLiteral("С поля")}},
        {Pages::docsInmove, QStringLiteral("  Внутренние перемещения  "), false, true, noJournal,
         {QStringLiteral("Внутр. перемещения"), QStringLiteral("Внутр.")}},
        {Pages::docsProdIncome, QStringLiteral("  Приходы из подработки  "), false, true, noJournal,
         {QStringLiteral("Из подработки"), QStringLiteral("Подраб.")}},
        {Pages::docsOutcome, QStringLiteral("  Внешние перемещения  "), false, true, false,
         {QStringLiteral("Внеш. перемещения"), QStringLiteral("Внешн.")}},
    };
    // A section without a tab of its own, such as Pages::docsTare, leaves every tab unmarked.
    for (QuickTab &tab : tabs)
        tab.current = tab.page == current;
    // Relies on the home tab being first in the list above. The other tabs stay enabled even when
    // they are current.
    tabs.front().enabled = current != Pages::main;
    return tabs;
}

DrawerModel drawerModel(const BrowserPageController &browser)
{
    DrawerModel model;
    const std::optional<NetworkMark> network = networkMark(browser);
    model.networkBand = network && network->offline;
    const Pages current = browser.currentPage.value();
    const bool admin = browser.signAdmin();

    model.items.push_back(DrawerItem::entry(drawerText("browserPage_drawerMainPageLabel"), Pages::main));
    if (browser.signDocs()) {
        DrawerItem lists{DrawerItem::Kind::group, drawerText("browserPage_drawerListsLabel")};
        // The pages of the nested group are listed here too, since a nested group can only be seen
        // in an open parent: for collectionsHarvLot both groups start open, for boxList just this
        // one.
        lists.openAtFirst = oneOf(current, {Pages::collsStockBalance, Pages::boxList, Pages::oldCollections,
                                            Pages::collectionsHarvPlan, Pages::collectionsHarvLot,
                                            Pages::collectionsMaterialSort});
        lists.children.push_back(DrawerItem::entry(drawerText("browserPage_collsStockBalanceLabel"), Pages::collsStockBalance));
        if (browser.isLots())
            lists.children.push_back(DrawerItem::entry(QStringLiteral("Ящики"), Pages::boxList));
        if (admin) {
            lists.children.push_back(DrawerItem::entry(drawerText("browserPage_drawerListsLabel"), Pages::oldCollections));
            DrawerItem fresh{DrawerItem::Kind::group, vw::tr(QStringLiteral("Lists"), QStringLiteral("Справочники"))};
            fresh.greenSuffix = QStringLiteral(" New");
            fresh.openAtFirst =
                oneOf(current, {Pages::collectionsHarvPlan, Pages::collectionsHarvLot, Pages::collectionsMaterialSort});
            fresh.children = {
                DrawerItem::entry(QStringLiteral("Планы уборки"), Pages::collectionsHarvPlan),
                DrawerItem::entry(vw::tr(QStringLiteral("Lots"), QStringLiteral("Лоты")), Pages::collectionsHarvLot),
                DrawerItem::entry(QStringLiteral("Сорта"), Pages::collectionsMaterialSort),
            };
            lists.children.push_back(std::move(fresh));
        }
        model.items.push_back(std::move(lists));

        DrawerItem docs{DrawerItem::Kind::group, drawerText("browserPage_drawerDocsLabel")};
        // Without the administrator right the group starts open in whatever section; an
        // administrator on the main page finds it closed, and on docsTare open.
        docs.openAtFirst = !admin || oneOf(current, {Pages::docsInmove, Pages::docsOutcome, Pages::docsProdIncome,
                                                     Pages::docsTare, Pages::docsHreestr, Pages::docsDriverReestr,
                                                     Pages::docsIreestr, Pages::viewingAllDocs});
        docs.children.push_back(DrawerItem::entry(drawerText("browserPage_drawerDocsHreestrLabel"), Pages::docsHreestr));
        if (admin)
            docs.children.push_back(DrawerItem::entry(QStringLiteral("Реестр водителя"), Pages::docsDriverReestr));
        docs.children.push_back(DrawerItem::divider());
        docs.children.push_back(DrawerItem::entry(QStringLiteral("Журнал внутренних работ"), Pages::docsIreestr));
        docs.children.push_back(DrawerItem::entry(drawerText("browserPage_drawerDocsInmoveLabel"), Pages::docsInmove));
        docs.children.push_back(DrawerItem::entry(drawerText("browserPage_drawerDocsProdIncomeLabel"), Pages::docsProdIncome));
        docs.children.push_back(DrawerItem::entry(drawerText("browserPage_drawerDocsTare"), Pages::docsTare));
        docs.children.push_back(DrawerItem::divider());
        docs.children.push_back(DrawerItem::entry(QStringLiteral("Внешнее перемещение"), Pages::docsOutcome));
        docs.children.push_back(DrawerItem::divider());
        docs.children.push_back(DrawerItem::entry(QStringLiteral("Обзор документов"), Pages::viewingAllDocs));
        model.items.push_back(std::move(docs));
        model.signOut = true;
    }

    // An entry of the current section is disabled; so are the movements and
    // receipts while the journal list shows without an opened journal.
    const bool journalListShown = current == Pages::docsIreestr && !browser.openedIreestr.value();
    // A lambda can't name itself, so it is passed in as self to reach nested groups. The items are
    // taken by reference because the walk changes the tree in place.
    const auto mark = [&](auto &self, std::vector<DrawerItem> &items) -> void {
        for (DrawerItem &item : items) {
            if (item.kind == DrawerItem::Kind::group)
                self(self, item.children);
            if (item.kind != DrawerItem::Kind::entry || !item.page)
                continue;
            // With docsIreestr current and no journal opened, docsIreestr, docsInmove and
            // docsProdIncome are disabled. With docsTare current and no journal, only docsTare is:
            // the journal matters in its own section alone.
            item.enabled = *item.page != current
                           && !(journalListShown && (*item.page == Pages::docsInmove || *item.page == Pages::docsProdIncome));
        }
    };
    // Has to follow the last push_back, as items added later would stay enabled.
    mark(mark, model.items);
    return model;
}

std::optional<NetworkMark> networkMark(const BrowserPageController &browser)
{
    Obs<std::optional<NetworkStatus>> *connectivity = browser.connectivity();
    // Two cases give no mark: the page has no connectivity source, or the source has no status
    // yet.
    if (!connectivity || !connectivity->value())
        return std::nullopt;
    const NetworkStatus status = *connectivity->value();
    // The text key ends in the number of the enum value, so a status numbered 2 reads
    // browserPage_cs_2. Renumbering NetworkStatus without renaming the keys would show wrong
    // texts.
    return NetworkMark{status == NetworkStatus::none,
                       l10n::text(QString(QStringLiteral("browserPage_cs_") + QString::number(int(status))))};
}

QString wpBandText(const BrowserPageController &browser)
{
    const std::optional<WeightZoneModel> &wp = browser.wpData.value();
    return wp ? wp->name : QString();
}

QString appModesTitle()
{
    return vw::tr(QStringLiteral("Application Modes:"), QStringLiteral("Режимы приложения:"));
}

std::vector<ModeLine> appModeLines(const AppMode &modes)
{
    // The coupon line is always there, with its value in green or red; the other two appear just
    // when their mode is set and carry no value. No modes give one line, both extra modes give
    // three.
    std::vector<ModeLine> lines;
    const bool onServer = modes.contains(AppModes::ticketsOnServer);
    lines.push_back({vw::tr(QStringLiteral("Creating combine operator coupons:"),
                            QStringLiteral("Создание талонов комбайнёра:")),
                     onServer ? vw::tr(QStringLiteral("On server"), QStringLiteral("На сервере"))
                              : vw::tr(QStringLiteral("During arrival"), QStringLiteral("Во время прихода")),
                     onServer ? QColor(Qt::green) : QColor(Qt::red)});
    if (modes.contains(AppModes::mixedCargoShape))
        lines.push_back({vw::tr(QStringLiteral("Mixed mode of cargo shape."),
                                QStringLiteral("Смешанный режим заполнения формы груза.")),
                         {}, {}});
    if (modes.contains(AppModes::conGroups))
        lines.push_back({vw::tr(QStringLiteral("Container groups are used."),
                                QStringLiteral("Используются группы контейнеров.")),
                         {}, {}});
    return lines;
}

QString userCardHtml(const BrowserPageController &browser, const QColor &primary)
{
    const std::optional<PersonModel> &user = browser.currentUser;
    const QString primaryName = primary.name();
    // The word primary stands for the theme colour handed in; other names go to the HTML as they
    // are. Text is escaped here, so a post such as A<B cannot break the markup.
    const auto span = [&primaryName](const QString &text, const char *color) {
        const QString name = qstrcmp(color, "primary") == 0 ? primaryName : QString::fromLatin1(color);
        return QStringLiteral("<span style=\"color:%1\">%2</span>").arg(name, text.toHtmlEscaped());
    };
    const QString yes = QStringLiteral("ДА"), no = QStringLiteral("НЕТ");
    // Without a user all three rights read as no and the post is empty, so the card keeps its five
    // lines.
    const bool docs = user && user->signDocs, admin = user && user->signAdmin, support = user && user->signSupport;
    QStringList lines;
    lines << QStringLiteral("Должность: ") + span(user ? user->post : QString(), "primary");
    lines << QStringLiteral("Доступ: ");
    // The colours aren't a plain yes and no pair: a missing documents right is red, a missing
    // administrator right has the primary colour, and for support a yes is red and a no green.
    lines << QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;Документация: ") + (docs ? span(yes, "green") : span(no, "red"));
    lines << QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;Администратор: ")
                 + (admin ? span(yes, "green") : span(no, "primary"));
    lines << QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;Тех. Поддержка: ") + (support ? span(yes, "red") : span(no, "green"));
    return lines.join(QStringLiteral("<br>"));
}

} // namespace vm
