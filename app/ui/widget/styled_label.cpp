/*
 * Creates labels whose font and text colour come from a style function, which is run again against
 * the current theme whenever the theme is followed. The four style functions at the end are
 * ready-made arguments for it, each picking a text style from the theme it is given.
 */
#include "ui/widget/styled_label.h"

#include "vorn_widgets/core/follow.h"

namespace vm {

QLabel *styledLabel(const QString &text, std::function<vw::TextStyle(const vw::AppThemeI &)> style, bool selectable,
                    QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    if (selectable)
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    vw::followThemeAndLanguage(label, [label, style = std::move(style)] {
        const vw::TextStyle s = style(vw::NorvTheme::instance().data());
        label->setFont(s.font());
        QPalette palette = label->palette();
        // A style without a valid colour changes the font only; the label keeps its present text
        // colour.
        if (s.color.isValid())
            palette.setColor(QPalette::WindowText, s.color);
        label->setPalette(palette);
    });
    return label;
}

vw::TextStyle captionStyle(const vw::AppThemeI &theme)
{
    return theme.getCaptionTextStyle();
}

vw::TextStyle valueStyle(const vw::AppThemeI &theme)
{
    return theme.theme().titleMedium;
}

vw::TextStyle badStyle(const vw::AppThemeI &theme)
{
    return theme.theme().bodyMedium.withColor(theme.badColor());
}

vw::TextStyle goodStyle(const vw::AppThemeI &theme)
{
    return theme.theme().bodyMedium.withColor(theme.goodColor());
}

} // namespace vm
