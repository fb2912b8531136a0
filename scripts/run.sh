#!/usr/bin/env bash
# Installs what is missing, builds, and runs Tavrelin. With a display it runs there until it is
# quit (Ctrl-C ends it cleanly). Without one it runs on a private virtual display (Xvfb) for a few
# seconds, as a user who finished Setup and over settings of its own, saves a screenshot, prints
# its path and stops the app.
#
#   TAVRELIN_DESKTOP, TAVRELIN_SCENARIO   choose the desktop and scenario (docs/simulated-desktop.md)
#   TAVRELIN_RUN_SECONDS                  how long the headless run lasts (default 6)
#   TAVRELIN_SCREENSHOT                   where the screenshot goes (default: a new file in $TMPDIR)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
TARGET=tavrelin scripts/build.sh # the app alone; the tests build in their own folder
app="${BUILD_DIR:-build}/tavrelin"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$app"
fi

seconds=${TAVRELIN_RUN_SECONDS:-6}
shot=${TAVRELIN_SCREENSHOT:-$(mktemp "${TMPDIR:-/tmp}/tavrelin-screenshot-XXXXXX.png")}
work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill -TERM "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill -TERM "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The virtual screen holds the scenario's displays 1:1, as the backdrop draws them.
scenario=${TAVRELIN_SCENARIO:-scenarios/example.json}
screen=$(python3 - "$scenario" 2>/dev/null <<'PY' || true
import json, sys
try:
    displays = json.load(open(sys.argv[1])).get("displays") or []
    def box(d):
        b = d["bounds"]
        return (b["x"], b["y"], b["width"], b["height"]) if isinstance(b, dict) else tuple(b)
    boxes = [box(d) for d in displays]
    x0 = min(b[0] for b in boxes); y0 = min(b[1] for b in boxes)
    x1 = max(b[0] + b[2] for b in boxes); y1 = max(b[1] + b[3] for b in boxes)
    print("%dx%d" % (max(320, round(x1 - x0)), max(200, round(y1 - y0))))
except Exception:
    pass
PY
)
screen=${screen:-1920x1080}

# Xvfb picks a free display itself and writes its number to the descriptor it is given.
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 1 100); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log" >&2; echo "Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb did not report a display" >&2; exit 1; }
export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"
echo "Running Tavrelin on the virtual display $DISPLAY ($screen) for $seconds s"

# A headless run is a look at the bars: it runs as a user who has finished Setup, over a settings
# folder of its own, so nothing of the user's is read or changed.
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_CONFIG_HOME/tavrelin"
echo '{"setupCompleted": true, "onboardingCompleted": true}' >"$XDG_CONFIG_HOME/tavrelin/com.tavrelin.app.json"
# Headless there is no desktop of the person's to sense: the demo's simulated one, asked for by name.
TAVRELIN_DESKTOP=${TAVRELIN_DESKTOP:-sim} TAVRELIN_SIM_VIEW=${TAVRELIN_SIM_VIEW:-1} "$app" &
app_pid=$!
sleep "$seconds"
if ! kill -0 "$app_pid" 2>/dev/null; then
  wait "$app_pid" || true
  echo "Tavrelin ended by itself before the screenshot" >&2
  app_pid=""
  exit 1
fi

if command -v import >/dev/null; then
  import -window root "$shot"
else
  xwd -root -silent | convert xwd:- "$shot"
fi

# Ask the app to quit as the system would, and give it a moment to end by itself.
kill -TERM "$app_pid"
for _ in $(seq 1 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app_pid" 2>/dev/null; then
  echo "Tavrelin did not quit within 5 s; stopping it" >&2
  kill -KILL "$app_pid"
fi
status=0
wait "$app_pid" || status=$?
app_pid=""
echo "Tavrelin quit with status $status"
echo "Screenshot: $shot"
