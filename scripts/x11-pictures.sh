#!/usr/bin/env bash
# Pictures of Tavrelin's own windows as the X server shows them (whole-screen shots of the root
# window): the bars over a desktop picture, a window preview with nine cards, an item list, the
# recent-apps grid, a drag with its ghost and label, the snap overlay, and faded bars, then with one
# of them hovered. Taken twice: under openbox alone, and with a compositor (xcompmgr). On a private
# X server (Xvfb with two monitors) beside nine terminal windows of one app and featherpad, with a
# home and settings of their own.
#
#   bash scripts/x11-pictures.sh [OUT_DIR]     (default /tmp/tavrelin-x11-pictures)
#
# writes plain-*.png and composited-*.png there. APP and SESSION name prebuilt binaries.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-/tmp/tavrelin-x11-pictures}")
source scripts/lib/x11-app.sh
export OUT=$out
mkdir -p "$out"

apps=/usr/share/applications
settings() { # $1: the file, $2: more fields
  mkdir -p "$(dirname "$1")"
  cat >"$1" <<JSON
{"setupCompleted": true, "onboardingCompleted": true,
 "showRecentApps": true, "showDownloads": true, "showTrash": true,
 "pinnedApps": [{"bundleID": "featherpad", "path": "$apps/featherpad.desktop"},
                {"bundleID": "debian-uxterm", "path": "$apps/debian-uxterm.desktop"}],
 "recentApps": [{"bundleID": "galculator", "url": "file://$apps/galculator.desktop", "date": {"\$plist": "date", "value": 1798761600}},
                {"bundleID": "gucharmap", "url": "file://$apps/gucharmap.desktop", "date": {"\$plist": "date", "value": 1798761500}},
                {"bundleID": "vim", "url": "file://$apps/vim.desktop", "date": {"\$plist": "date", "value": 1798761400}}]
 $2}
JSON
}

for mode in plain composited; do
  config=$(mktemp -d)
  settings "$config/tavrelin/com.tavrelin.app.json" ""
  settings "$config/faded.json" ', "fadeUntilHovered": true'
  # A home of its own, with a few downloads of different types.
  mkdir -p "$config/home/Downloads"
  printf '%%PDF-1.4\n' >"$config/home/Downloads/report.pdf"
  convert -size 8x8 xc:red "$config/home/Downloads/photo.png"
  echo notes >"$config/home/Downloads/notes.txt"
  export XDG_CONFIG_HOME=$config HOME=$config/home MODE=$mode
  "$SESSION" bash -c '
    set -e
    shot() { import -window root "$OUT/$MODE-$1.png"; echo "$OUT/$MODE-$1.png"; }
    # A desktop picture, published as wallpaper setters do (_XROOTPMAP_ID).
    hsetroot -add "#2d5f8b" -add "#8fb3c9" -gradient 0 >/dev/null 2>&1 || xsetroot -solid "#2d5f8b"
    if [ "$MODE" = composited ]; then xcompmgr & sleep 1; fi
    # One terminal app with nine windows (it keeps one process for all of them).
    for i in 1 2 3 4 5 6 7 8 9; do
      lxterminal --title="term $i" --geometry=40x8 2>/dev/null &
      sleep 0.3
    done
    featherpad 2>/dev/null &
    sleep 1
    QT_QPA_PLATFORM=xcb TAVRELIN_DESKTOP=x11 "$APP" 2>/dev/null &
    app=$!
    sleep 5
    # The left bar: its window and the centre of slot i (48-point icons, 8 between, 5 per separator).
    bar=$(xdotool search --name "^Tavrelin Bar$" | while read -r w; do
      eval "$(xdotool getwindowgeometry --shell "$w")"; [ "$X" -lt 1280 ] && echo "$X $Y $WIDTH $HEIGHT" && break; done)
    read -r bx by bw bh <<<"$bar"
    echo "left bar at $bx,$by ${bw}x$bh"
    slot() { echo $((bx + 8 + $1 * 56 + 5 * $2 + 24)) $((by + bh / 2)); }
    # Pinned, open and tail sections: two separators; the tail is the stack, Downloads and the Trash.
    n=$(((bw - 16 - 10 + 8) / 56))
    echo "$n slots"
    xdotool mousemove 640 300
    sleep 0.5
    shot bar
    # Pinned: 2; open: the xterms and featherpad; tail: the stack, Downloads, the Trash.
    xdotool mousemove $(slot 2 1); sleep 0.2; xdotool mousemove $(slot 2 1) mousemove_relative 1 0
    sleep 1.2; shot preview
    xdotool mousemove 640 300; sleep 0.8
    xdotool mousemove $(slot $((n - 2)) 2); sleep 0.2; xdotool mousemove_relative 1 0; sleep 1.2; shot list
    xdotool mousemove 640 300; sleep 0.8
    xdotool mousemove $(slot $((n - 3)) 2) click 1; sleep 1; shot recents
    xdotool key Escape mousemove 640 300 click 1; sleep 0.8
    # A pinned icon dragged off the bar: its ghost and the "Remove" label.
    read -r px py <<<"$(slot 0 0)"
    xdotool mousemove "$px" "$py" mousedown 1
    for d in 5 20 60 120 180; do xdotool mousemove "$px" $((py - d)); sleep 0.1; done
    sleep 1; shot drag
    for d in 120 60 20 0; do xdotool mousemove "$px" $((py - d)); sleep 0.1; done
    sleep 0.5; xdotool mouseup 1; sleep 1.5
    # The bar dragged by its empty end: the snap overlay.
    ex=$((bx + bw - 3)) ey=$((by + bh / 2))
    xdotool mousemove "$ex" "$ey" mousedown 1
    for d in 10 60 150 300; do xdotool mousemove $((ex + d)) $((ey - d)); sleep 0.1; done
    sleep 0.5; shot overlay
    xdotool mousemove "$ex" "$ey"; sleep 0.2; xdotool mouseup 1; sleep 1.5
    kill -TERM $app; wait $app || true
  '
  # Fade until hovered, on a server of its own: the pointer away from the bars.
  cp "$config/faded.json" "$config/tavrelin/com.tavrelin.app.json"
  "$SESSION" bash -c '
    hsetroot -add "#2d5f8b" -add "#8fb3c9" -gradient 0 >/dev/null 2>&1 || xsetroot -solid "#2d5f8b"
    if [ "$MODE" = composited ]; then xcompmgr & sleep 1; fi
    featherpad 2>/dev/null &
    QT_QPA_PLATFORM=xcb TAVRELIN_DESKTOP=x11 "$APP" 2>/dev/null &
    app=$!
    sleep 4; xdotool mousemove 640 200; sleep 0.3; xdotool mousemove 600 220; sleep 1.5
    import -window root "$OUT/$MODE-faded.png"; echo "$OUT/$MODE-faded.png"
    # The left bar hovered: it alone comes back. Moved by the device, as a hand does: a warp alone
    # is no motion the app hears of.
    read -r hx hy <<<"$(xdotool search --name "^Tavrelin Bar$" | while read -r w; do
      eval "$(xdotool getwindowgeometry --shell "$w")"; [ "$X" -lt 1280 ] && echo "$((X + WIDTH / 2)) $((Y + HEIGHT / 2))" && break; done)"
    xdotool mousemove "$hx" "$hy" mousemove_relative 1 0; sleep 1
    import -window root "$OUT/$MODE-hovered.png"; echo "$OUT/$MODE-hovered.png"
    kill -TERM $app; wait $app || true
  '
  rm -rf "$config"
done
