#pragma once

#include <QLabel>

#include <optional>

namespace vw {

// The running build version with the maker's line; a click copies the
// version alone to the clipboard.
class AppVersion final : public QLabel {
public:
    struct Setup {
        QString prefix;
        std::optional<QString> tooltipText;   // "@ver" is the version
        Qt::Orientation axis = Qt::Horizontal;
    };
    explicit AppVersion(Setup setup, QWidget *parent = nullptr);

    static QString versionText();   // 0.10.24+124-b
    void setPrefix(const QString &prefix);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void refresh();
    Setup m_setup;
};

} // namespace vw
