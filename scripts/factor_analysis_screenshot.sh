#!/usr/bin/env bash
# A factor analysis in the table window with its extra buttons "Start FA" and "Grenzen", driven from the
# keyboard as a user would: ALTER, GEWICHT, GROESSE and FUPTAGE over all records of the sample study
# (code 104), then "Start FA" with the preset two factors. Run under Xvfb (scripts/screenshots.sh):
#   factor_analysis_screenshot.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
source "$(dirname "$0")/start_program.sh"
keys alt+a m f                        # Auswerten > Multivariate Statistik > Faktoranalyse
sleep 1
keys Home Down Down Return            # ALTER (numeric variables only)
keys Home Down Down Down Return       # GEWICHT
keys Home Down Down Down Down Return  # GROESSE
keys Home Down Down Down Down Down Down Return  # FUPTAGE
keys alt+w                            # Weiter: the group box
keys Home Return                      # group 0, all records
keys alt+a                            # Auswerten
sleep 2
# "Start FA": the first extra button of the table window, clicked where the window shows it (the
# buttons are no windows of their own); its dialog comes preset with the two eigenvalues above 0.998.
xdotool mousemove "${START_FA_X:-1096}" "${START_FA_Y:-195}" click 1
sleep 1
keys Return
sleep 2
"$build/take_screenshot" "$source" screen "$source/docs/factor-analysis.png"
