#!/usr/bin/env bash
# An oversized pinned list of an earlier version on the X11 desktop: Tavrelin starts on a private X
# server over settings that hold RECORDS (default 200000) records under "pinnedApps" (some 12 MB,
# written compact, within every limit the app reads) and no per-bar lists yet. Prints the processor
# time the start took until the app settled, its peak resident memory, its resident memory after
# REST_SECONDS (default 40) of rest, and how long it took to end after SIGTERM; then whether the
# migration of the list reached the file, whether a change made after the start did (the bar dragged
# by its start to the top of its display), and the status the app ended with. Fails when the start
# took 5 s of processor time or more, the peak reached 300 MB, the stop took 3 s, the migration or
# the change is not in the file, or the status is not 0. TAVRELIN_APP and X11_SESSION run other
# builds (the figures of another commit).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/x11-measure.sh
export REST_SECONDS=${REST_SECONDS:-40}
config=$(mktemp -d)
trap 'rm -rf "$config"' EXIT
mkdir -p "$config/tavrelin"
python3 - "$config/tavrelin/com.tavrelin.app.json" "${RECORDS:-200000}" <<'PY'
import json, sys
records = [{"bundleID": "com.example.a%06d" % i, "path": "/Apps/A%06d.app" % i} for i in range(int(sys.argv[2]))]
settings = {"setupCompleted": True, "onboardingCompleted": True, "pinnedApps": records}
with open(sys.argv[1], "w") as out:
    json.dump(settings, out, separators=(",", ":"))
PY
echo "settings file: $(du -m "$config/tavrelin/com.tavrelin.app.json" | cut -f1) MB"
XDG_CONFIG_HOME="$config" HOME="$config" "$X11_SESSION" bash -c '
  set -e
  kib() { awk "/^$2:/ { print \$2 }" "/proc/$1/status"; }
  hz=$(getconf CLK_TCK)
  QT_QPA_PLATFORM=xcb TAVRELIN_DESKTOP=x11 "$TAVRELIN_APP" >"$XDG_CONFIG_HOME/app.log" 2>&1 &
  app=$!
  # The start is over once the app settled.
  wait_settled "$app" 300 || echo "the app did not settle in 10 minutes" >&2
  start=$(cpu_ticks "$app")
  sleep "$REST_SECONDS"
  idle=$(kib "$app" VmRSS)
  peak=$(kib "$app" VmHWM)
  # A change after the start: the bar on the first display, held by the margin before its first
  # icon, dragged to the top of the display; it settles there and saves its new position.
  moved=no
  bar=$(xdotool search --name "^Tavrelin Bar$" | while read -r w; do
    eval "$(xdotool getwindowgeometry --shell "$w")"; [ "$X" -lt 1280 ] && echo "$w $X $Y $HEIGHT" && break; done)
  if [ -n "$bar" ]; then
    read -r bw bx by bh <<<"$bar"
    gx=$((bx + 3)) gy=$((by + bh / 2))
    xdotool mousemove "$gx" "$gy" mousedown 1
    for d in 10 60 200 500 800; do xdotool mousemove "$gx" $((gy - d)); sleep 0.1; done
    xdotool mousemove "$gx" 40; sleep 0.3; xdotool mouseup 1
    wait_settled "$app" 60 || true
    eval "$(xdotool getwindowgeometry --shell "$bw")"
    [ "$Y" -lt 200 ] && moved=yes
  fi
  before=$(date +%s.%N)
  kill -TERM "$app"
  status=0
  wait "$app" || status=$?
  stop=$(awk -v a="$before" -v b="$(date +%s.%N)" "BEGIN { printf \"%.2f\", b - a }")
  echo "start: $(awk "BEGIN { printf \"%.2f\", $start / $hz }") s of CPU; peak $((peak / 1024)) MB;" \
    "after $REST_SECONDS s of rest $((idle / 1024)) MB; stop $stop s; exit status $status"
  grep -i "pinned\|defaults\|settings" "$XDG_CONFIG_HOME/app.log" | cut -c1-300 || true
  saved=$(python3 - "$XDG_CONFIG_HOME/tavrelin/com.tavrelin.app.json" <<PY
import json, sys
d = json.load(open(sys.argv[1]))
migrated = d.get("pinnedAppsPerBarMigrated") is True and bool(d.get("pinnedAppsByBar"))
top = any(str(v).startswith("top-") for v in (d.get("barSnaps") or {}).values())
print("yes" if migrated else "no", "yes" if top else "no")
PY
)
  read -r migrated changed <<<"$saved"
  echo "migration recorded: $migrated; the bar moved to the top: $moved, and its position saved: $changed"
  awk -v cpu="$start" -v hz="$hz" -v peak="$peak" -v stop="$stop" -v status="$status" \
    -v migrated="$migrated" -v moved="$moved" -v changed="$changed" "BEGIN {
    bad = 0
    if (cpu / hz >= 5) { print \"the start took 5 s of CPU or more\"; bad = 1 }
    if (peak >= 300 * 1024) { print \"the peak reached 300 MB\"; bad = 1 }
    if (stop >= 3) { print \"the stop took 3 s or more\"; bad = 1 }
    if (migrated != \"yes\") { print \"the migration is not in the file\"; bad = 1 }
    if (moved == \"yes\" && changed != \"yes\") { print \"the change made after the start is not in the file\"; bad = 1 }
    if (moved != \"yes\") { print \"the bar could not be moved, so no change was made\"; bad = 1 }
    if (status != 0) { print \"the app ended with status \" status; bad = 1 }
    exit bad }"
'
