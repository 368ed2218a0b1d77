<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES">
<context>
    <name>KorvaneDesktop</name>
    <message>
        <source>Search</source>
        <translation>Buscar</translation>
    </message>
    <message>
        <source>KORVANE DEVICE</source>
        <translation>DISPOSITIVO KORVANE</translation>
    </message>
    <message>
        <source>No device connected</source>
        <translation>Sin dispositivo conectado</translation>
    </message>
    <message>
        <source>DATABASE</source>
        <translation>BASE DE DATOS</translation>
    </message>
    <message>
        <source>No database open</source>
        <translation>Sin base de datos abierta</translation>
    </message>
    <message>
        <source>MileageLog</source>
        <translation>Registro de trayectos</translation>
    </message>
    <message>
        <source>AlertBook</source>
        <translation>Registro de alertas</translation>
    </message>
    <message>
        <source>MILEAGELOG FOLDERS</source>
        <translation>CARPETAS DE TRAYECTOS</translation>
    </message>
    <message>
        <source>Connected to
Korvane Desktop</source>
        <comment>LM text</comment>
        <translation>Conectado a
Korvane Desktop</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Archivo</translation>
    </message>
    <message>
        <source>New MileageLog folder</source>
        <translation>Nueva carpeta de trayectos</translation>
    </message>
    <message>
        <source>New Smart MileageLog folder...</source>
        <translation>Nueva carpeta inteligente de trayectos...</translation>
    </message>
    <message>
        <source>Create new database...</source>
        <translation>Crear nueva base de datos...</translation>
    </message>
    <message>
        <source>Open existing database...</source>
        <translation>Abrir base de datos existente...</translation>
    </message>
    <message>
        <source>Close current database</source>
        <translation>Cerrar la base de datos actual</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>Preferencias</translation>
    </message>
    <message>
        <source>Export...</source>
        <translation>Exportar...</translation>
    </message>
    <message>
        <source>Print...</source>
        <translation>Imprimir...</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Salir</translation>
    </message>
    <message>
        <source>Ctrl+Q</source>
        <translation>Ctrl+Q</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Edición</translation>
    </message>
    <message>
        <source>&amp;Cut</source>
        <translation>Cor&amp;tar</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Copiar</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>&amp;Pegar</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Eliminar</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Seleccionar todo</translation>
    </message>
    <message>
        <source>Select None</source>
        <translation>No seleccionar nada</translation>
    </message>
    <message>
        <source>Shift+Ctrl+A</source>
        <translation>Shift+Ctrl+A</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Deshacer</translation>
    </message>
    <message>
        <source>Records</source>
        <translation>Registros</translation>
    </message>
    <message>
        <source>Korvane device</source>
        <translation>Dispositivo Korvane</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Ayuda</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Acerca de</translation>
    </message>
    <message>
        <source>Check for Korvane Desktop update</source>
        <translation>Buscar actualizaciones de Korvane Desktop</translation>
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
        <translation>Versión %1.%2.%3</translation>
    </message>
    <message>
        <source>Copyright %1 Korvane. All rights reserved.</source>
        <translation>Copyright %1 Korvane. Todos los derechos reservados.</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>Cargando...</translation>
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
        <translation>¿Seguro que desea eliminar definitivamente los registros seleccionados?</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Eliminar</translation>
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
