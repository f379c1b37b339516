#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace vm {

class AssetStore;

// The dialogs of the sign-in page, apart from its controller so that the
// controller runs without widgets; tests put their own in their place.
struct LoginDialogs {
    // "Ошибка #000001": the preset already runs in another instance.
    std::function<QCoro::Task<>(int preset)> duplicatePreset;
    // A set-up that needs an administrator's sign-in.
    std::function<QCoro::Task<>()> administratorRequired;
    // A support user signs in where container groups are used.
    std::function<QCoro::Task<>()> supportWithContainerGroups;
    // A failure shown with its text (the exception dialog); logged first
    // with the message when one is given.
    std::function<QCoro::Task<>(std::exception_ptr, QString logMessage)> failure;
    // What is new since the build that ran before; shows nothing without an
    // update in this start.
    std::function<QCoro::Task<>(std::optional<int> previousBuild, std::shared_ptr<const AssetStore>)> migrationInfo;

    // The application's dialogs.
    static LoginDialogs standard();
};

} // namespace vm
