#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

/// One open panel of the Settings window: what may be chosen and how the panel is labelled.
struct FilePickRequest {
    std::string title;
    std::string prompt = "Add";
    /// None: the panel starts where it likes.
    std::optional<std::string> startFolder;
    bool chooseFiles = true;
    bool chooseFolders = false;
    bool multiple = true;
    /// Only apps may be chosen: files or bundles whose names end in `appExtension`.
    bool applicationsOnly = false;
    std::string appExtension = ".app";
    /// When set, only paths it accepts may be chosen (folders can still be entered).
    std::function<bool(const std::string& path)> allows;
};

/// Asks the person for files or folders, modally. Main thread only.
class FilePicker {
  public:
    virtual ~FilePicker() = default;
    /// The chosen paths in order; none when the panel was cancelled.
    virtual std::optional<std::vector<std::string>> choose(const FilePickRequest& request) = 0;
};
