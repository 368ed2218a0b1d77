// The list and sound file pickers: what the file dialog is asked, which files are handed to the
// panel, the format-2 refusal and when the picker stays open.
#include "devicepanels/kvloadktl.h"
#include "devicepanels/kvloadsoundsktl.h"
#include "library/kvhelpers.h"
#include "library/kvprompt.h"
#include "support/kvtestmain.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

namespace {

// Looks a button up by object name; the tests use pushButton for lists, pushButton_2 for sounds
// and pushButton_3 for cancel.
QPushButton *button(QDialog *dialog, const char *name)
{
    return dialog->findChild<QPushButton *>(name);
}

// Saves a picture of a dialog when KV_SNAPSHOT_DIR names a folder (to look at by hand).
void snapshot(QWidget *widget, const QString &name)
{
    // Nothing is saved unless the variable is set, and a failed save goes unnoticed.
    const QString dir = qEnvironmentVariable("KV_SNAPSHOT_DIR");
    if (!dir.isEmpty())
        widget->grab().save(dir + "/" + name + ".png");
}

} // namespace

class TestKvPickers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void listPicker_data();
    void listPicker();
    void listPickerFilter();
    void soundsPickerList_data();
    void soundsPickerList();
    void soundsPickerSounds();
    void cancelCloses();
    void forms();

private:
    // m_asked records each file-dialog request and m_told each message box; m_answer is the path
    // the file dialog returns, and an empty path stands for a cancel.
    QList<kvFileDialogRequest> m_asked;
    QList<kvPromptRequest> m_told;
    QString m_answer;
};

void TestKvPickers::init()
{
    m_asked.clear();
    m_told.clear();
    // The file dialog is never shown: each request is recorded and answered with m_answer, which
    // each test sets before it clicks.
    kvprompt::setFileDialogAnswerer([this](const kvFileDialogRequest &r) {
        m_asked << r;
        return m_answer;
    });
    kvprompt::setAnswerer([this](const kvPromptRequest &r) {
        m_told << r;
        return 0;
    });
}

void TestKvPickers::cleanup()
{
    kvprompt::setFileDialogAnswerer({});
    kvprompt::setAnswerer({});
}

void TestKvPickers::listPicker_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("tl2Supported");
    QTest::addColumn<bool>("handedOn");
    QTest::addColumn<bool>("refused");

    // Rows give the picked path, whether the device takes the tl2 format, and whether the path
    // must be handed on or refused; the check looks at the file's suffix in any case, never at a
    // folder name, and an empty path is a cancel with neither outcome.
    QTest::newRow("ktl") << "/data/lists/europe.ktl" << false << true << false;
    QTest::newRow("tl2 refused") << "/data/lists/europe.tl2" << false << false << true;
    QTest::newRow("TL2 refused") << "/data/lists/EUROPE.TL2" << false << false << true;
    QTest::newRow("tl2 supported") << "/data/lists/europe.tl2" << true << true << false;
    QTest::newRow("tl2 in the folder name") << "/data/x.tl2/europe.ktl" << false << true << false;
    QTest::newRow("cancelled") << "" << false << false << false;
}

void TestKvPickers::listPicker()
{
    QFETCH(QString, path);
    QFETCH(bool, tl2Supported);
    QFETCH(bool, handedOn);
    QFETCH(bool, refused);

    kvloadktl picker;
    picker.setTl2Supported(tl2Supported);
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    QSignalSpy request(&picker, &kvloadktl::requestForKTLUpdate);
    m_answer = path;

    // One click must make exactly one open-file request, starting in documentsDir() with a filter
    // that lists both suffixes.
    QTest::mouseClick(button(&picker, "pushButton"), Qt::LeftButton);

    QCOMPARE(m_asked.size(), 1);
    QCOMPARE(m_asked.at(0).kind, kvFileDialogRequest::OpenFile);
    QCOMPARE(m_asked.at(0).caption, QString("Select a Trapola file"));
    QCOMPARE(m_asked.at(0).directory, documentsDir());
    QCOMPARE(m_asked.at(0).filter, QString("Trapola files (*.ktl *.tl2)"));
    QCOMPARE(m_asked.at(0).parent, &picker);
    QCOMPARE(request.size(), handedOn ? 1 : 0);
    if (handedOn)
        QCOMPARE(request.at(0).at(0).toString(), path);
    // Handing a file on closes the picker; a refusal or a cancel leaves it open.
    QCOMPARE(picker.isVisible(), !handedOn);
    // A refusal raises one information box with a single Ok button in the accept role, parented to
    // the picker.
    QCOMPARE(m_told.size(), refused ? 1 : 0);
    if (refused) {
        QCOMPARE(m_told.at(0).icon, QMessageBox::Information);
        QCOMPARE(m_told.at(0).text,
                 QString("Your Korvane device does not currently support this Trapola "
                         "version. Please check for software updates."));
        QCOMPARE(m_told.at(0).buttons.size(), 1);
        QCOMPARE(m_told.at(0).buttons.at(0).text, QString("Ok"));
        QCOMPARE(m_told.at(0).buttons.at(0).role, QMessageBox::AcceptRole);
        QCOMPARE(m_told.at(0).parent, &picker);
    }
}

void TestKvPickers::listPickerFilter()
{
    // The ZRT panel sets its own patterns before each run; they stay for the next run.
    kvloadktl picker;
    // The two cancelled runs show the custom pattern wrapped in the same label each time; the
    // third run shows that a file with that suffix is handed on without a format refusal.
    QCOMPARE(picker.fileFilter(), QString("*.ktl *.tl2"));
    picker.setFileFilter("*.tlx");
    m_answer.clear();
    picker.loadKTL();
    picker.loadKTL();
    QCOMPARE(m_asked.size(), 2);
    QCOMPARE(m_asked.at(0).filter, QString("Trapola files (*.tlx)"));
    QCOMPARE(m_asked.at(1).filter, QString("Trapola files (*.tlx)"));

    QSignalSpy request(&picker, &kvloadktl::requestForKTLUpdate);
    m_answer = "/keys/list.tlx";
    picker.loadKTL();
    QCOMPARE(request.size(), 1);
}

void TestKvPickers::soundsPickerList_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("tl2Supported");
    QTest::addColumn<bool>("handedOn");
    QTest::newRow("ktl") << "/data/europe.ktl" << false << true;
    // The mixed-case suffix shows that the sounds picker also compares suffixes regardless of
    // case.
    QTest::newRow("Tl2 refused") << "/data/europe.Tl2" << false << false;
    QTest::newRow("tl2 supported") << "/data/europe.tl2" << true << true;
    QTest::newRow("cancelled") << "" << true << false;
}

void TestKvPickers::soundsPickerList()
{
    QFETCH(QString, path);
    QFETCH(bool, tl2Supported);
    QFETCH(bool, handedOn);

    kvloadsoundsktl picker;
    picker.setTl2Supported(tl2Supported);
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    QSignalSpy lists(&picker, &kvloadsoundsktl::requestForKTLUpdate);
    QSignalSpy sounds(&picker, &kvloadsoundsktl::requestForSoundsUpdate);
    m_answer = path;
    QTest::mouseClick(button(&picker, "pushButton"), Qt::LeftButton);

    QCOMPARE(m_asked.size(), 1);
    QCOMPARE(m_asked.at(0).filter, QString("Trapola files (*.ktl *.tl2)"));
    QCOMPARE(lists.size(), handedOn ? 1 : 0);
    // Picking a list must never raise the sounds signal.
    QCOMPARE(sounds.size(), 0);
    QCOMPARE(picker.isVisible(), !handedOn);
    // A refusal is a non-empty path that was not handed on; its text differs from the list
    // picker's.
    const bool refused = !handedOn && !path.isEmpty();
    QCOMPARE(m_told.size(), refused ? 1 : 0);
    if (refused)
        QCOMPARE(m_told.at(0).text,
                 QString("Your Korvane QRI does not currently support this Trapola version. "
                         "Please check for Korvane Operating System software updates first."));
}

void TestKvPickers::soundsPickerSounds()
{
    kvloadsoundsktl picker;
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    QSignalSpy sounds(&picker, &kvloadsoundsktl::requestForSoundsUpdate);

    m_answer.clear();
    // With an empty answer, the sounds button changes nothing: the picker stays open and no signal
    // fires.
    QTest::mouseClick(button(&picker, "pushButton_2"), Qt::LeftButton);
    QVERIFY(picker.isVisible());
    QCOMPARE(sounds.size(), 0);

    // No format check for sounds, whatever the name.
    m_answer = "/data/voice.tl2";
    QTest::mouseClick(button(&picker, "pushButton_2"), Qt::LeftButton);
    QCOMPARE(m_asked.size(), 2);
    QCOMPARE(m_asked.at(1).caption, QString("Select a QRI Sounds file"));
    QCOMPARE(m_asked.at(1).filter, QString("QRI Sounds files (*.qri_snd)"));
    QCOMPARE(m_asked.at(1).directory, documentsDir());
    QCOMPARE(sounds.size(), 1);
    QCOMPARE(sounds.at(0).at(0).toString(), QString("/data/voice.tl2"));
    QVERIFY(!picker.isVisible());
    QVERIFY(m_told.isEmpty());
}

void TestKvPickers::cancelCloses()
{
    kvloadktl list;
    kvloadsoundsktl sounds;
    // The cancel button closes each picker as Rejected without ever asking the file dialog.
    for (QDialog *picker : QList<QDialog *>{&list, &sounds}) {
        picker->show();
        QVERIFY(QTest::qWaitForWindowExposed(picker));
        QTest::mouseClick(button(picker, "pushButton_3"), Qt::LeftButton);
        QVERIFY(!picker->isVisible());
        QCOMPARE(picker->result(), int(QDialog::Rejected));
    }
    QVERIFY(m_asked.isEmpty());
}

void TestKvPickers::forms()
{
    kvloadktl list;
    QCOMPARE(list.windowTitle(), QString("Trapola update"));
    // Both pickers have fixed sizes; the sounds form is taller, 280 pixels against 210.
    QCOMPARE(list.size(), QSize(514, 210));
    QCOMPARE(list.minimumSize(), list.maximumSize());
    // The label has to contain the kvMakerWebAddress constant, so the address shown comes from one
    // place.
    QVERIFY(list.findChild<QLabel *>("label_5")->text().contains(kvMakerWebAddress));
    snapshot(&list, "kvloadktl");

    kvloadsoundsktl sounds;
    QCOMPARE(sounds.windowTitle(), QString("QRI Sounds and Trapola update"));
    QCOMPARE(sounds.size(), QSize(514, 280));
    QVERIFY(sounds.findChild<QLabel *>("label_5")->text().contains(kvMakerWebAddress));
    snapshot(&sounds, "kvloadsoundsktl");
}

KV_TEST_MAIN(TestKvPickers)
#include "tst_kvpickers.moc"
