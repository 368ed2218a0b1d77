/*
 * Offers two picks from the documents folder: a QRI sound set or a Trapola list. Each pick emits
 * its own request signal with the chosen path and accepts the dialog. Both go through chooseFile.
 * Only the list pick is checked against format-2 support, through refuseUnsupportedTrapola shared
 * with the KTL picker. Cancel rejects.
 */
#include "devicepanels/kvloadsoundsktl.h"

#include "devicepanels/kvloadktl.h"
#include "library/kvhelpers.h"
#include "library/kvprompt.h"

#include "ui_soundsktldialog.h"

kvloadsoundsktl::kvloadsoundsktl(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::SoundsKTLDialog)
{
    ui->setupUi(this);
    ui->label_5->setText(ui->label_5->text().arg(QLatin1String(kvMakerWebAddress)));
    connect(ui->pushButton_3, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->pushButton_2, &QPushButton::clicked, this, &kvloadsoundsktl::loadSounds);
    connect(ui->pushButton, &QPushButton::clicked, this, &kvloadsoundsktl::loadKTL);
}

kvloadsoundsktl::~kvloadsoundsktl()
{
    delete ui;
}

QString kvloadsoundsktl::chooseFile(const QString &caption, const QString &filter)
{
    kvFileDialogRequest request;
    request.kind = kvFileDialogRequest::OpenFile;
    request.caption = caption;
    request.directory = documentsDir();
    request.filter = filter;
    request.parent = this;
    // Empty when the user cancels; both callers return on that without closing the dialog.
    return kvprompt::chooseFile(request);
}

void kvloadsoundsktl::loadSounds()
{
    const QString path =
        chooseFile(tr("Select a QRI Sounds file"), tr("QRI Sounds files (*.qri_snd)"));
    if (path.isEmpty())
        return;
    Q_EMIT requestForSoundsUpdate(path);
    accept();
}

void kvloadsoundsktl::loadKTL()
{
    // Unlike the KTL picker's settable filter, this one is fixed, so both list formats are always
    // offered. A ".tl2" pick is refused afterwards when m_tl2Supported is false.
    const QString path = chooseFile(tr("Select a Trapola file"), tr("Trapola files (*.ktl *.tl2)"));
    if (path.isEmpty())
        return;
    if (refuseUnsupportedTrapola(this, path, m_tl2Supported,
                                 tr("Your Korvane QRI does not currently support this Trapola "
                                    "version. Please check for Korvane Operating System software "
                                    "updates first.",
                                    "trapola version warning")))
        return;
    Q_EMIT requestForKTLUpdate(path);
    accept();
}
