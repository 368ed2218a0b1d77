// The licence agreement and the beta notice: the answer is the dialog's result.
#include "devicepanels/kvbetalicensedialog.h"
#include "devicepanels/kvlicensedialog.h"
#include "support/kvtestmain.h"
#include "support/rendercheck.h"

#include <QCloseEvent>
#include <QSignalSpy>

#include <memory>

class TestLicenseDialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void answers_data();
    void answers();
    void textShown_data();
    void textShown();
    void betaNotice();
};

// Each row pairs a way of answering with the expected result: 1 is QDialog::Accepted and 0 is
// QDialog::Rejected, so every way out other than the agree button has to count as a refusal.
void TestLicenseDialog::answers_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("result");
    QTest::newRow("agree") << "agree" << 1;
    QTest::newRow("don't agree") << "reject" << 0;
    QTest::newRow("close button") << "close" << 0;
    QTest::newRow("escape") << "escape" << 0;
}

void TestLicenseDialog::answers()
{
    QFETCH(QString, action);
    QFETCH(int, result);
    // Both dialogs are driven through a kvLicenseDialog pointer, so the beta notice has to keep
    // the same buttons and the same answer rules as the plain agreement.
    for (const bool beta : {false, true}) {
        std::unique_ptr<kvLicenseDialog> dialog(beta ? new kvBetaLicenseDialog
                                                     : new kvLicenseDialog);
        dialog->setLicenseText(QString()); // an empty agreement can still be agreed to
        // The spy checks that finished fires exactly once per answer and carries the same code
        // that result() reports afterwards.
        QSignalSpy finished(dialog.get(), &QDialog::finished);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        // The close row needs close() to return true, so the dialog must not ignore the close
        // event while it waits for an answer.
        if (action == "agree")
            QTest::mouseClick(dialog->wAccept, Qt::LeftButton);
        else if (action == "reject")
            QTest::mouseClick(dialog->wReject, Qt::LeftButton);
        else if (action == "close")
            QVERIFY(dialog->close());
        else
            QTest::keyClick(dialog.get(), Qt::Key_Escape);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), result);
        QCOMPARE(dialog->result(), result);
        QVERIFY(!dialog->isVisible());
    }
}

void TestLicenseDialog::textShown_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // Rows give the text passed in and the plain text the viewer must then hold: HTML tags are
    // dropped, and a plain-text newline becomes a space in one paragraph, so "line one\nline two"
    // shows as "line one line two".
    QTest::newRow("html") << "<p>Use at <b>your</b> own risk.</p>"
                          << "Use at your own risk.";
    QTest::newRow("plain text is one paragraph") << "line one\nline two"
                                                 << "line one line two";
    QTest::newRow("empty") << ""
                           << "";
}

void TestLicenseDialog::textShown()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    kvLicenseDialog dialog;
    dialog.setLicenseText(text);
    QCOMPARE(dialog.wLicenseAgreement->toPlainText(), shown);
    QCOMPARE(dialog.windowTitle(), QString("License agreement"));
    // Equal minimum and maximum sizes mean the form has a fixed size of 501 by 306 pixels and
    // cannot be resized.
    QCOMPARE(dialog.size(), QSize(501, 306));
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
}

void TestLicenseDialog::betaNotice()
{
    kvBetaLicenseDialog dialog;
    QCOMPARE(dialog.windowTitle(),
             QString("Attention: Important information regarding our Beta Software!"));
    const QString notice = dialog.wLicenseAgreement->toPlainText();
    // QVERIFY2 uses the missing phrase as its failure message, so a failure names the part of the
    // notice that is gone.
    for (const char *part :
         {"Beta Software", "TripTrace", "AlertBook", "back-ups", "Software Licence Agreement"})
        QVERIFY2(notice.contains(QLatin1String(part)), part);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    kvtest::checkRendering(&dialog, "betalicensedialog");
}

KV_TEST_MAIN(TestLicenseDialog)
#include "tst_kvlicensedialog.moc"
