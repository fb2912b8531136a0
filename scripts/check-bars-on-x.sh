#!/usr/bin/env bash
# Runs the built app on a private Xvfb over the example scenario, as a user who finished Setup,
# and checks with the X server's own tools that one bar window per simulated display is mapped,
# a bar high (icon size + margins) and inside its display. APP names the binary to run.
set -euo pipefail
cd "$(dirname "$0")/.."
app=${APP:-build-test/tavrelin}
scenario=scenarios/example.json
[ -x "$app" ] || { echo "no app at $app" >&2; exit 1; }
command -v Xvfb >/dev/null && command -v xwininfo >/dev/null || { echo "Xvfb and xwininfo are needed" >&2; exit 1; }

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  if [ -n "$app_pid" ]; then kill -KILL "$app_pid" 2>/dev/null || true; wait "$app_pid" 2>/dev/null || true; fi
  [ -n "$xvfb_pid" ] && kill -TERM "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The displays of the scenario, shifted so the whole desktop starts at the screen's origin, one
# "x y width height" line each.
python3 - "$scenario" >"$work/displays" <<'PY'
import json, sys
displays = json.load(open(sys.argv[1]))["displays"]
boxes = [d["bounds"] for d in displays]
x0 = min(b[0] for b in boxes); y0 = min(b[1] for b in boxes)
for b in boxes:
    print(round(b[0] - x0), round(b[1] - y0), round(b[2]), round(b[3]))
PY
screen=$(awk '{ if ($1 + $3 > w) w = $1 + $3; if ($2 + $4 > h) h = $2 + $4 } END { print w "x" h }' "$work/displays")
expected=$(wc -l <"$work/displays")

Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
# Every wait below ends on its event; its deadline (DEADLINE seconds) is sized for the sanitized app
# starting on a loaded two-core machine.
deadline=$((SECONDS + ${DEADLINE:-60}))
until [ -s "$work/display" ] || [ $SECONDS -ge $deadline ]; do sleep 0.1; done
[ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" LANG=C.UTF-8 TZ=UTC
mkdir -p "$XDG_CONFIG_HOME/tavrelin"
echo '{"setupCompleted": true, "onboardingCompleted": true}' >"$XDG_CONFIG_HOME/tavrelin/com.tavrelin.app.json"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
TAVRELIN_SCENARIO="$scenario" "$app" >"$work/app.log" 2>&1 &
app_pid=$!

# The mapped bar windows as "x y width height", read from the server.
bars() {
  { xwininfo -root -tree 2>/dev/null | grep '"Tavrelin Bar"' || true; } | awk '{ print $1 }' | while read -r id; do
    info=$(xwininfo -id "$id" 2>/dev/null) || continue
    echo "$info" | grep -q 'Map State: IsViewable' || continue
    x=$(echo "$info" | awk '/Absolute upper-left X/ { print $4 }')
    y=$(echo "$info" | awk '/Absolute upper-left Y/ { print $4 }')
    w=$(echo "$info" | awk '/Width:/ { print $2 }')
    h=$(echo "$info" | awk '/Height:/ { print $2 }')
    echo "$x $y $w $h"
  done
}

# Whether the bars stand as they should: one per display, a bar high, inside it. Prints what is
# wrong, or that all holds.
check() {
  python3 - "$work/displays" "$expected" "$1" <<'PY'
import sys
displays = [tuple(map(int, l.split())) for l in open(sys.argv[1])]
bars = [tuple(map(int, l.split())) for l in sys.argv[3].strip().splitlines() if l.strip()]
ok = True
if len(bars) != int(sys.argv[2]):
    print(f"expected {sys.argv[2]} bar windows, found {len(bars)}"); ok = False
height = 48 + 16  # the default icon size and the bar's margins
per = [0] * len(displays)
for (x, y, w, h) in bars:
    if min(w, h) != height or max(w, h) < height:
        print(f"bar {w}x{h} is not {height} points thick"); ok = False
    inside = [i for i, (dx, dy, dw, dh) in enumerate(displays) if dx <= x and dy <= y and x + w <= dx + dw and y + h <= dy + dh]
    if len(inside) != 1:
        print(f"bar at {x},{y} {w}x{h} is not inside one display"); ok = False
    else:
        per[inside[0]] += 1
if any(n != 1 for n in per):
    print(f"bars per display: {per}"); ok = False
print("one bar per display, at the expected size" if ok else "FAILED")
sys.exit(0 if ok else 1)
PY
}

# The bars settle at their places after the first show: looked at until they stand right.
deadline=$((SECONDS + ${DEADLINE:-60}))
while :; do
  kill -0 "$app_pid" 2>/dev/null || { cat "$work/app.log" >&2; echo "the app ended by itself" >&2; exit 1; }
  found=$(bars)
  verdict=$(check "$found") && break
  [ $SECONDS -ge $deadline ] && break
  sleep 0.2
done
echo "bar windows (x y width height):"
echo "${found:-none}"
echo "$verdict"
[ "$(echo "$verdict" | tail -1)" != FAILED ] || { cat "$work/app.log" >&2; exit 1; }
