@Echo Off
Rem ORBDAILY.BAT: the daily run, for the Task Scheduler (program: C:\ORB\ORBDAILY.BAT). It runs
Rem ORB in its folder and, only when ORB ended with ErrorLevel 0, orbmaint-run.exe, which hands
Rem the new ZUZIROD.UDO on to ORBMaint.BAT once: only when ORBMaint.BAT ends with ErrorLevel 0
Rem does the batch become ZUZIROD.UDO.done; otherwise it stays, and the next run hands it on
Rem again. A run that made no archive writes no batch. ORBDAILY.BAT ends with the ErrorLevel of
Rem ORB when ORB failed, else with that of orbmaint-run.exe: 0 only for a good morning.
Rem Both read their keys from NUL: a scheduled task's console has nobody at it, so a fatal stop
Rem or a question ends the run at once (with its ErrorLevel) rather than wait for a key all
Rem day. ORBMaint.BAT, started by orbmaint-run.exe, reads from NUL too.
CD /D "%~dp0"
ORB -Log -ZapNL -ZapOld <NUL
If ErrorLevel 1 GoTo End
orbmaint-run.exe <NUL
:End
Exit /B %ErrorLevel%
