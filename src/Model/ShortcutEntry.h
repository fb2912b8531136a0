#pragma once
#include <optional>
#include <string>
#include <variant>

/// One command of a bar's Shortcuts list: a built-in command, a shortcut of the Shortcuts app, or an app.
struct ShortcutEntry {
    struct Builtin {
        std::string id;
        bool operator==(const Builtin&) const = default;
    };
    struct AppleShortcut {
        std::string name;
        /// The UUID text the shortcuts tool lists, when known.
        std::optional<std::string> identifier;
        bool operator==(const AppleShortcut&) const = default;
    };
    struct App {
        std::string path;
        bool operator==(const App&) const = default;
    };

    std::variant<Builtin, AppleShortcut, App> value;

    static ShortcutEntry builtin(std::string id) { return {Builtin{std::move(id)}}; }
    static ShortcutEntry appleShortcut(std::string name,
                                       std::optional<std::string> identifier = std::nullopt) {
        return {AppleShortcut{std::move(name), std::move(identifier)}};
    }
    static ShortcutEntry app(std::string path) { return {App{std::move(path)}}; }

    /// The entry's identity in a list: "builtin:" + id, "shortcut:" + identifier (or name), "app:" + path.
    std::string key() const {
        if (auto b = std::get_if<Builtin>(&value)) return "builtin:" + b->id;
        if (auto s = std::get_if<AppleShortcut>(&value)) return "shortcut:" + s->identifier.value_or(s->name);
        return "app:" + std::get<App>(value).path;
    }

    bool operator==(const ShortcutEntry&) const = default;
};
