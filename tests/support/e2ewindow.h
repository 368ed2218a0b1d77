#pragma once
// What the whole-application stories share: the real main window over a simulated bridge and
// fake USB volumes with what a user reaches of it, boxes and dialogs answered as a user would,
// and a Trelle unit with a small log.
#include "library/kvprompt.h"
#include "shell/korvanedesktop.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QAbstractItemView;
class QDialog;
class QListWidgetItem;
class kvCollectionWidgetItem;
class SimulatedTrelleUnit;

namespace kvtest {

class FakeVolumeSource;
struct E2ePrompts;

class E2eWindow : public KorvaneDesktop
{
public:
    explicit E2eWindow(KorvaneDesktopSetup setup)
        : KorvaneDesktop(nullptr, std::move(setup))
    {}
    using KorvaneDesktop::alertBookEntry;
    using KorvaneDesktop::alertBookView;
    using KorvaneDesktop::exportAction;
    using KorvaneDesktop::folderList;
    using KorvaneDesktop::footerText;
    using KorvaneDesktop::libraryInfo;
    using KorvaneDesktop::mileageLogEntry;
    using KorvaneDesktop::mileageLogView;
    using KorvaneDesktop::newFolderAction;
    using KorvaneDesktop::newLibraryAction;
    using KorvaneDesktop::newSmartFolderAction;
    using KorvaneDesktop::preferencesAction;
    using KorvaneDesktop::printMenuAction;
    using KorvaneDesktop::searchField;

    // A mouse click on a side-list entry.
    void click(QListWidgetItem *item);
    // The search text entered and Return pressed.
    void search(const QString &text);

    Device_Base *panel() const;
    QWidget *page() const;
    // File > New library: the name typed in the file dialog, the vehicle data filled in. Fails
    // the test (the caller checks QTest::currentTestFailed()) unless the new library at path is
    // open and its empty trip page shown.
    void newLibrary(E2ePrompts &prompts, const QString &typedName, const QString &path);
    // The folder list's entry of that name; null when none.
    kvCollectionWidgetItem *folderEntry(const QString &name) const;
    // A new plain folder (File menu) with those trip rows dropped on it, as the end of a drag
    // from a trip page does; its entry, or null when it was not made or refused the drop.
    kvCollectionWidgetItem *newFolderWithTrips(const QList<QStringList> &trips);

    // Every cell of a trip page (the whole log by default) as the user reads it, row by row.
    QList<QStringList> tripRows(const QAbstractItemView *view = nullptr) const;
    // The same, sorted by date (the user may have sorted the view otherwise).
    QList<QStringList> tripRowsByDate(const QAbstractItemView *view = nullptr) const;
};

// Every box and file dialog is recorded and answered in order (0 and no file when none is
// left); the vehicle registration is filled in and saved as a user would. Any other dialog goes
// to otherDialog (rejected when there is none); the class name of every dialog run is kept.
struct E2ePrompts
{
    QStringList asked;
    QList<int> answers;
    QStringList files;
    QList<kvFileDialogRequest> fileRequests;
    int registrations = 0;
    QStringList dialogs;
    std::function<int(QDialog *)> otherDialog;

    E2ePrompts();
    ~E2ePrompts();
};

// The simulated outside world with the test's detection tick and that postal-code folder.
KorvaneDesktopSetup e2eWindowSetup(const QString &postalFolder);
// The window built on setup, shown and through its after-show start-up; *volumes is the fake
// volume source it took over.
std::unique_ptr<E2eWindow> startE2eWindow(KorvaneDesktopSetup setup, FakeVolumeSource **volumes);

// Three trips on 2, 3 and 4 March 2026 and a radar alert on the 3rd, as the Trelle keeps them
// in its log block.
QByteArray trelleLog();
// A Trelle unit in its boot loader with that log in block 10.
std::shared_ptr<SimulatedTrelleUnit> trelleUnitWithLog(const QByteArray &log);

} // namespace kvtest
