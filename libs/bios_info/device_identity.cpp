/*
 * Gathers what identifies a computer, its firmware UUID and its system version texts, and renders
 * both in fixed text forms. On Windows getBiosUuid() fetches the raw SMBIOS data and leaves the
 * search to uuidFromSmbiosTable(); elsewhere the UUID is read from a file the kernel exposes. The
 * parser makes no system call, so it is built on every platform and works on whatever table it is
 * handed. A UUID that cannot be read comes back as an empty optional, and no result is cached
 * between calls.
 */
#include "bios_info/device_identity.h"

#include <algorithm>

#include <QFile>
#include <QSettings>
#include <QSysInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace vm {

QString SystemDescription::toText() const
{
    return QStringLiteral("Windows [name:") + productName + QStringLiteral(", sp:") + servicePack
           + QStringLiteral(", ver:") + editionId + QStringLiteral(", build:") + buildNumber
           + QStringLiteral(", buildEx:") + buildLabEx + QStringLiteral(", deviceName:") + computerName
           + QStringLiteral("]");
}

QString deviceIdText(const QString &biosUuid) { return QStringLiteral("Windows: ") + biosUuid.toUpper(); }

BiosInfo &BiosInfo::instance()
{
    // Built on the first call; the language makes that initialisation happen once even when
    // threads race for it.
    static BiosInfo info;
    return info;
}

std::optional<QString> uuidFromSmbiosTable(QByteArrayView table, int majorVersion, int minorVersion)
{
    const auto byteAt = [&](qsizetype i) { return quint8(table[i]); };
    qsizetype pos = 0;
    // Each structure: type, formatted length, handle (2), formatted data, then
    // its strings, the set ended by two zero bytes.
    while (pos + 4 <= table.size()) {
        const int type = byteAt(pos);
        const int length = byteAt(pos + 1);
        // The length counts the four header bytes, so a smaller one is malformed. The second test
        // keeps the UUID slice below inside the table.
        if (length < 4 || pos + length > table.size())
            return std::nullopt;
        // The UUID fills offsets 8 to 23, hence at least 0x18 (24) bytes. A shorter type 1
        // structure is skipped like any other type.
        if (type == 1 && length >= 0x18) {
            QByteArray uuid = table.sliced(pos + 8, 16).toByteArray();
            if (uuid == QByteArray(16, '\0') || uuid == QByteArray(16, '\xFF'))
                return std::nullopt;
            if (majorVersion > 2 || (majorVersion == 2 && minorVersion >= 6)) {
                // Fields of 4, 2 and 2 bytes are turned round and the last eight bytes stay as
                // stored: 33 22 11 00 55 44 77 66 reads as 00112233-4455-6677.
                std::reverse(uuid.begin(), uuid.begin() + 4);
                std::reverse(uuid.begin() + 4, uuid.begin() + 6);
                std::reverse(uuid.begin() + 6, uuid.begin() + 8);
            }
            const QString hex = QString::fromLatin1(uuid.toHex().toUpper());
            return hex.left(8) + QLatin1Char('-') + hex.mid(8, 4) + QLatin1Char('-') + hex.mid(12, 4)
                   + QLatin1Char('-') + hex.mid(16, 4) + QLatin1Char('-') + hex.mid(20);
        }
        if (type == 127)   // end of table
            return std::nullopt;
        // The search for the double zero starts right after the formatted part, so a structure
        // without strings matches at once and the next one begins two bytes later. Without a
        // terminator, pos ends up past the table and the loop stops.
        qsizetype next = pos + length;
        while (next + 1 < table.size() && (byteAt(next) != 0 || byteAt(next + 1) != 0))
            ++next;
        pos = next + 2;
    }
    return std::nullopt;
}

#ifdef Q_OS_WIN

std::optional<QString> BiosInfo::getBiosUuid() const
{
    constexpr DWORD kRsmb = DWORD('R') << 24 | DWORD('S') << 16 | DWORD('M') << 8 | DWORD('B');
    // With no buffer the call only reports the size needed; below 8 bytes there is not even a
    // header.
    const UINT size = GetSystemFirmwareTable(kRsmb, 0, nullptr, 0);
    if (size < 8)
        return std::nullopt;
    QByteArray raw(qsizetype(size), '\0');
    // A failure returns 0 and a table that has grown returns a larger size, so anything but the
    // same size is refused.
    if (GetSystemFirmwareTable(kRsmb, 0, raw.data(), size) != size)
        return std::nullopt;
    // The raw data starts with an 8-byte header: calling method, major and minor
    // version, DMI revision and the table length.
    const int major = quint8(raw[1]);
    const int minor = quint8(raw[2]);
    const quint32 length = quint32(quint8(raw[4])) | quint32(quint8(raw[5])) << 8 | quint32(quint8(raw[6])) << 16
                           | quint32(quint8(raw[7])) << 24;
    // The declared length is capped at the bytes that follow the header, so the slice cannot run
    // past the buffer.
    const QByteArrayView table = QByteArrayView(raw).sliced(8, qMin<qsizetype>(length, raw.size() - 8));
    return uuidFromSmbiosTable(table, major, minor);
}

std::optional<SystemDescription> BiosInfo::readSystemDescription() const
{
    // The 64-bit view is named because a 32-bit process would otherwise be redirected to another
    // branch of the registry.
    const QSettings reg(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion"),
                        QSettings::Registry64Format);
    // ProductName decides whether the key counts as readable; other values that are missing just
    // become empty strings.
    if (reg.status() != QSettings::NoError || !reg.contains(QStringLiteral("ProductName")))
        return std::nullopt;
    SystemDescription d;
    d.productName = reg.value(QStringLiteral("ProductName")).toString();
    d.servicePack = reg.value(QStringLiteral("CSDVersion")).toString();
    d.editionId = reg.value(QStringLiteral("EditionID")).toString();
    d.buildNumber = reg.value(QStringLiteral("CurrentBuildNumber")).toString();
    d.buildLabEx = reg.value(QStringLiteral("BuildLabEx")).toString();
    d.computerName = QSysInfo::machineHostName();
    return d;
}

#else

std::optional<QString> BiosInfo::getBiosUuid() const
{
    // Readable by root only on most systems; then the identity stays unknown.
    QFile file(QStringLiteral("/sys/class/dmi/id/product_uuid"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Trimming drops the line break after the UUID; a blank file counts as no UUID.
    const QString uuid = QString::fromLatin1(file.readAll()).trimmed();
    if (uuid.isEmpty())
        return std::nullopt;
    return uuid;
}

std::optional<SystemDescription> BiosInfo::readSystemDescription() const
{
    // The servicePack field stays empty here, and buildLabEx carries the CPU architecture.
    SystemDescription d;
    d.productName = QSysInfo::prettyProductName();
    d.editionId = QSysInfo::productVersion();
    d.buildNumber = QSysInfo::kernelVersion();
    d.buildLabEx = QSysInfo::currentCpuArchitecture();
    d.computerName = QSysInfo::machineHostName();
    return d;
}

#endif

} // namespace vm
