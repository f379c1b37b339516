/*
 * Opens the program's dialogs over a test window, answers them as a user would and checks the
 * value the awaiting code gets. A test starts the dialog's coroutine, which returns at once with a
 * pending outcome, finds the widgets by object name, clicks and waits for the outcome to be done.
 * The layer is removed apart from that, so tests let the event loop settle before they count
 * layers or open the next dialog. The exception dialog also keeps a state of its own, since one
 * may be open at a time, and has to be closed before a test ends.
 */
#include "indicator/coro_outcome.h"
#include "domain/service/log/log_service.h"
#include "ui/page/doc_core/page_dialogs.h"
#include "ui/page/doc_core/standard_page_dialogs.h"
#include "ui/page/settings/settings_page_dialogs.h"
#include "ui/widget/dialogs/app_alert_dialog.h"
#include "utils/services.h"
#include "ui/widget/dialogs/app_exception_dialog.h"
#include "ui/widget/dialogs/folder_chooser.h"
#include "ui_test_support.h"
#include "utils/json.h"
#include "vorn_widgets/core/overlay.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_version.h"
#include "vorn_widgets/widgets/elided_label.h"
#include "vorn_widgets/widgets/dialogs/app_dialog.h"
#include "vorn_widgets/widgets/safe_text_browser.h"

#include "vorn_widgets/widgets/app_content.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QFileDialog>
#include <QLabel>
#include <QTextBlock>
#include <QTextBrowser>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QScrollArea>
#include <QScrollBar>

namespace vm {
namespace {

using namespace Qt::StringLiterals;

// The members are public because the table of closing ways calls them through a DialogTest &. A
// derived test class could not reach protected members through a reference to its base.
class DialogTest : public test::UiTest {
public:
    vw::OverlayHost *host() { return vw::OverlayHost::of(window.get()); }
    vw::OverlayLayer *top() { return host()->top(); }
    template <typename T = QWidget>
    T *find(const QString &name)
    {
        // Gives null when no child has the name, so callers check the result before they use it.
        return window->findChild<T *>(name);
    }
    void clickNamed(const QString &name)
    {
        QWidget *w = find(name);
        // A failed ASSERT leaves this helper and not the test that called it: the test goes on and
        // usually fails at its next wait.
        ASSERT_NE(w, nullptr) << qPrintable(name);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }
    // The point lies near the corner of the layer that covers the window, beside the dialog, so
    // the layer gets the click and not the dialog.
    void clickOutside() { QTest::mouseClick(top(), Qt::LeftButton, {}, QPoint(3, 3)); }
    // The shown dialog reads `text` in one of its labels, and the label draws
    // it whole: every line of a wrapping one, every character of one that
    // does not wrap (a cut title reads otherwise: its text is the cut one).
    static void expectReadsWhole(QWidget *dialog, const QString &text)
    {
        QLabel *shown = nullptr;
        for (QLabel *label : dialog->findChildren<QLabel *>()) {
            // Hidden labels with the same text do not count. If several visible ones match, the
            // last one found is measured.
            if (label->isVisible() && label->text() == text)
                shown = label;
        }
        ASSERT_NE(shown, nullptr) << "no label reads " << qPrintable(text);
        if (shown->wordWrap()) {
            // The height needed depends on the width the label really got, so it is asked for that
            // width and not taken from the size hint.
            EXPECT_GE(shown->height(), shown->heightForWidth(shown->width()))
                << "every line shows, the last one too: " << qPrintable(text);
        } else {
            const QFontMetrics fm = shown->fontMetrics();
            const qsizetype lines = text.count(u'\n') + 1;
            // The text is measured in a box far larger than any window, so the box itself neither
            // wraps nor limits it.
            EXPECT_GE(shown->contentsRect().width(), fm.boundingRect(QRect(0, 0, 100000, 100000), 0, text).width())
                << qPrintable(text);
            // Spacing counts between lines only: three lines need the font's height plus two line
            // spacings.
            EXPECT_GE(shown->contentsRect().height(), fm.height() + (lines - 1) * fm.lineSpacing()) << qPrintable(text);
        }
    }
    // The AppAlertDialog object is a temporary and is gone when this returns, while the dialog
    // stays open. The returned outcome is what a test holds on to.
    std::shared_ptr<test::Outcome<bool>> openAlert(std::function<QCoro::Task<>()> onAccept = {})
    {
        return test::start(AppAlertDialog({.content = new QLabel(u"Удалить документ?"_s),
                                           .title = u"Внимание"_s,
                                           .onAcceptPressed = std::move(onAccept)})
                               .show());
    }
};

// Each way out must finish the wait with a value: closing, clicking outside and Esc give false
// just as the cancel button does, and no case may leave the caller waiting.
TEST_F(DialogTest, alertGivesTrueOnlyWhenAccepted)
{
    struct Case {
        const char *name;
        std::function<void(DialogTest &)> close;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"accept", [](DialogTest &t) { t.clickNamed(u"vm.alertAccept"_s); }, true},
        {"cancel", [](DialogTest &t) { t.clickNamed(u"vm.alertCancel"_s); }, false},
        {"close button", [](DialogTest &t) { t.clickNamed(u"vw.dialogClose"_s); }, false},
        {"click outside", [](DialogTest &t) { t.clickOutside(); }, false},
        {"Esc", [](DialogTest &) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto result = openAlert();
        ASSERT_EQ(host()->count(), 1);
        c.close(*this);
        ASSERT_TRUE(test::waitFor([&] { return result->done; }));
        EXPECT_EQ(*result->value, c.expected);
        // The outcome can be done before the layer is gone, so the count is read after the loop
        // has settled. It also gives the next case an empty host.
        test::settle();
        EXPECT_EQ(host()->count(), 0);
    }
}

TEST_F(DialogTest, aQuestionThatFitsHasNoScrollBar_aLongerOneThanTheWindowScrolls)
{
    const struct {
        const char *name;
        QSize window;
        QString message;
        bool scrolls;
    } cases[] = {
        {"the one-line close question, full size", {1366, 768}, u"Вы точно хотите закрыть документ?"_s, false},
        {"the same at the smallest window", {640, 480}, u"Вы точно хотите закрыть документ?"_s, false},
        {"forty lines at the smallest window", {640, 480}, QStringList(40, u"Строка сообщения"_s).join(u'\n'), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The window gets its size before the dialog opens, so the dialog is laid out for it from
        // the start.
        window->resize(c.window);
        test::settle();
        Services services;
        StandardPageDialogs dialogs(services);
        // As the document pages ask it before a close.
        auto result = test::start(
            dialogs.confirm(PageMessage{u"Внимание!"_s, c.message, std::nullopt, PageMessage::Tone::attention}));
        ASSERT_TRUE(test::waitFor([&] { return host()->count() == 1; }));
        test::settle();
        // The kit's dialog has no meta-object of its own: found by its name.
        auto *dialog = dynamic_cast<vw::AppDialog *>(find(u"vw.appDialog"_s));
        ASSERT_NE(dialog, nullptr);
        expectReadsWhole(dialog, u"Внимание!"_s);
        // The forty lines are higher than the view, so the check for a text shown whole is left to
        // the cases that fit.
        if (!c.scrolls)
            expectReadsWhole(dialog, c.message);
        ASSERT_NE(dialog->scrollArea(), nullptr);
        EXPECT_EQ(dialog->scrollArea()->verticalScrollBar()->isVisible(), c.scrolls);
        // The question has to be answered in every pass, otherwise its layer would still be there
        // when the next case expects a count of one.
        clickNamed(u"vm.alertAccept"_s);
        ASSERT_TRUE(test::waitFor([&] { return result->done; }));
        test::settle();
    }
}

// The text has two line ends and so three lines at least. The same notice is opened at three
// window sizes, since a narrower window can wrap the path or the last sentence further.
TEST_F(DialogTest, aMessageOfSeveralLinesShowsWhole_theSettingsImportNotice)
{
    // The notice after settings were read from a file, as the settings page words it.
    const QString message = u"Настройки загружены из файла:\r\n/tmp/vm-settings.yaml\r\nЧтобы применить их, нажмите «ПРИНЯТЬ»."_s;
    for (const QSize size : {QSize(1600, 900), QSize(1366, 768), QSize(640, 480)}) {
        SCOPED_TRACE(size.width());
        window->resize(size);
        test::settle();
        WindowSettingsPageDialogs dialogs(nullptr);
        // The notice gives no answer to compare, so only its end is recorded.
        auto shown = test::startVoid(dialogs.attention(message));
        ASSERT_TRUE(test::waitFor([&] { return host()->count() == 1; }));
        test::settle();
        auto *dialog = dynamic_cast<vw::AppDialog *>(find(u"vw.appDialog"_s));
        ASSERT_NE(dialog, nullptr);
        expectReadsWhole(dialog, u"Внимание!"_s);
        expectReadsWhole(dialog, message);
        ASSERT_NE(dialog->scrollArea(), nullptr);
        // A bar there would narrow the text under the height it was given for
        // its width (on a desktop whose style draws the bar wider): its last
        // line would be cut after "нажмите".
        EXPECT_FALSE(dialog->scrollArea()->verticalScrollBar()->isVisible()) << "nothing to scroll";
        clickNamed(u"vm.alertContinue"_s);
        ASSERT_TRUE(test::waitFor([&] { return shown->done; }));
        test::settle();
    }
}

// The folder picker of the settings page and of the first start: a cancel
// takes no folder, although the dialog still holds the folder it showed; an
// accept takes that folder.
TEST_F(DialogTest, theFolderPickerGivesNoFolderWhenCancelled_andTheShownOneWhenAccepted)
{
    // A real folder, so the picker has something to show. It must stay until the last picker has
    // closed, and is deleted with the test.
    QTemporaryDir start;
    ASSERT_TRUE(start.isValid());
    WindowSettingsPageDialogs settingsDialogs(nullptr);
    const struct {
        const char *name;
        std::function<QCoro::Task<std::optional<QString>>()> open;
    } pickers[] = {
        {"settings page", [&] { return settingsDialogs.chooseFolder(u"Путь к базе данных"_s, start.path()); }},
        {"first start", [] { return chooseFolderDialog(u"Подтвердите путь к пользовательским файлам приложения"_s); }},
    };
    for (const auto &picker : pickers) {
        SCOPED_TRACE(picker.name);
        for (const bool accept : {false, true}) {
            auto chosen = test::start(picker.open());
            QFileDialog *dialog = nullptr;
            // The pointer is looked up again at each poll, because the dialog may not exist yet at
            // the first one. Being visible is part of the condition: the test acts on a dialog the
            // user could see.
            ASSERT_TRUE(test::waitFor([&] { return (dialog = window->findChild<QFileDialog *>()) && dialog->isVisible(); }));
            // Read while the dialog is open. It need not exist any more once the picker has
            // returned.
            const QStringList shown = dialog->selectedFiles();
            ASSERT_FALSE(shown.isEmpty()) << "the dialog holds the folder it shows";
            // QFileDialog declares done() as protected while QDialog has it public. The call
            // through the base is virtual and still reaches QFileDialog's version.
            if (accept)
                static_cast<QDialog *>(dialog)->done(QDialog::Accepted);
            else
                dialog->reject();
            ASSERT_TRUE(test::waitFor([&] { return chosen->done; }));
            ASSERT_FALSE(chosen->failure);
            // The outcome holds an optional inside its own optional: the outer one says that the
            // coroutine returned, the inner one whether a folder was taken. A cancel must give an
            // empty inner one although `shown` is not empty.
            EXPECT_EQ(*chosen->value, accept ? std::optional<QString>(shown.first()) : std::nullopt) << accept;
            // Lets the closed dialog go, so the search of the next pass does not find the old one.
            test::settle();
        }
    }
}

QCoro::Task<> waitGate(vw::Completion<bool> gate, int *runs)
{
    // Counted before the wait, so a second start would show while the first is still held at the
    // gate.
    ++*runs;
    co_await gate;
}

TEST_F(DialogTest, acceptRunsItsActionOnceAndClosesAfterIt)
{
    vw::Completion<bool> gate;
    int runs = 0;
    auto result = openAlert([&] { return waitGate(gate, &runs); });
    clickNamed(u"vm.alertAccept"_s);
    // The first click has started the action, which now waits at the gate. The dialog is still
    // open and takes this click, but must not start the action again.
    clickNamed(u"vm.alertAccept"_s);
    EXPECT_EQ(runs, 1);
    // Gives a dialog that closed too early the time to report it, so the check below can fail.
    test::settle();
    EXPECT_FALSE(result->done) << "the dialog waits for the action";
    gate.complete(true);
    ASSERT_TRUE(test::waitFor([&] { return result->done; }));
    EXPECT_TRUE(*result->value);
}

TEST_F(DialogTest, tabStaysInTheTopLayerAndTheAcceptButtonHasTheFocus)
{
    // A field in the window underneath that holds the focus first. It is where Tab would escape to
    // and where the focus must come back at the end.
    auto *below = new QLineEdit(window.get());
    below->show();
    below->setFocus();
    auto result = openAlert();
    QWidget *accept = find(u"vm.alertAccept"_s);
    ASSERT_TRUE(test::waitFor([&] { return accept->hasFocus(); }));
    for (int i = 0; i < 6; ++i) {
        // The key goes to whichever widget has the focus at that moment, so the loop follows the
        // real tab order round the dialog.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_TRUE(top()->isAncestorOf(QApplication::focusWidget())) << "tab " << i;
    }
    clickNamed(u"vm.alertCancel"_s);
    ASSERT_TRUE(test::waitFor([&] { return result->done; }));
    test::settle();
    EXPECT_TRUE(below->hasFocus()) << "the focus returns to where it was";
}

TEST_F(DialogTest, aFrameWithoutActionsHasNoFooterAndTimersRunWhileItIsOpen)
{
    int fired = 0;
    // The `false` makes a repeating timer, which is why 3000 ms on the fake clock give three calls
    // at an interval of 1000.
    auto timer = vw::timerFactory().create(false, [&] { ++fired; });
    timer->start(1000);
    auto *dialog = new vw::AppDialog({.title = u"Справка"_s, .children = {new QLabel(u"текст"_s)}});
    auto shown = test::start(dialog->show(window.get()));
    // The version label is a QLabel subclass, so it is looked for by its C++ type among all the
    // labels.
    for (QLabel *label : dialog->findChildren<QLabel *>())
        EXPECT_EQ(dynamic_cast<vw::AppVersion *>(label), nullptr) << "no footer, no version";
    timers.advanceMs(3000);
    EXPECT_EQ(fired, 3) << "no nested loop stops the program's timers";
    dialog->close(QVariant(5));
    ASSERT_TRUE(test::waitFor([&] { return shown->done; }));
    // Two layers are taken off here: the outcome's optional and the dialog's own, which is empty
    // when it closes without an answer.
    EXPECT_EQ((*shown->value)->toInt(), 5);
}

// Adds nothing to the fixture and gives the exception dialog's tests a suite name of their own.
class ExceptionDialogTest : public DialogTest {};

// A filled record with an error, a stack trace and a number chosen by the test. An empty message
// is allowed and makes the dialog fall back on the description.
SysLogModel record(std::optional<qint64> number, QString message = u"Сохранение"_s)
{
    SysLogModel r;
    r.level = u"SEVERE"_s;
    r.message = std::move(message);
    r.errorNumber = number;
    // The line end inside the description is there on purpose: the tests expect the message line
    // to show it as a single space.
    r.errorDescription = u"Нет связи\r\nс сервером"_s;
    r.error = u"SocketException"_s;
    r.stackTrace = u"#0 main"_s;
    return r;
}

TEST_F(ExceptionDialogTest, oneAtATimeTitledWithThePaddedNumber)
{
    auto first = test::startVoid(AppExceptionDialog::fromSysLog(record(2)));
    EXPECT_TRUE(AppExceptionDialog::isOpen());
    auto *title = find<QLabel>(u"vw.dialogTitle"_s);
    ASSERT_NE(title, nullptr);
    // The title label may display a cut text, so the full one is compared. The number is padded to
    // six digits: 2 becomes 000002, while the seven digits of 1234567 further down stay as they
    // are.
    EXPECT_EQ(static_cast<vw::ElidedLabel *>(title)->fullText(), u"Ошибка #000002"_s);
    EXPECT_EQ(find<QLabel>(u"vm.exceptionMessage"_s)->text(), u"Сохранение : Нет связи с сервером"_s);

    // The first dialog is still open. The second call has to finish without waiting and without
    // adding a layer, so its record is not shown.
    auto second = test::startVoid(AppExceptionDialog::fromSysLog(record(3)));
    EXPECT_TRUE(second->done) << "a second request returns at once";
    EXPECT_EQ(host()->count(), 1);

    clickNamed(u"vm.alertContinue"_s);
    ASSERT_TRUE(test::waitFor([&] { return first->done; }));
    EXPECT_FALSE(AppExceptionDialog::isOpen());
    test::settle();

    // The number given separately wins over the record's own in the title. The copied JSON still
    // carries the record's 2, as the checks below show.
    auto third = test::startVoid(AppExceptionDialog::fromSysLog(record(2), 1234567));
    EXPECT_EQ(static_cast<vw::ElidedLabel *>(find<QLabel>(u"vw.dialogTitle"_s))->fullText(), u"Ошибка #1234567"_s);
    clickNamed(u"vm.exceptionCopy"_s);
    const Json copied = Json::parse(clipboard.text().toStdString());
    EXPECT_EQ(copied["errorNumber"], 2);
    EXPECT_EQ(copied["message"], "Сохранение");
    EXPECT_EQ(copied.size(), 9u);
    clickNamed(u"vm.alertContinue"_s);
    ASSERT_TRUE(test::waitFor([&] { return third->done; }));
}

TEST_F(ExceptionDialogTest, aWindowThatGoesWithItsDialogOpenEndsTheDialog)
{
    auto other = std::make_unique<QWidget>();
    other->resize(800, 600);
    other->show();
    // The exception dialog takes no window from its caller but opens over the main one, so the
    // test makes its own window the main one for a while.
    vw::setMainWindow(other.get());
    auto shown = test::startVoid(AppExceptionDialog::fromSysLog(record(2)));
    EXPECT_TRUE(AppExceptionDialog::isOpen());
    other.reset();
    // Set back before the next dialog opens, since the window registered until now has just been
    // destroyed.
    vw::setMainWindow(window.get());
    ASSERT_TRUE(test::waitFor([&] { return shown->done; })) << "the awaited dialog completes, never waits for ever";
    EXPECT_FALSE(AppExceptionDialog::isOpen()) << "so the next failure can be shown";
    // If the open state had survived the window, this request would return at once and show
    // nothing.
    auto next = test::startVoid(AppExceptionDialog::fromSysLog(record(3)));
    EXPECT_TRUE(AppExceptionDialog::isOpen());
    clickNamed(u"vm.alertContinue"_s);
    ASSERT_TRUE(test::waitFor([&] { return next->done; }));
}

TEST_F(ExceptionDialogTest, withoutANumberTheTitleIsPlainAndAnEmptyMessageShowsTheDescription)
{
    auto shown = test::startVoid(AppExceptionDialog::fromSysLog(record(std::nullopt, {})));
    EXPECT_EQ(static_cast<vw::ElidedLabel *>(find<QLabel>(u"vw.dialogTitle"_s))->fullText(), u"Ошибка!"_s);
    EXPECT_EQ(find<QLabel>(u"vm.exceptionMessage"_s)->text(), u"Нет связи с сервером"_s);
    // The details are the error, an empty line and the stack trace. The description is not among
    // them, as it already stands in the message line.
    EXPECT_EQ(find<QLabel>(u"vm.alertExtra"_s)->text(), u"SocketException\r\n\r\n#0 main"_s);
    // A click beside the dialog must end the wait as the button does.
    clickOutside();
    ASSERT_TRUE(test::waitFor([&] { return shown->done; }));
}

TEST_F(ExceptionDialogTest, serverHtmlShowsOnlyForExactlyTextHtmlAndLoadsNoLocalFile)
{
    QTemporaryDir folder;
    const QString secret = QDir(folder.path()).filePath(u"secret.png"_s);
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    // The image really exists and can be read. When it is missing from the document below, the
    // cause is the refusal and not a bad path.
    ASSERT_TRUE(image.save(secret));
    SysLogModel r = record(5);
    r.httpResponseBody = u"<h1>502</h1><img src=\"file://"_s + secret + u"\"><a href=\"file://"_s + secret
                         + u"\">x</a><link rel=\"stylesheet\" href=\"file://"_s + secret + u"\">"_s;

    // The same body with a parameter after the type: the comparison is exact, so the answer is not
    // shown at all.
    r.httpResponseContentType = u"text/html; charset=utf-8"_s;
    auto withParameters = test::startVoid(AppExceptionDialog::fromSysLog(r));
    EXPECT_EQ(find(u"vm.serverAnswer"_s), nullptr);
    clickNamed(u"vm.alertContinue"_s);
    ASSERT_TRUE(test::waitFor([&] { return withParameters->done; }));
    test::settle();

    r.httpResponseContentType = u"text/html"_s;
    auto html = test::startVoid(AppExceptionDialog::fromSysLog(r));
    auto *body = find<vw::SafeTextBrowser>(u"vm.serverAnswerBody"_s);
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->toPlainText().contains(u"502"_s));
    // Laying out and painting the document are what make it ask for its images. Without these
    // steps the checks below would pass with nothing requested.
    body->document()->adjustSize();
    QImage rendered(body->viewport()->size(), QImage::Format_ARGB32);
    body->viewport()->render(&rendered);
    EXPECT_TRUE(body->document()->resource(QTextDocument::ImageResource, QUrl(u"file://"_s + secret)).isNull());
    // Guards the check above: a null resource proves something only if the document did ask for
    // one.
    EXPECT_GT(body->loadAttempts(), 0) << "the image was asked for and refused";
    QTest::mouseClick(body->viewport(), Qt::LeftButton);
    clickNamed(u"vm.alertContinue"_s);
    ASSERT_TRUE(test::waitFor([&] { return html->done; }));
}

// Stands in for the desktop: a URL handed to it for opening lands here. The
// setSource slot of its base class is the handler, as the project's own
// objects have no slots.
class DesktopStandIn final : public QTextBrowser {
public:
    // QDesktopServices calls the named slot with the URL, and setSource passes it on to the
    // virtual doSetSource, where it is recorded.
    DesktopStandIn()
    {
        for (const QString &scheme : schemes())
            QDesktopServices::setUrlHandler(scheme, this, "setSource");
    }
    // The handlers are registered for the whole process and point at this object, so they are
    // taken back when it goes.
    ~DesktopStandIn() override
    {
        for (const QString &scheme : schemes())
            QDesktopServices::unsetUrlHandler(scheme);
    }
    QList<QUrl> opened;

protected:
    // Records the URL and does not call the base class, so nothing is loaded.
    void doSetSource(const QUrl &url, QTextDocument::ResourceType) override { opened.append(url); }

private:
    // One list serves both registering and removing, so no scheme can be left with a handler.
    static QStringList schemes() { return {u"http"_s, u"https"_s, u"file"_s, u"mailto"_s, u"ftp"_s}; }
};

// Every link of a text view with a point on it, in its viewport.
std::vector<std::pair<QString, QPoint>> linksOf(QTextBrowser *view)
{
    std::vector<std::pair<QString, QPoint>> links;
    for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next()) {
        // A block is split into fragments of equal character format. A link whose text changes
        // format midway would give several entries, one per fragment.
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isAnchor())
                continue;
            QTextCursor cursor(view->document());
            // The middle of the fragment is used, so the point falls inside the link's text: with
            // a start of 10 and a length of 8 the cursor goes to 14. cursorRect() already answers
            // in viewport coordinates.
            cursor.setPosition(fragment.position() + fragment.length() / 2);
            links.emplace_back(fragment.charFormat().anchorHref(), view->cursorRect(cursor).center());
        }
    }
    return links;
}

// Clicks along the first line of a label, where a link at its start would be.
void clickAlongFirstLine(QLabel *label)
{
    // The middle of the first line of text. The clicks then go from 2 in steps of 12, so a label
    // 300 or more wide gets 25 of them, the last at 290.
    const int y = label->contentsRect().top() + label->fontMetrics().height() / 2;
    for (int x = 2; x < std::min(label->width(), 300); x += 12)
        QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(x, y));
}

TEST_F(ExceptionDialogTest, linksInTheMessageTheDetailsOrTheServersAnswerOpenNothing)
{
    // Declared first and so destroyed last: it goes on catching URLs until everything else in the
    // test is gone.
    DesktopStandIn desktop;
    // With an empty message the description becomes the message line, which puts its markup into
    // that label.
    SysLogModel r = record(7, {});
    const QString description = u"<a href=\"https://example.test/message\">подробнее</a> <b>502</b>"_s;
    r.errorDescription = description;
    r.error = u"<a href=\"https://example.test/error\">SocketException</a>"_s;
    r.httpResponseContentType = u"text/html"_s;
    r.httpResponseBody = u"<h1>502</h1><p><a href=\"https://example.test/help\">справка</a></p>"
                         "<p><a href=\"file:///etc/hostname\">файл</a> <a href=\"mailto:admin@example.test\">почта</a></p>"_s;
    auto shown = test::startVoid(AppExceptionDialog::fromSysLog(r));
    ASSERT_EQ(host()->count(), 1);

    auto *body = find<vw::SafeTextBrowser>(u"vm.serverAnswerBody"_s);
    ASSERT_NE(body, nullptr);
    int reported = 0;
    // The connection has the browser as its context and ends with it, so the lambda is not called
    // after the dialog is closed.
    QObject::connect(body, &QTextBrowser::anchorClicked, body, [&](const QUrl &) { ++reported; });
    const QString before = body->toPlainText();
    const auto links = linksOf(body);
    ASSERT_EQ(links.size(), 3u);
    for (const auto &[href, point] : links) {
        SCOPED_TRACE(href.toStdString());
        // Without this check a click that missed the link would look like a link that does
        // nothing.
        ASSERT_EQ(body->anchorAt(point), href) << "the click lands on the link";
        QTest::mouseClick(body->viewport(), Qt::LeftButton, {}, point);
        QTest::mouseDClick(body->viewport(), Qt::LeftButton, {}, point);
    }
    test::settle();
    EXPECT_EQ(reported, 0);
    // Following a link would change the source or the text, so both are compared, not just the
    // signal.
    EXPECT_TRUE(body->source().isEmpty());
    EXPECT_EQ(body->toPlainText(), before) << "the answer stays where it was";

    // The message and the details are text as the failure gave it, not a
    // page: what the user selects and copies is what was written.
    auto *message = find<QLabel>(u"vm.exceptionMessage"_s);
    clickAlongFirstLine(message);
    // Text read as markup would lose its tags and give a shorter selection. Getting the whole
    // description back shows that it was taken as plain text.
    message->setSelection(0, int(description.size()));
    EXPECT_EQ(message->selectedText(), description);
    // The kit's widgets have no meta-object of their own: found by their C++ type.
    vw::ExpansionWidget *expansion = nullptr;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        // The widget looked for is the one that holds the details label, in case the dialog has
        // others that fold.
        if (auto *e = dynamic_cast<vw::ExpansionWidget *>(w); e && e->isAncestorOf(find(u"vm.alertExtra"_s)))
            expansion = e;
    }
    ASSERT_NE(expansion, nullptr);
    // The details are folded at first. They have to be open before clicks on the label mean
    // anything.
    expansion->toggle();
    test::settle();
    auto *extra = find<QLabel>(u"vm.alertExtra"_s);
    ASSERT_TRUE(extra->isVisible());
    clickAlongFirstLine(extra);
    const QString errorLine = u"<a href=\"https://example.test/error\">SocketException</a>"_s;
    // The stack trace follows the error in this label, so the selection stops after the length of
    // the error.
    extra->setSelection(0, int(errorLine.size()));
    EXPECT_EQ(extra->selectedText(), errorLine);

    test::settle();
    // The text after the check is evaluated only when it fails, that is when the list has an
    // entry, so first() is not called on an empty list.
    EXPECT_TRUE(desktop.opened.isEmpty()) << desktop.opened.first().toString().toStdString();
    EXPECT_EQ(host()->count(), 1) << "nothing closed the dialog";
    clickNamed(u"vm.alertContinue"_s);
    ASSERT_TRUE(test::waitFor([&] { return shown->done; }));
}

QCoro::Task<int> succeed()
{
    co_return 7;
}
QCoro::Task<int> failWithException()
{
    throw std::runtime_error("нет бумаги");
    // Not reached, but needed: without a co_ keyword the function would be no coroutine and would
    // throw at the call instead of inside the task.
    co_return 0;
}
QCoro::Task<int> failWithFault()
{
    // A std::logic_error stands for a fault of the program, in contrast to the std::runtime_error
    // above, and exec() treats the two differently.
    throw std::logic_error("index out of range");
    co_return 0;
}

TEST_F(ExceptionDialogTest, execGivesTheValueOrNoneAndLetsProgramFaultsPass)
{
    auto ok = test::start(AppExceptionDialog::exec<int>(succeed));
    ASSERT_TRUE(ok->done);
    // The outer optional belongs to the outcome, the inner one to exec(), which returns an empty
    // one after a failure it has shown.
    EXPECT_EQ(**ok->value, 7);
    EXPECT_EQ(host()->count(), 0);

    auto failed = test::start(AppExceptionDialog::exec<int>(failWithException));
    EXPECT_EQ(host()->count(), 1);
    EXPECT_TRUE(find<QLabel>(u"vm.exceptionMessage"_s)->text().contains(u"нет бумаги"_s));
    clickNamed(u"vm.alertContinue"_s);
    ASSERT_TRUE(test::waitFor([&] { return failed->done; }));
    // The call did end and did return: it is the inner optional that is empty, once the user has
    // closed the dialog.
    EXPECT_FALSE(failed->value->has_value());

    auto fault = test::start(AppExceptionDialog::exec<int>(failWithFault));
    ASSERT_TRUE(fault->done);
    // The exception comes out of exec() to the awaiting code, and no dialog is opened for it, as
    // the count below shows.
    EXPECT_TRUE(fault->failure) << "a program fault reaches the caller";
    test::settle();
    EXPECT_EQ(host()->count(), 0);
}

} // namespace
} // namespace vm
