#pragma once

#include "domain/enums/doc_status_operations.h"
#include "utils/date_time.h"
#include "utils/obs.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLayout;

namespace vm {

// One row of a status button's tooltip: pairs of text and kind (0 a field's
// name, 1 a fault, 2 a good result), shown for target statuses from statusNum on.
struct StatusButtonTooltip {
    struct Part {
        QString text;
        int type = 0;
    };
    std::vector<Part> row;
    int statusNum = 0;
    bool operator==(const StatusButtonTooltip &o) const
    {
        if (statusNum != o.statusNum || row.size() != o.row.size())
            return false;
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (row[i].text != o.row[i].text || row[i].type != o.row[i].type)
                return false;
        }
        return true;
    }
};
using StatusTooltips = std::vector<StatusButtonTooltip>;

namespace status_panel {

// The buttons a document in `status` gets: the operations of its kind that
// start there; only the closing ones with `closableLock`; none for a locked
// document without it.
QList<DocStatusOperations> buttons(DocStatuses status, const QList<DocStatuses> &statusList, bool locked,
                                   bool closableLock);
// "Заблокировано от 01.02.2024 (Закрыт)"
QString lockLabel(const std::optional<DateTime> &lockDate, DocStatuses status);
// The tooltip of the button to `target`: the rows of statuses up to it, one
// line each; empty when there is none.
QString tooltipHtml(const StatusTooltips &rows, DocStatuses target, const QColor &good, const QColor &bad);
// A tap: the page is told (old, new) and moves its status itself once the
// change is stored (after its question, its checks and its save), so that the
// panel never shows a status the document does not have; nothing when the
// operation does not apply.
void tap(const Obs<DocStatuses> &status, const DocStatusOperations &operation,
         const std::function<void(DocStatuses, DocStatuses)> &onStatusChanged);

} // namespace status_panel

struct StatusPanelSetup {
    Obs<QList<DocStatuses>> *blockedStatuses = nullptr;
    bool locked = false;
    Obs<DocStatuses> *status = nullptr;
    QList<DocStatuses> statusList;
    bool closableLock = false;
    std::optional<DateTime> lockDate;
    std::function<void(DocStatuses from, DocStatuses to)> onStatusChanged;
    Obs<StatusTooltips> *statusButtonTooltipStrings = nullptr;
};

// The strip with a document's status and the buttons that move it; it follows
// the page's status, blocked statuses and tooltips.
class AppDocsStatusPanel final : public QWidget {
public:
    explicit AppDocsStatusPanel(StatusPanelSetup setup, QWidget *parent = nullptr);
    // The buttons shown now, by operation id, for tests and screens.
    std::vector<std::pair<int, QWidget *>> buttonWidgets() const { return m_buttons; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();

    StatusPanelSetup m_setup;
    QLayout *m_row;   // a flow: the operations go under the status in a narrow window
    std::vector<std::pair<int, QWidget *>> m_buttons;
    std::vector<Subscription> m_subscriptions;
};

} // namespace vm
