// Trips from elsewhere than a device and the trip information dialog: a log file imported from
// disk, and "Get Info" of a trip view.
#include "shell/korvanedesktop.h"

#include "devicelink/keyfiles.h"
#include "library/kvhelpers.h"
#include "library/kvimportrecords.h"
#include "library/kvprompt.h"
#include "library/kvtablemodel.h"
#include "library/logrecord.h"
#include "shell/kvlibrarygate.h"
#include "views/kvgetinfodialog.h"
#include "views/kvmileagelogproxymodel.h"
#include "views/kvmileagelogview.h"

void KorvaneDesktop::importMileageLogFile()
{
    // The import writes into the open library; without one nothing could land.
    if (!libraryInfo.isOpen()) {
        tellUser(tr("Open or create a database before importing a mileage log file."));
        return;
    }
    kvFileDialogRequest request;
    request.kind = kvFileDialogRequest::OpenFile;
    request.caption = QStringLiteral("Import mileagelog file");
    request.directory = documentsDir();
    request.filter = QStringLiteral("binary files (*.bin)");
    request.parent = this;
    const QString path = kvprompt::chooseFile(request);
    if (path.isEmpty())
        return;
    // Only a regular file no larger than any unit's log: a FIFO never holds the window and a
    // link to a device never fills the memory. Like a file that cannot be read, it ends the
    // import unannounced.
    QByteArray data;
    if (keyfiles::readFile(path, kvMaxLogFileSize, &data) != keyfiles::ReadResult::Ok)
        return;
    // A file of the USB key starts with "MIL"; anything else is a raw memory dump.
    const QList<LogRecord> records =
        data.startsWith("MIL") ? parseMileageLogFile(data) : parseLogDump(data, false);
    // An insert still being written ends before the import reads the highest numbers.
    kvTableModel::waitForWrites();
    m_importer->setRecords(records);
    m_fileImportRunning = m_importer->startImport();
    if (!m_fileImportRunning) {
        // Not left waiting for a later start.
        m_importer->setRecords({});
        tellUser(tr("The mileage log file could not be imported now. Please wait until the "
                    "running import has finished and try again."));
    }
}

void KorvaneDesktop::openTripInfo(int proxyRow)
{
    auto *view = qobject_cast<kvMileagelogView *>(sender());
    if (!view)
        view = currentTripView();
    if (!view || !view->proxyModel()->hasIndex(proxyRow, 0))
        return;
    // The page keeps the trips the dialog moves through, also when it is hidden and the trips
    // are loaded again meanwhile.
    const kvMileagelogView::RowsInUse rowsInUse(view);
    kvGetInfoDialog dialog(proxyRow, view->proxyModel(), this);
    // The view's selection follows the trip shown.
    connect(&dialog, &kvGetInfoDialog::itemChanged, view, &kvMileagelogView::changeSelectedRow);
    connect(&dialog, &kvGetInfoDialog::editsDropped, this, &KorvaneDesktop::noteDroppedEdits);
    m_gate->runDialog(&dialog);
}
