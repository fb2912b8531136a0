#!/usr/bin/env bash
# Starts and stops of Tavrelin on the X11 desktop, each on a private X server. First STARTS starts in
# a row (default 10) with four folders of files on the bar (Downloads, Desktop and Documents of a
# few ordinary files each, and /usr/share/applications), each waited on until a bar shows and then
# quit. Then STOPS starts (default 20) with a busy Downloads on the bar (DOWNLOADS_FILES files,
# default 100000, the newest a downloaded desktop entry whose Icon= is a 15 MB picture), each
# stopped by SIGTERM 0.3 to 1 s after the start (after the app took the signal over). Prints how each run ended and how long each stop
# took, and fails when a run died or a stop took a second or more. TAVRELIN_APP and X11_SESSION run
# other builds (the figures of another commit).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/x11-measure.sh
export STARTS=${STARTS:-10} STOPS=${STOPS:-20}
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/.config/tavrelin" "$home/Downloads" "$home/Desktop" "$home/Documents" "$home/busy/Downloads"
for folder in Downloads Desktop Documents; do
  for i in 1 2 3 4 5 6; do
    echo "%PDF-1.4" >"$home/$folder/report-$i.pdf"
    echo "words" >"$home/$folder/notes-$i.txt"
    echo "<html></html>" >"$home/$folder/page-$i.html"
    echo "{}" >"$home/$folder/data-$i.json"
  done
  mkdir -p "$home/$folder/Archive"
done
python3 scripts/folder-load-driver.py "$home/busy/Downloads" fill "${DOWNLOADS_FILES:-100000}" >/dev/null
python3 - "$home/busy/huge.svg" <<'EOF'
import sys
with open(sys.argv[1], "w") as f:
    f.write("<svg xmlns='http://www.w3.org/2000/svg' width='4096' height='4096'>\n")
    n = 0
    while f.tell() < 15 * 1024 * 1024:
        f.write(f"<circle cx='{n % 4096}' cy='{n * 7 % 4096}' r='{n % 97 + 3}' fill='#{n * 2654435761 % 0xffffff:06x}'/>\n")
        n += 1
    f.write("</svg>\n")
EOF
printf '[Desktop Entry]\nType=Application\nName=Huge\nExec=true\nIcon=%s\n' "$home/busy/huge.svg" \
  >"$home/busy/Downloads/huge.desktop"
echo "{\"setupCompleted\": true, \"onboardingCompleted\": true, \"showDownloads\": false, \"barFolders\":
  {\"shared\": [{\"path\": \"$home/Downloads\"}, {\"path\": \"$home/Desktop\"}, {\"path\": \"$home/Documents\"},
  {\"path\": \"/usr/share/applications\"}]}}" >"$home/four.json"
echo '{"setupCompleted": true, "onboardingCompleted": true, "showDownloads": true}' >"$home/busy.json"

HOME="$home" XDG_CONFIG_HOME="$home/.config" "$X11_SESSION" bash -c '
  set -u
  export QT_QPA_PLATFORM=xcb TAVRELIN_DESKTOP=x11
  now() { date +%s.%N; }
  # How a process ended, from the status wait gave.
  ended() { if [ "$1" -gt 128 ]; then echo "killed by signal $(($1 - 128))"; else echo "status $1"; fi; }
  bad=0
  for i in $(seq "$STARTS"); do
    cp "$HOME/four.json" "$HOME/.config/tavrelin/com.tavrelin.app.json"
    "$TAVRELIN_APP" >"$HOME/start.log" 2>&1 &
    app=$!
    shown=no
    for _ in $(seq 600); do
      kill -0 "$app" 2>/dev/null || break
      if xdotool search --name "^Tavrelin Bar$" >/dev/null 2>&1; then shown=yes; break; fi
      sleep 0.1
    done
    # The folders are read once the bars show; a quit after the app settled ends a start that lived.
    [ "$shown" = yes ] && wait_settled "$app" 15 || true
    "$TAVRELIN_APP" --quit >/dev/null 2>&1 || true
    status=0; wait "$app" || status=$?
    echo "start $i with four folders: bars shown: $shown; $(ended $status)"
    if [ "$shown" != yes ] || [ "$status" != 0 ]; then bad=1; tail -5 "$HOME/start.log"; fi
  done
  for i in $(seq "$STOPS"); do
    cp "$HOME/busy.json" "$HOME/.config/tavrelin/com.tavrelin.app.json"
    HOME="$HOME/busy" "$TAVRELIN_APP" >"$HOME/stop.log" 2>&1 &
    app=$!
    # From when the app has taken the signal over, which it does first of all (a sanitized build
    # takes a while to get there).
    until [ $(( 0x$(awk "/^SigCgt/ { print \$2 }" "/proc/$app/status" 2>/dev/null || echo 0) >> 14 & 1 )) = 1 ]; do
      kill -0 "$app" 2>/dev/null || break
      sleep 0.01
    done
    sleep "$(awk "BEGIN { srand($i); printf \"%.2f\", 0.3 + 0.7 * rand() }")"
    sent=$(now)
    kill -TERM "$app"
    status=0; wait "$app" || status=$?
    took=$(awk "BEGIN { printf \"%.0f\", ($(now) - $sent) * 1000 }")
    echo "stop $i: $(ended $status) $took ms after the termination"
    if [ "$status" != 0 ] || [ "$took" -ge 1000 ]; then bad=1; tail -5 "$HOME/stop.log"; fi
  done
  exit $bad
'
