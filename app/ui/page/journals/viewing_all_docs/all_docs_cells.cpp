/*
 * Makes the functions that build a cell's control on demand. Each captures its data by value, so
 * it can run long after the row was built and more than once, giving a new widget each time.
 */
#include "ui/page/journals/viewing_all_docs/all_docs_cells.h"

#include "ui/widget/app_introduce_form.h"

#include "vorn_widgets/theme/app_theme.h"

#include <QLabel>

namespace vm::all_docs_cells {

vw::CellControl posting(PostingCell cell)
{
    return [cell] {
        return new AppIntroduceInfo(AppIntroduceInfo::Setup{.title = cell.title,
                                                            .docId = cell.docId,
                                                            .serverId = cell.serverId,
                                                            .lockDate = cell.lockDate,
                                                            .docType = cell.docType,
                                                            .introduceStatus = cell.posted,
                                                            .onRefresh = cell.onRefresh,
                                                            .isNotClosed = cell.isNotClosed});
    };
}

vw::CellControl icon(vw::Icon sign, QColor color, QString tooltip)
{
    return [sign, color, tooltip]() -> QWidget * {
        auto *label = new QLabel;
        label->setAlignment(Qt::AlignCenter);
        // The theme is asked when the control is made and not when the row is built, so a rebuilt
        // control takes the current primary colour.
        const QColor shown = color.isValid() ? color : vw::theme().primaryColor();
        // The label's own pixel ratio is passed so that the icon is drawn for the screen's
        // density.
        label->setPixmap(vw::iconPixmap(sign, shown, 20, label->devicePixelRatioF()));
        if (!tooltip.isEmpty())
            label->setToolTip(tooltip);
        return label;
    };
}

} // namespace vm::all_docs_cells
