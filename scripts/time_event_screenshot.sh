#!/usr/bin/env bash
# A Kaplan-Meier sheet in the table window, driven from the keyboard as a user would: FUPTAGE with the
# censoring variable EREIGNIS for the groups 1 and 2 of the sample study (code 41). Run under Xvfb
# (scripts/screenshots.sh):
#   time_event_screenshot.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
source "$(dirname "$0")/start_program.sh"
keys alt+a z k                       # Auswerten > Zeit-Ereignis-Analysen > Kaplan-Meier-Methode
sleep 1
keys Home Down Down Down Down Down Down Return  # FUPTAGE (numeric variables only)
keys Home Down Down Down Down Down Down Down Return  # EREIGNIS
keys Home Down Return Return Tab      # groups 1 and 2
keys alt+a                            # Auswerten
sleep 2
"$build/take_screenshot" "$source" screen "$source/docs/kaplan-meier.png"
