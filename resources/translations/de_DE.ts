<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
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
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Radar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Trapola</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Specs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Laser</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation type="unfinished"></translation>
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
</context>
<context>
    <name>kvDatabase</name>
    <message>
        <source>The database &quot;%1&quot; appears to be corrupted and cannot be opened. For further help please contact your local Korvane distributor.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ok</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kvDownloadManager</name>
    <message>
        <source>Downloading</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kvImportRecords</name>
    <message>
        <source>Importing MileageLog records</source>
        <translation type="unfinished"></translation>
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
    <name>kvUpgrade</name>
    <message>
        <source>Converting database to latest version..</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
