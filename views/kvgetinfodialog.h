#pragma once
// One trip of a trip view on a page: date, number, type, times, odometer readings, start and end
// place, route points and pit stops, and the notes and destination, which the user may edit.
// Previous and Next move through the rows of the view in its order; the edited texts are written
// back through the view's proxy before the dialog leaves a trip by Close, Previous or Next.
// The trip is held by its id and the values that make it that trip: the view may re-sort or
// reload while the dialog is open, and another program may give its id to another trip.
#include "library/kvtablemodel.h"

#include <QDialog>
#include <QPersistentModelIndex>
#include <QPointer>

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

    // The proxy row of the trip shown; -1 when the view no longer shows it.
    int currentRow() const;

signals:
    // The proxy row now shown, after each move.
    void itemChanged(int row);
    // A text typed for the trip could not be stored: the trip is no longer in the library.
    void editsDropped();

public slots:
    void doClose();
    void gotoPrevious();
    void gotoNext();

private:
    void moveTo(int step);
    void enableButtons();
    void followView();
    void writeBack();
    void store(int column, const QString &text, QString &shown);
    // The trip at a proxy row; an empty key when there is none.
    kvRowIdentity tripAt(int row) const;
    // Whether the view's proxy shows the trips the dialog was opened on.
    bool viewShowsTrips() const;
    QModelIndex sourceIndexOfTrip(int column) const;
    void showRecord();
    void fillRoutes(const QString &stored);
    void fillPitstops(const QString &stored);
    QString displayText(int column) const;
    QVariant storedValue(int column) const;

    std::unique_ptr<Ui::TripInfoDialog> ui;
    // Where the trip was last found in the view; checked against tripId before each use.
    mutable QPersistentModelIndex currentIndex;
    QPointer<kvMileagelogProxyModel> tripModel;
    // The trips the dialog was opened on: the view's proxy may let go of them meanwhile, the
    // trip shown is still found and stored there.
    QPointer<kvTableModel> trips;
    kvRowIdentity trip;
    // The notes and destination as shown: only a text the user changed is written back.
    QString shownRemarks;
    QString shownDestination;
};
