#pragma once
// When a change of the open library may run. A change (a device's answer that opens, closes or
// replaces the library; the update's quit) runs only when nothing holds the library, no quit asks
// its question (the quit holds the library while it asks) and control is in the window's own
// event loop: not in the loop of a menu, a drag, a box or a dialog, whose widgets the change may
// delete. Until then it waits. Changes run one at a time, in the order given; a newer answer about
// a device replaces that device's answers still waiting; a stop, or a quit that is done, gives
// them all up, and any given later.
//
// What holds the library: a dialog that shows its values (Preferences, the rule editor, the trip
// information: they write them back as they close), and a library change asking its own question.
// The gate also keeps what such a dialog's OK confirmed but could not store because the library
// was held, when a stop ended the dialog: the stop stores it with the other edits.
#include "views/kvconfirmedvalues.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSqlError>
#include <QString>

#include <functional>

class QDialog;
class QTimer;

class kvLibraryGate : public QObject
{
    Q_OBJECT
public:
    // The window's own event loop is the one running at construction until it is set.
    explicit kvLibraryGate(QObject *parent = nullptr);

    // Holds the library while it lives; the changes waiting run once the last hold has ended and
    // control is back in the event loop.
    class Hold
    {
    public:
        explicit Hold(kvLibraryGate *gate);
        ~Hold();
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;

    private:
        QPointer<kvLibraryGate> m_gate;
    };

    // Runs a dialog that shows the library's values modally, holding the library while it is open.
    int runDialog(QDialog *dialog);

    // The change made now, or once the library is free, after the changes waiting already. device:
    // the identity of the device whose answer it is (empty for none); the answers about it still
    // waiting are given up. Each change checks itself, when it runs, what it was decided about.
    void whenFree(std::function<void()> change, const QString &device = QString());
    // Gives up the answers about that device still waiting (a newer one acts at once).
    void dropAnswers(const QString &device);
    // Nothing holds the library and control is in the window's own event loop.
    bool isFree() const;
    bool isHeld() const { return m_holds > 0; }

    // A stop signal came: the changes are given up, and what a dialog's OK confirmed is kept when
    // the stop ends the dialog.
    void stopRequested();
    bool isStopRequested() const { return m_stopRequested; }
    // The quit is done: the changes are given up.
    void quitDone();

    // The level of the event loop the window runs in (the application's own).
    void setOwnEventLoopLevel(int level) { m_ownLoopLevel = level; }
    bool inOwnEventLoop() const;

    // The values a dialog's OK could not store because the library was held: kept when a stop
    // ended the dialog (result), dropped when the user cancelled it.
    void keepConfirmedValues(const kvConfirmedValues &values, int result);
    // Stores them; false while any is not stored, with the reason (another program's lock before
    // any other) in error.
    bool storeConfirmedValues(QSqlError *error);
    const QList<kvConfirmedValues> &confirmedValues() const { return m_confirmedValues; }

    // How long a change waits before it is tried again while a loop it may not run in is open.
    static constexpr int RetryMs = 20;

private:
    struct WaitingChange
    {
        QString device;
        std::function<void()> change;
    };
    bool givenUp() const { return m_stopRequested || m_quitDone; }
    void runWaiting();
    // Tries the waiting changes again shortly, while a loop they may not run in is still open.
    void retry();

    int m_holds = 0;
    int m_ownLoopLevel = 0;
    bool m_stopRequested = false;
    bool m_quitDone = false;
    QList<WaitingChange> m_waiting;
    QTimer *m_retry = nullptr;
    QList<kvConfirmedValues> m_confirmedValues;
};
