#pragma once

#include "vorn_widgets/widgets/app_button.h"

// The standard buttons with their labels from the interface texts, in the
// current language.
namespace vm::AppButtonTr {

vw::ButtonSpec accept(std::function<void()> onPressed, vw::ButtonAcceptOpts opts = {});
vw::ButtonSpec cancel(std::function<void()> onPressed, vw::Icon prefixIcon = vw::Icon::None);
vw::ButtonSpec continue_(std::function<void()> onPressed, vw::ButtonContinueOpts opts = {});
vw::ButtonSpec ok(std::function<void()> onPressed, vw::ButtonOkOpts opts = {});
vw::ButtonSpec save(bool enabled, std::function<void()> onPressed, vw::ButtonSaveOpts opts = {});
vw::ButtonSpec add(std::function<void()> onPressed, vw::ButtonOkOpts opts = {});
vw::ButtonSpec apply(bool enabled, std::function<QCoro::Task<>()> action);

} // namespace vm::AppButtonTr
