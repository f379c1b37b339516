#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vm {

// A person who may sign in; the persons file keeps these under the same names.
struct PersonModel {
    qint64 id = 0;
    QString name{};
    QString post{};
    std::optional<qint64> userId{};
    std::optional<QString> login{};
    std::optional<QString> pin{};
    bool signAdmin = false;
    bool signDocs = false;
    bool signMobile = false;
    bool signSupport = false;

    // The PIN is typed as a number, so a stored PIN with leading zeros can
    // never be entered and never matches.
    bool comparePin(qint64 enteredPin) const;

    bool operator==(const PersonModel &) const = default;
};

} // namespace vm
