#pragma once

#include <QString>
#include <QStringView>

namespace vm {

// An application version "major.minor.patch+build-type", e.g. 0.10.24+124-b.
// Versions are compared through their build number, which only grows.
struct BuildVersion final {
    QString type;
    int major = 0;
    int minor = 0;
    int patch = 0;
    int build = 0;

    // "1.2.3+4" has type "a", "1.2.3+4-rc" type "rc". Throws FormatException
    // (with an empty message) on a missing separator or a part that is no integer.
    static BuildVersion parse(QStringView text);

    QString toString() const;                // "0.10.24+124-b"
    QString toStringWithoutAType() const;    // "0.10.24+124"

    bool operator==(const BuildVersion &) const = default;
};

// The version of this program: sent with every server request, shown in the
// window title and compared by the data migrator.
extern const BuildVersion kAppBuildVersion;

} // namespace vm
