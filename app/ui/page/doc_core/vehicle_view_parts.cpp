/*
 * Builds the check mark label and the vehicle drop-down's items, whose texts are computed on
 * demand from the model held in each variant.
 */
#include "ui/page/doc_core/vehicle_view_parts.h"

#include "ui/widget/model_variant.h"
#include "vorn_widgets/core/icons.h"
#include "vorn_widgets/theme/app_theme.h"

#include <QLabel>

namespace vm::doc_view {

using namespace vw;

QLabel *readMark()
{
    auto *mark = new QLabel;
    // Drawn for the label's own pixel ratio, so the mark stays sharp on a scaled screen.
    mark->setPixmap(iconPixmap(Icon::Check, theme().goodColor(), 18, mark->devicePixelRatioF()));
    mark->setObjectName(QStringLiteral("vm.rfidMark"));
    return mark;
}

DropdownItems techItems(const std::vector<TechModel> &list)
{
    DropdownItems items;
    items.items = variantsOf(list);
    items.label = [](const QVariant &v) {
        const auto t = modelOf<TechModel>(v);
        // A variant that holds no vehicle gives an empty label, and below no subtitle, instead of
        // being dereferenced.
        return t ? t->regnumb : QString();
    };
    items.subtitle = [](const QVariant &v) -> std::optional<QString> {
        const auto t = modelOf<TechModel>(v);
        if (!t)
            return std::nullopt;
        return t->prodName + QLatin1Char(' ') + t->techModelName;
    };
    items.equals = sameId<TechModel>;
    items.searchSubtitle = false;
    return items;
}

} // namespace vm::doc_view
