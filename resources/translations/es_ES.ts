<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES">
<context>
    <name>AboutDialog</name>
    <message>
        <source>About Korvane Desktop</source>
        <translation>Acerca de Korvane Desktop</translation>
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
        <translation>Exportar como archivo CSV</translation>
    </message>
    <message>
        <source>Please choose the file layout:</source>
        <translation>Elija el formato del archivo:</translation>
    </message>
    <message>
        <source>Full report layout</source>
        <translation>Informe completo</translation>
    </message>
    <message>
        <source>Tax report layout</source>
        <translation>Informe para Hacienda</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Exportar</translation>
    </message>
</context>
<context>
    <name>DeviceRegistration</name>
    <message>
        <source>Vehicle information</source>
        <translation>Datos del vehículo</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Guardar</translation>
    </message>
    <message>
        <source>In order for this database to correctly track your MileageLog and
AlertBook data it is required to enter the information below.</source>
        <translation>Para que esta base de datos registre correctamente sus datos del registro
de trayectos y del registro de alertas, introduzca la información siguiente.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Make of vehicle:</source>
        <translation>Marca del vehículo:</translation>
    </message>
    <message>
        <source>Model of vehicle:</source>
        <translation>Modelo del vehículo:</translation>
    </message>
    <message>
        <source>License plate:</source>
        <translation>Matrícula:</translation>
    </message>
    <message>
        <source>Name of driver:</source>
        <translation>Nombre del conductor:</translation>
    </message>
    <message>
        <source>This information is strictly for your own references and for use in reports
you choose to generate. Korvane Desktop will not communicate any of this
information over the internet to Korvane, nor to any other parties.</source>
        <translation>Esta información es solo para su propia referencia y para los informes
que decida generar. Korvane Desktop no enviará nada de esta información
por internet a Korvane ni a ningún tercero.</translation>
    </message>
</context>
<context>
    <name>Device_Base</name>
    <message>
        <source>The Korvane device did not accept the request. Please wait a moment and try again.</source>
        <translation>El dispositivo Korvane no ha aceptado la solicitud. Espere un momento y vuelva a intentarlo.</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Update error</source>
        <translation>Error de actualización</translation>
    </message>
    <message>
        <source>The update can not be started.</source>
        <translation>No se puede iniciar la actualización.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Update file error</source>
        <translation>Error en el archivo de actualización</translation>
    </message>
    <message>
        <source>The update file can not be used.</source>
        <translation>No se puede utilizar el archivo de actualización.</translation>
    </message>
    <message>
        <source>Korvane Desktop cannot check now whether this log data has been imported before.</source>
        <translation>Korvane Desktop no puede comprobar ahora si estos datos de registro ya se han importado.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Try again</source>
        <translation>Volver a intentarlo</translation>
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
        <translation>Marca del vehículo</translation>
    </message>
    <message>
        <source>Model of vehicle</source>
        <translation>Modelo del vehículo</translation>
    </message>
    <message>
        <source>Licence plate</source>
        <translation>Matrícula</translation>
    </message>
    <message>
        <source>Name of driver</source>
        <translation>Nombre del conductor</translation>
    </message>
    <message>
        <source>Memory</source>
        <translation>Memoria</translation>
    </message>
    <message>
        <source>Import log to database</source>
        <translation>Importar registro</translation>
    </message>
    <message>
        <source>Erase Lumet</source>
        <translation>Borrar Lumet</translation>
    </message>
    <message>
        <source>Software versions</source>
        <translation>Versiones de software</translation>
    </message>
    <message>
        <source>Korvane Operating System</source>
        <translation>Sistema operativo Korvane</translation>
    </message>
    <message>
        <source>Lumet firmware</source>
        <translation>Firmware Lumet</translation>
    </message>
    <message>
        <source>Harmonet firmware</source>
        <translation>Firmware Harmonet</translation>
    </message>
    <message>
        <source>Lumora firmware</source>
        <translation>Firmware Lumora</translation>
    </message>
    <message>
        <source>Check for QRI updates</source>
        <translation>Buscar actualizaciones de QRI</translation>
    </message>
    <message>
        <source>Trapola and Sounds</source>
        <translation>Trapola y Sounds</translation>
    </message>
    <message>
        <source>Use the &apos;Load&apos; button to help install a new Trapola or Sounds file on your QRI</source>
        <comment>KTL and Sounds introtext</comment>
        <translation>Use el botón &apos;Cargar&apos; para instalar un nuevo archivo Trapola o Sounds en su QRI</translation>
    </message>
    <message>
        <source>Korvane Trapola</source>
        <translation>Korvane Trapola</translation>
    </message>
    <message>
        <source>Load</source>
        <translation>Cargar</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Opciones</translation>
    </message>
    <message>
        <source>Automatically check for QRI updates when Lumet is connected</source>
        <translation>Buscar actualizaciones de QRI automáticamente al conectar el Lumet</translation>
    </message>
    <message>
        <source>N/A</source>
        <translation>N/D</translation>
    </message>
    <message>
        <source>Empty</source>
        <comment>Flash content</comment>
        <translation>Vacía</translation>
    </message>
    <message>
        <source>MileageLog data</source>
        <comment>Flash content</comment>
        <translation>Datos del registro de trayectos</translation>
    </message>
    <message>
        <source>Trapola data</source>
        <comment>Flash content</comment>
        <translation>Datos de Trapola</translation>
    </message>
    <message>
        <source>Trapola data (demo)</source>
        <comment>Flash content</comment>
        <translation>Datos de Trapola (demo)</translation>
    </message>
    <message>
        <source>QRI QX-01/QX-02 KOS update</source>
        <comment>Flash content</comment>
        <translation>Actualización KOS de QRI QX-01/QX-02</translation>
    </message>
    <message>
        <source>QRI QX-01/QX-02 KOS update (demo)</source>
        <comment>Flash content</comment>
        <translation>Actualización KOS de QRI QX-01/QX-02 (demo)</translation>
    </message>
    <message>
        <source>QRI QX-03 KOS update</source>
        <comment>Flash content</comment>
        <translation>Actualización KOS de QRI QX-03</translation>
    </message>
    <message>
        <source>QRI QX-03 KOS update (demo)</source>
        <comment>Flash content</comment>
        <translation>Actualización KOS de QRI QX-03 (demo)</translation>
    </message>
    <message>
        <source>TU firmware</source>
        <comment>Flash content</comment>
        <translation>Firmware TU</translation>
    </message>
    <message>
        <source>WEN firmware</source>
        <comment>Flash content</comment>
        <translation>Firmware WEN</translation>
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
        <translation>Desconocido</translation>
    </message>
    <message>
        <source>Importing log data</source>
        <translation>Importando datos del registro</translation>
    </message>
    <message>
        <source>Check for QRI software updates...</source>
        <translation>Buscar actualizaciones de software del QRI...</translation>
    </message>
    <message>
        <source>Load Sounds or Trapola...</source>
        <translation>Cargar sonidos o Trapola...</translation>
    </message>
    <message>
        <source>Check for beta updates...</source>
        <translation>Buscar actualizaciones beta...</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Importar</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>The log data stored on this Lumet has already been imported. Importing the log data again could create duplicate entries.

Do you want to proceed anyhow?</source>
        <translation>Los datos de registro guardados en este Lumet ya se han importado. Importarlos de nuevo podría crear entradas duplicadas.

¿Desea continuar de todos modos?</translation>
    </message>
    <message>
        <source>No</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Sí</translation>
    </message>
    <message>
        <source>Erase</source>
        <translation>Borrar</translation>
    </message>
    <message>
        <source>Make sure that important information, such as your Mileage Log data, has been imported to the Korvane Desktop before erasing data from your Lumet.</source>
        <translation>Asegúrese de que la información importante, como sus datos del registro de trayectos, se haya importado en Korvane Desktop antes de borrar datos de su Lumet.</translation>
    </message>
    <message>
        <source>Your Lumet already contains data. This will be erased by performing the update. Make sure that important information, such as your Mileage Log data, has been imported to the Korvane Desktop before you continue.</source>
        <translation>Su Lumet ya contiene datos, que se borrarán al realizar la actualización. Asegúrese de que la información importante, como sus datos del registro de trayectos, se haya importado en Korvane Desktop antes de continuar.</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Continuar</translation>
    </message>
    <message>
        <source>The connection with the Lumet was lost before the operation was completed. Please connect the Lumet again and retry.</source>
        <translation>Se perdió la conexión con el Lumet antes de completar la operación. Vuelva a conectar el Lumet e inténtelo de nuevo.</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Reading data from Lumet</source>
        <translation>Leyendo datos del Lumet</translation>
    </message>
    <message>
        <source>The log data could not be imported. The database is unchanged and the log data is still on your Lumet.</source>
        <translation>No se han podido importar los datos de registro. La base de datos no ha cambiado y los datos de registro siguen en su Lumet.</translation>
    </message>
    <message>
        <source>Erasing Lumet</source>
        <translation>Borrando el Lumet</translation>
    </message>
    <message>
        <source>QRI</source>
        <translation>QRI</translation>
    </message>
    <message>
        <source>Writing update to Lumet</source>
        <translation>Escribiendo la actualización en el Lumet</translation>
    </message>
    <message>
        <source>We recommend that you check here regularly to find and install all available software updates for your Korvane.</source>
        <translation>Le recomendamos que compruebe aquí con regularidad si hay actualizaciones de software para su Korvane y que las instale.</translation>
    </message>
    <message>
        <source>&lt;p&gt;&lt;b&gt;Attention:&lt;/b&gt;&lt;/p&gt;&lt;p&gt;Your Lumet contains MileageLog data. Make sure this data has been imported to the Korvane Desktop before proceeding! It is not possible to check for software updates when the Lumet still contains MileageLog data.&lt;/p&gt;</source>
        <translation>&lt;p&gt;&lt;b&gt;Atención:&lt;/b&gt;&lt;/p&gt;&lt;p&gt;Su Lumet contiene datos del registro de trayectos. ¡Asegúrese de haber importado estos datos en Korvane Desktop antes de continuar! No es posible buscar actualizaciones de software mientras el Lumet contenga datos del registro de trayectos.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>The log data has been successfully imported to the Korvane Desktop.

Is it okay to erase the original log data on your Lumet</source>
        <translation>Los datos de registro se han importado correctamente en Korvane Desktop.

¿Desea borrar los datos de registro originales de su Lumet?</translation>
    </message>
    <message>
        <source>The update has been successfully loaded to the Lumet.</source>
        <translation>La actualización se ha cargado correctamente en el Lumet.</translation>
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
        <translation>Marca del vehículo</translation>
    </message>
    <message>
        <source>Model of vehicle</source>
        <translation>Modelo del vehículo</translation>
    </message>
    <message>
        <source>Licence plate</source>
        <translation>Matrícula</translation>
    </message>
    <message>
        <source>Name of driver</source>
        <translation>Nombre del conductor</translation>
    </message>
    <message>
        <source>Import log to database</source>
        <translation>Importar registro</translation>
    </message>
    <message>
        <source>Software versions</source>
        <translation>Versiones de software</translation>
    </message>
    <message>
        <source>Trelle software</source>
        <translation>Software Trelle</translation>
    </message>
    <message>
        <source>Harmonet firmware</source>
        <translation>Firmware Harmonet</translation>
    </message>
    <message>
        <source>Lumora firmware</source>
        <translation>Firmware Lumora</translation>
    </message>
    <message>
        <source>Check for updates</source>
        <translation>Buscar actualizaciones</translation>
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
        <translation>Cargar</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Opciones</translation>
    </message>
    <message>
        <source>Automatically check for updates when Trelle is connected</source>
        <translation>Buscar actualizaciones automáticamente al conectar el Trelle</translation>
    </message>
    <message>
        <source>N/A</source>
        <translation>N/D</translation>
    </message>
    <message>
        <source>Importing log data</source>
        <translation>Importando datos del registro</translation>
    </message>
    <message>
        <source>Check for Trelle software updates...</source>
        <translation>Buscar actualizaciones del software del Trelle...</translation>
    </message>
    <message>
        <source>Writing update to Trelle</source>
        <translation>Escribiendo la actualización en el Trelle</translation>
    </message>
    <message>
        <source>The update process failed and your Trelle may not function properly now. Please perform this update again.</source>
        <translation>La actualización ha fallado y es posible que su Trelle no funcione correctamente. Vuelva a realizar esta actualización.</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Reading data from Trelle</source>
        <translation>Leyendo datos del Trelle</translation>
    </message>
    <message>
        <source>No log data was found on your Trelle.</source>
        <translation>No se han encontrado datos de registro en su Trelle.</translation>
    </message>
    <message>
        <source>Erasing log data on Trelle</source>
        <translation>Borrando los datos de registro del Trelle</translation>
    </message>
    <message>
        <source>The log data could not be imported. The database is unchanged and the log data is still on your Trelle.</source>
        <translation>No se han podido importar los datos de registro. La base de datos no ha cambiado y los datos de registro siguen en su Trelle.</translation>
    </message>
    <message>
        <source>The log data stored on this Trelle has already been imported. Importing the log data again could create duplicate entries.

Do you want to proceed anyhow?</source>
        <translation>Los datos de registro de este Trelle ya se han importado. Si los importa de nuevo, pueden crearse entradas duplicadas.

¿Desea continuar de todos modos?</translation>
    </message>
    <message>
        <source>We recommend that you check here regularly to find and install all available software updates for your Korvane.</source>
        <translation>Le recomendamos que compruebe aquí con regularidad si hay actualizaciones de software para su Korvane y que las instale.</translation>
    </message>
    <message>
        <source>Use the &apos;Load&apos; button to help install a new Trapola file on your Trelle</source>
        <comment>KTL introtext</comment>
        <translation>Use el botón &apos;Cargar&apos; para instalar un nuevo archivo Trapola en su Trelle</translation>
    </message>
    <message>
        <source>Writing Trapola to Trelle</source>
        <translation>Escribiendo Trapola en el Trelle</translation>
    </message>
    <message>
        <source>The update has been successfully loaded to the Trelle.</source>
        <translation>La actualización se ha cargado correctamente en el Trelle.</translation>
    </message>
</context>
<context>
    <name>Device_ZRT</name>
    <message>
        <source>USB key</source>
        <translation>Llave USB</translation>
    </message>
    <message>
        <source>Make of vehicle</source>
        <translation>Marca del vehículo</translation>
    </message>
    <message>
        <source>Model of vehicle</source>
        <translation>Modelo del vehículo</translation>
    </message>
    <message>
        <source>Licence plate</source>
        <translation>Matrícula</translation>
    </message>
    <message>
        <source>Name of driver</source>
        <translation>Nombre del conductor</translation>
    </message>
    <message>
        <source>Memory</source>
        <translation>Memoria</translation>
    </message>
    <message>
        <source>Import log to database</source>
        <translation>Importar registro</translation>
    </message>
    <message>
        <source>Software versions</source>
        <translation>Versiones de software</translation>
    </message>
    <message>
        <source>Operating System</source>
        <translation>Sistema operativo</translation>
    </message>
    <message>
        <source>HZD firmware</source>
        <translation>Firmware HZD</translation>
    </message>
    <message>
        <source>Lumora firmware</source>
        <translation>Firmware Lumora</translation>
    </message>
    <message>
        <source>Check for ZRT updates</source>
        <translation>Buscar actualizaciones de ZRT</translation>
    </message>
    <message>
        <source>Trapola</source>
        <translation>Trapola</translation>
    </message>
    <message>
        <source>Use the &apos;Load&apos; button to help install a new Trapola file on your ZRT.</source>
        <comment>KTL and Sounds introtext</comment>
        <translation>Use el botón &apos;Cargar&apos; para instalar un nuevo archivo Trapola en su ZRT.</translation>
    </message>
    <message>
        <source>Korvane Trapola</source>
        <translation>Korvane Trapola</translation>
    </message>
    <message>
        <source>Load</source>
        <translation>Cargar</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Opciones</translation>
    </message>
    <message>
        <source>Automatically check for ZRT updates when USB key is connected</source>
        <translation>Buscar actualizaciones de ZRT automáticamente al conectar la llave USB</translation>
    </message>
    <message>
        <source>N/A</source>
        <translation>N/D</translation>
    </message>
    <message>
        <source>Importing log data</source>
        <translation>Importando datos del registro</translation>
    </message>
    <message>
        <source>ZRT</source>
        <translation>ZRT</translation>
    </message>
    <message>
        <source>Check for ZRT software updates...</source>
        <translation>Buscar actualizaciones del software del ZRT...</translation>
    </message>
    <message>
        <source>Writing update to USB key</source>
        <translation>Escribiendo la actualización en la llave USB</translation>
    </message>
    <message>
        <source>Reading data from USB key</source>
        <translation>Leyendo datos de la llave USB</translation>
    </message>
    <message>
        <source>The log data on your USB key could not be read.</source>
        <translation>No se han podido leer los datos de registro de su llave USB.</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>The log data stored on this USB key has already been imported. Importing the log data again could create duplicate entries.

Do you want to proceed anyhow?</source>
        <translation>Los datos de registro de esta llave USB ya se han importado. Si los importa de nuevo, pueden crearse entradas duplicadas.

¿Desea continuar de todos modos?</translation>
    </message>
    <message>
        <source>No</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Sí</translation>
    </message>
    <message>
        <source>Erase</source>
        <translation>Borrar</translation>
    </message>
    <message>
        <source>Erasing log data on USB key</source>
        <translation>Borrando los datos de registro de la llave USB</translation>
    </message>
    <message>
        <source>The log data on your USB key could not be erased.</source>
        <translation>No se han podido borrar los datos de registro de su llave USB.</translation>
    </message>
    <message>
        <source>The log data could not be imported. The database is unchanged and the log data is still on your USB key.</source>
        <translation>No se han podido importar los datos de registro. La base de datos no ha cambiado y los datos de registro siguen en su llave USB.</translation>
    </message>
    <message>
        <source>We recommend that you check here regularly to find and install all available software updates for your Korvane.</source>
        <translation>Le recomendamos que compruebe aquí con regularidad si hay actualizaciones de software para su Korvane y que las instale.</translation>
    </message>
    <message>
        <source>The update has been successfully loaded to the USB key.</source>
        <translation>La actualización se ha cargado correctamente en la llave USB.</translation>
    </message>
    <message>
        <source>The log data has been successfully imported to the Korvane Desktop.

Is it okay to erase the original log data on your Z.R.T. key</source>
        <translation>Los datos de registro se han importado correctamente en Korvane Desktop.

¿Desea borrar los datos de registro originales de su llave Z.R.T.?</translation>
    </message>
</context>
<context>
    <name>FirmwareUpdate</name>
    <message>
        <source>Korvane device update</source>
        <translation>Actualización del dispositivo Korvane</translation>
    </message>
    <message>
        <source>Load</source>
        <translation>Cargar</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Korvane QRI software updates</source>
        <translation>Actualizaciones de software de Korvane QRI</translation>
    </message>
</context>
<context>
    <name>KTLDialog</name>
    <message>
        <source>Trapola update</source>
        <translation>Actualización de Trapola</translation>
    </message>
    <message>
        <source>Load Trapola</source>
        <translation>Cargar Trapola</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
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
        <translation>Obtenga la versión más reciente de Korvane Trapola en %1 o de su distribuidor local.</translation>
    </message>
    <message>
        <source>Hit &apos;Load Trapola&apos; and select the file.</source>
        <translation>Pulse &apos;Cargar Trapola&apos; y seleccione el archivo.</translation>
    </message>
</context>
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
    <message>
        <source>The CSV file could not be written:
%1</source>
        <translation>No se ha podido guardar el archivo CSV:
%1</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Generating print layout</source>
        <translation>Preparando la impresión</translation>
    </message>
    <message>
        <source>The printout could not be completed.</source>
        <translation>No se ha podido completar la impresión.</translation>
    </message>
    <message>
        <source>Printing</source>
        <translation>Imprimiendo</translation>
    </message>
    <message>
        <source>Generating CSV file</source>
        <translation>Generando el archivo CSV</translation>
    </message>
    <message>
        <source>Save CSV file</source>
        <translation>Guardar archivo CSV</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Can not read the database file. The file might be damaged or be a wrong format.</source>
        <translation>No se puede leer el archivo de la base de datos. Puede que el archivo esté dañado o tenga un formato incorrecto.</translation>
    </message>
    <message>
        <source>The database cannot be opened by this Korvane Desktop version. The database has been modified by a newer Korvane Desktop. Please update the Korvane Desktop to the latest version.</source>
        <translation>Esta versión de Korvane Desktop no puede abrir la base de datos. La base de datos ha sido modificada por una versión más reciente de Korvane Desktop. Actualice Korvane Desktop a la última versión.</translation>
    </message>
    <message>
        <source>Name: %1</source>
        <translation>Nombre: %1</translation>
    </message>
    <message>
        <source>You first need to connect a Korvane device to this computer before a new database can be created.</source>
        <translation>Antes de crear una base de datos nueva, conecte un dispositivo Korvane a este ordenador.</translation>
    </message>
    <message>
        <source>Create new database</source>
        <translation>Crear base de datos nueva</translation>
    </message>
    <message>
        <source>Database files (*.kvdl)</source>
        <translation>Archivos de base de datos (*.kvdl)</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; already exists. Do you want to replace it?</source>
        <translation>El archivo «%1» ya existe. ¿Desea reemplazarlo?</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Reemplazar</translation>
    </message>
    <message>
        <source>The new database could not be created. Please verify that the folder is writable and has enough free space.</source>
        <translation>No se ha podido crear la base de datos nueva. Compruebe que se puede escribir en la carpeta y que hay suficiente espacio libre.</translation>
    </message>
    <message>
        <source>Your changes to the database could not be saved.</source>
        <translation>No se han podido guardar los cambios en la base de datos.</translation>
    </message>
    <message>
        <source>You can keep the database open with your changes, or close it without them.</source>
        <translation>Puede mantener abierta la base de datos con sus cambios o cerrarla sin ellos.</translation>
    </message>
    <message>
        <source>Keep open</source>
        <translation>Mantener abierta</translation>
    </message>
    <message>
        <source>Close without saving</source>
        <translation>Cerrar sin guardar</translation>
    </message>
    <message>
        <source>Open existing database</source>
        <translation>Abrir base de datos existente</translation>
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
        <translation>Registro n.º</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Fecha</translation>
    </message>
    <message>
        <source>Trip #</source>
        <translation>N.º de trayecto</translation>
    </message>
    <message>
        <source>Trip type</source>
        <translation>Tipo de trayecto</translation>
    </message>
    <message>
        <source>Start time</source>
        <translation>Hora de inicio</translation>
    </message>
    <message>
        <source>End time</source>
        <translation>Hora de fin</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Duración</translation>
    </message>
    <message>
        <source>Start (%1)</source>
        <translation>Inicio (%1)</translation>
    </message>
    <message>
        <source>End (%1)</source>
        <translation>Fin (%1)</translation>
    </message>
    <message>
        <source>Distance (%1)</source>
        <translation>Distancia (%1)</translation>
    </message>
    <message>
        <source>From postal</source>
        <translation>C.P. origen</translation>
    </message>
    <message>
        <source>From street</source>
        <translation>Calle origen</translation>
    </message>
    <message>
        <source>From city</source>
        <translation>Ciudad origen</translation>
    </message>
    <message>
        <source>From country</source>
        <translation>País origen</translation>
    </message>
    <message>
        <source>To postal</source>
        <translation>C.P. destino</translation>
    </message>
    <message>
        <source>To street</source>
        <translation>Calle destino</translation>
    </message>
    <message>
        <source>To city</source>
        <translation>Ciudad destino</translation>
    </message>
    <message>
        <source>To country</source>
        <translation>País destino</translation>
    </message>
    <message>
        <source>Destination</source>
        <translation>Destino</translation>
    </message>
    <message>
        <source>Pitstop</source>
        <translation>Parada</translation>
    </message>
    <message>
        <source>Route</source>
        <translation>Ruta</translation>
    </message>
    <message>
        <source>Notes</source>
        <translation>Notas</translation>
    </message>
    <message>
        <source>From GPS location</source>
        <translation>Posición GPS origen</translation>
    </message>
    <message>
        <source>To GPS location</source>
        <translation>Posición GPS destino</translation>
    </message>
    <message>
        <source>Direction (%1)</source>
        <translation>Dirección (%1)</translation>
    </message>
    <message>
        <source>Speed (%1)</source>
        <translation>Velocidad (%1)</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Hora</translation>
    </message>
    <message>
        <source>Trap type</source>
        <translation>Tipo de control</translation>
    </message>
    <message>
        <source>Trap details</source>
        <translation>Detalles del control</translation>
    </message>
    <message>
        <source>Street</source>
        <translation>Calle</translation>
    </message>
    <message>
        <source>City</source>
        <translation>Ciudad</translation>
    </message>
    <message>
        <source>Country</source>
        <translation>País</translation>
    </message>
    <message>
        <source>GPS coordinate</source>
        <translation>Coordenada GPS</translation>
    </message>
    <message>
        <source>Amplitude</source>
        <translation>Amplitud</translation>
    </message>
    <message>
        <source>Sort id</source>
        <translation>ID de orden</translation>
    </message>
    <message>
        <source>No records</source>
        <translation>Ningún registro</translation>
    </message>
    <message>
        <source>Records: %1</source>
        <translation>Registros: %1</translation>
    </message>
    <message>
        <source>Miles</source>
        <translation>Millas</translation>
    </message>
    <message>
        <source>Kilometers</source>
        <translation>Kilómetros</translation>
    </message>
    <message>
        <source>Number of trips: %1    %6 Total: %2 - %6 Business: %3 (of which Commuting: %4) - %6 Private: %5</source>
        <comment>Number of trips: 123    Kilometer Total: 100 - Kilometer Business: 50 (of which Commuting: 25)- Kilometer Private: 50</comment>
        <translation>Número de trayectos: %1    %6 total: %2 - %6 negocios: %3 (de los cuales, casa-trabajo: %4) - %6 privados: %5</translation>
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
        <translation>Llave USB</translation>
    </message>
    <message>
        <source>processing information</source>
        <comment>quitting desktop when busy</comment>
        <translation>procesando información</translation>
    </message>
    <message>
        <source>communicating 
with a connected Korvane device</source>
        <comment>quitting desktop when busy</comment>
        <translation>comunicándose 
con un dispositivo Korvane conectado</translation>
    </message>
    <message>
        <source>Korvane Desktop</source>
        <translation>Korvane Desktop</translation>
    </message>
    <message>
        <source>Korvane Desktop is currently %1.

Quitting Korvane Desktop now might result in loss of important data!</source>
        <comment>quitting desktop when busy</comment>
        <translation>Korvane Desktop está %1.

¡Si cierra Korvane Desktop ahora, podrían perderse datos importantes!</translation>
    </message>
    <message>
        <source>Quit anyhow</source>
        <comment>quitting desktop when busy</comment>
        <translation>Salir de todos modos</translation>
    </message>
    <message>
        <source>Checking Lumet</source>
        <translation>Comprobando Lumet</translation>
    </message>
    <message>
        <source>Initializing USB key</source>
        <translation>Inicializando llave USB</translation>
    </message>
    <message>
        <source>The connection with the Korvane device was lost before the current operation was finished.</source>
        <translation>Se perdió la conexión con el dispositivo Korvane antes de que terminara la operación en curso.</translation>
    </message>
    <message>
        <source>Would you like to open the corresponding database for the current Korvane device?</source>
        <translation>¿Desea abrir la base de datos correspondiente al dispositivo Korvane actual?</translation>
    </message>
    <message>
        <source>No</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Sí</translation>
    </message>
    <message>
        <source>No database is currently open.</source>
        <translation>No hay ninguna base de datos abierta.</translation>
    </message>
    <message>
        <source>For the validity of your administration it is important to keep all Log data belonging to the same vehicle in one database. Please first open or create a database where the Log data will be imported into.</source>
        <translation>Para que su administración sea válida, es importante guardar todos los datos de registro del mismo vehículo en una sola base de datos. Abra o cree primero una base de datos en la que se importarán los datos de registro.</translation>
    </message>
    <message>
        <source>The Log data of this Korvane device does not belong to the current database.</source>
        <translation>Los datos de registro de este dispositivo Korvane no pertenecen a la base de datos actual.</translation>
    </message>
    <message>
        <source>Please open the corresponding database or create a new database for this Korvane device.</source>
        <translation>Abra la base de datos correspondiente o cree una nueva base de datos para este dispositivo Korvane.</translation>
    </message>
    <message>
        <source>Open update file</source>
        <translation>Abrir archivo de actualización</translation>
    </message>
    <message>
        <source>Update files (%1)</source>
        <translation>Archivos de actualización (%1)</translation>
    </message>
    <message>
        <source>Unnamed folder</source>
        <translation>Carpeta sin nombre</translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; could not be created.
The library may be read-only or damaged.</source>
        <translation>No se ha podido crear la carpeta &quot;%1&quot;.
Es posible que la biblioteca sea de solo lectura o esté dañada.</translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; could not be deleted.
The library may be read-only or damaged.</source>
        <translation>No se ha podido eliminar la carpeta &quot;%1&quot;.
Es posible que la biblioteca sea de solo lectura o esté dañada.</translation>
    </message>
    <message>
        <source>Please enter a name for the folder.</source>
        <translation>Introduzca un nombre para la carpeta.</translation>
    </message>
    <message>
        <source>There already is a folder with the name: &quot;%1&quot;.
Please use a name that doesn&apos;t exist yet.</source>
        <translation>Ya existe una carpeta con el nombre: &quot;%1&quot;.
Utilice un nombre que aún no exista.</translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; could not be renamed.
The library may be read-only or damaged.</source>
        <translation>No se ha podido cambiar el nombre de la carpeta &quot;%1&quot;.
Es posible que la biblioteca sea de solo lectura o esté dañada.</translation>
    </message>
    <message>
        <source>The Log data of this Korvane device does not belong to the current database. If this is correct we strongly suggest you create a new database or use the corresponding database for the Log data of this Korvane device, as importing the Log data into the current database might seriously impair your administration!</source>
        <comment>Database and Korvane device not matching message</comment>
        <translation>Los datos de registro de este dispositivo Korvane no pertenecen a la base de datos actual. Si esto es correcto, le recomendamos encarecidamente que cree una nueva base de datos o que utilice la base de datos correspondiente para los datos de registro de este dispositivo Korvane, ya que importar los datos de registro en la base de datos actual podría perjudicar seriamente su administración.</translation>
    </message>
    <message>
        <source>How would you like to proceed?</source>
        <comment>Database and Korvane device not matching message</comment>
        <translation>¿Cómo desea continuar?</translation>
    </message>
    <message>
        <source>Use current database</source>
        <translation>Usar la base de datos actual</translation>
    </message>
    <message>
        <source>Open other database</source>
        <translation>Abrir otra base de datos</translation>
    </message>
    <message>
        <source>Failed to start the update</source>
        <translation>No se ha podido iniciar la actualización</translation>
    </message>
    <message>
        <source>Could not start the update. Please try again.</source>
        <translation>No se ha podido iniciar la actualización. Inténtelo de nuevo.</translation>
    </message>
    <message>
        <source>Open or create a database before importing a mileage log file.</source>
        <translation>Abra o cree una base de datos antes de importar un archivo del registro de trayectos.</translation>
    </message>
    <message>
        <source>The mileage log file could not be imported now. Please wait until the running import has finished and try again.</source>
        <translation>No se puede importar el archivo del registro de trayectos en este momento. Espere a que termine la importación en curso e inténtelo de nuevo.</translation>
    </message>
    <message>
        <source>Private</source>
        <translation>Privado</translation>
    </message>
    <message>
        <source>Business</source>
        <translation>Negocios</translation>
    </message>
    <message>
        <source>Commute</source>
        <translation>Casa-trabajo</translation>
    </message>
    <message>
        <source>Initializing Trelle</source>
        <translation>Inicializando Trelle</translation>
    </message>
    <message>
        <source>The database cannot be opened because it is not writable. Please verify the permissions of the file.</source>
        <translation>No se puede abrir la base de datos porque no se puede escribir en ella. Compruebe los permisos del archivo.</translation>
    </message>
    <message>
        <source>Try again</source>
        <translation>Reintentar</translation>
    </message>
    <message>
        <source>Some of your changes could not be kept: the records they belong to were changed or removed by another program.</source>
        <translation>Algunos de sus cambios no se han podido conservar: otro programa ha modificado o eliminado los registros a los que pertenecen.</translation>
    </message>
    <message>
        <source>The mileage log file was not imported. %1</source>
        <translation>El archivo del registro de trayectos no se ha importado. %1</translation>
    </message>
    <message>
        <source>The mileage log file was not imported.</source>
        <translation>El archivo del registro de trayectos no se ha importado.</translation>
    </message>
    <message>
        <source>The records could not be read from the library.</source>
        <translation>No se han podido leer los registros de la biblioteca.</translation>
    </message>
    <message>
        <source>Log data is still being imported into this database.

If you close the database now, the import stops and none of its log data is added.</source>
        <translation>Todavía se están importando datos de registro en esta base de datos.

Si cierra ahora la base de datos, la importación se detiene y no se añade ninguno de sus datos de registro.</translation>
    </message>
    <message>
        <source>Close anyhow</source>
        <translation>Cerrar de todos modos</translation>
    </message>
    <message>
        <source>Korvane Desktop cannot check now whether the database &quot;%1&quot; belongs to this Korvane device.</source>
        <translation>Korvane Desktop no puede comprobar ahora si la base de datos &quot;%1&quot; pertenece a este dispositivo Korvane.</translation>
    </message>
    <message>
        <source>The database could not be set up for this Korvane device, so the Log data cannot be imported into it now. You will be asked again.</source>
        <translation>No se ha podido configurar la base de datos para este dispositivo Korvane, así que ahora no se pueden importar en ella los datos de registro. Se le volverá a preguntar.</translation>
    </message>
    <message>
        <source>The database cannot be closed now: your changes to it cannot be saved while another program is using it. The import goes on.</source>
        <translation>La base de datos no se puede cerrar ahora: sus cambios no se pueden guardar mientras otro programa la esté usando. La importación continúa.</translation>
    </message>
    <message>
        <source>Korvane Desktop is waiting for another program to let go of the library &quot;%1&quot;, to save your changes.</source>
        <translation>Korvane Desktop espera a que otro programa libere la biblioteca &quot;%1&quot; para guardar sus cambios.</translation>
    </message>
    <message>
        <source>Trip record %1: added</source>
        <translation>Registro de trayecto n.º %1: añadido</translation>
    </message>
    <message>
        <source>Alert record %1: added</source>
        <translation>Registro de alerta n.º %1: añadido</translation>
    </message>
    <message>
        <source>Trip record %1: removed</source>
        <translation>Registro de trayecto n.º %1: eliminado</translation>
    </message>
    <message>
        <source>Alert record %1: removed</source>
        <translation>Registro de alerta n.º %1: eliminado</translation>
    </message>
    <message>
        <source>Trip record %1: %2</source>
        <translation>Registro de trayecto n.º %1: %2</translation>
    </message>
    <message>
        <source>Alert record %1: %2</source>
        <translation>Registro de alerta n.º %1: %2</translation>
    </message>
    <message>
        <source>Korvane Desktop ended without saving these changes to the library &quot;%1&quot;:</source>
        <translation>Korvane Desktop se cerró sin guardar estos cambios en la biblioteca &quot;%1&quot;:</translation>
    </message>
    <message>
        <source>Reason: %1</source>
        <translation>Motivo: %1</translation>
    </message>
    <message>
        <source>The vehicle data for the printout could not be read from the library.</source>
        <translation>No se han podido leer de la biblioteca los datos del vehículo para la impresión.</translation>
    </message>
    <message>
        <source>The new database was not created: the Korvane device it was meant for is no longer connected.</source>
        <translation>La nueva base de datos no se ha creado: el dispositivo Korvane al que estaba destinada ya no está conectado.</translation>
    </message>
    <message>
        <source>Folder &quot;%1&quot;: the new name &quot;%2&quot;</source>
        <translation>Carpeta &quot;%1&quot;: el nombre nuevo &quot;%2&quot;</translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; is no longer in the library: it was deleted in another window or by another program.
Your change was not saved.</source>
        <translation>La carpeta &quot;%1&quot; ya no está en la biblioteca: se eliminó en otra ventana o desde otro programa.
Su cambio no se ha guardado.</translation>
    </message>
</context>
<context>
    <name>LicenseDialog</name>
    <message>
        <source>License agreement</source>
        <translation>Acuerdo de licencia</translation>
    </message>
    <message>
        <source>Agree</source>
        <translation>Acepto</translation>
    </message>
    <message>
        <source>Don&apos;t agree</source>
        <translation>No acepto</translation>
    </message>
</context>
<context>
    <name>PreferencesDialog</name>
    <message>
        <source>Preferences</source>
        <translation>Preferencias</translation>
    </message>
    <message>
        <source>General</source>
        <translation>General</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Idioma</translation>
    </message>
    <message>
        <source>English</source>
        <translation>Inglés</translation>
    </message>
    <message>
        <source>Nederlands</source>
        <translation>Neerlandés</translation>
    </message>
    <message>
        <source>Deutsch</source>
        <translation>Alemán</translation>
    </message>
    <message>
        <source>Español</source>
        <translation>Español</translation>
    </message>
    <message>
        <source>Kilometers or Miles</source>
        <translation>Kilómetros o millas</translation>
    </message>
    <message>
        <source>Kilometers</source>
        <translation>Kilómetros</translation>
    </message>
    <message>
        <source>Miles</source>
        <translation>Millas</translation>
    </message>
    <message>
        <source>Automatically open most recent database</source>
        <translation>Abrir automáticamente la base de datos más reciente</translation>
    </message>
    <message>
        <source>Automatically check for updates of the Korvane Desktop application</source>
        <translation>Buscar automáticamente actualizaciones de la aplicación Korvane Desktop</translation>
    </message>
    <message>
        <source>Korvane Device</source>
        <translation>Dispositivo Korvane</translation>
    </message>
    <message>
        <source>Automatically check for updates when Lumet is connected</source>
        <translation>Buscar actualizaciones automáticamente al conectar Lumet</translation>
    </message>
    <message>
        <source>Automatically check for updates when Trelle is connected</source>
        <translation>Buscar actualizaciones automáticamente al conectar Trelle</translation>
    </message>
    <message>
        <source>Automatically check for updates when USB key is connected</source>
        <translation>Buscar actualizaciones automáticamente al conectar la llave USB</translation>
    </message>
    <message>
        <source>Vehicle info</source>
        <translation>Datos del vehículo</translation>
    </message>
    <message>
        <source>Make of vehicle</source>
        <translation>Marca del vehículo</translation>
    </message>
    <message>
        <source>Model of vehicle</source>
        <translation>Modelo del vehículo</translation>
    </message>
    <message>
        <source>License plate</source>
        <translation>Matrícula</translation>
    </message>
    <message>
        <source>Name of driver</source>
        <translation>Nombre del conductor</translation>
    </message>
    <message>
        <source>Update settings</source>
        <translation>Ajustes de actualización</translation>
    </message>
    <message>
        <source>You have answered that in your country:</source>
        <translation>Ha respondido que en su país:</translation>
    </message>
    <message>
        <source>Radar</source>
        <translation>Radar</translation>
    </message>
    <message>
        <source>Laser</source>
        <translation>Láser</translation>
    </message>
    <message>
        <source>BeamGuard</source>
        <translation>BeamGuard</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>Cambiar</translation>
    </message>
    <message>
        <source>Known Korvane devices</source>
        <translation>Dispositivos Korvane conocidos</translation>
    </message>
    <message>
        <source>Device Id</source>
        <translation>ID del dispositivo</translation>
    </message>
    <message>
        <source>Driver</source>
        <translation>Conductor</translation>
    </message>
    <message>
        <source>Database</source>
        <translation>Base de datos</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Aceptar</translation>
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
        <translation>Láser</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Desconocido</translation>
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
    <message>
        <source>Cannot locate Postal Code database</source>
        <translation>No se encuentra la base de datos de códigos postales</translation>
    </message>
    <message>
        <source> under &apos;Downloads&apos;.</source>
        <comment>zipcode database initialisation</comment>
        <translation> en &apos;Descargas&apos;.</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Unable to open the default database &quot;%1&quot;.</source>
        <comment>default database initialisation</comment>
        <translation>No se puede abrir la base de datos predeterminada &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>Korvane Desktop needs to be restarted in order
for the language setting to take effect.</source>
        <translation>Korvane Desktop debe reiniciarse
para que se aplique el ajuste de idioma.</translation>
    </message>
    <message>
        <source>The Postal Code database is missing. As a result Korvane Desktop will not be able to match Postal Codes when importing new Log data.

We suggest re-installing the Korvane Desktop application to fix this issue. The latest version of the Korvane Desktop application can be downloaded from</source>
        <comment>zipcode database initialisation</comment>
        <translation>Falta la base de datos de códigos postales. Por ello, Korvane Desktop no podrá asignar códigos postales al importar nuevos datos de registro.

Le recomendamos volver a instalar Korvane Desktop para solucionarlo. La versión más reciente de Korvane Desktop se puede descargar en</translation>
    </message>
</context>
<context>
    <name>SmartSelectionDialog</name>
    <message>
        <source>New Smart MileageLog folder</source>
        <translation>Nueva carpeta inteligente de trayectos</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nombre</translation>
    </message>
    <message>
        <source>Match </source>
        <translation>Cumplir </translation>
    </message>
    <message>
        <source>all</source>
        <translation>todas</translation>
    </message>
    <message>
        <source>any</source>
        <translation>alguna de</translation>
    </message>
    <message>
        <source>of the following rules:</source>
        <translation>las siguientes reglas:</translation>
    </message>
    <message>
        <source>Match the following rule:</source>
        <translation>Cumplir la siguiente regla:</translation>
    </message>
</context>
<context>
    <name>SoftwareUpdate</name>
    <message>
        <source>Software Update</source>
        <translation>Actualización de software</translation>
    </message>
    <message>
        <source>Checking for updates...</source>
        <translation>Buscando actualizaciones...</translation>
    </message>
    <message>
        <source>Update later</source>
        <translation>Actualizar más tarde</translation>
    </message>
    <message>
        <source>Update now</source>
        <translation>Actualizar ahora</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>We recommend that you install this free update now</source>
        <translation>Le recomendamos instalar ahora esta actualización gratuita</translation>
    </message>
</context>
<context>
    <name>SoundsKTLDialog</name>
    <message>
        <source>QRI Sounds and Trapola update</source>
        <translation>Actualización de QRI Sounds y Trapola</translation>
    </message>
    <message>
        <source>Load Trapola</source>
        <translation>Cargar Trapola</translation>
    </message>
    <message>
        <source>Load QRI Sounds</source>
        <translation>Cargar QRI Sounds</translation>
    </message>
    <message>
        <source>Load Trapola or Sounds</source>
        <translation>Cargar Trapola o Sounds</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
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
        <translation>Obtenga el archivo más reciente de Korvane Trapola y QRI Sounds en %1 o de su distribuidor local.</translation>
    </message>
    <message>
        <source>Hit &apos;Load Trapola&apos; or &apos;Load QRI Sounds&apos; and select the file.</source>
        <translation>Pulse &apos;Cargar Trapola&apos; o &apos;Cargar QRI Sounds&apos; y seleccione el archivo.</translation>
    </message>
    <message>
        <source>After the file has been copied to your Lumet, you can place the Lumet in your car and install the update.</source>
        <translation>Una vez copiado el archivo en su Lumet, puede colocar el Lumet en su coche e instalar la actualización.</translation>
    </message>
</context>
<context>
    <name>TripInfoDialog</name>
    <message>
        <source>Trip info</source>
        <translation>Información del trayecto</translation>
    </message>
    <message>
        <source>Date:</source>
        <translation>Fecha:</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Fecha</translation>
    </message>
    <message>
        <source>Start Time:</source>
        <translation>Hora de inicio:</translation>
    </message>
    <message>
        <source>Start:</source>
        <translation>Inicio:</translation>
    </message>
    <message>
        <source>Trip #:</source>
        <translation>N.º de trayecto:</translation>
    </message>
    <message>
        <source>End Time:</source>
        <translation>Hora de fin:</translation>
    </message>
    <message>
        <source>End:</source>
        <translation>Fin:</translation>
    </message>
    <message>
        <source>Trip type:</source>
        <translation>Tipo de trayecto:</translation>
    </message>
    <message>
        <source>Duration:</source>
        <translation>Duración:</translation>
    </message>
    <message>
        <source>Distance:</source>
        <translation>Distancia:</translation>
    </message>
    <message>
        <source>From</source>
        <translation>Desde</translation>
    </message>
    <message>
        <source>To</source>
        <translation>Hasta</translation>
    </message>
    <message>
        <source>Postal:</source>
        <translation>Código postal:</translation>
    </message>
    <message>
        <source>Street:</source>
        <translation>Calle:</translation>
    </message>
    <message>
        <source>City:</source>
        <translation>Ciudad:</translation>
    </message>
    <message>
        <source>Country:</source>
        <translation>País:</translation>
    </message>
    <message>
        <source>GPS:</source>
        <translation>GPS:</translation>
    </message>
    <message>
        <source>Route</source>
        <translation>Ruta</translation>
    </message>
    <message>
        <source>Pitstop</source>
        <translation>Parada</translation>
    </message>
    <message>
        <source>Notes</source>
        <translation>Notas</translation>
    </message>
    <message>
        <source>Destination</source>
        <translation>Destino</translation>
    </message>
    <message>
        <source>Record xx of yy</source>
        <translation>Registro xx de yy</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>Anterior</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Siguiente</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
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
        <translation>Sin GPS</translation>
    </message>
</context>
<context>
    <name>kvAlertBookView</name>
    <message>
        <source>Delete selected record(s)</source>
        <translation>Eliminar registro(s) seleccionado(s)</translation>
    </message>
</context>
<context>
    <name>kvBetaLicenseDialog</name>
    <message>
        <source>Attention: Important information regarding our Beta Software!</source>
        <translation>Atención: ¡información importante sobre nuestro software beta!</translation>
    </message>
    <message>
        <source>To keep bugs and poor performance to a minimum, the official releases of the Korvane software have to be tested thoroughly. This testing involves Beta Software versions, which serve to obtain feedback and to find defects. As part of this testing, Korvane may make (licences to) Beta Software available to the general public. Beta Software may contain significant issues: it must only be used by end users who are aware of its experimental nature, and never where users rely on its performance, professionally or privately. Before using Beta Software, make sure you have imported your data, such as TripTrace, AlertBook and other related data files and applications, to your Mac or PC and/or made proper back-ups. By downloading, installing or using any of the software, Beta Software included, you declare that you agree to the Software Licence Agreement.</source>
        <translation>Para reducir al mínimo los errores y el mal funcionamiento, las versiones oficiales del software de Korvane deben probarse a fondo. Estas pruebas incluyen versiones beta del software, que sirven para obtener comentarios y detectar defectos. Como parte de estas pruebas, Korvane puede poner el software beta (o licencias del mismo) a disposición del público general. El software beta puede contener problemas importantes: solo deben utilizarlo usuarios finales conscientes de su carácter experimental y nunca en situaciones en las que los usuarios dependan de su funcionamiento, ya sea a nivel profesional o privado. Antes de utilizar software beta, asegúrese de haber importado sus datos, como TripTrace, AlertBook y otros archivos de datos y aplicaciones relacionados, a su Mac o PC y/o de haber hecho copias de seguridad adecuadas. Al descargar, instalar o utilizar cualquier parte del software, incluido el software beta, usted declara que acepta el Acuerdo de licencia de software.</translation>
    </message>
</context>
<context>
    <name>kvCollectionWidget</name>
    <message>
        <source>Print</source>
        <translation>Imprimir</translation>
    </message>
    <message>
        <source>Export as CSV</source>
        <translation>Exportar como CSV</translation>
    </message>
    <message>
        <source>Delete folder</source>
        <translation>Eliminar carpeta</translation>
    </message>
    <message>
        <source>Edit filters</source>
        <translation>Editar filtros</translation>
    </message>
    <message>
        <source>Edit name</source>
        <translation>Cambiar nombre</translation>
    </message>
    <message>
        <source>Korvane Desktop</source>
        <translation>Korvane Desktop</translation>
    </message>
    <message>
        <source>Are you sure you want to permanently delete the selected folder?</source>
        <translation>¿Seguro que desea eliminar definitivamente la carpeta seleccionada?</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Eliminar</translation>
    </message>
    <message>
        <source>Your changes to the database could not be saved.</source>
        <translation>No se han podido guardar los cambios en la base de datos.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
</context>
<context>
    <name>kvComboEditDelegate</name>
    <message>
        <source>Business</source>
        <translation>Negocios</translation>
    </message>
    <message>
        <source>Private</source>
        <translation>Privado</translation>
    </message>
    <message>
        <source>Commute</source>
        <translation>Casa-trabajo</translation>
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
        <translation>Privado</translation>
    </message>
    <message>
        <source>Business</source>
        <translation>Negocios</translation>
    </message>
    <message>
        <source>Commute</source>
        <translation>Casa-trabajo</translation>
    </message>
    <message>
        <source>No GPS</source>
        <translation>Sin GPS</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Fecha</translation>
    </message>
    <message>
        <source>Trip #</source>
        <translation>N.º de trayecto</translation>
    </message>
    <message>
        <source>Trip type</source>
        <translation>Tipo de trayecto</translation>
    </message>
    <message>
        <source>Start time</source>
        <translation>Hora de inicio</translation>
    </message>
    <message>
        <source>End time</source>
        <translation>Hora de fin</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Duración</translation>
    </message>
    <message>
        <source>Start (%1)</source>
        <translation>Inicio (%1)</translation>
    </message>
    <message>
        <source>End (%1)</source>
        <translation>Fin (%1)</translation>
    </message>
    <message>
        <source>Distance (%1)</source>
        <translation>Distancia (%1)</translation>
    </message>
    <message>
        <source>From postal</source>
        <translation>Código postal de origen</translation>
    </message>
    <message>
        <source>From street</source>
        <translation>Calle de origen</translation>
    </message>
    <message>
        <source>From city</source>
        <translation>Ciudad de origen</translation>
    </message>
    <message>
        <source>From country</source>
        <translation>País de origen</translation>
    </message>
    <message>
        <source>To postal</source>
        <translation>Código postal de destino</translation>
    </message>
    <message>
        <source>To street</source>
        <translation>Calle de destino</translation>
    </message>
    <message>
        <source>To city</source>
        <translation>Ciudad de destino</translation>
    </message>
    <message>
        <source>To country</source>
        <translation>País de destino</translation>
    </message>
    <message>
        <source>Destination</source>
        <translation>Destino</translation>
    </message>
    <message>
        <source>Pitstop</source>
        <translation>Parada</translation>
    </message>
    <message>
        <source>Route</source>
        <translation>Ruta</translation>
    </message>
    <message>
        <source>Notes</source>
        <translation>Notas</translation>
    </message>
    <message>
        <source>From GPS location</source>
        <translation>Posición GPS de origen</translation>
    </message>
    <message>
        <source>To GPS location</source>
        <translation>Posición GPS de destino</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Inicio</translation>
    </message>
    <message>
        <source>End</source>
        <translation>Fin</translation>
    </message>
    <message>
        <source>From</source>
        <translation>Desde</translation>
    </message>
    <message>
        <source>To</source>
        <translation>Hasta</translation>
    </message>
    <message>
        <source>Jan</source>
        <translation>ene</translation>
    </message>
    <message>
        <source>Feb</source>
        <translation>feb</translation>
    </message>
    <message>
        <source>Mar</source>
        <translation>mar</translation>
    </message>
    <message>
        <source>Apr</source>
        <translation>abr</translation>
    </message>
    <message>
        <source>May</source>
        <translation>may</translation>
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
        <translation>ago</translation>
    </message>
    <message>
        <source>Sep</source>
        <translation>sept</translation>
    </message>
    <message>
        <source>Oct</source>
        <translation>oct</translation>
    </message>
    <message>
        <source>Nov</source>
        <translation>nov</translation>
    </message>
    <message>
        <source>Dec</source>
        <translation>dic</translation>
    </message>
</context>
<context>
    <name>kvDataView</name>
    <message>
        <source>The selected records could not be deleted from the library.</source>
        <translation>No se han podido eliminar de la biblioteca los registros seleccionados.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
</context>
<context>
    <name>kvDatabase</name>
    <message>
        <source>The database &quot;%1&quot; appears to be corrupted and cannot be opened. For further help please contact your local Korvane distributor.</source>
        <translation>La base de datos &quot;%1&quot; parece estar dañada y no se puede abrir. Para más ayuda, póngase en contacto con su distribuidor local de Korvane.</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>The database &quot;%1&quot; is in use by another program and cannot be opened. Close the other program and try again.</source>
        <translation>La base de datos &quot;%1&quot; está siendo utilizada por otro programa y no se puede abrir. Cierre el otro programa e inténtelo de nuevo.</translation>
    </message>
    <message>
        <source>Another program is using the library; try again.</source>
        <translation>Otro programa está usando la biblioteca; inténtelo de nuevo.</translation>
    </message>
    <message>
        <source>The running import is writing to the library; try again when it has finished.</source>
        <translation>La importación en curso está escribiendo en la biblioteca; inténtelo de nuevo cuando haya terminado.</translation>
    </message>
    <message>
        <source>A change is still being saved to the library; try again.</source>
        <translation>Todavía se está guardando un cambio en la biblioteca; inténtelo de nuevo.</translation>
    </message>
</context>
<context>
    <name>kvDownloadManager</name>
    <message>
        <source>Downloading</source>
        <translation>Descargando</translation>
    </message>
</context>
<context>
    <name>kvFirmwareUpdateDialog</name>
    <message>
        <source>Korvane %1 software updates</source>
        <translation>Actualizaciones de software de Korvane %1</translation>
    </message>
    <message>
        <source>This window searches for Beta Software that is available for your Korvane system: new versions of the K.O.S. (Korvane Operating System) or of the firmware of its individual modules, such as the Harmonet.&lt;br/&gt;&lt;br/&gt;&lt;b&gt;Note:&lt;/b&gt; your Korvane unit installs updates one at a time. After each update, check for updates again until Korvane Desktop reports that your unit is up to date.</source>
        <comment>Explenation text left side of KOS/Firmware update window</comment>
        <translation>Esta ventana busca software beta disponible para su sistema Korvane: nuevas versiones del K.O.S. (sistema operativo Korvane) o del firmware de sus módulos individuales, como el Harmonet.&lt;br/&gt;&lt;br/&gt;&lt;b&gt;Nota:&lt;/b&gt; su unidad Korvane instala las actualizaciones de una en una. Después de cada actualización, vuelva a buscar actualizaciones hasta que Korvane Desktop indique que su unidad está actualizada.</translation>
    </message>
    <message>
        <source>This window lists all available software updates for your Korvane unit: the K.O.S. (Korvane Operating System) or the firmware of its individual modules, such as the Harmonet.&lt;br/&gt;&lt;br/&gt;We recommend that you check for updates regularly and install every update that is available.&lt;br/&gt;&lt;br/&gt;&lt;b&gt;Note:&lt;/b&gt; your Korvane unit installs updates one at a time. After each update, check for updates again until Korvane Desktop reports that your unit is up to date.</source>
        <comment>Explenation text left side of KOS/Firmware update window</comment>
        <translation>Esta ventana muestra todas las actualizaciones de software disponibles para su unidad Korvane: el K.O.S. (sistema operativo Korvane) o el firmware de sus módulos individuales, como el Harmonet.&lt;br/&gt;&lt;br/&gt;Le recomendamos que busque actualizaciones con regularidad e instale todas las que estén disponibles.&lt;br/&gt;&lt;br/&gt;&lt;b&gt;Nota:&lt;/b&gt; su unidad Korvane instala las actualizaciones de una en una. Después de cada actualización, vuelva a buscar actualizaciones hasta que Korvane Desktop indique que su unidad está actualizada.</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>%1 is up to date</source>
        <translation>%1 está actualizado</translation>
    </message>
    <message>
        <source>The release notes of this update could not be downloaded.</source>
        <translation>No se han podido descargar las notas de la versión de esta actualización.</translation>
    </message>
    <message>
        <source>The license agreement of this update could not be downloaded. The update cannot be installed without it. Please check your internet connection and try again.</source>
        <translation>No se ha podido descargar el acuerdo de licencia de esta actualización. Sin él no se puede instalar la actualización. Compruebe su conexión a Internet e inténtelo de nuevo.</translation>
    </message>
    <message>
        <source>The update could not be downloaded. Please check your internet connection and try again.</source>
        <translation>No se ha podido descargar la actualización. Compruebe su conexión a Internet e inténtelo de nuevo.</translation>
    </message>
    <message>
        <source>The Korvane Desktop cannot check for software updates at this moment, since it is not possible to connect with the server. Please make sure your internet connection is active or try again later.</source>
        <translation>Korvane Desktop no puede buscar actualizaciones de software en este momento porque no es posible conectar con el servidor. Asegúrese de que su conexión a Internet esté activa o inténtelo más tarde.</translation>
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
        <translation>Inicio (%1):</translation>
    </message>
    <message>
        <source>End (%1):</source>
        <translation>Fin (%1):</translation>
    </message>
    <message>
        <source>Distance (%1):</source>
        <translation>Distancia (%1):</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Hora</translation>
    </message>
    <message>
        <source>Location</source>
        <translation>Lugar</translation>
    </message>
    <message>
        <source>Street</source>
        <translation>Calle</translation>
    </message>
    <message>
        <source>Country</source>
        <translation>País</translation>
    </message>
    <message>
        <source>GPS location</source>
        <translation>Ubicación GPS</translation>
    </message>
    <message>
        <source>Pitstop duration</source>
        <translation>Duración de la parada</translation>
    </message>
    <message>
        <source>Nr</source>
        <translation>N.º</translation>
    </message>
    <message>
        <source>Record %1 of %2</source>
        <translation>Registro %1 de %2</translation>
    </message>
    <message>
        <source>No GPS</source>
        <translation>Sin GPS</translation>
    </message>
    <message>
        <source>Private</source>
        <translation>Privado</translation>
    </message>
    <message>
        <source>Business</source>
        <translation>Negocios</translation>
    </message>
    <message>
        <source>Commute</source>
        <translation>Casa-trabajo</translation>
    </message>
</context>
<context>
    <name>kvImportRecords</name>
    <message>
        <source>Importing MileageLog records</source>
        <translation>Importando trayectos</translation>
    </message>
</context>
<context>
    <name>kvLastCheck</name>
    <message>
        <source>Last checked: %1</source>
        <translation>Última comprobación: %1</translation>
    </message>
    <message>
        <source>January</source>
        <translation>enero</translation>
    </message>
    <message>
        <source>February</source>
        <translation>febrero</translation>
    </message>
    <message>
        <source>March</source>
        <translation>marzo</translation>
    </message>
    <message>
        <source>April</source>
        <translation>abril</translation>
    </message>
    <message>
        <source>May</source>
        <translation>mayo</translation>
    </message>
    <message>
        <source>June</source>
        <translation>junio</translation>
    </message>
    <message>
        <source>July</source>
        <translation>julio</translation>
    </message>
    <message>
        <source>August</source>
        <translation>agosto</translation>
    </message>
    <message>
        <source>September</source>
        <translation>septiembre</translation>
    </message>
    <message>
        <source>October</source>
        <translation>octubre</translation>
    </message>
    <message>
        <source>November</source>
        <translation>noviembre</translation>
    </message>
    <message>
        <source>December</source>
        <translation>diciembre</translation>
    </message>
</context>
<context>
    <name>kvLmUpdateWizard</name>
    <message>
        <source>Lumet firmware update</source>
        <translation>Actualización del firmware del Lumet</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Continuar</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Introduction&lt;/h3&gt;&lt;p&gt;By clicking on &apos;Next&apos; you&apos;ll be offered the option to update the firmware on your Lumet. The firmware is specific software for the Lumet. Updates are designed to improve the performance of this software.&lt;/p&gt;&lt;p&gt;When performing the update the original firmware will be erased. It&apos;s therefore important that the update process is not interrupted. Please observe the following rules while the update is in progress:&lt;/p&gt;&lt;ul&gt;&lt;li&gt;Do not attempt to shut down your Mac or PC computer, nor the Korvane Desktop application running on it.&lt;/li&gt;&lt;li&gt;Do not remove the Lumet from the PC Interface.&lt;/li&gt;&lt;li&gt;Do not disconnect the USB connector of your PC Interface from your Mac or PC or otherwise interrupt the connection between the Lumet and your Mac or PC computer.&lt;/li&gt;&lt;li&gt;When performing the update from a notebook or other type of portable computer, please make sure it is connected to a power outlet or its batteries have been sufficiently charged.&lt;/li&gt;&lt;/ul&gt;&lt;p&gt;You&apos;ll know the update process has been completed when the message &quot;Firmware update successfully completed&quot; appears on the window of the Korvane Desktop. The Lumet will then automatically restart and perform a brief initialisation.&lt;/p&gt;</source>
        <translation>&lt;h3&gt;Introducción&lt;/h3&gt;&lt;p&gt;Al hacer clic en &apos;Siguiente&apos; se le ofrecerá la opción de actualizar el firmware de su Lumet. El firmware es el software específico del Lumet. Las actualizaciones sirven para mejorar el rendimiento de este software.&lt;/p&gt;&lt;p&gt;Durante la actualización se borra el firmware original. Por eso es importante que el proceso de actualización no se interrumpa. Respete las siguientes reglas mientras la actualización esté en curso:&lt;/p&gt;&lt;ul&gt;&lt;li&gt;No intente apagar su Mac o PC ni cerrar la aplicación Korvane Desktop que se ejecuta en él.&lt;/li&gt;&lt;li&gt;No retire el Lumet del PC Interface.&lt;/li&gt;&lt;li&gt;No desconecte el conector USB de su PC Interface de su Mac o PC ni interrumpa de ninguna otra forma la conexión entre el Lumet y su Mac o PC.&lt;/li&gt;&lt;li&gt;Si realiza la actualización desde un portátil u otro tipo de ordenador portátil, asegúrese de que esté conectado a la red eléctrica o de que su batería tenga carga suficiente.&lt;/li&gt;&lt;/ul&gt;&lt;p&gt;Sabrá que el proceso de actualización ha terminado cuando aparezca el mensaje &quot;Actualización del firmware completada correctamente&quot; en la ventana de Korvane Desktop. A continuación, el Lumet se reiniciará automáticamente y realizará una breve inicialización.&lt;/p&gt;</translation>
    </message>
</context>
<context>
    <name>kvLmUpdateWizardPage1</name>
    <message>
        <source>Start update</source>
        <translation>Iniciar actualización</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Lumet firmware update&lt;/h3&gt;&lt;p&gt;Click on the &quot;%1&quot; button to start updating the firmware.&lt;/p&gt;&lt;p&gt;&lt;b&gt;Attention:&lt;/b&gt; Make sure the update process will not be interrupted!&lt;/p&gt;</source>
        <translation>&lt;h3&gt;Actualización del firmware del Lumet&lt;/h3&gt;&lt;p&gt;Haga clic en el botón &quot;%1&quot; para empezar a actualizar el firmware.&lt;/p&gt;&lt;p&gt;&lt;b&gt;Atención:&lt;/b&gt; ¡asegúrese de que el proceso de actualización no se interrumpa!&lt;/p&gt;</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Finish</source>
        <translation>Finalizar</translation>
    </message>
    <message>
        <source>Update error</source>
        <translation>Error de actualización</translation>
    </message>
    <message>
        <source>The update can not be started.</source>
        <translation>No se puede iniciar la actualización.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Update file error</source>
        <translation>Error en el archivo de actualización</translation>
    </message>
    <message>
        <source>The update file can not be used.</source>
        <translation>No se puede utilizar el archivo de actualización.</translation>
    </message>
    <message>
        <source>&lt;p&gt;The firmware update was not completed. Please perform this update again.&lt;/p&gt;</source>
        <translation>&lt;p&gt;La actualización del firmware no se ha completado. Vuelva a realizar esta actualización.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;The firmware update has been successfully completed.&lt;/p&gt;&lt;p&gt;One more moment please: the Lumet will now automatically restart and perform a brief initialisation.&lt;/p&gt;</source>
        <translation>&lt;p&gt;La actualización del firmware se ha completado correctamente.&lt;/p&gt;&lt;p&gt;Un momento, por favor: el Lumet se reiniciará automáticamente y realizará una breve inicialización.&lt;/p&gt;</translation>
    </message>
</context>
<context>
    <name>kvMileagelogProxyModel</name>
    <message>
        <source>Private</source>
        <translation>Privado</translation>
    </message>
    <message>
        <source>Business</source>
        <translation>Negocios</translation>
    </message>
    <message>
        <source>Commute</source>
        <translation>Casa-trabajo</translation>
    </message>
    <message>
        <source>No GPS</source>
        <translation>Sin GPS</translation>
    </message>
</context>
<context>
    <name>kvMileagelogView</name>
    <message>
        <source>Delete selected record(s)</source>
        <translation>Eliminar registro(s) seleccionado(s)</translation>
    </message>
    <message>
        <source>Insert new record before</source>
        <translation>Insertar registro nuevo antes</translation>
    </message>
    <message>
        <source>Insert new record after</source>
        <translation>Insertar registro nuevo después</translation>
    </message>
    <message>
        <source>Get Info</source>
        <translation>Obtener información</translation>
    </message>
    <message>
        <source>Ctrl+I</source>
        <translation>Ctrl+I</translation>
    </message>
    <message>
        <source>Add record</source>
        <translation>Añadir registro</translation>
    </message>
    <message>
        <source>The new record could not be added to the library.</source>
        <translation>No se ha podido añadir el nuevo registro a la biblioteca.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Records cannot be added or deleted now. Please wait until the running import has finished and try again.</source>
        <translation>No se pueden añadir ni eliminar registros en este momento. Espere a que termine la importación en curso e inténtelo de nuevo.</translation>
    </message>
    <message>
        <source>The records of the folder &quot;%1&quot; could not be read from the library.</source>
        <translation>No se pudieron leer de la biblioteca los registros de la carpeta &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>The new record was not added: the record it was to be placed next to was changed or removed by another program.</source>
        <translation>No se ha añadido el nuevo registro: otro programa ha modificado o eliminado el registro junto al que iba a colocarse.</translation>
    </message>
    <message>
        <source>The records could not be read from the library.</source>
        <translation>No se han podido leer los registros de la biblioteca.</translation>
    </message>
</context>
<context>
    <name>kvPreferencesDialog</name>
    <message>
        <source>English</source>
        <translation>Inglés</translation>
    </message>
    <message>
        <source>Nederlands</source>
        <translation>Neerlandés</translation>
    </message>
    <message>
        <source>Deutsch</source>
        <translation>Alemán</translation>
    </message>
    <message>
        <source>Espanol</source>
        <translation>Español</translation>
    </message>
    <message>
        <source>Kilometers</source>
        <translation>Kilómetros</translation>
    </message>
    <message>
        <source>Miles</source>
        <translation>Millas</translation>
    </message>
    <message>
        <source>not </source>
        <translation>no </translation>
    </message>
    <message>
        <source>Radar Alerting is %1allowed.</source>
        <comment>Radar Alerting is (not) allowed.</comment>
        <translation>La alerta de radar %1está permitida.</translation>
    </message>
    <message>
        <source>Laser Alerting is %1allowed.</source>
        <comment>Laser Alerting is (not) allowed.</comment>
        <translation>La alerta de láser %1está permitida.</translation>
    </message>
    <message>
        <source>Laser Shielding is %1allowed.</source>
        <comment>Laser Shielding is (not) allowed.</comment>
        <translation>La protección antiláser %1está permitida.</translation>
    </message>
    <message>
        <source>The preferences could not be saved. Please check that your settings folder is writable and try again.</source>
        <translation>No se han podido guardar las preferencias. Compruebe que se puede escribir en su carpeta de configuración e inténtelo de nuevo.</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>The vehicle information could not be saved in the database.</source>
        <translation>No se han podido guardar los datos del vehículo en la base de datos.</translation>
    </message>
    <message>
        <source>Do you want to remove this device from the known Korvane devices?
Its database is not deleted.</source>
        <translation>¿Desea quitar este dispositivo de los dispositivos Korvane conocidos?
Su base de datos no se elimina.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Quitar</translation>
    </message>
    <message>
        <source>Vehicle information: %1 &quot;%2&quot;</source>
        <translation>Datos del vehículo: %1 &quot;%2&quot;</translation>
    </message>
</context>
<context>
    <name>kvPrintRecords</name>
    <message>
        <source>AlertBook data</source>
        <translation>Registro de alertas</translation>
    </message>
    <message>
        <source>Period</source>
        <translation>Periodo</translation>
    </message>
    <message>
        <source>to</source>
        <translation>a</translation>
    </message>
    <message>
        <source>Page</source>
        <translation>Página</translation>
    </message>
    <message>
        <source>Driver</source>
        <translation>Conductor</translation>
    </message>
    <message>
        <source>License</source>
        <translation>Matrícula</translation>
    </message>
    <message>
        <source>Vehicle</source>
        <translation>Vehículo</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Fecha</translation>
    </message>
    <message>
        <source>Trip #</source>
        <translation>N.º de trayecto</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Inicio</translation>
    </message>
    <message>
        <source>End</source>
        <translation>Fin</translation>
    </message>
    <message>
        <source>Distance</source>
        <translation>Distancia</translation>
    </message>
    <message>
        <source>From</source>
        <translation>Desde</translation>
    </message>
    <message>
        <source>To</source>
        <translation>Hasta</translation>
    </message>
    <message>
        <source>Route</source>
        <translation>Ruta</translation>
    </message>
    <message>
        <source>Destination</source>
        <translation>Destino</translation>
    </message>
    <message>
        <source>Notes</source>
        <translation>Notas</translation>
    </message>
    <message>
        <source>Trip type</source>
        <translation>Tipo de trayecto</translation>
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
        <translation>Hora</translation>
    </message>
    <message>
        <source>Trap type</source>
        <translation>Tipo de control</translation>
    </message>
    <message>
        <source>Speed (%1)</source>
        <translation>Velocidad (%1)</translation>
    </message>
    <message>
        <source>Trap details</source>
        <translation>Detalles del control</translation>
    </message>
    <message>
        <source>Location</source>
        <translation>Ubicación</translation>
    </message>
    <message>
        <source>Direction (%1)</source>
        <translation>Dirección (%1)</translation>
    </message>
    <message>
        <source>GPS Coordinate</source>
        <translation>Coordenada GPS</translation>
    </message>
    <message>
        <source>No GPS</source>
        <translation>Sin GPS</translation>
    </message>
    <message>
        <source>Private</source>
        <translation>Privado</translation>
    </message>
    <message>
        <source>Business</source>
        <translation>Negocios</translation>
    </message>
    <message>
        <source>Commute</source>
        <translation>Casa-trabajo</translation>
    </message>
    <message>
        <source>miles</source>
        <translation>millas</translation>
    </message>
    <message>
        <source>kilometers</source>
        <translation>kilómetros</translation>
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
        <translation>en</translation>
    </message>
    <message>
        <source>trips</source>
        <translation>trayectos</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Ninguno</translation>
    </message>
    <message>
        <source>Summary</source>
        <translation>Resumen</translation>
    </message>
    <message>
        <source>Private %1</source>
        <translation>Privado %1</translation>
    </message>
    <message>
        <source>Business %1</source>
        <translation>Negocios %1</translation>
    </message>
    <message>
        <source>Commute %1</source>
        <translation>Casa-trabajo %1</translation>
    </message>
    <message>
        <source>Total %1</source>
        <translation>Total %1</translation>
    </message>
    <message>
        <source>Jan</source>
        <translation>ene</translation>
    </message>
    <message>
        <source>Feb</source>
        <translation>feb</translation>
    </message>
    <message>
        <source>Mar</source>
        <translation>mar</translation>
    </message>
    <message>
        <source>Apr</source>
        <translation>abr</translation>
    </message>
    <message>
        <source>May</source>
        <translation>mayo</translation>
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
        <translation>ago</translation>
    </message>
    <message>
        <source>Sep</source>
        <translation>sept</translation>
    </message>
    <message>
        <source>Oct</source>
        <translation>oct</translation>
    </message>
    <message>
        <source>Nov</source>
        <translation>nov</translation>
    </message>
    <message>
        <source>Dec</source>
        <translation>dic</translation>
    </message>
    <message>
        <source>January</source>
        <translation>enero</translation>
    </message>
    <message>
        <source>February</source>
        <translation>febrero</translation>
    </message>
    <message>
        <source>March</source>
        <translation>marzo</translation>
    </message>
    <message>
        <source>April</source>
        <translation>abril</translation>
    </message>
    <message>
        <source>June</source>
        <translation>junio</translation>
    </message>
    <message>
        <source>July</source>
        <translation>julio</translation>
    </message>
    <message>
        <source>August</source>
        <translation>agosto</translation>
    </message>
    <message>
        <source>September</source>
        <translation>septiembre</translation>
    </message>
    <message>
        <source>October</source>
        <translation>octubre</translation>
    </message>
    <message>
        <source>November</source>
        <translation>noviembre</translation>
    </message>
    <message>
        <source>December</source>
        <translation>diciembre</translation>
    </message>
    <message>
        <source>MileageLog data</source>
        <translation>Registro de trayectos</translation>
    </message>
</context>
<context>
    <name>kvRegionWizard</name>
    <message>
        <source>Yes</source>
        <translation>Sí</translation>
    </message>
    <message>
        <source>No</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Atrás</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Siguiente</translation>
    </message>
    <message>
        <source>Finish</source>
        <translation>Finalizar</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Update Settings</source>
        <translation>Ajustes de actualización</translation>
    </message>
    <message>
        <source>Many countries in the world, but even within the European Union, have their own, unique rules and regulations when it comes to interacting with police speed traps. In this light some established liberties, such as the right to receive information, seem to have been discarded in some countries. Nevertheless, it is the responsibility of the user to make sure you know and abide by all applicable law.

In order to help you ensure that your Korvane keeps complying with your local rules and regulations, it is important to correctly answer the following questions. Future software updates will take into account the provided information, so no conflicting functionalities will be available on your Korvane.</source>
        <translation>Muchos países del mundo, incluso dentro de la Unión Europea, tienen sus propias normas cuando se trata de los controles de velocidad de la policía. Por ello, algunas libertades reconocidas, como el derecho a recibir información, parecen haberse dejado de lado en algunos países. Aun así, es responsabilidad del usuario conocer y cumplir toda la legislación aplicable.

Para ayudarle a que su Korvane siga cumpliendo las normas locales, es importante que responda correctamente a las siguientes preguntas. Las futuras actualizaciones de software tendrán en cuenta sus respuestas, de modo que su Korvane no tendrá funciones que las contradigan.</translation>
    </message>
    <message>
        <source>Click &apos;Finish&apos; to set your Update Settings.  If required you can reset your Update Settings under &apos;%1&apos; → &apos;%2&apos; → &apos;%3&apos;.</source>
        <translation>Pulse &apos;Finalizar&apos; para guardar sus ajustes de actualización.  Si es necesario, puede cambiarlos en &apos;%1&apos; → &apos;%2&apos; → &apos;%3&apos;.</translation>
    </message>
</context>
<context>
    <name>kvRegionWizardPage1</name>
    <message>
        <source>Are you allowed to use Radar Alerting functionality in your country?</source>
        <translation>¿Está permitido en su país el uso de avisos de radar?</translation>
    </message>
</context>
<context>
    <name>kvRegionWizardPage2</name>
    <message>
        <source>Are you allowed to use Laser Alerting functionality in your country? </source>
        <translation>¿Está permitido en su país el uso de avisos de láser? </translation>
    </message>
</context>
<context>
    <name>kvRegionWizardPage3</name>
    <message>
        <source>Are you allowed to use BeamGuard functionality in your country?</source>
        <translation>¿Está permitido en su país el uso de BeamGuard?</translation>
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
    <name>kvServerTextView</name>
    <message>
        <source>This text has been shortened: it is too long or too complex to be shown in full.</source>
        <translation>Este texto se ha acortado: es demasiado largo o complejo para mostrarlo completo.</translation>
    </message>
</context>
<context>
    <name>kvSmartSelectionDialog</name>
    <message>
        <source>Date</source>
        <translation>Fecha</translation>
    </message>
    <message>
        <source>Trip #</source>
        <translation>N.º de trayecto</translation>
    </message>
    <message>
        <source>Trip type</source>
        <translation>Tipo de trayecto</translation>
    </message>
    <message>
        <source>Start time</source>
        <translation>Hora de inicio</translation>
    </message>
    <message>
        <source>End time</source>
        <translation>Hora de fin</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Duración</translation>
    </message>
    <message>
        <source>Start (%1)</source>
        <translation>Inicio (%1)</translation>
    </message>
    <message>
        <source>End (%1)</source>
        <translation>Fin (%1)</translation>
    </message>
    <message>
        <source>Distance</source>
        <translation>Distancia</translation>
    </message>
    <message>
        <source>From postal</source>
        <translation>C.P. de origen</translation>
    </message>
    <message>
        <source>From street</source>
        <translation>Calle de origen</translation>
    </message>
    <message>
        <source>From city</source>
        <translation>Ciudad de origen</translation>
    </message>
    <message>
        <source>To postal</source>
        <translation>C.P. de destino</translation>
    </message>
    <message>
        <source>To street</source>
        <translation>Calle de destino</translation>
    </message>
    <message>
        <source>To city</source>
        <translation>Ciudad de destino</translation>
    </message>
    <message>
        <source>Pitstop</source>
        <translation>Parada</translation>
    </message>
    <message>
        <source>Route</source>
        <translation>Ruta</translation>
    </message>
    <message>
        <source>Notes</source>
        <translation>Notas</translation>
    </message>
    <message>
        <source>From GPS location</source>
        <translation>Posición GPS de origen</translation>
    </message>
    <message>
        <source>To GPS location</source>
        <translation>Posición GPS de destino</translation>
    </message>
    <message>
        <source>contains</source>
        <translation>contiene</translation>
    </message>
    <message>
        <source>does not contain</source>
        <translation>no contiene</translation>
    </message>
    <message>
        <source>is</source>
        <translation>es</translation>
    </message>
    <message>
        <source>is not</source>
        <translation>no es</translation>
    </message>
    <message>
        <source>starts with</source>
        <translation>empieza por</translation>
    </message>
    <message>
        <source>ends with</source>
        <translation>termina en</translation>
    </message>
    <message>
        <source>is greater than</source>
        <translation>es mayor que</translation>
    </message>
    <message>
        <source>is less than</source>
        <translation>es menor que</translation>
    </message>
    <message>
        <source>is on or after</source>
        <translation>es el o después del</translation>
    </message>
    <message>
        <source>is on or before</source>
        <translation>es el o antes del</translation>
    </message>
    <message>
        <source>is after</source>
        <translation>es posterior a</translation>
    </message>
    <message>
        <source>is before</source>
        <translation>es anterior a</translation>
    </message>
    <message>
        <source>Private</source>
        <translation>Privado</translation>
    </message>
    <message>
        <source>Business</source>
        <translation>Negocios</translation>
    </message>
    <message>
        <source>Commute</source>
        <translation>Casa-trabajo</translation>
    </message>
    <message>
        <source>Edit Smart MileageLog folder</source>
        <translation>Editar carpeta inteligente de trayectos</translation>
    </message>
    <message>
        <source>New Smart MileageLog folder</source>
        <translation>Nueva carpeta inteligente de trayectos</translation>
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
        <translation>Regla conservada tal como está guardada: %1, operador %2, tipo %3, valor &quot;%4&quot;</translation>
    </message>
    <message>
        <source>There already is a folder with the name: &quot;%1&quot;.
Please use a name that doesn&apos;t exist yet.</source>
        <translation>Ya existe una carpeta con el nombre: &quot;%1&quot;.
Utilice un nombre que aún no exista.</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>The smart folder &quot;%1&quot; could not be saved.
The library may be read-only or damaged; nothing was changed.</source>
        <translation>No se ha podido guardar la carpeta inteligente &quot;%1&quot;.
Puede que la biblioteca sea de solo lectura o esté dañada; no se ha cambiado nada.</translation>
    </message>
    <message>
        <source>the new name &quot;%1&quot;</source>
        <translation>el nombre nuevo &quot;%1&quot;</translation>
    </message>
    <message>
        <source>the rules</source>
        <translation>las reglas</translation>
    </message>
    <message>
        <source>whether all or any rule must match</source>
        <translation>si se deben cumplir todas las reglas o alguna</translation>
    </message>
    <message>
        <source>Smart folder &quot;%1&quot;: %2</source>
        <translation>Carpeta inteligente &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>Smart folder &quot;%1&quot;: added</source>
        <translation>Carpeta inteligente &quot;%1&quot;: añadida</translation>
    </message>
</context>
<context>
    <name>kvSoftwareUpdateDialog</name>
    <message>
        <source>Your Korvane Desktop application is up to date.</source>
        <translation>Su aplicación Korvane Desktop está actualizada.</translation>
    </message>
    <message>
        <source>No updates are available at this time.</source>
        <translation>No hay actualizaciones disponibles en este momento.</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Versión %1</translation>
    </message>
    <message>
        <source>The Korvane Desktop cannot check for software updates at this moment, since it is not possible to connect with the server. Please make sure your internet connection is active or try again later.</source>
        <translation>Korvane Desktop no puede buscar actualizaciones de software en este momento porque no es posible conectar con el servidor. Compruebe que su conexión a Internet está activa o inténtelo más tarde.</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Downloading..</source>
        <translation>Descargando..</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>The update archive contains errors and cannot be installed. Please download the Korvane Desktop update again.</source>
        <translation>El archivo de actualización contiene errores y no se puede instalar. Vuelva a descargar la actualización de Korvane Desktop.</translation>
    </message>
    <message>
        <source>The Korvane Desktop update has been downloaded.</source>
        <translation>Se ha descargado la actualización de Korvane Desktop.</translation>
    </message>
    <message>
        <source>It cannot be verified, so Korvane Desktop does not start it. The update is in this folder:</source>
        <translation>No se puede verificar, por lo que Korvane Desktop no la inicia. La actualización está en esta carpeta:</translation>
    </message>
    <message>
        <source>Korvane Desktop will close now in order to perform the update.</source>
        <translation>Korvane Desktop se cerrará ahora para realizar la actualización.</translation>
    </message>
    <message>
        <source>A Korvane Desktop update is available:</source>
        <translation>Hay una actualización de Korvane Desktop disponible:</translation>
    </message>
</context>
<context>
    <name>kvUpdateFilePanel</name>
    <message>
        <source>Load Trapola...</source>
        <translation>Cargar Trapola...</translation>
    </message>
    <message>
        <source>Check for beta updates...</source>
        <translation>Buscar actualizaciones beta...</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Aceptar</translation>
    </message>
</context>
<context>
    <name>kvUpgrade</name>
    <message>
        <source>Converting database to latest version..</source>
        <translation>Convirtiendo la base de datos a la última versión..</translation>
    </message>
</context>
<context>
    <name>kvloadktl</name>
    <message>
        <source>Ok</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Select a Trapola file</source>
        <translation>Seleccione un archivo Trapola</translation>
    </message>
    <message>
        <source>Trapola files (%1)</source>
        <translation>Archivos Trapola (%1)</translation>
    </message>
    <message>
        <source>Your Korvane device does not currently support this Trapola version. Please check for software updates.</source>
        <comment>trapola version warning</comment>
        <translation>Su dispositivo Korvane no admite por ahora esta versión de Trapola. Compruebe si hay actualizaciones de software.</translation>
    </message>
</context>
<context>
    <name>kvloadsoundsktl</name>
    <message>
        <source>Select a QRI Sounds file</source>
        <translation>Seleccione un archivo QRI Sounds</translation>
    </message>
    <message>
        <source>QRI Sounds files (*.qri_snd)</source>
        <translation>Archivos QRI Sounds (*.qri_snd)</translation>
    </message>
    <message>
        <source>Select a Trapola file</source>
        <translation>Seleccione un archivo Trapola</translation>
    </message>
    <message>
        <source>Trapola files (*.ktl *.tl2)</source>
        <translation>Archivos Trapola (*.ktl *.tl2)</translation>
    </message>
    <message>
        <source>Your Korvane QRI does not currently support this Trapola version. Please check for Korvane Operating System software updates first.</source>
        <comment>trapola version warning</comment>
        <translation>Su Korvane QRI no admite por ahora esta versión de Trapola. Compruebe primero si hay actualizaciones del sistema operativo Korvane.</translation>
    </message>
</context>
</TS>
