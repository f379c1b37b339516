/*
 * Forwards each standard button to the vw::AppButton function of the same name and supplies the
 * label. The label is looked up at every call, so it is in the language current at that moment.
 * Handlers and options pass through unchanged.
 */
#include "ui/widget/app_button_tr.h"

#include "ui/l18n/app_localization.h"

namespace vm::AppButtonTr {

using vw::AppButton;
namespace key = l10n::key;

vw::ButtonSetup accept(std::function<void()> onPressed, vw::ButtonAcceptOpts opts)
{
    return AppButton::accept(std::move(onPressed), l10n::text(key::buttons_accept), opts);
}

vw::ButtonSetup cancel(std::function<void()> onPressed, vw::Icon prefixIcon)
{
    return AppButton::cancel(std::move(onPressed), l10n::text(key::buttons_cancel), prefixIcon);
}

// The trailing underscore is needed because continue is a C++ keyword.
vw::ButtonSetup continue_(std::function<void()> onPressed, vw::ButtonContinueOpts opts)
{
    return AppButton::continue_(std::move(onPressed), l10n::text(key::buttons_continue_), opts);
}

vw::ButtonSetup ok(std::function<void()> onPressed, vw::ButtonOkOpts opts)
{
    return AppButton::ok(std::move(onPressed), l10n::text(key::buttons_ok), std::move(opts));
}

vw::ButtonSetup save(bool enabled, std::function<void()> onPressed, vw::ButtonSaveOpts opts)
{
    return AppButton::save(enabled, std::move(onPressed), l10n::text(key::buttons_save), std::move(opts));
}

vw::ButtonSetup add(std::function<void()> onPressed, vw::ButtonOkOpts opts)
{
    return AppButton::add(std::move(onPressed), l10n::text(key::buttons_add), std::move(opts));
}

// Unlike the other buttons, this one takes an action that returns a QCoro task, so it can wait for
// asynchronous work.
vw::ButtonSetup apply(bool enabled, std::function<QCoro::Task<>()> action)
{
    return AppButton::apply(enabled, std::move(action), l10n::text(key::buttons_apply));
}

} // namespace vm::AppButtonTr
