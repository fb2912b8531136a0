# Sourced by the scripts that take pictures or measure on a private X server: sets APP and SESSION
# to the app and the X session runner, building both first unless the caller named prebuilt ones,
# and exports APP. Expects to run from the checkout's root.
if [ -z "${APP:-}" ] || [ -z "${SESSION:-}" ]; then
  scripts/setup.sh
  BUILD_DIR=${BUILD_DIR:-build}
  cmake -S . -B "$BUILD_DIR" -DTAVRELIN_BENCH=OFF >/dev/null
  cmake --build "$BUILD_DIR" -j"${JOBS:-$(nproc)}" --target tavrelin tavrelin_x11_session >/dev/null
  # The folder may be named from the checkout or from the root.
  built=$(cd "$BUILD_DIR" && pwd)
  APP=$built/tavrelin
  SESSION=$built/tavrelin_x11_session
fi
export APP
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
