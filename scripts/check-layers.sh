#!/usr/bin/env bash
# Fails when a layer above the platform reaches a backend directly (only the composition root,
# src/App/Root, and the tests may include the simulated, Qt or POSIX implementations), when the
# model reaches into the platform layer, or when a job is done in a second way: one weak-handle
# idiom, one timer idiom, and settings written only through Preferences.
set -euo pipefail
cd "$(dirname "$0")/.."
src() { grep -rnE "$1" "${@:2}" --include='*.h' --include='*.cpp' 2>/dev/null || true; }
# Drops the lines of files on an allow-list (one path per line in $1).
except() { if [ -z "$1" ]; then cat; else grep -vE "^($(echo "$1" | paste -sd'|'))[:]" || true; fi; }

bad=$(src '#include "Platform/(Sim|Qt|Posix|X11)/' src/Model src/Settings src/Engine src/UI src/Setup src/App |
      grep -v '^src/App/Root/' || true)
# The rules and engine measure nothing on the screen themselves.
gui=$(src '#include <(QGuiApplication|QFont|QFontMetrics|QFontMetricsF|QApplication)>' src/Model src/Settings src/Engine)

# The model stands below the platform layer. Allowed until the values both need move to a floor
# of their own: the image record, the Space kinds, the observer list and token, the desktop's words.
model_allowed='src/Model/Observable.h
src/Model/BarKey.h
src/Model/KeyCombo.h
src/Model/BarApp.h
src/Model/RecentApp.h
src/Model/PinnedBarApp.h'
model=$(src '#include "Platform/' src/Model | except "$model_allowed")

# Weak handles: Platform::Lifetime for an object with one owner, QPointer for a QObject.
# weak_from_this only where the object is shared with another thread: the observer hub's app
# watchers and the Dock reader are released on a serial queue.
weak_allowed='src/Platform/Lifetime.h
src/Engine/Sensing/AppWatcher.h
src/Engine/Sensing/AppWatcher.cpp
src/Engine/Sensing/DockAXReader.h
src/Engine/Sensing/DockAXReader.cpp'
weak=$(src '(shared|weak)_ptr<(char|bool|[A-Za-z_:]+ ?\*)>|weak_from_this|enable_shared_from_this' src |
       except "$weak_allowed")

# Timers: a member that owns a delayed call is a ScopedCancellable. The run loops themselves keep
# the handles they hand out.
timer_allowed='src/Platform/RunLoop.h
src/Platform/ManualRunLoop.h'
timer=$(src '(^\s+(Platform::)?Cancellable\s+\w+\s*(;|\{|=\s*\{))|optional<(Platform::)?Cancellable>' src |
        except "$timer_allowed")

# Settings: written through Preferences' typed setters only.
writes=$(src '(defaults\(\)\s*->\s*(set|remove)\()|((set|remove)\(\s*(Preferences::)?Keys::)' src |
         except 'src/Settings/Preferences.cpp')

status=0
report() { if [ -n "$2" ]; then echo "$1"; echo "$2"; status=1; fi; }
report "A layer includes a platform backend:" "$bad"
report "Model, Settings or Engine include a GUI facility:" "$gui"
report "The model includes the platform layer:" "$model"
report "A weak handle other than Platform::Lifetime or QPointer:" "$weak"
report "A timer member other than Platform::ScopedCancellable:" "$timer"
report "A setting written past Preferences:" "$writes"
[ "$status" = 0 ] && echo "Layers point one way; one idiom per job."
exit "$status"
