// The X11 desktop's window list, alone: a stacking and clients handed in, no server.
#include <gtest/gtest.h>

#include "Platform/WindowServer.h"
#include "Platform/X11/X11Listing.h"

// Helpers stay in this file's own namespace: the test program is compiled in batches of files.
namespace ListingTest {

using namespace Platform;
using namespace Platform::X11;

X11Client client(uint32_t id, int64_t desktop, bool viewable = true) {
    X11Client c;
    c.id = id;
    c.pid = 100 + static_cast<int32_t>(id);
    c.desktop = desktop;
    c.viewable = viewable;
    return c;
}

std::vector<uint32_t> ids(const std::vector<X11Listing::ListedWindow>& listed) {
    std::vector<uint32_t> out;
    for (const auto& w : listed) {
        out.push_back(w.id);
        EXPECT_EQ(w.client->id, w.id) << "a listed window carries its own client";
    }
    return out;
}

/// Five windows on desktop 0 of two, bottom first: the desktop's own window, a normal one, a
/// minimized one, one on the other desktop, and a sticky one that says it is on the other desktop.
struct World {
    X11Listing::Clients clients;
    std::vector<uint32_t> stacking{1, 2, 3, 4, 5};
    /// Writes entry revisions into the clients, as their owner does.
    std::function<bool(uint32_t, uint64_t)> give() {
        return [this](uint32_t id, uint64_t revision) {
            const auto it = clients.find(id);
            if (it == clients.end()) return false;
            it->second.revision.value = revision;
            return true;
        };
    }
    World() {
        X11Client desktop = client(1, -1);
        desktop.traits.layer = -2147483623;
        X11Client minimized = client(3, 0, false);
        minimized.traits.minimized = true;
        X11Client sticky = client(5, 1);
        sticky.traits.sticky = true;
        for (X11Client c : {desktop, client(2, 0), minimized, client(4, 1, false), sticky})
            clients.emplace(c.id, c);
    }
};

TEST(X11Listing, ListsTheStackingTopFirstAsTheOptionsAsk) {
    struct Row {
        const char* name;
        uint32_t options;
        std::vector<uint32_t> want;
    };
    const Row rows[] = {
        {"every window", 0u, {5, 4, 3, 2, 1}},
        {"on screen only", WindowListOption::onScreenOnly, {5, 2, 1}},
        {"without the desktop's own", WindowListOption::excludeDesktopElements, {5, 4, 3, 2}},
        {"both", WindowListOption::onScreenOnly | WindowListOption::excludeDesktopElements, {5, 2}},
    };
    World w;
    X11Listing listing;
    for (const auto& r : rows)
        EXPECT_EQ(ids(listing.listed(r.options, w.stacking, w.clients, 0, 1)), r.want) << r.name;
    // Which windows show is the current desktop's question.
    EXPECT_EQ(ids(listing.listed(WindowListOption::onScreenOnly, w.stacking, w.clients, 1, 2)),
              (std::vector<uint32_t>{5, 1}));
    const auto all = listing.listed(0u, w.stacking, w.clients, 0, 3);
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ((std::vector<bool>{all[0].onScreen, all[1].onScreen, all[2].onScreen, all[3].onScreen,
                                 all[4].onScreen}),
              (std::vector<bool>{true, false, false, true, true}));
}

TEST(X11Listing, AnAnswerIsKeptUntilItsSourceChangesOrAnEntryIsRevised) {
    World w;
    X11Listing listing;
    const auto* first = &listing.listed(0u, w.stacking, w.clients, 0, 7);
    ASSERT_EQ(ids(listing.listed(WindowListOption::onScreenOnly, w.stacking, w.clients, 0, 7)),
              (std::vector<uint32_t>{5, 2, 1}));
    // Nothing told of a change: the same answer, even where a client changed behind it.
    w.clients.at(2).desktop = 1;
    EXPECT_EQ(ids(listing.listed(WindowListOption::onScreenOnly, w.stacking, w.clients, 0, 7)),
              (std::vector<uint32_t>{5, 2, 1}));
    EXPECT_EQ(&listing.listed(0u, w.stacking, w.clients, 0, 7), first);
    // Told: made again.
    EXPECT_EQ(ids(listing.listed(WindowListOption::onScreenOnly, w.stacking, w.clients, 0, 8)),
              (std::vector<uint32_t>{5, 1}));
    EXPECT_EQ(listing.listed(0u, w.stacking, w.clients, 0, 8)[3].revision, 0u);
    // A revised entry is listed with its revision.
    listing.revise({2, 9}, false, w.give());
    const uint64_t revised = w.clients.at(2).revision.value;
    EXPECT_GT(revised, 0u);
    EXPECT_EQ(listing.listed(0u, w.stacking, w.clients, 0, 8)[3].revision, revised);
    EXPECT_EQ(listing.entryRevision(revised), revised);
    EXPECT_LT(listing.entryRevision(0), revised);
    // A window the clients do not hold takes no revision: the next one known gets the next.
    listing.revise({3}, false, w.give());
    EXPECT_EQ(w.clients.at(3).revision.value, revised + 1);
    // A change every entry shows outdates every entry at once.
    listing.revise({}, true, w.give());
    EXPECT_GT(listing.entryRevision(0), revised);
    EXPECT_EQ(listing.entryRevision(revised), listing.entryRevision(0));
    const uint64_t shared = listing.entryRevision(0);
    listing.revisedShared();
    EXPECT_GT(listing.entryRevision(0), shared);
}

TEST(X11Listing, ARestackKeepsOnlyTheClientsOfTheEndsThatStayed) {
    World w;
    X11Listing listing;
    ASSERT_EQ(ids(listing.listed(0u, w.stacking, w.clients, 0, 1)), (std::vector<uint32_t>{5, 4, 3, 2, 1}));
    // The middle turns around; the ends stay.
    const std::vector<uint32_t> was = w.stacking;
    w.stacking = {1, 4, 3, 2, 5};
    listing.restack(was, w.stacking);
    EXPECT_EQ(ids(listing.listed(0u, w.stacking, w.clients, 0, 2)), (std::vector<uint32_t>{5, 2, 3, 4, 1}));
    // A window gone and another come, of the same count: looked up anew.
    const std::vector<uint32_t> before = w.stacking;
    w.clients.erase(3);
    w.clients.emplace(6, client(6, 0));
    w.stacking = {1, 4, 6, 2, 5};
    listing.restack(before, w.stacking);
    EXPECT_EQ(ids(listing.listed(0u, w.stacking, w.clients, 0, 3)), (std::vector<uint32_t>{5, 2, 6, 4, 1}));
}

} // namespace ListingTest
