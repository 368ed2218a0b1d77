/*
 * Wraps the licence form: Agree accepts and Don't agree rejects, so the caller reads the user's
 * answer from the dialog result.
 */
#include "devicepanels/kvlicensedialog.h"

kvLicenseDialog::kvLicenseDialog(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    connect(wAccept, &QPushButton::clicked, this, &QDialog::accept);
    connect(wReject, &QPushButton::clicked, this, &QDialog::reject);
}

void kvLicenseDialog::setLicenseText(const QString &html)
{
    wLicenseAgreement->setServerHtml(html);
}
