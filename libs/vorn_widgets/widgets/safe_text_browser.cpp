#include "vorn_widgets/widgets/safe_text_browser.h"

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

QVariant SafeTextBrowser::loadResource(int, const QUrl &)
{
    ++m_attempts;
    return {};
}

} // namespace vw
