#pragma once

#include "ui/page/doc_core/doc_errors.h"
#include "utils/obs.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace vm {

// The error panel at the top of a document page: one selectable line per
// row, dividers between them, on the theme's warning row colour, a button
// after a line that has an action; hidden without rows. The page calls
// setRows whenever its errors change.
class DocErrorPanel final : public QWidget {
public:
    explicit DocErrorPanel(std::function<void(DocErrorAction)> onAction, QWidget *parent = nullptr);
    void setRows(std::vector<DocErrorRow> rows);
    const std::vector<DocErrorRow> &rows() const { return m_rows; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<void(DocErrorAction)> m_onAction;
    std::vector<DocErrorRow> m_rows;
};

// The panel of a page whose only line is the send failure (DocSendFailure's
// text): shown while the text is there.
DocErrorPanel *sendFailurePanel(Obs<std::optional<QString>> &text, std::vector<Subscription> &subscriptions);

} // namespace vm
