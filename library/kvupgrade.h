#pragma once
// Brings a library written by an earlier release (schema versions 1 to 7) to the current
// schema. Each step runs in its own transaction and writes its version only with its changes,
// so a failure leaves the file at the last completed version.
#include <QSqlDatabase>

// False when a step failed (that step is rolled back). A library at the current version or
// above is left unchanged.
bool upgradeDatabase(QSqlDatabase db);
