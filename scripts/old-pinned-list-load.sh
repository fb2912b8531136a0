#!/usr/bin/env bash
# An oversized pinned list of an earlier version on the X11 desktop: Tavrelin starts on a private X
# server over settings that hold RECORDS (default 200000) records under "pinnedApps" (some 12 MB,
# within every limit the app reads) and no per-bar lists yet. Prints the processor time the start
# took until the app settled, its peak resident memory, its resident memory after REST_SECONDS
# (default 40) of rest, and how long it took to end after SIGTERM; fails when the start took 5 s of
# processor time or more, the peak reached 300 MB, or the stop took 3 s. TAVRELIN_APP and
# X11_SESSION run other builds (the figures of another commit).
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
  before=$(date +%s.%N)
  kill -TERM "$app"
  wait "$app" || true
  stop=$(awk -v a="$before" -v b="$(date +%s.%N)" "BEGIN { printf \"%.2f\", b - a }")
  echo "start: $(awk "BEGIN { printf \"%.2f\", $start / $hz }") s of CPU; peak $((peak / 1024)) MB;" \
    "after $REST_SECONDS s of rest $((idle / 1024)) MB; stop $stop s"
  grep -i "pinned\|defaults" "$XDG_CONFIG_HOME/app.log" || true
  awk -v cpu="$start" -v hz="$hz" -v peak="$peak" -v stop="$stop" "BEGIN {
    bad = 0
    if (cpu / hz >= 5) { print \"the start took 5 s of CPU or more\"; bad = 1 }
    if (peak >= 300 * 1024) { print \"the peak reached 300 MB\"; bad = 1 }
    if (stop >= 3) { print \"the stop took 3 s or more\"; bad = 1 }
    exit bad }"
'
