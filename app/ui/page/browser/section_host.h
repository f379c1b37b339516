#pragma once
// The body of the browser page: shows the registered component of the
// current section, makes its controller when the section (or the opened
// parent of a two-level section) changes and only then, and covers every
// section but the welcome screen while the site is locked. A section that is
// not registered shows a plain "not available" panel.

#include "ui/page/browser_core/browser_sections.h"
#include "utils/obs.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QStackedLayout;

namespace vm {

class BrowserPageController;
class LockWrapper;

// Which component a section shows now: its form and its opened parent.
struct SectionKey {
    Pages page = Pages::main;
    SectionForm form = SectionForm::list;
    std::optional<qint64> openedId;
    bool operator==(const SectionKey &) const = default;
};
SectionKey sectionKeyOf(const BrowserPageController &browser);

class SectionHost final : public QWidget {
public:
    SectionHost(BrowserPageController &browser, const SectionRegistry &sections, QWidget *parent = nullptr);
    ~SectionHost() override;

    const SectionKey &shownKey() const { return m_key; }
    // The controller of the section shown; none for an unregistered section
    // or one whose view makes its own.
    SectionController *sectionController() const { return m_controller.get(); }
    QWidget *sectionView() const { return m_view; }
    // The section is not registered: the plain panel shows.
    bool isNotAvailable() const { return m_notAvailable; }
    bool isLockShown() const;
    // How many times a section was built (tests: no rebuild without a change).
    int buildCount() const { return m_builds; }

    // Shows the section of the controller's state when it is not the one shown.
    void sync();

private:
    void build(const SectionKey &key);
    void clear();
    void updateLock();

    BrowserPageController &m_browser;
    const SectionRegistry &m_sections;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_body = nullptr;
    LockWrapper *m_lock = nullptr;
    QWidget *m_view = nullptr;
    std::unique_ptr<SectionController> m_controller;
    SectionKey m_key;
    bool m_built = false;
    bool m_notAvailable = false;
    int m_builds = 0;
    std::vector<Subscription> m_subscriptions;
};

} // namespace vm
