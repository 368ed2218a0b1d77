/*
 * Lets the user pick a speed-trap list file from the documents folder. Unless it is a format-2
 * list the unit cannot take, the picker emits the file's path and closes with accept. Cancel
 * rejects the dialog, and picking nothing leaves it open. The LM panel's picker shares the refusal
 * check, calling refuseUnsupportedTrapola with its own message.
 */
#include "devicepanels/kvloadktl.h"

#include "library/kvhelpers.h"
#include "library/kvprompt.h"

#include "ui_ktldialog.h"

#include <QPointer>

bool isFormat2TrapolaFile(const QString &path)
{
    return path.endsWith(QLatin1String(".tl2"), Qt::CaseInsensitive);
}

bool refuseUnsupportedTrapola(QWidget *picker, const QString &path, bool tl2Supported,
                              const QString &message)
{
    if (tl2Supported || !isFormat2TrapolaFile(path))
        return false;
    kvPromptRequest box;
    box.icon = QMessageBox::Information;
    box.text = message;
    box.buttons = {{QCoreApplication::translate("kvloadktl", "Ok"), QMessageBox::AcceptRole}};
    box.defaultButton = 0;
    box.parent = picker;
    // If the picker is destroyed while the prompt is up, this guarded pointer reads null and no
    // focus is set.
    const QPointer<QWidget> stillThere(picker);
    kvprompt::ask(box);
    if (stillThere)
        stillThere->setFocus();
    return true;
}

kvloadktl::kvloadktl(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::KTLDialog)
{
    ui->setupUi(this);
    // Fills the %1 of the instructions label with the maker's web address.
    ui->label_5->setText(ui->label_5->text().arg(QLatin1String(kvMakerWebAddress)));
    connect(ui->pushButton_3, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->pushButton, &QPushButton::clicked, this, &kvloadktl::loadKTL);
}

kvloadktl::~kvloadktl()
{
    delete ui;
}

void kvloadktl::loadKTL()
{
    kvFileDialogRequest request;
    request.kind = kvFileDialogRequest::OpenFile;
    request.caption = tr("Select a Trapola file");
    request.directory = documentsDir();
    // m_fileFilter holds bare patterns, e.g. "*.ktl *.tl2", which the translated text wraps in
    // parentheses.
    request.filter = tr("Trapola files (%1)").arg(m_fileFilter);
    request.parent = this;
    const QString path = kvprompt::chooseFile(request);
    if (path.isEmpty())
        return;
    if (refuseUnsupportedTrapola(this, path, m_tl2Supported,
                                 tr("Your Korvane device does not currently support this Trapola "
                                    "version. Please check for software updates.",
                                    "trapola version warning")))
        return;
    Q_EMIT requestForKTLUpdate(path);
    // A cancelled choice or a refused list returns before this, leaving the dialog open for
    // another pick.
    accept();
}
