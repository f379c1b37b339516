#pragma once

#include "vorn_widgets/widgets/dropdown_logic.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;

namespace vw {

class AppButton;
class AppContent;
class OverlayLayer;

struct DropdownSetup {
    DropdownItems items;
    QVariant value;
    std::function<void(const QVariant &)> onChanged;
    bool autofocus = false;
    std::function<QCoro::Task<>()> emptyAddFunc;
    bool enabled = true;
    std::optional<int> flex;
    bool notEnabledSuffixActions = false;
    bool required = false;
    bool showClearButton = false;
    std::vector<QWidget *> suffixActions;
    bool tooltip = false;
};

// The kit's single-choice selector with a search line: the field shows the
// chosen item; opened, a list below (or above) it filters as the user types.
// The list lives on the window's overlay layer and goes with the field.
class AppDropdown final : public QWidget {
public:
    explicit AppDropdown(DropdownSetup setup, QWidget *parent = nullptr);
    ~AppDropdown() override;

    DropdownLogic &logic() { return *m_logic; }
    // The caller's value replaces a choice made inside.
    void setValue(const QVariant &value) { m_logic->setValue(value); }
    void setEnabledState(bool enabled);
    QLineEdit *searchLine() const { return m_search; }
    // Out of line: reading the QPointer needs the complete layer type.
    OverlayLayer *listLayer() const;
    QWidget *listWidget() const;

    // Where the list goes: below the field when it ends above the window's
    // bottom, else above it. Top edge in window coordinates.
    static int listTop(const QRect &field, int windowHeight);
    static constexpr int kListHeight = 240;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void openList();
    void closeList();

    DropdownSetup m_setup;
    std::unique_ptr<DropdownLogic> m_logic;
    QWidget *m_display = nullptr;
    QLabel *m_label = nullptr;
    QLabel *m_subtitle = nullptr;
    QLabel *m_warning = nullptr;
    QLineEdit *m_search = nullptr;
    AppButton *m_clear = nullptr;
    QLabel *m_arrow = nullptr;
    QPointer<OverlayLayer> m_layer;
    vm::Subscription m_changed;
    bool m_autofocusDone = false;
};

// A drop-down under a caption, as one row of a content block.
class AppDropdownContent final : public QWidget {
public:
    AppDropdownContent(QString title, DropdownSetup setup, QWidget *parent = nullptr);
    AppDropdown *dropdown() const { return m_dropdown; }
    // The caption kept whole, so a later layout does not bring back the old one.
    void setTitle(const QString &title);

private:
    AppDropdown *m_dropdown;
    AppContent *m_content;
};

} // namespace vw
