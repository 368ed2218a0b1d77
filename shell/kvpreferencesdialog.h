#pragma once
// The Preferences dialog: language, distance unit, start-up and update switches, the vehicle
// data of the open library, the region answers (through the region wizard) and the known
// devices. OK writes the application settings together and the library's vehicle data in one
// transaction; the rest of the system learns of changes only through the signals.
#include "library/kvdeviceentry.h"
#include "views/kvconfirmedvalues.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSqlError>
#include <QStringList>

class QLineEdit;

namespace Ui {
class PreferencesDialog;
}

class kvPreferencesDialog : public QDialog
{
    Q_OBJECT
public:
    explicit kvPreferencesDialog(bool libraryOpen, QWidget *parent = nullptr);
    ~kvPreferencesDialog() override;

    Ui::PreferencesDialog *form() const { return ui; }
    // The vehicle data of the last OK that the library refused only because it was held; empty
    // when there is none (not confirmed, stored, or refused for another reason).
    kvConfirmedValues confirmedValues() const { return m_confirmed; }

Q_SIGNALS:
    void metricChanged();
    void devicePreferencesChanged();
    void registrationChanged(bool libraryOpen);
    void regionInfoUpdated();

public Q_SLOTS:
    void saveSettings();
    void openRegionWizard();
    void devicesCellClicked(int row, int column);

private:
    void refreshRegionLabels();
    void fillKnownDevices();
    bool writeApplicationSettings(bool *metricDiffers, bool *localeDiffers);
    // The vehicle values whose field differs from what the dialog read, by key.
    QHash<QString, QString> changedVehicleData() const;
    kvConfirmedValues confirmedValuesOf(const QHash<QString, QString> &changed) const;
    // The four vehicle keys with their line edits.
    QList<QPair<QString, QLineEdit *>> vehicleFields() const;

    Ui::PreferencesDialog *ui;
    const QStringList m_languageNames;
    const QStringList m_languageCodes;
    const QStringList m_unitNames;
    const bool m_libraryOpen;
    // The vehicle data was read from the library and is shown to be changed; only then is it
    // written back.
    bool m_vehicleDataShown = false;
    // The vehicle data as read then: OK writes only what differs from it.
    QHash<QString, QString> m_vehicleDataRead;
    QList<kvDeviceEntry> m_devices;
    kvConfirmedValues m_confirmed;
};
