@Echo Off
Rem ORBMaint.BAT: a sample hand-off batch. orbmaint-run.exe calls it with the nodelist and the
Rem new archive, as full paths:
Rem   ORBMaint.BAT D:\NODELIST\NODELIST.123 D:\ARCHIVE\NODELIST.Z23
Rem (ZUZIROD.UDO itself calls it with the names alone; it takes either). Set the three folders
Rem below to those of your ORB.CFG and of your file area. It ends with ErrorLevel 0 when the
Rem archive is in the file area and 1 when it is not, so that orbmaint-run.exe keeps the batch
Rem and hands it on only once. A batch that a runner before may have handed on already comes
Rem with ORB_HANDOFF_RETRY=1: the copy is made again, the announcement only when it is not there.
Set NLDIR=D:\NODELIST
Set ARCDIR=D:\ARCHIVE
Set FILEAREA=D:\FILES\NODELIST

If "%~2"=="" GoTo Usage
Set NLNAME=%~nx1
Set ARCNAME=%~nx2
If Not Exist %ARCDIR%\%ARCNAME% GoTo NoArchive

Rem The archive goes into the file area under a temporary name first, then takes its own
Rem name, so the file area never shows half a file.
Copy /B %ARCDIR%\%ARCNAME% %FILEAREA%\ORBMAINT.TMP >NUL
If ErrorLevel 1 GoTo CopyFailed
If Exist %FILEAREA%\%ARCNAME% Del %FILEAREA%\%ARCNAME%
Ren %FILEAREA%\ORBMAINT.TMP %ARCNAME%

If Not "%ORB_HANDOFF_RETRY%"=="1" GoTo Announce
If Not Exist %FILEAREA%\ANNOUNCE.TXT GoTo Announce
Find " as %ARCNAME%." %FILEAREA%\ANNOUNCE.TXT >NUL
If ErrorLevel 1 GoTo Announce
Echo ORBMaint: %ARCNAME% copied to %FILEAREA%, announced already
Exit /B 0

:Announce
Echo The new nodelist %NLNAME% is in the file area as %ARCNAME%.> %FILEAREA%\ANNOUNCE.TXT
Echo ORBMaint: %ARCNAME% copied to %FILEAREA%
Exit /B 0

:Usage
Echo Usage: ORBMaint.BAT nodelist archive
Exit /B 1

:NoArchive
Echo ORBMaint: %ARCDIR%\%ARCNAME% is not there
Exit /B 1

:CopyFailed
Echo ORBMaint: %ARCNAME% could not be copied to %FILEAREA%
If Exist %FILEAREA%\ORBMAINT.TMP Del %FILEAREA%\ORBMAINT.TMP
Exit /B 1
