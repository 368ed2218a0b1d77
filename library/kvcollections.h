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
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

// Folders. addCollection returns the new folder's id, 0 when the insert failed.
int addCollection(const QString &name, QSqlDatabase db, QSqlError *error = nullptr);
// The writing operations return false when a statement failed, so callers can tell the user.
bool renameCollection(int collectionId, const QString &name, QSqlDatabase db,
                      QSqlError *error = nullptr);
// Removes the folder and its membership rows together: when either fails, neither is removed.
bool removeCollection(int collectionId, QSqlDatabase db, QSqlError *error = nullptr);
bool clearCollection(int collectionId, QSqlDatabase db, QSqlError *error = nullptr);
kvCollectionInfo loadCollection(const QVariant &collectionId, QSqlDatabase db);
// With error, why the read failed (invalid when it did not): a list read half way is no list.
QList<kvCollectionInfo> loadCollections(QSqlDatabase db, QSqlError *error = nullptr);

// Folder membership. Adding a trip that is already in the folder, or to a folder the file does
// not hold, changes nothing.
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
// the others return false on a failure. updateSmartCollection writes nothing (false) when the
// file no longer holds the folder: its rules would name none.
int addSmartCollection(const kvCollectionInfo &info, QSqlDatabase db, QSqlError *error = nullptr);
bool updateSmartCollection(const kvCollectionInfo &info, QSqlDatabase db,
                           QSqlError *error = nullptr);
bool removeSmartCollection(int smartCollectionId, QSqlDatabase db, QSqlError *error = nullptr);
kvCollectionInfo loadSmartCollection(const QVariant &smartCollectionId, QSqlDatabase db);
QList<kvCollectionInfo> loadSmartCollections(QSqlDatabase db, QSqlError *error = nullptr);

// Smart-folder rules; the writing ones return whether every statement succeeded.
bool saveSmartFilters(int smartCollectionId, const QList<kvSmartFilter> &rules, QSqlDatabase db,
                      QSqlError *error = nullptr);
bool insertSmartFilter(int smartCollectionId, int index, const kvSmartFilter &rule, QSqlDatabase db,
                       QSqlError *error = nullptr);
bool deleteSmartFilters(int smartCollectionId, QSqlDatabase db, QSqlError *error = nullptr);
QList<kvSmartFilter> loadSmartFilters(int smartCollectionId, QSqlDatabase db,
                                      QSqlError *error = nullptr);

// ---- writes checked against the file as it is now ----------------------------------------------
// Another window of this program (or another program) may have deleted a folder, or given a name
// to one of its own, since the list was read. These writes read what they rely on in their own
// transaction, under the file's write lock, and act on what they find there.

// What such a write found.
enum class kvFolderWrite {
    Stored,
    Gone,      // the file holds no folder of that id and kind: nothing written
    NameTaken, // another folder or smart folder bears the name: nothing written
    Failed,    // a statement failed; error tells why (another program's lock included)
};

// The parts of a folder a write changes; a plain folder has its name only.
struct kvFolderParts
{
    bool name = false;
    bool matchType = false;
    bool rules = false;
};

// Whether the file holds the folder (kind 1) or smart folder (kind 2); nothing when that could
// not be read.
std::optional<bool> folderInFile(int id, int kind, QSqlDatabase db, QSqlError *error = nullptr);
// The names of every folder and smart folder in the file, but the one of that id and kind;
// nothing when they could not be read.
std::optional<QStringList> folderNamesInFile(QSqlDatabase db, QSqlError *error = nullptr,
                                             int exceptId = 0, int exceptKind = 0);
// Adds a plain folder named by nameFor from the names the file's folders and smart folders bear,
// read under the write lock: two windows adding one at once get two names. The new id, 0 on a
// failure; *name the name it got.
int addCollectionNamed(const std::function<QString(const QStringList &taken)> &nameFor,
                       QString *name, QSqlDatabase db, QSqlError *error = nullptr);
// Adds a smart folder whose name no folder or smart folder of the file bears; *id the new id.
kvFolderWrite addUniqueSmartCollection(const kvCollectionInfo &info, int *id, QSqlDatabase db,
                                       QSqlError *error = nullptr);
// Writes the given parts of the folder (its id and kind say which) and nothing else, when the
// file still holds it; a new name only when no other folder or smart folder bears it.
kvFolderWrite updateFolder(const kvCollectionInfo &info, kvFolderParts parts, QSqlDatabase db,
                           QSqlError *error = nullptr);
