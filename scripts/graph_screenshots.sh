#!/usr/bin/env bash
# The graph of code 11 (GROESSE for the groups 1 and 2 of the sample study), driven from the keyboard:
# Ausgabe > Graphik opens the graph dialog of the statistical parameters (docs/graph-dialog.png); its
# last type, the box plot, is chosen and shown in the graph window (docs/graph-window.png). Run under
# Xvfb (scripts/screenshots.sh):
#   graph_screenshots.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
source "$(dirname "$0")/start_program.sh"
keys alt+a s e                       # Auswerten > Statistische Kenngrößen > Eine Variable, mehrere Gruppen
sleep 1
keys Home Down Down Down Down Return  # GROESSE
keys Home Down Return Return Tab      # groups 1 and 2
keys alt+a                            # Auswerten
sleep 2
keys alt+u g                          # Ausgabe > Graphik
sleep 1
"$build/take_screenshot" "$source" screen "$source/docs/graph-dialog.png"
keys alt+a End Return                 # Art: Box- und Whisker-Plot, OK
sleep 2
"$build/take_screenshot" "$source" screen "$source/docs/graph-window.png"
