// The simulated desktop's scenario file: any text loads a world or says why not, and a loaded
// world answers its queries and plays its timeline without failing.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "Platform/Clock.h"
#include "Platform/Doubles/ManualRunLoop.h"
#include "Platform/Sim/SimDesktop.h"
#include "Platform/WindowServer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text = FuzzSupport::grown(data, size);
    Platform::VirtualClock clock;
    Platform::ManualRunLoop loop(clock);
    std::string error;
    auto desk = Platform::Sim::SimDesktop::fromScenario(text, loop, clock, &error);
    if (!desk) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    FUZZ_CHECK(!desk->screens().screens().empty());
    for (uint32_t options : {0u, Platform::WindowListOption::onScreenOnly}) {
        const auto list = desk->windowServer().windowList(options);
        FUZZ_CHECK(list.asArray() != nullptr);
        for (const auto& entry : *list.asArray())
            FUZZ_CHECK(entry.asDictionary() != nullptr);
    }
    (void)desk->workspace().runningApplications();
    // The timeline plays on the virtual clock; a minute covers what the seeds schedule.
    loop.advance(60.0);
    FUZZ_CHECK(!desk->screens().screens().empty());
    return 0;
}
