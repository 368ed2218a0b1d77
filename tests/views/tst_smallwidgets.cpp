/*
 * Exercises small view widgets under QtTest: the focus-aware line edit's gained and lost signals
 * and its blocking switch, the clickable zone of the search edit, the collection label's handling
 * of a drag entering it, and the remove-records box, both as a real modal dialog and through the
 * kvprompt answerer hook. The focus tests need an active window, so they wait for activation
 * before moving focus and use QTRY macros, because focus changes arrive as events. Tests that
 * install an answerer depend on cleanup, which QtTest runs after each test function and each data
 * row, to remove it again.
 */
#include "support/kvtestmain.h"
#include "views/focusawarelineedit.h"
#include "views/kvcollectionlabel.h"
#include "views/kvremoverecordsmessagebox.h"
#include "views/kvsearchlineedit.h"

#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QVBoxLayout>

class TestSmallWidgets : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The answerer installed in removeBoxThroughPrompt captures that row's locals by reference, so
    // it must be removed before they go out of scope.
    void cleanup() { kvprompt::setAnswerer({}); }
    void focusSignals();
    void blockedFocusIsIgnored();
    void searchZone_data();
    void searchZone();
    void collectionLabelPassesTheDragOn();
    void removeBoxButtons();
    void removeBoxThroughPrompt_data();
    void removeBoxThroughPrompt();
};

void TestSmallWidgets::focusSignals()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *edit = new focusawareLineEdit(&window);
    auto *other = new QLineEdit(&window);
    layout->addWidget(edit);
    layout->addWidget(other);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Focus starts on the other edit, and the spies are created only afterwards, so these first
    // focus moves are not counted.
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    QSignalSpy gained(edit, &focusawareLineEdit::focusGained);
    QSignalSpy lost(edit, &focusawareLineEdit::focusLost);
    edit->setFocus();
    QTRY_COMPARE(gained.count(), 1);
    other->setFocus();
    QTRY_COMPARE(lost.count(), 1);
    // The loss of focus must not also emit a second focusGained.
    QCOMPARE(gained.count(), 1);
}

void TestSmallWidgets::blockedFocusIsIgnored()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *edit = new focusawareLineEdit(&window);
    auto *other = new QLineEdit(&window);
    layout->addWidget(edit);
    layout->addWidget(other);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    QSignalSpy gained(edit, &focusawareLineEdit::focusGained);
    QSignalSpy lost(edit, &focusawareLineEdit::focusLost);
    edit->setFocusEventsBlocked(true);
    edit->setFocus();
    // While blocked, focus still moves to the edit even though neither signal fires.
    QTRY_VERIFY(edit->hasFocus());
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    QCOMPARE(gained.count(), 0);
    QCOMPARE(lost.count(), 0);
    // Unblocking restores the signals: the next focus-in is counted again.
    edit->setFocusEventsBlocked(false);
    edit->setFocus();
    QTRY_COMPARE(gained.count(), 1);
}

void TestSmallWidgets::searchZone_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("clicks");
    // The rows mark the edges of the clickable zone on a 170-pixel-wide frame: 134 and 152 lie
    // outside it, while 135 and 151 lie inside it, so clicks count for x from 135 to 151.
    QTest::newRow("134") << 134 << 0;
    QTest::newRow("135") << 135 << 1;
    QTest::newRow("151") << 151 << 1;
    QTest::newRow("152") << 152 << 0;
}

void TestSmallWidgets::searchZone()
{
    QFETCH(int, x);
    QFETCH(int, clicks);
    kvSearchLineEdit frame;
    frame.resize(170, 22);
    QSignalSpy spy(&frame, &kvSearchLineEdit::clicked);
    // A press and a release at the same point; y 10 lies within the 22-pixel height.
    QTest::mousePress(&frame, Qt::LeftButton, {}, QPoint(x, 10));
    QTest::mouseRelease(&frame, Qt::LeftButton, {}, QPoint(x, 10));
    QCOMPARE(spy.count(), clicks);
}

void TestSmallWidgets::collectionLabelPassesTheDragOn()
{
    kvCollectionLabel label("Folders");
    QVERIFY(label.acceptDrops());
    QSignalSpy spy(&label, &kvCollectionLabel::dragEntered);
    QMimeData mime;
    mime.setData("application/x-mileagelog-records", "12:");
    // The label emits dragEntered once but does not accept the event itself.
    QDragEnterEvent enter(QPoint(2, 2), Qt::MoveAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(&label, &enter);
    QCOMPARE(spy.count(), 1);
    QVERIFY(!enter.isAccepted());
}

void TestSmallWidgets::removeBoxButtons()
{
    kvRemoveRecordsMessageBox box;
    QCOMPARE(box.windowModality(), Qt::ApplicationModal);
    QCOMPARE(box.icon(), QMessageBox::Warning);
    QCOMPARE(box.windowTitle(), QStringLiteral("Korvane Desktop"));
    const auto buttons = box.buttons();
    QCOMPARE(buttons.size(), 2);
    QStringList texts;
    // Each button is keyed by its text and role number, and the keys are sorted, so the order
    // returned by buttons() does not matter; role 0 is AcceptRole and role 1 is RejectRole.
    for (auto *b : buttons)
        texts << b->text() + "/" + QString::number(box.buttonRole(b));
    texts.sort();
    QCOMPARE(texts, (QStringList{"Cancel/1", "Delete/0"}));
    // Escape picks the one reject button, index 0 in the order added.
    QTimer::singleShot(0, &box, [&] { QTest::keyClick(&box, Qt::Key_Escape); });
    box.exec();
    QVERIFY(box.clickedButton());
    QCOMPARE(box.clickedButton()->text(), QStringLiteral("Cancel"));
}

void TestSmallWidgets::removeBoxThroughPrompt_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("confirmed");
    // answer is the button index the answerer returns, and -1 stands for a box closed without a
    // button; only index 1, Delete, confirms.
    QTest::newRow("Cancel") << 0 << false;
    QTest::newRow("Delete") << 1 << true;
    QTest::newRow("closed") << -1 << false;
}

void TestSmallWidgets::removeBoxThroughPrompt()
{
    QFETCH(int, answer);
    QFETCH(bool, confirmed);
    // This records the request that confirm hands to kvprompt, so the test can check its text,
    // buttons and icon after confirm returns.
    kvPromptRequest seen;
    kvprompt::setAnswerer([&](const kvPromptRequest &r) {
        seen = r;
        return answer;
    });
    QCOMPARE(kvRemoveRecordsMessageBox::confirm(), confirmed);
    QCOMPARE(seen.text,
             QStringLiteral("Are you sure you want to permanently delete the selected record(s)?"));
    QCOMPARE(seen.buttons.size(), 2);
    QCOMPARE(seen.buttons.at(1).text, QStringLiteral("Delete"));
    QCOMPARE(seen.icon, QMessageBox::Warning);
}

KV_TEST_MAIN(TestSmallWidgets)
#include "tst_smallwidgets.moc"
