#pragma once

#include "data/repository/settings/encrypted_settings_file.h"

#include <QSaveFile>

namespace vm::test {

// Writes the first half through a real temporary file and then gives up, as a
// full disk or a killed process would: the temporary file is dropped, never
// renamed over the target. (Header only: the support library stays below the
// data layer.)
class HalfWayFailingWriter final : public FileWriter {
public:
    static constexpr const char *kError = "No space left on device";

    QString replace(const QString &path, const QByteArray &data) const override
    {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return file.errorString();
        file.write(data.left(data.size() / 2));
        file.flush();
        return QString::fromLatin1(kError);
    }
};

} // namespace vm::test
