#pragma once
// The "Vehicle information" dialog of a new library: name of driver, make, model and licence
// plate, all four required. It stores nothing itself; the caller reads the getters after an
// accepted run.
#include <QDialog>
#include <QString>
#include <QVariant>

namespace Ui {
class DeviceRegistration;
}
class QLineEdit;

class kvDeviceRegistration : public QDialog
{
    Q_OBJECT
public:
    explicit kvDeviceRegistration(QWidget *parent = nullptr);
    ~kvDeviceRegistration() override;

    // The texts of the last successful save, exactly as typed; empty before.
    QString ownerName() const { return m_ownerName; }
    QString ownerCarBrand() const { return m_ownerCarBrand; }
    QString ownerCarType() const { return m_ownerCarType; }
    QString ownerLicense() const { return m_ownerLicense; }

    // Invalid until a successful save, then true.
    QVariant registered;

Q_SIGNALS:
    void registrationChanged(const QVariant &registered, const QString &ownerName,
                             const QString &carBrand, const QString &carType,
                             const QString &license);

public Q_SLOTS:
    void saveRegistrationData();
    void resetEdit();

private:
    QList<QLineEdit *> edits() const;

    Ui::DeviceRegistration *ui;
    QString m_ownerName;
    QString m_ownerCarBrand;
    QString m_ownerCarType;
    QString m_ownerLicense;
};
