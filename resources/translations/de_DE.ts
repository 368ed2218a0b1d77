<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>AboutDialog</name>
    <message>
        <source>About Korvane Desktop</source>
        <translation>Über Korvane Desktop</translation>
    </message>
    <message>
        <source>Korvane Desktop</source>
        <translation>Korvane Desktop</translation>
    </message>
</context>
<context>
    <name>CsvExportDialog</name>
    <message>
        <source>Export as CSV file</source>
        <translation>Als CSV-Datei exportieren</translation>
    </message>
    <message>
        <source>Please choose the file layout:</source>
        <translation>Bitte wählen Sie das Dateiformat:</translation>
    </message>
    <message>
        <source>Full report layout</source>
        <translation>Vollständiger Bericht</translation>
    </message>
    <message>
        <source>Tax report layout</source>
        <translation>Bericht für das Finanzamt</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Exportieren</translation>
    </message>
</context>
<context>
    <name>DeviceRegistration</name>
    <message>
        <source>Vehicle information</source>
        <translation>Fahrzeugdaten</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>In order for this database to correctly track your MileageLog and
AlertBook data it is required to enter the information below.</source>
        <translation>Damit diese Datenbank Ihre Fahrtenbuch- und Warnprotokolldaten
korrekt führen kann, müssen Sie die folgenden Angaben machen.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Make of vehicle:</source>
        <translation>Fahrzeugmarke:</translation>
    </message>
    <message>
        <source>Model of vehicle:</source>
        <translation>Fahrzeugmodell:</translation>
    </message>
    <message>
        <source>License plate:</source>
        <translation>Kennzeichen:</translation>
    </message>
    <message>
        <source>Name of driver:</source>
        <translation>Name des Fahrers:</translation>
    </message>
    <message>
        <source>This information is strictly for your own references and for use in reports
you choose to generate. Korvane Desktop will not communicate any of this
information over the internet to Korvane, nor to any other parties.</source>
        <translation>Diese Angaben dienen ausschließlich Ihren eigenen Unterlagen und den
Berichten, die Sie selbst erstellen. Korvane Desktop übermittelt diese
Angaben weder an Korvane noch an Dritte über das Internet.</translation>
    </message>
</context>
<context>
    <name>Device_Base</name>
    <message>
        <source>The Korvane device did not accept the request. Please wait a moment and try again.</source>
        <translation>Das Korvane-Gerät hat die Anfrage nicht angenommen. Bitte warten Sie einen Moment und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Update error</source>
        <translation>Updatefehler</translation>
    </message>
    <message>
        <source>The update can not be started.</source>
        <translation>Das Update kann nicht gestartet werden.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Update file error</source>
        <translation>Fehler in der Updatedatei</translation>
    </message>
    <message>
        <source>The update file can not be used.</source>
        <translation>Die Updatedatei kann nicht verwendet werden.</translation>
    </message>
    <message>
        <source>Korvane Desktop cannot check now whether this log data has been imported before.</source>
        <translation>Korvane Desktop kann jetzt nicht prüfen, ob diese Protokolldaten bereits importiert wurden.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Try again</source>
        <translation>Erneut versuchen</translation>
    </message>
</context>
<context>
    <name>Device_Lm</name>
    <message>
        <source>Lumet</source>
        <translation>Lumet</translation>
    </message>
    <message>
        <source>Make of vehicle</source>
        <translation>Fahrzeugmarke</translation>
    </message>
    <message>
        <source>Model of vehicle</source>
        <translation>Fahrzeugmodell</translation>
    </message>
    <message>
        <source>Licence plate</source>
        <translation>Kennzeichen</translation>
    </message>
    <message>
        <source>Name of driver</source>
        <translation>Name des Fahrers</translation>
    </message>
    <message>
        <source>Memory</source>
        <translation>Speicher</translation>
    </message>
    <message>
        <source>Import log to database</source>
        <translation>Protokoll importieren</translation>
    </message>
    <message>
        <source>Erase Lumet</source>
        <translation>Lumet löschen</translation>
    </message>
    <message>
        <source>Software versions</source>
        <translation>Softwareversionen</translation>
    </message>
    <message>
        <source>Korvane Operating System</source>
        <translation>Korvane-Betriebssystem</translation>
    </message>
    <message>
        <source>Lumet firmware</source>
        <translation>Lumet-Firmware</translation>
    </message>
    <message>
        <source>Harmonet firmware</source>
        <translation>Harmonet-Firmware</translation>
    </message>
    <message>
        <source>Lumora firmware</source>
        <translation>Lumora-Firmware</translation>
    </message>
    <message>
        <source>Check for QRI updates</source>
        <translation>Nach QRI-Updates suchen</translation>
    </message>
    <message>
        <source>Trapola and Sounds</source>
        <translation>Trapola und Sounds</translation>
    </message>
    <message>
        <source>Use the &apos;Load&apos; button to help install a new Trapola or Sounds file on your QRI</source>
        <comment>KTL and Sounds introtext</comment>
        <translation>Mit der Schaltfläche „Laden“ installieren Sie eine neue Trapola- oder Sounds-Datei auf Ihrem QRI</translation>
    </message>
    <message>
        <source>Korvane Trapola</source>
        <translation>Korvane Trapola</translation>
    </message>
    <message>
        <source>Load</source>
        <translation>Laden</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>Automatically check for QRI updates when Lumet is connected</source>
        <translation>Beim Anschließen des Lumet automatisch nach QRI-Updates suchen</translation>
    </message>
    <message>
        <source>N/A</source>
        <translation>k. A.</translation>
    </message>
    <message>
        <source>Empty</source>
        <comment>Flash content</comment>
        <translation>Leer</translation>
    </message>
    <message>
        <source>MileageLog data</source>
        <comment>Flash content</comment>
        <translation>Fahrtenbuchdaten</translation>
    </message>
    <message>
        <source>Trapola data</source>
        <comment>Flash content</comment>
        <translation>Trapola-Daten</translation>
    </message>
    <message>
        <source>Trapola data (demo)</source>
        <comment>Flash content</comment>
        <translation>Trapola-Daten (Demo)</translation>
    </message>
    <message>
        <source>QRI QX-01/QX-02 KOS update</source>
        <comment>Flash content</comment>
        <translation>QRI QX-01/QX-02 KOS-Update</translation>
    </message>
    <message>
        <source>QRI QX-01/QX-02 KOS update (demo)</source>
        <comment>Flash content</comment>
        <translation>QRI QX-01/QX-02 KOS-Update (Demo)</translation>
    </message>
    <message>
        <source>QRI QX-03 KOS update</source>
        <comment>Flash content</comment>
        <translation>QRI QX-03 KOS-Update</translation>
    </message>
    <message>
        <source>QRI QX-03 KOS update (demo)</source>
        <comment>Flash content</comment>
        <translation>QRI QX-03 KOS-Update (Demo)</translation>
    </message>
    <message>
        <source>TU firmware</source>
        <comment>Flash content</comment>
        <translation>TU-Firmware</translation>
    </message>
    <message>
        <source>WEN firmware</source>
        <comment>Flash content</comment>
        <translation>WEN-Firmware</translation>
    </message>
    <message>
        <source>QRI Sounds</source>
        <comment>Flash content</comment>
        <translation>QRI Sounds</translation>
    </message>
    <message>
        <source>QRI Sounds (demo)</source>
        <comment>Flash content</comment>
        <translation>QRI Sounds (Demo)</translation>
    </message>
    <message>
        <source>Unknown</source>
        <comment>Flash content</comment>
        <translation>Unbekannt</translation>
    </message>
    <message>
        <source>Importing log data</source>
        <translation>Protokolldaten werden importiert</translation>
    </message>
    <message>
        <source>Check for QRI software updates...</source>
        <translation>Nach QRI-Software-Updates suchen...</translation>
    </message>
    <message>
        <source>Load Sounds or Trapola...</source>
        <translation>Töne oder Trapola laden...</translation>
    </message>
    <message>
        <source>Check for beta updates...</source>
        <translation>Nach Beta-Updates suchen...</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Importieren</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>The log data stored on this Lumet has already been imported. Importing the log data again could create duplicate entries.

Do you want to proceed anyhow?</source>
        <translation>Die auf diesem Lumet gespeicherten Protokolldaten wurden bereits importiert. Ein erneuter Import kann doppelte Einträge erzeugen.

Möchten Sie trotzdem fortfahren?</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>Erase</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Make sure that important information, such as your Mileage Log data, has been imported to the Korvane Desktop before erasing data from your Lumet.</source>
        <translation>Stellen Sie sicher, dass wichtige Informationen wie Ihre Fahrtenbuchdaten in den Korvane Desktop importiert wurden, bevor Sie Daten auf Ihrem Lumet löschen.</translation>
    </message>
    <message>
        <source>Your Lumet already contains data. This will be erased by performing the update. Make sure that important information, such as your Mileage Log data, has been imported to the Korvane Desktop before you continue.</source>
        <translation>Ihr Lumet enthält bereits Daten. Diese werden beim Update gelöscht. Stellen Sie sicher, dass wichtige Informationen wie Ihre Fahrtenbuchdaten in den Korvane Desktop importiert wurden, bevor Sie fortfahren.</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Fortfahren</translation>
    </message>
    <message>
        <source>The connection with the Lumet was lost before the operation was completed. Please connect the Lumet again and retry.</source>
        <translation>Die Verbindung zum Lumet wurde vor Abschluss des Vorgangs unterbrochen. Bitte schließen Sie den Lumet erneut an und versuchen Sie es noch einmal.</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Reading data from Lumet</source>
        <translation>Daten werden vom Lumet gelesen</translation>
    </message>
    <message>
        <source>The log data could not be imported. The database is unchanged and the log data is still on your Lumet.</source>
        <translation>Die Protokolldaten konnten nicht importiert werden. Die Datenbank ist unverändert, und die Protokolldaten befinden sich weiterhin auf Ihrem Lumet.</translation>
    </message>
    <message>
        <source>Erasing Lumet</source>
        <translation>Lumet wird gelöscht</translation>
    </message>
    <message>
        <source>QRI</source>
        <translation>QRI</translation>
    </message>
    <message>
        <source>Writing update to Lumet</source>
        <translation>Update wird auf den Lumet geschrieben</translation>
    </message>
    <message>
        <source>We recommend that you check here regularly to find and install all available software updates for your Korvane.</source>
        <translation>Wir empfehlen, hier regelmäßig nach verfügbaren Software-Updates für Ihren Korvane zu suchen und diese zu installieren.</translation>
    </message>
    <message>
        <source>&lt;p&gt;&lt;b&gt;Attention:&lt;/b&gt;&lt;/p&gt;&lt;p&gt;Your Lumet contains MileageLog data. Make sure this data has been imported to the Korvane Desktop before proceeding! It is not possible to check for software updates when the Lumet still contains MileageLog data.&lt;/p&gt;</source>
        <translation>&lt;p&gt;&lt;b&gt;Achtung:&lt;/b&gt;&lt;/p&gt;&lt;p&gt;Ihr Lumet enthält Fahrtenbuchdaten. Stellen Sie sicher, dass diese Daten in den Korvane Desktop importiert wurden, bevor Sie fortfahren! Solange der Lumet noch Fahrtenbuchdaten enthält, kann nicht nach Software-Updates gesucht werden.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>The log data has been successfully imported to the Korvane Desktop.

Is it okay to erase the original log data on your Lumet</source>
        <translation>Die Protokolldaten wurden erfolgreich in den Korvane Desktop importiert.

Dürfen die ursprünglichen Protokolldaten auf Ihrem Lumet gelöscht werden?</translation>
    </message>
    <message>
        <source>The update has been successfully loaded to the Lumet.</source>
        <translation>Das Update wurde erfolgreich auf den Lumet geladen.</translation>
    </message>
</context>
<context>
    <name>Device_Trelle</name>
    <message>
        <source>Trelle</source>
        <translation>Trelle</translation>
    </message>
    <message>
        <source>Make of vehicle</source>
        <translation>Fahrzeugmarke</translation>
    </message>
    <message>
        <source>Model of vehicle</source>
        <translation>Fahrzeugmodell</translation>
    </message>
    <message>
        <source>Licence plate</source>
        <translation>Kennzeichen</translation>
    </message>
    <message>
        <source>Name of driver</source>
        <translation>Name des Fahrers</translation>
    </message>
    <message>
        <source>Import log to database</source>
        <translation>Protokoll importieren</translation>
    </message>
    <message>
        <source>Software versions</source>
        <translation>Softwareversionen</translation>
    </message>
    <message>
        <source>Trelle software</source>
        <translation>Trelle-Software</translation>
    </message>
    <message>
        <source>Harmonet firmware</source>
        <translation>Harmonet-Firmware</translation>
    </message>
    <message>
        <source>Lumora firmware</source>
        <translation>Lumora-Firmware</translation>
    </message>
    <message>
        <source>Check for updates</source>
        <translation>Nach Updates suchen</translation>
    </message>
    <message>
        <source>Trapola</source>
        <translation>Trapola</translation>
    </message>
    <message>
        <source>Korvane Trapola</source>
        <translation>Korvane Trapola</translation>
    </message>
    <message>
        <source>Load</source>
        <translation>Laden</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>Automatically check for updates when Trelle is connected</source>
        <translation>Beim Anschließen des Trelle automatisch nach Updates suchen</translation>
    </message>
    <message>
        <source>N/A</source>
        <translation>k. A.</translation>
    </message>
    <message>
        <source>Importing log data</source>
        <translation>Protokolldaten werden importiert</translation>
    </message>
    <message>
        <source>Check for Trelle software updates...</source>
        <translation>Nach Trelle-Software-Updates suchen...</translation>
    </message>
    <message>
        <source>Writing update to Trelle</source>
        <translation>Update wird auf den Trelle geschrieben</translation>
    </message>
    <message>
        <source>The update process failed and your Trelle may not function properly now. Please perform this update again.</source>
        <translation>Das Update ist fehlgeschlagen, und Ihr Trelle funktioniert jetzt möglicherweise nicht richtig. Bitte führen Sie dieses Update erneut durch.</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Reading data from Trelle</source>
        <translation>Daten werden vom Trelle gelesen</translation>
    </message>
    <message>
        <source>No log data was found on your Trelle.</source>
        <translation>Auf Ihrem Trelle wurden keine Protokolldaten gefunden.</translation>
    </message>
    <message>
        <source>Erasing log data on Trelle</source>
        <translation>Protokolldaten auf dem Trelle werden gelöscht</translation>
    </message>
    <message>
        <source>The log data could not be imported. The database is unchanged and the log data is still on your Trelle.</source>
        <translation>Die Protokolldaten konnten nicht importiert werden. Die Datenbank ist unverändert, und die Protokolldaten befinden sich noch auf Ihrem Trelle.</translation>
    </message>
    <message>
        <source>The log data stored on this Trelle has already been imported. Importing the log data again could create duplicate entries.

Do you want to proceed anyhow?</source>
        <translation>Die Protokolldaten auf diesem Trelle wurden bereits importiert. Ein erneuter Import kann doppelte Einträge erzeugen.

Möchten Sie trotzdem fortfahren?</translation>
    </message>
    <message>
        <source>We recommend that you check here regularly to find and install all available software updates for your Korvane.</source>
        <translation>Wir empfehlen, hier regelmäßig nach verfügbaren Software-Updates für Ihren Korvane zu suchen und diese zu installieren.</translation>
    </message>
    <message>
        <source>Use the &apos;Load&apos; button to help install a new Trapola file on your Trelle</source>
        <comment>KTL introtext</comment>
        <translation>Mit der Schaltfläche „Laden“ installieren Sie eine neue Trapola-Datei auf Ihrem Trelle</translation>
    </message>
    <message>
        <source>Writing Trapola to Trelle</source>
        <translation>Trapola wird auf den Trelle geschrieben</translation>
    </message>
    <message>
        <source>The update has been successfully loaded to the Trelle.</source>
        <translation>Das Update wurde erfolgreich auf den Trelle geladen.</translation>
    </message>
</context>
<context>
    <name>Device_ZRT</name>
    <message>
        <source>USB key</source>
        <translation>USB-Stick</translation>
    </message>
    <message>
        <source>Make of vehicle</source>
        <translation>Fahrzeugmarke</translation>
    </message>
    <message>
        <source>Model of vehicle</source>
        <translation>Fahrzeugmodell</translation>
    </message>
    <message>
        <source>Licence plate</source>
        <translation>Kennzeichen</translation>
    </message>
    <message>
        <source>Name of driver</source>
        <translation>Name des Fahrers</translation>
    </message>
    <message>
        <source>Memory</source>
        <translation>Speicher</translation>
    </message>
    <message>
        <source>Import log to database</source>
        <translation>Protokoll importieren</translation>
    </message>
    <message>
        <source>Software versions</source>
        <translation>Softwareversionen</translation>
    </message>
    <message>
        <source>Operating System</source>
        <translation>Betriebssystem</translation>
    </message>
    <message>
        <source>HZD firmware</source>
        <translation>HZD-Firmware</translation>
    </message>
    <message>
        <source>Lumora firmware</source>
        <translation>Lumora-Firmware</translation>
    </message>
    <message>
        <source>Check for ZRT updates</source>
        <translation>Nach ZRT-Updates suchen</translation>
    </message>
    <message>
        <source>Trapola</source>
        <translation>Trapola</translation>
    </message>
    <message>
        <source>Use the &apos;Load&apos; button to help install a new Trapola file on your ZRT.</source>
        <comment>KTL and Sounds introtext</comment>
        <translation>Mit der Schaltfläche „Laden“ installieren Sie eine neue Trapola-Datei auf Ihrem ZRT.</translation>
    </message>
    <message>
        <source>Korvane Trapola</source>
        <translation>Korvane Trapola</translation>
    </message>
    <message>
        <source>Load</source>
        <translation>Laden</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>Automatically check for ZRT updates when USB key is connected</source>
        <translation>Beim Anschließen des USB-Sticks automatisch nach ZRT-Updates suchen</translation>
    </message>
    <message>
        <source>N/A</source>
        <translation>k. A.</translation>
    </message>
    <message>
        <source>Importing log data</source>
        <translation>Protokolldaten werden importiert</translation>
    </message>
    <message>
        <source>ZRT</source>
        <translation>ZRT</translation>
    </message>
    <message>
        <source>Check for ZRT software updates...</source>
        <translation>Nach ZRT-Software-Updates suchen...</translation>
    </message>
    <message>
        <source>Writing update to USB key</source>
        <translation>Update wird auf den USB-Stick geschrieben</translation>
    </message>
    <message>
        <source>Reading data from USB key</source>
        <translation>Daten werden vom USB-Stick gelesen</translation>
    </message>
    <message>
        <source>The log data on your USB key could not be read.</source>
        <translation>Die Protokolldaten auf Ihrem USB-Stick konnten nicht gelesen werden.</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>The log data stored on this USB key has already been imported. Importing the log data again could create duplicate entries.

Do you want to proceed anyhow?</source>
        <translation>Die Protokolldaten auf diesem USB-Stick wurden bereits importiert. Ein erneuter Import kann doppelte Einträge erzeugen.

Möchten Sie trotzdem fortfahren?</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>Erase</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Erasing log data on USB key</source>
        <translation>Protokolldaten auf dem USB-Stick werden gelöscht</translation>
    </message>
    <message>
        <source>The log data on your USB key could not be erased.</source>
        <translation>Die Protokolldaten auf Ihrem USB-Stick konnten nicht gelöscht werden.</translation>
    </message>
    <message>
        <source>The log data could not be imported. The database is unchanged and the log data is still on your USB key.</source>
        <translation>Die Protokolldaten konnten nicht importiert werden. Die Datenbank ist unverändert, und die Protokolldaten befinden sich noch auf Ihrem USB-Stick.</translation>
    </message>
    <message>
        <source>We recommend that you check here regularly to find and install all available software updates for your Korvane.</source>
        <translation>Wir empfehlen, hier regelmäßig nach verfügbaren Software-Updates für Ihren Korvane zu suchen und diese zu installieren.</translation>
    </message>
    <message>
        <source>The update has been successfully loaded to the USB key.</source>
        <translation>Das Update wurde erfolgreich auf den USB-Stick geladen.</translation>
    </message>
    <message>
        <source>The log data has been successfully imported to the Korvane Desktop.

Is it okay to erase the original log data on your Z.R.T. key</source>
        <translation>Die Protokolldaten wurden erfolgreich in Korvane Desktop importiert.

Dürfen die ursprünglichen Protokolldaten auf Ihrem Z.R.T.-Stick gelöscht werden?</translation>
    </message>
</context>
<context>
    <name>FirmwareUpdate</name>
    <message>
        <source>Korvane device update</source>
        <translation>Korvane-Geräte-Update</translation>
    </message>
    <message>
        <source>Load</source>
        <translation>Laden</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Korvane QRI software updates</source>
        <translation>Korvane QRI-Software-Updates</translation>
    </message>
</context>
<context>
    <name>KTLDialog</name>
    <message>
        <source>Trapola update</source>
        <translation>Trapola-Update</translation>
    </message>
    <message>
        <source>Load Trapola</source>
        <translation>Trapola laden</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>1.</source>
        <translation>1.</translation>
    </message>
    <message>
        <source>2.</source>
        <translation>2.</translation>
    </message>
    <message>
        <source>Obtain the latest version of the Korvane Trapola from %1 or from your local distributor.</source>
        <translation>Holen Sie sich die neueste Version der Korvane Trapola unter %1 oder bei Ihrem örtlichen Händler.</translation>
    </message>
    <message>
        <source>Hit &apos;Load Trapola&apos; and select the file.</source>
        <translation>Klicken Sie auf „Trapola laden“ und wählen Sie die Datei aus.</translation>
    </message>
</context>
<context>
    <name>KorvaneDesktop</name>
    <message>
        <source>Search</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>KORVANE DEVICE</source>
        <translation>KORVANE-GERÄT</translation>
    </message>
    <message>
        <source>No device connected</source>
        <translation>Kein Gerät angeschlossen</translation>
    </message>
    <message>
        <source>DATABASE</source>
        <translation>DATENBANK</translation>
    </message>
    <message>
        <source>No database open</source>
        <translation>Keine Datenbank geöffnet</translation>
    </message>
    <message>
        <source>MileageLog</source>
        <translation>Fahrtenbuch</translation>
    </message>
    <message>
        <source>AlertBook</source>
        <translation>Warnprotokoll</translation>
    </message>
    <message>
        <source>MILEAGELOG FOLDERS</source>
        <translation>FAHRTENBUCH-ORDNER</translation>
    </message>
    <message>
        <source>Connected to
Korvane Desktop</source>
        <comment>LM text</comment>
        <translation>Verbunden mit
Korvane Desktop</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>New MileageLog folder</source>
        <translation>Neuer Fahrtenbuch-Ordner</translation>
    </message>
    <message>
        <source>New Smart MileageLog folder...</source>
        <translation>Neuer intelligenter Fahrtenbuch-Ordner...</translation>
    </message>
    <message>
        <source>Create new database...</source>
        <translation>Neue Datenbank anlegen...</translation>
    </message>
    <message>
        <source>Open existing database...</source>
        <translation>Vorhandene Datenbank öffnen...</translation>
    </message>
    <message>
        <source>Close current database</source>
        <translation>Aktuelle Datenbank schließen</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Export...</source>
        <translation>Exportieren...</translation>
    </message>
    <message>
        <source>Print...</source>
        <translation>Drucken...</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Ctrl+Q</source>
        <translation>Ctrl+Q</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Cut</source>
        <translation>&amp;Ausschneiden</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>&amp;Einfügen</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Alles auswählen</translation>
    </message>
    <message>
        <source>Select None</source>
        <translation>Auswahl aufheben</translation>
    </message>
    <message>
        <source>Shift+Ctrl+A</source>
        <translation>Shift+Ctrl+A</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Rückgängig</translation>
    </message>
    <message>
        <source>Records</source>
        <translation>Einträge</translation>
    </message>
    <message>
        <source>Korvane device</source>
        <translation>Korvane-Gerät</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>Check for Korvane Desktop update</source>
        <translation>Nach Update für Korvane Desktop suchen</translation>
    </message>
    <message>
        <source>The CSV file could not be written:
%1</source>
        <translation>Die CSV-Datei konnte nicht gespeichert werden:
%1</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Generating print layout</source>
        <translation>Druckansicht wird erstellt</translation>
    </message>
    <message>
        <source>The printout could not be completed.</source>
        <translation>Der Druck konnte nicht abgeschlossen werden.</translation>
    </message>
    <message>
        <source>Printing</source>
        <translation>Wird gedruckt</translation>
    </message>
    <message>
        <source>Generating CSV file</source>
        <translation>CSV-Datei wird erstellt</translation>
    </message>
    <message>
        <source>Save CSV file</source>
        <translation>CSV-Datei speichern</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Can not read the database file. The file might be damaged or be a wrong format.</source>
        <translation>Die Datenbankdatei kann nicht gelesen werden. Die Datei ist möglicherweise beschädigt oder hat ein falsches Format.</translation>
    </message>
    <message>
        <source>The database cannot be opened by this Korvane Desktop version. The database has been modified by a newer Korvane Desktop. Please update the Korvane Desktop to the latest version.</source>
        <translation>Die Datenbank kann mit dieser Version von Korvane Desktop nicht geöffnet werden. Sie wurde von einer neueren Version von Korvane Desktop geändert. Bitte aktualisieren Sie Korvane Desktop auf die neueste Version.</translation>
    </message>
    <message>
        <source>Name: %1</source>
        <translation>Name: %1</translation>
    </message>
    <message>
        <source>You first need to connect a Korvane device to this computer before a new database can be created.</source>
        <translation>Bevor eine neue Datenbank angelegt werden kann, müssen Sie ein Korvane-Gerät an diesen Computer anschließen.</translation>
    </message>
    <message>
        <source>Create new database</source>
        <translation>Neue Datenbank anlegen</translation>
    </message>
    <message>
        <source>Database files (*.kvdl)</source>
        <translation>Datenbankdateien (*.kvdl)</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; already exists. Do you want to replace it?</source>
        <translation>Die Datei „%1“ ist bereits vorhanden. Möchten Sie sie ersetzen?</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Ersetzen</translation>
    </message>
    <message>
        <source>The new database could not be created. Please verify that the folder is writable and has enough free space.</source>
        <translation>Die neue Datenbank konnte nicht angelegt werden. Bitte prüfen Sie, ob der Ordner beschreibbar ist und genügend freier Speicherplatz vorhanden ist.</translation>
    </message>
    <message>
        <source>Your changes to the database could not be saved.</source>
        <translation>Ihre Änderungen an der Datenbank konnten nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>You can keep the database open with your changes, or close it without them.</source>
        <translation>Sie können die Datenbank mit Ihren Änderungen geöffnet lassen oder sie ohne die Änderungen schließen.</translation>
    </message>
    <message>
        <source>Keep open</source>
        <translation>Geöffnet lassen</translation>
    </message>
    <message>
        <source>Close without saving</source>
        <translation>Ohne Speichern schließen</translation>
    </message>
    <message>
        <source>Open existing database</source>
        <translation>Vorhandene Datenbank öffnen</translation>
    </message>
    <message>
        <source>mi</source>
        <translation>mi</translation>
    </message>
    <message>
        <source>km</source>
        <translation>km</translation>
    </message>
    <message>
        <source>mph</source>
        <translation>mph</translation>
    </message>
    <message>
        <source>kph</source>
        <translation>km/h</translation>
    </message>
    <message>
        <source>Record #</source>
        <translation>Eintrag Nr.</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Trip #</source>
        <translation>Fahrt Nr.</translation>
    </message>
    <message>
        <source>Trip type</source>
        <translation>Fahrtart</translation>
    </message>
    <message>
        <source>Start time</source>
        <translation>Startzeit</translation>
    </message>
    <message>
        <source>End time</source>
        <translation>Endzeit</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Dauer</translation>
    </message>
    <message>
        <source>Start (%1)</source>
        <translation>Start (%1)</translation>
    </message>
    <message>
        <source>End (%1)</source>
        <translation>Ende (%1)</translation>
    </message>
    <message>
        <source>Distance (%1)</source>
        <translation>Strecke (%1)</translation>
    </message>
    <message>
        <source>From postal</source>
        <translation>PLZ von</translation>
    </message>
    <message>
        <source>From street</source>
        <translation>Straße von</translation>
    </message>
    <message>
        <source>From city</source>
        <translation>Ort von</translation>
    </message>
    <message>
        <source>From country</source>
        <translation>Land von</translation>
    </message>
    <message>
        <source>To postal</source>
        <translation>PLZ nach</translation>
    </message>
    <message>
        <source>To street</source>
        <translation>Straße nach</translation>
    </message>
    <message>
        <source>To city</source>
        <translation>Ort nach</translation>
    </message>
    <message>
        <source>To country</source>
        <translation>Land nach</translation>
    </message>
    <message>
        <source>Destination</source>
        <translation>Ziel</translation>
    </message>
    <message>
        <source>Pitstop</source>
        <translation>Zwischenstopp</translation>
    </message>
    <message>
        <source>Route</source>
        <translation>Route</translation>
    </message>
    <message>
        <source>Notes</source>
        <translation>Notizen</translation>
    </message>
    <message>
        <source>From GPS location</source>
        <translation>GPS-Position von</translation>
    </message>
    <message>
        <source>To GPS location</source>
        <translation>GPS-Position nach</translation>
    </message>
    <message>
        <source>Direction (%1)</source>
        <translation>Richtung (%1)</translation>
    </message>
    <message>
        <source>Speed (%1)</source>
        <translation>Tempo (%1)</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Uhrzeit</translation>
    </message>
    <message>
        <source>Trap type</source>
        <translation>Art der Kontrolle</translation>
    </message>
    <message>
        <source>Trap details</source>
        <translation>Kontrolldetails</translation>
    </message>
    <message>
        <source>Street</source>
        <translation>Straße</translation>
    </message>
    <message>
        <source>City</source>
        <translation>Ort</translation>
    </message>
    <message>
        <source>Country</source>
        <translation>Land</translation>
    </message>
    <message>
        <source>GPS coordinate</source>
        <translation>GPS-Koordinate</translation>
    </message>
    <message>
        <source>Amplitude</source>
        <translation>Amplitude</translation>
    </message>
    <message>
        <source>Sort id</source>
        <translation>Sortier-ID</translation>
    </message>
    <message>
        <source>No records</source>
        <translation>Keine Einträge</translation>
    </message>
    <message>
        <source>Records: %1</source>
        <translation>Einträge: %1</translation>
    </message>
    <message>
        <source>Miles</source>
        <translation>Meilen</translation>
    </message>
    <message>
        <source>Kilometers</source>
        <translation>Kilometer</translation>
    </message>
    <message>
        <source>Number of trips: %1    %6 Total: %2 - %6 Business: %3 (of which Commuting: %4) - %6 Private: %5</source>
        <comment>Number of trips: 123    Kilometer Total: 100 - Kilometer Business: 50 (of which Commuting: 25)- Kilometer Private: 50</comment>
        <translation>Anzahl Fahrten: %1    %6 gesamt: %2 - %6 geschäftlich: %3 (davon Arbeitsweg: %4) - %6 privat: %5</translation>
    </message>
    <message>
        <source>Lumet</source>
        <translation>Lumet</translation>
    </message>
    <message>
        <source>Trelle</source>
        <translation>Trelle</translation>
    </message>
    <message>
        <source>USB key</source>
        <translation>USB-Stick</translation>
    </message>
    <message>
        <source>processing information</source>
        <comment>quitting desktop when busy</comment>
        <translation>mit der Verarbeitung von Daten beschäftigt</translation>
    </message>
    <message>
        <source>communicating 
with a connected Korvane device</source>
        <comment>quitting desktop when busy</comment>
        <translation>mit der Kommunikation 
mit einem angeschlossenen Korvane-Gerät beschäftigt</translation>
    </message>
    <message>
        <source>Korvane Desktop</source>
        <translation>Korvane Desktop</translation>
    </message>
    <message>
        <source>Korvane Desktop is currently %1.

Quitting Korvane Desktop now might result in loss of important data!</source>
        <comment>quitting desktop when busy</comment>
        <translation>Korvane Desktop ist gerade %1.

Wenn Sie Korvane Desktop jetzt beenden, können wichtige Daten verloren gehen!</translation>
    </message>
    <message>
        <source>Quit anyhow</source>
        <comment>quitting desktop when busy</comment>
        <translation>Trotzdem beenden</translation>
    </message>
    <message>
        <source>Checking Lumet</source>
        <translation>Lumet wird geprüft</translation>
    </message>
    <message>
        <source>Initializing USB key</source>
        <translation>USB-Stick wird initialisiert</translation>
    </message>
    <message>
        <source>The connection with the Korvane device was lost before the current operation was finished.</source>
        <translation>Die Verbindung zum Korvane-Gerät wurde unterbrochen, bevor der aktuelle Vorgang abgeschlossen war.</translation>
    </message>
    <message>
        <source>Would you like to open the corresponding database for the current Korvane device?</source>
        <translation>Möchten Sie die zugehörige Datenbank des aktuellen Korvane-Geräts öffnen?</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>No database is currently open.</source>
        <translation>Derzeit ist keine Datenbank geöffnet.</translation>
    </message>
    <message>
        <source>For the validity of your administration it is important to keep all Log data belonging to the same vehicle in one database. Please first open or create a database where the Log data will be imported into.</source>
        <translation>Für eine zuverlässige Verwaltung ist es wichtig, alle Protokolldaten desselben Fahrzeugs in einer Datenbank zu führen. Bitte öffnen oder erstellen Sie zuerst eine Datenbank, in die die Protokolldaten importiert werden.</translation>
    </message>
    <message>
        <source>The Log data of this Korvane device does not belong to the current database.</source>
        <translation>Die Protokolldaten dieses Korvane-Geräts gehören nicht zur aktuellen Datenbank.</translation>
    </message>
    <message>
        <source>Please open the corresponding database or create a new database for this Korvane device.</source>
        <translation>Bitte öffnen Sie die zugehörige Datenbank oder legen Sie eine neue Datenbank für dieses Korvane-Gerät an.</translation>
    </message>
    <message>
        <source>Open update file</source>
        <translation>Update-Datei öffnen</translation>
    </message>
    <message>
        <source>Update files (%1)</source>
        <translation>Update-Dateien (%1)</translation>
    </message>
    <message>
        <source>Unnamed folder</source>
        <translation>Unbenannter Ordner</translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; could not be created.
The library may be read-only or damaged.</source>
        <translation>Der Ordner „%1“ konnte nicht angelegt werden.
Die Bibliothek ist möglicherweise schreibgeschützt oder beschädigt.</translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; could not be deleted.
The library may be read-only or damaged.</source>
        <translation>Der Ordner „%1“ konnte nicht gelöscht werden.
Die Bibliothek ist möglicherweise schreibgeschützt oder beschädigt.</translation>
    </message>
    <message>
        <source>Please enter a name for the folder.</source>
        <translation>Bitte geben Sie einen Namen für den Ordner ein.</translation>
    </message>
    <message>
        <source>There already is a folder with the name: &quot;%1&quot;.
Please use a name that doesn&apos;t exist yet.</source>
        <translation>Es gibt bereits einen Ordner mit dem Namen: „%1“.
Bitte wählen Sie einen Namen, der noch nicht existiert.</translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; could not be renamed.
The library may be read-only or damaged.</source>
        <translation>Der Ordner „%1“ konnte nicht umbenannt werden.
Die Bibliothek ist möglicherweise schreibgeschützt oder beschädigt.</translation>
    </message>
    <message>
        <source>The Log data of this Korvane device does not belong to the current database. If this is correct we strongly suggest you create a new database or use the corresponding database for the Log data of this Korvane device, as importing the Log data into the current database might seriously impair your administration!</source>
        <comment>Database and Korvane device not matching message</comment>
        <translation>Die Protokolldaten dieses Korvane-Geräts gehören nicht zur aktuellen Datenbank. Falls das zutrifft, empfehlen wir Ihnen dringend, eine neue Datenbank anzulegen oder die zugehörige Datenbank für die Protokolldaten dieses Korvane-Geräts zu verwenden, da der Import der Protokolldaten in die aktuelle Datenbank Ihre Verwaltung erheblich beeinträchtigen kann!</translation>
    </message>
    <message>
        <source>How would you like to proceed?</source>
        <comment>Database and Korvane device not matching message</comment>
        <translation>Wie möchten Sie fortfahren?</translation>
    </message>
    <message>
        <source>Use current database</source>
        <translation>Aktuelle Datenbank verwenden</translation>
    </message>
    <message>
        <source>Open other database</source>
        <translation>Andere Datenbank öffnen</translation>
    </message>
    <message>
        <source>Failed to start the update</source>
        <translation>Das Update konnte nicht gestartet werden</translation>
    </message>
    <message>
        <source>Could not start the update. Please try again.</source>
        <translation>Das Update konnte nicht gestartet werden. Bitte versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>Open or create a database before importing a mileage log file.</source>
        <translation>Öffnen oder erstellen Sie eine Datenbank, bevor Sie eine Fahrtenbuchdatei importieren.</translation>
    </message>
    <message>
        <source>The mileage log file could not be imported now. Please wait until the running import has finished and try again.</source>
        <translation>Die Fahrtenbuchdatei kann jetzt nicht importiert werden. Bitte warten Sie, bis der laufende Import abgeschlossen ist, und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>Private</source>
        <translation>Privat</translation>
    </message>
    <message>
        <source>Business</source>
        <translation>Geschäftlich</translation>
    </message>
    <message>
        <source>Commute</source>
        <translation>Arbeitsweg</translation>
    </message>
    <message>
        <source>Initializing Trelle</source>
        <translation>Trelle wird initialisiert</translation>
    </message>
    <message>
        <source>The database cannot be opened because it is not writable. Please verify the permissions of the file.</source>
        <translation>Die Datenbank kann nicht geöffnet werden, da sie nicht beschreibbar ist. Bitte überprüfen Sie die Zugriffsrechte der Datei.</translation>
    </message>
    <message>
        <source>Try again</source>
        <translation>Erneut versuchen</translation>
    </message>
    <message>
        <source>Some of your changes could not be kept: the records they belong to were changed or removed by another program.</source>
        <translation>Einige Ihrer Änderungen konnten nicht behalten werden: Die zugehörigen Einträge wurden von einem anderen Programm geändert oder entfernt.</translation>
    </message>
    <message>
        <source>The mileage log file was not imported. %1</source>
        <translation>Die Fahrtenbuchdatei wurde nicht importiert. %1</translation>
    </message>
    <message>
        <source>The mileage log file was not imported.</source>
        <translation>Die Fahrtenbuchdatei wurde nicht importiert.</translation>
    </message>
    <message>
        <source>The records could not be read from the library.</source>
        <translation>Die Einträge konnten nicht aus der Bibliothek gelesen werden.</translation>
    </message>
    <message>
        <source>Log data is still being imported into this database.

If you close the database now, the import stops and none of its log data is added.</source>
        <translation>Es werden noch Protokolldaten in diese Datenbank importiert.

Wenn Sie die Datenbank jetzt schließen, wird der Import abgebrochen und keine seiner Protokolldaten werden hinzugefügt.</translation>
    </message>
    <message>
        <source>Close anyhow</source>
        <translation>Trotzdem schließen</translation>
    </message>
    <message>
        <source>Korvane Desktop cannot check now whether the database &quot;%1&quot; belongs to this Korvane device.</source>
        <translation>Korvane Desktop kann jetzt nicht prüfen, ob die Datenbank &quot;%1&quot; zu diesem Korvane-Gerät gehört.</translation>
    </message>
    <message>
        <source>The database could not be set up for this Korvane device, so the Log data cannot be imported into it now. You will be asked again.</source>
        <translation>Die Datenbank konnte nicht für dieses Korvane-Gerät eingerichtet werden, daher können die Protokolldaten jetzt nicht in sie importiert werden. Sie werden erneut gefragt.</translation>
    </message>
    <message>
        <source>The database cannot be closed now: your changes to it cannot be saved while another program is using it. The import goes on.</source>
        <translation>Die Datenbank kann jetzt nicht geschlossen werden: Ihre Änderungen können nicht gespeichert werden, solange ein anderes Programm sie verwendet. Der Import wird fortgesetzt.</translation>
    </message>
    <message>
        <source>Korvane Desktop is waiting for another program to let go of the library &quot;%1&quot;, to save your changes.</source>
        <translation>Korvane Desktop wartet, bis ein anderes Programm die Bibliothek „%1“ freigibt, um Ihre Änderungen zu speichern.</translation>
    </message>
    <message>
        <source>Trip record %1: added</source>
        <translation>Fahrteintrag Nr. %1: hinzugefügt</translation>
    </message>
    <message>
        <source>Alert record %1: added</source>
        <translation>Warnungseintrag Nr. %1: hinzugefügt</translation>
    </message>
    <message>
        <source>Trip record %1: removed</source>
        <translation>Fahrteintrag Nr. %1: gelöscht</translation>
    </message>
    <message>
        <source>Alert record %1: removed</source>
        <translation>Warnungseintrag Nr. %1: gelöscht</translation>
    </message>
    <message>
        <source>Trip record %1: %2</source>
        <translation>Fahrteintrag Nr. %1: %2</translation>
    </message>
    <message>
        <source>Alert record %1: %2</source>
        <translation>Warnungseintrag Nr. %1: %2</translation>
    </message>
    <message>
        <source>Korvane Desktop ended without saving these changes to the library &quot;%1&quot;:</source>
        <translation>Korvane Desktop wurde beendet, ohne diese Änderungen in der Bibliothek „%1“ zu speichern:</translation>
    </message>
    <message>
        <source>Reason: %1</source>
        <translation>Grund: %1</translation>
    </message>
    <message>
        <source>The vehicle data for the printout could not be read from the library.</source>
        <translation>Die Fahrzeugdaten für den Ausdruck konnten nicht aus der Bibliothek gelesen werden.</translation>
    </message>
    <message>
        <source>The new database was not created: the Korvane device it was meant for is no longer connected.</source>
        <translation>Die neue Datenbank wurde nicht angelegt: Das Korvane-Gerät, für das sie bestimmt war, ist nicht mehr angeschlossen.</translation>
    </message>
    <message>
        <source>Folder &quot;%1&quot;: the new name &quot;%2&quot;</source>
        <translation>Ordner „%1“: der neue Name „%2“</translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; is no longer in the library: it was deleted in another window or by another program.
Your change was not saved.</source>
        <translation>Der Ordner „%1“ ist nicht mehr in der Bibliothek: Er wurde in einem anderen Fenster oder von einem anderen Programm gelöscht.
Ihre Änderung wurde nicht gespeichert.</translation>
    </message>
</context>
<context>
    <name>LicenseDialog</name>
    <message>
        <source>License agreement</source>
        <translation>Lizenzvereinbarung</translation>
    </message>
    <message>
        <source>Agree</source>
        <translation>Zustimmen</translation>
    </message>
    <message>
        <source>Don&apos;t agree</source>
        <translation>Nicht zustimmen</translation>
    </message>
</context>
<context>
    <name>PreferencesDialog</name>
    <message>
        <source>Preferences</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Allgemein</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Sprache</translation>
    </message>
    <message>
        <source>English</source>
        <translation>Englisch</translation>
    </message>
    <message>
        <source>Nederlands</source>
        <translation>Niederländisch</translation>
    </message>
    <message>
        <source>Deutsch</source>
        <translation>Deutsch</translation>
    </message>
    <message>
        <source>Español</source>
        <translation>Spanisch</translation>
    </message>
    <message>
        <source>Kilometers or Miles</source>
        <translation>Kilometer oder Meilen</translation>
    </message>
    <message>
        <source>Kilometers</source>
        <translation>Kilometer</translation>
    </message>
    <message>
        <source>Miles</source>
        <translation>Meilen</translation>
    </message>
    <message>
        <source>Automatically open most recent database</source>
        <translation>Zuletzt verwendete Datenbank automatisch öffnen</translation>
    </message>
    <message>
        <source>Automatically check for updates of the Korvane Desktop application</source>
        <translation>Automatisch nach Updates der Anwendung Korvane Desktop suchen</translation>
    </message>
    <message>
        <source>Korvane Device</source>
        <translation>Korvane-Gerät</translation>
    </message>
    <message>
        <source>Automatically check for updates when Lumet is connected</source>
        <translation>Automatisch nach Updates suchen, wenn Lumet angeschlossen ist</translation>
    </message>
    <message>
        <source>Automatically check for updates when Trelle is connected</source>
        <translation>Automatisch nach Updates suchen, wenn Trelle angeschlossen ist</translation>
    </message>
    <message>
        <source>Automatically check for updates when USB key is connected</source>
        <translation>Automatisch nach Updates suchen, wenn der USB-Stick angeschlossen ist</translation>
    </message>
    <message>
        <source>Vehicle info</source>
        <translation>Fahrzeugdaten</translation>
    </message>
    <message>
        <source>Make of vehicle</source>
        <translation>Fahrzeugmarke</translation>
    </message>
    <message>
        <source>Model of vehicle</source>
        <translation>Fahrzeugmodell</translation>
    </message>
    <message>
        <source>License plate</source>
        <translation>Kennzeichen</translation>
    </message>
    <message>
        <source>Name of driver</source>
        <translation>Name des Fahrers</translation>
    </message>
    <message>
        <source>Update settings</source>
        <translation>Update-Einstellungen</translation>
    </message>
    <message>
        <source>You have answered that in your country:</source>
        <translation>Sie haben angegeben, dass in Ihrem Land:</translation>
    </message>
    <message>
        <source>Radar</source>
        <translation>Radar</translation>
    </message>
    <message>
        <source>Laser</source>
        <translation>Laser</translation>
    </message>
    <message>
        <source>BeamGuard</source>
        <translation>BeamGuard</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>Ändern</translation>
    </message>
    <message>
        <source>Known Korvane devices</source>
        <translation>Bekannte Korvane-Geräte</translation>
    </message>
    <message>
        <source>Device Id</source>
        <translation>Geräte-ID</translation>
    </message>
    <message>
        <source>Driver</source>
        <translation>Fahrer</translation>
    </message>
    <message>
        <source>Database</source>
        <translation>Datenbank</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Radar</source>
        <translation>Radar</translation>
    </message>
    <message>
        <source>Trapola</source>
        <translation>Trapola</translation>
    </message>
    <message>
        <source>Specs</source>
        <translation>Specs</translation>
    </message>
    <message>
        <source>Laser</source>
        <translation>Laser</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Unbekannt</translation>
    </message>
    <message>
        <source>Version %1.%2.%3</source>
        <translation>Version %1.%2.%3</translation>
    </message>
    <message>
        <source>Copyright %1 Korvane. All rights reserved.</source>
        <translation>Copyright %1 Korvane. Alle Rechte vorbehalten.</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>Wird geladen...</translation>
    </message>
    <message>
        <source>Korvane Desktop</source>
        <translation>Korvane Desktop</translation>
    </message>
    <message>
        <source>Cannot locate Postal Code database</source>
        <translation>Postleitzahlen-Datenbank nicht gefunden</translation>
    </message>
    <message>
        <source> under &apos;Downloads&apos;.</source>
        <comment>zipcode database initialisation</comment>
        <translation> im Bereich „Downloads“.</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Unable to open the default database &quot;%1&quot;.</source>
        <comment>default database initialisation</comment>
        <translation>Die Standarddatenbank &quot;%1&quot; kann nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>Korvane Desktop needs to be restarted in order
for the language setting to take effect.</source>
        <translation>Korvane Desktop muss neu gestartet werden,
damit die Spracheinstellung wirksam wird.</translation>
    </message>
    <message>
        <source>The Postal Code database is missing. As a result Korvane Desktop will not be able to match Postal Codes when importing new Log data.

We suggest re-installing the Korvane Desktop application to fix this issue. The latest version of the Korvane Desktop application can be downloaded from</source>
        <comment>zipcode database initialisation</comment>
        <translation>Die Postleitzahlen-Datenbank fehlt. Deshalb kann Korvane Desktop beim Import neuer Protokolldaten keine Postleitzahlen zuordnen.

Wir empfehlen, Korvane Desktop neu zu installieren, um das Problem zu beheben. Die neueste Version von Korvane Desktop können Sie herunterladen unter</translation>
    </message>
</context>
<context>
    <name>SmartSelectionDialog</name>
    <message>
        <source>New Smart MileageLog folder</source>
        <translation>Neuer intelligenter Fahrtenbuch-Ordner</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Match </source>
        <translation>Erfülle </translation>
    </message>
    <message>
        <source>all</source>
        <translation>alle</translation>
    </message>
    <message>
        <source>any</source>
        <translation>eine der</translation>
    </message>
    <message>
        <source>of the following rules:</source>
        <translation>folgenden Regeln:</translation>
    </message>
    <message>
        <source>Match the following rule:</source>
        <translation>Erfülle die folgende Regel:</translation>
    </message>
</context>
<context>
    <name>SoftwareUpdate</name>
    <message>
        <source>Software Update</source>
        <translation>Software-Update</translation>
    </message>
    <message>
        <source>Checking for updates...</source>
        <translation>Suche nach Updates...</translation>
    </message>
    <message>
        <source>Update later</source>
        <translation>Später aktualisieren</translation>
    </message>
    <message>
        <source>Update now</source>
        <translation>Jetzt aktualisieren</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>We recommend that you install this free update now</source>
        <translation>Wir empfehlen Ihnen, dieses kostenlose Update jetzt zu installieren</translation>
    </message>
</context>
<context>
    <name>SoundsKTLDialog</name>
    <message>
        <source>QRI Sounds and Trapola update</source>
        <translation>QRI-Sounds- und Trapola-Update</translation>
    </message>
    <message>
        <source>Load Trapola</source>
        <translation>Trapola laden</translation>
    </message>
    <message>
        <source>Load QRI Sounds</source>
        <translation>QRI Sounds laden</translation>
    </message>
    <message>
        <source>Load Trapola or Sounds</source>
        <translation>Trapola oder Sounds laden</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>1.</source>
        <translation>1.</translation>
    </message>
    <message>
        <source>2.</source>
        <translation>2.</translation>
    </message>
    <message>
        <source>3.</source>
        <translation>3.</translation>
    </message>
    <message>
        <source>Obtain the latest Korvane Trapola and QRI Sounds file from %1 or from your local distributor.</source>
        <translation>Holen Sie sich die neueste Korvane-Trapola- und QRI-Sounds-Datei unter %1 oder bei Ihrem örtlichen Händler.</translation>
    </message>
    <message>
        <source>Hit &apos;Load Trapola&apos; or &apos;Load QRI Sounds&apos; and select the file.</source>
        <translation>Klicken Sie auf „Trapola laden“ oder „QRI Sounds laden“ und wählen Sie die Datei aus.</translation>
    </message>
    <message>
        <source>After the file has been copied to your Lumet, you can place the Lumet in your car and install the update.</source>
        <translation>Nachdem die Datei auf Ihren Lumet kopiert wurde, können Sie den Lumet in Ihr Auto setzen und das Update installieren.</translation>
    </message>
</context>
<context>
    <name>TripInfoDialog</name>
    <message>
        <source>Trip info</source>
        <translation>Fahrtinformationen</translation>
    </message>
    <message>
        <source>Date:</source>
        <translation>Datum:</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Start Time:</source>
        <translation>Startzeit:</translation>
    </message>
    <message>
        <source>Start:</source>
        <translation>Start:</translation>
    </message>
    <message>
        <source>Trip #:</source>
        <translation>Fahrt-Nr.:</translation>
    </message>
    <message>
        <source>End Time:</source>
        <translation>Endzeit:</translation>
    </message>
    <message>
        <source>End:</source>
        <translation>Ende:</translation>
    </message>
    <message>
        <source>Trip type:</source>
        <translation>Fahrtart:</translation>
    </message>
    <message>
        <source>Duration:</source>
        <translation>Dauer:</translation>
    </message>
    <message>
        <source>Distance:</source>
        <translation>Strecke:</translation>
    </message>
    <message>
        <source>From</source>
        <translation>Von</translation>
    </message>
    <message>
        <source>To</source>
        <translation>Nach</translation>
    </message>
    <message>
        <source>Postal:</source>
        <translation>PLZ:</translation>
    </message>
    <message>
        <source>Street:</source>
        <translation>Straße:</translation>
    </message>
    <message>
        <source>City:</source>
        <translation>Ort:</translation>
    </message>
    <message>
        <source>Country:</source>
        <translation>Land:</translation>
    </message>
    <message>
        <source>GPS:</source>
        <translation>GPS:</translation>
    </message>
    <message>
        <source>Route</source>
        <translation>Route</translation>
    </message>
    <message>
        <source>Pitstop</source>
        <translation>Zwischenstopp</translation>
    </message>
    <message>
        <source>Notes</source>
        <translation>Notizen</translation>
    </message>
    <message>
        <source>Destination</source>
        <translation>Ziel</translation>
    </message>
    <message>
        <source>Record xx of yy</source>
        <translation>Eintrag xx von yy</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Weiter</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>kvAboutDialog</name>
    <message>
        <source>Korvane Desktop Beta</source>
        <translation>Korvane Desktop Beta</translation>
    </message>
</context>
<context>
    <name>kvAlertBookProxyModel</name>
    <message>
        <source>No GPS</source>
        <translation>Kein GPS</translation>
    </message>
</context>
<context>
    <name>kvAlertBookView</name>
    <message>
        <source>Delete selected record(s)</source>
        <translation>Ausgewählte Einträge löschen</translation>
    </message>
</context>
<context>
    <name>kvBetaLicenseDialog</name>
    <message>
        <source>Attention: Important information regarding our Beta Software!</source>
        <translation>Achtung: Wichtige Informationen zu unserer Beta-Software!</translation>
    </message>
    <message>
        <source>To keep bugs and poor performance to a minimum, the official releases of the Korvane software have to be tested thoroughly. This testing involves Beta Software versions, which serve to obtain feedback and to find defects. As part of this testing, Korvane may make (licences to) Beta Software available to the general public. Beta Software may contain significant issues: it must only be used by end users who are aware of its experimental nature, and never where users rely on its performance, professionally or privately. Before using Beta Software, make sure you have imported your data, such as TripTrace, AlertBook and other related data files and applications, to your Mac or PC and/or made proper back-ups. By downloading, installing or using any of the software, Beta Software included, you declare that you agree to the Software Licence Agreement.</source>
        <translation>Damit Fehler und Fehlfunktionen auf ein Minimum beschränkt bleiben, müssen die offiziellen Versionen der Korvane-Software gründlich getestet werden. Zu diesen Tests gehören Beta-Versionen der Software, die dazu dienen, Rückmeldungen zu erhalten und Fehler zu finden. Im Rahmen dieser Tests kann Korvane Beta-Software (bzw. Lizenzen dafür) der breiten Öffentlichkeit zur Verfügung stellen. Beta-Software kann erhebliche Probleme enthalten: Sie darf nur von Endbenutzern verwendet werden, die sich ihres experimentellen Charakters bewusst sind, und niemals dort, wo sich Benutzer beruflich oder privat auf ihre Funktion verlassen. Bevor Sie Beta-Software verwenden, sollten Sie Ihre Daten, etwa TripTrace, AlertBook und andere zugehörige Datendateien und Anwendungen, auf Ihren Mac oder PC importiert und/oder ordentliche Sicherungskopien angelegt haben. Mit dem Herunterladen, Installieren oder Verwenden der Software, einschließlich Beta-Software, erklären Sie sich mit dem Software-Lizenzvertrag einverstanden.</translation>
    </message>
</context>
<context>
    <name>kvCollectionWidget</name>
    <message>
        <source>Print</source>
        <translation>Drucken</translation>
    </message>
    <message>
        <source>Export as CSV</source>
        <translation>Als CSV exportieren</translation>
    </message>
    <message>
        <source>Delete folder</source>
        <translation>Ordner löschen</translation>
    </message>
    <message>
        <source>Edit filters</source>
        <translation>Filter bearbeiten</translation>
    </message>
    <message>
        <source>Edit name</source>
        <translation>Namen ändern</translation>
    </message>
    <message>
        <source>Korvane Desktop</source>
        <translation>Korvane Desktop</translation>
    </message>
    <message>
        <source>Are you sure you want to permanently delete the selected folder?</source>
        <translation>Möchten Sie den ausgewählten Ordner wirklich endgültig löschen?</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Your changes to the database could not be saved.</source>
        <translation>Ihre Änderungen an der Datenbank konnten nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>kvComboEditDelegate</name>
    <message>
        <source>Business</source>
        <translation>Geschäftlich</translation>
    </message>
    <message>
        <source>Private</source>
        <translation>Privat</translation>
    </message>
    <message>
        <source>Commute</source>
        <translation>Arbeitsweg</translation>
    </message>
</context>
<context>
    <name>kvCsvExport</name>
    <message>
        <source>mi</source>
        <translation>mi</translation>
    </message>
    <message>
        <source>km</source>
        <translation>km</translation>
    </message>
    <message>
        <source>Private</source>
        <translation>Privat</translation>
    </message>
    <message>
        <source>Business</source>
        <translation>Geschäftlich</translation>
    </message>
    <message>
        <source>Commute</source>
        <translation>Arbeitsweg</translation>
    </message>
    <message>
        <source>No GPS</source>
        <translation>Kein GPS</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Trip #</source>
        <translation>Fahrt Nr.</translation>
    </message>
    <message>
        <source>Trip type</source>
        <translation>Fahrtart</translation>
    </message>
    <message>
        <source>Start time</source>
        <translation>Startzeit</translation>
    </message>
    <message>
        <source>End time</source>
        <translation>Endzeit</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Dauer</translation>
    </message>
    <message>
        <source>Start (%1)</source>
        <translation>Start (%1)</translation>
    </message>
    <message>
        <source>End (%1)</source>
        <translation>Ende (%1)</translation>
    </message>
    <message>
        <source>Distance (%1)</source>
        <translation>Strecke (%1)</translation>
    </message>
    <message>
        <source>From postal</source>
        <translation>PLZ Start</translation>
    </message>
    <message>
        <source>From street</source>
        <translation>Straße Start</translation>
    </message>
    <message>
        <source>From city</source>
        <translation>Ort Start</translation>
    </message>
    <message>
        <source>From country</source>
        <translation>Land Start</translation>
    </message>
    <message>
        <source>To postal</source>
        <translation>PLZ Ziel</translation>
    </message>
    <message>
        <source>To street</source>
        <translation>Straße Ziel</translation>
    </message>
    <message>
        <source>To city</source>
        <translation>Ort Ziel</translation>
    </message>
    <message>
        <source>To country</source>
        <translation>Land Ziel</translation>
    </message>
    <message>
        <source>Destination</source>
        <translation>Ziel</translation>
    </message>
    <message>
        <source>Pitstop</source>
        <translation>Zwischenstopp</translation>
    </message>
    <message>
        <source>Route</source>
        <translation>Route</translation>
    </message>
    <message>
        <source>Notes</source>
        <translation>Notizen</translation>
    </message>
    <message>
        <source>From GPS location</source>
        <translation>GPS-Position Start</translation>
    </message>
    <message>
        <source>To GPS location</source>
        <translation>GPS-Position Ziel</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>End</source>
        <translation>Ende</translation>
    </message>
    <message>
        <source>From</source>
        <translation>Von</translation>
    </message>
    <message>
        <source>To</source>
        <translation>Nach</translation>
    </message>
    <message>
        <source>Jan</source>
        <translation>Jan</translation>
    </message>
    <message>
        <source>Feb</source>
        <translation>Feb</translation>
    </message>
    <message>
        <source>Mar</source>
        <translation>Mär</translation>
    </message>
    <message>
        <source>Apr</source>
        <translation>Apr</translation>
    </message>
    <message>
        <source>May</source>
        <translation>Mai</translation>
    </message>
    <message>
        <source>Jun</source>
        <translation>Jun</translation>
    </message>
    <message>
        <source>Jul</source>
        <translation>Jul</translation>
    </message>
    <message>
        <source>Aug</source>
        <translation>Aug</translation>
    </message>
    <message>
        <source>Sep</source>
        <translation>Sep</translation>
    </message>
    <message>
        <source>Oct</source>
        <translation>Okt</translation>
    </message>
    <message>
        <source>Nov</source>
        <translation>Nov</translation>
    </message>
    <message>
        <source>Dec</source>
        <translation>Dez</translation>
    </message>
</context>
<context>
    <name>kvDataView</name>
    <message>
        <source>The selected records could not be deleted from the library.</source>
        <translation>Die ausgewählten Einträge konnten nicht aus der Bibliothek gelöscht werden.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>kvDatabase</name>
    <message>
        <source>The database &quot;%1&quot; appears to be corrupted and cannot be opened. For further help please contact your local Korvane distributor.</source>
        <translation>Die Datenbank &quot;%1&quot; scheint beschädigt zu sein und kann nicht geöffnet werden. Weitere Hilfe erhalten Sie bei Ihrem Korvane-Händler.</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>The database &quot;%1&quot; is in use by another program and cannot be opened. Close the other program and try again.</source>
        <translation>Die Datenbank &quot;%1&quot; wird von einem anderen Programm verwendet und kann nicht geöffnet werden. Schließen Sie das andere Programm und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>Another program is using the library; try again.</source>
        <translation>Ein anderes Programm verwendet die Bibliothek; versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>The running import is writing to the library; try again when it has finished.</source>
        <translation>Der laufende Import schreibt in die Bibliothek; versuchen Sie es erneut, wenn er abgeschlossen ist.</translation>
    </message>
    <message>
        <source>A change is still being saved to the library; try again.</source>
        <translation>Eine Änderung wird noch in der Bibliothek gespeichert; versuchen Sie es erneut.</translation>
    </message>
</context>
<context>
    <name>kvDownloadManager</name>
    <message>
        <source>Downloading</source>
        <translation>Herunterladen</translation>
    </message>
</context>
<context>
    <name>kvFirmwareUpdateDialog</name>
    <message>
        <source>Korvane %1 software updates</source>
        <translation>Korvane %1-Software-Updates</translation>
    </message>
    <message>
        <source>This window searches for Beta Software that is available for your Korvane system: new versions of the K.O.S. (Korvane Operating System) or of the firmware of its individual modules, such as the Harmonet.&lt;br/&gt;&lt;br/&gt;&lt;b&gt;Note:&lt;/b&gt; your Korvane unit installs updates one at a time. After each update, check for updates again until Korvane Desktop reports that your unit is up to date.</source>
        <comment>Explenation text left side of KOS/Firmware update window</comment>
        <translation>Dieses Fenster sucht nach Beta-Software, die für Ihr Korvane-System verfügbar ist: neue Versionen des K.O.S. (Korvane-Betriebssystem) oder der Firmware seiner einzelnen Module, etwa des Harmonet.&lt;br/&gt;&lt;br/&gt;&lt;b&gt;Hinweis:&lt;/b&gt; Ihr Korvane-Gerät installiert Updates nacheinander. Suchen Sie nach jedem Update erneut nach Updates, bis Korvane Desktop meldet, dass Ihr Gerät auf dem neuesten Stand ist.</translation>
    </message>
    <message>
        <source>This window lists all available software updates for your Korvane unit: the K.O.S. (Korvane Operating System) or the firmware of its individual modules, such as the Harmonet.&lt;br/&gt;&lt;br/&gt;We recommend that you check for updates regularly and install every update that is available.&lt;br/&gt;&lt;br/&gt;&lt;b&gt;Note:&lt;/b&gt; your Korvane unit installs updates one at a time. After each update, check for updates again until Korvane Desktop reports that your unit is up to date.</source>
        <comment>Explenation text left side of KOS/Firmware update window</comment>
        <translation>Dieses Fenster zeigt alle verfügbaren Software-Updates für Ihr Korvane-Gerät: das K.O.S. (Korvane-Betriebssystem) oder die Firmware seiner einzelnen Module, etwa des Harmonet.&lt;br/&gt;&lt;br/&gt;Wir empfehlen, regelmäßig nach Updates zu suchen und jedes verfügbare Update zu installieren.&lt;br/&gt;&lt;br/&gt;&lt;b&gt;Hinweis:&lt;/b&gt; Ihr Korvane-Gerät installiert Updates nacheinander. Suchen Sie nach jedem Update erneut nach Updates, bis Korvane Desktop meldet, dass Ihr Gerät auf dem neuesten Stand ist.</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>%1 is up to date</source>
        <translation>%1 ist auf dem neuesten Stand</translation>
    </message>
    <message>
        <source>The release notes of this update could not be downloaded.</source>
        <translation>Die Versionshinweise zu diesem Update konnten nicht heruntergeladen werden.</translation>
    </message>
    <message>
        <source>The license agreement of this update could not be downloaded. The update cannot be installed without it. Please check your internet connection and try again.</source>
        <translation>Die Lizenzvereinbarung zu diesem Update konnte nicht heruntergeladen werden. Ohne sie kann das Update nicht installiert werden. Bitte prüfen Sie Ihre Internetverbindung und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>The update could not be downloaded. Please check your internet connection and try again.</source>
        <translation>Das Update konnte nicht heruntergeladen werden. Bitte prüfen Sie Ihre Internetverbindung und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>The Korvane Desktop cannot check for software updates at this moment, since it is not possible to connect with the server. Please make sure your internet connection is active or try again later.</source>
        <translation>Korvane Desktop kann derzeit nicht nach Software-Updates suchen, da keine Verbindung zum Server hergestellt werden kann. Bitte stellen Sie sicher, dass Ihre Internetverbindung aktiv ist, oder versuchen Sie es später erneut.</translation>
    </message>
</context>
<context>
    <name>kvGetInfoDialog</name>
    <message>
        <source>mi</source>
        <translation>mi</translation>
    </message>
    <message>
        <source>km</source>
        <translation>km</translation>
    </message>
    <message>
        <source>Start (%1):</source>
        <translation>Start (%1):</translation>
    </message>
    <message>
        <source>End (%1):</source>
        <translation>Ende (%1):</translation>
    </message>
    <message>
        <source>Distance (%1):</source>
        <translation>Strecke (%1):</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Uhrzeit</translation>
    </message>
    <message>
        <source>Location</source>
        <translation>Ort</translation>
    </message>
    <message>
        <source>Street</source>
        <translation>Straße</translation>
    </message>
    <message>
        <source>Country</source>
        <translation>Land</translation>
    </message>
    <message>
        <source>GPS location</source>
        <translation>GPS-Position</translation>
    </message>
    <message>
        <source>Pitstop duration</source>
        <translation>Dauer des Zwischenstopps</translation>
    </message>
    <message>
        <source>Nr</source>
        <translation>Nr.</translation>
    </message>
    <message>
        <source>Record %1 of %2</source>
        <translation>Eintrag %1 von %2</translation>
    </message>
    <message>
        <source>No GPS</source>
        <translation>Kein GPS</translation>
    </message>
    <message>
        <source>Private</source>
        <translation>Privat</translation>
    </message>
    <message>
        <source>Business</source>
        <translation>Geschäftlich</translation>
    </message>
    <message>
        <source>Commute</source>
        <translation>Arbeitsweg</translation>
    </message>
</context>
<context>
    <name>kvImportRecords</name>
    <message>
        <source>Importing MileageLog records</source>
        <translation>Fahrtenbuch-Einträge werden importiert</translation>
    </message>
</context>
<context>
    <name>kvLastCheck</name>
    <message>
        <source>Last checked: %1</source>
        <translation>Zuletzt geprüft: %1</translation>
    </message>
    <message>
        <source>January</source>
        <translation>Januar</translation>
    </message>
    <message>
        <source>February</source>
        <translation>Februar</translation>
    </message>
    <message>
        <source>March</source>
        <translation>März</translation>
    </message>
    <message>
        <source>April</source>
        <translation>April</translation>
    </message>
    <message>
        <source>May</source>
        <translation>Mai</translation>
    </message>
    <message>
        <source>June</source>
        <translation>Juni</translation>
    </message>
    <message>
        <source>July</source>
        <translation>Juli</translation>
    </message>
    <message>
        <source>August</source>
        <translation>August</translation>
    </message>
    <message>
        <source>September</source>
        <translation>September</translation>
    </message>
    <message>
        <source>October</source>
        <translation>Oktober</translation>
    </message>
    <message>
        <source>November</source>
        <translation>November</translation>
    </message>
    <message>
        <source>December</source>
        <translation>Dezember</translation>
    </message>
</context>
<context>
    <name>kvLmUpdateWizard</name>
    <message>
        <source>Lumet firmware update</source>
        <translation>Lumet-Firmware-Update</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Weiter</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Introduction&lt;/h3&gt;&lt;p&gt;By clicking on &apos;Next&apos; you&apos;ll be offered the option to update the firmware on your Lumet. The firmware is specific software for the Lumet. Updates are designed to improve the performance of this software.&lt;/p&gt;&lt;p&gt;When performing the update the original firmware will be erased. It&apos;s therefore important that the update process is not interrupted. Please observe the following rules while the update is in progress:&lt;/p&gt;&lt;ul&gt;&lt;li&gt;Do not attempt to shut down your Mac or PC computer, nor the Korvane Desktop application running on it.&lt;/li&gt;&lt;li&gt;Do not remove the Lumet from the PC Interface.&lt;/li&gt;&lt;li&gt;Do not disconnect the USB connector of your PC Interface from your Mac or PC or otherwise interrupt the connection between the Lumet and your Mac or PC computer.&lt;/li&gt;&lt;li&gt;When performing the update from a notebook or other type of portable computer, please make sure it is connected to a power outlet or its batteries have been sufficiently charged.&lt;/li&gt;&lt;/ul&gt;&lt;p&gt;You&apos;ll know the update process has been completed when the message &quot;Firmware update successfully completed&quot; appears on the window of the Korvane Desktop. The Lumet will then automatically restart and perform a brief initialisation.&lt;/p&gt;</source>
        <translation>&lt;h3&gt;Einführung&lt;/h3&gt;&lt;p&gt;Wenn Sie auf „Weiter“ klicken, erhalten Sie die Möglichkeit, die Firmware Ihres Lumet zu aktualisieren. Die Firmware ist die spezielle Software des Lumet. Updates sollen die Leistung dieser Software verbessern.&lt;/p&gt;&lt;p&gt;Bei der Aktualisierung wird die ursprüngliche Firmware gelöscht. Deshalb ist es wichtig, dass der Aktualisierungsvorgang nicht unterbrochen wird. Bitte beachten Sie während der Aktualisierung die folgenden Regeln:&lt;/p&gt;&lt;ul&gt;&lt;li&gt;Fahren Sie Ihren Mac oder PC nicht herunter und beenden Sie nicht die darauf laufende Anwendung Korvane Desktop.&lt;/li&gt;&lt;li&gt;Nehmen Sie das Lumet nicht vom PC Interface ab.&lt;/li&gt;&lt;li&gt;Ziehen Sie den USB-Stecker Ihres PC Interface nicht von Ihrem Mac oder PC ab und unterbrechen Sie die Verbindung zwischen dem Lumet und Ihrem Mac oder PC auch nicht auf andere Weise.&lt;/li&gt;&lt;li&gt;Wenn Sie die Aktualisierung auf einem Notebook oder einem anderen tragbaren Computer durchführen, sorgen Sie dafür, dass es an eine Steckdose angeschlossen oder sein Akku ausreichend geladen ist.&lt;/li&gt;&lt;/ul&gt;&lt;p&gt;Die Aktualisierung ist abgeschlossen, wenn im Fenster von Korvane Desktop die Meldung „Firmware-Update erfolgreich abgeschlossen“ erscheint. Der Lumet startet dann automatisch neu und führt eine kurze Initialisierung durch.&lt;/p&gt;</translation>
    </message>
</context>
<context>
    <name>kvLmUpdateWizardPage1</name>
    <message>
        <source>Start update</source>
        <translation>Update starten</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Lumet firmware update&lt;/h3&gt;&lt;p&gt;Click on the &quot;%1&quot; button to start updating the firmware.&lt;/p&gt;&lt;p&gt;&lt;b&gt;Attention:&lt;/b&gt; Make sure the update process will not be interrupted!&lt;/p&gt;</source>
        <translation>&lt;h3&gt;Lumet-Firmware-Update&lt;/h3&gt;&lt;p&gt;Klicken Sie auf die Schaltfläche „%1“, um die Aktualisierung der Firmware zu starten.&lt;/p&gt;&lt;p&gt;&lt;b&gt;Achtung:&lt;/b&gt; Stellen Sie sicher, dass der Aktualisierungsvorgang nicht unterbrochen wird!&lt;/p&gt;</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Finish</source>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>Update error</source>
        <translation>Update-Fehler</translation>
    </message>
    <message>
        <source>The update can not be started.</source>
        <translation>Das Update kann nicht gestartet werden.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Update file error</source>
        <translation>Fehler in der Update-Datei</translation>
    </message>
    <message>
        <source>The update file can not be used.</source>
        <translation>Die Update-Datei kann nicht verwendet werden.</translation>
    </message>
    <message>
        <source>&lt;p&gt;The firmware update was not completed. Please perform this update again.&lt;/p&gt;</source>
        <translation>&lt;p&gt;Das Firmware-Update wurde nicht abgeschlossen. Bitte führen Sie dieses Update erneut durch.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;The firmware update has been successfully completed.&lt;/p&gt;&lt;p&gt;One more moment please: the Lumet will now automatically restart and perform a brief initialisation.&lt;/p&gt;</source>
        <translation>&lt;p&gt;Das Firmware-Update wurde erfolgreich abgeschlossen.&lt;/p&gt;&lt;p&gt;Einen Moment bitte: Der Lumet startet jetzt automatisch neu und führt eine kurze Initialisierung durch.&lt;/p&gt;</translation>
    </message>
</context>
<context>
    <name>kvMileagelogProxyModel</name>
    <message>
        <source>Private</source>
        <translation>Privat</translation>
    </message>
    <message>
        <source>Business</source>
        <translation>Geschäftlich</translation>
    </message>
    <message>
        <source>Commute</source>
        <translation>Arbeitsweg</translation>
    </message>
    <message>
        <source>No GPS</source>
        <translation>Kein GPS</translation>
    </message>
</context>
<context>
    <name>kvMileagelogView</name>
    <message>
        <source>Delete selected record(s)</source>
        <translation>Ausgewählte Einträge löschen</translation>
    </message>
    <message>
        <source>Insert new record before</source>
        <translation>Neuen Eintrag davor einfügen</translation>
    </message>
    <message>
        <source>Insert new record after</source>
        <translation>Neuen Eintrag danach einfügen</translation>
    </message>
    <message>
        <source>Get Info</source>
        <translation>Informationen</translation>
    </message>
    <message>
        <source>Ctrl+I</source>
        <translation>Ctrl+I</translation>
    </message>
    <message>
        <source>Add record</source>
        <translation>Eintrag hinzufügen</translation>
    </message>
    <message>
        <source>The new record could not be added to the library.</source>
        <translation>Der neue Eintrag konnte nicht zur Bibliothek hinzugefügt werden.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Records cannot be added or deleted now. Please wait until the running import has finished and try again.</source>
        <translation>Einträge können jetzt nicht hinzugefügt oder gelöscht werden. Bitte warten Sie, bis der laufende Import abgeschlossen ist, und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>The records of the folder &quot;%1&quot; could not be read from the library.</source>
        <translation>Die Einträge des Ordners &quot;%1&quot; konnten nicht aus der Bibliothek gelesen werden.</translation>
    </message>
    <message>
        <source>The new record was not added: the record it was to be placed next to was changed or removed by another program.</source>
        <translation>Der neue Eintrag wurde nicht hinzugefügt: Der Eintrag, neben dem er stehen sollte, wurde von einem anderen Programm geändert oder entfernt.</translation>
    </message>
    <message>
        <source>The records could not be read from the library.</source>
        <translation>Die Einträge konnten nicht aus der Bibliothek gelesen werden.</translation>
    </message>
</context>
<context>
    <name>kvPreferencesDialog</name>
    <message>
        <source>English</source>
        <translation>Englisch</translation>
    </message>
    <message>
        <source>Nederlands</source>
        <translation>Niederländisch</translation>
    </message>
    <message>
        <source>Deutsch</source>
        <translation>Deutsch</translation>
    </message>
    <message>
        <source>Espanol</source>
        <translation>Spanisch</translation>
    </message>
    <message>
        <source>Kilometers</source>
        <translation>Kilometer</translation>
    </message>
    <message>
        <source>Miles</source>
        <translation>Meilen</translation>
    </message>
    <message>
        <source>not </source>
        <translation>nicht </translation>
    </message>
    <message>
        <source>Radar Alerting is %1allowed.</source>
        <comment>Radar Alerting is (not) allowed.</comment>
        <translation>Radarwarnung ist %1erlaubt.</translation>
    </message>
    <message>
        <source>Laser Alerting is %1allowed.</source>
        <comment>Laser Alerting is (not) allowed.</comment>
        <translation>Laserwarnung ist %1erlaubt.</translation>
    </message>
    <message>
        <source>Laser Shielding is %1allowed.</source>
        <comment>Laser Shielding is (not) allowed.</comment>
        <translation>Laserabwehr ist %1erlaubt.</translation>
    </message>
    <message>
        <source>The preferences could not be saved. Please check that your settings folder is writable and try again.</source>
        <translation>Die Einstellungen konnten nicht gespeichert werden. Bitte prüfen Sie, ob Ihr Einstellungsordner beschreibbar ist, und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>The vehicle information could not be saved in the database.</source>
        <translation>Die Fahrzeugdaten konnten nicht in der Datenbank gespeichert werden.</translation>
    </message>
    <message>
        <source>Do you want to remove this device from the known Korvane devices?
Its database is not deleted.</source>
        <translation>Möchten Sie dieses Gerät aus den bekannten Korvane-Geräten entfernen?
Seine Datenbank wird nicht gelöscht.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Vehicle information: %1 &quot;%2&quot;</source>
        <translation>Fahrzeugdaten: %1 „%2“</translation>
    </message>
</context>
<context>
    <name>kvPrintRecords</name>
    <message>
        <source>AlertBook data</source>
        <translation>Warnprotokoll</translation>
    </message>
    <message>
        <source>Period</source>
        <translation>Zeitraum</translation>
    </message>
    <message>
        <source>to</source>
        <translation>bis</translation>
    </message>
    <message>
        <source>Page</source>
        <translation>Seite</translation>
    </message>
    <message>
        <source>Driver</source>
        <translation>Fahrer</translation>
    </message>
    <message>
        <source>License</source>
        <translation>Kennzeichen</translation>
    </message>
    <message>
        <source>Vehicle</source>
        <translation>Fahrzeug</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Trip #</source>
        <translation>Fahrt Nr.</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>End</source>
        <translation>Ende</translation>
    </message>
    <message>
        <source>Distance</source>
        <translation>Strecke</translation>
    </message>
    <message>
        <source>From</source>
        <translation>Von</translation>
    </message>
    <message>
        <source>To</source>
        <translation>Nach</translation>
    </message>
    <message>
        <source>Route</source>
        <translation>Route</translation>
    </message>
    <message>
        <source>Destination</source>
        <translation>Ziel</translation>
    </message>
    <message>
        <source>Notes</source>
        <translation>Notizen</translation>
    </message>
    <message>
        <source>Trip type</source>
        <translation>Fahrtart</translation>
    </message>
    <message>
        <source>mph</source>
        <translation>mph</translation>
    </message>
    <message>
        <source>kph</source>
        <translation>km/h</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Uhrzeit</translation>
    </message>
    <message>
        <source>Trap type</source>
        <translation>Kontrollart</translation>
    </message>
    <message>
        <source>Speed (%1)</source>
        <translation>Geschwindigkeit (%1)</translation>
    </message>
    <message>
        <source>Trap details</source>
        <translation>Kontrolldetails</translation>
    </message>
    <message>
        <source>Location</source>
        <translation>Ort</translation>
    </message>
    <message>
        <source>Direction (%1)</source>
        <translation>Richtung (%1)</translation>
    </message>
    <message>
        <source>GPS Coordinate</source>
        <translation>GPS-Koordinate</translation>
    </message>
    <message>
        <source>No GPS</source>
        <translation>Kein GPS</translation>
    </message>
    <message>
        <source>Private</source>
        <translation>Privat</translation>
    </message>
    <message>
        <source>Business</source>
        <translation>Geschäftlich</translation>
    </message>
    <message>
        <source>Commute</source>
        <translation>Arbeitsweg</translation>
    </message>
    <message>
        <source>miles</source>
        <translation>Meilen</translation>
    </message>
    <message>
        <source>kilometers</source>
        <translation>Kilometer</translation>
    </message>
    <message>
        <source>mile</source>
        <translation>mi</translation>
    </message>
    <message>
        <source>km</source>
        <translation>km</translation>
    </message>
    <message>
        <source>over</source>
        <translation>in</translation>
    </message>
    <message>
        <source>trips</source>
        <translation>Fahrten</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source>Summary</source>
        <translation>Zusammenfassung</translation>
    </message>
    <message>
        <source>Private %1</source>
        <translation>Privat %1</translation>
    </message>
    <message>
        <source>Business %1</source>
        <translation>Geschäftlich %1</translation>
    </message>
    <message>
        <source>Commute %1</source>
        <translation>Arbeitsweg %1</translation>
    </message>
    <message>
        <source>Total %1</source>
        <translation>Gesamt %1</translation>
    </message>
    <message>
        <source>Jan</source>
        <translation>Jan</translation>
    </message>
    <message>
        <source>Feb</source>
        <translation>Feb</translation>
    </message>
    <message>
        <source>Mar</source>
        <translation>Mär</translation>
    </message>
    <message>
        <source>Apr</source>
        <translation>Apr</translation>
    </message>
    <message>
        <source>May</source>
        <translation>Mai</translation>
    </message>
    <message>
        <source>Jun</source>
        <translation>Jun</translation>
    </message>
    <message>
        <source>Jul</source>
        <translation>Jul</translation>
    </message>
    <message>
        <source>Aug</source>
        <translation>Aug</translation>
    </message>
    <message>
        <source>Sep</source>
        <translation>Sep</translation>
    </message>
    <message>
        <source>Oct</source>
        <translation>Okt</translation>
    </message>
    <message>
        <source>Nov</source>
        <translation>Nov</translation>
    </message>
    <message>
        <source>Dec</source>
        <translation>Dez</translation>
    </message>
    <message>
        <source>January</source>
        <translation>Januar</translation>
    </message>
    <message>
        <source>February</source>
        <translation>Februar</translation>
    </message>
    <message>
        <source>March</source>
        <translation>März</translation>
    </message>
    <message>
        <source>April</source>
        <translation>April</translation>
    </message>
    <message>
        <source>June</source>
        <translation>Juni</translation>
    </message>
    <message>
        <source>July</source>
        <translation>Juli</translation>
    </message>
    <message>
        <source>August</source>
        <translation>August</translation>
    </message>
    <message>
        <source>September</source>
        <translation>September</translation>
    </message>
    <message>
        <source>October</source>
        <translation>Oktober</translation>
    </message>
    <message>
        <source>November</source>
        <translation>November</translation>
    </message>
    <message>
        <source>December</source>
        <translation>Dezember</translation>
    </message>
    <message>
        <source>MileageLog data</source>
        <translation>Fahrtenbuch</translation>
    </message>
</context>
<context>
    <name>kvRegionWizard</name>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Weiter</translation>
    </message>
    <message>
        <source>Finish</source>
        <translation>Fertigstellen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Update Settings</source>
        <translation>Update-Einstellungen</translation>
    </message>
    <message>
        <source>Many countries in the world, but even within the European Union, have their own, unique rules and regulations when it comes to interacting with police speed traps. In this light some established liberties, such as the right to receive information, seem to have been discarded in some countries. Nevertheless, it is the responsibility of the user to make sure you know and abide by all applicable law.

In order to help you ensure that your Korvane keeps complying with your local rules and regulations, it is important to correctly answer the following questions. Future software updates will take into account the provided information, so no conflicting functionalities will be available on your Korvane.</source>
        <translation>Viele Länder der Welt, selbst innerhalb der Europäischen Union, haben eigene Vorschriften für den Umgang mit polizeilichen Geschwindigkeitskontrollen. Dabei scheinen in manchen Ländern selbst etablierte Freiheiten wie das Recht auf Information aufgegeben worden zu sein. Dennoch liegt es in der Verantwortung des Benutzers, alle geltenden Gesetze zu kennen und einzuhalten.

Damit Ihr Korvane weiterhin den örtlichen Vorschriften entspricht, ist es wichtig, die folgenden Fragen richtig zu beantworten. Künftige Software-Updates berücksichtigen Ihre Angaben, sodass auf Ihrem Korvane keine Funktionen verfügbar sind, die ihnen widersprechen.</translation>
    </message>
    <message>
        <source>Click &apos;Finish&apos; to set your Update Settings.  If required you can reset your Update Settings under &apos;%1&apos; → &apos;%2&apos; → &apos;%3&apos;.</source>
        <translation>Klicken Sie auf „Fertigstellen“, um Ihre Update-Einstellungen zu speichern.  Bei Bedarf können Sie sie unter „%1“ → „%2“ → „%3“ ändern.</translation>
    </message>
</context>
<context>
    <name>kvRegionWizardPage1</name>
    <message>
        <source>Are you allowed to use Radar Alerting functionality in your country?</source>
        <translation>Dürfen Sie in Ihrem Land Radarwarnungen nutzen?</translation>
    </message>
</context>
<context>
    <name>kvRegionWizardPage2</name>
    <message>
        <source>Are you allowed to use Laser Alerting functionality in your country? </source>
        <translation>Dürfen Sie in Ihrem Land Laserwarnungen nutzen? </translation>
    </message>
</context>
<context>
    <name>kvRegionWizardPage3</name>
    <message>
        <source>Are you allowed to use BeamGuard functionality in your country?</source>
        <translation>Dürfen Sie in Ihrem Land BeamGuard nutzen?</translation>
    </message>
</context>
<context>
    <name>kvRemoveRecordsMessageBox</name>
    <message>
        <source>Are you sure you want to permanently delete the selected record(s)?</source>
        <translation>Möchten Sie die ausgewählten Einträge wirklich endgültig löschen?</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
</context>
<context>
    <name>kvServerTextView</name>
    <message>
        <source>This text has been shortened: it is too long or too complex to be shown in full.</source>
        <translation>Dieser Text wurde gekürzt: Er ist zu lang oder zu komplex, um vollständig angezeigt zu werden.</translation>
    </message>
</context>
<context>
    <name>kvSmartSelectionDialog</name>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Trip #</source>
        <translation>Fahrt Nr.</translation>
    </message>
    <message>
        <source>Trip type</source>
        <translation>Fahrtart</translation>
    </message>
    <message>
        <source>Start time</source>
        <translation>Startzeit</translation>
    </message>
    <message>
        <source>End time</source>
        <translation>Endzeit</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Dauer</translation>
    </message>
    <message>
        <source>Start (%1)</source>
        <translation>Start (%1)</translation>
    </message>
    <message>
        <source>End (%1)</source>
        <translation>Ende (%1)</translation>
    </message>
    <message>
        <source>Distance</source>
        <translation>Strecke</translation>
    </message>
    <message>
        <source>From postal</source>
        <translation>PLZ von</translation>
    </message>
    <message>
        <source>From street</source>
        <translation>Straße von</translation>
    </message>
    <message>
        <source>From city</source>
        <translation>Ort von</translation>
    </message>
    <message>
        <source>To postal</source>
        <translation>PLZ nach</translation>
    </message>
    <message>
        <source>To street</source>
        <translation>Straße nach</translation>
    </message>
    <message>
        <source>To city</source>
        <translation>Ort nach</translation>
    </message>
    <message>
        <source>Pitstop</source>
        <translation>Zwischenstopp</translation>
    </message>
    <message>
        <source>Route</source>
        <translation>Route</translation>
    </message>
    <message>
        <source>Notes</source>
        <translation>Notizen</translation>
    </message>
    <message>
        <source>From GPS location</source>
        <translation>GPS-Position von</translation>
    </message>
    <message>
        <source>To GPS location</source>
        <translation>GPS-Position nach</translation>
    </message>
    <message>
        <source>contains</source>
        <translation>enthält</translation>
    </message>
    <message>
        <source>does not contain</source>
        <translation>enthält nicht</translation>
    </message>
    <message>
        <source>is</source>
        <translation>ist</translation>
    </message>
    <message>
        <source>is not</source>
        <translation>ist nicht</translation>
    </message>
    <message>
        <source>starts with</source>
        <translation>beginnt mit</translation>
    </message>
    <message>
        <source>ends with</source>
        <translation>endet mit</translation>
    </message>
    <message>
        <source>is greater than</source>
        <translation>ist größer als</translation>
    </message>
    <message>
        <source>is less than</source>
        <translation>ist kleiner als</translation>
    </message>
    <message>
        <source>is on or after</source>
        <translation>ist am oder nach dem</translation>
    </message>
    <message>
        <source>is on or before</source>
        <translation>ist am oder vor dem</translation>
    </message>
    <message>
        <source>is after</source>
        <translation>ist nach</translation>
    </message>
    <message>
        <source>is before</source>
        <translation>ist vor</translation>
    </message>
    <message>
        <source>Private</source>
        <translation>Privat</translation>
    </message>
    <message>
        <source>Business</source>
        <translation>Geschäftlich</translation>
    </message>
    <message>
        <source>Commute</source>
        <translation>Arbeitsweg</translation>
    </message>
    <message>
        <source>Edit Smart MileageLog folder</source>
        <translation>Intelligenten Fahrtenbuch-Ordner bearbeiten</translation>
    </message>
    <message>
        <source>New Smart MileageLog folder</source>
        <translation>Neuer intelligenter Fahrtenbuch-Ordner</translation>
    </message>
    <message>
        <source>mi</source>
        <translation>mi</translation>
    </message>
    <message>
        <source>km</source>
        <translation>km</translation>
    </message>
    <message>
        <source>Rule kept as stored: %1, operator %2, type %3, value &quot;%4&quot;</source>
        <translation>Regel bleibt wie gespeichert: %1, Operator %2, Typ %3, Wert „%4“</translation>
    </message>
    <message>
        <source>There already is a folder with the name: &quot;%1&quot;.
Please use a name that doesn&apos;t exist yet.</source>
        <translation>Es gibt bereits einen Ordner mit dem Namen: „%1“.
Bitte wählen Sie einen Namen, der noch nicht existiert.</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>The smart folder &quot;%1&quot; could not be saved.
The library may be read-only or damaged; nothing was changed.</source>
        <translation>Der intelligente Ordner „%1“ konnte nicht gespeichert werden.
Die Bibliothek ist möglicherweise schreibgeschützt oder beschädigt; es wurde nichts geändert.</translation>
    </message>
    <message>
        <source>the new name &quot;%1&quot;</source>
        <translation>der neue Name „%1“</translation>
    </message>
    <message>
        <source>the rules</source>
        <translation>die Regeln</translation>
    </message>
    <message>
        <source>whether all or any rule must match</source>
        <translation>ob alle oder eine der Regeln erfüllt sein müssen</translation>
    </message>
    <message>
        <source>Smart folder &quot;%1&quot;: %2</source>
        <translation>Intelligenter Ordner „%1“: %2</translation>
    </message>
    <message>
        <source>Smart folder &quot;%1&quot;: added</source>
        <translation>Intelligenter Ordner „%1“: hinzugefügt</translation>
    </message>
</context>
<context>
    <name>kvSoftwareUpdateDialog</name>
    <message>
        <source>Your Korvane Desktop application is up to date.</source>
        <translation>Ihre Anwendung Korvane Desktop ist auf dem neuesten Stand.</translation>
    </message>
    <message>
        <source>No updates are available at this time.</source>
        <translation>Zurzeit sind keine Updates verfügbar.</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>The Korvane Desktop cannot check for software updates at this moment, since it is not possible to connect with the server. Please make sure your internet connection is active or try again later.</source>
        <translation>Korvane Desktop kann zurzeit nicht nach Software-Updates suchen, da keine Verbindung zum Server hergestellt werden kann. Bitte prüfen Sie, ob Ihre Internetverbindung aktiv ist, oder versuchen Sie es später erneut.</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Downloading..</source>
        <translation>Wird heruntergeladen..</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>The update archive contains errors and cannot be installed. Please download the Korvane Desktop update again.</source>
        <translation>Das Update-Archiv enthält Fehler und kann nicht installiert werden. Bitte laden Sie das Update für Korvane Desktop erneut herunter.</translation>
    </message>
    <message>
        <source>The Korvane Desktop update has been downloaded.</source>
        <translation>Das Update für Korvane Desktop wurde heruntergeladen.</translation>
    </message>
    <message>
        <source>It cannot be verified, so Korvane Desktop does not start it. The update is in this folder:</source>
        <translation>Es kann nicht überprüft werden, daher startet Korvane Desktop es nicht. Das Update befindet sich in diesem Ordner:</translation>
    </message>
    <message>
        <source>Korvane Desktop will close now in order to perform the update.</source>
        <translation>Korvane Desktop wird jetzt beendet, um das Update durchzuführen.</translation>
    </message>
    <message>
        <source>A Korvane Desktop update is available:</source>
        <translation>Ein Update für Korvane Desktop ist verfügbar:</translation>
    </message>
</context>
<context>
    <name>kvUpdateFilePanel</name>
    <message>
        <source>Load Trapola...</source>
        <translation>Trapola laden...</translation>
    </message>
    <message>
        <source>Check for beta updates...</source>
        <translation>Nach Beta-Updates suchen...</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>kvUpgrade</name>
    <message>
        <source>Converting database to latest version..</source>
        <translation>Datenbank wird auf die neueste Version umgestellt..</translation>
    </message>
</context>
<context>
    <name>kvloadktl</name>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Select a Trapola file</source>
        <translation>Trapola-Datei auswählen</translation>
    </message>
    <message>
        <source>Trapola files (%1)</source>
        <translation>Trapola-Dateien (%1)</translation>
    </message>
    <message>
        <source>Your Korvane device does not currently support this Trapola version. Please check for software updates.</source>
        <comment>trapola version warning</comment>
        <translation>Ihr Korvane-Gerät unterstützt diese Trapola-Version derzeit nicht. Bitte suchen Sie nach Software-Updates.</translation>
    </message>
</context>
<context>
    <name>kvloadsoundsktl</name>
    <message>
        <source>Select a QRI Sounds file</source>
        <translation>QRI-Sounds-Datei auswählen</translation>
    </message>
    <message>
        <source>QRI Sounds files (*.qri_snd)</source>
        <translation>QRI-Sounds-Dateien (*.qri_snd)</translation>
    </message>
    <message>
        <source>Select a Trapola file</source>
        <translation>Trapola-Datei auswählen</translation>
    </message>
    <message>
        <source>Trapola files (*.ktl *.tl2)</source>
        <translation>Trapola-Dateien (*.ktl *.tl2)</translation>
    </message>
    <message>
        <source>Your Korvane QRI does not currently support this Trapola version. Please check for Korvane Operating System software updates first.</source>
        <comment>trapola version warning</comment>
        <translation>Ihr Korvane QRI unterstützt diese Trapola-Version derzeit nicht. Bitte suchen Sie zuerst nach Updates für das Korvane-Betriebssystem.</translation>
    </message>
</context>
</TS>
