#!/usr/bin/env bash
# Fails when a layer above the platform reaches a backend directly (only the composition root,
# src/App/Root, and the tests may include the simulated, Qt or POSIX implementations), when a floor
# includes one above it, or when a job is done in a second way: one weak-handle idiom, one timer
# idiom, and settings written only through Preferences. It also fails on a function of src/ longer
# than 80 lines, on code that runs off the main thread and names a GUI type of Qt, and on a link of
# the documentation that points at a file or line that is not there.
set -euo pipefail
cd "$(dirname "$0")/.."
src() { grep -rnE "$1" "${@:2}" --include='*.h' --include='*.cpp' 2>/dev/null || true; }
# Drops the lines of files on an allow-list (one path per line in $1).
except() { if [ -z "$1" ]; then cat; else grep -vE "^($(echo "$1" | paste -sd'|'))[:]" || true; fi; }

bad=$(src '#include "Platform/(Sim|Qt|Posix|X11)/' src/Model src/Settings src/Engine src/UI src/Setup src/App |
      grep -v '^src/App/Root/' || true)
# The rules and engine measure nothing on the screen themselves.
gui=$(src '#include <(QGuiApplication|QFont|QFontMetrics|QFontMetricsF|QApplication)>' src/Model src/Settings src/Engine)
# The ground floor stands on nothing of ours; the model stands on the ground floor alone, so the
# model and the platform layer never include each other.
floor=$(src '#include "(Platform|Model|Settings|Engine|UI|Setup|App)/' src/Base)
model=$(src '#include "(Platform|Settings|Engine|UI|Setup|App)/' src/Model)
platform=$(src '#include "(Model|Settings|Engine|UI|Setup|App)/' src/Platform)
# The test doubles (virtual clock, manual run loop) serve the simulated desktop, the composition root
# and the tests, never the app's own layers.
doubles=$(src '#include "Platform/Doubles/' src | grep -vE '^src/(Platform/(Sim|Doubles)|App/Root)/' || true)

# Weak handles: Platform::Lifetime for an object with one owner, QPointer for a QObject.
# weak_from_this only where the object is shared with another thread: the observer hub's app
# watchers and the Dock reader are released on a serial queue.
weak_allowed='src/Base/Lifetime.h
src/Engine/Sensing/AppWatcher.h
src/Engine/Sensing/AppWatcher.cpp
src/Engine/Sensing/DockAXReader.h
src/Engine/Sensing/DockAXReader.cpp'
weak=$(src '(shared|weak)_ptr<(char|bool|[A-Za-z_:]+ ?\*)>|weak_from_this|enable_shared_from_this' src |
       except "$weak_allowed")
# Timers: a member that owns a delayed call is a ScopedCancellable. The run loops themselves keep
# the handles they hand out.
timer_allowed='src/Platform/RunLoop.h
src/Platform/Doubles/ManualRunLoop.h'
timer=$(src '(^\s+(Platform::)?Cancellable\s+\w+\s*(;|\{|=\s*\{))|optional<(Platform::)?Cancellable>' src |
        except "$timer_allowed")
# Settings: written through Preferences' typed setters only.
writes=$(src '(defaults\(\)\s*->\s*(set|remove)\()|((set|remove)\(\s*(Preferences::)?Keys::)' src |
         except 'src/Settings/Preferences.cpp')

status=0
report() { if [ -n "$2" ]; then echo "$1"; echo "$2"; status=1; fi; }
report "A layer of the app includes a test double:" "$doubles"
report "The ground floor (src/Base) includes a floor above it:" "$floor"
report "src/Model includes more than the ground floor:" "$model"
report "src/Platform includes a layer above it:" "$platform"
report "A layer includes a platform backend:" "$bad"
report "Model, Settings or Engine include a GUI facility:" "$gui"
report "A weak handle other than Platform::Lifetime or QPointer:" "$weak"
report "A timer member other than Platform::ScopedCancellable:" "$timer"
report "A setting written past Preferences:" "$writes"
# The folders of src include each other without a cycle (src/UI/Bar's parts among them); no part of
# a bar includes the coordinator that makes and wires the parts (only the app's composition root and
# the settings window's adapter to the bars do), nor another part: the coordinator hands each part
# the answers it asks for through the floor they share, src/UI/Bar/Parts.
# No room of the X11 desktop reaches the header of the class that composes them, which would have every
# file of a room parse the whole desktop.
graph=$(python3 scripts/check-include-graph.py --top UI/Bar/Coordinator \
        --parts UI/Bar/Actions UI/Bar/Content UI/Bar/Hiding UI/Bar/Placement \
        --composer Platform/X11/X11Desktop.h \
        --top-users src/App/ src/UI/Settings/BarControllerBars.cpp -- src) || status=1
echo "$graph"
# Nothing that runs off the main thread names Qt's icons, pixmaps, fonts or widgets.
threads=$(python3 scripts/check-worker-threads.py) || { echo "$threads"; status=1; }
# Each function reads on one screen; the floor plan's anchors follow the code they point at.
lengths=$(python3 scripts/check-function-length.py src) || { echo "$lengths"; status=1; }
links=$(python3 scripts/check-doc-links.py) || { echo "$links"; status=1; }
[ "$status" = 0 ] && echo "Layers point one way; one idiom per job; functions are short; background work" \
  "leaves the GUI alone; the docs' links hold."
exit "$status"
