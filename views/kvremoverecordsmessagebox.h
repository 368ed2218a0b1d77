#pragma once
// The question asked before records are deleted: "Cancel" (0) or "Delete" (1).
#include "library/kvprompt.h"

#include <QMessageBox>

class kvRemoveRecordsMessageBox : public QMessageBox
{
    Q_OBJECT
public:
    explicit kvRemoveRecordsMessageBox(QWidget *parent = nullptr);

    // The same question as a prompt request, so it can go through kvprompt::ask.
    static kvPromptRequest request(QWidget *parent = nullptr);
    // Asks through kvprompt; true when "Delete" was chosen.
    static bool confirm(QWidget *parent = nullptr);
};
