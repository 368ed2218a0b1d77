#include "shell/kvpreferencesdialog.h"

#include "library/kvdatabase.h"
#include "library/kvprompt.h"
#include "library/kvtablemodel.h"
#include "library/kvunits.h"
#include "shell/kvregionwizard.h"
#include "ui_preferencesdialog.h"
#include "views/kvmileagelogview.h"

#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace {

const char KeyLocale[] = "defaultLocale";
const char KeyMetric[] = "defaultMetric";
const char KeyWizardDone[] = "korvanedesktop_regionwizarddone";
const char KeyRunWizard[] = "korvanedesktop_runregionwizard";
const char KeyRegistered[] = "korvanedevice_registered";
const char KeyOwnerName[] = "korvanedevice_ownername";
const char KeyCarBrand[] = "korvanedevice_ownercarbrand";
const char KeyLicense[] = "korvanedevice_ownerlicense";
const char KeyCarType[] = "korvanedevice_ownercartype";
const char KeyTrelleVersion[] = "korvanetrelle_hwversion";
const char KeyQxVersion[] = "korvanedevice_qxversion";
const char KeyLmVersion[] = "korvanedevice_lmversion";

// The five switches with their defaults, in the order they are written.
struct Switch
{
    const char *key;
    bool fallback;
};
const Switch Switches[] = {
    {"korvanedesktop_opendefaultlib", false}, {"korvanedesktop_checkforupdates", false},
    {"korvanedevice_checkforupdates", true},  {"korvanetrelle_checkforupdates", true},
    {"device3_checkforupdates", true},
};

constexpr int RemoveColumn = 6;

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

// The four vehicle keys, in the order the registry is checked.
QStringList vehicleKeys()
{
    return {key(KeyOwnerName), key(KeyCarBrand), key(KeyLicense), key(KeyCarType)};
}

// The stored values of the keys (a key without a row reads as the empty text); false when the
// library could not be read, error (when given) telling why.
bool readLibrarySettings(const QStringList &keys, QHash<QString, QString> *values,
                         QSqlError *error = nullptr)
{
    QSqlQuery query(QSqlDatabase::database());
    query.setForwardOnly(true);
    QStringList marks(keys.size(), QStringLiteral("?"));
    bool read = query.prepare(QStringLiteral("SELECT name, value FROM settings WHERE name IN (%1)")
                                  .arg(marks.join(QLatin1Char(','))));
    for (const QString &name : keys)
        query.addBindValue(name);
    read = read && query.exec();
    while (read && query.next())
        values->insert(query.value(0).toString(), query.value(1).toString());
    // A read that stopped half way is no reading of the data.
    read = read && !query.lastError().isValid();
    if (!read && error)
        *error = query.lastError();
    query.finish();
    return read;
}

// Registered: any vehicle value is non-empty.
bool registeredBy(const QHash<QString, QString> &values)
{
    const QStringList keys = vehicleKeys();
    return std::any_of(keys.cbegin(), keys.cend(),
                       [&values](const QString &name) { return !values.value(name).isEmpty(); });
}

// The vehicle values changed, and the registered flag as the file's values then give it, in one
// transaction under the file's write lock: a value another window changed meanwhile, and the
// user did not, stays. stored gets the values as the file holds them then, and the device keys.
bool writeVehicleData(const QHash<QString, QString> &changed, QHash<QString, QString> *stored,
                      QSqlError *error)
{
    const QStringList keys = QStringList{key(KeyTrelleVersion), key(KeyQxVersion),
                                         key(KeyLmVersion), key(KeyRegistered)} +
                             vehicleKeys();
    // Nothing changed: read without waiting for the write lock, and written only when the flag
    // disagrees with the values (a file written elsewhere). That correction is no change of the
    // user's: when the file refuses it (another program reads it), the values as read stand and
    // a later OK corrects the flag.
    QHash<QString, QString> read;
    if (changed.isEmpty()) {
        if (!readLibrarySettings(keys, &read, error))
            return false;
        if (read.contains(key(KeyRegistered)) &&
            QVariant(read.value(key(KeyRegistered))).toBool() == registeredBy(read)) {
            *stored = read;
            return true;
        }
    }
    const auto refused = [&changed, &read, stored](QSqlError *why) {
        if (!changed.isEmpty())
            return false;
        *stored = read;
        if (why)
            *why = QSqlError();
        return true;
    };
    // An insert still being written ends first.
    kvTableModel::waitForWrites();
    QSqlDatabase db = QSqlDatabase::database();
    if (!beginWriteTransaction(db, error))
        return refused(error);
    bool ok = readLibrarySettings(keys, stored, error);
    for (auto it = changed.cbegin(); ok && it != changed.cend(); ++it) {
        stored->insert(it.key(), it.value());
        ok = setSetting(it.key(), it.value(), db, error);
    }
    if (ok)
        ok = setSetting(key(KeyRegistered), registeredBy(*stored), db, error);
    if (!ok || !commitTransaction(db, error)) {
        db.rollback();
        return refused(error);
    }
    return true;
}

// The known device of the library gets the vehicle data as the file holds it now.
void registerKnownDevice(const QHash<QString, QString> &stored)
{
    const QString trelle = stored.value(key(KeyTrelleVersion));
    const bool isTrelle = !trelle.isEmpty();
    const QString identifier = isTrelle
                                   ? trelle
                                   : QStringLiteral("%1:%2").arg(stored.value(key(KeyQxVersion)),
                                                                 stored.value(key(KeyLmVersion)));
    const QString database = databaseOfDevice(identifier).toString();
    if (!database.isEmpty()) {
        registerDevice(isTrelle ? 1 : 0, identifier, database, stored.value(key(KeyOwnerName)),
                       stored.value(key(KeyCarBrand)), stored.value(key(KeyCarType)),
                       stored.value(key(KeyLicense)));
    }
}

} // namespace

kvPreferencesDialog::kvPreferencesDialog(bool libraryOpen, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::PreferencesDialog)
    , m_languageNames{QStringLiteral(QT_TR_NOOP("English")),
                      QStringLiteral(QT_TR_NOOP("Nederlands")),
                      QStringLiteral(QT_TR_NOOP("Deutsch")), QStringLiteral(QT_TR_NOOP("Espanol"))}
    , m_languageCodes{QStringLiteral("en_US"), QStringLiteral("nl_NL"), QStringLiteral("de_DE"),
                      QStringLiteral("es_ES")}
    , m_unitNames{QStringLiteral(QT_TR_NOOP("Kilometers")), QStringLiteral(QT_TR_NOOP("Miles"))}
    , m_libraryOpen(libraryOpen)
{
    ui->setupUi(this);
    setStyleSheet(QStringLiteral("#PreferencesDialog { background-color:#cbd4d8; }"));
    ui->tabWidget->setStyleSheet(QStringLiteral(
        "#tabWidget::pane { background-color:#f2f4f6;padding:5px;border:1px solid #7f9db9; }"));
    ui->tabWidget->setCurrentIndex(0);

    // The stored values are the untranslated list entries; the items show their translation.
    const QSettings settings;
    const auto fillCombo = [this, &settings](QComboBox *combo, const QStringList &names,
                                             const QStringList &stored, const char *settingKey) {
        combo->clear();
        const bool has = settings.contains(key(settingKey));
        const QString value = settings.value(key(settingKey)).toString();
        for (int i = 0; i < names.size(); ++i) {
            combo->addItem(tr(names.at(i).toLatin1().constData()));
            if (has && value == stored.at(i))
                combo->setCurrentIndex(i);
        }
    };
    fillCombo(ui->comboLanguage, m_languageNames, m_languageCodes, KeyLocale);
    fillCombo(ui->comboMetric, m_unitNames, m_unitNames, KeyMetric);

    connect(ui->pushButton, &QPushButton::clicked, this, &kvPreferencesDialog::saveSettings);
    connect(ui->wCancel, &QPushButton::clicked, this, &QDialog::reject);

    const QList<QCheckBox *> boxes = {
        ui->checkBox_autoOpenLib, ui->checkBox_checkForDesktopUpdates, ui->checkBox_checkForUpdates,
        ui->checkBox_checkForUpdates_trelle, ui->checkBox_checkForUpdates_zrt};
    for (int i = 0; i < boxes.size(); ++i)
        boxes.at(i)->setChecked(
            settings.value(key(Switches[i].key), Switches[i].fallback).toBool());

    QHash<QString, QString> stored;
    // Unread (another program locks the library), the fields stay empty and disabled: OK then
    // leaves the stored data as it is instead of writing blanks over it.
    m_vehicleDataShown = m_libraryOpen && readLibrarySettings(vehicleKeys(), &stored);
    if (m_libraryOpen && !m_vehicleDataShown)
        tellIfLibraryBusy(parent);
    for (const auto &[settingKey, edit] : vehicleFields()) {
        if (m_vehicleDataShown) {
            m_vehicleDataRead.insert(settingKey, stored.value(settingKey));
            edit->setText(stored.value(settingKey));
            edit->setContextMenuPolicy(Qt::NoContextMenu);
        } else {
            edit->clear();
            edit->setEnabled(false);
        }
    }

    refreshRegionLabels();
    connect(ui->wButtonChange, &QPushButton::clicked, this, &kvPreferencesDialog::openRegionWizard);

    fillKnownDevices();
    connect(ui->wTabKnownDevices, &QTableWidget::cellClicked, this,
            &kvPreferencesDialog::devicesCellClicked);
}

kvPreferencesDialog::~kvPreferencesDialog()
{
    delete ui;
}

void kvPreferencesDialog::fillKnownDevices()
{
    m_devices = readDevices();
    QTableWidget *table = ui->wTabKnownDevices;
    table->setRowCount(int(m_devices.size()));
    table->verticalHeader()->hide();
    table->hideColumn(0);
    for (int row = 0; row < m_devices.size(); ++row) {
        const kvDeviceEntry &device = m_devices.at(row);
        const QVariant texts[] = {device.identifier, device.driver,     device.carbrand,
                                  device.cartype,    device.carlicense, device.database};
        for (int column = 0; column < 6; ++column)
            table->setItem(row, column, new QTableWidgetItem(texts[column].toString()));
        table->setItem(row, RemoveColumn,
                       new QTableWidgetItem(
                           QIcon(QStringLiteral(":/images/smartselection/remove.png")), QString()));
    }
    table->resizeColumnsToContents();
}

void kvPreferencesDialog::refreshRegionLabels()
{
    const QSettings settings;
    const auto allowed = [&settings](const QString &answerKey) {
        return settings.value(answerKey, false).toBool() ? QString() : tr("not ");
    };
    ui->label_radar->setText(tr("Radar Alerting is %1allowed.", "Radar Alerting is (not) allowed.")
                                 .arg(allowed(kvRegionWizard::KeyRadar)));
    ui->label_laser->setText(tr("Laser Alerting is %1allowed.", "Laser Alerting is (not) allowed.")
                                 .arg(allowed(kvRegionWizard::KeyLaser)));
    ui->label_ls->setText(tr("Laser Shielding is %1allowed.", "Laser Shielding is (not) allowed.")
                              .arg(allowed(kvRegionWizard::KeyJammer)));
}

// All application settings in one go: one QSettings, synced once, so either the user is told
// that they could not be stored or every value is on disk.
bool kvPreferencesDialog::writeApplicationSettings(bool *metricDiffers, bool *localeDiffers)
{
    QSettings settings;
    const QString oldLocale = settings.value(key(KeyLocale)).toString();
    const QString locale =
        m_languageCodes.value(ui->comboLanguage->currentIndex(), m_languageCodes.first());
    settings.setValue(key(KeyLocale), locale);
    *localeDiffers = oldLocale != locale;

    const QString unit = m_unitNames.value(ui->comboMetric->currentIndex(), m_unitNames.first());
    const QVariant oldUnit = settings.value(key(KeyMetric));
    *metricDiffers = !oldUnit.isValid() || oldUnit.toString() != unit;
    if (*metricDiffers)
        settings.setValue(key(KeyMetric), unit);

    const QList<QCheckBox *> boxes = {
        ui->checkBox_autoOpenLib, ui->checkBox_checkForDesktopUpdates, ui->checkBox_checkForUpdates,
        ui->checkBox_checkForUpdates_trelle, ui->checkBox_checkForUpdates_zrt};
    for (int i = 0; i < boxes.size(); ++i)
        settings.setValue(key(Switches[i].key), boxes.at(i)->isChecked());
    settings.sync();
    const bool written = settings.status() == QSettings::NoError;
    // An unwritten unit would still be read back in this session: the user is told nothing was
    // kept, so the unit in force stays the one on disk, and a later OK sees the change again.
    if (!written && *metricDiffers) {
        if (oldUnit.isValid())
            settings.setValue(key(KeyMetric), oldUnit);
        else
            settings.remove(key(KeyMetric));
    }
    // Views, editors and reports read the unit from this cache; it must follow at once.
    kvUnits::reload();
    return written;
}

QList<QPair<QString, QLineEdit *>> kvPreferencesDialog::vehicleFields() const
{
    return {{key(KeyOwnerName), ui->lineEditOwner},
            {key(KeyCarBrand), ui->lineEditCarBrand},
            {key(KeyLicense), ui->lineEditCarLicense},
            {key(KeyCarType), ui->lineEditCarType}};
}

QHash<QString, QString> kvPreferencesDialog::changedVehicleData() const
{
    QHash<QString, QString> changed;
    for (const auto &[settingKey, edit] : vehicleFields()) {
        if (edit->text() != m_vehicleDataRead.value(settingKey))
            changed.insert(settingKey, edit->text());
    }
    return changed;
}

kvConfirmedValues
kvPreferencesDialog::confirmedValuesOf(const QHash<QString, QString> &changed) const
{
    kvConfirmedValues values;
    values.store = [changed](QSqlError *error) {
        QHash<QString, QString> stored;
        if (!writeVehicleData(changed, &stored, error))
            return false;
        registerKnownDevice(stored);
        return true;
    };
    for (const auto &[settingKey, edit] : vehicleFields()) {
        if (!changed.contains(settingKey))
            continue;
        const auto *label = qobject_cast<const QLabel *>(ui->formLayout->labelForField(edit));
        values.lines << tr("Vehicle information: %1 \"%2\"")
                            .arg(label ? label->text() : settingKey, changed.value(settingKey));
    }
    return values;
}

void kvPreferencesDialog::saveSettings()
{
    m_confirmed = {};
    bool metricDiffers = false;
    bool localeDiffers = false;
    if (!writeApplicationSettings(&metricDiffers, &localeDiffers)) {
        kvprompt::tell(QMessageBox::Warning, QString(),
                       tr("The preferences could not be saved. Please check that your settings "
                          "folder is writable and try again."),
                       tr("Ok"), this);
        return;
    }
    if (metricDiffers)
        Q_EMIT metricChanged();
    if (localeDiffers) {
        // The language takes effect at the next start, when the translator is installed.
        kvprompt::tell(QMessageBox::Information, QString(),
                       QObject::tr("Korvane Desktop needs to be restarted in order\nfor the "
                                   "language setting to take effect."),
                       QObject::tr("Ok"));
    }
    Q_EMIT devicePreferencesChanged();

    if (m_vehicleDataShown) {
        const QHash<QString, QString> changed = changedVehicleData();
        // The dialog stays open with what the user typed, so nothing is lost, also while an
        // import or another program holds the library. What was confirmed then is kept for a
        // stop that ends the dialog meanwhile: the box that says so may be where it comes.
        if (!changed.isEmpty())
            m_confirmed = confirmedValuesOf(changed);
        if (kvMileagelogView::refuseWhileAnImportWrites(this))
            return;
        QHash<QString, QString> stored;
        if (QSqlError error; !writeVehicleData(changed, &stored, &error)) {
            if (!tellIfLibraryBusy(this, error)) {
                m_confirmed = {};
                kvprompt::tell(QMessageBox::Warning, QString(),
                               tr("The vehicle information could not be saved in the database."),
                               tr("Ok"), this);
            }
            return;
        }
        m_confirmed = {};
        registerKnownDevice(stored);
        Q_EMIT registrationChanged(true);
    }
    accept();
}

void kvPreferencesDialog::openRegionWizard()
{
    kvRegionWizard wizard;
    if (kvprompt::runDialog(&wizard) == QDialog::Accepted) {
        wizard.saveRegionAnswers();
        QSettings settings;
        settings.setValue(key(KeyWizardDone), true);
        settings.setValue(key(KeyRunWizard), false);
    }
    activateWindow();
    refreshRegionLabels();
    Q_EMIT regionInfoUpdated();
}

void kvPreferencesDialog::devicesCellClicked(int row, int column)
{
    if (column != RemoveColumn || row < 0 || row >= m_devices.size())
        return;
    kvPromptRequest request;
    request.icon = QMessageBox::Question;
    request.text = tr("Do you want to remove this device from the known Korvane devices?\n"
                      "Its database is not deleted.");
    request.buttons = {{tr("Cancel"), QMessageBox::RejectRole},
                       {tr("Remove"), QMessageBox::AcceptRole}};
    request.defaultButton = 0;
    request.parent = this;
    if (kvprompt::ask(request) != 1)
        return;
    ui->wTabKnownDevices->removeRow(row);
    removeDeviceByIdentifier(m_devices.at(row).identifier);
    m_devices = readDevices();
}
