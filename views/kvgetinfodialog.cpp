#include "views/kvgetinfodialog.h"

#include "library/devicecoordinates.h"
#include "library/kvhelpers.h"
#include "library/kvplaintext.h"
#include "library/kvtablemodel.h"
#include "library/kvunits.h"
#include "ui_tripinfodialog.h"
#include "views/kvmileagelogproxymodel.h"

#include <QHeaderView>
#include <QLocale>
#include <QTableWidgetItem>

namespace {

// Trip columns (stored row order).
enum Column {
    Id = 0,
    Date = 2,
    Number = 3,
    Type = 4,
    StartTime = 5,
    EndTime = 6,
    Duration = 7,
    StartKm = 8,
    EndKm = 9,
    ZipFrom = 11,
    VisitAddress = 19,
    Pitstops = 20,
    Route = 21,
    Remarks = 22,
    StartGps = 23,
    StopGps = 24,
};

bool milesChosen()
{
    return kvUnits::miles();
}

// Fields of one stored list entry "(a,b,c)", counted from 1 by the callers; an entry too short
// for its brackets has none.
QStringList entryFields(const QString &entry)
{
    if (entry.size() < 2)
        return {};
    return entry.mid(1, entry.size() - 2).split(QLatin1Char(','), Qt::KeepEmptyParts);
}

// "latitude, longitude" of two decimal device coordinates; empty when either does not parse.
QString coordinatesText(const QString &latitude, const QString &longitude)
{
    bool latOk = false;
    bool lonOk = false;
    const uint lat = latitude.toUInt(&latOk, 10);
    const uint lon = longitude.toUInt(&lonOk, 10);
    if (!latOk || !lonOk)
        return QString();
    return QStringLiteral("%1, %2").arg(latitudeText(lat), longitudeText(lon));
}

QString hms(const QString &stored)
{
    return formatTimeText(stored, QStringLiteral("hhmmss"), QStringLiteral("hh:mm:ss"));
}

void setCell(QTableWidget *table, int row, int column, const QString &text)
{
    table->setItem(row, column, new QTableWidgetItem(text));
}

void setUpTable(QTableWidget *table, const QStringList &headers)
{
    table->setColumnCount(headers.size());
    table->setHorizontalHeaderLabels(headers);
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->hide();
    const QString name = table->objectName();
    table->setStyleSheet(
        QStringLiteral("#%1 { font-size:12px \"Lucide Grande\"; border:1px solid "
                       "#7f9db9;background-color:#f2f4f6; alternate-background-color: #e0e8ec;} "
                       "#%1::item { font-size:12px \"Lucide Grande\"} #%1::item:selected { "
                       "background-color:#33a0d7;}")
            .arg(name));
}

void clearTable(QTableWidget *table)
{
    table->clearContents();
    table->setRowCount(0);
}

void finishTable(QTableWidget *table)
{
    table->resizeColumnsToContents();
    table->horizontalHeader()->setStretchLastSection(true);
}

} // namespace

kvGetInfoDialog::kvGetInfoDialog(int row, kvMileagelogProxyModel *proxy, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TripInfoDialog>())
    , tripModel(proxy)
    , trips(qobject_cast<kvTableModel *>(proxy->sourceModel()))
{
    ui->setupUi(this);
    // The labels show the library's texts (places may come from a postal-code database).
    kvPlainTextLabels(this);
    currentIndex = tripModel->index(row, Id);
    trip = tripAt(row);

    const QString unit = milesChosen() ? tr("mi") : tr("km");
    ui->label_8->setText(tr("Start (%1):").arg(unit));
    ui->label_9->setText(tr("End (%1):").arg(unit));
    ui->label_17->setText(tr("Distance (%1):").arg(unit));

    connect(ui->wOk, &QPushButton::clicked, this, &kvGetInfoDialog::doClose);
    connect(ui->wPrevious, &QPushButton::clicked, this, &kvGetInfoDialog::gotoPrevious);
    connect(ui->wNext, &QPushButton::clicked, this, &kvGetInfoDialog::gotoNext);

    setUpTable(ui->wListOfRoutes,
               {tr("Time"), tr("Location"), tr("Street"), tr("Country"), tr("GPS location")});
    setUpTable(ui->wListOfPitstops, {tr("Time"), tr("Pitstop duration"), tr("Location"),
                                     tr("Street"), tr("Country"), tr("Nr"), tr("GPS location")});
    // Stored texts are shown and written back as typed, never read as markup.
    ui->wRemarks->setAcceptRichText(false);
    ui->wDestination->setAcceptRichText(false);

    // A trip not yet stored may take another id while the dialog is open (another program took
    // its id): the dialog goes on with the id it has.
    if (trips) {
        connect(trips, &kvTableModel::newRowKeyChanged, this,
                [this](const QVariant &from, const QVariant &to) {
                    if (trip.key == from) {
                        trip.key = to;
                        followView();
                    }
                });
    }
    // An import's reload or a re-sort may move the trip while the dialog is open.
    connect(proxy, &QAbstractItemModel::layoutChanged, this, &kvGetInfoDialog::followView);
    connect(proxy, &QAbstractItemModel::modelReset, this, &kvGetInfoDialog::followView);
    connect(proxy, &QAbstractItemModel::rowsInserted, this, &kvGetInfoDialog::followView);
    connect(proxy, &QAbstractItemModel::rowsRemoved, this, &kvGetInfoDialog::followView);

    enableButtons();
    showRecord();
}

kvGetInfoDialog::~kvGetInfoDialog() = default;

bool kvGetInfoDialog::viewShowsTrips() const
{
    return trips && tripModel && tripModel->sourceModel() == trips;
}

kvRowIdentity kvGetInfoDialog::tripAt(int row) const
{
    if (!viewShowsTrips() || !tripModel->hasIndex(row, Id))
        return {};
    return trips->identity(tripModel->mapToSource(tripModel->index(row, Id)).row());
}

QModelIndex kvGetInfoDialog::sourceIndexOfTrip(int column) const
{
    if (!trips || !trip.key.isValid())
        return QModelIndex();
    if (viewShowsTrips() && currentIndex.isValid() && currentIndex.model() == tripModel) {
        const QModelIndex hint = tripModel->mapToSource(currentIndex);
        if (trips->holds(hint.row(), trip))
            return hint.siblingAtColumn(column);
    }
    // Found again by id, and only as the trip shown: a reload may show another program's trip
    // under its id.
    const int row = trips->rowsOf({trip}).constFirst();
    return row >= 0 ? trips->index(row, column) : QModelIndex();
}

int kvGetInfoDialog::currentRow() const
{
    if (!viewShowsTrips())
        return -1;
    if (!currentIndex.isValid() || currentIndex.model() != tripModel ||
        !trips->holds(tripModel->mapToSource(currentIndex).row(), trip))
        currentIndex = tripModel->mapFromSource(sourceIndexOfTrip(Id));
    return currentIndex.isValid() ? currentIndex.row() : -1;
}

QString kvGetInfoDialog::displayText(int column) const
{
    const int row = currentRow();
    return row < 0 ? QString() : tripModel->index(row, column).data(Qt::DisplayRole).toString();
}

QVariant kvGetInfoDialog::storedValue(int column) const
{
    const QModelIndex index = sourceIndexOfTrip(column);
    return index.isValid() ? index.data(Qt::DisplayRole) : QVariant();
}

void kvGetInfoDialog::doClose()
{
    writeBack();
    close();
}

void kvGetInfoDialog::gotoPrevious()
{
    moveTo(-1);
}

void kvGetInfoDialog::gotoNext()
{
    moveTo(1);
}

void kvGetInfoDialog::moveTo(int step)
{
    // The neighbour as the view orders the trips when the button is pressed: the write-back
    // may move the trip shown to another place.
    const int row = currentRow();
    const kvRowIdentity target = row < 0 ? kvRowIdentity() : tripAt(row + step);
    writeBack();
    if (!target.key.isValid())
        return;
    trip = target;
    currentIndex = QPersistentModelIndex();
    const int shown = currentRow();
    if (shown < 0)
        return;
    enableButtons();
    showRecord();
    emit itemChanged(shown);
}

void kvGetInfoDialog::enableButtons()
{
    const int row = currentRow();
    ui->wPrevious->setEnabled(row >= 0 && tripModel->hasIndex(row - 1, 0));
    ui->wNext->setEnabled(row >= 0 && tripModel->hasIndex(row + 1, 0));
}

void kvGetInfoDialog::followView()
{
    // The page keeps what the user typed; only the position and the buttons follow.
    const int row = currentRow();
    if (row >= 0)
        ui->wRecordIndicator->setText(
            tr("Record %1 of %2").arg(row + 1).arg(tripModel->rowCount()));
    enableButtons();
}

void kvGetInfoDialog::writeBack()
{
    store(Remarks, ui->wRemarks->toPlainText(), shownRemarks);
    store(VisitAddress, ui->wDestination->toPlainText(), shownDestination);
}

void kvGetInfoDialog::store(int column, const QString &text, QString &shown)
{
    if (text == shown || !trips)
        return;
    // Found again for each text: the first store may re-sort or re-filter the view.
    const int row = currentRow();
    if (row >= 0) {
        tripModel->setData(tripModel->index(row, column), text, Qt::EditRole);
    } else if (const QModelIndex source = sourceIndexOfTrip(column); source.isValid()) {
        // The view hides the trip now (its search matched the text just stored): the text
        // goes to the trip itself.
        if (source.data(Qt::EditRole).toString() != text)
            trips->setData(source, text, Qt::EditRole);
    } else {
        // The trip is no longer in the library (another program removed it): the user hears
        // that the text could not be kept.
        emit editsDropped();
    }
    shown = text;
}

void kvGetInfoDialog::showRecord()
{
    const int row = currentRow();
    ui->wRecordIndicator->setText(tr("Record %1 of %2").arg(row + 1).arg(tripModel->rowCount()));
    const bool miles = milesChosen();

    QLabel *const places[] = {ui->wLabelZipFrom,     ui->wLabelStreetFrom, ui->wLabelLocationFrom,
                              ui->wLabelCountryFrom, ui->wLabelZipto,      ui->wLabelStreetTo,
                              ui->wLabelLocationTo,  ui->wLabelCountryTo};
    for (int i = 0; i < 8; ++i)
        places[i]->setText(displayText(ZipFrom + i));

    const QString date = displayText(Date);
    auto positionText = [&](int column) {
        const QString stored = storedValue(column).toString();
        if (date.isEmpty() || stored.isEmpty())
            return tr("No GPS");
        // "longitude:latitude"; anything less is no position.
        const QStringList parts = stored.split(QLatin1Char(':'));
        const QString text =
            parts.size() >= 2 ? coordinatesText(parts.at(1), parts.at(0)) : QString();
        return text.isEmpty() ? tr("No GPS") : text;
    };
    ui->wLabelStartGps->setText(positionText(StartGps));
    ui->wLabelStopGps->setText(positionText(StopGps));

    ui->wLabelDate->setText(date);
    ui->wLabelTripNr->setText(storedValue(Number).toString());
    switch (storedValue(Type).toInt()) {
    case 1:
        ui->wLabelTripType->setText(tr("Private"));
        break;
    case 2:
        ui->wLabelTripType->setText(tr("Business"));
        break;
    case 3:
        ui->wLabelTripType->setText(tr("Commute"));
        break;
    default:
        ui->wLabelTripType->setText(QString());
    }
    ui->wLabelStartTime->setText(formatTimeText(storedValue(StartTime).toString(),
                                                QStringLiteral("hhmmss"), localTimeFormat()));
    ui->wLabelEndTime->setText(formatTimeText(storedValue(EndTime).toString(),
                                              QStringLiteral("hhmmss"), localTimeFormat()));
    ui->wLabelDuration->setText(hms(storedValue(Duration).toString()));

    const QLocale locale;
    const double startKm = storedValue(StartKm).toDouble();
    const double endKm = storedValue(EndKm).toDouble();
    ui->wLabelStartKm->setText(formatNumber(kvUnits::toDisplay(startKm, miles), 1, locale));
    ui->wLabelEndKm->setText(formatNumber(kvUnits::toDisplay(endKm, miles), 1, locale));
    ui->wLabelDistance->setText(
        formatNumber(kvUnits::toDisplay(endKm - startKm, miles), 1, locale));

    shownRemarks = displayText(Remarks);
    shownDestination = displayText(VisitAddress);
    ui->wRemarks->setPlainText(shownRemarks);
    ui->wDestination->setPlainText(shownDestination);

    fillRoutes(storedValue(Route).toString());
    fillPitstops(storedValue(Pitstops).toString());
}

void kvGetInfoDialog::fillRoutes(const QString &stored)
{
    QTableWidget *table = ui->wListOfRoutes;
    clearTable(table);
    int filled = 0;
    if (!stored.isEmpty()) {
        const QStringList entries = stored.split(QLatin1Char(':'), Qt::KeepEmptyParts);
        table->setRowCount(entries.size());
        for (const QString &entry : entries) {
            // Fields counted from 1: time, city, street, latitude, longitude, country.
            const QStringList f = entryFields(entry);
            if (f.size() < 2)
                continue;
            setCell(table, filled, 0, hms(f.at(0)));
            setCell(table, filled, 1, f.at(1));
            if (f.size() >= 3)
                setCell(table, filled, 2, f.at(2));
            if (f.size() >= 6)
                setCell(table, filled, 3, f.at(5));
            if (f.size() >= 5)
                setCell(table, filled, 4, coordinatesText(f.at(3), f.at(4)));
            ++filled;
        }
    }
    table->setRowCount(filled);
    finishTable(table);
}

void kvGetInfoDialog::fillPitstops(const QString &stored)
{
    QTableWidget *table = ui->wListOfPitstops;
    clearTable(table);
    if (!stored.isEmpty()) {
        const QStringList entries = stored.split(QLatin1Char(':'), Qt::KeepEmptyParts);
        table->setRowCount(entries.size());
        for (int row = 0; row < entries.size(); ++row) {
            // Fields counted from 1: number, time, duration, city, street, latitude,
            // longitude, country. A stop without time has no position either.
            const QStringList f = entryFields(entries.at(row));
            if (f.size() < 3)
                continue;
            const bool hasTime = !f.at(1).isEmpty();
            setCell(table, row, 0, hasTime ? hms(f.at(1)) : QString());
            setCell(table, row, 1, hms(f.at(2)));
            setCell(table, row, 5, f.at(0));
            if (f.size() >= 4)
                setCell(table, row, 2, f.at(3));
            if (f.size() >= 5)
                setCell(table, row, 3, f.at(4));
            if (f.size() >= 6) {
                const QString position =
                    hasTime && f.size() >= 7 ? coordinatesText(f.at(5), f.at(6)) : QString();
                setCell(table, row, 6, position.isEmpty() ? tr("No GPS") : position);
            }
            if (f.size() >= 8)
                setCell(table, row, 4, f.at(7));
        }
    }
    finishTable(table);
}
