@echo off
rem Lists the Korvastel hashes of a collection of disc images, and checks a collection against
rem such a list later: the lines and reports of korvastel-hash-list.sh, for cmd.
rem
rem   korvastel-hash-list.cmd make FOLDER PATTERN > LIST   each image matching PATTERN (*.img) in the tree
rem   korvastel-hash-list.cmd check LIST                   NAME: OK, DIFFERS, MISSING or FAILED per image
rem
rem One line per image, DIGEST  START  NAME, written by one echo; a failure is named on standard
rem error with the tool's message. The status is 1 when any image failed (make) or did not match
rem (check), 2 on wrong use. korvastel-hash.exe is taken from this script's folder, else the PATH.
rem A name is only ever expanded between double quotes, which no Windows file name holds, or as a
rem for variable, so that characters such as & ^ ( ) ! in it are never parsed as syntax. cmd
rem writes and reads the list in the console's code page: a name with characters outside it
rem cannot be listed faithfully.
setlocal DisableDelayedExpansion
set "tool=%~dp0korvastel-hash.exe"
if not exist "%tool%" set "tool=korvastel-hash.exe"
set /a status=0, checked=0, differing=0
if /i "%~1"=="make" if not "%~3"=="" if "%~4"=="" goto make
if /i "%~1"=="check" if not "%~2"=="" if "%~3"=="" goto check
>&2 echo usage: korvastel-hash-list.cmd make FOLDER PATTERN ^> LIST, or korvastel-hash-list.cmd check LIST
exit /b 2

:make
if not exist "%~2\" (
  >&2 echo korvastel-hash-list.cmd: %2 is not a folder
  exit /b 2
)
for /r "%~2" %%F in (%3) do (
  set "image=%%~fF"
  call :make_line
)
exit /b %status%

:make_line
call :hash
if defined problem goto make_failed
for /f "delims=" %%i in ("%image%") do echo %digest%  %start%  %%~i
exit /b
:make_failed
for /f "delims=" %%i in ("%image%") do >&2 echo %%~i: FAILED: %problem%
set status=1
exit /b

:check
if not exist "%~2" (
  >&2 echo korvastel-hash-list.cmd: no list %2
  exit /b 2
)
rem Two tokens, then the rest of the line: the name, spaces within it kept.
for /f "usebackq tokens=1,2,* delims= " %%a in ("%~2") do (
  set "saved_digest=%%a"
  set "saved_start=%%b"
  set "image=%%c"
  call :check_line
)
if %differing% gtr 0 >&2 echo korvastel-hash-list.cmd: %differing% of %checked% images do not match the list
exit /b %status%

:check_line
set /a checked+=1
set "verdict=OK"
if not exist "%image%" (
  set "verdict=MISSING"
) else (
  call :hash
)
if "%verdict%"=="MISSING" goto check_report
if defined problem (
  set "verdict=FAILED: "
) else if not "%digest% %start%"=="%saved_digest% %saved_start%" (
  set "verdict=DIFFERS"
)
:check_report
if not "%verdict%"=="OK" set /a differing+=1
if not "%verdict%"=="OK" set status=1
rem The tool's message holds parentheses: it is expanded outside any bracketed block.
if "%verdict%"=="FAILED: " goto check_failed
for /f "delims=" %%i in ("%image%") do echo %%~i: %verdict%
exit /b
:check_failed
for /f "delims=" %%i in ("%image%") do echo %%~i: FAILED: %problem%
exit /b

rem Runs the tool on %image%: sets digest and start from its two lines, or problem to the
rem message of its diagnostic ("korvastel-hash: thread 'main' failed: MESSAGE, at PLACE"). The
rem command line names %tool% and %image% for the inner cmd to expand: a name's characters are
rem never parsed as syntax there, nor here.
:hash
set "digest="
set "start="
set "problem="
for /f "tokens=1-4,* delims= " %%a in ('""%%tool%%" "%%image%%" 2>&1"') do (
  if "%%a %%b %%c"=="Korvastel Hash (SHA-1):" set "digest=%%d"
  if "%%a %%b %%c"=="non-zero data start:" set "start=%%d"
  if "%%a %%d"=="korvastel-hash: failed:" set problem=%%e
)
if defined problem exit /b
if not defined digest set "problem=no report from %tool%"
if not defined start set "problem=no report from %tool%"
exit /b
