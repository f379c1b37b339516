#pragma once

#include <QTextBrowser>

namespace vw {

// Formatted, selectable text from outside the program (a server's HTML
// answer, help pages): it loads no resource and follows no link, so a
// "file:" image or a link in the text can neither read a local file nor open
// anything; a click on a link does nothing.
class SafeTextBrowser final : public QTextBrowser {
public:
    explicit SafeTextBrowser(QWidget *parent = nullptr);

    QVariant loadResource(int type, const QUrl &name) override;
    // setMarkdown, with headings keeping their size and weight where they
    // hold emphasis: Qt's reader gives an emphasised span of a heading the
    // body font, so "## ***Changes***" would read as plain bold text.
    void showMarkdown(const QString &markdown);
    int loadAttempts() const { return m_attempts; }

private:
    int m_attempts = 0;
};

} // namespace vw
