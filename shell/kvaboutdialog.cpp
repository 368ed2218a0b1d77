#include "shell/kvaboutdialog.h"

#include "shell/kvappinfo.h"
#include "ui_aboutdialog.h"

#include <QMouseEvent>

kvAboutDialog::kvAboutDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::AboutDialog)
{
    ui->setupUi(this);
    setStyleSheet(QStringLiteral("#AboutDialog { border:0;margin:0;padding:0;"
                                 "background-image:url(:/images/about_bg.png); }"));
    setWindowFlags(Qt::FramelessWindowHint);
    ui->wLabelAppname->setText(tr("Korvane Desktop Beta"));
    const kvVersionNumbers version = kvApplicationVersionNumbers();
    // The three numbers come from kvApplicationVersionNumbers, so a version text "2.2.2" shows as
    // "Version 2.2.2"; unlike kvVersionText, this string is not translated.
    ui->wLabelVersion->setText(QStringLiteral("Version %1.%2.%3")
                                   .arg(version.major)
                                   .arg(version.minor)
                                   .arg(version.build));
    ui->wLabelCopyright->setText(kvCopyrightText());
    ui->wLabelHomeUrl->setText(QString::fromLatin1(kvMakerWebAddress));
    // A release over a label closes the dialog as well: the labels pass mouse events on.
    for (QLabel *label : findChildren<QLabel *>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
}

kvAboutDialog::~kvAboutDialog()
{
    delete ui;
}

void kvAboutDialog::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void kvAboutDialog::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    close();
}
