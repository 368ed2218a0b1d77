// The vehicle-data dialog: all four entries required, blanks-only counts as missing, the texts
// are kept exactly as typed, and the field styles follow the Save and typing.
#include "library/kvprompt.h"
#include "shell/kvvehicledatadialog.h"
#include "support/kvtestmain.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

namespace {

// Same order as the "texts" column of missingFields: driver, make, model, licence plate.
const char *const EditNames[] = {"lineEditOwner", "lineEditCarBrand", "lineEditCarType",
                                 "lineEditCarLicense"};

// Found by object name. A renamed field gives nullptr, and the first use then crashes the test
// rather than failing it.
QLineEdit *edit(QDialog *d, const char *name)
{
    return d->findChild<QLineEdit *>(name);
}

// Clicks Save the way a user would, so the dialog's own validation runs.
void save(QDialog *d)
{
    d->findChild<QPushButton *>("pushButtonSave")->click();
}

// A substring check, because the red style is only known to contain this declaration.
bool isRed(QLineEdit *e)
{
    return e->styleSheet().contains("background-color: red;");
}

bool isWhite(QLineEdit *e)
{
    // Exact match with the field's name filled in. For example, lineEditOwner must read
    // "#lineEditOwner { font: 12pt \"Lucida Grande\"; border:1px solid gray;background-color:
    // #FFF;}".
    return e->styleSheet() == QString("#%1 { font: 12pt \"Lucida Grande\"; border:1px solid gray;"
                                      "background-color: #FFF;}")
                                  .arg(e->objectName());
}

} // namespace

class TestKvVehicleDataDialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup();
    void missingFields_data();
    void missingFields();
    void typingResetsFilledFields();
    void correctedSaveAccepts();
    void cancelLeavesGettersEmpty();
    void runThroughDialogRunner();
    void form();
};

void TestKvVehicleDataDialog::cleanup()
{
    kvprompt::setDialogRunner({});
}

void TestKvVehicleDataDialog::missingFields_data()
{
    // Each row gives four texts in EditNames order, and which of the four fields must turn red
    // after Save.
    QTest::addColumn<QStringList>("texts"); // driver, make, model, licence plate
    QTest::addColumn<QList<bool>>("red");
    QTest::newRow("all empty") << QStringList{"", "", "", ""}
                               << QList<bool>{true, true, true, true};
    // Two spaces and a tab count as missing, just as empty fields do. The filled make and plate
    // stay unmarked.
    QTest::newRow("blanks only") << QStringList{"  ", "Volvo", "\t", "12-AB-34"}
                                 << QList<bool>{true, false, true, false};
    QTest::newRow("only plate missing")
        << QStringList{"Anna", "Volvo", "V70", ""} << QList<bool>{false, false, false, true};
}

// A Save with any field missing must leave the dialog open and unresolved. It keeps Rejected as
// its result, sets no registration, fills no getter and emits no registrationChanged.
void TestKvVehicleDataDialog::missingFields()
{
    QFETCH(QStringList, texts);
    QFETCH(QList<bool>, red);
    kvDeviceRegistration dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Typing first (it resets styles), then the Save.
    for (int i = 0; i < 4; ++i)
        edit(&dialog, EditNames[i])->setText(texts.at(i));
    // The spy starts after the typing, so only what Save triggers is counted.
    QSignalSpy changed(&dialog, &kvDeviceRegistration::registrationChanged);
    save(&dialog);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(isRed(edit(&dialog, EditNames[i])), red.at(i));
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // An invalid QVariant means "registered" was never assigned.
    QVERIFY(!dialog.registered.isValid());
    QCOMPARE(dialog.ownerName(), QString());
    QCOMPARE(changed.size(), 0);
}

// Typing into a field clears only that field's red mark, and a field filled before the failed Save
// is never marked.
void TestKvVehicleDataDialog::typingResetsFilledFields()
{
    kvDeviceRegistration dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QLineEdit *owner = edit(&dialog, "lineEditOwner");
    QLineEdit *brand = edit(&dialog, "lineEditCarBrand");
    QLineEdit *type = edit(&dialog, "lineEditCarType");
    QLineEdit *license = edit(&dialog, "lineEditCarLicense");
    // The license field starts with a 12px style. setText rewrites it to the white 12pt style that
    // isWhite expects.
    QVERIFY(license->styleSheet().contains("12px \"Lucida Grande\""));
    license->setText("12-AB-34"); // filled before the failed save: never red
    QVERIFY(isWhite(license));    // 12px became 12pt
    save(&dialog);
    QVERIFY(isRed(owner) && isRed(brand) && isRed(type));

    // A real key press types "V" into the make field and resets it to white. The owner and model
    // fields stay red.
    QTest::keyClick(brand, Qt::Key_V);
    QVERIFY(isWhite(brand));
    QVERIFY(isWhite(license));
    QVERIFY(isRed(owner));
    QVERIFY(isRed(type));
}

// The first Save fails with all fields empty; the second, with all four filled, accepts. The
// getters and the signal carry the texts exactly as typed, including the leading and trailing
// spaces.
void TestKvVehicleDataDialog::correctedSaveAccepts()
{
    kvDeviceRegistration dialog;
    // The spy covers both Saves, so a count of 1 also shows that the failed Save emitted nothing.
    QSignalSpy changed(&dialog, &kvDeviceRegistration::registrationChanged);
    save(&dialog);
    edit(&dialog, "lineEditOwner")->setText("  Anna de Vries");
    edit(&dialog, "lineEditCarBrand")->setText("Volvo ");
    edit(&dialog, "lineEditCarType")->setText("V70");
    edit(&dialog, "lineEditCarLicense")->setText("12-AB-34");
    save(&dialog);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.registered, QVariant(true));
    QCOMPARE(dialog.ownerName(), QString("  Anna de Vries"));
    QCOMPARE(dialog.ownerCarBrand(), QString("Volvo "));
    QCOMPARE(dialog.ownerCarType(), QString("V70"));
    QCOMPARE(dialog.ownerLicense(), QString("12-AB-34"));
    QCOMPARE(changed.size(), 1);
    // The signal's arguments are registered first, then owner, make, model and plate in that
    // order.
    QCOMPARE(changed.at(0),
             (QList<QVariant>{QVariant(true), "  Anna de Vries", "Volvo ", "V70", "12-AB-34"}));
}

// Texts typed before Cancel must not reach the getters, and "registered" stays unset.
void TestKvVehicleDataDialog::cancelLeavesGettersEmpty()
{
    kvDeviceRegistration dialog;
    for (const char *name : EditNames)
        edit(&dialog, name)->setText("x");
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // mouseClick needs the dialog shown, which is why it is exposed first.
    QTest::mouseClick(dialog.findChild<QPushButton *>("pushButton_Cancel"), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(!dialog.isVisible());
    QVERIFY(!dialog.registered.isValid());
    QCOMPARE(dialog.ownerName() + dialog.ownerCarBrand() + dialog.ownerCarType() +
                 dialog.ownerLicense(),
             QString());
}

// Whatever runner is installed decides how runDialog ends. Here that happens through Save, so the
// dialog's own result is Accepted.
void TestKvVehicleDataDialog::runThroughDialogRunner()
{
    kvprompt::setDialogRunner([](QDialog *d) {
        const QStringList texts{"Anna", "Volvo", "V70", "12-AB-34"};
        for (int i = 0; i < 4; ++i)
            edit(d, EditNames[i])->setText(texts.at(i));
        save(d);
        return d->result();
    });
    kvDeviceRegistration dialog;
    QCOMPARE(kvprompt::runDialog(&dialog), int(QDialog::Accepted));
    QCOMPARE(dialog.ownerName(), QString("Anna"));
    QCOMPARE(dialog.ownerLicense(), QString("12-AB-34"));
}

// Checks the fixed form: a size that cannot change (minimum equals maximum) and no context menu on
// any of the four fields.
void TestKvVehicleDataDialog::form()
{
    kvDeviceRegistration dialog;
    QCOMPARE(dialog.objectName(), QString("DeviceRegistration"));
    QCOMPARE(dialog.windowTitle(), QString("Vehicle information"));
    QCOMPARE(dialog.size(), QSize(430, 320));
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    QCOMPARE(dialog.palette().color(QPalette::Window), QColor(203, 212, 216));
    for (const char *name : EditNames)
        QCOMPARE(edit(&dialog, name)->contextMenuPolicy(), Qt::NoContextMenu);
    // Two snapshots are taken only when KV_SNAPSHOT_DIR is set. The second, after a Save on the
    // empty form, shows the missing fields marked.
    const QString dir = qEnvironmentVariable("KV_SNAPSHOT_DIR");
    if (!dir.isEmpty()) {
        dialog.grab().save(dir + "/kvvehicledatadialog.png");
        save(&dialog);
        dialog.grab().save(dir + "/kvvehicledatadialog_missing.png");
    }
}

KV_TEST_MAIN(TestKvVehicleDataDialog)
#include "tst_kvvehicledatadialog.moc"
