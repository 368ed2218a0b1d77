<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="nl_NL">
<context>
    <name>KorvaneDesktop</name>
    <message>
        <source>Search</source>
        <translation>Zoeken</translation>
    </message>
    <message>
        <source>KORVANE DEVICE</source>
        <translation>KORVANE-APPARAAT</translation>
    </message>
    <message>
        <source>No device connected</source>
        <translation>Geen apparaat aangesloten</translation>
    </message>
    <message>
        <source>DATABASE</source>
        <translation>DATABASE</translation>
    </message>
    <message>
        <source>No database open</source>
        <translation>Geen database geopend</translation>
    </message>
    <message>
        <source>MileageLog</source>
        <translation>Ritregistratie</translation>
    </message>
    <message>
        <source>AlertBook</source>
        <translation>Meldingenlog</translation>
    </message>
    <message>
        <source>MILEAGELOG FOLDERS</source>
        <translation>RITREGISTRATIEMAPPEN</translation>
    </message>
    <message>
        <source>Connected to
Korvane Desktop</source>
        <comment>LM text</comment>
        <translation>Verbonden met
Korvane Desktop</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Bestand</translation>
    </message>
    <message>
        <source>New MileageLog folder</source>
        <translation>Nieuwe ritregistratiemap</translation>
    </message>
    <message>
        <source>New Smart MileageLog folder...</source>
        <translation>Nieuwe slimme ritregistratiemap...</translation>
    </message>
    <message>
        <source>Create new database...</source>
        <translation>Nieuwe database aanmaken...</translation>
    </message>
    <message>
        <source>Open existing database...</source>
        <translation>Bestaande database openen...</translation>
    </message>
    <message>
        <source>Close current database</source>
        <translation>Huidige database sluiten</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>Voorkeuren</translation>
    </message>
    <message>
        <source>Export...</source>
        <translation>Exporteren...</translation>
    </message>
    <message>
        <source>Print...</source>
        <translation>Afdrukken...</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Afsluiten</translation>
    </message>
    <message>
        <source>Ctrl+Q</source>
        <translation>Ctrl+Q</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Bewerken</translation>
    </message>
    <message>
        <source>&amp;Cut</source>
        <translation>K&amp;nippen</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopiëren</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>&amp;Plakken</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Verwijderen</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Alles selecteren</translation>
    </message>
    <message>
        <source>Select None</source>
        <translation>Niets selecteren</translation>
    </message>
    <message>
        <source>Shift+Ctrl+A</source>
        <translation>Shift+Ctrl+A</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Ongedaan maken</translation>
    </message>
    <message>
        <source>Records</source>
        <translation>Records</translation>
    </message>
    <message>
        <source>Korvane device</source>
        <translation>Korvane-apparaat</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Over</translation>
    </message>
    <message>
        <source>Check for Korvane Desktop update</source>
        <translation>Controleren op update van Korvane Desktop</translation>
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
        <translation>Versie %1.%2.%3</translation>
    </message>
    <message>
        <source>Copyright %1 Korvane. All rights reserved.</source>
        <translation>Copyright %1 Korvane. Alle rechten voorbehouden.</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>Bezig met laden...</translation>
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
        <translation>Weet u zeker dat u de geselecteerde record(s) definitief wilt verwijderen?</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuleren</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Verwijderen</translation>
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
