#pragma once
// Makes a folder read-only for the calling thread for the helper's lifetime. Tests often run
// as root, which ignores file modes, so the thread also lowers its override capabilities
// (they stay permitted and are raised again by the destructor).
#include <QString>

namespace kvtest {

class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString &path);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    // False when the folder could not be made read-only for this thread.
    bool isEffective() const { return m_effective; }

private:
    QString m_path;
    bool m_capsLowered = false;
    bool m_effective = false;
};

} // namespace kvtest
