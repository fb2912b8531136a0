#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "Platform/Defaults.h"
#include "Platform/RunLoop.h"

namespace Platform {

/// A defaults domain kept in one JSON file. A change is in memory at once and reaches the file
/// off the main thread: changes made in one turn of the main loop are written together, on a
/// serial background queue, atomically (a temporary file, flushed, renamed over the old one), so
/// no slider or reorder waits for the disk. `flush()` (and destroying the domain) writes what is
/// still pending before it returns. A file that is a link is written through it: the link stays.
///
/// The file last read without damage is kept beside it as the last good generation (written
/// before the first save). A damaged file is kept aside with a time stamp, the last good
/// generation is loaded instead and written over it (the domain starts empty only without one),
/// and the log and `recovery()` say where the damage was; a missing file with a generation beside
/// it loads the generation too. A file that is no regular file (a FIFO, a device) or is larger
/// than is read is never parsed nor replaced. The file is written indented, or compact where the
/// indented text would be larger than is read back; no file is written larger than that: such a
/// change stays in memory, as does one that cannot be written, and `savingProblem()` says why. A
/// problem that stays is logged once, and again when it changes or ends.
class FileDefaults : public Defaults {
  public:
    /// The serial queue that writes every domain's file.
    static constexpr const char* writerQueueName = "com.tavrelin.app.defaults";
    /// The largest file read or written.
    static const std::size_t defaultMaxBytes;

    /// Opens the domain stored in `file` (which need not exist yet); `name` is what `name()`
    /// answers. Changes are written through `loop`'s writer queue. Opening removes the temporary
    /// files that a writer of this domain left when it was killed. `maxBytes` bounds the file both
    /// ways: a larger one is neither read nor written.
    FileDefaults(std::string name, std::filesystem::path file, RunLoop& loop,
                 std::size_t maxBytes = defaultMaxBytes);
    /// Opens the domain read-only: it never writes, and leaves a damaged file where it is.
    static std::shared_ptr<FileDefaults> openReadOnly(std::string name, std::filesystem::path file,
                                                      std::size_t maxBytes = defaultMaxBytes);
    /// Writes what is still pending.
    ~FileDefaults() override;

    PlistValue object(const std::string& key) const override;
    std::shared_ptr<const PlistValue> sharedObject(const std::string& key) const override;
    void set(const std::string& key, PlistValue value) override;
    PlistValue::Dictionary dictionaryRepresentation() const override;
    bool isReadOnly() const override { return loop_ == nullptr; }
    const std::string& name() const override { return name_; }
    std::optional<std::string> flush() override;

    std::optional<DefaultsRecovery> recovery() const override;
    std::optional<std::string> savingProblem() const override;

    const std::filesystem::path& file() const { return file_; }
    /// Where the last good generation of `file` is kept.
    static std::filesystem::path generationFile(const std::filesystem::path& file);
    /// How many times the file was written so far.
    std::uint64_t writeCount() const;

  private:
    struct State;
    FileDefaults(std::string name, std::filesystem::path file, RunLoop* loop, std::size_t maxBytes);
    void scheduleWrite();

    const std::string name_;
    const std::filesystem::path file_;
    RunLoop* const loop_;
    SerialQueue* writer_ = nullptr;
    // Shared with the writes in flight, which outlive the domain only to find it gone.
    std::shared_ptr<State> state_;
};

} // namespace Platform
