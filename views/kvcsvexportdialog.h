#pragma once
// Asks which layout a CSV export uses: the full report (1) or the tax report (2). The choice
// stays 0 when the dialog is closed in any other way than by "Export".
#include <QDialog>

#include <memory>

namespace Ui {
class CsvExportDialog;
}

class kvCsvExportDialog : public QDialog
{
    Q_OBJECT
public:
    explicit kvCsvExportDialog(QWidget *parent = nullptr);
    ~kvCsvExportDialog() override;

    // 0 no export, 1 full report layout, 2 tax report layout.
    int layoutChoice() const { return m_layoutChoice; }

private slots:
    void exportClicked();

private:
    std::unique_ptr<Ui::CsvExportDialog> m_ui;
    int m_layoutChoice = 0;
};
