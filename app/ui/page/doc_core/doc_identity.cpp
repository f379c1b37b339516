#include "ui/page/doc_core/doc_identity.h"

#include <QLabel>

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

} // namespace vm
