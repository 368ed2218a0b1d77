#pragma once
// Brings a library written by an earlier release (schema versions 1 to 7) to the current
// schema. All steps run in one transaction (or within the caller's), so a failure leaves the
// file as it was.
#include <QSqlDatabase>
#include <QSqlError>

// False when a step failed (every step is rolled back) or the version is below 1. A library at
// the current version or above is left unchanged. error (when given) gets the error of the
// first statement that failed: another program holding the file shows there.
bool upgradeDatabase(QSqlDatabase db, QSqlError *error = nullptr);
