// A USB key's answer that closes the library while a trip or an alert is being dragged: the drag
// runs its own event loop (on X11, and on the minimal platform this test runs on), and the close
// deletes the view that owns the drag, so the answer waits until the drag has ended, then acts.
// The drag starts with the mouse through the window; the key's box is real, clicked through its
// window.
#include "support/keydesk.h"
#include "support/kvtestmain.h"
#include "support/modaldriver.h"
#include "support/shownboxes.h"
#include "support/windowtexts.h"
#include "views/kvalertbookview.h"
#include "views/kvmileagelogview.h"

#include <QApplication>
#include <QDrag>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QThread>

#include <optional>

using namespace kvtest;

namespace {

constexpr int Wait = 20000;

} // namespace

class TestWindowDragAnswers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void answerWaitsForTheDrag_data();
    void answerWaitsForTheDrag();

private:
    std::optional<QTemporaryDir> m_dir;
};

void TestWindowDragAnswers::initTestCase()
{
    // Where a drag ends at once, this test shows nothing.
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("minimal"));
}

void TestWindowDragAnswers::init()
{
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
    startKeyStory();
}

void TestWindowDragAnswers::cleanup()
{
    endKeyStory();
}

void TestWindowDragAnswers::answerWaitsForTheDrag_data()
{
    QTest::addColumn<bool>("alerts"); // an alert dragged, else a trip
    QTest::newRow("trip") << false;
    QTest::newRow("alert") << true;
}

// Library A open, a trip (or an alert) dragged; while the drag runs, an unknown key is plugged in
// and its "does not belong" box shown; the row is dropped and the box answered Cancel. A closes
// once the drag has ended: its view goes from the window's own loop, not from under the drag.
void TestWindowDragAnswers::answerWaitsForTheDrag()
{
    QFETCH(bool, alerts);
    const QString a = buildBoundLibrary(m_dir->filePath(QStringLiteral("anna.kvdl")), OtherId,
                                        QStringLiteral("Anna"), QStringLiteral("A trips"), {3, 2});
    QVERIFY(!a.isEmpty());
    Desk desk;
    DeskWindow &window = *desk.window;
    QVERIFY(window.libraryOpen(a));
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    kvDataView *view = window.firstRowClicked(alerts);
    QVERIFY(view);
    QWindow *top = window.windowHandle();
    const QPoint at =
        view->viewport()->mapTo(&window, view->visualRect(view->model()->index(0, 2)).center());

    // The loop level the view went at: 0 is the test's own, where the window's loop would run.
    int viewWentAt = -1;
    connect(view, &QObject::destroyed, this,
            [&viewWentAt] { viewWentAt = QThread::currentThread()->loopLevel(); });
    int stage = 0;
    ModalDriver driver([&] {
        switch (stage) {
        case 0:
            if (view->findChild<QDrag *>())
                stage = desk.plugKey(KeyId) ? 1 : -1;
            return;
        case 1:
            if (QMessageBox *box = shownBox(LibraryMismatch)) {
                // The drop: the drag takes the button's release wherever it comes.
                QTest::mouseRelease(box->windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
                stage = 2;
            }
            return;
        case 2:
            if (answerBox(LibraryMismatch, QStringLiteral("Cancel")))
                stage = 3;
            return;
        default:
            return;
        }
    });
    QTest::mousePress(top, Qt::LeftButton, {}, at);
    // Returns once the drag has ended.
    QTest::mouseMove(top, at + QPoint(0, 40));
    QCOMPARE(stage, 3);
    QTRY_COMPARE_WITH_TIMEOUT(window.openLibrary(), QString(), Wait);
    QCOMPARE(viewWentAt, 0);
    desk.window.reset();
    QCOMPARE(storedOn(a, QStringLiteral("SELECT count(*) FROM records")), QStringLiteral("3"));
}

KV_TEST_MAIN(TestWindowDragAnswers)
#include "tst_window_drag_answers.moc"
