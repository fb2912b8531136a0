#!/usr/bin/env bash
# Fails when a layer above the platform reaches a backend directly: only the composition root
# (src/App/Root) and the tests may include the simulated, Qt or POSIX implementations.
set -euo pipefail
cd "$(dirname "$0")/.."
bad=$(grep -rnE '#include "Platform/(Sim|Qt|Posix|X11)/' src/Model src/Settings src/Engine src/UI src/Setup src/App \
        --include='*.h' --include='*.cpp' 2>/dev/null | grep -v '^src/App/Root/' || true)
# The rules and engine measure nothing on the screen themselves.
gui=$(grep -rnE '#include <(QGuiApplication|QFont|QFontMetrics|QFontMetricsF|QApplication)>' src/Model src/Settings src/Engine \
        --include='*.h' --include='*.cpp' 2>/dev/null || true)
# The ground floor stands on nothing of ours; the model stands on the ground floor alone, so the
# model and the platform layer never include each other.
floor=$(grep -rnE '#include "(Platform|Model|Settings|Engine|UI|Setup|App)/' src/Base \
          --include='*.h' --include='*.cpp' 2>/dev/null || true)
model=$(grep -rnE '#include "(Platform|Settings|Engine|UI|Setup|App)/' src/Model \
          --include='*.h' --include='*.cpp' 2>/dev/null || true)
platform=$(grep -rnE '#include "(Model|Settings|Engine|UI|Setup|App)/' src/Platform \
          --include='*.h' --include='*.cpp' 2>/dev/null || true)
# The test doubles (virtual clock, manual run loop) serve the simulated desktop, the composition root
# and the tests, never the app's own layers.
doubles=$(grep -rnE '#include "Platform/Doubles/' src --include='*.h' --include='*.cpp' 2>/dev/null |
          grep -vE '^src/(Platform/(Sim|Doubles)|App/Root)/' || true)
[ -n "$doubles" ] && { echo "A layer of the app includes a test double:"; echo "$doubles"; exit 1; }
if [ -n "$floor$model$platform" ]; then
  [ -n "$floor" ] && { echo "The ground floor (src/Base) includes a floor above it:"; echo "$floor"; }
  [ -n "$model" ] && { echo "src/Model includes more than the ground floor:"; echo "$model"; }
  [ -n "$platform" ] && { echo "src/Platform includes a layer above it:"; echo "$platform"; }
  exit 1
fi
if [ -n "$bad$gui" ]; then
  [ -n "$bad" ] && { echo "A layer includes a platform backend:"; echo "$bad"; }
  [ -n "$gui" ] && { echo "Model, Settings or Engine include a GUI facility:"; echo "$gui"; }
  exit 1
fi
echo "Layers point one way."
