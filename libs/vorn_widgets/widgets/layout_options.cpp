/*
 * Translates a share of free space and a cross-axis position into Qt's size policy and alignment
 * flags.
 */
#include "vorn_widgets/widgets/layout_options.h"

namespace vw {

void setFlex(QWidget *widget, std::optional<int> flex)
{
    if (!flex)
        return;
    QSizePolicy policy = widget->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Expanding);
    policy.setVerticalPolicy(QSizePolicy::Expanding);
    // Set both ways, since the widget may end up in a row or in a column.
    policy.setHorizontalStretch(*flex);
    policy.setVerticalStretch(*flex);
    widget->setSizePolicy(policy);
}

Qt::Alignment crossAlignment(CrossAxis axis, Qt::Orientation orientation)
{
    const bool column = orientation == Qt::Vertical;
    switch (axis) {
    case CrossAxis::Start: return column ? Qt::AlignLeft : Qt::AlignTop;
    case CrossAxis::Center: return column ? Qt::AlignHCenter : Qt::AlignVCenter;
    case CrossAxis::End: return column ? Qt::AlignRight : Qt::AlignBottom;
    // Without a flag the box layout lets the child fill the space across.
    case CrossAxis::Stretch: return {};
    }
    return {};
}

} // namespace vw
