/*
 * Drops write permission on a folder by its mode and, for root, by clearing the calling thread's
 * effective override capabilities with raw capget/capset. A temporary file is then tried in the
 * folder; only when it cannot be created does the helper count as effective.
 */
#include "support/readonlyfolder.h"

#include <QFile>
#include <QTemporaryFile>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kvtest {

namespace {

constexpr quint32 overrideCaps =
    (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);

bool setEffective(bool raise)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    if (raise)
        data[0].effective |= data[0].permitted & overrideCaps;
    else
        data[0].effective &= ~overrideCaps;
    return syscall(SYS_capset, &header, data) == 0;
}

} // namespace

ReadOnlyFolder::ReadOnlyFolder(const QString &path)
    : m_path(path)
{
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                    QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    if (geteuid() == 0)
        m_capsLowered = setEffective(false);
    QTemporaryFile probe(path + "/probe");
    m_effective = !probe.open();
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    if (m_capsLowered)
        setEffective(true);
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                      QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                      QFile::ExeOther);
}

} // namespace kvtest
