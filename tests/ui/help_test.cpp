/*
 * Checks the help from its files to its dialog: which asset keys the store gives out, how the
 * topic tree is read, how the change history is reversed and filtered by build, and how Markdown
 * is made ready for the text browser. The HelpTest cases write small files into a temporary folder
 * and read them back through a FolderAssetStore, mostly without a window. The last test builds its
 * own folder, loads a tree, opens the dialog in the test window and follows a click from the tree
 * to the topic text. The default locale is process-wide, so the fixture sets it for each case and
 * puts it back.
 */
#include "indicator/coro_outcome.h"
#include "temp_dir.h"
#include "ui/widget/help/assets.h"
#include "ui/widget/help/help_dialog.h"
#include "ui/widget/help/help_store.h"
#include "ui_test_support.h"
#include "vorn_widgets/core/overlay.h"
#include "vorn_widgets/widgets/safe_text_browser.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTextBlock>
#include <QTreeWidget>

namespace vm {
namespace {

using namespace Qt::StringLiterals;

// Gives each case a temporary folder of its own and the en_US locale, which the English texts
// expected below ("File not found!", "Changes") go with.
class HelpTest : public test::TempDirTest {
protected:
    void SetUp() override
    {
        test::TempDirTest::SetUp();
        QLocale::setDefault(QLocale(u"en_US"_s));
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
    // Writes one file under the temporary folder. QFile::open does not create folders, so the
    // parents are made first. A failed ASSERT leaves only this helper; the calling test runs on.
    void put(const QString &key, const QByteArray &text)
    {
        const QString file = path(key);
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
};

TEST_F(HelpTest, assetKeysStayInsideTheAssets)
{
    put(u"assets/help/a.md"_s, "# A");
    put(u"secret.txt"_s, "password");
    QDir().mkpath(path(u"assets/help/link"_s));
    // The link itself lies inside the assets and only its target is outside, so a check of the
    // key's text alone would let it through.
    QFile::link(path(u"secret.txt"_s), path(u"assets/help/link/out.md"_s));
    FolderAssetStore store(dirPath());
    EXPECT_EQ(store.loadText(u"assets/help/a.md"_s), u"# A"_s);
    // The key starts with assets/help/ but resolves to secret.txt at the root: the two ".." undo
    // the two folders, so a prefix test is not enough.
    EXPECT_EQ(store.loadText(u"assets/help/../../secret.txt"_s), std::nullopt);
    EXPECT_EQ(store.loadText(path(u"secret.txt"_s)), std::nullopt);
    // The file exists and the key is clean, yet it is refused, while CHANGELOG.md at the same
    // level is readable in the topic test below.
    EXPECT_EQ(store.loadText(u"secret.txt"_s), std::nullopt);
    EXPECT_EQ(store.loadText(u"assets/help/link/out.md"_s), std::nullopt) << "a link out of the assets";
    EXPECT_EQ(store.loadText(u"assets/help/missing.md"_s), std::nullopt);
}

TEST_F(HelpTest, aMissingOrBrokenTreeLeavesTheHelpEmptyAndTheStartGoesOn)
{
    // One asset store serves all three help stores. The tree is read in init(), so each help store
    // sees tree.yaml as it stands at that moment: absent, malformed, then valid.
    auto assets = std::make_shared<FolderAssetStore>(dirPath());
    HelpStore missing(assets);
    auto run = test::startVoid(missing.init());
    ASSERT_TRUE(run->done);
    EXPECT_FALSE(run->failure);
    EXPECT_TRUE(missing.data().isEmpty());

    // Valid YAML of the wrong shape: children holds a number where a list of entries belongs.
    put(u"assets/help/tree.yaml"_s, "- title: A\n  children: 3\n");
    HelpStore broken(assets);
    run = test::startVoid(broken.init());
    EXPECT_FALSE(run->failure);
    EXPECT_TRUE(broken.data().isEmpty());

    put(u"assets/help/tree.yaml"_s, "- title: \"Настройки\"\n  path: \"assets/help/settings/\"\n  children:\n"
                                    "    - title: \"Отгрузки\"\n      path: \"assets/help/settings/docs/outcome.md\"\n");
    HelpStore good(assets);
    run = test::startVoid(good.init());
    ASSERT_EQ(good.data().size(), 1);
    ASSERT_TRUE(good.data()[0].children);
    EXPECT_EQ(good.data()[0].children->at(0).path, u"assets/help/settings/docs/outcome.md"_s);
    // Called directly, the parser throws for a root that is a map and not a list. init() behaves
    // differently: the broken tree above ended in empty data and no failure.
    EXPECT_THROW(HelpStore::parseTree(u"title: not a list"_s), std::invalid_argument);
}

// Entries are split at blank lines, put in reverse order and joined with a <br/> line between CR
// LF pairs. The line under "## first" stays with its heading because no blank line parts them.
TEST_F(HelpTest, changeHistoryNewestFirstWhateverTheLineEnds)
{
    const QString crlf = u"## first\r\nline\r\n\r\n## second\r\n\r\n## third"_s;
    EXPECT_EQ(changelogReverse(crlf), u"## third\r\n<br/>\r\n## second\r\n<br/>\r\n## first\r\nline"_s);
    // The separator before "## third" holds a single space and still counts as blank; the line end
    // at the close of the text adds no empty entry.
    const QString lf = u"## first\nline\n\n## second\n \n## third\n"_s;
    EXPECT_EQ(changelogReverse(lf), changelogReverse(crlf));
}

TEST_F(HelpTest, topicTextsAndTheMissingFile)
{
    put(u"assets/help/settings/docs/outcome.md"_s, "# Отгрузки");
    put(u"CHANGELOG.md"_s, "## [0.10.20] - x\n### *+120*\n\n## [0.10.21] - y\n### *+121*\n");
    FolderAssetStore store(dirPath());
    EXPECT_EQ(HelpDialog::infoData(u"assets/help/settings/docs/outcome.md"_s, store), u"# Отгрузки"_s);
    EXPECT_EQ(HelpDialog::infoData(u"assets/help/nothing.md"_s, store), u"### File not found!"_s);
    // The file lists 0.10.20 before 0.10.21, so finding 0.10.21 right after the title shows that
    // the history was reversed on the way.
    EXPECT_TRUE(HelpDialog::infoData(u"CHANGELOG.md"_s, store)
                    .startsWith(u"## ***Changes***\r\n<br/>\r\n## [0.10.21]"_s));
    // A folder starts open when its path is a prefix of the shown topic's path. CHANGELOG.md lies
    // in no folder, and for it the assets/help/app/ folder opens instead.
    const std::optional<QString> cursor = u"assets/help/settings/docs/outcome.md"_s;
    EXPECT_TRUE(HelpDialog::startsExpanded(cursor, u"assets/help/settings/"_s));
    EXPECT_TRUE(HelpDialog::startsExpanded(cursor, u"assets/help/settings/docs/"_s));
    EXPECT_TRUE(HelpDialog::startsExpanded(cursor, u"assets/help/settings/docs/outcome.md"_s));
    EXPECT_FALSE(HelpDialog::startsExpanded(cursor, u"assets/help/app/"_s));
    EXPECT_TRUE(HelpDialog::startsExpanded(u"CHANGELOG.md"_s, u"assets/help/app/"_s));
    EXPECT_FALSE(HelpDialog::startsExpanded(u"CHANGELOG.md"_s, u"assets/help/settings/"_s));
}

TEST_F(HelpTest, migrationInformationShowsOnlyNewerBuildsAndSkipsWhatIsNoEntry)
{
    const QString history = u"## [0.10.19] - 2026-10-14\r\n### *+119*\r\n- a\r\n\r\n"
                            "Free text that is no entry\r\nsecond line\r\n\r\n"
                            "## [broken\r\n### *+999*\r\n\r\n"
                            "## [0.10.20] - 2026-11-18\r\n### *+120*\r\n- b\r\n\r\n"
                            "## [0.10.21] - 2026-12-10\r\n### *+121*\r\n- c"_s;
    // The comparison is strict: with 120 given, the entry +120 is left out and only +121 stays.
    const QString shown = AppMigrationInfoDialog::markdownFor(history, 120);
    EXPECT_EQ(shown, u"## ***Changes***\r\n<br/>\r\n## [0.10.21] - 2026-12-10\r\n### *+121*\r\n- c"_s);
    // From build 0 on every well-formed entry is newer. The free text and the entry with the
    // unclosed "[broken" heading still drop out, even though the latter carries the high number
    // +999.
    const QString all = AppMigrationInfoDialog::markdownFor(history, 0);
    EXPECT_LT(all.indexOf(u"+121"_s), all.indexOf(u"+119"_s)) << "the file's last entry first";
    EXPECT_FALSE(all.contains(u"Free text"_s));
    EXPECT_FALSE(all.contains(u"999"_s));
}

// What a reader sees of a Markdown text: its blocks with text, each with its
// heading level (0: body text); a line break in a block reads "\n".
QList<std::pair<QString, int>> shownBlocks(const QString &markdown)
{
    vw::SafeTextBrowser view;
    view.showMarkdown(markdown);
    QList<std::pair<QString, int>> blocks;
    for (QTextBlock b = view.document()->begin(); b.isValid(); b = b.next()) {
        QString text = b.text();
        // A line break inside a block is stored as U+2028, not as "\n", so it is replaced to keep
        // the expected texts readable.
        text.replace(QChar::LineSeparator, QLatin1Char('\n'));
        if (!text.trimmed().isEmpty())
            blocks.append({text, b.blockFormat().headingLevel()});
    }
    return blocks;
}

TEST_F(HelpTest, breakLinesOfHistoryAndTopicsSeparateParagraphsWhateverTheirLineEnds)
{
    struct Case {
        const char *name;
        QString markdown;
        QString display;
        QList<std::pair<QString, int>> shown;
    };
    // A break is an empty line after the block before it, in that block's font.
    const QList<std::pair<QString, int>> twoEntries = {{u"Changes\n"_s, 2}, {u"0.10.21"_s, 2}, {u"fix"_s, 0}};
    // Each break line gets an empty line before and after it, and CR LF becomes LF. The empty
    // lines are added even where some exist, so two line ends grow to three, which changes nothing
    // in what is shown. A break on the first line has no block before it and leaves no visible
    // text.
    const std::vector<Case> cases = {
        {"CR LF, as the history is joined", u"## Changes\r\n<br/>\r\n## 0.10.21\r\n- fix"_s,
         u"## Changes\n\n<br/>\n\n## 0.10.21\n- fix"_s, twoEntries},
        {"LF", u"## Changes\n<br/>\n## 0.10.21\n- fix"_s, u"## Changes\n\n<br/>\n\n## 0.10.21\n- fix"_s, twoEntries},
        {"already apart", u"## Changes\n\n<br/>\n\n## 0.10.21\n- fix"_s,
         u"## Changes\n\n\n<br/>\n\n\n## 0.10.21\n- fix"_s, twoEntries},
        {"first and last line", u"<br/>\r\ntext\r\n<br/>"_s, u"\n\n<br/>\n\ntext\n\n<br/>\n\n"_s, {{u"text\n"_s, 0}}},
        {"two in a row", u"a\r\n<br/>\r\n<br/>\r\nb"_s, u"a\n\n<br/>\n\n\n\n<br/>\n\nb"_s, {{u"a\n\n"_s, 0}, {u"b"_s, 0}}},
        {"no break", u"# Title\r\nline one\r\nline two"_s, u"# Title\nline one\nline two"_s,
         {{u"Title"_s, 1}, {u"line one line two"_s, 0}}},
        {"empty", QString(), QString(), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString display = markdownForDisplay(c.markdown);
        EXPECT_EQ(display, c.display);
        EXPECT_EQ(shownBlocks(display), c.shown);
    }
    // Without the blank lines the reader takes what follows a break as raw HTML.
    EXPECT_NE(shownBlocks(u"## Changes\n<br/>\n## 0.10.21\n- fix"_s), twoEntries);
}

// Does not take HelpTest's English locale; the text expected for a missing topic here is the
// Russian one.
class HelpDialogView : public test::UiTest {};

TEST_F(HelpDialogView, showsTheTopicAndItsOpenFoldersAndLoadsNothingFromOutside)
{
    QTemporaryDir folder;
    const auto put = [&](const QString &key, const QByteArray &text) {
        const QString file = QDir(folder.path()).filePath(key);
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    put(u"outside.png"_s, "not an image");
    put(u"assets/help/tree.yaml"_s, "- title: \"Настройки\"\n  path: \"assets/help/settings/\"\n  children:\n"
                                    "    - title: \"Отгрузки\"\n      path: \"assets/help/settings/outcome.md\"\n"
                                    "- title: \"Программа\"\n  path: \"assets/help/app/\"\n  children:\n"
                                    "    - title: \"Старт\"\n      path: \"assets/help/app/start.md\"\n");
    // The topic points to a picture by an absolute file address outside the assets, so the browser
    // has a load to refuse.
    put(u"assets/help/settings/outcome.md"_s, "# Отгрузки\n\n![x](file://" + QDir(folder.path()).filePath(u"outside.png"_s).toUtf8() + ")");
    HelpStore store(std::make_shared<FolderAssetStore>(folder.path()));
    test::startVoid(store.init());
    auto shown = test::startVoid(HelpDialog::show(u"assets/help/settings/outcome.md"_s, store, window.get()));
    auto *tree = window->findChild<QTreeWidget *>(u"vm.helpTree"_s);
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());
    EXPECT_TRUE(tree->topLevelItem(0)->font(0).underline());
    EXPECT_FALSE(tree->topLevelItem(1)->isExpanded());
    auto *text = window->findChild<vw::SafeTextBrowser *>(u"vm.helpText"_s);
    EXPECT_TRUE(text->toPlainText().contains(u"Отгрузки"_s));
    // Rendering into an image draws the text without waiting for a paint event, so the picture has
    // been asked for by the time the attempts are counted.
    QImage image(text->viewport()->size(), QImage::Format_ARGB32);
    text->viewport()->render(&image);
    EXPECT_GT(text->loadAttempts(), 0) << "the picture was asked for and refused";
    // Another topic from the tree.
    QTreeWidgetItem *start = tree->topLevelItem(1)->child(0);
    const QRect row = tree->visualItemRect(start);
    tree->topLevelItem(1)->setExpanded(true);
    // The signal is sent directly, so the step does not depend on where the row is drawn.
    Q_EMIT tree->itemClicked(start, 0);
    EXPECT_EQ(HelpDialog::cursor().value(), u"assets/help/app/start.md"_s);
    // The tree lists start.md but no such file was written: the cursor still moves to it, and the
    // content becomes the not-found text.
    EXPECT_EQ(HelpDialog::content().value(), u"### Файл не найден!"_s);
    Q_UNUSED(row);
    // The coroutine from show() ends only once its layer is dismissed, so the wait below would run
    // out without this call.
    vw::OverlayHost::of(window.get())->top()->dismiss();
    ASSERT_TRUE(test::waitFor([&] { return shown->done; }));
}

} // namespace
} // namespace vm
