#pragma once

#include "vorn_widgets/core/icons.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/layout_options.h"

#include <QMargins>
#include <QWidget>

#include <optional>
#include <utility>
#include <variant>
#include <vector>

class QVariantAnimation;

namespace vw {

class ElidedLabel;

// A body that opens and closes, its height animated; closed it takes no room.
class CollapsibleBody final : public QWidget {
public:
    explicit CollapsibleBody(QWidget *child, bool open, QWidget *parent = nullptr);
    void setOpen(bool open);
    bool isOpen() const { return m_open; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    void finish();
    QWidget *m_child;
    bool m_open;
    QVariantAnimation *m_animation = nullptr;
};

struct ContentSetup {
    QString title;
    Icon icon = Icon::None;             // under the caption
    QWidget *trailing = nullptr;        // beside the caption
    QWidget *content = nullptr;
    bool divider = false;
    CrossAxis crossAxisAlignment = CrossAxis::Stretch;
    std::optional<int> flex;
    MainAxisSize mainAxisSize = MainAxisSize::Min;
    Qt::Alignment mainAxisAlignment = Qt::AlignLeft;
    // None: not collapsible; true: collapsible and open; false: closed.
    std::optional<bool> expansionShow;
    QMargins spacing;   // only a collapsible block uses it
};

// A captioned block: caption (with an icon under it and controls beside it),
// an optional divider and the content. A collapsible block opens and closes on
// a click of its caption row; its state survives for the widget's life.
class AppContent final : public QWidget {
public:
    explicit AppContent(ContentSetup setup, QWidget *parent = nullptr);

    bool isCollapsible() const { return m_setup.expansionShow.has_value(); }
    bool isOpen() const;
    void toggle();
    void setTitle(const QString &title);
    QWidget *captionRow() const { return m_captionRow; }
    QWidget *body() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildCaption();
    ContentSetup m_setup;
    ElidedLabel *m_caption = nullptr;
    QWidget *m_captionRow = nullptr;
    QWidget *m_chevron = nullptr;
    CollapsibleBody *m_collapsible = nullptr;
    QWidget *m_plainBody = nullptr;
};

// A two-column table of label and value rows.
class AppContentTable final : public QWidget {
public:
    using Label = std::variant<QString, QWidget *>;
    explicit AppContentTable(std::vector<std::pair<Label, QWidget *>> rows, bool dividers = false,
                             QWidget *parent = nullptr);
    int rowCount() const { return m_rows; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_rows = 0;
    bool m_dividers;
    std::vector<QWidget *> m_labels;
};

// A header that shows or hides a body indented by 8; closed at first.
class ExpansionWidget final : public QWidget {
public:
    struct Setup {
        QString title;               // the header button's label when no header is given
        QWidget *header = nullptr;
        QWidget *child = nullptr;
    };
    explicit ExpansionWidget(Setup setup, QWidget *parent = nullptr);
    bool isOpen() const { return m_body->isOpen(); }
    void toggle();
    QWidget *header() const { return m_header; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_header;
    CollapsibleBody *m_body;
};

} // namespace vw
