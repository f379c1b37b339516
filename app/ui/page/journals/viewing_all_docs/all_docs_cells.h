#pragma once
// The controls of the all-documents list's cells: the posting-state control
// and the state icons. Rows stay data: a cell holds the function that makes
// its control when the row is shown, beside the text filters and sums use.

#include "domain/enums/i_document_type.h"
#include "utils/date_time.h"
#include "vorn_widgets/core/icons.h"
#include "vorn_widgets/widgets/app_table/table_model.h"

#include <QColor>
#include <QString>

#include <functional>
#include <optional>

namespace vm::all_docs_cells {

struct PostingCell {
    QString title;   // the row's number text
    qint64 docId = 0;
    std::optional<qint64> serverId;
    std::optional<DateTime> lockDate;
    IDocumentType docType = IDocumentType::outcome;
    bool posted = false;
    std::function<void()> onRefresh;
    // Draft or in work: a posted document waits for its closing ("!").
    bool isNotClosed = false;
};

// The posting-state control: a green tick when posted, a red empty circle
// otherwise; a tap opens the posting popup.
vw::CellControl posting(PostingCell cell);

// An icon in its colour (an invalid colour: the theme's primary one), with
// the tooltip when one is given.
vw::CellControl icon(vw::Icon sign, QColor color, QString tooltip = {});

} // namespace vm::all_docs_cells
