#pragma once

#include "vorn_widgets/widgets/app_table/app_table_controller.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace vw {

class AppButton;
class FlowLayout;
class TableBody;
class TableHeader;

struct AppTableSetup {
    std::vector<TableColumn> columns;
    AppTableController *controller = nullptr;
    bool actionColumn = false;
    bool numberColumn = false;
    bool filtered = false;
    bool expanded = true;
    bool isEndDivider = false;
    std::function<QWidget *(const std::vector<double> &sums)> summLineBuilder;
    std::vector<QWidget *> actions;
    std::optional<int> maxRowsPerPage;
    bool isAutomaticMaxRowsPerPage = false;
    TableProfile profile = TableProfile::kit();
    // Columns keep their titles and minimum widths whole; a narrower table
    // scrolls sideways (the counts and filter rows stay in place).
    bool horizontalScroll = false;
};

// The width a fixed column needs for each of these cell texts whole, in the
// font the table draws its cells with; never below `atLeast`.
double cellTextsWidth(const QStringList &texts, double atLeast = 0);

// The paged, filterable table of every journal and list. It draws from its
// controller and follows the controller's three signals; rows and conditions
// live in the controller, which the page keeps.
class AppTable final : public QWidget {
public:
    explicit AppTable(AppTableSetup setup, QWidget *parent = nullptr);
    ~AppTable() override;

    // The page changed the page-size parameters (a rebuild with new values).
    void setPageSize(std::optional<int> maxRowsPerPage, bool isAutomaticMaxRowsPerPage);

    const TableColumn &root() const { return *m_root; }
    AppTableController &controller() const { return *m_setup.controller; }
    QLabel *countsLabel() const { return m_counts; }
    QWidget *filterBar() const { return m_filterBar; }
    QWidget *expressionBox() const { return m_expressionBox; }
    TableHeader *header() const { return m_header; }
    TableBody *body() const { return m_body; }
    QWidget *pageSwitcher() const { return m_switcher; }
    QLineEdit *pageField() const { return m_pageField; }
    QWidget *summaryLine() const { return m_summary; }

    // The expression editor flow: opens the editor on the current expression
    // and, when applied, filters by the result.
    QCoro::Task<> editExpression();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildHeaderBlock(QVBoxLayout *column, QVBoxLayout *headerColumn);
    QWidget *buildPageSwitcher();
    void refreshCounts();
    void refreshFilterBar();
    void refreshSwitcher();
    void refreshSummary();
    void measure();
    void placeSwitcher();
    QWidget *conditionChip(int key, const FilterItem &condition);
    QWidget *expressionChip();
    bool russian() const { return m_setup.profile.russianTexts; }

    AppTableSetup m_setup;
    std::unique_ptr<TableColumn> m_root;
    QMargins m_contentPadding;
    QMargins m_dataPadding;
    QLabel *m_counts = nullptr;
    QWidget *m_expressionBox = nullptr;
    QWidget *m_filterBar = nullptr;
    FlowLayout *m_filterFlow = nullptr;
    TableHeader *m_header = nullptr;
    TableBody *m_body = nullptr;
    QWidget *m_switcher = nullptr;
    QLineEdit *m_pageField = nullptr;
    QLabel *m_pageCount = nullptr;
    std::vector<AppButton *> m_pageButtons;
    QWidget *m_summaryHolder = nullptr;
    QScrollArea *m_hscroll = nullptr;   // with horizontalScroll
    QWidget *m_summary = nullptr;
    std::vector<vm::Subscription> m_subscriptions;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vw
