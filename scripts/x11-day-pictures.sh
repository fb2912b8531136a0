#!/usr/bin/env bash
# Pictures of how a person reaches the app on an X11 desktop, as the X server shows them (whole-screen
# shots of the root window): the status menu opened from a tray (trayer) started after the app, the
# Permissions window, the Permissions pane of Settings, and each step of Setup on a first start. On a
# private X server (Xvfb with two monitors, a session bus and openbox), with settings and a home of
# their own.
#
#   bash scripts/x11-day-pictures.sh [OUT_DIR]     (default /tmp/tavrelin-x11-day)
#
# APP and SESSION name prebuilt binaries.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-/tmp/tavrelin-x11-day}")
source scripts/lib/x11-app.sh
export OUT=$out
mkdir -p "$out"
config=$(mktemp -d)
trap 'rm -rf "$config"' EXIT
mkdir -p "$config/home"
export HOME=$config/home XDG_CONFIG_HOME=$config/config LANG=C.UTF-8 TZ=UTC

# A finished setup: the tray and the Permissions window.
mkdir -p "$XDG_CONFIG_HOME/tavrelin"
echo '{"setupCompleted": true, "onboardingCompleted": true}' >"$XDG_CONFIG_HOME/tavrelin/com.tavrelin.app.json"
"$SESSION" bash -c '
  set -e
  shot() { import -window root "$OUT/$1.png"; echo "$OUT/$1.png"; }
  hsetroot -solid "#2d5f8b" >/dev/null 2>&1 || true
  xterm -title "a terminal" -geometry 70x20+200+150 2>/dev/null &
  QT_QPA_PLATFORM=xcb TAVRELIN_DESKTOP=x11 "$APP" 2>/dev/null &
  app=$!
  sleep 5
  # The tray comes up after the app, as at a login where the panel is late.
  trayer --edge top --align right --widthtype request --height 28 2>/dev/null &
  sleep 3
  icon=$(xdotool search --class "^Tavrelin$" | while read -r w; do
    eval "$(xdotool getwindowgeometry --shell "$w")"; [ "$WIDTH" -le 32 ] && [ "$Y" -lt 40 ] && echo "$X $Y $WIDTH $HEIGHT" && break; done)
  read -r ix iy iw ih <<<"$icon"
  echo "tray icon at $ix,$iy ${iw}x$ih"
  shot tray-icon
  xdotool mousemove $((ix + iw / 2)) $((iy + ih / 2)) click 1
  sleep 1.5
  shot tray-status-menu
  xdotool key Escape
  sleep 0.5
  QT_QPA_PLATFORM=xcb TAVRELIN_DESKTOP=x11 "$APP" --permissions 2>/dev/null
  sleep 2.5
  shot permissions-window
  # The Settings button of the Accessibility row, where this desktop has no settings page.
  perm=$(xdotool search --onlyvisible --name "^Permissions \(Tavrelin\)$" | head -1)
  xdotool mousemove --window "$perm" 448 111 click 1
  sleep 1
  shot permissions-window-settings-clicked
  xdotool windowactivate --sync "$perm" key ctrl+w
  sleep 1
  # Settings: its Permissions pane, and the written way after Show How… of the Accessibility row.
  QT_QPA_PLATFORM=xcb TAVRELIN_DESKTOP=x11 "$APP" --settings 2>/dev/null
  sleep 2.5
  settings=$(xdotool search --onlyvisible --name "Tavrelin Settings" | head -1)
  xdotool mousemove --window "$settings" 272 20 click 1
  sleep 1.5
  xdotool mousemove --window "$settings" 445 99 click 1
  sleep 1.5
  shot settings-permissions-show-how
  kill -TERM $app; wait $app || true
'

# A first start: Setup, step by step (its default button goes on).
rm -f "$XDG_CONFIG_HOME/tavrelin/com.tavrelin.app.json"
"$SESSION" bash -c '
  set -e
  shot() { import -window root "$OUT/$1.png"; echo "$OUT/$1.png"; }
  hsetroot -solid "#2d5f8b" >/dev/null 2>&1 || true
  QT_QPA_PLATFORM=xcb TAVRELIN_DESKTOP=x11 "$APP" 2>/dev/null &
  app=$!
  sleep 5
  setup=$(xdotool search --onlyvisible --name "^Welcome to Tavrelin$" | head -1)
  shot setup-step-1
  # Normal Mode (the round button of its card), then Continue (the default button) step by step.
  xdotool mousemove --window "$setup" 577 183 click 1
  sleep 0.8
  shot setup-step-1-normal
  for step in 2 3 4 5 6 7; do
    xdotool windowactivate --sync "$setup" key Return 2>/dev/null || break
    sleep 1.2
    xdotool search --onlyvisible --name "^Welcome to Tavrelin$" >/dev/null 2>&1 || break
    shot "setup-step-$step"
  done
  kill -TERM $app; wait $app || true
'
