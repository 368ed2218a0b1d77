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

} // namespace

bool otherProcessLocksFile(const QString &path)
{
    struct stat target = {};
    if (::stat(QFile::encodeName(path).constData(), &target) != 0)
        return false;
    const int fd = openDescriptorOf(target.st_dev, target.st_ino);
    if (fd < 0)
        return false;
    // A record lock of this process never conflicts with its own query: what is reported is
    // another process's.
    struct flock probe = {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = LockBytesStart;
    probe.l_len = LockBytesLength;
    if (::fcntl(fd, F_GETLK, &probe) != 0)
        return false;
    return probe.l_type != F_UNLCK;
}
