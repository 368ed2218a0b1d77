/*
 * Drives the real main window as a user would and reads back what it shows: the E2eWindow helpers
 * trigger its actions, type into its fields and click entries, then check or collect model cells.
 * E2ePrompts installs the three kvprompt hooks for its lifetime, so boxes, file dialogs and
 * dialogs run during those actions are answered from its queues and recorded. The free functions
 * build a window setup, start the window and make a simulated Trelle unit holding a fixed log.
 */
#include "support/e2ewindow.h"

#include "devicepanels/device_base.h"
#include "library/kvprompt.h"
#include "shell/kvcollectionwidget.h"
#include "shell/kvvehicledatadialog.h"
#include "support/fakevolumesource.h"
#include "support/logrecordbuilder.h"
#include "support/simbridgebackend.h"
#include "support/simulatedtrelleunit.h"
#include "support/windowsetup.h"
#include "views/focusawarelineedit.h"
#include "views/kvmileagelogview.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QStackedLayout>
#include <QTest>

#include <algorithm>

namespace kvtest {

void E2eWindow::click(QListWidgetItem *item)
{
    QListWidget *list = item->listWidget();
    // visualItemRect is in viewport coordinates, so the click goes to the viewport at the item's
    // centre.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

void E2eWindow::search(const QString &text)
{
    searchField->setText(text);
    QTest::keyClick(searchField, Qt::Key_Return);
}

Device_Base *E2eWindow::panel() const
{
    return currentDevicePanel;
}

QWidget *E2eWindow::page() const
{
    return pageStack()->currentWidget();
}

void E2eWindow::newLibrary(E2ePrompts &prompts, const QString &typedName, const QString &path)
{
    // Counted before triggering, so exactly one vehicle registration must run during this call.
    const int registrations = prompts.registrations;
    // Replaces any queued files: the file dialog the action opens answers with typedName.
    prompts.files = {typedName};
    newLibraryAction->trigger();
    QCOMPARE(prompts.registrations, registrations + 1);
    QVERIFY(libraryInfo.isOpen());
    QCOMPARE(libraryInfo.path(), path);
    QCOMPARE(page(), mileageLogView);
    QCOMPARE(tripRows().size(), 0);
}

kvCollectionWidgetItem *E2eWindow::folderEntry(const QString &name) const
{
    const QList<QListWidgetItem *> found = folderList->findItems(name, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : static_cast<kvCollectionWidgetItem *>(found.first());
}

kvCollectionWidgetItem *E2eWindow::newFolderWithTrips(const QList<QStringList> &trips)
{
    QList<QListWidgetItem *> before;
    for (int i = 0; i < folderList->count(); ++i)
        before << folderList->item(i);
    newFolderAction->trigger();
    kvCollectionWidgetItem *entry = nullptr;
    // The new folder is the item absent from the snapshot taken before the trigger; if several
    // appeared, the last one in list order is kept.
    for (int i = 0; i < folderList->count(); ++i) {
        if (!before.contains(folderList->item(i)))
            entry = static_cast<kvCollectionWidgetItem *>(folderList->item(i));
    }
    if (!entry || !entry->view())
        return nullptr;
    // The drag's data: the trips' ids (the first cell), each followed by ':'.
    QByteArray ids;
    for (const QStringList &trip : trips)
        ids += trip.value(0).toLatin1() + ':';
    QMimeData data;
    data.setData(QString::fromLatin1(kvMileagelogView::DragMimeType), ids);
    // The drop goes straight to dropRecords with the folder's collection id, as the end of a real
    // drag would; a refused drop gives null.
    return folderList->dropRecords(&data, entry->view()->collection().id()) ? entry : nullptr;
}

QList<QStringList> E2eWindow::tripRows(const QAbstractItemView *view) const
{
    QList<QStringList> rows;
    // A null view reads the main mileage log view's model.
    const QAbstractItemModel *model =
        (view ? view : static_cast<const QAbstractItemView *>(mileageLogView))->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column)
            cells << model->index(row, column).data().toString();
        rows << cells;
    }
    return rows;
}

QList<QStringList> E2eWindow::tripRowsByDate(const QAbstractItemView *view) const
{
    QList<QStringList> rows = tripRows(view);
    // Column 2 is the date as MM/dd/yyyy: within one year its text sorts by date.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const QStringList &a, const QStringList &b) { return a.at(2) < b.at(2); });
    return rows;
}

E2ePrompts::E2ePrompts()
{
    kvprompt::setAnswerer([this](const kvPromptRequest &request) {
        asked << request.text;
        return answers.isEmpty() ? 0 : answers.takeFirst();
    });
    kvprompt::setFileDialogAnswerer([this](const kvFileDialogRequest &request) {
        fileRequests << request;
        return files.isEmpty() ? QString() : files.takeFirst();
    });
    kvprompt::setDialogRunner([this](QDialog *dialog) {
        // The class name is recorded before the dialog is handled, for registrations as well.
        dialogs << QString::fromLatin1(dialog->metaObject()->className());
        auto *registration = qobject_cast<kvDeviceRegistration *>(dialog);
        if (!registration)
            return otherDialog ? otherDialog(dialog) : int(QDialog::Rejected);
        ++registrations;
        const QList<QPair<const char *, const char *>> fields = {
            {"lineEditOwner", "Anna de Vries"},
            {"lineEditCarBrand", "Volvo"},
            {"lineEditCarType", "V70"},
            {"lineEditCarLicense", "12-AB-34"}};
        // The line edits are found by object name inside the dialog and filled before Save is
        // clicked.
        for (const auto &[name, text] : fields)
            registration->findChild<QLineEdit *>(QLatin1String(name))->setText(QLatin1String(text));
        registration->findChild<QPushButton *>(QStringLiteral("pushButtonSave"))->click();
        // The result is what the dialog set when Save was clicked; the runner returns it in place
        // of running the dialog itself.
        return registration->result();
    });
}

E2ePrompts::~E2ePrompts()
{
    // Clearing the hooks keeps later prompts from calling lambdas that hold this destroyed object.
    kvprompt::setAnswerer({});
    kvprompt::setFileDialogAnswerer({});
    kvprompt::setDialogRunner({});
}

KorvaneDesktopSetup e2eWindowSetup(const QString &postalFolder)
{
    KorvaneDesktopSetup setup = simulatedWindowSetup();
    setup.deviceTickIntervalMs = TestTickMs;
    setup.postalFolder = postalFolder;
    return setup;
}

std::unique_ptr<E2eWindow> startE2eWindow(KorvaneDesktopSetup setup, FakeVolumeSource **volumes)
{
    *volumes = static_cast<FakeVolumeSource *>(setup.volumeSource);
    auto window = std::make_unique<E2eWindow>(setup);
    window->show();
    // The after-show start-up runs only once show() has been called.
    window->afterShowStartup();
    return window;
}

QByteArray trelleLog()
{
    const quint32 lat = 54000000 + 52 * 600000;
    const quint32 lon = 108000000 + 5 * 600000;
    QList<QByteArray> records;
    // Days 2 to 4 give odometers 1200, 1300 and 1400, all at the same position.
    for (int day = 2; day <= 4; ++day)
        records << dumpRecord({.type = TripSummaryType,
                               .startWord = timeWord(8, 0, 0),
                               .dateWord = dateWord(2026, 3, day),
                               .timeWord = timeWord(8, 40, 0),
                               .latitude = lat,
                               .longitude = lon,
                               .tripTypeCode = 1,
                               .odometer = quint32(1000 + day * 100)});
    // Its time, 08:10 on the 3rd, lies between the trips' start word 08:00 and their time word
    // 08:40.
    records << dumpRecord({.type = RadarType,
                           .dateWord = dateWord(2026, 3, 3),
                           .timeWord = timeWord(8, 10, 0),
                           .latitude = lat,
                           .longitude = lon,
                           .speed = 80,
                           .frequencyWord = 10525});
    return dumpPages(records);
}

std::shared_ptr<SimulatedTrelleUnit> trelleUnitWithLog(const QByteArray &log)
{
    auto unit = std::make_shared<SimulatedTrelleUnit>();
    // The loader is started before the unit table and the log block are set.
    unit->startLoader();
    unit->setUnitTable({SimulatedTrelleUnit::unitEntry(
        4, QByteArray("\x00\x04\x01\x02\x03\x00\x00", 7), "TU-ID")});
    unit->setListBlock(10, log);
    return unit;
}

} // namespace kvtest
