/*
 * Keeps one browser section on screen and swaps it when the controller's state asks for another.
 * Changes of the current page or of an opened parent lead to sync, which reduces the state to a
 * SectionKey and, if it differs from the one shown, has build tear down the old body and make a
 * new controller and view from the registry. The site's lock takes a separate path that touches
 * only the cover, so locking rebuilds nothing. The browser controller and the registry are held by
 * reference and must outlive the host.
 */
#include "ui/page/browser/section_host.h"

#include "ui/l18n/app_localization.h"
#include "ui/page/browser_core/browser_page_controller.h"
#include "ui/widget/modal_wrapper.h"
#include "vorn_widgets/core/follow.h"
#include "vorn_widgets/theme/app_theme.h"
#include "vorn_widgets/utils/tr.h"

#include <QLabel>
#include <QVBoxLayout>

#include <utility>

namespace vm {

namespace {

// The panel of a section whose code is not part of this build.
QWidget *notAvailablePanel()
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("vm.sectionNotAvailable"));
    auto *layout = new QVBoxLayout(panel);
    auto *label = new QLabel;
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    layout->addWidget(label);
    vw::followThemeAndLanguage(label, [label] {
        label->setFont(vw::theme().theme().titleMedium.font());
        label->setText(vw::tr(QStringLiteral("This section is not available."),
                              QStringLiteral("Раздел недоступен.")));
    });
    return panel;
}

} // namespace

SectionKey sectionKeyOf(const BrowserPageController &browser)
{
    SectionKey key;
    key.page = browser.currentPage.value();
    const std::optional<IreestrModel> &ireestr = browser.openedIreestr.value();
    const std::optional<qint64> ireestrId = ireestr ? std::optional<qint64>(ireestr->id) : std::nullopt;
    switch (key.page) {
    case Pages::docsHreestr:
        key.openedId = browser.openedReestrId.value();
        break;
    case Pages::docsOutcome:
        key.openedId = browser.openedOutcomeTaskId.value();
        break;
    case Pages::docsIreestr:
        key.openedId = ireestrId;
        break;
    case Pages::docsInmove:
    case Pages::docsProdIncome:
        // Shown with the journal opened when the section was built.
        key.openedId = ireestrId;
        // Returning here keeps the form at list: these pages have no opened form, and the
        // registry's add refuses one.
        return key;
    default:
        return key;
    }
    // For docsHreestr with openedReestrId 42 the key is {docsHreestr, opened, 42}; going to 43
    // changes the key and so rebuilds, while no id gives the list form.
    key.form = key.openedId ? SectionForm::opened : SectionForm::list;
    return key;
}

SectionHost::SectionHost(BrowserPageController &browser, const SectionRegistry &sections, QWidget *parent)
    : QWidget(parent), m_browser(browser), m_sections(sections)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const auto resync = [this](const auto &) { sync(); };
    m_subscriptions.push_back(browser.currentPage.subscribe(resync));
    m_subscriptions.push_back(browser.openedReestrId.subscribe(resync));
    m_subscriptions.push_back(browser.openedOutcomeTaskId.subscribe(resync));
    m_subscriptions.push_back(browser.openedIreestr.subscribe(resync));
    if (Obs<std::optional<ZskModel>> *zsk = browser.currentZsk())
        m_subscriptions.push_back(zsk->subscribe([this](const auto &) { updateLock(); }));
    sync();
}

SectionHost::~SectionHost()
{
    // Subscriptions go first, so that no change can call sync on a host being torn down.
    m_subscriptions.clear();
    clear();
}

void SectionHost::sync()
{
    const SectionKey key = sectionKeyOf(m_browser);
    // m_key starts as main, list and no id, which is also the key of the welcome screen: without
    // m_built the first sync there would build nothing.
    if (m_built && key == m_key)
        return;
    build(key);
}

void SectionHost::clear()
{
    // A section is often left from one of its own controls (a back button,
    // a row tap): its view goes once that event is over, and its controller
    // is closed and released after the view, which follows it to the end.
    std::shared_ptr<SectionController> controller(std::move(m_controller));
    QWidget *body = std::exchange(m_body, nullptr);
    m_view = nullptr;
    m_lock = nullptr;
    if (!body) {
        if (controller)
            controller->close();
        return;
    }
    layout()->removeWidget(body);
    body->hide();
    // The signal comes at the end of body's destruction, when its child widgets are already gone;
    // the lambda's shared pointer keeps the controller alive until then. When the host itself dies
    // first, body is still its child and the same signal fires.
    if (controller)
        QObject::connect(body, &QObject::destroyed, [controller] { controller->close(); });
    body->deleteLater();
}

void SectionHost::build(const SectionKey &key)
{
    clear();
    m_key = key;
    m_built = true;
    ++m_builds;
    const SectionBinding *binding = m_sections.find(key.page, key.form);
    m_notAvailable = !binding;
    QWidget *view = nullptr;
    if (binding) {
        static const RouteArgs kNoArgs;
        const SectionContext context{key.page,           key.form,
                                     key.openedId,       kNoArgs,
                                     m_browser.services(), m_browser.navigator(),
                                     m_browser,          m_sections};
        if (binding->makeController)
            m_controller = binding->makeController(context);
        view = binding->makeView(m_controller.get(), context);
    }
    // A view maker that returns null ends in the same panel as a missing binding.
    if (!view) {
        m_notAvailable = true;
        view = notAvailablePanel();
    }
    m_view = view;
    if (key.page == Pages::main) {
        m_body = view;   // the welcome screen is never covered
    } else {
        m_lock = new LockWrapper(m_browser.isZskLocked(), view);
        m_body = m_lock;
    }
    // setParent hides a widget, hence the explicit show below.
    m_body->setParent(this);
    layout()->addWidget(m_body);
    m_body->show();
}

void SectionHost::updateLock()
{
    if (m_lock)
        m_lock->setLocked(m_browser.isZskLocked());
}

bool SectionHost::isLockShown() const
{
    return m_lock && m_lock->isLocked();
}

} // namespace vm
