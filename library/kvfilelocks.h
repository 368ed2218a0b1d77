#pragma once
// Who else is at a library file, asked of the kernel's lock table.
#include <QString>

// Whether a process other than this one holds a lock on the file at path now that keeps this
// process from committing a write: in rollback-journal mode any of SQLite's locks (a reader of
// another program, a second window of this application, a writer); in WAL mode, where readers
// never block a writer, only another writer's lock or a connection that holds the file
// exclusively. Asked through descriptors this process already has open on the file and its
// shared-memory index (the open library's), never new ones: closing a descriptor drops every
// lock the process holds on that file, SQLite's included. False when this process has the file
// nowhere open.
bool otherProcessBlocksWrite(const QString &path);
