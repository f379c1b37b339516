#pragma once

#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/layout_options.h"

#include <QMargins>
#include <QWidget>

#include <optional>
#include <vector>

namespace vw {

class AppContent;

struct CardSetup {
    std::optional<qreal> elevation;   // 8 when absent
    std::vector<QWidget *> children;
    bool vertical = true;
    QMargins spacing;                 // around the content, inside the card
    MainAxisSize mainAxisSize = MainAxisSize::Min;
    CrossAxis crossAxisAlignment = CrossAxis::Stretch;
    bool warning = false;             // a red strip along the top and a red shadow
    std::optional<int> flex;
};

// The kit's raised card. Its widget keeps room for the shadow around the surface.
class AppCard final : public QWidget {
public:
    explicit AppCard(CardSetup setup, QWidget *parent = nullptr);
    bool isWarning() const { return m_setup.warning; }
    void setWarning(bool warning);
    qreal elevation() const { return m_setup.elevation.value_or(8); }
    // The card's surface within the widget.
    QRectF surfaceRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CardSetup m_setup;
    int m_margin;
};

struct ContentCardSetup {
    std::optional<int> flex;
    QString title;
    QWidget *trailing = nullptr;
    std::vector<QWidget *> children;
    QMargins spacing;
    std::optional<QMargins> contentSpacing;
    bool divider = false;
    MainAxisSize mainAxisSize = MainAxisSize::Min;
    CrossAxis crossAxisAlignment = CrossAxis::Stretch;
    std::optional<qreal> elevation;
    bool warning = false;
    Qt::Alignment headerMainAxisAlignment = Qt::AlignLeft;
    std::optional<bool> expansionShow;
};

// A card holding a captioned block: the usual frame of a section of a page.
class AppContentCard final : public QWidget {
public:
    explicit AppContentCard(ContentCardSetup setup, QWidget *parent = nullptr);
    AppCard *card() const { return m_card; }
    AppContent *content() const { return m_content; }

private:
    AppCard *m_card;
    AppContent *m_content;
};

} // namespace vw
