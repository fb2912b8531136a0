#!/usr/bin/env bash
# Window-list load on the X11 desktop: Tavrelin runs on a private X server while one process keeps
# N windows open (for each N of WINDOW_COUNTS, default "0 500 2000") and opens and closes one more
# window 10 times a second for CHURN_SECONDS (default 20). Prints the app's processor time in that
# span and per change, and its resident memory after REST_SECONDS (default 40) of rest; then how
# the cost per change at the largest count compares with the cost at the smallest, and fails when it
# is more than twice that. TAVRELIN_APP and X11_SESSION run other builds (the figures of another commit).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/x11-measure.sh
export CHURN_SECONDS=${CHURN_SECONDS:-20} REST_SECONDS=${REST_SECONDS:-40}
export DRIVER="$PWD/scripts/window-list-driver.py"
figures=$(mktemp)
for n in ${WINDOW_COUNTS:-0 500 2000}; do
  config=$(mktemp -d)
  mkdir -p "$config/tavrelin"
  echo '{"setupCompleted": true, "onboardingCompleted": true}' >"$config/tavrelin/com.tavrelin.app.json"
  XDG_CONFIG_HOME="$config" HOME="$config" N=$n FIGURES="$figures" "$X11_SESSION" bash -c '
    set -e
    cpu() { awk "{ print \$14 + \$15 }" "/proc/$1/stat"; }
    rss() { awk "/VmRSS/ { print \$2 }" "/proc/$1/status"; }
    hz=$(getconf CLK_TCK)
    QT_QPA_PLATFORM=xcb TAVRELIN_DESKTOP=x11 "$TAVRELIN_APP" >/dev/null 2>&1 &
    app=$!
    sleep 15
    out=$(mktemp)
    python3 "$DRIVER" "$N" "$out.go" "$CHURN_SECONDS" >"$out" &
    driver=$!
    # The window manager frames a few dozen windows a second on a busy machine: the churn starts once
    # it lists them all and the app has taken them in (it used under 2 % of a core for 2 s).
    until grep -q opened "$out" &&
      [ "$(xprop -root _NET_CLIENT_LIST_STACKING | tr -cd , | wc -c)" -ge $((N - 1)) ]; do
      sleep 1
    done
    wait_settled "$app" 120 || echo "$N windows: the app did not settle in 4 minutes" >&2
    touch "$out.go"
    until grep -q churn "$out"; do sleep 0.2; done
    before=$(cpu "$app")
    until grep -q done "$out"; do sleep 0.2; done
    sleep 1
    used=$(( $(cpu "$app") - before ))
    changes=$(( CHURN_SECONDS * 10 * 2 ))
    echo "$N windows: $(awk "BEGIN { printf \"%.2f s of CPU in %d s, %.2f ms per change\", $used / $hz, $CHURN_SECONDS, 1000 * $used / $hz / $changes }")"
    echo "$N $used" >>"$FIGURES"
    sleep "$REST_SECONDS"
    echo "$N windows: after $REST_SECONDS s of rest $(rss "$app") KiB"
    kill "$driver"
    kill -TERM "$app"
    wait "$app" || true
    rm -f "$out" "$out.go"
  '
  rm -rf "$config"
done
# The cost of a change should hardly grow with the windows that stay as they were.
read -r least most < <(sort -n "$figures" | awk 'NR == 1 { a = $2 } END { print a, $2 }')
rm -f "$figures"
awk -v a="$least" -v b="$most" 'BEGIN {
  r = a > 0 ? b / a : 0
  printf "cost per change at the most windows: %.2f times the cost at the fewest (at most 2)\n", r
  exit r > 2 }'
