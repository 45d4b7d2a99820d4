@Echo Off
Rem ORBDAILY.BAT: the daily run, for the Task Scheduler (program: C:\ORB\ORBDAILY.BAT). It runs
Rem ORB in its folder and then hands the new ZUZIROD.UDO on to ORBMaint.BAT once: only when
Rem ORBMaint.BAT ends with ErrorLevel 0 does the batch become ZUZIROD.UDO.DONE; otherwise it
Rem stays, and the next run hands it on again. A run that made no archive writes no batch.
CD /D "%~dp0"
ORB -Log -ZapNL -ZapOld
If Not Exist ZUZIROD.UDO GoTo End
Rem Windows runs only .BAT and .CMD files as batches, hence the copy.
Copy /Y ZUZIROD.UDO ZUZIROD.BAT >NUL
Call ZUZIROD.BAT
If ErrorLevel 1 GoTo Kept
Move /Y ZUZIROD.UDO ZUZIROD.UDO.DONE >NUL
GoTo End

:Kept
Echo ORBDAILY: ORBMaint.BAT failed; ZUZIROD.UDO is kept for the next run

:End
If Exist ZUZIROD.BAT Del ZUZIROD.BAT
