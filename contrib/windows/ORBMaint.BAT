@Echo Off
Rem ORBMaint.BAT: a sample hand-off batch. orbmaint-run.exe calls it with the nodelist and the
Rem new archive, as full paths:
Rem   ORBMaint.BAT D:\NODELIST\NODELIST.123 D:\ARCHIVE\NODELIST.Z23
Rem (ZUZIROD.UDO itself calls it with the names alone; it takes either). Set the three folders
Rem below to those of your ORB.CFG and of your file area; they may hold blanks. It ends with
Rem ErrorLevel 0 when the archive is in the file area and 1, with a line that names the step
Rem that failed, when it is not, so that orbmaint-run.exe keeps the batch and hands it on again
Rem on the next run.
Rem
Rem orbmaint-run.exe sets ORB_HANDOFF_RETRY=1 when it hands on again a batch that an earlier
Rem run started but did not finish (killed, or the machine went down, maybe after this batch
Rem ran). Copying the archive again is safe, so a retry does it; the announcement stands for
Rem what must not happen twice (a post to an echo, a file sent to a hub): ANNOUNCED.TXT beside
Rem this batch records the last archive announced, by name, size and time, and a retry skips
Rem an announcement already made for this archive.
SetLocal
Set "NLDIR=D:\NODELIST"
Set "ARCDIR=D:\ARCHIVE"
Set "FILEAREA=D:\FILES\NODELIST"
Set "ANNOUNCED=%~dp0ANNOUNCED.TXT"

If "%~2"=="" GoTo Usage
Set "NLNAME=%~nx1"
Set "ARCNAME=%~nx2"
Set "ARCHIVE=%ARCDIR%\%ARCNAME%"
Set "TARGET=%FILEAREA%\%ARCNAME%"
Set "PART=%FILEAREA%\ORBMAINT.TMP"
If Not Exist "%ARCHIVE%" GoTo NoArchive

Rem The archive goes into the file area under a temporary name first, then takes its own
Rem name, so the file area never shows half a file. Del and Ren do not always set ErrorLevel
Rem when they fail, so what they leave is checked instead.
Set "STEP=copying %ARCHIVE% to %PART%"
Copy /B /Y "%ARCHIVE%" "%PART%" >NUL
If ErrorLevel 1 GoTo Failed
If Not Exist "%PART%" GoTo Failed
Rem A folder of the archive's name is not deleted (Del would empty it); Ren then fails.
Set "STEP=deleting the old %TARGET%"
If Exist "%TARGET%\*" GoTo Replace
If Exist "%TARGET%" Del "%TARGET%"
If Exist "%TARGET%" GoTo Failed
:Replace
Set "STEP=renaming %PART% to %ARCNAME%"
Ren "%PART%" "%ARCNAME%"
If Exist "%PART%" GoTo Failed
If Not Exist "%TARGET%" GoTo Failed
Echo ORBMaint: %ARCNAME% copied to %FILEAREA%

For %%A In ("%ARCHIVE%") Do Set "STAMP=%ARCNAME% %%~zA %%~tA"
If Not "%ORB_HANDOFF_RETRY%"=="1" GoTo Announce
If Not Exist "%ANNOUNCED%" GoTo Announce
Set "LAST="
Set /P LAST=<"%ANNOUNCED%"
If Not "%LAST%"=="%STAMP%" GoTo Announce
Echo ORBMaint: %ARCNAME% was announced before this retry; not announced again
Exit /B 0

:Announce
Set "STEP=writing %FILEAREA%\ANNOUNCE.TXT"
If Exist "%FILEAREA%\ANNOUNCE.TXT\*" GoTo Failed
>"%FILEAREA%\ANNOUNCE.TXT" Echo The new nodelist %NLNAME% is in the file area as %ARCNAME%.
If ErrorLevel 1 GoTo Failed
If Not Exist "%FILEAREA%\ANNOUNCE.TXT" GoTo Failed
Set "STEP=recording the announcement in %ANNOUNCED%"
>"%ANNOUNCED%" Echo %STAMP%
If ErrorLevel 1 GoTo Failed
If Not Exist "%ANNOUNCED%" GoTo Failed
Echo ORBMaint: %ARCNAME% announced in %FILEAREA%\ANNOUNCE.TXT
Exit /B 0

:Usage
Echo Usage: ORBMaint.BAT nodelist archive
Exit /B 1

:NoArchive
Echo ORBMaint: %ARCHIVE% is not there
Exit /B 1

:Failed
Echo ORBMaint: %STEP% failed
If Exist "%PART%" Del "%PART%"
Exit /B 1
