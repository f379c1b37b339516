#pragma once
// A folder on a small disk of its own, so that a write meets the system's
// own refusal: a disk that is full, or one mounted read-only. The disk is a
// memory file system mounted in a mount namespace the test process takes for
// itself, so nothing of it is seen outside the process and it is gone when
// the process ends, whatever becomes of the test. Mounting needs the right
// to (root, as the tests run in CI); without it `make` says why and the test
// skips with that reason.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <memory>

#include <sched.h>
#include <sys/mount.h>

namespace vm::test {

class OwnDisk final {
public:
    // A disk of `bytes` mounted on `folder` (made when missing). None, with
    // the reason in `why`, when this machine does not let the test mount one.
    static std::unique_ptr<OwnDisk> make(const QString &folder, qint64 bytes, QString *why)
    {
        if (!QDir().mkpath(folder)) {
            *why = QStringLiteral("the folder %1 cannot be made").arg(folder);
            return nullptr;
        }
        static const QString separate = [] {
            // The mounts of this process stay its own: none reaches the system's.
            if (::unshare(CLONE_NEWNS) != 0)
                return QStringLiteral("no mount namespace of its own: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                return QStringLiteral("the mounts cannot be made private: %1")
                    .arg(QString::fromLocal8Bit(std::strerror(errno)));
            return QString();
        }();
        if (!separate.isEmpty()) {
            *why = separate;
            return nullptr;
        }
        const QByteArray where = QFile::encodeName(folder);
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
        if (::mount("vellmora-test-disk", where.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) != 0) {
            *why = QStringLiteral("no disk can be mounted on %1: %2")
                       .arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
            return nullptr;
        }
        return std::unique_ptr<OwnDisk>(new OwnDisk(where));
    }

    ~OwnDisk() { ::umount2(m_where.constData(), MNT_DETACH); }
    OwnDisk(const OwnDisk &) = delete;
    OwnDisk &operator=(const OwnDisk &) = delete;

    // Fills what room is left with a file of that name; true when the disk
    // then refused a write for want of room.
    bool fill(const QString &fileName) const
    {
        QFile filler(QFile::decodeName(m_where) + QLatin1Char('/') + fileName);
        if (!filler.open(QIODevice::WriteOnly))
            return false;
        const QByteArray block(4096, 'x');
        for (int i = 0; i < 1 << 20; ++i) {
            if (filler.write(block) != block.size() || !filler.flush())
                return true;
        }
        return false;
    }

    // Mounts the disk again, read-only: what is on it stays readable.
    bool makeReadOnly() const
    {
        return ::mount(nullptr, m_where.constData(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
    }

private:
    explicit OwnDisk(QByteArray where) : m_where(std::move(where)) {}
    QByteArray m_where;
};

} // namespace vm::test
