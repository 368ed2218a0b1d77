/*
 * Runs the vehicle dialog's checks. Save marks every blank field red and stays open; otherwise it
 * stores the four texts, sets registered to true, emits registrationChanged and accepts. Typing in
 * any field turns each filled one white again.
 */
#include "shell/kvvehicledatadialog.h"

#include "ui_deviceregistration.h"

namespace {

QString editStyle(const QLineEdit *edit, const char *background)
{
    // The rule is scoped to the field's object name, so it styles only that field; for
    // lineEditOwner and red it ends "border:1px solid gray; background-color: red;}".
    return QString("#%1 { font: 12pt \"Lucida Grande\"; border:1px solid gray;%2}")
        .arg(edit->objectName(), QLatin1String(background));
}

bool isMissing(const QLineEdit *edit)
{
    // Whitespace alone counts as missing.
    return edit->text().trimmed().isEmpty();
}

} // namespace

kvDeviceRegistration::kvDeviceRegistration(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::DeviceRegistration)
{
    if (objectName().isEmpty())
        setObjectName("DeviceRegistration");
    ui->setupUi(this);
    connect(ui->pushButtonSave, &QPushButton::clicked, this,
            &kvDeviceRegistration::saveRegistrationData);
    connect(ui->pushButton_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    for (QLineEdit *edit : edits()) {
        connect(edit, &QLineEdit::textChanged, this, &kvDeviceRegistration::resetEdit);
        edit->setContextMenuPolicy(Qt::NoContextMenu);
    }
}

kvDeviceRegistration::~kvDeviceRegistration()
{
    delete ui;
}

// In the order the fields are checked: driver, make, model, licence plate.
QList<QLineEdit *> kvDeviceRegistration::edits() const
{
    return {ui->lineEditOwner, ui->lineEditCarBrand, ui->lineEditCarType, ui->lineEditCarLicense};
}

void kvDeviceRegistration::saveRegistrationData()
{
    bool missing = false;
    // Every field is checked before returning, so all missing ones turn red at once.
    for (QLineEdit *edit : edits()) {
        if (isMissing(edit)) {
            edit->setStyleSheet(editStyle(edit, " background-color: red;"));
            missing = true;
        }
    }
    if (missing)
        return;
    registered = true;
    // Stored untrimmed, as typed.
    m_ownerName = ui->lineEditOwner->text();
    m_ownerCarBrand = ui->lineEditCarBrand->text();
    m_ownerCarType = ui->lineEditCarType->text();
    m_ownerLicense = ui->lineEditCarLicense->text();
    Q_EMIT registrationChanged(registered, m_ownerName, m_ownerCarBrand, m_ownerCarType,
                               m_ownerLicense);
    accept();
}

void kvDeviceRegistration::resetEdit()
{
    for (QLineEdit *edit : edits()) {
        // Fields that are still blank keep their red background.
        if (!isMissing(edit))
            edit->setStyleSheet(editStyle(edit, "background-color: #FFF;"));
    }
}
