#pragma once
#include <memory>
#include <string>
#include <vector>

#include "Model/ShortcutEntry.h"
#include "Platform/Defaults.h"
#include "Platform/NotificationCenter.h"

/// The one Shortcuts list of all bars, kept under "shortcutEntries". The list is read afresh on every
/// use; every write announces `didChange` with this store as the sender.
class ShortcutsListStore {
  public:
    static constexpr const char* didChange = "com.tavrelin.app.shortcutEntriesDidChange";
    static constexpr const char* key = "shortcutEntries";

    /// `center` is where `didChange` is posted.
    ShortcutsListStore(std::shared_ptr<Platform::Defaults> defaults, Platform::NotificationCenter& center);

    const std::shared_ptr<Platform::Defaults>& defaults() const { return defaults_; }
    /// The list in force: the stored list (kept as it is), or this desktop's default list when none
    /// is stored.
    std::vector<ShortcutEntry> entries() const;
    /// This desktop's default list: the built-in commands its table of places names.
    static std::vector<ShortcutEntry> defaultEntries();

    void set(const std::vector<ShortcutEntry>& list);
    void add(const ShortcutEntry& entry);
    void remove(const std::string& entryKey);
    void move(const std::string& entryKey, int offset);

  private:
    void setIfChanged(const std::vector<ShortcutEntry>& before, const std::vector<ShortcutEntry>& after);

    std::shared_ptr<Platform::Defaults> defaults_;
    Platform::NotificationCenter& center_;
};
