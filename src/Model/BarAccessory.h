#pragma once
#include <functional>
#include <string>
#include <utility>

/// A tail accessory of a bar: a folder item (Downloads among them), the shortcuts item or the Trash.
struct BarAccessory {
    enum class Kind { folder, shortcuts, trash };
    Kind kind = Kind::trash;
    /// The folder's path; empty for the other kinds.
    std::string path;

    static BarAccessory folder(std::string path) { return {Kind::folder, std::move(path)}; }
    static BarAccessory shortcuts() { return {Kind::shortcuts, {}}; }
    static BarAccessory trash() { return {Kind::trash, {}}; }

    /// Names the case and, for a folder, its path: "folder(/Users/a/Downloads)", "shortcuts", "trash".
    std::string description() const {
        switch (kind) {
        case Kind::folder:
            return "folder(" + path + ")";
        case Kind::shortcuts:
            return "shortcuts";
        case Kind::trash:
            return "trash";
        }
        return "trash";
    }

    bool operator==(const BarAccessory& o) const {
        return kind == o.kind && (kind != Kind::folder || path == o.path);
    }
    bool operator<(const BarAccessory& o) const {
        if (kind != o.kind) return kind < o.kind;
        return kind == Kind::folder && path < o.path;
    }
};

template <> struct std::hash<BarAccessory> {
    size_t operator()(const BarAccessory& a) const noexcept {
        const size_t k = static_cast<size_t>(a.kind);
        return a.kind == BarAccessory::Kind::folder ? k ^ (std::hash<std::string>{}(a.path) << 2) : k;
    }
};
