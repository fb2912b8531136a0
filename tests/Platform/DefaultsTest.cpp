#include "Platform/Defaults.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Doubles/ManualRunLoop.h"
#include "Platform/Posix/FileDefaults.h"
#include "Platform/Support/MemoryDefaults.h"
#include "TestSupport.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace DefaultsTestFile {

using namespace Platform;

namespace {

/// Where a domain lives during one case: a folder for its file and the loop that writes it.
struct DomainPlace {
    TestSupport::TempDir dir;
    VirtualClock clock;
    ManualRunLoop loop{clock};
};

/// Every writable domain kind the app uses, each fresh; observation must behave alike in all.
struct DomainKind {
    const char* name;
    std::function<std::shared_ptr<Defaults>(DomainPlace&)> make;
};

const std::vector<DomainKind>& domainKinds() {
    static const std::vector<DomainKind> kinds{
        {"memory", [](DomainPlace&) { return std::make_shared<MemoryDefaults>(); }},
        {"file",
         [](DomainPlace& place) {
             return std::make_shared<FileDefaults>("", place.dir / "d.json", place.loop);
         }},
    };
    return kinds;
}

} // namespace

TEST(Defaults, EveryChangeIsHeardOnceByItsKeyAndTheDomain) {
    for (const auto& kind : domainKinds()) {
        DomainPlace place;
        auto d = kind.make(place);
        std::vector<PlistValue> heard;
        std::vector<std::string> domainHeard;
        auto token = d->observe("iconSize", [&](const PlistValue& v) {
            // The new value is readable when the observer runs.
            EXPECT_EQ(d->object("iconSize"), v) << kind.name;
            heard.push_back(v);
        });
        auto all =
            d->observeAll([&](const std::string& key, const PlistValue&) { domainHeard.push_back(key); });

        d->set("iconSize", 40);
        d->set("iconSize", 40); // the same value again is no change
        d->set("glassEffect", false);
        d->remove("iconSize");
        d->remove("iconSize"); // nothing left to remove
        d->remove("neverSet");
        EXPECT_EQ(heard, (std::vector<PlistValue>{PlistValue(40), PlistValue()})) << kind.name;
        EXPECT_EQ(domainHeard, (std::vector<std::string>{"iconSize", "glassEffect", "iconSize"}))
            << kind.name;

        token.reset();
        d->set("iconSize", 44);
        EXPECT_EQ(heard.size(), 2u) << kind.name << ": a released token hears nothing";
        EXPECT_EQ(domainHeard.size(), 4u) << kind.name;
    }
}

TEST(Defaults, ObserverRemovedDuringDeliveryIsNotCalled) {
    for (const auto& kind : domainKinds()) {
        DomainPlace place;
        auto d = kind.make(place);
        int secondCalls = 0;
        ObserverToken second;
        auto first = d->observe("k", [&](const PlistValue&) { second.reset(); });
        second = d->observe("k", [&](const PlistValue&) { ++secondCalls; });
        d->set("k", 1);
        EXPECT_EQ(secondCalls, 0) << kind.name;
        EXPECT_FALSE(second.isActive()) << kind.name;
    }
}

TEST(Defaults, AnObserverMayWriteTheDomainAgain) {
    for (const auto& kind : domainKinds()) {
        DomainPlace place;
        auto d = kind.make(place);
        // A follower key kept in step with its leader: the nested write is heard too, once.
        int followerChanges = 0;
        auto lead = d->observe("leader", [&](const PlistValue& v) { d->set("follower", v); });
        auto follow = d->observe("follower", [&](const PlistValue&) { ++followerChanges; });
        d->set("leader", "x");
        EXPECT_EQ(d->object("follower"), PlistValue("x")) << kind.name;
        EXPECT_EQ(followerChanges, 1) << kind.name;
    }
}

TEST(Defaults, ReadOnlyDomainAnnouncesNothingAndTokensMayOutliveTheDomain) {
    MemoryDefaults ro("ro", {{"a", 1}}, /*readOnly*/ true);
    int calls = 0;
    auto token = ro.observeAll([&](const std::string&, const PlistValue&) { ++calls; });
    ro.set("a", 2);
    ro.remove("a");
    EXPECT_EQ(calls, 0);

    ObserverToken outliving;
    {
        MemoryDefaults gone;
        outliving = gone.observe("a", [](const PlistValue&) {});
        EXPECT_TRUE(outliving.isActive());
    }
    EXPECT_FALSE(outliving.isActive());
    outliving.reset();
}

} // namespace DefaultsTestFile
