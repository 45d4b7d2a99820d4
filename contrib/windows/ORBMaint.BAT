@Echo Off
Rem ORBMaint.BAT: a sample hand-off batch. ZUZIROD.UDO calls it with two names:
Rem   ORBMaint.BAT NODELIST.123 NODELIST.Z23
Rem the nodelist and the new archive, without their folders. Set the three folders below to
Rem those of your ORB.CFG and of your file area. It ends with ErrorLevel 0 when the archive is
Rem in the file area and 1 when it is not, so that ORBDAILY.BAT hands the batch on only once.
Set NLDIR=D:\NODELIST
Set ARCDIR=D:\ARCHIVE
Set FILEAREA=D:\FILES\NODELIST

If "%2"=="" GoTo Usage
If Not Exist %ARCDIR%\%2 GoTo NoArchive

Rem The archive goes into the file area under a temporary name first, then takes its own
Rem name, so the file area never shows half a file.
Copy /B %ARCDIR%\%2 %FILEAREA%\ORBMAINT.TMP >NUL
If ErrorLevel 1 GoTo CopyFailed
If Exist %FILEAREA%\%2 Del %FILEAREA%\%2
Ren %FILEAREA%\ORBMAINT.TMP %2

Echo The new nodelist %1 is in the file area as %2.> %FILEAREA%\ANNOUNCE.TXT
Echo ORBMaint: %2 copied to %FILEAREA%
Exit /B 0

:Usage
Echo Usage: ORBMaint.BAT nodelist archive
Exit /B 1

:NoArchive
Echo ORBMaint: %ARCDIR%\%2 is not there
Exit /B 1

:CopyFailed
Echo ORBMaint: %2 could not be copied to %FILEAREA%
If Exist %FILEAREA%\ORBMAINT.TMP Del %FILEAREA%\ORBMAINT.TMP
Exit /B 1
