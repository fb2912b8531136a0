/*
 * Turns a snapshot of an app's state into the entries of its icon menu. A running app's menu is
 * gathered as sections, some possibly empty, which are then joined with separators; a stopped app
 * gets a short list that begins with Open. Both paths share the group helpers, which return an
 * empty section when their entry does not apply, and nothing is kept between calls.
 */
#include "Engine/Rules/IconMenuModel.h"

#include "Engine/Rules/Graphemes.h"

const IconMenuItem IconMenuItem::separator{};

namespace IconMenuBuilder {

namespace {

using Kind = IconMenuAction::Kind;
using Section = std::vector<IconMenuItem>;

constexpr size_t maxTitle = 48;
constexpr size_t maxRecentFiles = 10;

IconMenuItem item(Kind k, const char* title) {
    return IconMenuItem::makeAction(IconMenuAction::plain(k), title);
}

// A pinned app offers removal whatever `canPin` says; an app neither pinned nor pinnable gets no
// entry.
Section pinGroup(const IconMenuState& s) {
    if (s.isPinned) return {item(Kind::removeFromTavrelin, "Remove from Tavrelin")};
    if (s.canPin) return {item(Kind::keepInTavrelin, "Keep in Tavrelin")};
    return {};
}

Section finderGroup(const IconMenuState& s, const Platform::DesktopWords& words) {
    if (s.hasLocation)
        return {IconMenuItem::makeAction(IconMenuAction::plain(Kind::showInFinder),
                                         words.text(Platform::Phrase::showInFileManager))};
    return {};
}

Section clockGroup(const IconMenuState& s) {
    if (!s.offersDigitalClock) return {};
    return {IconMenuItem::makeAction(IconMenuAction::plain(Kind::toggleDigitalClock), "Digital Clock",
                                     s.digitalClock)};
}

std::string windowTitle(const IconMenuWindow& w) {
    std::string title = Graphemes::trimmed(w.title);
    // Trimming comes first, so a title of nothing but white space counts as untitled too.
    if (title.empty()) title = "Untitled";
    // A title of 49 characters becomes its first 47 and the ellipsis, 48 in all. The minimized
    // mark is added after the cut, so it always survives but can take the title past 48.
    title = Graphemes::shortened(title, maxTitle, maxTitle - 1, 0);
    if (w.isMinimized) title += " (minimized)";
    return title;
}

void append(Section& to, Section from) {
    for (auto& i : from)
        to.push_back(std::move(i));
}

std::vector<IconMenuItem> runningMenu(const IconMenuState& s, const Platform::DesktopWords& words) {
    std::vector<Section> sections;

    Section windows;
    for (const auto& w : s.windows)
        windows.push_back(IconMenuItem::makeAction(IconMenuAction::window(w.id), windowTitle(w)));
    sections.push_back(std::move(windows));

    if (s.hasNewWindow) sections.push_back({item(Kind::newWindow, "New Window")});

    if (!s.recentFiles.empty()) {
        Section files;
        for (size_t i = 0; i < s.recentFiles.size() && i < maxRecentFiles; ++i) {
            const auto& f = s.recentFiles[i];
            // A long name keeps its last 10 characters, where a file extension stands: 37 + 1 + 10
            // makes 48.
            files.push_back(IconMenuItem::makeAction(IconMenuAction::openRecentFile(f.url),
                                                     Graphemes::shortened(f.name, maxTitle, 37, 10)));
        }
        sections.push_back({IconMenuItem::makeSubmenu(std::move(files), "Recent Files")});
    }

    sections.push_back(clockGroup(s));

    Section pinAndFinder = pinGroup(s);
    append(pinAndFinder, finderGroup(s, words));
    sections.push_back(std::move(pinAndFinder));

    sections.push_back({s.isHidden ? item(Kind::show, "Show") : item(Kind::hide, "Hide"),
                        s.optionHeld ? item(Kind::forceQuit, "Force Quit\u2026") : item(Kind::quit, "Quit")});

    std::vector<IconMenuItem> out;
    for (auto& section : sections) {
        // Skipping empty sections before a separator is placed, and placing one only when
        // something already precedes it, leaves no leading, trailing or doubled separators.
        if (section.empty()) continue;
        if (!out.empty()) out.push_back(IconMenuItem::separator);
        append(out, std::move(section));
    }
    return out;
}

std::vector<IconMenuItem> stoppedMenu(const IconMenuState& s, const Platform::DesktopWords& words) {
    std::vector<IconMenuItem> out{item(Kind::open, "Open")};
    // The Finder entry comes before the pin entry here, the reverse of a running app's menu.
    append(out, finderGroup(s, words));
    append(out, pinGroup(s));
    Section clock = clockGroup(s);
    if (!clock.empty()) {
        out.push_back(IconMenuItem::separator);
        append(out, std::move(clock));
    }
    return out;
}

} // namespace

std::vector<IconMenuItem> items(const IconMenuState& state, const Platform::DesktopWords& words) {
    return state.isRunning ? runningMenu(state, words) : stoppedMenu(state, words);
}

} // namespace IconMenuBuilder
