// The header's progress view: several jobs report under their identifiers, one is shown.
#include "shell/mainprogressview.h"
#include "support/kvtestmain.h"

#include <QLabel>
#include <QProgressBar>

// Qt Test class for MainProgressView: construction checks the layout and empty state of a fresh
// view, and sequences replays data-driven calls of setMessage, setProgress and clear, then
// compares what is shown with what each entry stores.
class TestMainProgressView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void construction();
    void sequences_data();
    void sequences();
};

void TestMainProgressView::construction()
{
    // The parent owns the view through Qt's object tree and deletes it when the function returns,
    // so no delete is needed.
    QWidget parent;
    auto *view = new MainProgressView(&parent);
    // All geometries are fixed pixel values, so any change to the view's layout must be repeated
    // in these numbers.
    QCOMPARE(view->size(), QSize(420, 47));
    auto *bar = view->findChild<QProgressBar *>(QStringLiteral("p1"));
    QVERIFY(bar);
    QCOMPARE(bar->geometry(), QRect(110, 24, 200, 12));
    // A fresh bar reads 0, while the rows that clear every entry expect -1, so a new view and a
    // fully cleared one can be told apart by the bar.
    QCOMPARE(bar->value(), 0);
    auto *status = view->findChild<QLabel *>(QStringLiteral("kvStatusLabel"));
    QVERIFY(status);
    QCOMPARE(status->text(), QStringLiteral("Status:"));
    QCOMPARE(status->geometry(), QRect(50, 16, 220, 30));
    QCOMPARE(status->font().family(), QStringLiteral("Korvane LM type"));
    QCOMPARE(status->font().pixelSize(), 13);
    QCOMPARE(view->findChild<QLabel *>(QStringLiteral("kvActionLabel"))->geometry().topLeft(),
             QPoint(50, 0));
    QCOMPARE(view->findChild<QLabel *>(QStringLiteral("kvProgressLabel"))->geometry(),
             QRect(325, 16, 100, 30));
    // Before any call there are no entries, and the current identifier is a null QString, the
    // value the rows write as "-".
    QVERIFY(view->identifiers().isEmpty());
    QCOMPARE(view->currentIdentifier(), QString());
}

// Each step: "m <id> <message>" (setupMainProgress: message, then show), "p <id> <percent>",
// "c <id>"; "-" stands for the empty identifier, "_" in a message for a blank.
void TestMainProgressView::sequences_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("bar");
    QTest::addColumn<QString>("percentage");
    QTest::addColumn<QStringList>("entries"); // "id=progress"

    const QString print = QStringLiteral("gen_print_layout");
    // Traced: "Reading_log" shows under the empty identifier at 30. Announcing the print makes it
    // current, so the later 60 is only stored for the empty entry, while the bar and label follow
    // the print's 10.
    QTest::newRow("device action, then print announced: print shown")
        << QStringList{"m - Reading_log", "p - 30", "m gen_print_layout Layout", "p - 60",
                       "p gen_print_layout 10"}
        << true << print << "Layout" << 10 << "10%" << QStringList{"=60", "gen_print_layout=10"};
    QTest::newRow("print clears: device action back with its last progress")
        << QStringList{"m - Reading_log",           "p - 30",
                       "m gen_print_layout Layout", "p - 60",
                       "p gen_print_layout 10",     "c gen_print_layout"}
        << true << ""
        << "Reading log" << 60 << "60%" << QStringList{"=60"};
    // Clearing the empty identifier last hides the view and resets the bar. The empty entry stays
    // listed with progress 0, while the cleared print entry is gone.
    QTest::newRow("both clear: view hidden")
        << QStringList{"m - Reading_log", "p - 30", "m gen_print_layout Layout",
                       "c gen_print_layout", "c -"}
        << false << ""
        << "" << -1 << "" << QStringList{"=0"};
    QTest::newRow("clearing the non-current keeps its stale entry")
        << QStringList{"m - Reading_log", "p - 40", "m gen_print_layout Layout", "c -",
                       "c gen_print_layout"}
        << true << ""
        << "Reading log" << 40 << "40%" << QStringList{"=40"};
    // Unlike the row above, the empty identifier is cleared first. Clearing the print then falls
    // back to the zeroed entry, and the view stays shown with "0%".
    QTest::newRow("second print after a complete clear leaves an empty entry shown")
        << QStringList{"m - Reading_log", "c -", "m gen_print_layout Layout",
                       "p gen_print_layout 50", "c gen_print_layout"}
        << true << ""
        << "" << 0 << "0%" << QStringList{"=0"};
    QTest::newRow("progress of the current empty identifier shows the view")
        << QStringList{"p - 57"} << true << ""
        << "" << 57 << "57%" << QStringList{"=57"};
    // Only the current identifier drives the widgets: the view stays hidden and the labels stay
    // empty, though the entry keeps 57.
    QTest::newRow("progress of another identifier is only stored")
        << QStringList{"p gen_csv_layout 57"} << false << ""
        << "" << 0 << "" << QStringList{"gen_csv_layout=57"};
    QTest::newRow("clearing the only entry hides and resets")
        << QStringList{"m - Erasing", "p - 80", "c -"} << false << ""
        << "" << -1 << "" << QStringList{"=0"};
    // gen_csv_layout reported before any other identifier, so it stays current; clearing the print
    // returns to it, not to the empty identifier.
    QTest::newRow("the first reported takes over, not the latest")
        << QStringList{"p gen_csv_layout 20", "m - Reading_log", "p - 30",
                       "m gen_print_layout Layout", "c gen_print_layout"}
        << true << "gen_csv_layout"
        << "" << 20 << "20%" << QStringList{"gen_csv_layout=20", "=30"};
}

void TestMainProgressView::sequences()
{
    QFETCH(QStringList, steps);
    QFETCH(bool, visible);
    QFETCH(QString, current);
    QFETCH(QString, message);
    QFETCH(int, bar);
    QFETCH(QString, percentage);
    QFETCH(QStringList, entries);

    QWidget parent;
    auto *view = new MainProgressView(&parent);
    // The view is hidden and its parent shown so that isVisible, which needs every ancestor
    // visible, reflects only the view's own show and hide.
    view->hide();
    parent.show();

    for (const QString &step : steps) {
        // Steps split on single blanks, which is why messages write their blanks as "_" and get
        // them back below.
        const QStringList parts = step.split(QLatin1Char(' '));
        const QString id = parts.at(1) == QLatin1String("-") ? QString() : parts.at(1);
        if (parts.at(0) == QLatin1String("m")) {
            view->setMessage(QString(parts.at(2)).replace(QLatin1Char('_'), QLatin1Char(' ')), id);
            view->show();
        } else if (parts.at(0) == QLatin1String("p")) {
            view->setProgress(parts.at(2).toInt(), id);
        } else {
            view->clear(id);
        }
    }

    QCOMPARE(view->isVisible(), visible);
    QCOMPARE(view->currentIdentifier(), current);
    QCOMPARE(view->findChild<QLabel *>(QStringLiteral("kvActionLabel"))->text(), message);
    QCOMPARE(view->findChild<QProgressBar *>(QStringLiteral("p1"))->value(), bar);
    QCOMPARE(view->findChild<QLabel *>(QStringLiteral("kvProgressLabel"))->text(), percentage);
    QStringList actual;
    // Entries are listed in the order identifiers() returns them, and the comparison with the row
    // is order-sensitive.
    for (const QString &id : view->identifiers())
        actual.append(id + QLatin1Char('=') + QString::number(view->entryProgress(id)));
    QCOMPARE(actual, entries);
}

KV_TEST_MAIN(TestMainProgressView)
#include "tst_mainprogressview.moc"
