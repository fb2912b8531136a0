// Runs the fuzz targets without libFuzzer, for the ordinary build and CTest: it replays a target's
// seed corpus, then feeds it mutations of those seeds (bit flips, byte changes, inserts, cuts and
// splices) from a fixed seed, for a number of runs or seconds, whichever ends first. An input that
// breaks an invariant or memory is written beside the run, to be replayed by naming the file.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "FuzzTargets.h"

namespace {

using Input = std::vector<std::uint8_t>;

const FuzzTarget* driverTarget = nullptr;
// The input being run, for the signal handler to save.
const std::uint8_t* driverCurrent = nullptr;
std::size_t driverCurrentSize = 0;
// A fixed buffer, so the handler needs no allocation to find the file name; while it is still
// empty the handler saves nothing.
char driverCrashFile[512] = {};

// Saves the bytes driverRun last published, then lets the signal end the process. It keeps to
// plain system calls and strlen, because the signal may have struck inside malloc or stdio, and
// entering those again could hang.
void driverSaveCrash(int signal) {
    if (driverCurrent && driverCrashFile[0]) {
        const int fd = ::open(driverCrashFile, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            std::size_t done = 0;
            // A write may take fewer bytes than asked, so the loop goes on from where it stopped;
            // an error ends it and leaves what was saved so far.
            while (done < driverCurrentSize) {
                const ssize_t n = ::write(fd, driverCurrent + done, driverCurrentSize - done);
                if (n <= 0) break;
                done += static_cast<std::size_t>(n);
            }
            ::close(fd);
            const char note[] = "fuzz driver: the failing input was saved as ";
            [[maybe_unused]] ssize_t w = ::write(2, note, sizeof note - 1);
            w = ::write(2, driverCrashFile, std::strlen(driverCrashFile));
            w = ::write(2, "\n", 1);
        }
    }
    // With the default action back in place, the raised signal ends the process with its own
    // status, so the caller sees an abort or a segmentation fault. Without the reset this handler
    // would run again.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Publishes the input before the target sees it, so that a failure inside run finds its bytes.
// Only the pointer is kept, so the input must live unchanged until run returns.
void driverRun(const Input& input) {
    driverCurrent = input.data();
    driverCurrentSize = input.size();
    driverTarget->run(input.data(), input.size());
}

Input driverReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Input(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Applies one to four random edits to a copy of base and cuts the result to maxSize. The choices
// come from rng, so the same generator state, base and corpus give the same input. The corpus must
// hold at least one entry, since the splice indexes it without asking.
Input driverMutate(const Input& base, const std::vector<Input>& corpus, std::mt19937_64& rng,
                   std::size_t maxSize) {
    static const std::uint8_t interesting[] = {0,   1,    0x7f, 0x80, 0xff, '"', '\\', '%', '\n',
                                               '<', '>',  '&',  ';',  '=',  '[', ']',  '{', '}',
                                               ':', '\'', ' ',  '-',  '0',  '9', '/',  '.', '$'};
    Input out = base;
    auto pick = [&](std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(rng() % n); };
    const int steps = 1 + static_cast<int>(rng() % 4);
    for (int s = 0; s < steps; ++s) {
        switch (rng() % 9) {
        case 0:
            if (!out.empty()) out[pick(out.size())] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
            break;
        case 1:
            if (!out.empty()) out[pick(out.size())] = static_cast<std::uint8_t>(rng());
            break;
        case 2:
            if (!out.empty()) out[pick(out.size())] = interesting[pick(sizeof interesting)];
            break;
        case 3: {
            // The position may be one past the end, so an empty input can grow too. Each new byte
            // goes in at the same place, before those inserted earlier.
            const std::size_t at = pick(out.size() + 1);
            const std::size_t n = 1 + pick(8);
            for (std::size_t i = 0; i < n; ++i)
                out.insert(out.begin() + static_cast<std::ptrdiff_t>(at),
                           rng() % 2 ? interesting[pick(sizeof interesting)]
                                     : static_cast<std::uint8_t>(rng()));
            break;
        }
        case 4:
            if (!out.empty()) {
                const std::size_t at = pick(out.size());
                // The cut stays within the input: with 10 bytes and at = 7, n is 1 to 3; far from
                // the end it is 1 to 16.
                const std::size_t n = 1 + pick(std::min<std::size_t>(out.size() - at, 16));
                out.erase(out.begin() + static_cast<std::ptrdiff_t>(at),
                          out.begin() + static_cast<std::ptrdiff_t>(at + n));
            }
            break;
        case 5:
            if (!out.empty()) {
                const std::size_t at = pick(out.size());
                const std::size_t n = 1 + pick(std::min<std::size_t>(out.size() - at, 32));
                // Copied out first, since a vector may not insert a range of its own elements.
                const Input chunk(out.begin() + static_cast<std::ptrdiff_t>(at),
                                  out.begin() + static_cast<std::ptrdiff_t>(at + n));
                out.insert(out.begin() + static_cast<std::ptrdiff_t>(pick(out.size() + 1)), chunk.begin(),
                           chunk.end());
            }
            break;
        // Two of the nine values lead here, so a splice is twice as likely as each other edit.
        case 6:
        case 7: {
            // A piece of another seed, spliced in: structure from one, damage from the other.
            const Input& other = corpus[pick(corpus.size())];
            if (other.empty()) break;
            const std::size_t from = pick(other.size());
            const std::size_t n = 1 + pick(std::min<std::size_t>(other.size() - from, 64));
            const std::size_t at = pick(out.size() + 1);
            // Half the time the tail from here on is dropped, so the piece replaces it instead of
            // pushing it along.
            if (rng() % 2) out.resize(at);
            out.insert(out.begin() + static_cast<std::ptrdiff_t>(std::min(at, out.size())),
                       other.begin() + static_cast<std::ptrdiff_t>(from),
                       other.begin() + static_cast<std::ptrdiff_t>(from + n));
            break;
        }
        default:
            if (!out.empty()) out.resize(pick(out.size()));
            break;
        }
    }
    if (out.size() > maxSize) out.resize(maxSize);
    return out;
}

int driverUsage() {
    std::fprintf(stderr,
                 "usage: tavrelin_fuzz TARGET [--corpus DIR] [--runs N] [--seconds T] [--seed S] [FILE...]\n"
                 "targets:");
    for (std::size_t i = 0; i < fuzzTargetCount; ++i)
        std::fprintf(stderr, " %s", fuzzTargets[i].name);
    std::fprintf(stderr, "\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return driverUsage();
    for (std::size_t i = 0; i < fuzzTargetCount; ++i)
        if (std::strcmp(fuzzTargets[i].name, argv[1]) == 0) driverTarget = &fuzzTargets[i];
    if (!driverTarget) return driverUsage();

    std::string corpusDir;
    long runs = 10000;
    double seconds = 3;
    std::uint64_t seed = 0x7a5e11;
    std::vector<std::string> files;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        // An option given last, without its value, matches none of these and falls to the usage
        // branch below.
        if (arg == "--corpus" && hasValue)
            corpusDir = argv[++i];
        else if (arg == "--runs" && hasValue)
            runs = std::atol(argv[++i]);
        else if (arg == "--seconds" && hasValue)
            seconds = std::atof(argv[++i]);
        else if (arg == "--seed" && hasValue)
            seed = std::strtoull(argv[++i], nullptr, 0);
        else if (arg.rfind("--", 0) == 0)
            return driverUsage();
        else
            files.push_back(arg);
    }
    // Called after the options are read, because the Qt application made in it may take arguments
    // it knows out of argv; it gets a copy of argc to change.
    int argcForInit = argc;
    fuzzInitialise(&argcForInit, &argv);

    // Named before the handlers are installed, as they read it. SIGABRT is among the signals
    // because a broken FUZZ_CHECK ends in abort.
    std::snprintf(driverCrashFile, sizeof driverCrashFile, "fuzz-crash-%s", driverTarget->name);
    for (int sig : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL})
        std::signal(sig, driverSaveCrash);

    // Named files are replayed alone: that is how a saved failure is looked at.
    if (!files.empty()) {
        for (const auto& f : files)
            driverRun(driverReadFile(f));
        std::printf("%s: replayed %zu file(s)\n", driverTarget->name, files.size());
        return 0;
    }

    std::vector<Input> corpus;
    if (!corpusDir.empty()) {
        std::vector<std::filesystem::path> paths;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(corpusDir, ec))
            if (entry.is_regular_file()) paths.push_back(entry.path());
        // A fixed order keeps a run repeatable whatever order the folder lists.
        std::sort(paths.begin(), paths.end());
        for (const auto& p : paths)
            corpus.push_back(driverReadFile(p));
    }
    // One empty input stands in when there are no seeds: driverMutate needs an entry to index, and
    // the remainder by corpus.size() below would divide by zero.
    if (corpus.empty()) corpus.push_back({});
    // Mutations may grow to twice the largest seed, and to no less than 256 bytes: a largest seed
    // of 100 gives 256, one of 300 gives 600.
    std::size_t maxSize = 256;
    for (const auto& c : corpus)
        maxSize = std::max(maxSize, c.size() * 2);

    // The seeds run unchanged and in full before the clock starts, so neither limit cuts them
    // short.
    for (const auto& c : corpus)
        driverRun(c);

    std::mt19937_64 rng(seed);
    const auto start = std::chrono::steady_clock::now();
    long done = 0;
    for (; done < runs; ++done) {
        // The clock is read only before every 64th run, to keep its cost low, so up to 64 more
        // inputs may run once the time is up.
        if (done % 64 == 0 &&
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > seconds)
            break;
        const Input input = driverMutate(corpus[rng() % corpus.size()], corpus, rng, maxSize);
        driverRun(input);
    }
    std::printf("%s: %zu seed(s), %ld mutated run(s), seed %#llx\n", driverTarget->name, corpus.size(), done,
                static_cast<unsigned long long>(seed));
    return 0;
}
