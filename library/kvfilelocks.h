#pragma once
// Who else is at a library file, asked of the kernel's lock table.
#include <QString>

// Whether a process other than this one holds one of SQLite's locks on the file at path now: a
// reader of another program, a second window of this application, or a writer. Asked through a
// descriptor this process already has open on the file (the open library's), never a new one:
// closing a descriptor drops every lock the process holds on that file, SQLite's included.
// False when this process has the file nowhere open.
bool otherProcessLocksFile(const QString &path);
