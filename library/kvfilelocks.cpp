#include "library/kvfilelocks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// SQLite's lock bytes: the pending byte, the reserved byte and the shared range after them.
constexpr off_t LockBytesStart = 0x40000000;
constexpr off_t LockBytesLength = 2 + 510;
// In WAL mode the writers' lock is a byte of the shared-memory index beside the file (its lock
// bytes start at 120, the write lock first).
constexpr off_t WalWriteLockByte = 120;

// A descriptor of this process open on the file of that device and inode; -1 when none is.
int openDescriptorOf(dev_t device, ino_t inode)
{
    DIR *fds = ::opendir("/proc/self/fd");
    if (!fds)
        return -1;
    int found = -1;
    const int own = ::dirfd(fds);
    while (dirent *entry = ::readdir(fds)) {
        char *end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || fd == own)
            continue;
        struct stat st = {};
        if (::fstat(int(fd), &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == device &&
            st.st_ino == inode) {
            found = int(fd);
            break;
        }
    }
    ::closedir(fds);
    return found;
}

// Whether another process holds a lock on those bytes of the file that conflicts with a lock of
// that type. A record lock of this process never conflicts with its own query: what is reported
// is another process's.
bool lockedElsewhere(int fd, short type, off_t start, off_t length)
{
    struct flock probe = {};
    probe.l_type = type;
    probe.l_whence = SEEK_SET;
    probe.l_start = start;
    probe.l_len = length;
    if (::fcntl(fd, F_GETLK, &probe) != 0)
        return false;
    return probe.l_type != F_UNLCK;
}

} // namespace

bool otherProcessBlocksWrite(const QString &path)
{
    struct stat target = {};
    if (::stat(QFile::encodeName(path).constData(), &target) != 0)
        return false;
    const int fd = openDescriptorOf(target.st_dev, target.st_ino);
    if (fd < 0)
        return false;
    // Bytes 18 and 19 of the header, the file format's read and write versions, are 2 in WAL
    // mode. Read at an offset, so the descriptor's position is left to SQLite.
    unsigned char versions[2] = {};
    const bool wal = ::pread(fd, versions, sizeof versions, 18) == ssize_t(sizeof versions) &&
                     versions[0] == 2 && versions[1] == 2;
    if (!wal) {
        // A commit needs the file exclusively: any lock of another process keeps it waiting.
        return lockedElsewhere(fd, F_WRLCK, LockBytesStart, LockBytesLength);
    }
    // Every WAL connection keeps a shared lock on the file, which never blocks a write; one
    // that holds the file exclusively does.
    if (lockedElsewhere(fd, F_RDLCK, LockBytesStart, LockBytesLength))
        return true;
    struct stat index = {};
    if (::stat(QFile::encodeName(path + QStringLiteral("-shm")).constData(), &index) != 0)
        return false;
    const int indexFd = openDescriptorOf(index.st_dev, index.st_ino);
    return indexFd >= 0 && lockedElsewhere(indexFd, F_RDLCK, WalWriteLockByte, 1);
}
