#include "vorn_widgets/widgets/safe_text_browser.h"

#include <QTextBlock>
#include <QTextCursor>

namespace vw {

namespace {

// QTextDocument reads a local file itself when its view gives no resource;
// this one answers every request with nothing.
class ClosedDocument final : public QTextDocument {
public:
    ClosedDocument(SafeTextBrowser *view, int *attempts) : QTextDocument(view), m_attempts(attempts) {}

protected:
    QVariant loadResource(int, const QUrl &) override
    {
        ++*m_attempts;
        return {};
    }

private:
    int *m_attempts;
};

} // namespace

SafeTextBrowser::SafeTextBrowser(QWidget *parent) : QTextBrowser(parent)
{
    setDocument(new ClosedDocument(this, &m_attempts));
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setSearchPaths({});
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void SafeTextBrowser::showMarkdown(const QString &markdown)
{
    setMarkdown(markdown);
    QTextCursor cursor(document());
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        if (level <= 0)
            continue;
        // The sizes the reader gives headings of plain text: H1 +3 ... H6 -2.
        QTextCharFormat heading;
        heading.setProperty(QTextFormat::FontSizeAdjustment, 4 - level);
        heading.setFontWeight(QFont::Bold);
        cursor.setPosition(block.position());
        cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(heading);
    }
}

QVariant SafeTextBrowser::loadResource(int, const QUrl &)
{
    ++m_attempts;
    return {};
}

} // namespace vw
