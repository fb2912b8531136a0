#!/usr/bin/env python3
"""Fails naming file:line and the type wherever code that runs off the main thread names one of Qt's
GUI types. QIcon, QPixmap, QFileIconProvider, Qt's icon loader and pixmap cache, fonts and widgets are
not safe from several threads at once: background work finds files itself and decodes them into a
QImage (QImageReader; SVG through the image plugin), and the main thread makes pixmaps.

Which code runs off the main thread, as this check tells it:
- every file of src/ that hands work to the run loop's pool or to a serial queue (it calls
  `global(` or `async(`): found by the check itself, so that new background work is checked from
  its first line. Its main-thread parts are held to the rule too: a file that starts background
  work keeps the GUI out, in files of its own;
- the implementations of the platform facilities that promise answers from any thread and that
  background work calls (FACILITIES below): every class derived from one of them, however far down,
  in each file that defines one of its members;
- the helpers that background work calls in other files, listed in HELPERS below with who calls
  them. A helper newly called from background work joins that list.

The few functions of those files that run on the main thread only, and may use the GUI, are listed
in MAIN_THREAD_ONLY with why; their bodies, and the includes of their file, are left out. Comments
and string literals are left out too; elsewhere `#include <QIcon>` and its kin count.

usage: check-worker-threads.py [ROOT]   (default: the checkout this script is in)
"""
import importlib.util
import os
import re
import sys

# Qt's GUI types that hold or reach process-wide GUI state (the icon loader, the pixmap cache, the
# font database, the application object, the screens).
GUI_TYPES = [
    "QIcon", "QIconEngine", "QPixmap", "QBitmap", "QPixmapCache", "QFileIconProvider",
    "QAbstractFileIconProvider", "QFont", "QFontMetrics", "QFontMetricsF", "QFontDatabase",
    "QFontInfo", "QRawFont", "QTextLayout", "QStaticText", "QWidget", "QApplication",
    "QGuiApplication", "QScreen", "QCursor", "QClipboard", "QStyle", "QWindow",
]

# Interfaces whose every implementation is called from background work.
FACILITIES = ["AppBundles", "FileSystem", "ToolRunner", "TrashEmptier", "Accessibility",
              "RecentDocuments", "BadgeSource", "Workspace"]

# Helpers background work calls, by the work that calls them.
HELPERS = [
    # The folder lists' reads and the Shortcuts rows: listing, icons and their bitmaps.
    "src/Engine/Rules/DownloadsFolder.cpp",
    "src/Engine/Icons/SmallIconCache.cpp",
    "src/Engine/Icons/IconBitmap.cpp",
    "src/Engine/Icons/IconImage.cpp",
    "src/Engine/Rules/ShortcutsMenu.cpp",
    "src/Platform/Support/QtImage.cpp",
    # Icons and entries of the X11 desktop, read for the rows above.
    "src/Platform/X11/X11IconTheme.cpp",
    "src/Platform/X11/DesktopEntry.cpp",
    "src/Platform/Support/InputLimits.cpp",
    "src/Platform/Support/PlistXml.cpp",
    # The shortcuts tool's runs and their answers.
    "src/Engine/Actions/ShortcutsCLI.cpp",
    "src/Settings/ShortcutRules.cpp",
    # The settings writer.
    "src/Platform/Support/PlistJson.cpp",
    # Accessibility scans and observers on the sensing queues.
    "src/Engine/Sensing/AppWatcher.cpp",
    "src/Engine/Sensing/DockAXReader.cpp",
    "src/Platform/Support/ElementObserver.cpp",
]

# (file, function) pairs that run on the main thread only.
MAIN_THREAD_ONLY = [
    # Hands the user's theme to Qt's own icon loader once, at the start, before any work begins.
    ("src/Platform/X11/X11IconTheme.cpp", "install"),
]

WORKER_CALL = re.compile(r"(?:\.|->)\s*(?:global|async)\s*\(")
CLASS_HEAD = re.compile(r"\bclass\s+((?:\w+::)*\w+)\s+(?:final\s+)?:\s*([^{;]*)\{")


def load_function_finder(root):
    spec = importlib.util.spec_from_file_location(
        "check_function_length", os.path.join(root, "scripts", "check-function-length.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def sources(root):
    for folder, dirs, files in os.walk(os.path.join(root, "src")):
        dirs.sort()
        for name in sorted(files):
            if name.endswith((".cpp", ".h")):
                path = os.path.join(folder, name)
                yield os.path.relpath(path, root), path


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def facility_classes(texts, blank):
    """The classes derived, however far down, from one of FACILITIES, by their last name."""
    bases = {}
    for rel, text in texts.items():
        if not rel.endswith(".h"):
            continue
        for m in CLASS_HEAD.finditer(blank(text)):
            name = m.group(1).split("::")[-1]
            for base in re.findall(r"(?:public|protected|private)?\s*((?:\w+::)*\w+)", m.group(2)):
                bases.setdefault(name, set()).add(base.split("::")[-1])
    found = set(FACILITIES)
    grew = True
    while grew:
        grew = False
        for name, of in bases.items():
            if name not in found and of & found:
                found.add(name)
                grew = True
    return found - set(FACILITIES)


def worker_files(texts, blank):
    """The files whose code runs off the main thread, each with why."""
    files = {}
    for rel, text in texts.items():
        if rel.endswith(".cpp") and WORKER_CALL.search(blank(text)):
            files.setdefault(rel, "hands work to the pool or a serial queue")
    classes = facility_classes(texts, blank)
    for rel, text in texts.items():
        if not rel.endswith(".cpp"):
            continue
        code = blank(text)
        for name in sorted(classes):
            # A definition starts its line (the sources are clang-formatted); a call is indented.
            if re.search(r"(?m)^[^\s#][^;\n]*\b%s::~?\w+\s*\(" % re.escape(name), code):
                files.setdefault(rel, f"implements {name}, which background work calls")
                break
    for rel in HELPERS:
        if rel not in texts:
            raise SystemExit(f"check-worker-threads.py: the helper {rel} is gone; update HELPERS")
        files.setdefault(rel, "a helper background work calls")
    return files


def main_thread_spans(finder, path, text, names):
    """The line spans (first, last) of the named functions' bodies in one file."""
    spans = []
    lines = text.split("\n")
    for first, length, kind in finder.functions(path):
        if kind != "function":
            continue
        head = lines[first - 1]
        if any(re.search(r"\b%s\s*\(" % re.escape(n), head) for n in names):
            spans.append((first, first + length - 1))
    return spans


def main(argv):
    root = os.path.abspath(argv[0]) if argv else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    finder = load_function_finder(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    paths = dict(sources(root))
    texts = {rel: read(path) for rel, path in paths.items()}
    # Directives stay: an include of a GUI header counts.
    blank = finder.blank_code
    gui = re.compile(r"\b(%s)\b" % "|".join(GUI_TYPES))
    problems = []
    for rel, why in sorted(worker_files(texts, blank).items()):
        skipped = [n for f, n in MAIN_THREAD_ONLY if f == rel]
        spans = main_thread_spans(finder, paths[rel], texts[rel], skipped) if skipped else []
        if len(spans) < len(skipped):
            problems.append(f"{rel}: a main-thread function of MAIN_THREAD_ONLY ({', '.join(skipped)}) "
                            "is not there any more")
        for number, line in enumerate(blank(texts[rel]).split("\n"), 1):
            if any(a <= number <= b for a, b in spans):
                continue
            # The header a main-thread function of the file needs.
            if spans and line.lstrip().startswith("#include"):
                continue
            for m in gui.finditer(line):
                problems.append(f"{rel}:{number}: {m.group(1)} ({why})")
    if problems:
        print("Code that runs off the main thread names a GUI type of Qt:")
        print("\n".join(problems))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
