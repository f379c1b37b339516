/*
 * Frames a page with a header and a body, and covers a section with a notice while it is locked.
 * The page frame rebuilds its status panel when the status or the list of statuses changes, and
 * both the close button and the mouse's back button end in onCloseTap. A counter shared by all
 * frames goes up in the constructor and down in the destructor. The lock cover lies outside its
 * wrapper's layout, so the wrapper keeps it sized and on top by hand.
 */
#include "ui/widget/modal_wrapper.h"

#include "domain/store/settings/settings_store.h"
#include "ui/l18n/app_localization.h"
#include "ui/theme/app_themes.h"
#include "utils/services.h"
#include "vorn_widgets/core/follow.h"
#include "vorn_widgets/core/overlay.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/divider.h"
#include "vorn_widgets/widgets/flow_layout.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

namespace vm {

namespace {

// Returned by reference, so that the constructor and destructor change the same number openCount
// reads.
int &counter()
{
    static int open = 0;
    return open;
}

// The notice over a blocked section.
class LockCover final : public QWidget {
public:
    LockCover()
    {
        auto *column = new QVBoxLayout(this);
        m_text = new QLabel;
        m_text->setAlignment(Qt::AlignCenter);
        m_text->setWordWrap(true);
        m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_text->setObjectName(QStringLiteral("vm.lockMessage"));
        column->addWidget(m_text);
        vw::followThemeAndLanguage(this, [this] {
            const vw::ThemeData &d = vw::theme().theme();
            m_text->setText(l10n::text(l10n::key::glabels_zskLockedMessage));
            m_text->setFont(d.titleLarge.font());
            QPalette pal = m_text->palette();
            pal.setColor(QPalette::WindowText, QColor::fromRgba(0xFFE57373));   // red 300
            m_text->setPalette(pal);
            // A fresh effect on each run does not pile up: setGraphicsEffect deletes the one
            // installed before.
            auto *glow = new QGraphicsDropShadowEffect(m_text);
            glow->setBlurRadius(9);
            glow->setOffset(0, 0);
            glow->setColor(d.dark ? Qt::black : Qt::white);
            m_text->setGraphicsEffect(glow);
            update();
        });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QColor c = vw::theme().theme().cardColor;
        // 220 of 255 is about 86 percent opaque, so the section still shows faintly through the
        // cover.
        c.setAlpha(220);
        p.fillRect(rect(), c);
    }
    // The cover takes every press: the section below cannot be used.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }

private:
    QLabel *m_text;
};

} // namespace

ModalWrapper::ModalWrapper(ModalWrapperSetup setup, QWidget *parent) : QWidget(parent), m_setup(std::move(setup))
{
    ++counter();
    // From here on the pointer is set, and eventFilter uses it without a check.
    if (!m_setup.services)
        m_setup.services = &Services::global();
    setObjectName(QStringLiteral("vm.modalWrapper"));
    setAutoFillBackground(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(16, 6, 6, 6);
    row->setSpacing(16);
    auto *title = new QLabel(m_setup.title);
    title->setObjectName(QStringLiteral("vm.pageTitle"));
    vw::followThemeAndLanguage(title, [title] {
        const vw::TextStyle style = vw::theme().theme().titleLarge;
        title->setFont(style.font());
        QPalette pal = title->palette();
        pal.setColor(QPalette::WindowText, style.color);
        title->setPalette(pal);
    });
    // The holder keeps the panel's place between the title and the actions; a rebuild swaps only
    // what is inside it, and the flow layout stays untouched.
    m_panelHolder = new QWidget;
    auto *panelLayout = new QHBoxLayout(m_panelHolder);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    // Title, status panel and actions run on one line and wrap onto the next
    // on a narrow window instead of widening the page past it.
    auto *actions = new QWidget;
    auto *flow = new vw::FlowLayout(actions, 16, 4);
    flow->addWidget(title);
    flow->addWidget(m_panelHolder);
    for (QWidget *action : m_setup.actions)
        flow->addWidget(action);
    // Wrapping makes the header's height depend on its width, which this flag declares to the
    // layout around it.
    QSizePolicy grow(QSizePolicy::Expanding, QSizePolicy::Preferred);
    grow.setHeightForWidth(true);
    actions->setSizePolicy(grow);
    row->addWidget(actions, 1, Qt::AlignVCenter);
    auto *close = new vw::AppButton(vw::ButtonSetup{.onPressed = [this] { onCloseTap(); },
                                                   .isMaxDence = true,
                                                   .prefixIcon = vw::Icon::Close,
                                                   .textButton = true});
    close->setObjectName(QStringLiteral("vm.pageClose"));
    row->addWidget(close);
    column->addWidget(header);
    column->addWidget(vw::makeDivider());

    // An empty widget stands in for a missing child, so both branches below have something to
    // place.
    QWidget *child = m_setup.child ? m_setup.child : new QWidget;
    if (m_setup.scrollable) {
        m_scroll = new QScrollArea;
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setWidgetResizable(true);
        m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m_scroll->verticalScrollBar()->setFixedWidth(10);
        m_scroll->setWidget(child);
        column->addWidget(m_scroll, 1);
    } else {
        column->addWidget(child, 1);
    }
    if (m_setup.status)
        m_subscriptions.push_back(m_setup.status->subscribe([this](const DocStatuses &) { rebuildPanel(); }));
    // The statuses a document may still take change with a stored status (a
    // close leaves no way back): the panel offers only those.
    if (m_setup.statusList)
        m_subscriptions.push_back(m_setup.statusList->subscribe([this](const QList<DocStatuses> &) { rebuildPanel(); }));
    // The subscriptions serve later changes; this call builds the panel for the values at hand, or
    // hides its holder when there are none.
    rebuildPanel();
    // Presses anywhere on the page, over any of its controls.
    qApp->installEventFilter(this);
}

ModalWrapper::~ModalWrapper()
{
    --counter();
}

int ModalWrapper::openCount()
{
    return counter();
}

void ModalWrapper::rebuildPanel()
{
    if (m_panel) {
        // Deleted later, not at once: if the status change began in a click on the old panel, its
        // handler may still be running. The pointer is cleared straight away so that statusPanel()
        // does not return a widget about to go.
        m_panel->deleteLater();
        m_panel = nullptr;
    }
    if (!m_setup.status || !m_setup.statusList || m_setup.statusList->value().isEmpty()) {
        m_panelHolder->setVisible(false);
        return;
    }
    // The panel gets the list's present value, not the observable, which is why a change of the
    // list needs a new panel.
    m_panel = new AppDocsStatusPanel({.blockedStatuses = m_setup.blockedStatuses,
                                      .locked = m_setup.locked,
                                      .status = m_setup.status,
                                      .statusList = m_setup.statusList->value(),
                                      .lockDate = m_setup.lockDate,
                                      .onStatusChanged = m_setup.onStatusChanged,
                                      .statusButtonTooltipStrings = m_setup.statusButtonTooltipStrings});
    m_panelHolder->layout()->addWidget(m_panel);
    m_panelHolder->setVisible(true);
}

// Runs onClose first, while the page is still up, and closeRoute last, since that takes the page
// away. Either may be unset.
void ModalWrapper::onCloseTap()
{
    if (m_setup.onClose)
        m_setup.onClose();
    if (m_setup.closeRoute)
        m_setup.closeRoute();
}

// Installed on the application, so it sees the events of every object in the GUI thread. Returning
// false lets an event go on to its receiver, which is the answer for everything but a back press
// that closes this page.
bool ModalWrapper::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::MouseButtonPress)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    // Only presses on this page: not on a dialog over it, not elsewhere.
    if (!widget || (widget != this && !isAncestorOf(widget)) || vw::enclosingLayer(widget))
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    // Compares the whole set of held buttons, so the back button counts only when pressed alone;
    // with the left button also down the press passes through.
    if (mouse->buttons() != Qt::BackButton)
        return false;
    // Looked up at each press, so a changed setting takes effect on pages already open.
    const SettingsStore *settings = m_setup.services->find<SettingsStore>();
    if (!settings || !settings->docs().mouseBackButtonEnabled)
        return false;
    // The page may be on its way out after this call, so nothing of it is touched afterwards.
    // Returning true keeps the press from the control under the mouse.
    onCloseTap();
    return true;
}

LockWrapper::LockWrapper(bool locked, QWidget *child, QWidget *parent) : QWidget(parent), m_locked(locked)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    // Given a parent but no place in the layout, so it can lie over the child instead of beside
    // it.
    m_cover = new LockCover;
    m_cover->setParent(this);
    m_cover->setObjectName(QStringLiteral("vm.lockCover"));
    setLocked(locked);
}

void LockWrapper::setLocked(bool locked)
{
    // The geometry is set even while the cover is hidden, and raise() puts it above the child,
    // which shares the same area.
    m_locked = locked;
    m_cover->setVisible(locked);
    m_cover->setGeometry(rect());
    m_cover->raise();
}

void LockWrapper::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The layout resizes only the child; without this line the cover would keep its old size and
    // leave part of the section open.
    m_cover->setGeometry(rect());
}

} // namespace vm
