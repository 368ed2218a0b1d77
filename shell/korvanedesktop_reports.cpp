// "Print..." and "Export...": which rows of the shown view go to the report jobs, and when the
// two menu entries are enabled.
#include "shell/korvanedesktop.h"

#include "library/kvtablemodel.h"
#include "reports/kvprintrecords.h"
#include "shell/kvcollectionwidget.h"
#include "shell/kvreportactions.h"
#include "views/kvalertbookproxymodel.h"
#include "views/kvalertbookview.h"
#include "views/kvmileagelogproxymodel.h"
#include "views/kvmileagelogview.h"

#include <QAction>
#include <QStackedLayout>

void KorvaneDesktop::printAction()
{
    if (!libraryInfo.isOpen())
        return;
    if (alertBookView && viewStack->currentWidget() == alertBookView) {
        m_reports->print(alertBookView->proxyModel()->allRows(), kvPrintRecords::AlertBook);
        return;
    }
    // A folder view prints its own rows; any other page prints the whole mileage log.
    kvMileagelogView *view = currentTripView();
    if (!view)
        view = mileageLogView;
    if (!view)
        return;
    const QList<RecordRow> rows = view->proxyModel()->allRows();
    // Rows that could not be read again are not printed as the folder's.
    if (view->rowsUnread()) {
        view->tellRowsRefused();
        return;
    }
    m_reports->print(rows, kvPrintRecords::MileageLog);
}

void KorvaneDesktop::exportToCsv()
{
    // Only trip views export; the layout is not asked for when there is nothing to export.
    kvMileagelogView *view = libraryInfo.isOpen() ? currentTripView() : nullptr;
    if (!view)
        return;
    const QList<RecordRow> rows = view->proxyModel()->allRows();
    if (view->rowsUnread()) {
        view->tellRowsRefused();
        return;
    }
    m_reports->exportCsv(rows, libraryInfo.libraryName());
}

void KorvaneDesktop::updatePrintMenu(QListWidgetItem *item)
{
    kvReportMenuInput input;
    input.libraryOpen = libraryInfo.isOpen();
    input.tripModelExists = mileageLogModel != nullptr;
    input.printBusy = m_reports->isPrintBusy();
    input.exportBusy = m_reports->isExportBusy();
    if (!item) {
        input.entry = kvReportEntry::None;
    } else if (item == alertBookEntry) {
        input.entry = kvReportEntry::AlertBook;
        input.rowCount = alertBookModel ? alertBookModel->rowCount() : 0;
    } else if (item == mileageLogEntry) {
        input.entry = kvReportEntry::MileageLog;
        input.rowCount = mileageLogView ? mileageLogView->proxyModel()->rowCount() : 0;
    } else if (item->listWidget() == folderList) {
        input.entry = kvReportEntry::Folder;
        const kvMileagelogView *view = currentTripView();
        input.folderViewShown = view && view != mileageLogView;
        input.rowCount = input.folderViewShown ? view->proxyModel()->rowCount() : 0;
    } else {
        input.entry = kvReportEntry::Other;
    }
    const kvReportMenuState state = kvReportMenuEnabling(input);
    printMenuAction->setEnabled(state.print);
    exportAction->setEnabled(state.exportCsv);
}

void KorvaneDesktop::updatePrintMenu()
{
    updatePrintMenu(nullptr);
}
