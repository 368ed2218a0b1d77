#pragma once
// One trip of a trip view on a page: date, number, type, times, odometer readings, start and end
// place, route points and pit stops, and the notes and destination, which the user may edit.
// Previous and Next move through the rows of the view in its order; the edited texts are written
// back through the view's proxy before the dialog leaves a trip by Close, Previous or Next.
#include <QDialog>
#include <QModelIndex>

#include <memory>

namespace Ui {
class TripInfoDialog;
}

class kvMileagelogProxyModel;

class kvGetInfoDialog : public QDialog
{
    Q_OBJECT
public:
    kvGetInfoDialog(int row, kvMileagelogProxyModel *proxy, QWidget *parent = nullptr);
    ~kvGetInfoDialog() override;

    // The proxy row shown.
    int currentRow() const { return currentIndex.row(); }

signals:
    // The proxy row now shown, after each move.
    void itemChanged(int row);

public slots:
    void doClose();
    void gotoPrevious();
    void gotoNext();

private:
    void moveTo(int row);
    void enableButtons();
    void writeBack();
    void showRecord();
    void fillRoutes(const QString &stored);
    void fillPitstops(const QString &stored);
    QString displayText(int column) const;
    QVariant storedValue(int column) const;

    std::unique_ptr<Ui::TripInfoDialog> ui;
    QModelIndex currentIndex;
    kvMileagelogProxyModel *tripModel;
};
