// The defaults file as a domain finds it and leaves it, around the size limit: files a few bytes
// under, at and over it, damaged or whole, with or without a last good generation, then changes
// that carry the domain across the limit and back. No file is ever written larger than is read
// back, one larger than that is never touched, and what is written reads back as what is in force.
// The limit is small here, so that the files near it are quick to make.
#include <QLoggingCategory>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>

#include "FuzzSupport.h"
#include "Platform/Clock.h"
#include "Platform/Doubles/ManualRunLoop.h"
#include "Platform/Posix/FileDefaults.h"
#include "Platform/Support/InputLimits.h"
#include "Platform/Support/PlistJson.h"

using Platform::PlistValue;
namespace PlistJson = Platform::PlistJson;
namespace fs = std::filesystem;

namespace {

const std::vector<std::string> defaultsFileWords{"iconSize", "pinnedAppsByBar", "barFolders", "pad",
                                                 "",         PlistJson::tagKey};

/// An absent value is no entry of a dictionary (storing one removes the key): those the generator
/// made are dropped, so that what is set is what can be stored.
PlistValue defaultsFileStorable(const PlistValue& v) {
    if (const auto* array = v.asArray()) {
        PlistValue::Array out;
        for (const auto& e : *array)
            out.push_back(defaultsFileStorable(e));
        return PlistValue(std::move(out));
    }
    if (const auto* dict = v.asDictionary()) {
        PlistValue::Dictionary out;
        for (const auto& [k, e] : *dict)
            if (!e.isAbsent()) out.emplace(k, defaultsFileStorable(e));
        return PlistValue(std::move(out));
    }
    return v;
}

PlistValue defaultsFileValue(FuzzSupport::Bytes& in) {
    return defaultsFileStorable(FuzzSupport::plist(in, defaultsFileWords, 2));
}

/// A folder of this process in memory, emptied for each input: the domain's writes are flushed.
const fs::path& defaultsFileFolder() {
    static const fs::path folder = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("tavrelin.defaults.warning=false"));
        const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        return base / ("tavrelin-fuzz-defaults-" + std::to_string(::getpid()));
    }();
    return folder;
}

/// `values` with a string under "pad" that brings its file to `bytes`, where it can.
PlistValue::Dictionary defaultsFilePadded(PlistValue::Dictionary values, std::size_t bytes) {
    values["pad"] = "";
    const std::size_t padded = PlistJson::encodeDomain(values).size();
    if (bytes > padded) values["pad"] = std::string(bytes - padded, 'p');
    return values;
}

/// A file text near `limit`: a domain brought to the limit give or take a few bytes, at times damaged.
std::string defaultsFileNearLimit(FuzzSupport::Bytes& in, std::size_t limit) {
    PlistValue::Dictionary values;
    for (int n = in.byte() % 4; n > 0; --n)
        values[in.wordOrText(defaultsFileWords)] = defaultsFileValue(in);
    const std::size_t target = limit + 8 - std::min<std::size_t>(limit, in.byte() % 17);
    std::string text = PlistJson::encodeDomain(defaultsFilePadded(values, target));
    switch (in.byte() % 4) {
    case 0:
        if (!text.empty()) text[in.below(text.size())] ^= static_cast<char>(1 + in.byte() % 255);
        break;
    case 1:
        text.resize(in.below(text.size() + 1));
        break;
    default:
        break;
    }
    return text;
}

void defaultsFileWrite(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

std::optional<std::string> defaultsFileText(const fs::path& file) {
    const auto read = Platform::InputLimits::readFile(file.string(), std::size_t(1) << 30);
    if (read.status != Platform::InputLimits::FileContents::Status::read) return std::nullopt;
    return read.text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path& folder = defaultsFileFolder();
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder);
    const fs::path file = folder / "com.tavrelin.app.json";
    FuzzSupport::Bytes in(data, size);
    const std::size_t limit = 64 + in.below(1024);

    std::optional<std::string> initial;
    if (in.byte() % 4 != 0) {
        initial = defaultsFileNearLimit(in, limit);
        defaultsFileWrite(file, *initial);
    }
    const fs::path generation = Platform::FileDefaults::generationFile(file);
    std::optional<std::string> initialGeneration;
    if (in.flag()) {
        initialGeneration = defaultsFileNearLimit(in, limit);
        defaultsFileWrite(generation, *initialGeneration);
    }
    // Larger than is read: left as it is, whatever is set.
    const bool untouchable = initial && initial->size() > limit;

    Platform::VirtualClock clock;
    Platform::ManualRunLoop loop(clock);
    {
        Platform::FileDefaults domain("", file, loop, limit);
        if (untouchable) FUZZ_CHECK(!domain.recovery().has_value());
        for (int step = 0; step < 6 && !in.empty(); ++step) {
            const std::uint64_t writesBefore = domain.writeCount();
            if (in.flag()) {
                // Changes that carry the domain just across the limit or just under it.
                const auto now = domain.dictionaryRepresentation();
                const std::size_t target = limit + 8 - std::min<std::size_t>(limit, in.byte() % 17);
                domain.set("pad", defaultsFilePadded(now, target).at("pad"));
            } else {
                domain.set(in.wordOrText(defaultsFileWords), defaultsFileValue(in));
            }
            loop.runPending();
            const auto onDisk = defaultsFileText(file);
            if (untouchable) FUZZ_CHECK(onDisk == initial);
            if (domain.writeCount() != writesBefore) {
                // A write happened: within the limit, and it is what is in force.
                FUZZ_CHECK(onDisk.has_value() && onDisk->size() <= limit);
                const auto back = PlistJson::decodeDomain(*onDisk);
                FUZZ_CHECK(back.has_value());
                FUZZ_CHECK(
                    FuzzSupport::samePlist(PlistValue(*back), PlistValue(domain.dictionaryRepresentation())));
            }
            // The smallest text of the values, compact, past the limit: nothing is written.
            if (PlistJson::encodeDomain(domain.dictionaryRepresentation(), PlistJson::Layout::compact)
                    .size() > limit)
                FUZZ_CHECK(domain.writeCount() == writesBefore);
        }
    }
    // Every file the folder holds now was either written within the limit or left as it was found.
    for (const auto& entry : fs::directory_iterator(folder)) {
        const auto text = defaultsFileText(entry.path());
        if (!text || text->size() <= limit) continue;
        FUZZ_CHECK(entry.path() == file ? text == initial
                                        : entry.path() == generation && text == initialGeneration);
    }
    if (untouchable) FUZZ_CHECK(defaultsFileText(file) == initial);
    // A file within the limit reads back on the next start.
    if (const auto text = defaultsFileText(file);
        text && text->size() <= limit && PlistJson::decodeDomain(*text)) {
        const auto again = Platform::FileDefaults::openReadOnly("", file, limit);
        FUZZ_CHECK(FuzzSupport::samePlist(PlistValue(again->dictionaryRepresentation()),
                                          PlistValue(*PlistJson::decodeDomain(*text))));
    }
    return 0;
}
