/*
 * Shows a help topic beside the topic tree and, after an update, the change history entries of
 * newer builds. The help's path and text live in two process-wide observables: a click on a topic
 * sets both, and subscriptions then redraw the tree and the text view. HelpDialog::show sets them
 * before it builds its widgets, so it does the first fill itself. The update dialog shares none of
 * this state; it filters the same change history by build number and shows what is left.
 */
#include "ui/widget/help/help_dialog.h"

#include "ui/l18n/app_localization.h"
#include "ui/widget/app_button_tr.h"
#include "ui/widget/help/assets.h"
#include "ui/widget/help/help_store.h"
#include "utils/build_version.h"
#include "utils/exceptions.h"
#include "vorn_widgets/theme/app_theme.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/dialogs/app_dialog.h"
#include "vorn_widgets/widgets/divider.h"
#include "vorn_widgets/widgets/safe_text_browser.h"

#include <QHeaderView>
#include <QLoggingCategory>
#include <QPainter>
#include <QTreeWidget>

namespace vm {

namespace {

Q_LOGGING_CATEGORY(lcMigrationInfo, "vellmora.ui.migration_info")

const QString kChangelog = QStringLiteral("CHANGELOG.md");

// The topic tree: connecting lines and a plus or minus box on every node
// with children, in place of the style's arrows.
class HelpTopicTree final : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;

protected:
    // Works out one column per level from the item's depth. The columns of ancestors carry at most
    // a passing line; the last one, the item's own, gets the elbow and the box.
    void drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const override
    {
        const int indent = indentation();
        std::vector<QModelIndex> chain;   // the root's ancestor first, the node last
        for (QModelIndex i = index; i.isValid(); i = i.parent())
            chain.insert(chain.begin(), i);
        const auto hasNextSibling = [](const QModelIndex &i) { return i.sibling(i.row() + 1, 0).isValid(); };
        // The style's columns end where the item begins.
        const int first = rect.right() + 1 - int(chain.size()) * indent;
        // With an indent of 16 and an item two levels deep, a rect ending at pixel 31 gives first
        // = 31 + 1 - 32 = 0, and the columns are centred on x = 8 and x = 24.
        const int mid = rect.center().y();
        const vw::AppThemeI &t = vw::theme();
        painter->save();
        painter->setPen(QPen(t.outlineColor(), 1));
        for (std::size_t c = 0; c < chain.size(); ++c) {
            const int x = first + int(c) * indent + indent / 2;
            const bool own = c + 1 == chain.size();
            // An ancestor's line passes through this row only if that ancestor has a later sibling
            // to lead to; otherwise its column stays blank.
            if (!own) {
                if (hasNextSibling(chain[c]))
                    painter->drawLine(x, rect.top(), x, rect.bottom());
                continue;
            }
            // The very first row has nothing above it, so its line starts at the middle. A last
            // sibling's line ends there, which makes the corner.
            const bool topOfTree = chain.size() == 1 && index.row() == 0;
            painter->drawLine(x, topOfTree ? mid : rect.top(), x, hasNextSibling(index) ? rect.bottom() : mid);
            painter->drawLine(x, mid, x + indent / 2, mid);
            if (model()->hasChildren(index)) {
                // Filled first to cover the lines already drawn beneath. A one-pixel pen draws an
                // outline one pixel wider and taller than its rectangle, hence the adjustment.
                const QRect box(x - 6, mid - 6, 12, 12);
                painter->fillRect(box, t.theme().cardColor);
                painter->drawRect(box.adjusted(0, 0, -1, -1));
                painter->setPen(QPen(t.theme().titleMedium.color, 1.5));
                painter->drawLine(x - 3, mid, x + 3, mid);
                // The upright stroke turns the minus into a plus, so only a closed node gets it.
                if (!isExpanded(index))
                    painter->drawLine(x, mid - 3, x, mid + 3);
                painter->setPen(QPen(t.outlineColor(), 1));
            }
        }
        painter->restore();
    }
};

// Adds the items depth first; a null parent puts them at the top level. Each node keeps its path
// and a flag for having children, which the click handler in show reads. An empty list of children
// counts as none, so such an item acts as a topic.
void fillTree(QTreeWidget *tree, QTreeWidgetItem *parent, const QList<InfoFileItem> &items,
              const std::optional<QString> &cursor)
{
    for (const InfoFileItem &item : items) {
        auto *node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        node->setText(0, item.title);
        node->setData(0, Qt::UserRole, item.path);
        node->setData(0, Qt::UserRole + 1, item.children.has_value() && !item.children->isEmpty());
        const bool open = HelpDialog::startsExpanded(cursor, item.path);
        QFont font = vw::theme().theme().titleMedium.font();
        font.setUnderline(open);
        node->setFont(0, font);
        if (item.children)
            fillTree(tree, node, *item.children, cursor);
        node->setExpanded(open);
    }
}

} // namespace

Obs<std::optional<QString>> &HelpDialog::cursor()
{
    // Lives until the process ends, longer than the dialog, so a subscriber must end its
    // subscription when its widgets go.
    static Obs<std::optional<QString>> value;
    return value;
}

Obs<std::optional<QString>> &HelpDialog::content()
{
    static Obs<std::optional<QString>> value;
    return value;
}

bool HelpDialog::startsExpanded(const std::optional<QString> &cursor, const QString &itemPath)
{
    if (!cursor)
        return false;
    // The change history's path names no folder, so the substring test below would not find its
    // parent node; the folder is given here instead.
    if (*cursor == kChangelog)
        return itemPath == QLatin1String("assets/help/app/") || itemPath == kChangelog;
    // A folder opens when its path is part of the topic's: for "assets/help/app/a.md" both
    // "assets/help/app/" and the topic itself pass.
    return cursor->contains(itemPath);
}

QString HelpDialog::infoData(const QString &path, const AssetStore &assets)
{
    const std::optional<QString> text = assets.loadText(path);
    if (!text)
        return l10n::text(l10n::key::glabels_fileNotFoundMDRow);
    // The heading is joined without a separator, so a line break before the first entry has to
    // come from the localized text.
    if (path == kChangelog)
        return l10n::text(l10n::key::glabels_changelogMDTitleRow) + changelogReverse(*text);
    return *text;
}

// The click handler keeps a bare pointer to the store's assets, so the store must outlive the
// dialog.
QCoro::Task<> HelpDialog::show(QString path, const HelpStore &store, QWidget *over)
{
    cursor().set(path);
    content().set(infoData(path, store.assets()));

    auto *body = new QWidget;
    body->setMinimumHeight(420);
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    auto *tree = new HelpTopicTree;
    tree->setObjectName(QStringLiteral("vm.helpTree"));
    tree->setHeaderHidden(true);
    tree->setFixedWidth(300);
    tree->setIndentation(16);
    tree->setFrameShape(QFrame::NoFrame);
    row->addWidget(tree);
    row->addWidget(vw::makeDivider(Qt::Vertical));
    auto *text = new vw::SafeTextBrowser;
    text->setObjectName(QStringLiteral("vm.helpText"));
    text->setFrameShape(QFrame::NoFrame);
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    row->addWidget(text, 1);

    const AssetStore *assets = &store.assets();
    const QList<InfoFileItem> topics = store.data();
    // Starts again from an empty tree, so folders the user opened or closed fall back to what
    // startsExpanded says for the new cursor.
    const auto rebuildTree = [tree, topics] {
        tree->clear();
        fillTree(tree, nullptr, topics, cursor().value());
    };
    const auto showText = [text] {
        const std::optional<QString> markdown = content().value();
        if (markdown)
            text->showMarkdown(markdownForDisplay(*markdown));
        else
            text->clear();
    };
    rebuildTree();
    showText();
    auto cursorSub = std::make_shared<Subscription>(cursor().subscribe([rebuildTree](const std::optional<QString> &) { rebuildTree(); }));
    auto contentSub = std::make_shared<Subscription>(content().subscribe([showText](const std::optional<QString> &) { showText(); }));
    // Both end with the tree: the dialog's widgets go when it closes.
    QObject::connect(tree, &QObject::destroyed, [cursorSub, contentSub] {
        cursorSub->reset();
        contentSub->reset();
    });
    QObject::connect(tree, &QTreeWidget::itemClicked, tree, [assets](QTreeWidgetItem *item, int) {
        // A node with children only folds or unfolds; the topic shown stays as it is.
        if (item->data(0, Qt::UserRole + 1).toBool()) {
            item->setExpanded(!item->isExpanded());
            return;
        }
        // Copied out before the cursor is set: the change rebuilds the tree, and clear() deletes
        // the clicked item.
        const QString path = item->data(0, Qt::UserRole).toString();
        cursor().set(path);
        content().set(infoData(path, *assets));
    });

    auto *dialog = new vw::AppDialog(vw::DialogSetup{.title = l10n::text(l10n::key::glabels_helpDialogTitle),
                                                    .children = {body},
                                                    .buildVersionShow = true,
                                                    .intrinsic = false,
                                                    .scrollable = false});
    co_await dialog->show(over);
}

// Puts a version together from an entry's first two lines. "## [1.4.2] - x" has "] -" at 9, so
// mid(4, 5) gives "1.4.2"; "### *+57*" has its last star at 8, so mid(5, 3) gives "+57". The
// parser gets "1.4.2+57".
QString AppMigrationInfoDialog::markdownFor(const QString &changelog, int previousBuild)
{
    QStringList blocks = changelogBlocks(changelog);
    std::reverse(blocks.begin(), blocks.end());
    QStringList kept;
    for (const QString &block : blocks) {
        const QStringList lines = block.split(QStringLiteral("\r\n"));
        if (lines.size() < 2 || !lines[1].startsWith(QLatin1String("### *")))
            continue;
        const qsizetype versionEnd = lines[0].indexOf(QLatin1String("] -"));
        const qsizetype buildEnd = lines[1].lastIndexOf(QLatin1Char('*'));
        // A missing "] -" gives -1. The last star is at 4 when the opening one stands alone and at
        // 5 in "### **", so both mean there is no build to read.
        if (versionEnd < 4 || buildEnd <= 5) {
            qCWarning(lcMigrationInfo).noquote() << "change history entry skipped, no version in:" << lines[0];
            continue;
        }
        try {
            const BuildVersion version =
                BuildVersion::parse(QString(lines[0].mid(4, versionEnd - 4) + lines[1].mid(5, buildEnd - 5)));
            // Strictly newer: with a previous build of 57, entry 57 is left out and 58 is kept. If
            // nothing passes, the result is the heading alone.
            if (version.build > previousBuild)
                kept.append(block);
        } catch (const FormatException &) {
            qCWarning(lcMigrationInfo).noquote() << "change history entry skipped, version unreadable:" << lines[0];
        }
    }
    return l10n::text(l10n::key::glabels_changelogMDTitleRow) + kept.join(QStringLiteral("\r\n<br/>\r\n"));
}

QCoro::Task<> AppMigrationInfoDialog::show(std::optional<int> previousBuild, const AssetStore &assets, QWidget *over)
{
    if (!previousBuild)
        co_return;
    const std::optional<QString> changelog = assets.loadText(kChangelog);
    if (!changelog || changelog->isEmpty())
        co_return;
    auto *text = new vw::SafeTextBrowser;
    text->setObjectName(QStringLiteral("vm.migrationText"));
    text->setFrameShape(QFrame::NoFrame);
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text->setMinimumHeight(360);
    text->showMarkdown(markdownForDisplay(markdownFor(*changelog, *previousBuild)));
    // The button has to exist before the dialog that takes it, so its handler reaches the dialog
    // through this shared slot, filled in below. The QPointer turns null once the dialog is
    // destroyed.
    auto slot = std::make_shared<QPointer<vw::AppDialog>>();
    auto *continueButton = new vw::AppButton(AppButtonTr::continue_(
        [slot] {
            if (*slot)
                (*slot)->close();
        },
        {.autofocus = true}));
    continueButton->setObjectName(QStringLiteral("vm.migrationContinue"));
    auto *dialog = new vw::AppDialog(vw::DialogSetup{
        .title = l10n::text(l10n::key::glabels_migrationDialogTitle,
                            {{QStringLiteral("ver"), kAppBuildVersion.toStringWithoutAType()}}),
        .children = {text},
        .actions = {continueButton},
        .buildVersionShow = true,
        .intrinsic = false,
        .scrollable = false});
    *slot = dialog;
    co_await dialog->show(over);
}

} // namespace vm
