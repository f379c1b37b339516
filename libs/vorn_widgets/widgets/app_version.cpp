/*
 * Shows the build version with the maker's line and copies the version on a left press. refresh()
 * sets font, colour, text and tooltip together; it serves theme and language changes as well as
 * setPrefix(). Label and clipboard both take the version from versionText(), so they cannot
 * differ.
 */
#include "vorn_widgets/widgets/app_version.h"

#include "utils/build_version.h"
#include "vorn_widgets/core/follow.h"
#include "vorn_widgets/core/kit_env.h"
#include "vorn_widgets/theme/app_theme.h"
#include "vorn_widgets/utils/tr.h"

#include <QMouseEvent>

namespace vw {

namespace {
const QString kMaker = QStringLiteral("Norvane, 2024");
}

AppVersion::AppVersion(Setup setup, QWidget *parent) : QLabel(parent), m_setup(std::move(setup))
{
    setIndent(15);
    setCursor(Qt::PointingHandCursor);
    followThemeAndLanguage(this, [this] { refresh(); });
}

QString AppVersion::versionText()
{
    return vm::kAppBuildVersion.toString();
}

void AppVersion::setPrefix(const QString &prefix)
{
    m_setup.prefix = prefix;
    refresh();
}

void AppVersion::refresh()
{
    const QString v = versionText();
    const TextStyle style = theme().theme().bodySmall;
    setFont(style.font());
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, style.color);
    setPalette(pal);
    // Horizontal gives one line, the version and the maker parted by a comma; vertical puts the
    // maker on a second line.
    if (m_setup.axis == Qt::Horizontal)
        setText(m_setup.prefix + v + QStringLiteral(", ") + kMaker);
    else
        setText(m_setup.prefix + v + QLatin1Char('\n') + kMaker);
    // A caller's tooltip replaces the translated default; in both, @ver is filled in and carriage
    // returns are dropped, so lines break at the line feed alone.
    const QString tip = m_setup.tooltipText.value_or(vw::tr(QStringLiteral("Application version: @ver\r\n(Click to copy)"),
                                                       QStringLiteral("Версия приложения: @ver\r\n(Нажмите для копирования)")));
    setToolTip(params(tip, {{QStringLiteral("ver"), v}}).remove(QLatin1Char('\r')));
}

void AppVersion::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        clipboard().setText(versionText());
    QLabel::mousePressEvent(event);
}


} // namespace vw
