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
