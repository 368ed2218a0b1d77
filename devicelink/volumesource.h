#pragma once
// Where removable drives come from: the mounted file-system roots, and notices when one
// arrives or goes away. The key handler looks for its files below these roots.
#include "devicelink/keyfiles.h"

#include <QObject>
#include <QStringList>

class VolumeSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~VolumeSource() override = default;

    // The mounted roots in a stable order (sorted by path). Callable from any thread.
    virtual QStringList roots() const = 0;

    // Replaces the file at relativePath under a root with data, as keyfiles::writeThrough does.
    // Callable from any thread; a source may stand for volumes that write more slowly.
    virtual bool writeFile(const QString &root, const QString &relativePath,
                           const QByteArray &data) const
    {
        return keyfiles::writeThrough(root, relativePath, data);
    }

Q_SIGNALS:
    // Emitted in the source's thread, each root once per change.
    void arrived(const QString &root);
    void removed(const QString &root);
};
