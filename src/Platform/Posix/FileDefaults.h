#pragma once
#include <filesystem>
#include <mutex>
#include <string>

#include "Platform/Defaults.h"

namespace Platform {

/// A defaults domain kept in one JSON file. Every change rewrites the file atomically, so nothing
/// set is lost when the process ends. A damaged file is moved aside with a time stamp and the
/// domain starts empty; a file that cannot be written is logged and the value stays in memory.
class FileDefaults : public Defaults {
  public:
    /// Opens the domain stored in `file` (which need not exist yet); `name` is what `name()` answers.
    /// A read-only domain never writes, and leaves a damaged file where it is.
    FileDefaults(std::string name, std::filesystem::path file, bool readOnly = false);

    PlistValue object(const std::string& key) const override;
    void set(const std::string& key, PlistValue value) override;
    PlistValue::Dictionary dictionaryRepresentation() const override;
    bool isReadOnly() const override { return readOnly_; }
    const std::string& name() const override { return name_; }

    const std::filesystem::path& file() const { return file_; }

  private:
    void load();
    void persist(const PlistValue::Dictionary& values);

    const std::string name_;
    const std::filesystem::path file_;
    const bool readOnly_;
    // Writers queue on writeMutex_ so files land in the order of the changes; readers only wait
    // for valuesMutex_, never for the disk.
    std::mutex writeMutex_;
    mutable std::mutex valuesMutex_;
    PlistValue::Dictionary values_;
    // Set when a damaged file could not be moved aside: writing would destroy it.
    bool mustNotOverwrite_ = false;
};

} // namespace Platform
