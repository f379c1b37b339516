/*
 * Floats a title and a progress bar over the bottom of a window, driven by the controller's
 * openNotice. Each change of it goes through follow(), which hides the notice or fills it,
 * subscribes to that run's progress, places it and shows it. The same method serves a change of
 * theme or language, so the title is translated again. m_open lives as long as the notice, while
 * m_progress is replaced with each call.
 */
#include "ui/widget/sync_notice.h"

#include "ui/app_controller.h"
#include "ui/l18n/app_localization.h"
#include "vorn_widgets/core/follow.h"

#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace vm {
namespace {

constexpr QRgb kBackground = 0xFF303030;
constexpr QRgb kBar = 0xFF4CAF50;   // green
constexpr int kMargin = 16;

} // namespace

SyncNotice::SyncNotice(AppController &controller, QWidget *window)
    : QWidget(window), m_controller(controller), m_title(new QLabel), m_bar(new QProgressBar)
{
    setObjectName(QStringLiteral("syncNotice"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(kBackground));
    pal.setColor(QPalette::WindowText, Qt::white);
    pal.setColor(QPalette::Highlight, QColor::fromRgba(kBar));
    setPalette(pal);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 14);
    column->setSpacing(8);
    m_title->setWordWrap(true);
    column->addWidget(m_title);
    m_bar->setRange(0, 100);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(6);
    column->addWidget(m_bar);
    hide();

    // The notice lies in no layout of the window, so it learns of the window's resizing only
    // through this filter.
    window->installEventFilter(this);
    m_open = controller.openNotice.subscribe([this](const std::optional<SyncNoticeKind> &kind) { follow(kind); });
    vw::followThemeAndLanguage(this, [this] { follow(m_controller.openNotice.value()); });
    follow(controller.openNotice.value());
}

SyncNotice::~SyncNotice() = default;

QString SyncNotice::title() const
{
    return m_title->text();
}

int SyncNotice::progress() const
{
    return m_bar->value();
}

void SyncNotice::follow(std::optional<SyncNoticeKind> kind)
{
    // Dropped first, so that an earlier run can no longer move the bar.
    m_progress.reset();
    if (!kind) {
        hide();
        return;
    }
    m_title->setText(l10n::text(QString::fromLatin1(noticeTitleKey(*kind))));
    if (Obs<int> *progress = m_controller.run(*kind).progress) {
        // QProgressBar ignores a value outside its range, so without the clamp a 104 would leave
        // the bar where it was instead of filling it.
        m_bar->setValue(std::clamp(progress->value(), 0, 100));
        m_progress = progress->subscribe([this](int value) { m_bar->setValue(std::clamp(value, 0, 100)); });
    }
    place();
    show();
    raise();
}

// Floating at the bottom of the window, as wide as the window allows.
void SyncNotice::place()
{
    const QWidget *window = parentWidget();
    // A window 1000 wide gives min(968, 720) = 720 and a left edge at 140; one 600 wide gives 568
    // and a left edge at 16.
    const int width = std::min(window->width() - 2 * kMargin, 720);
    const int height = sizeHint().height();
    setGeometry((window->width() - width) / 2, window->height() - height - kMargin, width, height);
}

bool SyncNotice::eventFilter(QObject *watched, QEvent *event)
{
    // A hidden notice needs no placing here, because follow() places it before showing it.
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        place();
    return QWidget::eventFilter(watched, event);
}

} // namespace vm
