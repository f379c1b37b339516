/*
 * Checks what the render service does around the drawing itself: how it names, cleans up and
 * creates its files, and how it hands them to a launcher. Most tests print the labels of one
 * stored box, then look at the print folder and at the URLs the fake launcher recorded. The clock
 * stands still at 1700000000000 ms, so file names can be compared in full. A failed print is
 * expected as a PrintError with its exact Russian text or its beginning, and the folder and
 * launcher are then checked for what was left behind.
 */
#include "file_bytes.h"
#include "log_capture.h"
#include "print/print_error.h"
#include "print/render/url_launcher.h"
#include "print_test_support.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

namespace vm::test {
namespace {

class RenderServiceTest : public PrintTest {
protected:
    // The income and its single box share the key 1, the id printLabels passes on. A test that
    // changes these entries changes what every print here contains.
    void SetUp() override
    {
        PrintTest::SetUp();
        data->prodIncomes[1] = {.id = 1, .docDate = DateTime::fromParts(2025, 9, 1)};
        data->prodIncomeBoxes[1] = {{.number = 7, .harvLotId = 1, .weight = 1.0}};
    }
    void printLabels() { service().printCode128_36x24_PrdincomeBoxes(1); }
    QString file(const QString &name) const { return QDir(printFolder).filePath(name); }
    // Makes a one-byte file that looks ageMs old. The ASSERT lines leave only this helper, so a
    // failure here marks the test as failed but does not stop it.
    void touch(const QString &name, qint64 ageMs)
    {
        writeFileBytes(file(name), "x");
        // Qt sets a file time only through an open file, so the file just written is opened again.
        QFile f(file(name));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // The age counts from the fixture's clock, not the system's: two days before 1700000000000
        // is 1699827200000. With the system time the ages seen by the clean-up would be wrong.
        const QDateTime when = QDateTime::fromMSecsSinceEpoch(clock->now().millisecondsSinceEpoch() - ageMs);
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    }
};

// 172 800 000 ms, an age at which a print of any preset is expected to go.
constexpr qint64 kTwoDays = 2LL * 24 * 60 * 60 * 1000;
// 3 600 000 ms, an age at which a print stays unless it is this preset's own.
constexpr qint64 kHour = 60LL * 60 * 1000;

TEST_F(RenderServiceTest, generateFileName_tagAndWholeMilliseconds)
{
    // The name ends with its dot, ready for an extension such as pdf.
    EXPECT_EQ(service().generateFileName(QStringLiteral("sp8")), QStringLiteral("temp_vellmora_sp8_1700000000000."));
}

TEST_F(RenderServiceTest, vetUrlPrefix_testHostOnlyForTheBuiltInServer)
{
    // Made-up hosts, so that the expected prefix shows which of the two was chosen.
    const VetServiceHosts hosts{QStringLiteral("https://test.vet"), QStringLiteral("https://prod.vet")};
    const QString builtIn = QStringLiteral("https://server.example");
    struct Case {
        QString domain, host;
    };
    // The domain must equal the built-in one character for character: a trailing slash or capital
    // letters already lead to the production host.
    for (const Case &c : QList<Case>{{builtIn, hosts.test},
                                     {builtIn + u'/', hosts.production},
                                     {builtIn.toUpper(), hosts.production},
                                     {QStringLiteral("https://other.example"), hosts.production}}) {
        EXPECT_EQ(DocRenderService::vetDocumentUrlPrefix(c.domain, builtIn, hosts),
                  c.host + QStringLiteral("/pub/operatorui?_action=showVetDocumentFormByUuid&uuid="))
            << c.domain.toStdString();
    }
    // Here the hosts are those of a default-constructed VetServiceHosts, not the two made up
    // above.
    EXPECT_TRUE(service().mercuryVsdUrlPrefix().startsWith(VetServiceHosts{}.test));
}

TEST_F(RenderServiceTest, cleanUp_deletesOldPrintFilesAndThisPresetsOwn)
{
    // `mine` puts the name into the preset's journal; `deleted` is what init is expected to do
    // with the file.
    struct Case {
        QString name;
        qint64 age;
        bool mine;
        bool deleted;
    };
    // The names are matched strictly: a capital PDF, a further .bak or a tag such as sp310M1 keeps
    // even an old file. Of the two hour-old prints only the one in the journal goes, so age and
    // ownership are separate reasons to delete.
    const QList<Case> cases{
        {QStringLiteral("temp_sp8_123.pdf"), kTwoDays, false, true},
        {QStringLiteral("temp_vellmora_sp31_1700000000000.pdf"), kTwoDays, false, true},
        {QStringLiteral("temp_OutcomeReestr_5.pdf"), kTwoDays, false, true},
        {QStringLiteral("temp_sp8_123.PDF"), kTwoDays, false, false},
        {QStringLiteral("temp_sp310M1_123.pdf"), kTwoDays, false, false},
        {QStringLiteral("temp_sp9M1_1.pdf"), kTwoDays, false, false},
        {QStringLiteral("temp_sp8_123.pdf.bak"), kTwoDays, false, false},
        {QStringLiteral("report.pdf"), kTwoDays, false, false},
        // Fresh prints of another preset that may still be open in a viewer.
        {QStringLiteral("temp_vellmora_sp8_1699999999000.pdf"), kHour, false, false},
        {QStringLiteral("temp_vellmora_sp9_1699999998000.pdf"), kHour, true, true},
    };
    // One file name per line, each ended by a line feed.
    QByteArray journal;
    for (const Case &c : cases) {
        touch(c.name, c.age);
        if (c.mine)
            journal += c.name.toUtf8() + '\n';
    }
    // The journal has to be in the folder before init runs, as init reads from it which fresh
    // prints are this preset's own.
    writeFileBytes(file(QStringLiteral("vellmora_prints_3.txt")), journal);
    // A directory with the name of a print must stay a directory.
    QDir(printFolder).mkdir(QStringLiteral("temp_sp9_x.pdf"));
    const QString outside = path(QStringLiteral("keep.pdf"));
    writeFileBytes(outside, "keep");
    // A symbolic link with the name of a print, pointing out of the folder: neither the link nor
    // its target may be touched.
    ASSERT_TRUE(QFile::link(outside, file(QStringLiteral("temp_sp8_link.pdf"))));

    service().init();

    for (const Case &c : cases)
        EXPECT_EQ(QFileInfo::exists(file(c.name)), !c.deleted) << c.name.toStdString();
    EXPECT_TRUE(QFileInfo(file(QStringLiteral("temp_sp9_x.pdf"))).isDir());
    // isSymLink looks at the link itself, while exists would answer for the file it points to.
    EXPECT_TRUE(QFileInfo(file(QStringLiteral("temp_sp8_link.pdf"))).isSymLink());
    EXPECT_EQ(readFileBytes(outside), "keep");
}

TEST_F(RenderServiceTest, cleanUp_toleratesAnEmptyOrMissingFolder)
{
    EXPECT_NO_THROW(service().init());
    QDir(printFolder).removeRecursively();
    // A new service is started after the folder is gone, since the first one has already been
    // through its init.
    EXPECT_NO_THROW(DocRenderService(links()).init());
}

TEST_F(RenderServiceTest, aPrintOfThisPresetIsDeletedAtTheNextStart)
{
    printLabels();
    const QString printed = openedFile();
    ASSERT_TRUE(QFileInfo::exists(printed));
    // A second service over the same links plays the next start. The print is too new to go by
    // age, so its removal rests on its being known as this preset's own.
    DocRenderService nextStart(links());
    nextStart.init();
    EXPECT_FALSE(QFileInfo::exists(printed));
}

TEST_F(RenderServiceTest, twoPrintsInOneMillisecond_giveTwoFiles)
{
    printLabels();
    printLabels();
    // The clock does not move between the prints, so the second finds its name taken and gets the
    // next number, ...001 after ...000.
    EXPECT_EQ(printFiles(), (QStringList{QStringLiteral("temp_vellmora_code128_36x24_boxes_1700000000000.pdf"),
                                         QStringLiteral("temp_vellmora_code128_36x24_boxes_1700000000001.pdf")}));
    ASSERT_EQ(launcher->opened.size(), 2);
    // The launcher must get the name really used, not the first name for both prints.
    EXPECT_NE(launcher->opened[0], launcher->opened[1]);
}

TEST_F(RenderServiceTest, plantedLink_isNotFollowed)
{
    const QString victim = path(QStringLiteral("victim.txt"));
    writeFileBytes(victim, "precious");
    // The link sits on the very name the print would take first, which the fixed clock makes known
    // in advance.
    ASSERT_TRUE(QFile::link(victim, file(QStringLiteral("temp_vellmora_code128_36x24_boxes_1700000000000.pdf"))));
    // A dangling link as well: creating through it would make a file elsewhere.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("nowhere.pdf")),
                            file(QStringLiteral("temp_vellmora_code128_36x24_boxes_1700000000001.pdf"))));
    printLabels();
    // Both taken names are passed over, ...000 and ...001, and the document lands in ...002.
    // Writing through the first link would have replaced the text of the victim.
    EXPECT_EQ(readFileBytes(victim), "precious");
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("nowhere.pdf"))));
    EXPECT_EQ(QFileInfo(openedFile()).fileName(),
              QStringLiteral("temp_vellmora_code128_36x24_boxes_1700000000002.pdf"));
    // The file that was opened holds a real PDF, not just a reserved empty name.
    EXPECT_TRUE(readFileBytes(openedFile()).startsWith("%PDF"));
}

TEST_F(RenderServiceTest, refusedWrite_failsAndOpensNothing)
{
    // A file where the folder should be: no file can be created in it.
    QDir(printFolder).removeRecursively();
    // The path now exists as a plain file, so creating the folder anew cannot help either.
    writeFileBytes(printFolder, "not a folder");
    try {
        printLabels();
        // Reached only when no exception came; without it a print that succeeds would skip the
        // checks in the catch block and pass.
        ADD_FAILURE() << "printed";
    } catch (const PrintError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Не удалось создать файл "))) << e.message().toStdString();
    }
    // The launcher comes after the file is written, so a failed write must not reach it.
    EXPECT_TRUE(launcher->opened.isEmpty());
}

TEST_F(RenderServiceTest, viewerRefusal_failsWithTheUrl_andLeavesTheFile)
{
    // The fake launcher now turns down the URL, although the file itself can be written.
    launcher->refuse = true;
    try {
        printLabels();
        ADD_FAILURE() << "printed";
    } catch (const PrintError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Невозможно открыть документ: file://") + printFolder
                                   + QStringLiteral("/temp_vellmora_code128_36x24_boxes_1700000000000.pdf"));
    }
    // The file was complete before the launcher refused it, and the error does not remove it.
    EXPECT_EQ(printFiles().size(), 1);
}

// A machine without a program that opens documents (none on the PATH): the
// general log the weigher reads says so in Russian, in the launcher's own
// words instead of Qt's English warning, and the print fails with its error.
TEST_F(RenderServiceTest, desktopLauncherWithoutAProgramToOpenDocuments_saysSoInRussian_andThePrintFails)
{
    // PATH belongs to the whole process. The guard puts it back even when an ASSERT leaves the
    // test early, otherwise later tests would run with the changed one.
    const QByteArray savedPath = qgetenv("PATH");
    const auto restorePath = qScopeGuard([&] { qputenv("PATH", savedPath); });
    const QString emptyBin = path(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(emptyBin));
    // An empty directory is the entire search path, so whatever is installed on the machine
    // running the test cannot be found.
    qputenv("PATH", emptyBin.toLocal8Bit());
    // Only the launcher is exchanged for the desktop one; data, clock and folder remain the
    // fixture's, which keeps the file name in `url` predictable.
    DocRenderServiceLinks desktopLinks = links();
    desktopLinks.launcher = std::make_shared<DesktopUrlLauncher>();
    DocRenderService desktop(desktopLinks);
    const QString url = QStringLiteral("file://") + printFolder
                        + QStringLiteral("/temp_vellmora_code128_36x24_boxes_1700000000000.pdf");
    // Capturing starts before the print, so that warnings logged on the way to the exception are
    // included.
    LogCapture log;
    try {
        desktop.printCode128_36x24_PrdincomeBoxes(1);
        ADD_FAILURE() << "printed";
    } catch (const PrintError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Невозможно открыть документ: ") + url);
    }
    QStringList lines;
    for (const LogCapture::Entry &e : log.entries())
        lines << e.category + u' ' + e.message;
    // Joined into one string for the search and for the failure messages.
    const QString all = lines.join(u'|');
    EXPECT_FALSE(all.contains(QStringLiteral("Unable to detect"))) << all.toStdString();
    // Qt was not asked: every line is the program's own.
    for (const LogCapture::Entry &e : log.entries())
        EXPECT_TRUE(e.category.startsWith(QStringLiteral("vellmora."))) << all.toStdString();
    EXPECT_TRUE(log.has(QtWarningMsg, QStringLiteral("Невозможно открыть документ %1: в системе не найдена программа "
                                                     "для его открытия")
                                          .arg(url)))
        << all.toStdString();
    // As with a refusing viewer, the written document stays in the folder.
    EXPECT_EQ(printFiles().size(), 1);
}

// With a program that opens documents on the PATH, the file is left to the
// system and the launcher says nothing of its own.
TEST_F(RenderServiceTest, desktopLauncherWithAProgramToOpenDocuments_leavesTheFileToTheSystem)
{
    const QByteArray savedPath = qgetenv("PATH");
    const auto restorePath = qScopeGuard([&] { qputenv("PATH", savedPath); });
    const QString bin = path(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    const QString opener = bin + QStringLiteral("/xdg-open");
    writeFileBytes(opener, "#!/bin/sh\nexit 0\n");
    // Without the execute permission the script would not count as a program on the PATH.
    ASSERT_TRUE(QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("PATH", bin.toLocal8Bit());
    writeFileBytes(file(QStringLiteral("a.pdf")), "%PDF");
    const QUrl url = QUrl::fromLocalFile(file(QStringLiteral("a.pdf")));
    DesktopUrlLauncher desktop;
    LogCapture log;
    // Asked first, as launching makes sense only when an opener was found.
    ASSERT_TRUE(desktop.canLaunch(url));
    desktop.launch(url);
    QStringList lines;
    for (const LogCapture::Entry &e : log.entries())
        lines << e.category + u' ' + e.message;
    // Other categories may log here; only the launcher's own has to stay silent.
    for (const LogCapture::Entry &e : log.entries())
        EXPECT_NE(e.category, QStringLiteral("vellmora.print.launcher")) << lines.join(u'|').toStdString();
}

TEST_F(RenderServiceTest, pathWithBlanks_isOpenedThroughAnEncodedFileUrl)
{
    // The folder is changed before the first print, so the service writes into the new one.
    printFolder = path(QStringLiteral("with blanks #1"));
    QDir().mkpath(printFolder);
    printLabels();
    ASSERT_EQ(launcher->opened.size(), 1);
    const QUrl url = launcher->opened.first();
    EXPECT_TRUE(url.isLocalFile());
    // A blank becomes %20 and # becomes %23. A bare # would start the fragment of the URL and cut
    // the path off at "with blanks ".
    EXPECT_TRUE(url.toString(QUrl::FullyEncoded).contains(QStringLiteral("with%20blanks%20%231")));
    // Turned back into a path, the URL must lead to the file that was written.
    EXPECT_TRUE(QFileInfo::exists(url.toLocalFile()));
}

TEST_F(RenderServiceTest, missingFont_writesNothing)
{
    // An asset folder with only the Regular and Italic faces; the first face found missing is
    // Bold, which the error names.
    const QString partial = path(QStringLiteral("assets"));
    QDir().mkpath(partial + QStringLiteral("/fonts/Roboto"));
    for (const char *face : {"Regular", "Italic"}) {
        const QString name = QStringLiteral("/fonts/Roboto/Roboto-") + QLatin1String(face) + QStringLiteral(".ttf");
        ASSERT_TRUE(QFile::copy(QStringLiteral(VELLMORA_ASSETS_DIR) + name, partial + name));
    }
    // The store's root is the directory above `assets`, since asset paths begin with "assets/"
    // themselves.
    assets = std::make_shared<FolderAssetStore>(dirPath());
    try {
        printLabels();
        ADD_FAILURE() << "printed";
    } catch (const PrintError &e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Не удалось загрузить файл программы: assets/fonts/Roboto/Roboto-Bold.ttf"));
    }
    // The fonts are needed before any file is created, so not even an empty print may be left.
    EXPECT_TRUE(printFiles().isEmpty());
    EXPECT_TRUE(launcher->opened.isEmpty());
}

} // namespace
} // namespace vm::test
