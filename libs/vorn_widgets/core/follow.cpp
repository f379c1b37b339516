#include "vorn_widgets/core/follow.h"

#include "vorn_widgets/theme/app_theme.h"

#include <QObject>
#include <QPointer>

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
            if (NorvTheme::instance().isInitialized())
                m_apply();
        });
    }

private:
    std::function<void()> m_apply;
    vm::Subscription m_theme;
    vm::Subscription m_language;
};

} // namespace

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
    new FollowLink(owner, std::move(apply));
}

} // namespace vw
