#pragma once
// Storage of folders ("collections", membership in "collections_records") and smart folders
// ("smartcollections" with their rules in "smartfilters") in an open library. Free functions
// on the given connection; failed statements are not reported but leave the default result.
// Where a writing operation takes an error, it tells there why it failed (another program's lock
// included, also one that kept the commit waiting).
#include "library/kvcollectioninfo.h"
#include "library/kvsmartfilter.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariant>

// Folders. addCollection returns the new folder's id, 0 when the insert failed.
int addCollection(const QString &name, QSqlDatabase db, QSqlError *error = nullptr);
// The writing operations return false when a statement failed, so callers can tell the user.
bool renameCollection(int collectionId, const QString &name, QSqlDatabase db,
                      QSqlError *error = nullptr);
// Removes the folder and its membership rows together: when either fails, neither is removed.
bool removeCollection(int collectionId, QSqlDatabase db, QSqlError *error = nullptr);
bool clearCollection(int collectionId, QSqlDatabase db, QSqlError *error = nullptr);
kvCollectionInfo loadCollection(const QVariant &collectionId, QSqlDatabase db);
QList<kvCollectionInfo> loadCollections(QSqlDatabase db);

// Folder membership. Adding a trip that is already in the folder changes nothing.
bool addRecordToCollection(int collectionId, int recordId, QSqlDatabase db);
bool removeRecordFromCollection(int collectionId, int recordId, QSqlDatabase db);
// Takes the trips out of one folder, in a few statements.
bool removeRecordsFromCollection(int collectionId, const QVariantList &recordIds, QSqlDatabase db);
// Removes the trip from every folder.
bool removeRecordFromCollections(int recordId, QSqlDatabase db);
// Removes the trips from every folder, all in a few statements (the memberships have no index
// on the trip); the trip views call it when they delete trips.
bool removeRecordsFromCollections(const QVariantList &recordIds, QSqlDatabase db);
// The trips of a folder; with error, why the read failed (invalid when it did not).
QList<int> recordIdsOfCollection(int collectionId, QSqlDatabase db, QSqlError *error = nullptr);

// Smart folders. Each writing operation stores the folder and its rules as one transaction:
// on a failure nothing of it is written. addSmartCollection returns the new id, 0 on failure;
// the others return false on a failure.
int addSmartCollection(const kvCollectionInfo &info, QSqlDatabase db, QSqlError *error = nullptr);
bool updateSmartCollection(const kvCollectionInfo &info, QSqlDatabase db,
                           QSqlError *error = nullptr);
bool removeSmartCollection(int smartCollectionId, QSqlDatabase db, QSqlError *error = nullptr);
kvCollectionInfo loadSmartCollection(const QVariant &smartCollectionId, QSqlDatabase db);
QList<kvCollectionInfo> loadSmartCollections(QSqlDatabase db);

// Smart-folder rules; the writing ones return whether every statement succeeded.
bool saveSmartFilters(int smartCollectionId, const QList<kvSmartFilter> &rules, QSqlDatabase db,
                      QSqlError *error = nullptr);
bool insertSmartFilter(int smartCollectionId, int index, const kvSmartFilter &rule, QSqlDatabase db,
                       QSqlError *error = nullptr);
bool deleteSmartFilters(int smartCollectionId, QSqlDatabase db, QSqlError *error = nullptr);
QList<kvSmartFilter> loadSmartFilters(int smartCollectionId, QSqlDatabase db);
