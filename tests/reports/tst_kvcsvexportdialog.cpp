// The CSV layout choice: only "Export" makes a choice, whatever else closes the dialog.
#include "support/kvtestmain.h"
#include "views/kvcsvexportdialog.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTest>

// Each test slot builds its own dialog, so no state carries from one case to the next.
class tst_kvCsvExportDialog : public QObject
{
    Q_OBJECT
private slots:
    void form();
    void choice_data();
    void choice();
};

// Checks the fixed form of a freshly built dialog: it has a fixed size, since the minimum equals
// the maximum, and the standard layout is chosen until the user changes it.
void tst_kvCsvExportDialog::form()
{
    kvCsvExportDialog dialog;
    QCOMPARE(dialog.objectName(), QString("CsvExportDialog"));
    QCOMPARE(dialog.windowTitle(), QString("Export as CSV file"));
    QCOMPARE(dialog.minimumSize(), QSize(389, 145));
    QCOMPARE(dialog.maximumSize(), QSize(389, 145));
    QCOMPARE(dialog.palette().color(QPalette::Active, QPalette::Window), QColor(203, 212, 216));
    QVERIFY(dialog.findChild<QRadioButton *>("wExportStandard")->isChecked());
    QVERIFY(!dialog.findChild<QRadioButton *>("wExportTax")->isChecked());
    // Being the default button is what lets the "Enter" rows of choice() end the dialog through
    // Export.
    QVERIFY(dialog.findChild<QPushButton *>("wExport")->isDefault());
    // Before the dialog has been ended, no layout is chosen and the value is 0, the same value
    // that cancelling leaves.
    QCOMPARE(dialog.layoutChoice(), 0);

    // Nothing clipped: every widget lies inside the fixed size and shows its whole text.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // findChildren searches recursively, so nested widgets are checked too, each by the geometry
    // it has in its parent.
    for (QWidget *child : dialog.findChildren<QWidget *>()) {
        QVERIFY2(dialog.rect().contains(child->geometry()), qPrintable(child->objectName()));
        QVERIFY2(child->width() >= child->sizeHint().width(), qPrintable(child->objectName()));
    }
    // The screenshot is written only when KV_RENDER_DIR is set and not empty; otherwise the test
    // writes no file.
    const QString renderTo = qEnvironmentVariable("KV_RENDER_DIR");
    if (!renderTo.isEmpty())
        dialog.grab().save(renderTo + "/csvexportdialog.png");
}

// Four rows end through Return or Export and expect 1 for the standard layout or 2 for the tax
// layout. The loops add six rows, Cancel, Escape and close with and without the tax layout, all
// expecting 0, such as "Tax, escape".
void tst_kvCsvExportDialog::choice_data()
{
    QTest::addColumn<bool>("tax");
    QTest::addColumn<QString>("ending");
    QTest::addColumn<int>("expected");
    QTest::newRow("Enter") << false << "enter" << 1;
    QTest::newRow("Export") << false << "export" << 1;
    QTest::newRow("Tax, Export") << true << "export" << 2;
    QTest::newRow("Tax, Enter") << true << "enter" << 2;
    for (bool tax : {false, true}) {
        const char *prefix = tax ? "Tax, " : "";
        for (const char *ending : {"cancel", "escape", "close"})
            QTest::addRow("%s%s", prefix, ending) << tax << ending << 0;
    }
}

void tst_kvCsvExportDialog::choice()
{
    QFETCH(bool, tax);
    QFETCH(QString, ending);
    QFETCH(int, expected);
    kvCsvExportDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The click lands 6 pixels in from the button's left edge, halfway down, instead of at the
    // default centre point.
    if (tax)
        QTest::mouseClick(dialog.findChild<QRadioButton *>("wExportTax"), Qt::LeftButton, {},
                          QPoint(6, dialog.findChild<QRadioButton *>("wExportTax")->height() / 2));
    // Any ending not matched below, here only "close", falls through to close().
    if (ending == "enter")
        QTest::keyClick(&dialog, Qt::Key_Return);
    else if (ending == "export")
        QTest::mouseClick(dialog.findChild<QPushButton *>("wExport"), Qt::LeftButton);
    else if (ending == "cancel")
        QTest::mouseClick(dialog.findChild<QPushButton *>("wCancel"), Qt::LeftButton);
    else if (ending == "escape")
        QTest::keyClick(&dialog, Qt::Key_Escape);
    else
        dialog.close();
    // The wait polls until the dialog has hidden, so the choice is read only after the dialog has
    // ended.
    QTRY_VERIFY(!dialog.isVisible());
    QCOMPARE(dialog.layoutChoice(), expected);
}

KV_TEST_MAIN(tst_kvCsvExportDialog)
#include "tst_kvcsvexportdialog.moc"
