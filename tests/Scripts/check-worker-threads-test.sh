#!/usr/bin/env bash
# The check of code that runs off the main thread, on small trees: each case writes a few files into
# a tree that holds the helpers the check lists (empty), and says whether the check passes it or
# which file:line and type it must name.
set -euo pipefail
scripts="$(cd "$(dirname "$0")/../.." && pwd)/scripts"
check="$scripts/check-worker-threads.py"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
helpers=$(cd "$scripts" && python3 -c '
import importlib.util
spec = importlib.util.spec_from_file_location("c", "check-worker-threads.py")
m = importlib.util.module_from_spec(spec)
spec.loader.exec_module(m)
print("\n".join(m.HELPERS))
for f, name in m.MAIN_THREAD_ONLY:
    print(f"{f}:{name}")')

# tree NAME: a fresh tree with every listed helper present, empty but for its main-thread functions.
for h in $helpers; do
    mkdir -p "$work/template/$(dirname "${h%%:*}")"
    case $h in
    *:*) printf 'void %s() {\n}\n' "${h#*:}" >>"$work/template/${h%%:*}" ;;
    *) : >"$work/template/$h" ;;
    esac
done
tree() { rm -rf "${work:?}/$1"; cp -r "$work/template" "$work/$1"; }
# put TREE FILE: the file's text from standard input.
put() { mkdir -p "$(dirname "$work/$1/$2")"; cat >"$work/$1/$2"; }

# expect NAME TREE WANT: WANT is "pass" or the lines, file:line and type, the check must name.
expect() {
    local out rc=0
    out=$(python3 "$check" "$work/$2" 2>&1) || rc=$?
    if [ "$3" = pass ]; then
        [ $rc = 0 ] || { echo "FAIL $1: expected a pass, got:"; echo "$out"; failures=$((failures + 1)); return; }
    else
        [ $rc = 1 ] && [ "$(grep -oE '^[^ ]+:[0-9]+: \w+' <<<"$out")" = "$3" ] ||
            { echo "FAIL $1: expected '$3', got (exit $rc):"; echo "$out"; failures=$((failures + 1)); return; }
    fi
    echo "ok   $1"
}

# Work handed to the pool that asks Qt's icon loader.
tree pool
put pool src/UI/Reads.cpp <<'EOF'
#include "Platform/RunLoop.h"
void read(Platform::RunLoop* loop) {
    loop->global([] {
        const QIcon icon = QIcon::fromTheme("folder");
    });
}
EOF
expect "work handed to the pool" pool "src/UI/Reads.cpp:4: QIcon
src/UI/Reads.cpp:4: QIcon"

# A serial queue's work, and the file's main-thread part too: such a file keeps the GUI out.
tree queue
put queue src/Engine/Scan.cpp <<'EOF'
void scan(Platform::SerialQueue& queue) { queue.async([] {}); }
void paint(QWidget* w) { w->update(); }
EOF
expect "a file that hands work to a serial queue" queue "src/Engine/Scan.cpp:2: QWidget"

# An implementation of a facility called from background work, two classes down.
tree facility
put facility src/Platform/Disk/DiskFiles.h <<'EOF'
class DiskFiles : public FileSystem {
};
class LabelledFiles final : public Platform::DiskFiles {
};
EOF
put facility src/Platform/Disk/LabelledFiles.cpp <<'EOF'
std::string LabelledFiles::displayName(const std::string& path) const {
    return QFontMetrics(QFont()).elidedText(path).toStdString();
}
EOF
expect "a facility's implementation" facility "src/Platform/Disk/LabelledFiles.cpp:2: QFontMetrics
src/Platform/Disk/LabelledFiles.cpp:2: QFont"

# A file that only calls a facility's static member is not its implementation.
tree caller
put caller src/Platform/Disk/DiskFiles.h <<'EOF'
class DiskFiles final : public FileSystem {
};
EOF
put caller src/UI/Menu.cpp <<'EOF'
void show() {
    const auto name = DiskFiles::nameOf("/tmp");
    QPixmap pixmap(16, 16);
}
EOF
expect "a caller of a facility's static member" caller pass

# A listed helper, with an include of a GUI header; comments and strings do not count.
tree helper
put helper src/Engine/Icons/SmallIconCache.cpp <<'EOF'
#include <QPixmap>
// Never a QPixmap here.
const char* why = "QIcon is the main thread's";
EOF
expect "a listed helper" helper "src/Engine/Icons/SmallIconCache.cpp:1: QPixmap"

# The main-thread function of a helper may use the GUI, and its file may include what it needs;
# the rest of the file may not, and a listed function that is gone is reported.
tree main
put main src/Platform/X11/X11IconTheme.cpp <<'EOF'
#include <QIcon>

void install() {
    QIcon::setThemeName("Adwaita");
}

std::string findIcon(const std::string& name) {
    return name;
}
EOF
expect "a main-thread function of a helper" main pass
put main src/Platform/X11/X11IconTheme.cpp <<'EOF'
#include <QIcon>

void install() {
    QIcon::setThemeName("Adwaita");
}

std::string findIcon(const std::string& name) {
    return QIcon::themeName().toStdString() + name;
}
EOF
expect "a helper beside its main-thread function" main "src/Platform/X11/X11IconTheme.cpp:8: QIcon"
put main src/Platform/X11/X11IconTheme.cpp <<'EOF'
#include <QIcon>
EOF
out=$(python3 "$check" "$work/main" || true)
if grep -q "is not there any more" <<<"$out"; then echo "ok   a listed main-thread function that is gone"; else
    echo "FAIL a listed main-thread function that is gone:"; echo "$out"; failures=$((failures + 1)); fi

# The checkout's own sources pass.
if out=$(python3 "$check" 2>&1); then echo "ok   the checkout's sources"; else
    echo "FAIL the checkout's sources:"; echo "$out"; failures=$((failures + 1)); fi

[ $failures = 0 ] || { echo "$failures case(s) failed"; exit 1; }
