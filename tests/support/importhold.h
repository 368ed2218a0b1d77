#pragma once
// Holds a log import at its start, in the import thread, until the test lets it go: what must
// happen while an import runs then happens while it runs, however fast or slow the machine,
// and the import needs no oversized record list to last long enough.
#include "library/kvimportrecords.h"

#include <QObject>
#include <QSemaphore>
#include <QTest>
#include <atomic>
#include <memory>

namespace kvtest {

class ImportHold
{
public:
    explicit ImportHold(kvImportRecords *importer)
        : m_state(std::make_shared<State>())
    {
        // The state is shared with the import thread, which may still be leaving the slot
        // when this object has gone.
        m_connection = QObject::connect(
            importer, &kvImportRecords::importStart, importer, [state = m_state] { state->hold(); },
            Qt::DirectConnection);
    }
    // Holds the import once it reports percent or more done instead: with a log of several
    // trips it has written rows by then, and it holds the file's write lock until let go.
    ImportHold(kvImportRecords *importer, int percent)
        : m_state(std::make_shared<State>())
    {
        m_connection = QObject::connect(
            importer, &kvImportRecords::actionProgress, importer,
            [state = m_state, percent](int done, const QString &) {
                if (done >= percent && done < 100)
                    state->hold();
            },
            Qt::DirectConnection);
    }
    // Never leaves an import thread waiting, whatever the test did before it failed.
    ~ImportHold()
    {
        QObject::disconnect(m_connection);
        release();
    }
    ImportHold(const ImportHold &) = delete;
    ImportHold &operator=(const ImportHold &) = delete;

    // Whether the import has started and waits; the event loop runs meanwhile.
    bool waitUntilHeld(int timeoutMs)
    {
        return QTest::qWaitFor([this] { return m_state->held.available() > 0; }, timeoutMs);
    }
    void release()
    {
        if (!m_released) {
            m_released = true;
            m_state->go.release();
        }
    }

private:
    struct State
    {
        QSemaphore held;
        QSemaphore go;
        std::atomic<bool> once{false};
        // The first time only.
        void hold()
        {
            if (once.exchange(true))
                return;
            held.release();
            go.acquire();
        }
    };
    std::shared_ptr<State> m_state;
    QMetaObject::Connection m_connection;
    bool m_released = false;
};

} // namespace kvtest
