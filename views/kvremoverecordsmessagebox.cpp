/*
 * Builds the delete-confirmation question in two forms: a ready QMessageBox with Cancel and Delete
 * buttons, or a kvPromptRequest that confirm hands to kvprompt::ask. In that request, answer 1
 * means Delete.
 */
#include "views/kvremoverecordsmessagebox.h"

#include <QCoreApplication>

kvRemoveRecordsMessageBox::kvRemoveRecordsMessageBox(QWidget *parent)
    : QMessageBox(parent)
{
    setWindowModality(Qt::ApplicationModal);
    setIcon(QMessageBox::Warning);
    setWindowTitle(QCoreApplication::applicationName());
    setText(tr("Are you sure you want to permanently delete the selected record(s)?"));
    addButton(tr("Cancel"), QMessageBox::RejectRole);
    addButton(tr("Delete"), QMessageBox::AcceptRole);
}

kvPromptRequest kvRemoveRecordsMessageBox::request(QWidget *parent)
{
    kvPromptRequest r;
    r.icon = QMessageBox::Warning;
    r.text = tr("Are you sure you want to permanently delete the selected record(s)?");
    r.buttons = {{tr("Cancel"), QMessageBox::RejectRole}, {tr("Delete"), QMessageBox::AcceptRole}};
    // Index 0 is Cancel, so Escape declines the deletion.
    r.escapeButton = 0;
    r.parent = parent;
    return r;
}

bool kvRemoveRecordsMessageBox::confirm(QWidget *parent)
{
    return kvprompt::ask(request(parent)) == 1;
}
