// When a change of the library may run, without a main window: a change given while a nested
// event loop runs (a menu's, a dialog's) runs once that loop has returned, in the loop the gate
// belongs to; a hold delays it until the hold ends; changes run one at a time in the order given,
// the newest answer about a device replacing its older ones still waiting; a stop or a finished
// quit gives them all up. And the values a dialog confirmed are kept for a stop only.
#include "shell/kvlibrarygate.h"
#include "support/kvtestmain.h"

#include <QDialog>
#include <QEventLoop>
#include <QMenu>
#include <QSqlError>
#include <QThread>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// Longer than several of the gate's retries: by then a change that could run has run.
constexpr int AfterRetriesMs = 8 * kvLibraryGate::RetryMs;

// Spins the event loop until a timer set now has fired: everything due before it has run.
void letTheLoopRun(int ms = AfterRetriesMs)
{
    bool fired = false;
    QTimer::singleShot(ms, [&fired] { fired = true; });
    QTRY_VERIFY(fired);
}

} // namespace

class TestLibraryGate : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void freeRunsTheChangeAtOnce();
    void changeWaitsForANestedLoop_data();
    void changeWaitsForANestedLoop();
    void holdDelaysTheChange();
    void changesRunInTheOrderGiven();
    void newestAnswerAboutADeviceStands();
    void stopOrQuitGivesUpEveryChange_data();
    void stopOrQuitGivesUpEveryChange();
    void confirmedValuesKeptForAStop_data();
    void confirmedValuesKeptForAStop();
    void confirmedValuesStoredOnceTheLockGoes();
};

void TestLibraryGate::freeRunsTheChangeAtOnce()
{
    kvLibraryGate gate;
    bool ran = false;
    gate.whenFree([&ran] { ran = true; }, QStringLiteral("key"));
    QVERIFY(ran);
}

void TestLibraryGate::changeWaitsForANestedLoop_data()
{
    QTest::addColumn<QString>("loop");
    QTest::newRow("an event loop") << "event loop";
    QTest::newRow("a context menu") << "menu";
    QTest::newRow("a dialog") << "dialog";
}

// The change is given while the nested loop runs: it waits there (the change may delete what the
// loop works on), and runs once the loop has returned, in the test's own loop.
void TestLibraryGate::changeWaitsForANestedLoop()
{
    QFETCH(QString, loop);
    kvLibraryGate gate;
    const int ownLevel = QThread::currentThread()->loopLevel();
    int ranAt = -1;
    bool ranInside = false;

    QMenu menu;
    menu.addAction(QStringLiteral("Get Info"));
    QDialog dialog;
    QEventLoop events;
    const std::function<void()> end = [&] {
        if (loop == "menu")
            menu.close();
        else if (loop == "dialog")
            dialog.reject();
        else
            events.quit();
    };
    QTimer::singleShot(0, [&] {
        QVERIFY(!gate.inOwnEventLoop());
        gate.whenFree([&] { ranAt = QThread::currentThread()->loopLevel(); });
        QTimer::singleShot(AfterRetriesMs, [&] {
            ranInside = ranAt >= 0;
            end();
        });
    });
    if (loop == "menu")
        menu.exec(QPoint(10, 10));
    else if (loop == "dialog")
        dialog.exec();
    else
        events.exec();

    QVERIFY(!ranInside);
    QTRY_COMPARE(ranAt, ownLevel);
}

void TestLibraryGate::holdDelaysTheChange()
{
    kvLibraryGate gate;
    bool ran = false;
    {
        const kvLibraryGate::Hold hold(&gate);
        QVERIFY(!gate.isFree());
        gate.whenFree([&ran] { ran = true; });
        letTheLoopRun();
        QVERIFY(!ran);
        {
            // Held twice: the first end frees nothing.
            const kvLibraryGate::Hold again(&gate);
        }
        letTheLoopRun();
        QVERIFY(!ran);
    }
    QVERIFY(gate.isFree());
    QTRY_VERIFY(ran);
}

// One at a time, in the order given: a change given by a waiting change runs after those given
// before it.
void TestLibraryGate::changesRunInTheOrderGiven()
{
    kvLibraryGate gate;
    QStringList ran;
    {
        const kvLibraryGate::Hold hold(&gate);
        gate.whenFree([&] {
            ran << QStringLiteral("first");
            gate.whenFree([&ran] { ran << QStringLiteral("given by the first"); });
        });
        gate.whenFree([&ran] { ran << QStringLiteral("second"); });
        gate.whenFree([&ran] { ran << QStringLiteral("third"); });
    }
    QTRY_COMPARE(ran.size(), 4);
    QCOMPARE(ran, (QStringList{"first", "second", "third", "given by the first"}));
}

// A newer answer about a key replaces its answer still waiting, not another key's; giving up a
// key's answers (it answered No) leaves the others.
void TestLibraryGate::newestAnswerAboutADeviceStands()
{
    kvLibraryGate gate;
    QStringList ran;
    const auto answer = [&ran](const QString &name) { return [&ran, name] { ran << name; }; };
    {
        const kvLibraryGate::Hold hold(&gate);
        gate.whenFree(answer("K1 Cancel"), QStringLiteral("K1"));
        gate.whenFree(answer("K2 Yes"), QStringLiteral("K2"));
        gate.whenFree(answer("update's quit"));
        gate.whenFree(answer("K1 Use current"), QStringLiteral("K1"));
        gate.whenFree(answer("K3 Yes"), QStringLiteral("K3"));
        gate.dropAnswers(QStringLiteral("K3"));
    }
    QTRY_COMPARE(ran.size(), 3);
    QCOMPARE(ran, (QStringList{"K2 Yes", "update's quit", "K1 Use current"}));
    letTheLoopRun();
    QCOMPARE(ran.size(), 3);
}

void TestLibraryGate::stopOrQuitGivesUpEveryChange_data()
{
    QTest::addColumn<bool>("stop"); // else the quit is done
    QTest::newRow("a stop signal") << true;
    QTest::newRow("the quit done") << false;
}

void TestLibraryGate::stopOrQuitGivesUpEveryChange()
{
    QFETCH(bool, stop);
    kvLibraryGate gate;
    QStringList ran;
    {
        const kvLibraryGate::Hold hold(&gate);
        gate.whenFree([&ran] { ran << QStringLiteral("K1 Yes"); }, QStringLiteral("K1"));
        gate.whenFree([&ran] { ran << QStringLiteral("update's quit"); });
        if (stop)
            gate.stopRequested();
        else
            gate.quitDone();
    }
    QCOMPARE(gate.isStopRequested(), stop);
    // Given later, with nothing holding the library: given up as well.
    gate.whenFree([&ran] { ran << QStringLiteral("K2 Yes"); }, QStringLiteral("K2"));
    letTheLoopRun();
    QCOMPARE(ran, QStringList());
}

void TestLibraryGate::confirmedValuesKeptForAStop_data()
{
    QTest::addColumn<bool>("stop");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("kept");
    QTest::newRow("cancelled by the user") << false << int(QDialog::Rejected) << false;
    QTest::newRow("ended by a stop") << true << int(QDialog::Rejected) << true;
    QTest::newRow("stored by its OK before the stop") << true << int(QDialog::Accepted) << false;
}

void TestLibraryGate::confirmedValuesKeptForAStop()
{
    QFETCH(bool, stop);
    QFETCH(int, result);
    QFETCH(bool, kept);
    kvLibraryGate gate;
    if (stop)
        gate.stopRequested();
    kvConfirmedValues values;
    values.store = [](QSqlError *) { return true; };
    values.lines << QStringLiteral("Vehicle information: License plate \"12-AB-34\"");
    gate.keepConfirmedValues(values, result);
    gate.keepConfirmedValues(kvConfirmedValues(), result);
    QCOMPARE(gate.confirmedValues().size(), kept ? 1 : 0);
}

// Values another program's lock keeps out are kept, with the lock as the reason (over any other),
// until a later store lands them.
void TestLibraryGate::confirmedValuesStoredOnceTheLockGoes()
{
    kvLibraryGate gate;
    gate.stopRequested();
    bool locked = true;
    int stored = 0;
    const QSqlError busy(QStringLiteral("database is locked"), QString(), QSqlError::StatementError,
                         QStringLiteral("5"));
    const QSqlError readOnly(QStringLiteral("attempt to write a readonly database"), QString(),
                             QSqlError::StatementError, QStringLiteral("8"));
    kvConfirmedValues held;
    held.store = [&](QSqlError *error) {
        if (locked) {
            *error = busy;
            return false;
        }
        ++stored;
        return true;
    };
    kvConfirmedValues refused;
    refused.store = [&](QSqlError *error) {
        if (locked) {
            *error = readOnly;
            return false;
        }
        ++stored;
        return true;
    };
    gate.keepConfirmedValues(held, QDialog::Rejected);
    gate.keepConfirmedValues(refused, QDialog::Rejected);

    QSqlError error;
    QVERIFY(!gate.storeConfirmedValues(&error));
    QCOMPARE(error.nativeErrorCode(), QStringLiteral("5"));
    QCOMPARE(gate.confirmedValues().size(), 2);
    locked = false;
    QVERIFY(gate.storeConfirmedValues(&error));
    QVERIFY(!error.isValid());
    QCOMPARE(stored, 2);
    QVERIFY(gate.confirmedValues().isEmpty());
}

KV_TEST_MAIN(TestLibraryGate)
#include "tst_kvlibrarygate.moc"
