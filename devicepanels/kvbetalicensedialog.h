#pragma once
// The notice about beta software that the user accepts before a beta update check.
#include "devicepanels/kvlicensedialog.h"

class kvBetaLicenseDialog : public kvLicenseDialog
{
    Q_OBJECT
public:
    explicit kvBetaLicenseDialog(QWidget *parent = nullptr);
};
