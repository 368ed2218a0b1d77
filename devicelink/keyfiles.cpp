/*
 * Reads, checks, writes, renames and removes files below a root folder through POSIX calls.
 * locate() opens each folder on the way without following symlinks and hands back the last
 * folder's descriptor with the entry's name, and the public calls then act through *at() calls on
 * that descriptor. Reads test type and size before opening and again after, and readAll caps the
 * bytes taken. writeThrough writes a temporary file, syncs it and renames it over the name.
 */
#include "devicelink/keyfiles.h"

#include <QDebug>
#include <QFile>
#include <QRandomGenerator>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace keyfiles {

namespace {

// Owns one descriptor: closed on destruction or reset, passed on by move, and -1 when it holds
// none.
class Fd
{
public:
    Fd() = default;
    explicit Fd(int fd)
        : m_fd(fd)
    {}
    Fd(Fd &&other) noexcept
        : m_fd(std::exchange(other.m_fd, -1))
    {}
    Fd &operator=(Fd &&other) noexcept
    {
        if (this != &other) {
            reset();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    ~Fd() { reset(); }

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release() { return std::exchange(m_fd, -1); }
    void reset()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
};

// The folder that holds an entry, opened from the key's root down, and the entry's name.
struct Location
{
    Fd folder;
    QByteArray name;
    int error = 0;
};

// Splitting on '/' drops empty parts, so "a//b" and "/a/b" both mean a/b; a "." or ".." part, an
// empty root or an empty path gives EINVAL. With one part the folder is the root itself.
Location locate(const QString &root, const QString &relativePath)
{
    Location at;
    const QStringList parts = relativePath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (root.isEmpty() || parts.isEmpty() || parts.contains(QStringLiteral(".")) ||
        parts.contains(QStringLiteral(".."))) {
        at.error = EINVAL;
        return at;
    }
    // The root is opened following symlinks; only the folders below it are not.
    at.folder = Fd(::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (qsizetype i = 0; at.folder.valid() && i + 1 < parts.size(); ++i) {
        // A symlinked folder fails with ELOOP, anything else than a folder with ENOTDIR.
        at.folder = Fd(::openat(at.folder.get(), QFile::encodeName(parts.at(i)).constData(),
                                O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    // errno comes from the open that failed; the last part is never opened here.
    if (!at.folder.valid()) {
        at.error = errno;
        return at;
    }
    at.name = QFile::encodeName(parts.last());
    return at;
}

// EINVAL from locate and every code not named here become Failed; ELOOP is what O_NOFOLLOW gives
// for a symlink.
ReadResult resultOf(int error)
{
    switch (error) {
    case ENOENT:
        return ReadResult::Missing;
    case ELOOP:
    case ENOTDIR:
        return ReadResult::NotRegular;
    default:
        return ReadResult::Failed;
    }
}

// Repeats write until every byte is out, retrying on EINTR; a write of zero bytes counts as
// failure, so the loop cannot spin.
bool writeAll(int fd, const QByteArray &data)
{
    const char *p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

// Reads to the end, or until more than maxSize bytes came (a file that grew meanwhile).
ReadResult readAll(int fd, qint64 expected, qint64 maxSize, QByteArray *content)
{
    QByteArray data;
    // One byte beyond the expected size lets the end show without a resize: expected 100 gives a
    // buffer of 101, and after 100 bytes read returns 0. A grown file doubles the buffer up to
    // maxSize + 1; with maxSize 1000, filling 1001 bytes returns TooLarge.
    data.resize(qsizetype(qMin(expected, maxSize) + 1));
    qsizetype got = 0;
    for (;;) {
        if (got == data.size()) {
            if (got > maxSize)
                return ReadResult::TooLarge;
            data.resize(qsizetype(qMin<qint64>(qint64(data.size()) * 2, maxSize + 1)));
        }
        const ssize_t n = ::read(fd, data.data() + got, size_t(data.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return ReadResult::Failed;
        if (n == 0)
            break;
        got += n;
    }
    data.resize(got);
    *content = data;
    return ReadResult::Ok;
}

ReadResult kindOf(const struct stat &info, qint64 maxSize)
{
    if (!S_ISREG(info.st_mode))
        return ReadResult::NotRegular;
    if (info.st_size > maxSize)
        return ReadResult::TooLarge;
    return ReadResult::Ok;
}

// Reads the entry called name in folder whole when it is a regular file of at most maxSize bytes;
// a symlink is followed only when follow is set.
ReadResult readRegular(int folder, const QByteArray &name, bool follow, qint64 maxSize,
                       QByteArray *content)
{
    // Looked at before it is opened: opening a FIFO or a device may block or act.
    struct stat info = {};
    // Without follow a symlink is reported as itself and so fails the regular-file test as
    // NotRegular.
    if (::fstatat(folder, name.constData(), &info, follow ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
        return resultOf(errno);
    if (const ReadResult kind = kindOf(info, maxSize); kind != ReadResult::Ok)
        return kind;
    // O_NONBLOCK keeps an open of a FIFO swapped in meanwhile from waiting, and O_NOFOLLOW makes a
    // swapped-in symlink fail with ELOOP.
    const Fd file(
        ::openat(folder, name.constData(),
                 O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW)));
    if (!file.valid())
        return resultOf(errno);
    // The entry may have been swapped since it was looked at.
    if (::fstat(file.get(), &info) != 0)
        return ReadResult::Failed;
    if (const ReadResult kind = kindOf(info, maxSize); kind != ReadResult::Ok)
        return kind;
    return readAll(file.get(), info.st_size, maxSize, content);
}

} // namespace

ReadResult read(const QString &root, const QString &relativePath, qint64 maxSize,
                QByteArray *content)
{
    // Cleared first, so content is empty after any result but Ok.
    content->clear();
    const Location at = locate(root, relativePath);
    if (!at.folder.valid())
        return resultOf(at.error);
    return readRegular(at.folder.get(), at.name, false, maxSize, content);
}

ReadResult readFile(const QString &path, qint64 maxSize, QByteArray *content)
{
    content->clear();
    if (path.isEmpty())
        return ReadResult::Missing;
    // AT_FDCWD makes a relative path relative to the working folder.
    return readRegular(AT_FDCWD, QFile::encodeName(path), true, maxSize, content);
}

ReadResult checkFile(const QString &path, qint64 maxSize)
{
    struct stat info = {};
    if (path.isEmpty())
        return ReadResult::Missing;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return resultOf(errno);
    return kindOf(info, maxSize);
}

bool isRegularFile(const QString &root, const QString &relativePath)
{
    const Location at = locate(root, relativePath);
    struct stat info = {};
    // AT_SYMLINK_NOFOLLOW makes a symlink false, even one to a regular file.
    return at.folder.valid() &&
           ::fstatat(at.folder.get(), at.name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISREG(info.st_mode);
}

bool exists(const QString &root, const QString &relativePath)
{
    const Location at = locate(root, relativePath);
    struct stat info = {};
    // A symlink whose target is missing still counts.
    return at.folder.valid() &&
           ::fstatat(at.folder.get(), at.name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

bool writeThrough(const QString &root, const QString &relativePath, const QByteArray &data)
{
    const Location at = locate(root, relativePath);
    if (!at.folder.valid()) {
        qWarning() << "Cannot open the folder of" << relativePath << "on" << root
                   << std::strerror(at.error);
        return false;
    }
    QByteArray temporary;
    Fd file;
    // Up to eight random names are tried; O_EXCL fails with EEXIST when a name is taken, the only
    // error that leads to another attempt.
    for (int attempt = 0; attempt < 8 && !file.valid(); ++attempt) {
        temporary = '.' + at.name + '.' +
                    QByteArray::number(QRandomGenerator::global()->generate(), 16) + ".tmp";
        file = Fd(::openat(at.folder.get(), temporary.constData(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        if (!file.valid() && errno != EEXIST)
            break;
    }
    if (!file.valid()) {
        qWarning() << "Cannot create" << relativePath << "on" << root << std::strerror(errno);
        return false;
    }
    bool written = writeAll(file.get(), data);
    // Nothing counts as written before it reached the medium.
    written = written && ::fsync(file.get()) == 0;
    // Kept before close, which may change errno, so a write or fsync failure is reported with its
    // own cause.
    const int error = errno;
    // Closed in every case so the descriptor is not leaked; a failing close fails the write as
    // well.
    written = ::close(file.release()) == 0 && written;
    // The rename replaces the entry itself: a symlink of that name is not followed.
    if (written && ::renameat(at.folder.get(), temporary.constData(), at.folder.get(),
                              at.name.constData()) == 0) {
        // The folder entry must reach the medium too.
        if (::fsync(at.folder.get()) != 0 && errno != EINVAL)
            qWarning() << "Cannot sync the folder of" << relativePath << std::strerror(errno);
        // A failed folder sync only warns, as the rename has already happened; EINVAL, which fsync
        // gives for a descriptor that cannot be synced, is not warned about.
        return true;
    }
    // When the data was written, the failure is the rename's; the temporary file is unlinked
    // either way.
    qWarning() << "Cannot write" << relativePath << "on" << root
               << std::strerror(written ? errno : error);
    ::unlinkat(at.folder.get(), temporary.constData(), 0);
    return false;
}

bool rename(const QString &root, const QString &from, const QString &to)
{
    const Location source = locate(root, from);
    const Location target = locate(root, to);
    return source.folder.valid() && target.folder.valid() &&
           ::renameat(source.folder.get(), source.name.constData(), target.folder.get(),
                      target.name.constData()) == 0;
}

bool remove(const QString &root, const QString &relativePath)
{
    const Location at = locate(root, relativePath);
    // unlinkat without AT_REMOVEDIR fails on a folder.
    return at.folder.valid() && ::unlinkat(at.folder.get(), at.name.constData(), 0) == 0;
}

} // namespace keyfiles
