#pragma once
#include <string>

/// Which item list a bar item opens: a pinned group (by its group identifier), a folder item (by its
/// path) or the shortcuts item.
struct BarListKind {
    enum class Kind { group, folder, shortcuts };

    Kind kind = Kind::shortcuts;
    std::string text; // group: the group identifier; folder: the path; shortcuts: empty

    static BarListKind group(std::string id) { return {Kind::group, std::move(id)}; }
    static BarListKind folder(std::string path) { return {Kind::folder, std::move(path)}; }
    static BarListKind shortcuts() { return {Kind::shortcuts, {}}; }

    bool operator==(const BarListKind& o) const {
        return kind == o.kind && (kind == Kind::shortcuts || text == o.text);
    }
};
