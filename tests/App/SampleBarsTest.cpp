/*
 * Runs SampleBars against a simulated World with two displays and checks which made-up bars
 * appear, where they stand and what they leave behind. Every test makes the World first and the
 * samples after it, so the samples, built from the world's services and preferences, are destroyed
 * before it. show() comes before controller() is used, and simulated time has to run through
 * settle() or advance() before the bars are read. The provider passed to the constructor decides
 * where the samples keep their settings, apart from the world's own defaults.
 */
#include <gtest/gtest.h>

#include "App/SampleBars.h"
#include "Platform/Support/MemoryDefaultsProvider.h"
#include "Platform/SystemLocations.h"
#include "UI/Bar/Coordinator/BarControllerWorld.h"
#include "UI/Bar/PopUps/SamplePreviewLabelPanel.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace SampleBarsTestFile {

using namespace BarControllerWorld;

namespace {

/// A provider whose named suites cannot be opened.
class NoSuites final : public Platform::DefaultsProvider {
  public:
    explicit NoSuites(std::shared_ptr<Platform::Defaults> standard) : standard_(std::move(standard)) {}
    std::shared_ptr<Platform::Defaults> standard() override { return standard_; }
    // Null is how this provider says that a suite could not be opened. standard() still works, so
    // a fallback to the standard store would go through and show up as entries in it.
    std::shared_ptr<Platform::Defaults> suite(const std::string&) override { return nullptr; }
    std::shared_ptr<const Platform::Defaults> foreign(const std::string&) override { return nullptr; }

  private:
    std::shared_ptr<Platform::Defaults> standard_;
};

} // namespace

TEST(SampleBars, ShowMadeUpBarsOnEveryDisplayWithALabel) {
    World w;
    Platform::MemoryDefaultsProvider provider;
    SampleBars samples(w.services(), w.preferences, provider);
    samples.show({BarEdge::bottom, BarSpot::middle});
    w.settle();
    BarController* c = samples.controller();
    ASSERT_NE(c, nullptr);
    for (uint32_t display : {mainDisplay, sideDisplay}) {
        // Asserted rather than expected, because front() on an empty list below would be undefined
        // behaviour.
        ASSERT_EQ(c->bars().on(display).size(), 1u) << display;
        Bar& bar = *c->bars().on(display).front();
        const BarModel& m = bar.panel->model();
        ASSERT_EQ(m.apps().size(), 3u);
        EXPECT_EQ(m.apps()[0].name, "Finder");
        // No process has the pid -1, so a sample cannot be mistaken for a running app.
        EXPECT_EQ(m.apps()[0].pid, -1);
        ASSERT_EQ(m.pinned().size(), 2u);
        EXPECT_EQ(m.recents().size(), 3u);
        EXPECT_TRUE(m.accessories().empty());
        ASSERT_TRUE(bar.previewLabel);
        EXPECT_TRUE(bar.previewLabel->window().isVisible());
        const Rect label = bar.previewLabel->window().frame();
        // The label's lower edge lies 4 beyond the bar's upper edge, so the two do not overlap.
        EXPECT_EQ(label.minY(), bar.panel->frame().maxY() + 4);
    }
    // Moving them: one display on its own, then all together.
    samples.show({BarEdge::top, BarSpot::middle}, {{sideDisplay, {BarEdge::left, BarSpot::middle}}});
    w.advance(0.5);
    // The controller was fetched before the second show(), so this also relies on show() moving
    // the bars of the existing controller instead of making a new one.
    EXPECT_EQ(c->bars().on(mainDisplay).front()->position, (SnapPosition{BarEdge::top, BarSpot::middle}));
    EXPECT_EQ(c->bars().on(sideDisplay).front()->position, (SnapPosition{BarEdge::left, BarSpot::middle}));
}

TEST(SampleBars, MovingThemAllOverridesADisplaysOwnPositionAndRecreatedBarsKeepTheirs) {
    World w;
    Platform::MemoryDefaultsProvider provider;
    SampleBars samples(w.services(), w.preferences, provider);
    samples.show({BarEdge::bottom, BarSpot::middle}, {{sideDisplay, {BarEdge::left, BarSpot::middle}}});
    w.settle();
    BarController* c = samples.controller();
    ASSERT_NE(c, nullptr);
    // Looks the bar up anew on each call, so it still works after the bars are recreated below.
    // The display must have a bar, or front() is undefined.
    auto positionOn = [c](uint32_t display) { return c->bars().on(display).front()->position; };
    const SnapPosition topEnd{BarEdge::top, BarSpot::end}, rightStart{BarEdge::right, BarSpot::start};
    // Without a display, moveTo() also replaces the side display's own position: left/middle from
    // show() becomes top/end.
    samples.moveTo(topEnd);
    w.advance(0.5);
    EXPECT_EQ(positionOn(mainDisplay), topEnd);
    EXPECT_EQ(positionOn(sideDisplay), topEnd);
    samples.moveTo(sideDisplay, rightStart);
    w.advance(0.5);
    EXPECT_EQ(positionOn(mainDisplay), topEnd);
    EXPECT_EQ(positionOn(sideDisplay), rightStart);
    // Bars made anew stand where their display's bar stood.
    c->setAllBarsHidden(true);
    // With the old bars gone, the positions checked below can come only from what was remembered,
    // not from bars that survived the hiding.
    ASSERT_TRUE(c->bars().byDisplay().empty());
    c->setAllBarsHidden(false);
    w.settle();
    ASSERT_EQ(c->bars().on(sideDisplay).size(), 1u);
    EXPECT_EQ(positionOn(mainDisplay), topEnd);
    EXPECT_EQ(positionOn(sideDisplay), rightStart);
}

TEST(SampleBars, ShowTheDesktopsOwnAppsWhereItNamesThem) {
    World w;
    // A desktop that names eight installed apps for the samples: their names and icons show.
    Platform::SystemLocations table = Platform::SystemLocations::current();
    // The table is shared by the whole process, so a copy is kept to put back once the samples are
    // gone.
    const Platform::SystemLocations before = table;
    table.sampleApps.clear();
    // Eight entries cover all three groups in order: the three apps take 0 to 2 and the two pinned
    // ones 3 and 4, which is why pinned()[1] is app4. Three are left, as many as the first test
    // finds among the recents.
    for (int i = 0; i < 8; ++i)
        table.sampleApps.push_back(
            {"App " + std::to_string(i), "org.example.app" + std::to_string(i),
             "/usr/share/applications/org.example.app" + std::to_string(i) + ".desktop"});
    Platform::SystemLocations::install(table);
    {
        Platform::MemoryDefaultsProvider provider;
        SampleBars samples(w.services(), w.preferences, provider);
        samples.show({BarEdge::bottom, BarSpot::middle});
        w.settle();
        const BarModel& m = samples.controller()->bars().on(mainDisplay).front()->panel->model();
        ASSERT_EQ(m.apps().size(), 3u);
        EXPECT_EQ(m.apps()[0].name, "App 0");
        EXPECT_EQ(m.apps()[2].bundleID, std::optional<std::string>("org.example.app2"));
        ASSERT_EQ(m.pinned().size(), 2u);
        EXPECT_EQ(m.pinned()[1].url, "/usr/share/applications/org.example.app4.desktop");
    }
    Platform::SystemLocations::install(before);
}

TEST(SampleBars, LeaveTheUsersListsAndPositionsUntouched) {
    World w;
    w.pinned.pin(std::string("com.example.mail"), "/Applications/Mail.app", BarKey{mainUUID, "first"});
    w.start();
    // Taken after start(), so that anything the world itself stores while starting is not counted
    // as a change made by the samples.
    const auto before = w.defaults->dictionaryRepresentation();
    Platform::MemoryDefaultsProvider provider;
    {
        SampleBars samples(w.services(), w.preferences, provider);
        samples.show({BarEdge::right, BarSpot::start});
        w.advance(2.0);
        // Moves a bar through the controller's own placement instead of SampleBars::moveTo(), the
        // route by which a new position could reach the user's settings.
        samples.controller()->placement().setPosition({BarEdge::top, BarSpot::end}, sideDisplay);
        w.advance(2.0);
    }
    // Time runs on after the samples are destroyed, so a delayed write would also be seen.
    w.advance(2.0);
    EXPECT_EQ(w.defaults->dictionaryRepresentation(), before);
}

TEST(SampleBars, SuiteThatCannotBeOpenedFallsBackToMemoryNotTheStandardDomain) {
    World w;
    auto standard = std::make_shared<Platform::MemoryDefaults>("standard");
    NoSuites provider(standard);
    SampleBars samples(w.services(), w.preferences, provider);
    ASSERT_NE(samples.defaults(), nullptr);
    // A store exists, but it is not the standard one. The empty dictionary at the end proves the
    // same for writes made by showing and moving bars.
    EXPECT_NE(samples.defaults(), standard);
    samples.show({BarEdge::bottom, BarSpot::middle});
    w.advance(1.0);
    samples.controller()->placement().setPosition({BarEdge::top, BarSpot::end}, sideDisplay);
    EXPECT_TRUE(standard->dictionaryRepresentation().empty());
}

TEST(SampleBars, DroppingThemStopsTheClickRecordObserver) {
    World w;
    Platform::MemoryDefaultsProvider provider;
    // The world may have observers of its own, so the test compares with this starting count
    // instead of zero.
    const auto observers =
        w.desk->workspace().notificationCenter().observerCount(Platform::Workspace::didActivateApplication);
    {
        SampleBars samples(w.services(), w.preferences, provider);
        samples.show({BarEdge::bottom, BarSpot::middle});
        w.settle();
        EXPECT_GT(w.desk->workspace().notificationCenter().observerCount(
                      Platform::Workspace::didActivateApplication),
                  observers);
        samples.hide();
        // hide() lets go of the controller itself, so a pointer taken from controller() earlier
        // must not be used after it.
        EXPECT_EQ(samples.controller(), nullptr);
    }
    EXPECT_EQ(
        w.desk->workspace().notificationCenter().observerCount(Platform::Workspace::didActivateApplication),
        observers);
}

} // namespace SampleBarsTestFile
