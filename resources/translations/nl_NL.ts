<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="nl_NL">
<context>
    <name>AboutDialog</name>
    <message>
        <source>About Korvane Desktop</source>
        <translation>Over Korvane Desktop</translation>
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
        <translation>Exporteren als CSV-bestand</translation>
    </message>
    <message>
        <source>Please choose the file layout:</source>
        <translation>Kies de indeling van het bestand:</translation>
    </message>
    <message>
        <source>Full report layout</source>
        <translation>Volledig overzicht</translation>
    </message>
    <message>
        <source>Tax report layout</source>
        <translation>Overzicht voor de belastingdienst</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuleren</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Exporteren</translation>
    </message>
</context>
<context>
    <name>DeviceRegistration</name>
    <message>
        <source>Vehicle information</source>
        <translation>Voertuiggegevens</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Opslaan</translation>
    </message>
    <message>
        <source>In order for this database to correctly track your MileageLog and
AlertBook data it is required to enter the information below.</source>
        <translation>Om de gegevens van uw ritregistratie en meldingenlog correct in deze database
bij te houden, moet u de onderstaande gegevens invullen.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuleren</translation>
    </message>
    <message>
        <source>Make of vehicle:</source>
        <translation>Merk voertuig:</translation>
    </message>
    <message>
        <source>Model of vehicle:</source>
        <translation>Model voertuig:</translation>
    </message>
    <message>
        <source>License plate:</source>
        <translation>Kenteken:</translation>
    </message>
    <message>
        <source>Name of driver:</source>
        <translation>Naam bestuurder:</translation>
    </message>
    <message>
        <source>This information is strictly for your own references and for use in reports
you choose to generate. Korvane Desktop will not communicate any of this
information over the internet to Korvane, nor to any other parties.</source>
        <translation>Deze gegevens zijn uitsluitend bestemd voor uw eigen administratie en
voor de rapporten die u zelf maakt. Korvane Desktop verstuurt deze
gegevens niet via internet naar Korvane of naar andere partijen.</translation>
    </message>
</context>
<context>
    <name>Device_Base</name>
    <message>
        <source>The Korvane device did not accept the request. Please wait a moment and try again.</source>
        <translation>Het Korvane-apparaat heeft het verzoek niet aangenomen. Wacht even en probeer het opnieuw.</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Ok</translation>
    </message>
    <message>
        <source>Update error</source>
        <translation>Updatefout</translation>
    </message>
    <message>
        <source>The update can not be started.</source>
        <translation>De update kan niet worden gestart.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Update file error</source>
        <translation>Fout in updatebestand</translation>
    </message>
    <message>
        <source>The update file can not be used.</source>
        <translation>Het updatebestand kan niet worden gebruikt.</translation>
    </message>
    <message>
        <source>Korvane Desktop cannot check now whether this log data has been imported before.</source>
        <translation>Korvane Desktop kan nu niet controleren of deze loggegevens al eerder zijn geïmporteerd.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuleren</translation>
    </message>
    <message>
        <source>Try again</source>
        <translation>Opnieuw proberen</translation>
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
        <translation>Merk voertuig</translation>
    </message>
    <message>
        <source>Model of vehicle</source>
        <translation>Model voertuig</translation>
    </message>
    <message>
        <source>Licence plate</source>
        <translation>Kenteken</translation>
    </message>
    <message>
        <source>Name of driver</source>
        <translation>Naam bestuurder</translation>
    </message>
    <message>
        <source>Memory</source>
        <translation>Geheugen</translation>
    </message>
    <message>
        <source>Import log to database</source>
        <translation>Log importeren</translation>
    </message>
    <message>
        <source>Erase Lumet</source>
        <translation>Lumet wissen</translation>
    </message>
    <message>
        <source>Software versions</source>
        <translation>Softwareversies</translation>
    </message>
    <message>
        <source>Korvane Operating System</source>
        <translation>Korvane-besturingssysteem</translation>
    </message>
    <message>
        <source>Lumet firmware</source>
        <translation>Lumet-firmware</translation>
    </message>
    <message>
        <source>Harmonet firmware</source>
        <translation>Harmonet-firmware</translation>
    </message>
    <message>
        <source>Lumora firmware</source>
        <translation>Lumora-firmware</translation>
    </message>
    <message>
        <source>Check for QRI updates</source>
        <translation>Zoeken naar QRI-updates</translation>
    </message>
    <message>
        <source>Trapola and Sounds</source>
        <translation>Trapola en Sounds</translation>
    </message>
    <message>
        <source>Use the &apos;Load&apos; button to help install a new Trapola or Sounds file on your QRI</source>
        <comment>KTL and Sounds introtext</comment>
        <translation>Gebruik de knop &apos;Laden&apos; om een nieuw Trapola- of Sounds-bestand op uw QRI te installeren</translation>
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
        <translation>Opties</translation>
    </message>
    <message>
        <source>Automatically check for QRI updates when Lumet is connected</source>
        <translation>Automatisch zoeken naar QRI-updates wanneer de Lumet wordt aangesloten</translation>
    </message>
    <message>
        <source>N/A</source>
        <translation>n.v.t.</translation>
    </message>
    <message>
        <source>Empty</source>
        <comment>Flash content</comment>
        <translation>Leeg</translation>
    </message>
    <message>
        <source>MileageLog data</source>
        <comment>Flash content</comment>
        <translation>ritregistratiegegevens</translation>
    </message>
    <message>
        <source>Trapola data</source>
        <comment>Flash content</comment>
        <translation>Trapola-gegevens</translation>
    </message>
    <message>
        <source>Trapola data (demo)</source>
        <comment>Flash content</comment>
        <translation>Trapola-gegevens (demo)</translation>
    </message>
    <message>
        <source>QRI QX-01/QX-02 KOS update</source>
        <comment>Flash content</comment>
        <translation>QRI QX-01/QX-02 KOS-update</translation>
    </message>
    <message>
        <source>QRI QX-01/QX-02 KOS update (demo)</source>
        <comment>Flash content</comment>
        <translation>QRI QX-01/QX-02 KOS-update (demo)</translation>
    </message>
    <message>
        <source>QRI QX-03 KOS update</source>
        <comment>Flash content</comment>
        <translation>QRI QX-03 KOS-update</translation>
    </message>
    <message>
        <source>QRI QX-03 KOS update (demo)</source>
        <comment>Flash content</comment>
        <translation>QRI QX-03 KOS-update (demo)</translation>
    </message>
    <message>
        <source>TU firmware</source>
        <comment>Flash content</comment>
        <translation>TU-firmware</translation>
    </message>
    <message>
        <source>WEN firmware</source>
        <comment>Flash content</comment>
        <translation>WEN-firmware</translation>
    </message>
    <message>
        <source>QRI Sounds</source>
        <comment>Flash content</comment>
        <translation>QRI Sounds</translation>
    </message>
    <message>
        <source>QRI Sounds (demo)</source>
        <comment>Flash content</comment>
        <translation>QRI Sounds (demo)</translation>
    </message>
    <message>
        <source>Unknown</source>
        <comment>Flash content</comment>
        <translation>Onbekend</translation>
    </message>
    <message>
        <source>Importing log data</source>
        <translation>Loggegevens importeren</translation>
    </message>
    <message>
        <source>Check for QRI software updates...</source>
        <translation>Controleren op QRI-software-updates...</translation>
    </message>
    <message>
        <source>Load Sounds or Trapola...</source>
        <translation>Geluiden of Trapola laden...</translation>
    </message>
    <message>
        <source>Check for beta updates...</source>
        <translation>Controleren op bèta-updates...</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Importeren</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuleren</translation>
    </message>
    <message>
        <source>The log data stored on this Lumet has already been imported. Importing the log data again could create duplicate entries.

Do you want to proceed anyhow?</source>
        <translation>De op deze Lumet opgeslagen loggegevens zijn al geïmporteerd. Opnieuw importeren kan dubbele items opleveren.

Wilt u toch doorgaan?</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nee</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>Erase</source>
        <translation>Wissen</translation>
    </message>
    <message>
        <source>Make sure that important information, such as your Mileage Log data, has been imported to the Korvane Desktop before erasing data from your Lumet.</source>
        <translation>Zorg ervoor dat belangrijke informatie, zoals uw ritregistratiegegevens, in de Korvane Desktop is geïmporteerd voordat u gegevens van uw Lumet wist.</translation>
    </message>
    <message>
        <source>Your Lumet already contains data. This will be erased by performing the update. Make sure that important information, such as your Mileage Log data, has been imported to the Korvane Desktop before you continue.</source>
        <translation>Uw Lumet bevat al gegevens. Deze worden bij het uitvoeren van de update gewist. Zorg ervoor dat belangrijke informatie, zoals uw ritregistratiegegevens, in de Korvane Desktop is geïmporteerd voordat u verdergaat.</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Doorgaan</translation>
    </message>
    <message>
        <source>The connection with the Lumet was lost before the operation was completed. Please connect the Lumet again and retry.</source>
        <translation>De verbinding met de Lumet is verbroken voordat de bewerking was voltooid. Sluit de Lumet opnieuw aan en probeer het nog eens.</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Reading data from Lumet</source>
        <translation>Gegevens van Lumet lezen</translation>
    </message>
    <message>
        <source>The log data could not be imported. The database is unchanged and the log data is still on your Lumet.</source>
        <translation>De loggegevens konden niet worden geïmporteerd. De database is niet gewijzigd en de loggegevens staan nog op uw Lumet.</translation>
    </message>
    <message>
        <source>Erasing Lumet</source>
        <translation>Lumet wissen</translation>
    </message>
    <message>
        <source>QRI</source>
        <translation>QRI</translation>
    </message>
    <message>
        <source>Writing update to Lumet</source>
        <translation>Update naar Lumet schrijven</translation>
    </message>
    <message>
        <source>We recommend that you check here regularly to find and install all available software updates for your Korvane.</source>
        <translation>Wij raden u aan hier regelmatig te controleren of er software-updates voor uw Korvane zijn en deze te installeren.</translation>
    </message>
    <message>
        <source>&lt;p&gt;&lt;b&gt;Attention:&lt;/b&gt;&lt;/p&gt;&lt;p&gt;Your Lumet contains MileageLog data. Make sure this data has been imported to the Korvane Desktop before proceeding! It is not possible to check for software updates when the Lumet still contains MileageLog data.&lt;/p&gt;</source>
        <translation>&lt;p&gt;&lt;b&gt;Let op:&lt;/b&gt;&lt;/p&gt;&lt;p&gt;Uw Lumet bevat ritregistratiegegevens. Zorg ervoor dat deze gegevens in de Korvane Desktop zijn geïmporteerd voordat u verdergaat! Zolang de Lumet nog ritregistratiegegevens bevat, kan niet op software-updates worden gecontroleerd.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>The log data has been successfully imported to the Korvane Desktop.

Is it okay to erase the original log data on your Lumet</source>
        <translation>De loggegevens zijn met succes in de Korvane Desktop geïmporteerd.

Mogen de oorspronkelijke loggegevens op uw Lumet worden gewist?</translation>
    </message>
    <message>
        <source>The update has been successfully loaded to the Lumet.</source>
        <translation>De update is met succes in de Lumet geladen.</translation>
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
        <translation>Merk voertuig</translation>
    </message>
    <message>
        <source>Model of vehicle</source>
        <translation>Model voertuig</translation>
    </message>
    <message>
        <source>Licence plate</source>
        <translation>Kenteken</translation>
    </message>
    <message>
        <source>Name of driver</source>
        <translation>Naam bestuurder</translation>
    </message>
    <message>
        <source>Import log to database</source>
        <translation>Log importeren</translation>
    </message>
    <message>
        <source>Software versions</source>
        <translation>Softwareversies</translation>
    </message>
    <message>
        <source>Trelle software</source>
        <translation>Trelle-software</translation>
    </message>
    <message>
        <source>Harmonet firmware</source>
        <translation>Harmonet-firmware</translation>
    </message>
    <message>
        <source>Lumora firmware</source>
        <translation>Lumora-firmware</translation>
    </message>
    <message>
        <source>Check for updates</source>
        <translation>Zoeken naar updates</translation>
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
        <translation>Opties</translation>
    </message>
    <message>
        <source>Automatically check for updates when Trelle is connected</source>
        <translation>Automatisch zoeken naar updates wanneer de Trelle wordt aangesloten</translation>
    </message>
    <message>
        <source>N/A</source>
        <translation>n.v.t.</translation>
    </message>
    <message>
        <source>Importing log data</source>
        <translation>Loggegevens importeren</translation>
    </message>
    <message>
        <source>Check for Trelle software updates...</source>
        <translation>Controleren op Trelle-software-updates...</translation>
    </message>
    <message>
        <source>Writing update to Trelle</source>
        <translation>Update wordt naar de Trelle geschreven</translation>
    </message>
    <message>
        <source>The update process failed and your Trelle may not function properly now. Please perform this update again.</source>
        <translation>De update is mislukt en uw Trelle werkt nu mogelijk niet goed. Voer deze update opnieuw uit.</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Reading data from Trelle</source>
        <translation>Gegevens worden van de Trelle gelezen</translation>
    </message>
    <message>
        <source>No log data was found on your Trelle.</source>
        <translation>Er zijn geen loggegevens op uw Trelle gevonden.</translation>
    </message>
    <message>
        <source>Erasing log data on Trelle</source>
        <translation>Loggegevens op de Trelle worden gewist</translation>
    </message>
    <message>
        <source>The log data could not be imported. The database is unchanged and the log data is still on your Trelle.</source>
        <translation>De loggegevens konden niet worden geïmporteerd. De database is ongewijzigd en de loggegevens staan nog op uw Trelle.</translation>
    </message>
    <message>
        <source>The log data stored on this Trelle has already been imported. Importing the log data again could create duplicate entries.

Do you want to proceed anyhow?</source>
        <translation>De loggegevens op deze Trelle zijn al geïmporteerd. Als u ze opnieuw importeert, kunnen dubbele records ontstaan.

Wilt u toch doorgaan?</translation>
    </message>
    <message>
        <source>We recommend that you check here regularly to find and install all available software updates for your Korvane.</source>
        <translation>Wij raden u aan hier regelmatig te controleren of er software-updates voor uw Korvane zijn en deze te installeren.</translation>
    </message>
    <message>
        <source>Use the &apos;Load&apos; button to help install a new Trapola file on your Trelle</source>
        <comment>KTL introtext</comment>
        <translation>Gebruik de knop &apos;Laden&apos; om een nieuw Trapola-bestand op uw Trelle te installeren</translation>
    </message>
    <message>
        <source>Writing Trapola to Trelle</source>
        <translation>Trapola wordt naar de Trelle geschreven</translation>
    </message>
    <message>
        <source>The update has been successfully loaded to the Trelle.</source>
        <translation>De update is met succes op de Trelle geladen.</translation>
    </message>
</context>
<context>
    <name>Device_ZRT</name>
    <message>
        <source>USB key</source>
        <translation>USB-sleutel</translation>
    </message>
    <message>
        <source>Make of vehicle</source>
        <translation>Merk voertuig</translation>
    </message>
    <message>
        <source>Model of vehicle</source>
        <translation>Model voertuig</translation>
    </message>
    <message>
        <source>Licence plate</source>
        <translation>Kenteken</translation>
    </message>
    <message>
        <source>Name of driver</source>
        <translation>Naam bestuurder</translation>
    </message>
    <message>
        <source>Memory</source>
        <translation>Geheugen</translation>
    </message>
    <message>
        <source>Import log to database</source>
        <translation>Log importeren</translation>
    </message>
    <message>
        <source>Software versions</source>
        <translation>Softwareversies</translation>
    </message>
    <message>
        <source>Operating System</source>
        <translation>Besturingssysteem</translation>
    </message>
    <message>
        <source>HZD firmware</source>
        <translation>HZD-firmware</translation>
    </message>
    <message>
        <source>Lumora firmware</source>
        <translation>Lumora-firmware</translation>
    </message>
    <message>
        <source>Check for ZRT updates</source>
        <translation>Zoeken naar ZRT-updates</translation>
    </message>
    <message>
        <source>Trapola</source>
        <translation>Trapola</translation>
    </message>
    <message>
        <source>Use the &apos;Load&apos; button to help install a new Trapola file on your ZRT.</source>
        <comment>KTL and Sounds introtext</comment>
        <translation>Gebruik de knop &apos;Laden&apos; om een nieuw Trapola-bestand op uw ZRT te installeren.</translation>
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
        <translation>Opties</translation>
    </message>
    <message>
        <source>Automatically check for ZRT updates when USB key is connected</source>
        <translation>Automatisch zoeken naar ZRT-updates wanneer de USB-sleutel wordt aangesloten</translation>
    </message>
    <message>
        <source>N/A</source>
        <translation>n.v.t.</translation>
    </message>
    <message>
        <source>Importing log data</source>
        <translation>Loggegevens importeren</translation>
    </message>
    <message>
        <source>ZRT</source>
        <translation>ZRT</translation>
    </message>
    <message>
        <source>Check for ZRT software updates...</source>
        <translation>Controleren op ZRT-software-updates...</translation>
    </message>
    <message>
        <source>Writing update to USB key</source>
        <translation>Update wordt naar de USB-stick geschreven</translation>
    </message>
    <message>
        <source>Reading data from USB key</source>
        <translation>Gegevens worden van de USB-stick gelezen</translation>
    </message>
    <message>
        <source>The log data on your USB key could not be read.</source>
        <translation>De loggegevens op uw USB-stick konden niet worden gelezen.</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>The log data stored on this USB key has already been imported. Importing the log data again could create duplicate entries.

Do you want to proceed anyhow?</source>
        <translation>De loggegevens op deze USB-stick zijn al geïmporteerd. Als u ze opnieuw importeert, kunnen dubbele records ontstaan.

Wilt u toch doorgaan?</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nee</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>Erase</source>
        <translation>Wissen</translation>
    </message>
    <message>
        <source>Erasing log data on USB key</source>
        <translation>Loggegevens op de USB-stick worden gewist</translation>
    </message>
    <message>
        <source>The log data on your USB key could not be erased.</source>
        <translation>De loggegevens op uw USB-stick konden niet worden gewist.</translation>
    </message>
    <message>
        <source>The log data could not be imported. The database is unchanged and the log data is still on your USB key.</source>
        <translation>De loggegevens konden niet worden geïmporteerd. De database is ongewijzigd en de loggegevens staan nog op uw USB-stick.</translation>
    </message>
    <message>
        <source>We recommend that you check here regularly to find and install all available software updates for your Korvane.</source>
        <translation>Wij raden u aan hier regelmatig te controleren of er software-updates voor uw Korvane zijn en deze te installeren.</translation>
    </message>
    <message>
        <source>The update has been successfully loaded to the USB key.</source>
        <translation>De update is met succes op de USB-stick geladen.</translation>
    </message>
    <message>
        <source>The log data has been successfully imported to the Korvane Desktop.

Is it okay to erase the original log data on your Z.R.T. key</source>
        <translation>De loggegevens zijn met succes in Korvane Desktop geïmporteerd.

Mogen de oorspronkelijke loggegevens op uw Z.R.T.-stick worden gewist?</translation>
    </message>
</context>
<context>
    <name>FirmwareUpdate</name>
    <message>
        <source>Korvane device update</source>
        <translation>Korvane-apparaat bijwerken</translation>
    </message>
    <message>
        <source>Load</source>
        <translation>Laden</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuleren</translation>
    </message>
    <message>
        <source>Korvane QRI software updates</source>
        <translation>Korvane QRI-software-updates</translation>
    </message>
</context>
<context>
    <name>KTLDialog</name>
    <message>
        <source>Trapola update</source>
        <translation>Trapola-update</translation>
    </message>
    <message>
        <source>Load Trapola</source>
        <translation>Trapola laden</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuleren</translation>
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
        <translation>Haal de nieuwste versie van de Korvane Trapola op via %1 of bij uw lokale distributeur.</translation>
    </message>
    <message>
        <source>Hit &apos;Load Trapola&apos; and select the file.</source>
        <translation>Klik op &apos;Trapola laden&apos; en selecteer het bestand.</translation>
    </message>
</context>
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
    <message>
        <source>The CSV file could not be written:
%1</source>
        <translation>Het CSV-bestand kon niet worden opgeslagen:
%1</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Generating print layout</source>
        <translation>Afdruk wordt opgemaakt</translation>
    </message>
    <message>
        <source>The printout could not be completed.</source>
        <translation>Het afdrukken kon niet worden voltooid.</translation>
    </message>
    <message>
        <source>Printing</source>
        <translation>Bezig met afdrukken</translation>
    </message>
    <message>
        <source>Generating CSV file</source>
        <translation>CSV-bestand wordt gemaakt</translation>
    </message>
    <message>
        <source>Save CSV file</source>
        <translation>CSV-bestand opslaan</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Can not read the database file. The file might be damaged or be a wrong format.</source>
        <translation>Het databasebestand kan niet worden gelezen. Het bestand is mogelijk beschadigd of heeft een verkeerd formaat.</translation>
    </message>
    <message>
        <source>The database cannot be opened by this Korvane Desktop version. The database has been modified by a newer Korvane Desktop. Please update the Korvane Desktop to the latest version.</source>
        <translation>De database kan niet worden geopend met deze versie van Korvane Desktop. De database is gewijzigd door een nieuwere Korvane Desktop. Werk Korvane Desktop bij naar de nieuwste versie.</translation>
    </message>
    <message>
        <source>Name: %1</source>
        <translation>Naam: %1</translation>
    </message>
    <message>
        <source>You first need to connect a Korvane device to this computer before a new database can be created.</source>
        <translation>U moet eerst een Korvane-apparaat op deze computer aansluiten voordat een nieuwe database kan worden aangemaakt.</translation>
    </message>
    <message>
        <source>Create new database</source>
        <translation>Nieuwe database aanmaken</translation>
    </message>
    <message>
        <source>Database files (*.kvdl)</source>
        <translation>Databasebestanden (*.kvdl)</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; already exists. Do you want to replace it?</source>
        <translation>Het bestand &quot;%1&quot; bestaat al. Wilt u het vervangen?</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuleren</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Vervangen</translation>
    </message>
    <message>
        <source>The new database could not be created. Please verify that the folder is writable and has enough free space.</source>
        <translation>De nieuwe database kon niet worden aangemaakt. Controleer of er naar de map geschreven kan worden en of er genoeg vrije ruimte is.</translation>
    </message>
    <message>
        <source>Your changes to the database could not be saved.</source>
        <translation>Uw wijzigingen in de database konden niet worden opgeslagen.</translation>
    </message>
    <message>
        <source>You can keep the database open with your changes, or close it without them.</source>
        <translation>U kunt de database met uw wijzigingen open houden, of haar zonder de wijzigingen sluiten.</translation>
    </message>
    <message>
        <source>Keep open</source>
        <translation>Open houden</translation>
    </message>
    <message>
        <source>Close without saving</source>
        <translation>Sluiten zonder opslaan</translation>
    </message>
    <message>
        <source>Open existing database</source>
        <translation>Bestaande database openen</translation>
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
        <translation>km/u</translation>
    </message>
    <message>
        <source>Record #</source>
        <translation>Record #</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Trip #</source>
        <translation>Rit nr.</translation>
    </message>
    <message>
        <source>Trip type</source>
        <translation>Ritsoort</translation>
    </message>
    <message>
        <source>Start time</source>
        <translation>Begintijd</translation>
    </message>
    <message>
        <source>End time</source>
        <translation>Eindtijd</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Duur</translation>
    </message>
    <message>
        <source>Start (%1)</source>
        <translation>Begin (%1)</translation>
    </message>
    <message>
        <source>End (%1)</source>
        <translation>Eind (%1)</translation>
    </message>
    <message>
        <source>Distance (%1)</source>
        <translation>Afstand (%1)</translation>
    </message>
    <message>
        <source>From postal</source>
        <translation>Postcode van</translation>
    </message>
    <message>
        <source>From street</source>
        <translation>Straat van</translation>
    </message>
    <message>
        <source>From city</source>
        <translation>Plaats van</translation>
    </message>
    <message>
        <source>From country</source>
        <translation>Land van</translation>
    </message>
    <message>
        <source>To postal</source>
        <translation>Postcode naar</translation>
    </message>
    <message>
        <source>To street</source>
        <translation>Straat naar</translation>
    </message>
    <message>
        <source>To city</source>
        <translation>Plaats naar</translation>
    </message>
    <message>
        <source>To country</source>
        <translation>Land naar</translation>
    </message>
    <message>
        <source>Destination</source>
        <translation>Bezoekadres</translation>
    </message>
    <message>
        <source>Pitstop</source>
        <translation>Tussenstop</translation>
    </message>
    <message>
        <source>Route</source>
        <translation>Route</translation>
    </message>
    <message>
        <source>Notes</source>
        <translation>Opmerkingen</translation>
    </message>
    <message>
        <source>From GPS location</source>
        <translation>GPS-positie van</translation>
    </message>
    <message>
        <source>To GPS location</source>
        <translation>GPS-positie naar</translation>
    </message>
    <message>
        <source>Direction (%1)</source>
        <translation>Richting (%1)</translation>
    </message>
    <message>
        <source>Speed (%1)</source>
        <translation>Snelheid (%1)</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Tijd</translation>
    </message>
    <message>
        <source>Trap type</source>
        <translation>Soort controle</translation>
    </message>
    <message>
        <source>Trap details</source>
        <translation>Details controle</translation>
    </message>
    <message>
        <source>Street</source>
        <translation>Straat</translation>
    </message>
    <message>
        <source>City</source>
        <translation>Plaats</translation>
    </message>
    <message>
        <source>Country</source>
        <translation>Land</translation>
    </message>
    <message>
        <source>GPS coordinate</source>
        <translation>GPS-coördinaat</translation>
    </message>
    <message>
        <source>Amplitude</source>
        <translation>Amplitude</translation>
    </message>
    <message>
        <source>Sort id</source>
        <translation>Sorteer-id</translation>
    </message>
    <message>
        <source>No records</source>
        <translation>Geen records</translation>
    </message>
    <message>
        <source>Records: %1</source>
        <translation>Records: %1</translation>
    </message>
    <message>
        <source>Miles</source>
        <translation>Mijlen</translation>
    </message>
    <message>
        <source>Kilometers</source>
        <translation>Kilometers</translation>
    </message>
    <message>
        <source>Number of trips: %1    %6 Total: %2 - %6 Business: %3 (of which Commuting: %4) - %6 Private: %5</source>
        <comment>Number of trips: 123    Kilometer Total: 100 - Kilometer Business: 50 (of which Commuting: 25)- Kilometer Private: 50</comment>
        <translation>Aantal ritten: %1    %6 totaal: %2 - %6 zakelijk: %3 (waarvan woon-werk: %4) - %6 privé: %5</translation>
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
        <translation>USB-sleutel</translation>
    </message>
    <message>
        <source>processing information</source>
        <comment>quitting desktop when busy</comment>
        <translation>bezig met het verwerken van gegevens</translation>
    </message>
    <message>
        <source>communicating 
with a connected Korvane device</source>
        <comment>quitting desktop when busy</comment>
        <translation>bezig met de communicatie 
met een aangesloten Korvane-apparaat</translation>
    </message>
    <message>
        <source>Korvane Desktop</source>
        <translation>Korvane Desktop</translation>
    </message>
    <message>
        <source>Korvane Desktop is currently %1.

Quitting Korvane Desktop now might result in loss of important data!</source>
        <comment>quitting desktop when busy</comment>
        <translation>Korvane Desktop is momenteel %1.

Als u Korvane Desktop nu afsluit, kunnen belangrijke gegevens verloren gaan!</translation>
    </message>
    <message>
        <source>Quit anyhow</source>
        <comment>quitting desktop when busy</comment>
        <translation>Toch afsluiten</translation>
    </message>
    <message>
        <source>Checking Lumet</source>
        <translation>Lumet controleren</translation>
    </message>
    <message>
        <source>Initializing USB key</source>
        <translation>USB-stick initialiseren</translation>
    </message>
    <message>
        <source>The connection with the Korvane device was lost before the current operation was finished.</source>
        <translation>De verbinding met het Korvane-apparaat is verbroken voordat de huidige bewerking was voltooid.</translation>
    </message>
    <message>
        <source>Would you like to open the corresponding database for the current Korvane device?</source>
        <translation>Wilt u de bijbehorende database van het huidige Korvane-apparaat openen?</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nee</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>No database is currently open.</source>
        <translation>Er is momenteel geen database geopend.</translation>
    </message>
    <message>
        <source>For the validity of your administration it is important to keep all Log data belonging to the same vehicle in one database. Please first open or create a database where the Log data will be imported into.</source>
        <translation>Voor een betrouwbare administratie is het belangrijk dat alle loggegevens van hetzelfde voertuig in één database staan. Open of maak eerst een database waarin de loggegevens worden geïmporteerd.</translation>
    </message>
    <message>
        <source>The Log data of this Korvane device does not belong to the current database.</source>
        <translation>De loggegevens van dit Korvane-apparaat horen niet bij de huidige database.</translation>
    </message>
    <message>
        <source>Please open the corresponding database or create a new database for this Korvane device.</source>
        <translation>Open de bijbehorende database of maak een nieuwe database aan voor dit Korvane-apparaat.</translation>
    </message>
    <message>
        <source>Open update file</source>
        <translation>Updatebestand openen</translation>
    </message>
    <message>
        <source>Update files (%1)</source>
        <translation>Updatebestanden (%1)</translation>
    </message>
    <message>
        <source>Unnamed folder</source>
        <translation>Naamloze map</translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; could not be created.
The library may be read-only or damaged.</source>
        <translation>De map &quot;%1&quot; kon niet worden aangemaakt.
De bibliotheek is mogelijk alleen-lezen of beschadigd.</translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; could not be deleted.
The library may be read-only or damaged.</source>
        <translation>De map &quot;%1&quot; kon niet worden verwijderd.
De bibliotheek is mogelijk alleen-lezen of beschadigd.</translation>
    </message>
    <message>
        <source>Please enter a name for the folder.</source>
        <translation>Voer een naam in voor de map.</translation>
    </message>
    <message>
        <source>There already is a folder with the name: &quot;%1&quot;.
Please use a name that doesn&apos;t exist yet.</source>
        <translation>Er is al een map met de naam: &quot;%1&quot;.
Kies een naam die nog niet bestaat.</translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; could not be renamed.
The library may be read-only or damaged.</source>
        <translation>De map &quot;%1&quot; kon niet worden hernoemd.
De bibliotheek is mogelijk alleen-lezen of beschadigd.</translation>
    </message>
    <message>
        <source>The Log data of this Korvane device does not belong to the current database. If this is correct we strongly suggest you create a new database or use the corresponding database for the Log data of this Korvane device, as importing the Log data into the current database might seriously impair your administration!</source>
        <comment>Database and Korvane device not matching message</comment>
        <translation>De loggegevens van dit Korvane-apparaat horen niet bij de huidige database. Als dit klopt, raden wij u dringend aan een nieuwe database aan te maken of de bijbehorende database te gebruiken voor de loggegevens van dit Korvane-apparaat, omdat het importeren van de loggegevens in de huidige database uw administratie ernstig kan verstoren!</translation>
    </message>
    <message>
        <source>How would you like to proceed?</source>
        <comment>Database and Korvane device not matching message</comment>
        <translation>Hoe wilt u verdergaan?</translation>
    </message>
    <message>
        <source>Use current database</source>
        <translation>Huidige database gebruiken</translation>
    </message>
    <message>
        <source>Open other database</source>
        <translation>Andere database openen</translation>
    </message>
    <message>
        <source>Failed to start the update</source>
        <translation>Het starten van de update is mislukt</translation>
    </message>
    <message>
        <source>Could not start the update. Please try again.</source>
        <translation>De update kon niet worden gestart. Probeer het opnieuw.</translation>
    </message>
    <message>
        <source>Open or create a database before importing a mileage log file.</source>
        <translation>Open of maak eerst een database voordat u een ritregistratiebestand importeert.</translation>
    </message>
    <message>
        <source>The mileage log file could not be imported now. Please wait until the running import has finished and try again.</source>
        <translation>Het ritregistratiebestand kan nu niet worden geïmporteerd. Wacht tot de lopende import klaar is en probeer het opnieuw.</translation>
    </message>
    <message>
        <source>Private</source>
        <translation>Privé</translation>
    </message>
    <message>
        <source>Business</source>
        <translation>Zakelijk</translation>
    </message>
    <message>
        <source>Commute</source>
        <translation>Woon-werk</translation>
    </message>
    <message>
        <source>Initializing Trelle</source>
        <translation>Trelle initialiseren</translation>
    </message>
    <message>
        <source>The database cannot be opened because it is not writable. Please verify the permissions of the file.</source>
        <translation>De database kan niet worden geopend omdat er niet naar geschreven kan worden. Controleer de rechten van het bestand.</translation>
    </message>
    <message>
        <source>Try again</source>
        <translation>Opnieuw proberen</translation>
    </message>
    <message>
        <source>Some of your changes could not be kept: the records they belong to were changed or removed by another program.</source>
        <translation>Een deel van uw wijzigingen kon niet worden bewaard: de records waar ze bij horen zijn door een ander programma gewijzigd of verwijderd.</translation>
    </message>
    <message>
        <source>The mileage log file was not imported. %1</source>
        <translation>Het ritregistratiebestand is niet geïmporteerd. %1</translation>
    </message>
    <message>
        <source>The mileage log file was not imported.</source>
        <translation>Het ritregistratiebestand is niet geïmporteerd.</translation>
    </message>
    <message>
        <source>The records could not be read from the library.</source>
        <translation>De records konden niet uit de bibliotheek worden gelezen.</translation>
    </message>
    <message>
        <source>Log data is still being imported into this database.

If you close the database now, the import stops and none of its log data is added.</source>
        <translation>Er worden nog loggegevens in deze database geïmporteerd.

Als u de database nu sluit, stopt de import en worden er geen van de loggegevens toegevoegd.</translation>
    </message>
    <message>
        <source>Close anyhow</source>
        <translation>Toch sluiten</translation>
    </message>
    <message>
        <source>Korvane Desktop cannot check now whether the database &quot;%1&quot; belongs to this Korvane device.</source>
        <translation>Korvane Desktop kan nu niet controleren of de database &quot;%1&quot; bij dit Korvane-apparaat hoort.</translation>
    </message>
    <message>
        <source>The database could not be set up for this Korvane device, so the Log data cannot be imported into it now. You will be asked again.</source>
        <translation>De database kon niet voor dit Korvane-apparaat worden ingesteld, dus de loggegevens kunnen er nu niet in worden geïmporteerd. Dit wordt u later opnieuw gevraagd.</translation>
    </message>
    <message>
        <source>The database cannot be closed now: your changes to it cannot be saved while another program is using it. The import goes on.</source>
        <translation>De database kan nu niet worden gesloten: uw wijzigingen kunnen niet worden opgeslagen zolang een ander programma de database gebruikt. De import gaat door.</translation>
    </message>
    <message>
        <source>Korvane Desktop is waiting for another program to let go of the library &quot;%1&quot;, to save your changes.</source>
        <translation>Korvane Desktop wacht tot een ander programma de bibliotheek &quot;%1&quot; vrijgeeft, om uw wijzigingen op te slaan.</translation>
    </message>
    <message>
        <source>Trip record %1: added</source>
        <translation>Ritrecord %1: toegevoegd</translation>
    </message>
    <message>
        <source>Alert record %1: added</source>
        <translation>Meldingrecord %1: toegevoegd</translation>
    </message>
    <message>
        <source>Trip record %1: removed</source>
        <translation>Ritrecord %1: verwijderd</translation>
    </message>
    <message>
        <source>Alert record %1: removed</source>
        <translation>Meldingrecord %1: verwijderd</translation>
    </message>
    <message>
        <source>Trip record %1: %2</source>
        <translation>Ritrecord %1: %2</translation>
    </message>
    <message>
        <source>Alert record %1: %2</source>
        <translation>Meldingrecord %1: %2</translation>
    </message>
    <message>
        <source>Korvane Desktop ended without saving these changes to the library &quot;%1&quot;:</source>
        <translation>Korvane Desktop is afgesloten zonder deze wijzigingen in de bibliotheek &quot;%1&quot; op te slaan:</translation>
    </message>
    <message>
        <source>Reason: %1</source>
        <translation>Reden: %1</translation>
    </message>
    <message>
        <source>The vehicle data for the printout could not be read from the library.</source>
        <translation>De voertuiggegevens voor de afdruk konden niet uit de bibliotheek worden gelezen.</translation>
    </message>
    <message>
        <source>The new database was not created: the Korvane device it was meant for is no longer connected.</source>
        <translation>De nieuwe database is niet aangemaakt: het Korvane-apparaat waarvoor ze bedoeld was, is niet meer aangesloten.</translation>
    </message>
    <message>
        <source>Folder &quot;%1&quot;: the new name &quot;%2&quot;</source>
        <translation>Map &quot;%1&quot;: de nieuwe naam &quot;%2&quot;</translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; is no longer in the library: it was deleted in another window or by another program.
Your change was not saved.</source>
        <translation>De map &quot;%1&quot; staat niet meer in de bibliotheek: ze is in een ander venster of door een ander programma verwijderd.
Uw wijziging is niet opgeslagen.</translation>
    </message>
</context>
<context>
    <name>LicenseDialog</name>
    <message>
        <source>License agreement</source>
        <translation>Licentieovereenkomst</translation>
    </message>
    <message>
        <source>Agree</source>
        <translation>Akkoord</translation>
    </message>
    <message>
        <source>Don&apos;t agree</source>
        <translation>Niet akkoord</translation>
    </message>
</context>
<context>
    <name>PreferencesDialog</name>
    <message>
        <source>Preferences</source>
        <translation>Voorkeuren</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Algemeen</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Taal</translation>
    </message>
    <message>
        <source>English</source>
        <translation>Engels</translation>
    </message>
    <message>
        <source>Nederlands</source>
        <translation>Nederlands</translation>
    </message>
    <message>
        <source>Deutsch</source>
        <translation>Duits</translation>
    </message>
    <message>
        <source>Español</source>
        <translation>Spaans</translation>
    </message>
    <message>
        <source>Kilometers or Miles</source>
        <translation>Kilometers of mijlen</translation>
    </message>
    <message>
        <source>Kilometers</source>
        <translation>Kilometers</translation>
    </message>
    <message>
        <source>Miles</source>
        <translation>Mijlen</translation>
    </message>
    <message>
        <source>Automatically open most recent database</source>
        <translation>Meest recente database automatisch openen</translation>
    </message>
    <message>
        <source>Automatically check for updates of the Korvane Desktop application</source>
        <translation>Automatisch controleren op updates van de Korvane Desktop-applicatie</translation>
    </message>
    <message>
        <source>Korvane Device</source>
        <translation>Korvane-apparaat</translation>
    </message>
    <message>
        <source>Automatically check for updates when Lumet is connected</source>
        <translation>Automatisch controleren op updates wanneer Lumet is aangesloten</translation>
    </message>
    <message>
        <source>Automatically check for updates when Trelle is connected</source>
        <translation>Automatisch controleren op updates wanneer Trelle is aangesloten</translation>
    </message>
    <message>
        <source>Automatically check for updates when USB key is connected</source>
        <translation>Automatisch controleren op updates wanneer de USB-sleutel is aangesloten</translation>
    </message>
    <message>
        <source>Vehicle info</source>
        <translation>Voertuiggegevens</translation>
    </message>
    <message>
        <source>Make of vehicle</source>
        <translation>Merk van het voertuig</translation>
    </message>
    <message>
        <source>Model of vehicle</source>
        <translation>Model van het voertuig</translation>
    </message>
    <message>
        <source>License plate</source>
        <translation>Kenteken</translation>
    </message>
    <message>
        <source>Name of driver</source>
        <translation>Naam van de bestuurder</translation>
    </message>
    <message>
        <source>Update settings</source>
        <translation>Update-instellingen</translation>
    </message>
    <message>
        <source>You have answered that in your country:</source>
        <translation>U hebt geantwoord dat in uw land:</translation>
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
        <translation>Wijzigen</translation>
    </message>
    <message>
        <source>Known Korvane devices</source>
        <translation>Bekende Korvane-apparaten</translation>
    </message>
    <message>
        <source>Device Id</source>
        <translation>Apparaat-ID</translation>
    </message>
    <message>
        <source>Driver</source>
        <translation>Bestuurder</translation>
    </message>
    <message>
        <source>Database</source>
        <translation>Database</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuleren</translation>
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
        <translation>Onbekend</translation>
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
    <message>
        <source>Cannot locate Postal Code database</source>
        <translation>Postcodedatabase niet gevonden</translation>
    </message>
    <message>
        <source> under &apos;Downloads&apos;.</source>
        <comment>zipcode database initialisation</comment>
        <translation> onder &apos;Downloads&apos;.</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Unable to open the default database &quot;%1&quot;.</source>
        <comment>default database initialisation</comment>
        <translation>De standaarddatabase &quot;%1&quot; kan niet worden geopend.</translation>
    </message>
    <message>
        <source>Korvane Desktop needs to be restarted in order
for the language setting to take effect.</source>
        <translation>Korvane Desktop moet opnieuw worden gestart
om de taalinstelling te laten ingaan.</translation>
    </message>
    <message>
        <source>The Postal Code database is missing. As a result Korvane Desktop will not be able to match Postal Codes when importing new Log data.

We suggest re-installing the Korvane Desktop application to fix this issue. The latest version of the Korvane Desktop application can be downloaded from</source>
        <comment>zipcode database initialisation</comment>
        <translation>De postcodedatabase ontbreekt. Daardoor kan Korvane Desktop bij het importeren van nieuwe loggegevens geen postcodes koppelen.

Wij raden u aan Korvane Desktop opnieuw te installeren om dit op te lossen. De nieuwste versie van Korvane Desktop kunt u downloaden van</translation>
    </message>
</context>
<context>
    <name>SmartSelectionDialog</name>
    <message>
        <source>New Smart MileageLog folder</source>
        <translation>Nieuwe slimme ritregistratiemap</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuleren</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Naam</translation>
    </message>
    <message>
        <source>Match </source>
        <translation>Voldoe aan </translation>
    </message>
    <message>
        <source>all</source>
        <translation>alle</translation>
    </message>
    <message>
        <source>any</source>
        <translation>een van de</translation>
    </message>
    <message>
        <source>of the following rules:</source>
        <translation>volgende regels:</translation>
    </message>
    <message>
        <source>Match the following rule:</source>
        <translation>Voldoe aan de volgende regel:</translation>
    </message>
</context>
<context>
    <name>SoftwareUpdate</name>
    <message>
        <source>Software Update</source>
        <translation>Software-update</translation>
    </message>
    <message>
        <source>Checking for updates...</source>
        <translation>Controleren op updates...</translation>
    </message>
    <message>
        <source>Update later</source>
        <translation>Later bijwerken</translation>
    </message>
    <message>
        <source>Update now</source>
        <translation>Nu bijwerken</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>We recommend that you install this free update now</source>
        <translation>Wij raden u aan deze gratis update nu te installeren</translation>
    </message>
</context>
<context>
    <name>SoundsKTLDialog</name>
    <message>
        <source>QRI Sounds and Trapola update</source>
        <translation>QRI Sounds- en Trapola-update</translation>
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
        <translation>Trapola of Sounds laden</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuleren</translation>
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
        <translation>Haal het nieuwste Korvane Trapola- en QRI Sounds-bestand op via %1 of bij uw lokale distributeur.</translation>
    </message>
    <message>
        <source>Hit &apos;Load Trapola&apos; or &apos;Load QRI Sounds&apos; and select the file.</source>
        <translation>Klik op &apos;Trapola laden&apos; of &apos;QRI Sounds laden&apos; en selecteer het bestand.</translation>
    </message>
    <message>
        <source>After the file has been copied to your Lumet, you can place the Lumet in your car and install the update.</source>
        <translation>Nadat het bestand naar uw Lumet is gekopieerd, kunt u de Lumet in uw auto plaatsen en de update installeren.</translation>
    </message>
</context>
<context>
    <name>TripInfoDialog</name>
    <message>
        <source>Trip info</source>
        <translation>Ritinformatie</translation>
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
        <translation>Begintijd:</translation>
    </message>
    <message>
        <source>Start:</source>
        <translation>Begin:</translation>
    </message>
    <message>
        <source>Trip #:</source>
        <translation>Rit nr.:</translation>
    </message>
    <message>
        <source>End Time:</source>
        <translation>Eindtijd:</translation>
    </message>
    <message>
        <source>End:</source>
        <translation>Eind:</translation>
    </message>
    <message>
        <source>Trip type:</source>
        <translation>Ritsoort:</translation>
    </message>
    <message>
        <source>Duration:</source>
        <translation>Duur:</translation>
    </message>
    <message>
        <source>Distance:</source>
        <translation>Afstand:</translation>
    </message>
    <message>
        <source>From</source>
        <translation>Van</translation>
    </message>
    <message>
        <source>To</source>
        <translation>Naar</translation>
    </message>
    <message>
        <source>Postal:</source>
        <translation>Postcode:</translation>
    </message>
    <message>
        <source>Street:</source>
        <translation>Straat:</translation>
    </message>
    <message>
        <source>City:</source>
        <translation>Plaats:</translation>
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
        <translation>Tussenstop</translation>
    </message>
    <message>
        <source>Notes</source>
        <translation>Opmerkingen</translation>
    </message>
    <message>
        <source>Destination</source>
        <translation>Bestemming</translation>
    </message>
    <message>
        <source>Record xx of yy</source>
        <translation>Record xx van yy</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>Vorige</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Volgende</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Sluiten</translation>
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
        <translation>Geen GPS</translation>
    </message>
</context>
<context>
    <name>kvAlertBookView</name>
    <message>
        <source>Delete selected record(s)</source>
        <translation>Geselecteerde record(s) verwijderen</translation>
    </message>
</context>
<context>
    <name>kvBetaLicenseDialog</name>
    <message>
        <source>Attention: Important information regarding our Beta Software!</source>
        <translation>Let op: belangrijke informatie over onze bètasoftware!</translation>
    </message>
    <message>
        <source>To keep bugs and poor performance to a minimum, the official releases of the Korvane software have to be tested thoroughly. This testing involves Beta Software versions, which serve to obtain feedback and to find defects. As part of this testing, Korvane may make (licences to) Beta Software available to the general public. Beta Software may contain significant issues: it must only be used by end users who are aware of its experimental nature, and never where users rely on its performance, professionally or privately. Before using Beta Software, make sure you have imported your data, such as TripTrace, AlertBook and other related data files and applications, to your Mac or PC and/or made proper back-ups. By downloading, installing or using any of the software, Beta Software included, you declare that you agree to the Software Licence Agreement.</source>
        <translation>Om fouten en slechte prestaties tot een minimum te beperken, moeten de officiële versies van de Korvane-software grondig worden getest. Bij dat testen worden bètaversies van de software gebruikt, die dienen om feedback te verzamelen en fouten op te sporen. Als onderdeel van dit testen kan Korvane bètasoftware (of licenties daarop) beschikbaar stellen aan het grote publiek. Bètasoftware kan aanzienlijke problemen bevatten: ze mag alleen worden gebruikt door eindgebruikers die zich bewust zijn van het experimentele karakter ervan, en nooit wanneer gebruikers zakelijk of privé op de werking ervan vertrouwen. Zorg ervoor dat u, voordat u bètasoftware gebruikt, uw gegevens, zoals TripTrace, AlertBook en andere bijbehorende gegevensbestanden en toepassingen, naar uw Mac of pc hebt geïmporteerd en/of degelijke back-ups hebt gemaakt. Door software te downloaden, te installeren of te gebruiken, bètasoftware inbegrepen, verklaart u akkoord te gaan met de softwarelicentieovereenkomst.</translation>
    </message>
</context>
<context>
    <name>kvCollectionWidget</name>
    <message>
        <source>Print</source>
        <translation>Afdrukken</translation>
    </message>
    <message>
        <source>Export as CSV</source>
        <translation>Exporteren als CSV</translation>
    </message>
    <message>
        <source>Delete folder</source>
        <translation>Map verwijderen</translation>
    </message>
    <message>
        <source>Edit filters</source>
        <translation>Filters bewerken</translation>
    </message>
    <message>
        <source>Edit name</source>
        <translation>Naam wijzigen</translation>
    </message>
    <message>
        <source>Korvane Desktop</source>
        <translation>Korvane Desktop</translation>
    </message>
    <message>
        <source>Are you sure you want to permanently delete the selected folder?</source>
        <translation>Weet u zeker dat u de geselecteerde map definitief wilt verwijderen?</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuleren</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Verwijderen</translation>
    </message>
    <message>
        <source>Your changes to the database could not be saved.</source>
        <translation>Uw wijzigingen in de database konden niet worden opgeslagen.</translation>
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
        <translation>Zakelijk</translation>
    </message>
    <message>
        <source>Private</source>
        <translation>Privé</translation>
    </message>
    <message>
        <source>Commute</source>
        <translation>Woon-werk</translation>
    </message>
</context>
<context>
    <name>kvCsvExport</name>
    <message>
        <source>mi</source>
        <translation>mijl</translation>
    </message>
    <message>
        <source>km</source>
        <translation>km</translation>
    </message>
    <message>
        <source>Private</source>
        <translation>Privé</translation>
    </message>
    <message>
        <source>Business</source>
        <translation>Zakelijk</translation>
    </message>
    <message>
        <source>Commute</source>
        <translation>Woon-werk</translation>
    </message>
    <message>
        <source>No GPS</source>
        <translation>Geen GPS</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Trip #</source>
        <translation>Rit nr.</translation>
    </message>
    <message>
        <source>Trip type</source>
        <translation>Ritsoort</translation>
    </message>
    <message>
        <source>Start time</source>
        <translation>Begintijd</translation>
    </message>
    <message>
        <source>End time</source>
        <translation>Eindtijd</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Duur</translation>
    </message>
    <message>
        <source>Start (%1)</source>
        <translation>Begin (%1)</translation>
    </message>
    <message>
        <source>End (%1)</source>
        <translation>Einde (%1)</translation>
    </message>
    <message>
        <source>Distance (%1)</source>
        <translation>Afstand (%1)</translation>
    </message>
    <message>
        <source>From postal</source>
        <translation>Postcode van</translation>
    </message>
    <message>
        <source>From street</source>
        <translation>Straat van</translation>
    </message>
    <message>
        <source>From city</source>
        <translation>Plaats van</translation>
    </message>
    <message>
        <source>From country</source>
        <translation>Land van</translation>
    </message>
    <message>
        <source>To postal</source>
        <translation>Postcode naar</translation>
    </message>
    <message>
        <source>To street</source>
        <translation>Straat naar</translation>
    </message>
    <message>
        <source>To city</source>
        <translation>Plaats naar</translation>
    </message>
    <message>
        <source>To country</source>
        <translation>Land naar</translation>
    </message>
    <message>
        <source>Destination</source>
        <translation>Bestemming</translation>
    </message>
    <message>
        <source>Pitstop</source>
        <translation>Tussenstop</translation>
    </message>
    <message>
        <source>Route</source>
        <translation>Route</translation>
    </message>
    <message>
        <source>Notes</source>
        <translation>Opmerkingen</translation>
    </message>
    <message>
        <source>From GPS location</source>
        <translation>GPS-positie van</translation>
    </message>
    <message>
        <source>To GPS location</source>
        <translation>GPS-positie naar</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Begin</translation>
    </message>
    <message>
        <source>End</source>
        <translation>Einde</translation>
    </message>
    <message>
        <source>From</source>
        <translation>Van</translation>
    </message>
    <message>
        <source>To</source>
        <translation>Naar</translation>
    </message>
    <message>
        <source>Jan</source>
        <translation>jan</translation>
    </message>
    <message>
        <source>Feb</source>
        <translation>feb</translation>
    </message>
    <message>
        <source>Mar</source>
        <translation>mrt</translation>
    </message>
    <message>
        <source>Apr</source>
        <translation>apr</translation>
    </message>
    <message>
        <source>May</source>
        <translation>mei</translation>
    </message>
    <message>
        <source>Jun</source>
        <translation>jun</translation>
    </message>
    <message>
        <source>Jul</source>
        <translation>jul</translation>
    </message>
    <message>
        <source>Aug</source>
        <translation>aug</translation>
    </message>
    <message>
        <source>Sep</source>
        <translation>sep</translation>
    </message>
    <message>
        <source>Oct</source>
        <translation>okt</translation>
    </message>
    <message>
        <source>Nov</source>
        <translation>nov</translation>
    </message>
    <message>
        <source>Dec</source>
        <translation>dec</translation>
    </message>
</context>
<context>
    <name>kvDataView</name>
    <message>
        <source>The selected records could not be deleted from the library.</source>
        <translation>De geselecteerde records konden niet uit de bibliotheek worden verwijderd.</translation>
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
        <translation>De database &quot;%1&quot; lijkt beschadigd en kan niet worden geopend. Neem voor verdere hulp contact op met uw Korvane-dealer.</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Ok</translation>
    </message>
    <message>
        <source>The database &quot;%1&quot; is in use by another program and cannot be opened. Close the other program and try again.</source>
        <translation>De database &quot;%1&quot; wordt door een ander programma gebruikt en kan niet worden geopend. Sluit het andere programma en probeer het opnieuw.</translation>
    </message>
    <message>
        <source>Another program is using the library; try again.</source>
        <translation>Een ander programma gebruikt de bibliotheek; probeer het opnieuw.</translation>
    </message>
    <message>
        <source>The running import is writing to the library; try again when it has finished.</source>
        <translation>De lopende import schrijft naar de bibliotheek; probeer het opnieuw als deze klaar is.</translation>
    </message>
    <message>
        <source>A change is still being saved to the library; try again.</source>
        <translation>Een wijziging wordt nog in de bibliotheek opgeslagen; probeer het opnieuw.</translation>
    </message>
</context>
<context>
    <name>kvDownloadManager</name>
    <message>
        <source>Downloading</source>
        <translation>Downloaden</translation>
    </message>
</context>
<context>
    <name>kvFirmwareUpdateDialog</name>
    <message>
        <source>Korvane %1 software updates</source>
        <translation>Korvane %1-software-updates</translation>
    </message>
    <message>
        <source>This window searches for Beta Software that is available for your Korvane system: new versions of the K.O.S. (Korvane Operating System) or of the firmware of its individual modules, such as the Harmonet.&lt;br/&gt;&lt;br/&gt;&lt;b&gt;Note:&lt;/b&gt; your Korvane unit installs updates one at a time. After each update, check for updates again until Korvane Desktop reports that your unit is up to date.</source>
        <comment>Explenation text left side of KOS/Firmware update window</comment>
        <translation>Dit venster zoekt naar bètasoftware die beschikbaar is voor uw Korvane-systeem: nieuwe versies van het K.O.S. (Korvane-besturingssysteem) of van de firmware van de afzonderlijke modules, zoals de Harmonet.&lt;br/&gt;&lt;br/&gt;&lt;b&gt;Let op:&lt;/b&gt; uw Korvane-apparaat installeert updates één voor één. Controleer na elke update opnieuw op updates, totdat Korvane Desktop meldt dat uw apparaat up-to-date is.</translation>
    </message>
    <message>
        <source>This window lists all available software updates for your Korvane unit: the K.O.S. (Korvane Operating System) or the firmware of its individual modules, such as the Harmonet.&lt;br/&gt;&lt;br/&gt;We recommend that you check for updates regularly and install every update that is available.&lt;br/&gt;&lt;br/&gt;&lt;b&gt;Note:&lt;/b&gt; your Korvane unit installs updates one at a time. After each update, check for updates again until Korvane Desktop reports that your unit is up to date.</source>
        <comment>Explenation text left side of KOS/Firmware update window</comment>
        <translation>Dit venster toont alle beschikbare software-updates voor uw Korvane-apparaat: het K.O.S. (Korvane-besturingssysteem) of de firmware van de afzonderlijke modules, zoals de Harmonet.&lt;br/&gt;&lt;br/&gt;Wij raden u aan regelmatig op updates te controleren en elke beschikbare update te installeren.&lt;br/&gt;&lt;br/&gt;&lt;b&gt;Let op:&lt;/b&gt; uw Korvane-apparaat installeert updates één voor één. Controleer na elke update opnieuw op updates, totdat Korvane Desktop meldt dat uw apparaat up-to-date is.</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>%1 is up to date</source>
        <translation>%1 is up-to-date</translation>
    </message>
    <message>
        <source>The release notes of this update could not be downloaded.</source>
        <translation>De release notes van deze update konden niet worden gedownload.</translation>
    </message>
    <message>
        <source>The license agreement of this update could not be downloaded. The update cannot be installed without it. Please check your internet connection and try again.</source>
        <translation>De licentieovereenkomst van deze update kon niet worden gedownload. Zonder deze overeenkomst kan de update niet worden geïnstalleerd. Controleer uw internetverbinding en probeer het opnieuw.</translation>
    </message>
    <message>
        <source>The update could not be downloaded. Please check your internet connection and try again.</source>
        <translation>De update kon niet worden gedownload. Controleer uw internetverbinding en probeer het opnieuw.</translation>
    </message>
    <message>
        <source>The Korvane Desktop cannot check for software updates at this moment, since it is not possible to connect with the server. Please make sure your internet connection is active or try again later.</source>
        <translation>Korvane Desktop kan op dit moment niet op software-updates controleren, omdat er geen verbinding met de server kan worden gemaakt. Controleer of uw internetverbinding actief is of probeer het later opnieuw.</translation>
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
        <translation>Begin (%1):</translation>
    </message>
    <message>
        <source>End (%1):</source>
        <translation>Eind (%1):</translation>
    </message>
    <message>
        <source>Distance (%1):</source>
        <translation>Afstand (%1):</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Tijd</translation>
    </message>
    <message>
        <source>Location</source>
        <translation>Plaats</translation>
    </message>
    <message>
        <source>Street</source>
        <translation>Straat</translation>
    </message>
    <message>
        <source>Country</source>
        <translation>Land</translation>
    </message>
    <message>
        <source>GPS location</source>
        <translation>GPS-locatie</translation>
    </message>
    <message>
        <source>Pitstop duration</source>
        <translation>Duur tussenstop</translation>
    </message>
    <message>
        <source>Nr</source>
        <translation>Nr.</translation>
    </message>
    <message>
        <source>Record %1 of %2</source>
        <translation>Record %1 van %2</translation>
    </message>
    <message>
        <source>No GPS</source>
        <translation>Geen GPS</translation>
    </message>
    <message>
        <source>Private</source>
        <translation>Privé</translation>
    </message>
    <message>
        <source>Business</source>
        <translation>Zakelijk</translation>
    </message>
    <message>
        <source>Commute</source>
        <translation>Woon-werk</translation>
    </message>
</context>
<context>
    <name>kvImportRecords</name>
    <message>
        <source>Importing MileageLog records</source>
        <translation>Ritregistratie importeren</translation>
    </message>
</context>
<context>
    <name>kvLastCheck</name>
    <message>
        <source>Last checked: %1</source>
        <translation>Laatst gecontroleerd: %1</translation>
    </message>
    <message>
        <source>January</source>
        <translation>januari</translation>
    </message>
    <message>
        <source>February</source>
        <translation>februari</translation>
    </message>
    <message>
        <source>March</source>
        <translation>maart</translation>
    </message>
    <message>
        <source>April</source>
        <translation>april</translation>
    </message>
    <message>
        <source>May</source>
        <translation>mei</translation>
    </message>
    <message>
        <source>June</source>
        <translation>juni</translation>
    </message>
    <message>
        <source>July</source>
        <translation>juli</translation>
    </message>
    <message>
        <source>August</source>
        <translation>augustus</translation>
    </message>
    <message>
        <source>September</source>
        <translation>september</translation>
    </message>
    <message>
        <source>October</source>
        <translation>oktober</translation>
    </message>
    <message>
        <source>November</source>
        <translation>november</translation>
    </message>
    <message>
        <source>December</source>
        <translation>december</translation>
    </message>
</context>
<context>
    <name>kvLmUpdateWizard</name>
    <message>
        <source>Lumet firmware update</source>
        <translation>Lumet-firmware bijwerken</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuleren</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Doorgaan</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Introduction&lt;/h3&gt;&lt;p&gt;By clicking on &apos;Next&apos; you&apos;ll be offered the option to update the firmware on your Lumet. The firmware is specific software for the Lumet. Updates are designed to improve the performance of this software.&lt;/p&gt;&lt;p&gt;When performing the update the original firmware will be erased. It&apos;s therefore important that the update process is not interrupted. Please observe the following rules while the update is in progress:&lt;/p&gt;&lt;ul&gt;&lt;li&gt;Do not attempt to shut down your Mac or PC computer, nor the Korvane Desktop application running on it.&lt;/li&gt;&lt;li&gt;Do not remove the Lumet from the PC Interface.&lt;/li&gt;&lt;li&gt;Do not disconnect the USB connector of your PC Interface from your Mac or PC or otherwise interrupt the connection between the Lumet and your Mac or PC computer.&lt;/li&gt;&lt;li&gt;When performing the update from a notebook or other type of portable computer, please make sure it is connected to a power outlet or its batteries have been sufficiently charged.&lt;/li&gt;&lt;/ul&gt;&lt;p&gt;You&apos;ll know the update process has been completed when the message &quot;Firmware update successfully completed&quot; appears on the window of the Korvane Desktop. The Lumet will then automatically restart and perform a brief initialisation.&lt;/p&gt;</source>
        <translation>&lt;h3&gt;Inleiding&lt;/h3&gt;&lt;p&gt;Door op &apos;Volgende&apos; te klikken krijgt u de mogelijkheid de firmware van uw Lumet bij te werken. De firmware is speciale software voor de Lumet. Updates zijn bedoeld om de prestaties van deze software te verbeteren.&lt;/p&gt;&lt;p&gt;Tijdens het bijwerken wordt de oorspronkelijke firmware gewist. Het is daarom belangrijk dat het bijwerken niet wordt onderbroken. Houd u tijdens het bijwerken aan de volgende regels:&lt;/p&gt;&lt;ul&gt;&lt;li&gt;Probeer uw Mac of pc niet af te sluiten en sluit ook het programma Korvane Desktop niet af.&lt;/li&gt;&lt;li&gt;Verwijder de Lumet niet uit de PC Interface.&lt;/li&gt;&lt;li&gt;Koppel de USB-stekker van uw PC Interface niet los van uw Mac of pc en onderbreek de verbinding tussen de Lumet en uw Mac of pc op geen enkele andere manier.&lt;/li&gt;&lt;li&gt;Voert u de update uit op een notebook of een andere draagbare computer, zorg er dan voor dat die op het stopcontact is aangesloten of dat de accu voldoende is opgeladen.&lt;/li&gt;&lt;/ul&gt;&lt;p&gt;U weet dat het bijwerken klaar is wanneer de melding &quot;Firmware-update met succes voltooid&quot; in het venster van Korvane Desktop verschijnt. De Lumet start daarna automatisch opnieuw op en voert een korte initialisatie uit.&lt;/p&gt;</translation>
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
        <translation>&lt;h3&gt;Lumet-firmware bijwerken&lt;/h3&gt;&lt;p&gt;Klik op de knop &quot;%1&quot; om het bijwerken van de firmware te starten.&lt;/p&gt;&lt;p&gt;&lt;b&gt;Let op:&lt;/b&gt; zorg ervoor dat het bijwerken niet wordt onderbroken!&lt;/p&gt;</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuleren</translation>
    </message>
    <message>
        <source>Finish</source>
        <translation>Voltooien</translation>
    </message>
    <message>
        <source>Update error</source>
        <translation>Updatefout</translation>
    </message>
    <message>
        <source>The update can not be started.</source>
        <translation>De update kan niet worden gestart.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Update file error</source>
        <translation>Fout in updatebestand</translation>
    </message>
    <message>
        <source>The update file can not be used.</source>
        <translation>Het updatebestand kan niet worden gebruikt.</translation>
    </message>
    <message>
        <source>&lt;p&gt;The firmware update was not completed. Please perform this update again.&lt;/p&gt;</source>
        <translation>&lt;p&gt;De firmware-update is niet voltooid. Voer deze update opnieuw uit.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;The firmware update has been successfully completed.&lt;/p&gt;&lt;p&gt;One more moment please: the Lumet will now automatically restart and perform a brief initialisation.&lt;/p&gt;</source>
        <translation>&lt;p&gt;De firmware-update is met succes voltooid.&lt;/p&gt;&lt;p&gt;Nog even geduld: de Lumet start nu automatisch opnieuw op en voert een korte initialisatie uit.&lt;/p&gt;</translation>
    </message>
</context>
<context>
    <name>kvMileagelogProxyModel</name>
    <message>
        <source>Private</source>
        <translation>Privé</translation>
    </message>
    <message>
        <source>Business</source>
        <translation>Zakelijk</translation>
    </message>
    <message>
        <source>Commute</source>
        <translation>Woon-werk</translation>
    </message>
    <message>
        <source>No GPS</source>
        <translation>Geen GPS</translation>
    </message>
</context>
<context>
    <name>kvMileagelogView</name>
    <message>
        <source>Delete selected record(s)</source>
        <translation>Geselecteerde record(s) verwijderen</translation>
    </message>
    <message>
        <source>Insert new record before</source>
        <translation>Nieuw record hiervoor invoegen</translation>
    </message>
    <message>
        <source>Insert new record after</source>
        <translation>Nieuw record hierna invoegen</translation>
    </message>
    <message>
        <source>Get Info</source>
        <translation>Info bekijken</translation>
    </message>
    <message>
        <source>Ctrl+I</source>
        <translation>Ctrl+I</translation>
    </message>
    <message>
        <source>Add record</source>
        <translation>Record toevoegen</translation>
    </message>
    <message>
        <source>The new record could not be added to the library.</source>
        <translation>Het nieuwe record kon niet aan de bibliotheek worden toegevoegd.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Records cannot be added or deleted now. Please wait until the running import has finished and try again.</source>
        <translation>Records kunnen nu niet worden toegevoegd of verwijderd. Wacht tot de lopende import klaar is en probeer het opnieuw.</translation>
    </message>
    <message>
        <source>The records of the folder &quot;%1&quot; could not be read from the library.</source>
        <translation>De records van de map &quot;%1&quot; konden niet uit de bibliotheek worden gelezen.</translation>
    </message>
    <message>
        <source>The new record was not added: the record it was to be placed next to was changed or removed by another program.</source>
        <translation>Het nieuwe record is niet toegevoegd: het record waarnaast het zou komen is door een ander programma gewijzigd of verwijderd.</translation>
    </message>
    <message>
        <source>The records could not be read from the library.</source>
        <translation>De records konden niet uit de bibliotheek worden gelezen.</translation>
    </message>
</context>
<context>
    <name>kvPreferencesDialog</name>
    <message>
        <source>English</source>
        <translation>Engels</translation>
    </message>
    <message>
        <source>Nederlands</source>
        <translation>Nederlands</translation>
    </message>
    <message>
        <source>Deutsch</source>
        <translation>Duits</translation>
    </message>
    <message>
        <source>Espanol</source>
        <translation>Spaans</translation>
    </message>
    <message>
        <source>Kilometers</source>
        <translation>Kilometers</translation>
    </message>
    <message>
        <source>Miles</source>
        <translation>Mijlen</translation>
    </message>
    <message>
        <source>not </source>
        <translation>niet </translation>
    </message>
    <message>
        <source>Radar Alerting is %1allowed.</source>
        <comment>Radar Alerting is (not) allowed.</comment>
        <translation>Radarwaarschuwing is %1toegestaan.</translation>
    </message>
    <message>
        <source>Laser Alerting is %1allowed.</source>
        <comment>Laser Alerting is (not) allowed.</comment>
        <translation>Laserwaarschuwing is %1toegestaan.</translation>
    </message>
    <message>
        <source>Laser Shielding is %1allowed.</source>
        <comment>Laser Shielding is (not) allowed.</comment>
        <translation>Laserafscherming is %1toegestaan.</translation>
    </message>
    <message>
        <source>The preferences could not be saved. Please check that your settings folder is writable and try again.</source>
        <translation>De voorkeuren konden niet worden opgeslagen. Controleer of uw map met instellingen beschrijfbaar is en probeer het opnieuw.</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>The vehicle information could not be saved in the database.</source>
        <translation>De voertuiggegevens konden niet in de database worden opgeslagen.</translation>
    </message>
    <message>
        <source>Do you want to remove this device from the known Korvane devices?
Its database is not deleted.</source>
        <translation>Wilt u dit apparaat verwijderen uit de bekende Korvane-apparaten?
De database ervan wordt niet verwijderd.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuleren</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Verwijderen</translation>
    </message>
    <message>
        <source>Vehicle information: %1 &quot;%2&quot;</source>
        <translation>Voertuiggegevens: %1 &quot;%2&quot;</translation>
    </message>
</context>
<context>
    <name>kvPrintRecords</name>
    <message>
        <source>AlertBook data</source>
        <translation>Meldingenlog</translation>
    </message>
    <message>
        <source>Period</source>
        <translation>Periode</translation>
    </message>
    <message>
        <source>to</source>
        <translation>t/m</translation>
    </message>
    <message>
        <source>Page</source>
        <translation>Pagina</translation>
    </message>
    <message>
        <source>Driver</source>
        <translation>Bestuurder</translation>
    </message>
    <message>
        <source>License</source>
        <translation>Kenteken</translation>
    </message>
    <message>
        <source>Vehicle</source>
        <translation>Voertuig</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Trip #</source>
        <translation>Rit nr.</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Begin</translation>
    </message>
    <message>
        <source>End</source>
        <translation>Einde</translation>
    </message>
    <message>
        <source>Distance</source>
        <translation>Afstand</translation>
    </message>
    <message>
        <source>From</source>
        <translation>Van</translation>
    </message>
    <message>
        <source>To</source>
        <translation>Naar</translation>
    </message>
    <message>
        <source>Route</source>
        <translation>Route</translation>
    </message>
    <message>
        <source>Destination</source>
        <translation>Bestemming</translation>
    </message>
    <message>
        <source>Notes</source>
        <translation>Opmerkingen</translation>
    </message>
    <message>
        <source>Trip type</source>
        <translation>Ritsoort</translation>
    </message>
    <message>
        <source>mph</source>
        <translation>mph</translation>
    </message>
    <message>
        <source>kph</source>
        <translation>km/u</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Tijd</translation>
    </message>
    <message>
        <source>Trap type</source>
        <translation>Soort controle</translation>
    </message>
    <message>
        <source>Speed (%1)</source>
        <translation>Snelheid (%1)</translation>
    </message>
    <message>
        <source>Trap details</source>
        <translation>Details controle</translation>
    </message>
    <message>
        <source>Location</source>
        <translation>Locatie</translation>
    </message>
    <message>
        <source>Direction (%1)</source>
        <translation>Richting (%1)</translation>
    </message>
    <message>
        <source>GPS Coordinate</source>
        <translation>GPS-coördinaat</translation>
    </message>
    <message>
        <source>No GPS</source>
        <translation>Geen GPS</translation>
    </message>
    <message>
        <source>Private</source>
        <translation>Privé</translation>
    </message>
    <message>
        <source>Business</source>
        <translation>Zakelijk</translation>
    </message>
    <message>
        <source>Commute</source>
        <translation>Woon-werk</translation>
    </message>
    <message>
        <source>miles</source>
        <translation>mijl</translation>
    </message>
    <message>
        <source>kilometers</source>
        <translation>kilometer</translation>
    </message>
    <message>
        <source>mile</source>
        <translation>mijl</translation>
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
        <translation>ritten</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Geen</translation>
    </message>
    <message>
        <source>Summary</source>
        <translation>Overzicht</translation>
    </message>
    <message>
        <source>Private %1</source>
        <translation>Privé %1</translation>
    </message>
    <message>
        <source>Business %1</source>
        <translation>Zakelijk %1</translation>
    </message>
    <message>
        <source>Commute %1</source>
        <translation>Woon-werk %1</translation>
    </message>
    <message>
        <source>Total %1</source>
        <translation>Totaal %1</translation>
    </message>
    <message>
        <source>Jan</source>
        <translation>jan</translation>
    </message>
    <message>
        <source>Feb</source>
        <translation>feb</translation>
    </message>
    <message>
        <source>Mar</source>
        <translation>mrt</translation>
    </message>
    <message>
        <source>Apr</source>
        <translation>apr</translation>
    </message>
    <message>
        <source>May</source>
        <translation>mei</translation>
    </message>
    <message>
        <source>Jun</source>
        <translation>jun</translation>
    </message>
    <message>
        <source>Jul</source>
        <translation>jul</translation>
    </message>
    <message>
        <source>Aug</source>
        <translation>aug</translation>
    </message>
    <message>
        <source>Sep</source>
        <translation>sep</translation>
    </message>
    <message>
        <source>Oct</source>
        <translation>okt</translation>
    </message>
    <message>
        <source>Nov</source>
        <translation>nov</translation>
    </message>
    <message>
        <source>Dec</source>
        <translation>dec</translation>
    </message>
    <message>
        <source>January</source>
        <translation>januari</translation>
    </message>
    <message>
        <source>February</source>
        <translation>februari</translation>
    </message>
    <message>
        <source>March</source>
        <translation>maart</translation>
    </message>
    <message>
        <source>April</source>
        <translation>april</translation>
    </message>
    <message>
        <source>June</source>
        <translation>juni</translation>
    </message>
    <message>
        <source>July</source>
        <translation>juli</translation>
    </message>
    <message>
        <source>August</source>
        <translation>augustus</translation>
    </message>
    <message>
        <source>September</source>
        <translation>september</translation>
    </message>
    <message>
        <source>October</source>
        <translation>oktober</translation>
    </message>
    <message>
        <source>November</source>
        <translation>november</translation>
    </message>
    <message>
        <source>December</source>
        <translation>december</translation>
    </message>
    <message>
        <source>MileageLog data</source>
        <translation>Ritregistratie</translation>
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
        <translation>Nee</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Vorige</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Volgende</translation>
    </message>
    <message>
        <source>Finish</source>
        <translation>Voltooien</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuleren</translation>
    </message>
    <message>
        <source>Update Settings</source>
        <translation>Update-instellingen</translation>
    </message>
    <message>
        <source>Many countries in the world, but even within the European Union, have their own, unique rules and regulations when it comes to interacting with police speed traps. In this light some established liberties, such as the right to receive information, seem to have been discarded in some countries. Nevertheless, it is the responsibility of the user to make sure you know and abide by all applicable law.

In order to help you ensure that your Korvane keeps complying with your local rules and regulations, it is important to correctly answer the following questions. Future software updates will take into account the provided information, so no conflicting functionalities will be available on your Korvane.</source>
        <translation>Veel landen in de wereld, en zelfs binnen de Europese Unie, hebben hun eigen, unieke regels als het gaat om snelheidscontroles door de politie. Daardoor lijken sommige gevestigde vrijheden, zoals het recht om informatie te ontvangen, in sommige landen te zijn losgelaten. Het blijft echter de verantwoordelijkheid van de gebruiker om alle geldende wetgeving te kennen en na te leven.

Om ervoor te zorgen dat uw Korvane aan uw lokale regels blijft voldoen, is het belangrijk dat u de volgende vragen juist beantwoordt. Toekomstige software-updates houden rekening met deze antwoorden, zodat er geen functies op uw Korvane komen die daarmee in strijd zijn.</translation>
    </message>
    <message>
        <source>Click &apos;Finish&apos; to set your Update Settings.  If required you can reset your Update Settings under &apos;%1&apos; → &apos;%2&apos; → &apos;%3&apos;.</source>
        <translation>Klik op &apos;Voltooien&apos; om uw update-instellingen vast te leggen.  Indien nodig kunt u ze later wijzigen onder &apos;%1&apos; → &apos;%2&apos; → &apos;%3&apos;.</translation>
    </message>
</context>
<context>
    <name>kvRegionWizardPage1</name>
    <message>
        <source>Are you allowed to use Radar Alerting functionality in your country?</source>
        <translation>Mag u in uw land radarwaarschuwingen gebruiken?</translation>
    </message>
</context>
<context>
    <name>kvRegionWizardPage2</name>
    <message>
        <source>Are you allowed to use Laser Alerting functionality in your country? </source>
        <translation>Mag u in uw land laserwaarschuwingen gebruiken? </translation>
    </message>
</context>
<context>
    <name>kvRegionWizardPage3</name>
    <message>
        <source>Are you allowed to use BeamGuard functionality in your country?</source>
        <translation>Mag u in uw land BeamGuard gebruiken?</translation>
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
    <name>kvServerTextView</name>
    <message>
        <source>This text has been shortened: it is too long or too complex to be shown in full.</source>
        <translation>Deze tekst is ingekort: hij is te lang of te ingewikkeld om volledig te worden getoond.</translation>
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
        <translation>Rit nr.</translation>
    </message>
    <message>
        <source>Trip type</source>
        <translation>Ritsoort</translation>
    </message>
    <message>
        <source>Start time</source>
        <translation>Begintijd</translation>
    </message>
    <message>
        <source>End time</source>
        <translation>Eindtijd</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Duur</translation>
    </message>
    <message>
        <source>Start (%1)</source>
        <translation>Begin (%1)</translation>
    </message>
    <message>
        <source>End (%1)</source>
        <translation>Eind (%1)</translation>
    </message>
    <message>
        <source>Distance</source>
        <translation>Afstand</translation>
    </message>
    <message>
        <source>From postal</source>
        <translation>Postcode van</translation>
    </message>
    <message>
        <source>From street</source>
        <translation>Straat van</translation>
    </message>
    <message>
        <source>From city</source>
        <translation>Plaats van</translation>
    </message>
    <message>
        <source>To postal</source>
        <translation>Postcode naar</translation>
    </message>
    <message>
        <source>To street</source>
        <translation>Straat naar</translation>
    </message>
    <message>
        <source>To city</source>
        <translation>Plaats naar</translation>
    </message>
    <message>
        <source>Pitstop</source>
        <translation>Tussenstop</translation>
    </message>
    <message>
        <source>Route</source>
        <translation>Route</translation>
    </message>
    <message>
        <source>Notes</source>
        <translation>Opmerkingen</translation>
    </message>
    <message>
        <source>From GPS location</source>
        <translation>GPS-positie van</translation>
    </message>
    <message>
        <source>To GPS location</source>
        <translation>GPS-positie naar</translation>
    </message>
    <message>
        <source>contains</source>
        <translation>bevat</translation>
    </message>
    <message>
        <source>does not contain</source>
        <translation>bevat niet</translation>
    </message>
    <message>
        <source>is</source>
        <translation>is</translation>
    </message>
    <message>
        <source>is not</source>
        <translation>is niet</translation>
    </message>
    <message>
        <source>starts with</source>
        <translation>begint met</translation>
    </message>
    <message>
        <source>ends with</source>
        <translation>eindigt op</translation>
    </message>
    <message>
        <source>is greater than</source>
        <translation>is groter dan</translation>
    </message>
    <message>
        <source>is less than</source>
        <translation>is kleiner dan</translation>
    </message>
    <message>
        <source>is on or after</source>
        <translation>is op of na</translation>
    </message>
    <message>
        <source>is on or before</source>
        <translation>is op of voor</translation>
    </message>
    <message>
        <source>is after</source>
        <translation>is na</translation>
    </message>
    <message>
        <source>is before</source>
        <translation>is voor</translation>
    </message>
    <message>
        <source>Private</source>
        <translation>Privé</translation>
    </message>
    <message>
        <source>Business</source>
        <translation>Zakelijk</translation>
    </message>
    <message>
        <source>Commute</source>
        <translation>Woon-werk</translation>
    </message>
    <message>
        <source>Edit Smart MileageLog folder</source>
        <translation>Slimme ritregistratiemap bewerken</translation>
    </message>
    <message>
        <source>New Smart MileageLog folder</source>
        <translation>Nieuwe slimme ritregistratiemap</translation>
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
        <translation>Regel blijft zoals opgeslagen: %1, operator %2, type %3, waarde &quot;%4&quot;</translation>
    </message>
    <message>
        <source>There already is a folder with the name: &quot;%1&quot;.
Please use a name that doesn&apos;t exist yet.</source>
        <translation>Er is al een map met de naam: &quot;%1&quot;.
Kies een naam die nog niet bestaat.</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>The smart folder &quot;%1&quot; could not be saved.
The library may be read-only or damaged; nothing was changed.</source>
        <translation>De slimme map &quot;%1&quot; kon niet worden opgeslagen.
De bibliotheek is mogelijk alleen-lezen of beschadigd; er is niets gewijzigd.</translation>
    </message>
    <message>
        <source>the new name &quot;%1&quot;</source>
        <translation>de nieuwe naam &quot;%1&quot;</translation>
    </message>
    <message>
        <source>the rules</source>
        <translation>de regels</translation>
    </message>
    <message>
        <source>whether all or any rule must match</source>
        <translation>of aan alle of aan een van de regels moet worden voldaan</translation>
    </message>
    <message>
        <source>Smart folder &quot;%1&quot;: %2</source>
        <translation>Slimme map &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>Smart folder &quot;%1&quot;: added</source>
        <translation>Slimme map &quot;%1&quot;: toegevoegd</translation>
    </message>
</context>
<context>
    <name>kvSoftwareUpdateDialog</name>
    <message>
        <source>Your Korvane Desktop application is up to date.</source>
        <translation>Uw Korvane Desktop-applicatie is up-to-date.</translation>
    </message>
    <message>
        <source>No updates are available at this time.</source>
        <translation>Er zijn op dit moment geen updates beschikbaar.</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Versie %1</translation>
    </message>
    <message>
        <source>The Korvane Desktop cannot check for software updates at this moment, since it is not possible to connect with the server. Please make sure your internet connection is active or try again later.</source>
        <translation>Korvane Desktop kan op dit moment niet controleren op software-updates, omdat er geen verbinding met de server kan worden gemaakt. Controleer of uw internetverbinding actief is of probeer het later opnieuw.</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Downloading..</source>
        <translation>Bezig met downloaden..</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuleren</translation>
    </message>
    <message>
        <source>The update archive contains errors and cannot be installed. Please download the Korvane Desktop update again.</source>
        <translation>Het update-archief bevat fouten en kan niet worden geïnstalleerd. Download de update van Korvane Desktop opnieuw.</translation>
    </message>
    <message>
        <source>The Korvane Desktop update has been downloaded.</source>
        <translation>De update van Korvane Desktop is gedownload.</translation>
    </message>
    <message>
        <source>It cannot be verified, so Korvane Desktop does not start it. The update is in this folder:</source>
        <translation>De update kan niet worden geverifieerd, daarom start Korvane Desktop hem niet. De update staat in deze map:</translation>
    </message>
    <message>
        <source>Korvane Desktop will close now in order to perform the update.</source>
        <translation>Korvane Desktop wordt nu afgesloten om de update uit te voeren.</translation>
    </message>
    <message>
        <source>A Korvane Desktop update is available:</source>
        <translation>Er is een update van Korvane Desktop beschikbaar:</translation>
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
        <translation>Controleren op bèta-updates...</translation>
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
        <translation>Database wordt omgezet naar de nieuwste versie..</translation>
    </message>
</context>
<context>
    <name>kvloadktl</name>
    <message>
        <source>Ok</source>
        <translation>Ok</translation>
    </message>
    <message>
        <source>Select a Trapola file</source>
        <translation>Selecteer een Trapola-bestand</translation>
    </message>
    <message>
        <source>Trapola files (%1)</source>
        <translation>Trapola-bestanden (%1)</translation>
    </message>
    <message>
        <source>Your Korvane device does not currently support this Trapola version. Please check for software updates.</source>
        <comment>trapola version warning</comment>
        <translation>Uw Korvane-apparaat ondersteunt deze Trapola-versie op dit moment niet. Controleer of er software-updates zijn.</translation>
    </message>
</context>
<context>
    <name>kvloadsoundsktl</name>
    <message>
        <source>Select a QRI Sounds file</source>
        <translation>Selecteer een QRI Sounds-bestand</translation>
    </message>
    <message>
        <source>QRI Sounds files (*.qri_snd)</source>
        <translation>QRI Sounds-bestanden (*.qri_snd)</translation>
    </message>
    <message>
        <source>Select a Trapola file</source>
        <translation>Selecteer een Trapola-bestand</translation>
    </message>
    <message>
        <source>Trapola files (*.ktl *.tl2)</source>
        <translation>Trapola-bestanden (*.ktl *.tl2)</translation>
    </message>
    <message>
        <source>Your Korvane QRI does not currently support this Trapola version. Please check for Korvane Operating System software updates first.</source>
        <comment>trapola version warning</comment>
        <translation>Uw Korvane QRI ondersteunt deze Trapola-versie op dit moment niet. Controleer eerst of er updates van het Korvane-besturingssysteem zijn.</translation>
    </message>
</context>
</TS>
