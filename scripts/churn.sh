#!/usr/bin/env bash
# Window churn on the X11 desktop: Tavrelin runs on a private X server (two monitors, a session bus
# and openbox) while one process opens and closes windows at CHURN_RATE a second (default 40) for
# CHURN_SECONDS (default 600), then nothing happens for REST_SECONDS (default 60). Prints resident
# memory before the churn, each minute of it and after the rest; exits 1 when after the rest it
# stands more than 5 % above where it stood before the churn. TAVRELIN_APP runs another build.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" >/dev/null
cmake --build "$BUILD_DIR" -j"${JOBS:-$(nproc)}" --target tavrelin tavrelin_x11_session >/dev/null
config=$(mktemp -d)
trap 'rm -rf "$config"' EXIT
mkdir -p "$config/tavrelin"
echo '{"setupCompleted": true, "onboardingCompleted": true}' >"$config/tavrelin/com.tavrelin.app.json"
export XDG_CONFIG_HOME="$config" HOME="$config"
export TAVRELIN_APP=${TAVRELIN_APP:-$PWD/$BUILD_DIR/tavrelin}
export CHURN_SECONDS=${CHURN_SECONDS:-600} CHURN_RATE=${CHURN_RATE:-40} REST_SECONDS=${REST_SECONDS:-60}
export CHURN_DRIVER="$PWD/scripts/churn-driver.py"
"$BUILD_DIR/tavrelin_x11_session" bash -c '
  set -e
  rss() { awk "/VmRSS/ { print \$2 }" "/proc/$1/status"; }
  xterm -title "resting" -geometry 80x24+80+80 2>/dev/null &
  QT_QPA_PLATFORM=xcb TAVRELIN_DESKTOP=x11 "$TAVRELIN_APP" >/dev/null 2>&1 &
  app=$!
  # The start-up is over and the app has been quiet for half a minute, so it has given back what
  # its start left: the level it rests at.
  sleep 60
  before=$(rss "$app")
  echo "before the churn: $before KiB"
  python3 "$CHURN_DRIVER" "$CHURN_SECONDS" "$CHURN_RATE" >/dev/null &
  driver=$!
  minute=0
  while kill -0 "$driver" 2>/dev/null; do
    sleep 1
    [ $((SECONDS % 60)) -eq 0 ] || continue
    minute=$((minute + 1))
    kill -0 "$app" 2>/dev/null || { echo "Tavrelin ended during the churn"; exit 1; }
    echo "churn minute $minute: $(rss "$app") KiB"
  done
  wait "$driver"
  sleep "$REST_SECONDS"
  kill -0 "$app" 2>/dev/null || { echo "Tavrelin ended during the churn"; exit 1; }
  after=$(rss "$app")
  kill -TERM "$app"
  wait "$app" || true
  echo "after $REST_SECONDS s of rest: $after KiB ($(( (after - before) * 1000 / before )) per mille above the start)"
  [ $((after * 100)) -le $((before * 105)) ]
'
