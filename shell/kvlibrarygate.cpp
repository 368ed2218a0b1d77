#include "shell/kvlibrarygate.h"

#include "library/kvdatabase.h"
#include "library/kvprompt.h"

#include <QDialog>
#include <QThread>
#include <QTimer>

kvLibraryGate::kvLibraryGate(QObject *parent)
    : QObject(parent)
    , m_ownLoopLevel(QThread::currentThread()->loopLevel())
{}

kvLibraryGate::Hold::Hold(kvLibraryGate *gate)
    : m_gate(gate)
{
    ++gate->m_holds;
}

kvLibraryGate::Hold::~Hold()
{
    if (!m_gate || --m_gate->m_holds > 0 || m_gate->m_waiting.isEmpty())
        return;
    // Once control is back in the event loop: what held the library (a dialog's store, its
    // caller) finishes first.
    QTimer::singleShot(0, m_gate.data(), [gate = m_gate.data()] { gate->runWaiting(); });
}

int kvLibraryGate::runDialog(QDialog *dialog)
{
    const Hold hold(this);
    return kvprompt::runDialog(dialog);
}

bool kvLibraryGate::inOwnEventLoop() const
{
    return QThread::currentThread()->loopLevel() <= m_ownLoopLevel;
}

bool kvLibraryGate::isFree() const
{
    return m_holds == 0 && inOwnEventLoop();
}

void kvLibraryGate::stopRequested()
{
    m_stopRequested = true;
    m_waiting.clear();
}

void kvLibraryGate::quitDone()
{
    m_quitDone = true;
    m_waiting.clear();
}

void kvLibraryGate::whenFree(std::function<void()> change, const QString &device)
{
    // The application is on its way out: no library is opened or closed for an answer now. A quit
    // that still asks may be called off: what waits for it runs then.
    if (givenUp())
        return;
    // The newest answer about a device stands.
    dropAnswers(device);
    if (isFree() && m_waiting.isEmpty()) {
        change();
        return;
    }
    // In the order given: an earlier answer runs first.
    m_waiting << WaitingChange{device, std::move(change)};
    if (m_holds == 0)
        retry();
}

void kvLibraryGate::dropAnswers(const QString &device)
{
    if (device.isEmpty())
        return;
    m_waiting.removeIf(
        [&device](const WaitingChange &waiting) { return waiting.device == device; });
}

void kvLibraryGate::retry()
{
    if (!m_retry) {
        m_retry = new QTimer(this);
        m_retry->setSingleShot(true);
        connect(m_retry, &QTimer::timeout, this, &kvLibraryGate::runWaiting);
    }
    if (!m_retry->isActive())
        m_retry->start(inOwnEventLoop() ? 0 : RetryMs);
}

void kvLibraryGate::runWaiting()
{
    // One at a time from the queue: a change may give up the answers about its device that
    // still wait, or add one, which runs after those given before it.
    while (!givenUp() && !m_waiting.isEmpty()) {
        // Held again meanwhile: the changes wait for that hold's end. A menu, drag, box or dialog
        // still runs its loop: tried again once it has returned.
        if (m_holds > 0)
            return;
        if (!inOwnEventLoop()) {
            retry();
            return;
        }
        const WaitingChange waiting = m_waiting.takeFirst();
        waiting.change();
    }
    if (givenUp())
        m_waiting.clear();
}

void kvLibraryGate::keepConfirmedValues(const kvConfirmedValues &values, int result)
{
    // Only a stop ends a dialog otherwise than the user did; the user's Cancel gave them up.
    if (m_stopRequested && result != QDialog::Accepted && !values.isEmpty())
        m_confirmedValues << values;
}

bool kvLibraryGate::storeConfirmedValues(QSqlError *error)
{
    *error = QSqlError();
    for (auto it = m_confirmedValues.begin(); it != m_confirmedValues.end();) {
        QSqlError failure;
        if (it->store(&failure)) {
            it = m_confirmedValues.erase(it);
            continue;
        }
        // A lock is the reason to wait: it is kept over any other.
        if (!heldByAnother(*error))
            *error = failure;
        ++it;
    }
    return m_confirmedValues.isEmpty();
}
