/*
 * Re-runs a widget's look when the theme or the interface language changes, and finds the theme
 * data a widget draws with. A follower is a child object of its owner and holds both
 * subscriptions, so deleting the owner ends them. A theme scope is likewise a child of its root,
 * and the lookup climbs the parent chain to the nearest one.
 */
#include "vorn_widgets/core/follow.h"

#include "vorn_widgets/theme/app_theme.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace vw {

namespace {

vm::detail::Listeners<> &languageListeners()
{
    static vm::detail::Listeners<> listeners;
    return listeners;
}

// Holds the two subscriptions; dies with its owner.
class FollowLink final : public QObject {
public:
    FollowLink(QObject *owner, std::function<void()> apply) : QObject(owner), m_apply(std::move(apply))
    {
        m_theme = NorvTheme::instance().current().subscribe([this](const AppThemeI *t) {
            if (t)
                m_apply();
        });
        m_language = onLanguageChanged([this] {
            // A language change before the first theme is passed over; the theme's arrival then
            // runs apply through the other subscription.
            if (NorvTheme::instance().isInitialized())
                m_apply();
        });
    }

private:
    // Declared before the subscriptions, so it is destroyed after both have been cancelled.
    std::function<void()> m_apply;
    vm::Subscription m_theme;
    vm::Subscription m_language;
};

constexpr char kThemeScope[] = "vw.themeScope";

// The theme data of a scope; a child of the scope's root, found through the
// root's property.
class ThemeScope final : public QObject {
public:
    ThemeScope(QObject *root, std::function<const ThemeData &()> data) : QObject(root), m_data(std::move(data)) {}
    const ThemeData &data() const { return m_data(); }

private:
    std::function<const ThemeData &()> m_data;
};

} // namespace

void setThemeScope(QWidget *root, std::function<const ThemeData &()> data)
{
    // The property holds a bare pointer, so the old scope's deletion must be followed at once by
    // the new value.
    if (auto *old = root->property(kThemeScope).value<QObject *>())
        delete old;
    root->setProperty(kThemeScope, QVariant::fromValue<QObject *>(new ThemeScope(root, std::move(data))));
}

const ThemeData &themeDataOf(const QWidget *widget)
{
    // The walk starts at the widget itself, so a root lies in its own scope; a null widget gets
    // the current theme.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *scope = w->property(kThemeScope).value<QObject *>())
            return static_cast<const ThemeScope *>(scope)->data();
    }
    return theme().theme();
}

void notifyLanguageChanged()
{
    languageListeners().emit();
}

vm::Subscription onLanguageChanged(std::function<void()> callback)
{
    return languageListeners().add(std::move(callback));
}

void followThemeAndLanguage(QObject *owner, std::function<void()> apply)
{
    if (NorvTheme::instance().isInitialized())
        apply();
    // Owned by its parent, which deletes it; no pointer needs to be kept.
    new FollowLink(owner, std::move(apply));
}

} // namespace vw
