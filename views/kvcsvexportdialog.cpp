/*
 * Asks for the export layout. Export stores the checked option as 1 or 2 before closing, and
 * Cancel closes without changing the choice.
 */
#include "views/kvcsvexportdialog.h"

#include "ui_csvexportdialog.h"

kvCsvExportDialog::kvCsvExportDialog(QWidget *parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::CsvExportDialog>())
{
    m_ui->setupUi(this);
    connect(m_ui->wCancel, &QPushButton::clicked, this, &QWidget::close);
    connect(m_ui->wExport, &QPushButton::clicked, this, &kvCsvExportDialog::exportClicked);
}

kvCsvExportDialog::~kvCsvExportDialog() = default;

void kvCsvExportDialog::exportClicked()
{
    // With neither option checked, the choice keeps its earlier value.
    if (m_ui->wExportStandard->isChecked())
        m_layoutChoice = 1;
    else if (m_ui->wExportTax->isChecked())
        m_layoutChoice = 2;
    close();
}
