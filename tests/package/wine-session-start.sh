#!/bin/sh
# Usage: wine-session-start.sh WINE64 WINESERVER LOG, with WINEPREFIX set.
# Initialises the prefix when it is new and leaves a Wine session running for the tests: a server
# that stays up until it is killed (or 60 seconds after its last program), with the service
# programs the session needs already started. Everything here is detached from the caller's
# output, which the session would otherwise hold open for as long as it lasts.
set -e
exec </dev/null >"$3" 2>&1
mkdir -p "$WINEPREFIX"
"$2" -p60
"$1" wineboot --init
