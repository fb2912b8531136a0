#!/usr/bin/env bash
# Runs Tavrelin on the X11 desktop of a private X server (Xvfb with two 1280x1024 monitors, a
# session bus and openbox) beside three xterms and an editor, clicks the first icon of the left bar
# twice with xdotool (printing the active window after each click), saves a screenshot and prints
# its path.
# Settings start fresh (Setup marked done) in a folder of their own.
#
#   TAVRELIN_RUN_SECONDS   how long the app runs before the clicks (default 4)
#   TAVRELIN_SCREENSHOT    where the screenshot goes (default: a new file in $TMPDIR)
#   BUILD_DIR              the build folder (default build), or APP and SESSION: a prebuilt app and
#                          tavrelin_x11_session
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/x11-app.sh
config=$(mktemp -d)
trap 'rm -rf "$config"' EXIT
mkdir -p "$config/tavrelin"
echo '{"setupCompleted": true, "onboardingCompleted": true}' >"$config/tavrelin/com.tavrelin.app.json"
export XDG_CONFIG_HOME="$config"
export TAVRELIN_RUN_SECONDS=${TAVRELIN_RUN_SECONDS:-4}
export TAVRELIN_SCREENSHOT=${TAVRELIN_SCREENSHOT:-$(mktemp "${TMPDIR:-/tmp}/tavrelin-x11-XXXXXX.png")}
export TAVRELIN_APP="$APP"
"$SESSION" bash -c '
  set -e
  xterm -title "left one" -geometry 80x24+80+80 2>/dev/null &
  sleep 0.3
  xterm -title "left two" -geometry 60x20+500+300 2>/dev/null &
  xterm -title "right one" -geometry 80x24+1400+120 2>/dev/null &
  # Every xterm is one app: an editor in front on the left makes the first click bring the xterms
  # forward and the second send them back to it.
  sleep 0.3
  featherpad --standalone 2>/dev/null &
  QT_QPA_PLATFORM=xcb TAVRELIN_DESKTOP=x11 "$TAVRELIN_APP" &
  app=$!
  sleep "$TAVRELIN_RUN_SECONDS"
  echo "Active: $(xdotool getactivewindow getwindowname)"
  xdotool mousemove 45 980 click 1
  sleep 1
  echo "After a click on the first icon of the left bar: $(xdotool getactivewindow getwindowname)"
  import -window root "$TAVRELIN_SCREENSHOT"
  xdotool mousemove 45 980 click 1
  sleep 1
  echo "After a second click: $(xdotool getactivewindow getwindowname)"
  echo "Screenshot: $TAVRELIN_SCREENSHOT"
  kill -TERM "$app"
  wait "$app" || true
'
