#pragma once
// The update dialogs as a user drives them against a local update site: the paths the dialogs
// fetch, the texts they tell, and one run of a dialog up to the failure of one of its fetches.
#include "devicelink/componentrecord.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class kvFirmwareUpdateDialog;

namespace kvtest::updateflows {

inline const QString CataloguePath = QStringLiteral("/updates/eu/versions");
inline const QString NotesPath = QStringLiteral("/updates/eu/notes/wen.html");
inline const QString LicencePath = QStringLiteral("/updates/eu/licenses/wen.html");
inline const QString PackagePath = QStringLiteral("/updates/eu/packages/wen.zip");
inline const QString DesktopCataloguePath = QStringLiteral("/updates/versions");
inline const QString DesktopNotesPath = QStringLiteral("/updates/desktop/notes.html");
inline const QString DesktopPackagePath = QStringLiteral("/updates/desktop/setup.zip");
inline constexpr char ConnectionText[] = "not possible to connect with the server";
inline constexpr char DownloadFailedText[] = "The update could not be downloaded.";
inline constexpr char LicenceFailedText[] =
    "The license agreement of this update could not be downloaded.";
inline const QString NotesFailedText =
    QStringLiteral("The release notes of this update could not be downloaded.");
// Offers the package without a licence to agree to: Load fetches it at once.
inline const QByteArray CatalogueWithoutLicence =
    "[wen]\nlatest-version=3.0.0\ntitle=WEN module 3.0.0\n"
    "release_notes=%1/notes/wen.html\n"
    "path=%1/packages/wen.zip\n";

// The WEN module 2.0.0 of a QRI; the catalogue offers it 3.0.0.
QList<ComponentRecord> updateComponents();

// Each place that fetches from the update server ("device catalogue", "device release notes",
// "licence", "device package", "desktop catalogue", "desktop release notes", "desktop
// package"), with the path it fetches.
const QHash<QString, QString> &updatePlacePaths();

// A device update dialog that has started its check; Load goes on to the package.
std::unique_ptr<kvFirmwareUpdateDialog> startDeviceUpdateDialog();

// Runs the dialog that fetches at `place` up to that fetch's failure and checks what the user
// is told. Gives up early once over() holds, or after `timeout` ms.
void expectUpdateFailureTold(const QString &place, const std::function<bool()> &over,
                             int timeout = 15000);

} // namespace kvtest::updateflows
