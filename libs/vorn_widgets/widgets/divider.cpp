#include "vorn_widgets/widgets/divider.h"

#include "vorn_widgets/core/follow.h"
#include "vorn_widgets/theme/app_theme.h"

namespace vw {

QFrame *makeDivider(Qt::Orientation orientation, std::optional<QColor> color)
{
    auto *line = new QFrame;
    line->setObjectName(QStringLiteral("vw.divider"));
    line->setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
    if (orientation == Qt::Horizontal)
        line->setFixedHeight(1);
    else
        line->setFixedWidth(1);
    // The outline colour by default: the dark theme's divider colour is its card colour.
    followThemeAndLanguage(line, [line, color] {
        line->setStyleSheet(QStringLiteral("background-color: %1; border: none;")
                                .arg(color.value_or(theme().outlineColor()).name(QColor::HexArgb)));
    });
    return line;
}

} // namespace vw
