#!/usr/bin/env bash
# A busy Downloads folder on the X11 desktop: Tavrelin shows Downloads on its bar on a private X
# server while, for each folder size in FOLDER_SIZES (default "6000 100000"), files arrive at 100 a
# second for LOAD_SECONDS (default 10), then one file grows by 64 KiB every 50 ms for as long, then
# nothing happens for REST_SECONDS (default 60). Prints the app's processor time per second of each
# activity and its resident memory before, at the peak and after the rest. TAVRELIN_APP and
# X11_SESSION run other builds (the figures of another commit).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/x11-measure.sh
export LOAD_SECONDS=${LOAD_SECONDS:-10} REST_SECONDS=${REST_SECONDS:-60}
export DRIVER="$PWD/scripts/folder-load-driver.py"
for size in ${FOLDER_SIZES:-6000 100000}; do
  home=$(mktemp -d)
  mkdir -p "$home/.config/tavrelin" "$home/Downloads"
  echo '{"setupCompleted": true, "onboardingCompleted": true, "showDownloads": true}' \
    >"$home/.config/tavrelin/com.tavrelin.app.json"
  python3 "$DRIVER" "$home/Downloads" fill "$size"
  HOME="$home" XDG_CONFIG_HOME="$home/.config" SIZE=$size "$X11_SESSION" bash -c '
    set -e
    cpu() { awk "{ print \$14 + \$15 }" "/proc/$1/stat"; }
    rss() { awk "/VmRSS/ { print \$2 }" "/proc/$1/status"; }
    hz=$(getconf CLK_TCK)
    QT_QPA_PLATFORM=xcb TAVRELIN_DESKTOP=x11 "$TAVRELIN_APP" >/dev/null 2>&1 &
    app=$!
    # The start is over and the first read of the folder done.
    sleep 30
    echo "$SIZE files: resting at $(rss "$app") KiB"
    peak=0
    for activity in "arrivals $LOAD_SECONDS 100" "growth $LOAD_SECONDS"; do
      before=$(cpu "$app")
      python3 "$DRIVER" "$HOME/Downloads" $activity >/dev/null &
      driver=$!
      while kill -0 "$driver" 2>/dev/null; do
        r=$(rss "$app"); [ "$r" -gt "$peak" ] && peak=$r
        sleep 0.5
      done
      wait "$driver"
      # What the last changes started is part of their cost.
      sleep 2
      used=$(( $(cpu "$app") - before ))
      echo "$SIZE files, ${activity%% *}: $(awk "BEGIN { printf \"%.3f\", $used / $hz / $LOAD_SECONDS }") s of CPU per second of activity"
    done
    echo "$SIZE files: peak $peak KiB"
    sleep "$REST_SECONDS"
    echo "$SIZE files: after $REST_SECONDS s of rest $(rss "$app") KiB"
    kill -TERM "$app"
    wait "$app" || true
  '
  rm -rf "$home"
done
