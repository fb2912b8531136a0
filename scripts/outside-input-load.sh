#!/usr/bin/env bash
# Outsized files of other programs on the X11 desktop: Tavrelin starts on a private X server, showing
# Downloads, over a home that holds, for each case of CASES (default "plain types icon name themes"):
#   plain   nothing unusual (the floor the others compare with);
#   types   a desktop entry of the user's whose MimeType= lists 3,000,000 types;
#   icon    a desktop entry of the user's whose Icon= is 15 MB long; once the start is over, a copy of
#           it lands in Downloads;
#   name    a desktop entry of the user's whose Name= is 15 MB long;
#   themes  the user's icon theme inherits a chain of 60,000 themes.
# Prints the app's processor time until it settled (used under 2 % of a core for 2 s), its peak
# resident memory and its resident memory once settled; for "icon" also the processor time the
# file's landing cost. TAVRELIN_APP and X11_SESSION run other builds (the figures of another commit).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/x11-measure.sh
for case in ${CASES:-plain types icon name themes}; do
  home=$(mktemp -d)
  mkdir -p "$home/.config/tavrelin" "$home/Downloads" "$home/.local/share/applications"
  echo '{"setupCompleted": true, "onboardingCompleted": true, "showDownloads": true}' \
    >"$home/.config/tavrelin/com.tavrelin.app.json"
  python3 - "$home" "$case" <<'PY'
import os, sys
home, case = sys.argv[1], sys.argv[2]
apps = os.path.join(home, ".local/share/applications")
head = "[Desktop Entry]\nType=Application\nExec=true\n"
huge = 15 * 1024 * 1024
def entry(name, text):
    with open(os.path.join(apps, name), "w") as f:
        f.write(head + text)
if case == "types":
    entry("tav-types.desktop", "Name=Types\nMimeType=" + "".join(f"a/{i % 100};" for i in range(3_000_000)) + "\n")
elif case == "icon":
    entry("tav-icon.desktop", "Name=Icon\nIcon=" + "i" * huge + "\n")
elif case == "name":
    entry("tav-name.desktop", "Name=" + "W" * huge + "\n")
elif case == "themes":
    icons = os.path.join(home, ".local/share/icons")
    for i in range(60_000):
        os.makedirs(os.path.join(icons, f"t{i}"))
        with open(os.path.join(icons, f"t{i}", "index.theme"), "w") as f:
            f.write(f"[Icon Theme]\nName=t\nInherits=t{i + 1}\nDirectories=48x48/apps\n\n"
                    "[48x48/apps]\nSize=48\nType=Fixed\n")
    os.makedirs(os.path.join(home, ".config/gtk-3.0"))
    with open(os.path.join(home, ".config/gtk-3.0/settings.ini"), "w") as f:
        f.write("[Settings]\ngtk-icon-theme-name=t0\n")
PY
  HOME="$home" XDG_CONFIG_HOME="$home/.config" CASE=$case "$X11_SESSION" bash -c '
    set -e
    hwm() { awk "/VmHWM/ { print \$2 }" "/proc/$1/status"; }
    rss() { awk "/VmRSS/ { print \$2 }" "/proc/$1/status"; }
    hz=$(getconf CLK_TCK)
    QT_QPA_PLATFORM=xcb TAVRELIN_DESKTOP=x11 "$TAVRELIN_APP" >/dev/null 2>&1 &
    app=$!
    sleep 2
    wait_settled "$app" 300 || echo "$CASE: the app did not settle in 10 minutes" >&2
    echo "$CASE: start $(awk "BEGIN { printf \"%.2f\", $(cpu_ticks "$app") / $hz }") s of CPU, peak $(hwm "$app") KiB, settled at $(rss "$app") KiB"
    if [ "$CASE" = icon ]; then
      before=$(cpu_ticks "$app")
      cp "$HOME/.local/share/applications/tav-icon.desktop" "$HOME/Downloads/landed.desktop"
      sleep 1
      wait_settled "$app" 300 || echo "$CASE: the app did not settle after the landing" >&2
      echo "$CASE: the file landing in Downloads $(awk "BEGIN { printf \"%.2f\", ($(cpu_ticks "$app") - $before) / $hz }") s of CPU, peak $(hwm "$app") KiB"
    fi
    kill -TERM "$app"
    wait "$app" || true
  '
  rm -rf "$home"
done
