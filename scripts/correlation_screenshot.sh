#!/usr/bin/env bash
# A correlation matrix in the table window, driven from the keyboard as a user would: ALTER, GEWICHT,
# GROESSE and FUPTAGE over all records of the sample study (code 21). Run under Xvfb
# (scripts/screenshots.sh):
#   correlation_screenshot.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
source "$(dirname "$0")/start_program.sh"
keys alt+a l                          # Auswerten > Lineare Regression/Korrelation
sleep 1
keys Home Down Down Return            # ALTER (numeric variables only)
keys Home Down Down Down Return       # GEWICHT
keys Home Down Down Down Down Return  # GROESSE
keys Home Down Down Down Down Down Down Return  # FUPTAGE
keys alt+w                            # Weiter: the group box
keys Home Return                      # group 0, all records
keys alt+a                            # Auswerten
sleep 2
"$build/take_screenshot" "$source" screen "$source/docs/correlation.png"
