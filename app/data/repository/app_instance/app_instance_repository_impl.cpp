#include "data/repository/app_instance/app_instance_repository_impl.h"

#include "bios_info/device_identity.h"
#include "utils/clock.h"
#include "utils/heartbeat/heartbeat.h"

#include <QDir>
#include <QLoggingCategory>

namespace vm {

namespace {
Q_LOGGING_CATEGORY(lcInstance, "vellmora.shell.instance")
}

AppInstanceRepositoryImpl::AppInstanceRepositoryImpl(const Clock &clock, DeviceIdentitySource &identity,
                                                     QString tempDir)
    : m_clock(clock), m_identity(identity), m_tempDir(std::move(tempDir))
{
}

AppInstanceRepositoryImpl::~AppInstanceRepositoryImpl() = default;

QString AppInstanceRepositoryImpl::heartbeatPath(int preset) const
{
    // Qt answers an empty path when the folder its environment names is
    // missing, and an empty path is the working folder: the heartbeat must
    // never land there, where another preset's instance would not look.
    const QString dir = m_tempDir.isEmpty() ? QDir::tempPath() : m_tempDir;
    if (dir.isEmpty())
        throw std::runtime_error("the system temporary folder cannot be found: "
                                 "the folder the environment names for it (TMPDIR, TEMP) does not exist");
    if (!QDir::isAbsolutePath(dir) || !QDir(dir).exists())
        throw std::runtime_error("the temporary folder does not exist: " + dir.toStdString());
    return QDir(dir).filePath(heartbeatFileName(preset));
}

bool AppInstanceRepositoryImpl::heldByAnother(int preset) const
{
    return heartbeatHolder(heartbeatPath(preset), m_clock.now()) != HeartbeatHolder::none;
}

InstanceCheck AppInstanceRepositoryImpl::checkAndRun(int preset)
{
    m_preset = preset;
    const QString path = heartbeatPath(preset);
    // One "now" serves the test and, for a first instance, as the start time the file keeps.
    const DateTime now = m_clock.now();
    switch (heartbeatHolder(path, now)) {
    case HeartbeatHolder::liveProcess:
        qCInfo(lcInstance) << "preset" << preset << "is held by a running process, as" << path << "says";
        return {false, {}};
    case HeartbeatHolder::unverified:
        qCInfo(lcInstance) << "preset" << preset << "is held by" << path
                           << "by its time alone: the process it names cannot be checked";
        return {false, path};
    case HeartbeatHolder::none: break;
    }
    if (!m_heartbeat)
        m_heartbeat = std::make_unique<HeartbeatWriter>(path, now.millisecondsSinceEpoch());
    return {true, {}};
}

void AppInstanceRepositoryImpl::refreshDeviceInfo()
{
    // Each half on its own: a failing read leaves its member as it was.
    try {
        const std::optional<QString> uuid = m_identity.biosUuid();
        if (uuid)
            m_deviceId = deviceIdText(*uuid);
        else
            m_deviceId.reset();
    } catch (const std::exception &e) {
        qCWarning(lcInstance) << "cannot read the BIOS UUID:" << e.what();
    }
    try {
        if (const std::optional<SystemDescription> system = m_identity.systemDescription())
            m_deviceDescription = system->toText();
    } catch (const std::exception &e) {
        qCWarning(lcInstance) << "cannot read the system description:" << e.what();
    }
}

} // namespace vm
