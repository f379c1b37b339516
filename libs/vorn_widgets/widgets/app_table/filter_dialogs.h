#pragma once

#include "vorn_widgets/widgets/app_table/filter_expression.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QColor;
class QLabel;
class QWidget;

namespace vw {

struct TextStyle;

// The column filter dialog: an operator and a value for one column; gives the
// new condition, or none (cancelled, closed, or accepted with an empty value
// and an operator that needs one). Enter in the value field obeys the same
// check as the accept button.
QCoro::Task<std::optional<FilterItem>> columnFilterDialog(int configId, FilterItem current, FilterNames filterNames,
                                                          bool russian, QWidget *over);

// The value of a condition as a chip shows it: the preset's description when
// the text names a preset of the column, else the text cut to 40 characters.
QLabel *filterValueLabel(int configId, const QString &text, const TextStyle &style, const FilterNames &filterNames);
QString filterValueText(int configId, const QString &text, const FilterNames &filterNames, bool *isPreset = nullptr);

// A label in a fixed style and colour that lets the mouse through to what
// lies under it (chips and dialog lines).
QLabel *passiveLabel(const QString &text, const TextStyle &style, const QColor &color);

// The expression editor: nested boxes of conditions joined by AND or OR. It
// works on a copy; show() completes with true when the user accepts, and
// expression() then holds the result (none when everything was deleted).
class FilterExpressionEditor final {
public:
    FilterExpressionEditor(FilterNames filterNames, bool russian);
    ~FilterExpressionEditor();

    QCoro::Task<std::optional<bool>> show(std::shared_ptr<FilterExpression> current, QWidget *over);
    std::shared_ptr<FilterExpression> expression() const { return m_expression; }

    // The editor's operations, as its boxes and menus call them.
    void startConditionSet();
    void startGroup();
    void wrap(const std::shared_ptr<FilterExpression> &target, const std::shared_ptr<FilterExpression> &parent);
    void unwrap(const std::shared_ptr<FilterExpression> &target, const std::shared_ptr<FilterExpression> &parent);
    void remove(const std::shared_ptr<FilterExpression> &target, const std::shared_ptr<FilterExpression> &parent);
    void setJoin(const std::shared_ptr<FilterExpression> &target, bool isAnd);
    void appendConditionSet(const std::shared_ptr<FilterExpression> &group);
    void appendGroup(const std::shared_ptr<FilterExpression> &group);
    QCoro::Task<> addCondition(int configId, std::shared_ptr<FilterExpression> target);
    QCoro::Task<> editCondition(int configId, std::shared_ptr<FilterExpression> target);
    void removeCondition(int configId, const std::shared_ptr<FilterExpression> &target);

    // The dialog that edits one condition (the column filter dialog; tests put their own).
    using ConditionDialog =
        std::function<QCoro::Task<std::optional<FilterItem>>(int configId, FilterItem current, FilterNames names)>;
    void setConditionDialog(ConditionDialog dialog) { m_conditionDialog = std::move(dialog); }

    QWidget *content() const;

private:
    struct View;
    void refresh();
    void replaceIn(const std::shared_ptr<FilterExpression> &target, const std::shared_ptr<FilterExpression> &parent,
                   std::shared_ptr<FilterExpression> replacement);

    FilterNames m_filterNames;
    bool m_russian;
    std::shared_ptr<FilterExpression> m_expression;
    ConditionDialog m_conditionDialog;
    std::unique_ptr<View> m_view;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vw
