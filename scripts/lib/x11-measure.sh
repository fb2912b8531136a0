# Sourced by the scripts that measure the app on a private X server: TAVRELIN_APP and X11_SESSION
# name prebuilt builds (the figures of another commit), else both are built (scripts/lib/x11-app.sh);
# then TAVRELIN_APP and X11_SESSION name what runs. Expects to run from the checkout's root.
APP=${TAVRELIN_APP:-} SESSION=${X11_SESSION:-}
source scripts/lib/x11-app.sh
export TAVRELIN_APP=$APP
X11_SESSION=$SESSION

# For the measuring scripts' sessions: the processor time a process has used, in clock ticks, and a
# wait until it settled (used under 2 % of a core for 2 s), tried $2 times; it fails when it never did.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
wait_settled() {
  local hz was
  hz=$(getconf CLK_TCK)
  for _ in $(seq "$2"); do
    was=$(cpu_ticks "$1")
    sleep 2
    [ $(($(cpu_ticks "$1") - was)) -le $((hz * 4 / 100)) ] && return 0
  done
  return 1
}
export -f cpu_ticks wait_settled
