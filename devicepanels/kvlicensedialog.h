#pragma once
// Shows a licence agreement that the user must accept before an update goes ahead. The answer
// is the dialog result: 1 for "Agree", 0 for "Don't agree" or closing the window.
#include "ui_kvlicensedialog.h"

#include <QDialog>

class kvLicenseDialog : public QDialog, public Ui::LicenseDialog
{
    Q_OBJECT
public:
    explicit kvLicenseDialog(QWidget *parent = nullptr);

    // HTML from the server, or our own text: shown through kvSafeServerHtml(). Plain text
    // shows as one paragraph.
    void setLicenseText(const QString &html);
};
