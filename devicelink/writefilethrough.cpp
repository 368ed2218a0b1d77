#include "devicelink/writefilethrough.h"

#include <QDebug>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// After the rename the folder entry itself must reach the medium too.
void syncFolder(const QString &folder)
{
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    if (::fsync(fd) != 0 && errno != EINVAL)
        qWarning() << "Cannot sync folder" << folder << std::strerror(errno);
    ::close(fd);
}

} // namespace

bool writeFileThrough(const QString &path, const QByteArray &data)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning() << "Cannot create" << path << file.errorString();
        return false;
    }
    if (file.write(data) != data.size() || !file.flush()) {
        qWarning() << "Cannot write" << path << file.errorString();
        file.cancelWriting();
        return false;
    }
    // commit() does not report a failed sync, so sync the handle ourselves first.
    if (::fsync(file.handle()) != 0) {
        qWarning() << "Cannot sync" << path << std::strerror(errno);
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        qWarning() << "Cannot replace" << path << file.errorString();
        return false;
    }
    syncFolder(QFileInfo(path).absolutePath());
    return true;
}
