#pragma once
// The window over fake volumes for the stories of a USB key plugged in while the user works on a
// library: keys of their own identities plugged in, pulled out and swapped for another, libraries
// bound to a device, and what the files and the known-devices registry hold afterwards (read on
// the test's own connection).
#include "devicepanels/device_base.h"
#include "library/kvdatabase.h"
#include "library/kvdeviceentry.h"
#include "library/kvprompt.h"
#include "library/kvrulecodes.h"
#include "shell/korvanedesktop.h"
#include "shell/kvcollectionwidget.h"
#include "support/fakevolumesource.h"
#include "support/importhold.h"
#include "support/librarybuilder.h"
#include "support/modaldriver.h"
#include "support/windowsetup.h"
#include "support/zrtkeyfiles.h"
#include "views/kvalertbookview.h"
#include "views/kvmileagelogview.h"

#include <QByteArray>
#include <QListWidget>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTest>

#include <memory>
#include <utility>

namespace kvtest {

// The identity of the keys the stories plug in first (that of zrtKeySystemFile()), and of
// another key.
inline const QString KeyId = QStringLiteral("1.2.3.4.5.6.7.8");
inline const QString SecondKeyId = QStringLiteral("2.2.2.2.2.2.2.2");
// The identity a library bound to neither key is bound to.
inline const QString OtherId = QStringLiteral("7.7.7.7.7.7.7.7");

class DeskWindow : public KorvaneDesktop
{
public:
    explicit DeskWindow(KorvaneDesktopSetup setup)
        : KorvaneDesktop(nullptr, std::move(setup))
    {}
    using KorvaneDesktop::alertBookEntry;
    using KorvaneDesktop::alertBookView;
    using KorvaneDesktop::closeLibraryAction;
    using KorvaneDesktop::exportAction;
    using KorvaneDesktop::folderList;
    using KorvaneDesktop::folderViews;
    using KorvaneDesktop::footerText;
    using KorvaneDesktop::libraryInfo;
    using KorvaneDesktop::mileageLogEntry;
    using KorvaneDesktop::mileageLogModel;
    using KorvaneDesktop::mileageLogView;
    using KorvaneDesktop::openLibraryAction;
    using KorvaneDesktop::printMenuAction;
    using KorvaneDesktop::quitAction;
    using KorvaneDesktop::searchField;

    QString openLibrary() const { return libraryInfo.isOpen() ? libraryInfo.path() : QString(); }
    Device_Base *panel() const { return currentDevicePanel; }

    // The trip page, or the alert page clicked in the side list, and its first row clicked
    // through the window; the page's view, null when it did not show.
    kvDataView *firstRowClicked(bool alerts)
    {
        kvDataView *view = mileageLogView;
        if (alerts) {
            QListWidget *list = alertBookEntry->listWidget();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(alertBookEntry).center());
            view = alertBookView;
        }
        if (!QTest::qWaitFor([view] { return view->isVisible(); }, 20000))
            return nullptr;
        const QPoint at =
            view->viewport()->mapTo(this, view->visualRect(view->model()->index(0, 2)).center());
        QTest::mouseClick(windowHandle(), Qt::LeftButton, {}, at);
        return view;
    }
};

// The window, shown, over fake volumes, with no key plugged in.
struct Desk
{
    FakeVolumeSource *volumes = nullptr;
    std::unique_ptr<DeskWindow> window;
    QString drive;

    Desk()
    {
        KorvaneDesktopSetup setup = simulatedWindowSetup();
        volumes = static_cast<FakeVolumeSource *>(setup.volumeSource);
        window = std::make_unique<DeskWindow>(setup);
        window->show();
    }
    // The key of that identity (KeyId by default), with a log of a trip and an alert, plugged in
    // at a drive of its own.
    bool plugKey(const QString &identity = KeyId)
    {
        QByteArray bytes;
        for (const QString &part : identity.split(QLatin1Char('.')))
            bytes.append(char(part.toInt()));
        drive = identity == KeyId ? QStringLiteral("e") : QStringLiteral("f");
        const QString root = volumes->drive(drive);
        if (!writeZrtSystemFile(root, zrtKeySystemFile(bytes)) ||
            !writeFileAt(root, ZrtKeyLog, zrtTripAndAlertLog()))
            return false;
        volumes->mount(drive);
        return true;
    }
    void unplugKey()
    {
        if (!drive.isEmpty())
            volumes->unmount(std::exchange(drive, QString()));
    }
    // The key plugged in now pulled out and the key of that identity plugged in.
    bool swapKey(const QString &identity)
    {
        unplugKey();
        return plugKey(identity);
    }
};

// The window's import of the log file at log started from the menu (the file dialog answered with
// it), and held by hold; false when it was not held in time.
inline bool startHeldImport(KorvaneDesktop &window, ImportHold &hold, QueuedFiles &files,
                            const QString &log, int timeoutMs)
{
    files.queued.prepend(log);
    const int asked = files.asked;
    window.importMileageLogFile();
    return files.asked == asked + 1 && hold.waitUntilHeld(timeoutMs);
}

// Each story starts as a returning user in English, and leaves no answerer or setting behind.
inline void startKeyStory()
{
    settingsOfReturningUser();
    QSettings().setValue(QStringLiteral("defaultLocale"), QStringLiteral("en_US"));
}

inline void endKeyStory()
{
    kvprompt::setAnswerer({});
    kvprompt::setFileDialogAnswerer({});
    QSettings().clear();
}

inline QString storedOn(const QString &path, const QString &select)
{
    return rowsOnFile(path, select).value(0);
}

inline QString ownerName(const QString &path)
{
    return storedOn(path, QStringLiteral("SELECT value FROM settings WHERE name='%1'")
                              .arg(QLatin1String(kvdb::KeyOwnerName)));
}

// "<library> <driver>" of the registry's entry for the device; empty when it has none.
inline QString registeredDriver(const QString &identifier)
{
    for (const kvDeviceEntry &entry : readDevices()) {
        if (entry.identifier.toString() == identifier)
            return entry.database.toString() + QLatin1Char(' ') + entry.driver.toString();
    }
    return QString();
}

// A library of three trips ("trip 1" to "trip 3", unless content says otherwise) at path, bound to
// the device deviceId, with that driver and its smart folder 1 of that name (its rule: notes
// contain "trip"). Empty when it could not be built.
inline QString buildBoundLibrary(const QString &path, const QString &deviceId,
                                 const QString &driver, const QString &smartFolder,
                                 LibraryContent content = {3, 0})
{
    const QString setting = QStringLiteral("INSERT OR REPLACE INTO settings VALUES ('%1', '%2')");
    const QStringList statements = {
        setting.arg(QLatin1String(kvdb::KeyMatchedId), deviceId),
        setting.arg(QLatin1String(kvdb::KeyOwnerName), driver),
        QStringLiteral("UPDATE records SET remarks = 'trip ' || id"),
        QStringLiteral("UPDATE smartcollections SET name = '%1' WHERE id = 1").arg(smartFolder),
        QStringLiteral("DELETE FROM smartfilters WHERE id = 1"),
        QStringLiteral("INSERT INTO smartfilters VALUES (1, 'remarks', %1, %2, 'trip', 0)")
            .arg(kvRule::Contains)
            .arg(kvRule::Text),
    };
    return buildLibrary(path, kvdb::SchemaVersion, content) && execOnFile(path, statements)
               ? path
               : QString();
}

} // namespace kvtest
