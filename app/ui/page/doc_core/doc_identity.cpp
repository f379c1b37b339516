#include "ui/page/doc_core/doc_identity.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>

namespace vm {

QString docIdsText(std::optional<qint64> serverId, std::optional<qint64> localId)
{
    if (!localId)
        return {};
    QString text;
    if (serverId)
        text = QStringLiteral("Srv: ") + QString::number(*serverId) + QLatin1Char(' ');
    return text + QStringLiteral("Local: ") + QString::number(*localId);
}

QLabel *docIdentityCard(bool shown, Obs<std::optional<qint64>> &serverId, Obs<std::optional<qint64>> &localId,
                        std::vector<Subscription> &subscriptions, const QString &objectName)
{
    auto *label = new QLabel;
    label->setObjectName(objectName);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Grey in both themes, with dark text on it.
    label->setStyleSheet(QStringLiteral("QLabel { background: #bdbdbd; color: #212121; padding: 4px 8px; "
                                        "border-radius: 4px; }"));
    const auto show = [label, shown, server = &serverId, local = &localId](const auto &) {
        const bool visible = shown && local->value().has_value();
        // Not shown before it has a parent: a parentless label would open as a window.
        if (label->parentWidget() || !visible)
            label->setVisible(visible);
        label->setText(docIdsText(server->value(), local->value()));
    };
    show(0);
    subscriptions.push_back(localId.subscribe(show));
    subscriptions.push_back(serverId.subscribe(show));
    return label;
}

namespace {

// Fits on every resize, text change and font change of the field (the theme
// sets the field's own font anew): the largest size up to that font's that fits.
class WholeTextFit final : public QObject {
public:
    explicit WholeTextFit(QLineEdit *edit) : QObject(edit), m_edit(edit)
    {
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textChanged, this, [this] { fit(); });
        fit();
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize || (event->type() == QEvent::FontChange && !m_fitting))
            fit();
        return false;
    }

private:
    void fit()
    {
        if (m_fitting)
            return;
        m_fitting = true;
        const QFont current = m_edit->font();
        if (current.pixelSize() != m_fittedSize || m_base.family() != current.family())
            m_base = current;   // a font set from outside (the theme)
        // The line editor's own inner margin and frame on either side.
        const int room = m_edit->contentsRect().width() - m_edit->textMargins().left() - m_edit->textMargins().right() - 6;
        const QString text = m_edit->text();
        QFont font = m_base;
        int size = m_base.pixelSize() > 0 ? m_base.pixelSize() : 16;
        for (; size > kSmallest; --size) {
            font.setPixelSize(size);
            if (QFontMetrics(font).horizontalAdvance(text) <= room)
                break;
        }
        font.setPixelSize(size);
        m_fittedSize = size;
        if (font != current)
            m_edit->setFont(font);
        const bool whole = QFontMetrics(font).horizontalAdvance(text) <= room;
        m_edit->setToolTip(whole ? QString() : text);
        m_edit->setCursorPosition(0);
        m_fitting = false;
    }

    static constexpr int kSmallest = 10;
    QLineEdit *m_edit;
    QFont m_base;
    int m_fittedSize = -1;
    bool m_fitting = false;
};

} // namespace

void keepWholeTextInView(QLineEdit *edit)
{
    new WholeTextFit(edit);
}

} // namespace vm
