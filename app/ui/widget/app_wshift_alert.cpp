/*
 * Decides whether a registry belongs to the shift now running, warns when it does not, and draws
 * the one-line state of a synchronisation. AppWshiftAlertController works out its answers from the
 * observed time and status at each call; showAlert() uses them once, AppWshiftAlert asks again
 * whenever either changes. AppWshiftAlert and SyncWidget do not update their child: refresh()
 * drops it, makes a new one from the present values and adds it to the layout. ProgressWidget
 * paints a bar by hand, but shows a check or an error through child widgets.
 */
#include "ui/widget/app_wshift_alert.h"

#include "ui/l18n/app_localization.h"
#include "ui/theme/app_themes.h"
#include "ui/widget/dialogs/app_alert_dialog.h"
#include "utils/date_format.h"
#include "vorn_widgets/core/follow.h"
#include "vorn_widgets/core/kit_env.h"
#include "vorn_widgets/widgets/app_button.h"

#include <QDate>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QVariantAnimation>

namespace vm {

namespace {

constexpr std::chrono::microseconds kRunningOut = std::chrono::minutes(30);

std::chrono::microseconds timeOfDay(const DateTime &moment)
{
    return DateTimeOperations::toDurationTime(moment);
}

// Counts calendar days and ignores the hours; negative when `to` is the earlier date. From 19
// December to 18 December it gives -1, at any time of either day.
int dayDifference(const DateTime &from, const DateTime &to)
{
    const QDate a(from.year(), from.month(), from.day());
    const QDate b(to.year(), to.month(), to.day());
    return int(a.daysTo(b));
}

// The time of an error line ("Синхронизировано: 19.12.2026 10:00:00"):
// where the whole text does not fit, the time alone, which is what the line
// is for; the time itself is never cut.
class KeepTimeLabel final : public QLabel {
public:
    explicit KeepTimeLabel(QString text) : m_whole(std::move(text))
    {
        // The last ": " is the one wanted, as the colons inside the clock part have no space after
        // them. The example above is cut to "19.12.2026 10:00:00"; a text without ": " counts as
        // all time and is never shortened.
        const qsizetype cut = m_whole.lastIndexOf(QStringLiteral(": "));
        m_time = cut < 0 ? m_whole : m_whole.mid(cut + 2);
        setText(m_whole);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    // It asks for the whole text even while it shows the time alone, or once
    // cut it would never be given the room back.
    QSize sizeHint() const override
    {
        return {fontMetrics().horizontalAdvance(m_whole) + 2, QLabel::sizeHint().height()};
    }
    QSize minimumSizeHint() const override
    {
        // Lets the layout squeeze the label down to the time alone, and no further.
        return {fontMetrics().horizontalAdvance(m_time) + 2, QLabel::minimumSizeHint().height()};
    }
    const QString &whole() const { return m_whole; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        // Measures the whole text, not the one shown, so the choice depends on the width alone and
        // is undone when the label widens.
        setText(fontMetrics().horizontalAdvance(m_whole) <= width() ? m_whole : m_time);
    }

private:
    QString m_whole;
    QString m_time;
};

// The error's button with the time beside it, or under it where the line
// is too narrow for both.
class ErrorWithTime final : public QWidget {
public:
    ErrorWithTime(QWidget *button, KeepTimeLabel *time) : m_button(button), m_time(time)
    {
        m_time->setObjectName(QStringLiteral("vm.progressErrorTime"));
        m_grid = new QGridLayout(this);
        m_grid->setContentsMargins(0, 0, 0, 0);
        m_grid->setHorizontalSpacing(8);
        m_grid->setVerticalSpacing(0);
        m_grid->addWidget(m_button, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
        place(false);
    }

    // It asks for the room of one line whichever way it stands now, so that
    // a line placed under while narrow comes back beside once there is room.
    QSize sizeHint() const override { return {sideBySide(), m_grid->sizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // With a button of 120 pixels and a text of 250 the sum is 378: at 378 they stand side by
        // side, at 377 the time goes under. There the label still shortens itself if even the full
        // line cannot hold the whole text.
        place(width() < sideBySide());
    }

private:
    int sideBySide() const
    {
        return m_button->sizeHint().width() + m_grid->horizontalSpacing()
            + m_time->fontMetrics().horizontalAdvance(m_time->whole());
    }

    void place(bool under)
    {
        // m_placed is empty until the constructor's call, so that one goes through; later calls
        // with the same answer stop here. Otherwise each resize would refill the grid and ask for
        // a new layout, which can bring another resize.
        if (m_placed && *m_placed == under)
            return;
        m_placed = under;
        m_grid->removeWidget(m_time);
        // Under the button the time spans both columns, so it gets the full width and not just
        // what the button leaves.
        if (under)
            m_grid->addWidget(m_time, 1, 0, 1, 2);
        else
            m_grid->addWidget(m_time, 0, 1);
        m_grid->setColumnStretch(1, 1);
        // A second row changes the height hint, so the parent layout has to ask for it again.
        updateGeometry();
    }

    QWidget *m_button;
    KeepTimeLabel *m_time;
    QGridLayout *m_grid = nullptr;
    std::optional<bool> m_placed;
};

} // namespace

// The time and the status are held by reference and read at each question, so both must outlive
// the controller; the shift and its date stay as given here.
AppWshiftAlertController::AppWshiftAlertController(Obs<std::optional<DateTime>> &currentTime,
                                                   std::optional<WorkShiftModel> wshift,
                                                   std::optional<DateTime> wshiftDate, Obs<DocStatuses> &status)
    : m_currentTime(currentTime), m_wshift(std::move(wshift)), m_wshiftDate(wshiftDate), m_status(status)
{
}

// The questions below dereference the optionals only after this has passed. A closed registry
// fails it too, and so gets neither banner nor warning.
bool AppWshiftAlertController::hasEverything() const
{
    return m_currentTime.value() && m_wshift && m_wshiftDate && !(m_status.value() == DocStatuses::closed);
}

bool AppWshiftAlertController::isNotActualWshift() const
{
    if (!hasEverything())
        return false;
    const DateTime now = *m_currentTime.value();
    const int difference = dayDifference(now, *m_wshiftDate);
    // The hour is tested apart from the date: outside the shift's hours the registry is not
    // current, whatever its date.
    if (!m_wshift->isTimeFits(now))
        return true;
    // A night shift runs past midnight, so yesterday's date stays right until the start hour comes
    // round again. For a shift from 20:00 dated the 18th, 03:00 on the 19th gives -1 and is
    // current, 21:00 on the 19th is not, and from the 20th on the difference is -2 or less and the
    // hour no longer matters.
    if (m_wshift->signNight)
        return difference < -1 || (difference == -1 && timeOfDay(now) > m_wshift->timefrom);
    return difference <= -1;
}

bool AppWshiftAlertController::isWshiftRunningOut() const
{
    if (!hasEverything())
        return false;
    const DateTime now = *m_currentTime.value();
    if (!m_wshift->isTimeFits(now))
        return false;
    const auto time = timeOfDay(now);
    // Before midnight the end of a night shift lies on the next day. For a shift from 20:00 to
    // 08:00 the subtraction below would give 8 - 21 = -13 hours at 21:00, which passes as "30
    // minutes or less".
    if (m_wshift->signNight && time >= m_wshift->timefrom)
        return false;
    // For an end at 08:00 this turns true at 07:30, the full 30 minutes included.
    return m_wshift->timeto - time <= kRunningOut;
}

// Also goes on without asking when hasEverything() is false, since isNotActualWshift() then says
// no. The dialog object stays in the coroutine's frame until the user has answered.
QCoro::Task<bool> AppWshiftAlertController::showAlert() const
{
    if (!isNotActualWshift())
        co_return true;
    auto *message = new QLabel(l10n::text(l10n::key::browserPage_wshiftAlertMessage));
    message->setWordWrap(true);
    AppAlertDialog dialog({.content = message,
                           .title = l10n::text(l10n::key::browserPage_wshiftAlertTitle),
                           .titlePrefix = vw::Icon::Warning,
                           .titlePrefixColor = QColor::fromRgba(0xFFF44336)});
    co_return co_await dialog.show();
}

AppFlashing::AppFlashing(QWidget *child, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    const int ms = vw::animationMs(1500);
    // Without a positive duration the child stays steady at full opacity.
    if (ms <= 0)
        return;
    // The child owns the effect and this widget owns the animation. The connection below names the
    // effect as its context, so it ends when the effect does.
    auto *effect = new QGraphicsOpacityEffect(child);
    child->setGraphicsEffect(effect);
    auto *pulse = new QVariantAnimation(this);
    pulse->setStartValue(0.0);
    pulse->setEndValue(1.0);
    pulse->setDuration(ms);
    // Slow at the start: halfway through the forward run the opacity is only 0.25.
    pulse->setEasingCurve(QEasingCurve::InQuad);
    QObject::connect(pulse, &QVariantAnimation::valueChanged, effect,
                     [effect](const QVariant &v) { effect->setOpacity(v.toDouble()); });
    // Forward, then backward, without end.
    QObject::connect(pulse, &QVariantAnimation::finished, pulse, [pulse] {
        // After the turn start() begins at the end just reached, so the opacity does not jump; a
        // plain loop would drop from 1 to 0 at each round.
        pulse->setDirection(pulse->direction() == QAbstractAnimation::Forward ? QAbstractAnimation::Backward
                                                                              : QAbstractAnimation::Forward);
        pulse->start();
    });
    pulse->start();
}

namespace {

// The red-bordered banner line.
class Banner final : public QWidget {
public:
    explicit Banner(const QString &text)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 8, 12, 8);
        row->addStretch(1);
        const QColor red = QColor::fromRgba(0xFFF44336);
        // Makes a new label at each call, as one widget cannot stand at both ends of the row.
        const auto icon = [&] {
            auto *l = new QLabel;
            l->setPixmap(vw::iconPixmap(vw::Icon::Warning, red, 24, devicePixelRatioF()));
            return l;
        };
        row->addWidget(icon());
        auto *label = new QLabel(text);
        label->setObjectName(QStringLiteral("vm.wshiftBannerText"));
        label->setFont(vw::theme().theme().headlineSmall.font());
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, red);
        label->setPalette(pal);
        row->addWidget(label);
        row->addWidget(icon());
        row->addStretch(1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(QPen(QColor::fromRgba(0xFFF44336), 6));
        // A pen of 6 pixels is centred on its line, so an inset of 3 puts the outer edge of the
        // border on the widget's edge and nothing is clipped. The border reaches 6 pixels in,
        // which the row's margins of 12 and 8 leave free.
        p.drawRect(QRectF(rect()).adjusted(3, 3, -3, -3));
    }
};

} // namespace

// The layout is made before the subscriptions because refresh() puts the banner into it. The
// controller is kept by reference and must outlive this widget.
AppWshiftAlert::AppWshiftAlert(AppWshiftAlertController &controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_subscriptions.push_back(controller.currentTime().subscribe([this](const std::optional<DateTime> &) { refresh(); }));
    m_subscriptions.push_back(controller.status().subscribe([this](const DocStatuses &) { refresh(); }));
    vw::followThemeAndLanguage(this, [this] { refresh(); });
}

QString AppWshiftAlert::shownText() const
{
    return m_text;
}

void AppWshiftAlert::refresh()
{
    if (m_current) {
        // The old banner may still be handling an event, so it is deleted later; the pointer is
        // cleared at once because the returns below can leave no new banner.
        m_current->deleteLater();
        m_current = nullptr;
    }
    m_text.clear();
    if (!m_controller.hasEverything())
        return;
    // Asked first because both can be true: a day registry dated yesterday, seen at 19:45 in a
    // shift that ends at 20:00, is outdated and also passes isWshiftRunningOut(), which looks at
    // the clock and not at the date.
    if (m_controller.isNotActualWshift()) {
        m_text = l10n::text(l10n::key::browserPage_wshiftFlashingAlertMessage);
        m_current = new AppFlashing(new Banner(m_text));
    } else if (m_controller.isWshiftRunningOut()) {
        m_text = l10n::text(l10n::key::browserPage_wshiftFlashingAlertMessageFromShiftComesToAnEnd);
        m_current = new Banner(m_text);
    } else {
        return;
    }
    layout()->addWidget(m_current);
}

ProgressWidget::ProgressWidget(ProgressStatus status, QString text, std::function<void()> onErrorTap,
                               std::optional<int> percent)
    : m_status(status), m_text(std::move(text)), m_percent(percent)
{
    setMinimumHeight(24);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // A bar has no child widgets: paintEvent() draws it from m_percent or m_sweep, so the
    // constructor ends here once the movement is set up.
    if (status == ProgressStatus::inProcess) {
        const int ms = vw::animationMs(1500);
        if (!percent && ms > 0) {
            // A bar without a share: a segment runs along the track.
            auto *sweep = new QVariantAnimation(this);
            sweep->setStartValue(0.0);
            sweep->setEndValue(1.0);
            sweep->setDuration(ms);
            sweep->setLoopCount(-1);
            QObject::connect(sweep, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
                m_sweep = v.toDouble();
                update();
            });
            sweep->start();
        }
        return;
    }
    auto *icon = new QLabel;
    icon->setPixmap(vw::iconPixmap(status == ProgressStatus::ok ? vw::Icon::Check : vw::Icon::Error,
                                   QColor::fromRgba(status == ProgressStatus::ok ? 0xFF69F0AE : 0xFFFF8F00), 20,
                                   devicePixelRatioF()));
    row->addWidget(icon);
    if (status == ProgressStatus::ok) {
        auto *label = new QLabel(m_text);
        label->setObjectName(QStringLiteral("vm.progressText"));
        row->addWidget(label, 1);
    } else {
        // The error opens on its button; the last time stands beside it and
        // keeps its place when the line is narrow.
        const qsizetype tab = m_text.indexOf(QLatin1Char('\t'));
        // The first tab divides the text: "Failed\tSynced: 10:00" gives a button "Failed" and a
        // label "Synced: 10:00", and without a tab everything goes on the button. A missing
        // handler is replaced by one that does nothing.
        auto *button = new vw::AppButton(vw::ButtonSetup{.onPressed = onErrorTap ? onErrorTap : [] {},
                                                        .text = tab < 0 ? m_text : m_text.left(tab),
                                                        .isMaxDence = true,
                                                        .textButton = true});
        button->setObjectName(QStringLiteral("vm.progressError"));
        const QString time = tab < 0 ? QString() : m_text.mid(tab + 1).trimmed();
        // Nothing after the tab means no time to show; the stretch then takes the spare width and
        // keeps the button at the left.
        if (time.isEmpty()) {
            row->addWidget(button);
            row->addStretch(1);
        } else {
            auto *line = new ErrorWithTime(button, new KeepTimeLabel(time));
            row->addWidget(line, 1);
        }
    }
}

ProgressWidget *ProgressWidget::ok(const QString &text)
{
    return new ProgressWidget(ProgressStatus::ok, text, {}, std::nullopt);
}

ProgressWidget *ProgressWidget::error(const QString &text, std::function<void()> onErrorTap)
{
    return new ProgressWidget(ProgressStatus::error, text, std::move(onErrorTap), std::nullopt);
}

ProgressWidget *ProgressWidget::progress(std::optional<int> percent)
{
    return new ProgressWidget(ProgressStatus::inProcess, QString(), {}, percent);
}

void ProgressWidget::paintEvent(QPaintEvent *)
{
    // A percent of 0 or less draws not even the track, so a run of unknown share has to come as
    // std::nullopt.
    if (m_status != ProgressStatus::inProcess || (m_percent && *m_percent <= 0))
        return;
    QPainter p(this);
    const vw::AppThemeI &t = vw::theme();
    const QRectF bar(0, height() / 2.0 - 2, width(), 4);
    QColor track = t.primaryColor();
    track.setAlphaF(0.25);
    p.fillRect(bar, track);
    if (!m_percent) {
        const double segment = 0.35 * bar.width();
        // The segment enters from beyond the left end and leaves beyond the right one. On a bar of
        // 200 pixels it is 70 wide and its left edge runs from -70 to 200, with 65 at m_sweep 0.5;
        // what sticks out is cut off.
        const double left = bar.left() - segment + m_sweep * (bar.width() + segment);
        p.fillRect(QRectF(left, bar.top(), segment, bar.height()).intersected(bar), t.primaryColor());
        return;
    }
    // On 200 pixels, 50 percent fills 100, and 150 percent is held to the full 200.
    const double share = std::min(100, *m_percent) / 100.0;
    p.fillRect(QRectF(bar.left(), bar.top(), bar.width() * share, bar.height()), t.primaryColor());
}

SyncWidget::SyncWidget(Obs<int> &syncProgress, Obs<std::optional<DateTime>> &syncTimestamp,
                       std::function<void()> onErrorTap, QWidget *parent, SyncErrorDetail errorDetail)
    : QWidget(parent), m_progress(syncProgress), m_timestamp(syncTimestamp), m_onErrorTap(std::move(onErrorTap)),
      m_errorDetail(std::move(errorDetail))
{
    // One line of 32 pixels; an error whose time goes under it takes two.
    setMinimumHeight(32);
    // The height is held to the size hint, so the line grows only when its content asks for more.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_subscriptions.push_back(m_progress.subscribe([this](int) { refresh(); }));
    m_subscriptions.push_back(m_timestamp.subscribe([this](const std::optional<DateTime> &) { refresh(); }));
    if (m_errorDetail.changes)
        m_subscriptions.push_back(m_errorDetail.changes->subscribe([this](const QStringList &) { refresh(); }));
    vw::followThemeAndLanguage(this, [this] { refresh(); });
}

// The progress picks the state: 0 a moving bar, 1 to 99 a share, below 0 the error, 100 and above
// the last time or, without one, the lack of data. Each branch sets m_indicator, so the pointer to
// the old widget does not survive.
void SyncWidget::refresh()
{
    if (m_indicator)
        m_indicator->deleteLater();
    const int progress = m_progress.value();
    const std::optional<DateTime> time = m_timestamp.value();
    const QString synced = time ? l10n::text(l10n::key::browserPage_docsWelcome_synchPrefix)
                                      + kDateTimeFormatter.format(*time)
                                : QString();
    // 0: a run under way whose share is not known yet (its sign-in).
    if (progress == 0)
        m_indicator = ProgressWidget::progress(std::nullopt);
    else if (progress > 0 && progress <= 99)
        m_indicator = ProgressWidget::progress(progress);
    else if (progress < 0) {
        const QString detail = m_errorDetail.text ? m_errorDetail.text() : QString();
        // The space is added only when both parts exist: "A." without a time stays "A.", and with
        // neither the result is empty and the error shows its button alone.
        const QString after = detail.isEmpty() || synced.isEmpty() ? QString(detail + synced)
                                                                    : QString(detail + u' ' + synced);
        // The tab is the divider the ProgressWidget constructor looks for. The handler is copied,
        // as the next refresh needs it again.
        m_indicator = ProgressWidget::error(l10n::text(l10n::key::browserPage_docsWelcome_syncError) + QLatin1Char('\t') + after,
                                            m_onErrorTap);
    }
    else if (!time)
        m_indicator = ProgressWidget::error(l10n::text(l10n::key::browserPage_docsWelcome_noData));
    else
        m_indicator = ProgressWidget::ok(synced);
    layout()->addWidget(m_indicator);
}

} // namespace vm
