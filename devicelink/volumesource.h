#pragma once
// Where removable drives come from: the mounted file-system roots, and notices when one
// arrives or goes away. The key handler looks for its files below these roots.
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

Q_SIGNALS:
    // Emitted in the source's thread, each root once per change.
    void arrived(const QString &root);
    void removed(const QString &root);
};
