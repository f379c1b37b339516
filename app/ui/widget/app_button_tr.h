#pragma once

#include "vorn_widgets/widgets/app_button.h"

// The standard buttons with their labels from the interface texts, in the
// current language.
namespace vm::AppButtonTr {

vw::ButtonSetup accept(std::function<void()> onPressed, vw::ButtonAcceptOpts opts = {});
vw::ButtonSetup cancel(std::function<void()> onPressed, vw::Icon prefixIcon = vw::Icon::None);
vw::ButtonSetup continue_(std::function<void()> onPressed, vw::ButtonContinueOpts opts = {});
vw::ButtonSetup ok(std::function<void()> onPressed, vw::ButtonOkOpts opts = {});
vw::ButtonSetup save(bool enabled, std::function<void()> onPressed, vw::ButtonSaveOpts opts = {});
vw::ButtonSetup add(std::function<void()> onPressed, vw::ButtonOkOpts opts = {});
vw::ButtonSetup apply(bool enabled, std::function<QCoro::Task<>()> action);

} // namespace vm::AppButtonTr
