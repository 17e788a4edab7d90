#pragma once

// Mounts for tests that need a refusal root cannot pass: a small file system
// that fills up, a folder nobody may write. A test that mounts runs under
// tests/run-as-root.sh (pelorin_add_test ROOT): root, or a normal user with
// root's powers in a user and mount namespace of its own, so that its mounts
// stay its own.

#include <QByteArray>
#include <QString>
#include <QTest>

#include <cerrno>
#include <utility>

#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

class Mount
{
public:
    ~Mount()
    {
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    Mount(const Mount &) = delete;
    Mount &operator=(const Mount &) = delete;

    bool Mounted() const { return m_mounted; }
    // Not mounted because this process may mount nothing at all: a normal
    // user on a machine that gives it no namespace of its own.
    bool NotAllowedHere() const { return !m_mounted && m_error == EPERM && ::geteuid() != 0; }

protected:
    explicit Mount(const QString &folder) : m_folder(folder.toLocal8Bit()) {}

    void Finish(bool mounted)
    {
        m_mounted = mounted;
        m_error = mounted ? 0 : errno;
    }

    QByteArray m_folder;

private:
    bool m_mounted = false;
    int m_error = 0;
};

// A small tmpfs on a folder for the life of the object; a read-only one
// refuses every write whoever asks. `size` may carry further tmpfs options
// ("64k,nr_inodes=2").
class SmallDisk : public Mount
{
public:
    SmallDisk(const QString &folder, const QString &size, bool readOnly = false) : Mount(folder)
    {
        const QByteArray options = "size=" + size.toLatin1();
        Finish(::mount("tmpfs", m_folder.constData(), "tmpfs", readOnly ? MS_RDONLY : 0, options.constData()) == 0);
    }
};

// The folder, as it is, made read-only for the life of the object.
class ReadOnlyFolder : public Mount
{
public:
    explicit ReadOnlyFolder(const QString &folder) : Mount(folder)
    {
        const char *path = m_folder.constData();
        if (::mount(path, path, nullptr, MS_BIND, nullptr) != 0) {
            Finish(false);
            return;
        }
        // A remount must keep the flags the folder's own mount holds.
        struct statvfs held = {};
        ::statvfs(path, &held);
        unsigned long flags = MS_BIND | MS_REMOUNT | MS_RDONLY;
        for (const auto &[statFlag, mountFlag] : {std::pair{ST_NOSUID, MS_NOSUID}, std::pair{ST_NODEV, MS_NODEV},
                                                  std::pair{ST_NOEXEC, MS_NOEXEC}, std::pair{ST_NOATIME, MS_NOATIME},
                                                  std::pair{ST_NODIRATIME, MS_NODIRATIME},
                                                  std::pair{ST_RELATIME, MS_RELATIME}}) {
            if (held.f_flag & statFlag)
                flags |= mountFlag;
        }
        const bool remounted = ::mount(nullptr, path, nullptr, flags, nullptr) == 0;
        const int error = errno;
        if (!remounted)
            ::umount2(path, MNT_DETACH);
        errno = error;
        Finish(remounted);
    }
};

// Fails the test when the mount failed, or skips it with the reason when
// the machine lets this user mount nothing.
#define REQUIRE_MOUNTED(mount)                                                                                 \
    do {                                                                                                       \
        if ((mount).NotAllowedHere())                                                                          \
            QSKIP("this machine lets a normal user mount nothing: no user namespaces (unshare -Urm fails)");  \
        QVERIFY2((mount).Mounted(), "mounting failed");                                                        \
    } while (false)
