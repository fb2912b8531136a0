#pragma once
#include <string>
#include <vector>

/// What a drop of files on a bar means. The files are given as absolute file paths.
struct BarDropAction {
    enum class Kind { pinApps, openFiles, trash, addFolders, unsupported };

    Kind kind = Kind::unsupported;
    std::vector<std::string> urls;
    int index = 0; // pinApps: insertion position among the pinned slots; openFiles: the slot index

    static BarDropAction pinApps(std::vector<std::string> urls, int insertAt) {
        return {Kind::pinApps, std::move(urls), insertAt};
    }
    static BarDropAction openFiles(std::vector<std::string> urls, int slot) {
        return {Kind::openFiles, std::move(urls), slot};
    }
    static BarDropAction trash(std::vector<std::string> urls) { return {Kind::trash, std::move(urls), 0}; }
    static BarDropAction addFolders(std::vector<std::string> urls) {
        return {Kind::addFolders, std::move(urls), 0};
    }
    static BarDropAction unsupported() { return {}; }

    int insertAt() const { return index; }
    int slot() const { return index; }

    bool operator==(const BarDropAction& o) const {
        if (kind != o.kind) return false;
        switch (kind) {
        case Kind::pinApps:
        case Kind::openFiles:
            return urls == o.urls && index == o.index;
        case Kind::trash:
        case Kind::addFolders:
            return urls == o.urls;
        case Kind::unsupported:
            return true;
        }
        return false;
    }
};
