#pragma once
// Records a signal emitted in any thread (QSignalSpy may only be used from the thread that
// emits). Stop the emitting threads before the spy goes away.
#include <QMutex>
#include <QObject>
#include <QVariant>

namespace kvtest {

class ThreadSafeSpy
{
public:
    template<typename Sender, typename Signal>
    ThreadSafeSpy(Sender *sender, Signal signal)
    {
        QObject::connect(
            sender, signal, &m_context,
            [this](auto... args) {
                QMutexLocker lock(&m_mutex);
                m_calls.append(QVariantList{QVariant::fromValue(args)...});
            },
            Qt::DirectConnection);
    }

    int size() const
    {
        QMutexLocker lock(&m_mutex);
        return int(m_calls.size());
    }
    bool isEmpty() const { return size() == 0; }
    QVariantList at(int i) const
    {
        QMutexLocker lock(&m_mutex);
        return m_calls.value(i);
    }
    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_calls.clear();
    }

private:
    mutable QMutex m_mutex;
    QList<QVariantList> m_calls;
    QObject m_context;
};

} // namespace kvtest
