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
if [ -n "$bad$gui" ]; then
  [ -n "$bad" ] && { echo "A layer includes a platform backend:"; echo "$bad"; }
  [ -n "$gui" ] && { echo "Model, Settings or Engine include a GUI facility:"; echo "$gui"; }
  exit 1
fi
echo "Layers point one way."
