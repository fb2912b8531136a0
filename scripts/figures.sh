#!/usr/bin/env bash
# Side-by-side figures on one private Xvfb with openbox: time from process start to the first bar
# window shown (median of 5 starts), resident memory after FIGURE_SECONDS (default 60) and the CPU
# time used in those seconds while nothing changes, for Tavrelin (two bars, 20 icons) and, when
# installed, the lightest Linux taskbar (tint2) and a popular dock (plank). The first row is the floor:
# an empty Qt Widgets program showing as many frameless windows, of the same size, as Tavrelin shows
# bars, so what Tavrelin uses above it is its own. TAVRELIN_APP measures another build of the app.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FIGURE_SECONDS:-60}
starts=${FIGURE_STARTS:-5}
scripts/setup.sh
TARGET=tavrelin scripts/build.sh >/dev/null
TARGET=tavrelin_empty_qt scripts/build.sh >/dev/null
app=${TAVRELIN_APP:-"$(pwd)/${BUILD_DIR:-build}/tavrelin"}
floor="$(pwd)/${BUILD_DIR:-build}/tavrelin_empty_qt"

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -TERM "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# Two displays side by side and 18 running apps with a window each, which with the tail items
# make about 20 icons.
python3 - >"$work/scenario.json" <<'PY'
import json
apps = []
for i in range(18):
    x = 100 + (i % 9) * 150 if i < 9 else 2020 + (i % 9) * 150
    apps.append({"pid": 300 + i, "bundleID": f"com.example.app{i}", "bundlePath": f"/Applications/App{i}.app",
                 "name": f"App {i}", "windows": [{"id": 5000 + i, "title": f"Window {i}", "frame": [x, 120, 140, 200]}]})
print(json.dumps({"displays": [{"id": 1, "uuid": "A", "name": "Left", "bounds": [0, 0, 1920, 1080]},
                               {"id": 2, "uuid": "B", "name": "Right", "bounds": [1920, 0, 1920, 1080]}],
                  "apps": apps, "permissions": {"accessibility": True, "screenRecording": True}}))
PY

Xvfb -displayfd 3 -screen 0 3840x1080x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1

# True once a viewable window with this name exists.
shown() {
  local ids
  ids=$({ xwininfo -root -tree 2>/dev/null | grep "\"$1\"" || true; } | awk '{ print $1 }')
  for id in $ids; do
    xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' && return 0
  done
  return 1
}

fresh_home() {
  export HOME="$work/home-$1" XDG_CONFIG_HOME="$work/home-$1/.config"
  mkdir -p "$XDG_CONFIG_HOME/tavrelin"
  echo '{"setupCompleted": true, "onboardingCompleted": true}' >"$XDG_CONFIG_HOME/tavrelin/com.tavrelin.app.json"
}

# start NAME WINDOW-NAME COMMAND...: milliseconds from the start to the first shown window; leaves
# the process running with its pid in $work/pid (it runs in a subshell of the caller).
start() {
  local name=$1 window=$2
  shift 2
  local t0 t1
  t0=$(date +%s%N)
  "$@" >/dev/null 2>&1 &
  local started=$!
  echo "$started" >"$work/pid"
  until shown "$window"; do
    kill -0 "$started" 2>/dev/null || { echo "$name ended before showing a window" >&2; return 1; }
  done
  t1=$(date +%s%N)
  echo $(((t1 - t0) / 1000000))
}

stop() {
  kill -TERM "$1" 2>/dev/null || true
  for _ in $(seq 1 50); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$1" 2>/dev/null || true
  sleep 0.5
}

# The viewable windows with this name: their count, then the first one's width and height.
window_sizes() {
  local ids count=0 size=""
  ids=$({ xwininfo -root -tree 2>/dev/null | grep "\"$1\"" || true; } | awk '{ print $1 }')
  for id in $ids; do
    local info
    info=$(xwininfo -id "$id" 2>/dev/null) || continue
    grep -q 'Map State: IsViewable' <<<"$info" || continue
    count=$((count + 1))
    [ -n "$size" ] || size=$(awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }' <<<"$info")
  done
  echo "$count $size"
}

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# Nanoseconds on a processor of each thread alive now, one "tid ns" line each: the figure to compare,
# since the clock ticks above are samples in 10 ms steps.
cpu_threads() {
  local t
  for t in /proc/"$1"/task/*; do echo "${t##*/} $(cut -d' ' -f1 "$t/schedstat" 2>/dev/null)"; done
}
# Microseconds on a processor between two cpu_threads snapshots, taken thread by thread: the pool
# threads that end in between would otherwise take their whole start-up time out of the sum. What a
# thread used in the window before it ended is lost (the clock ticks keep it).
cpu_us_between() {
  awk 'NR == FNR { before[$1] = $2; next } $2 != "" { n += $2 - ($1 in before ? before[$1] : 0) }
       END { printf "%d\n", n / 1000 }' "$1" "$2"
}
# Resident memory three ways, from one read of smaps_rollup: RSS counts every page in the page
# tables, shared or not; PSS splits each shared page among the processes that map it; private is
# what only this process holds (Private_Clean + Private_Dirty), what its end would free.
memory_kb() {
  awk '/^Rss:/ { r = $2 } /^Pss:/ { p = $2 } /^Private_(Clean|Dirty):/ { v += $2 } END { print r + 0, p + 0, v + 0 }' \
    "/proc/$1/smaps_rollup"
}

measure() {
  local name=$1 window=$2
  shift 2
  local times=() ms
  for i in $(seq 1 "$starts"); do
    [ "$name" = tavrelin ] && fresh_home "$i"
    ms=$(start "$name" "$window" "$@") || return 0
    times+=("$ms")
    stop "$(cat "$work/pid")"
  done
  local median
  median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')
  [ "$name" = tavrelin ] && fresh_home idle
  start "$name" "$window" "$@" >/dev/null
  local started
  started=$(cat "$work/pid")
  sleep 2 # the start-up is over
  local c0 c1 us hz
  hz=$(getconf CLK_TCK)
  c0=$(cpu_ticks "$started")
  cpu_threads "$started" >"$work/threads0"
  sleep "$seconds"
  c1=$(cpu_ticks "$started")
  cpu_threads "$started" >"$work/threads1"
  us=$(cpu_us_between "$work/threads0" "$work/threads1")
  local rss pss private
  read -r rss pss private < <(memory_kb "$started")
  [ "$name" = tavrelin ] && window_sizes "$window" >"$work/bars"
  printf '%-9s start to first bar: median %4d ms (%s)   after %ss: RSS %6d KiB, PSS %6d KiB, private %6d KiB   CPU in %ss idle: %d.%03d ms on a processor (%d ms in clock ticks)\n' \
    "$name" "$median" "${times[*]}" "$seconds" "$rss" "$pss" "$private" "$seconds" \
    $((us / 1000)) $((us % 1000)) $(((c1 - c0) * 1000 / hz))
  stop "$started"
}

# FIGURE_DESKTOP=x11: Tavrelin on the X server's own desktop beside three xterms, as the others see it.
if [ "${FIGURE_DESKTOP:-sim}" = x11 ]; then
  for geometry in 80x24+80+80 60x20+700+300 80x24+2000+120; do
    xterm -geometry "$geometry" >/dev/null 2>&1 &
    pids+=($!)
  done
  export TAVRELIN_DESKTOP=x11 QT_QPA_PLATFORM=xcb
  echo "Xvfb $DISPLAY 3840x1080 with openbox and three xterms; $starts starts each, $seconds s idle"
else
  # The scenario's world, not the X server's own windows: openbox would make the X11 desktop the default.
  export TAVRELIN_DESKTOP=sim TAVRELIN_SCENARIO="$work/scenario.json"
  echo "Xvfb $DISPLAY 3840x1080 with openbox; $starts starts each, $seconds s idle"
fi
measure tavrelin "Tavrelin Bar" "$app"
# The floor shows what Tavrelin showed: as many windows, of its first bar's size.
read -r bar_count bar_width bar_height <"$work/bars" || true
measure empty-qt "Empty Qt" "$floor" "${bar_count:-1}" "${bar_width:-900}" "${bar_height:-64}"
command -v tint2 >/dev/null && measure tint2 tint2 tint2
command -v plank >/dev/null && measure plank plank plank
exit 0
