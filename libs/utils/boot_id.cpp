/*
 * Reads the kernel's boot id below the given root, returning none when the file can't be opened or
 * is blank.
 */
#include "utils/boot_id.h"

#include <QFile>

namespace vm {

std::optional<QByteArray> bootId(const QString &procRoot)
{
    QFile file(procRoot + QStringLiteral("/sys/kernel/random/boot_id"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = file.read(4096).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

} // namespace vm
