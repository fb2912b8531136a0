#!/usr/bin/env bash
# The storm of the X11 stress test, played against the window manager as a user's script would:
# the desktop switches every 0.1 s while windows are minimized and restored, for STORM_SECONDS;
# then every window is restored and the first desktop shown. Prints the number of rounds.
#   x11-storm.sh WINDOW-ID...
ids=("$@")
n=${#ids[@]}
end=$(($(date +%s%N) + ${STORM_SECONDS:-60} * 1000000000))
i=0
while [ "$(date +%s%N)" -lt "$end" ]; do
  wmctrl -s $((i % 2))
  id=${ids[$(((i * 7) % n))]}
  if [ $((i % 3)) -eq 0 ]; then xdotool windowminimize "$id"; else wmctrl -i -a "$id"; fi
  i=$((i + 1))
  sleep 0.1
done
for id in "${ids[@]}"; do wmctrl -i -a "$id"; done
wmctrl -s 0
echo "$i"
