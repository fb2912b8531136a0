#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Base/Geometry.h"
#include "Platform/X11/StrutRules.h"

namespace Platform::X11 {

class Connection;
class XlibTextDecoder;

/// One managed window as the window manager describes it.
struct X11Client {
    // What every listing asks of every window comes first, within one cache line.
    uint32_t id = 0;
    int32_t pid = 0;
    /// The desktop index; -1 on every desktop.
    int64_t desktop = 0;
    bool viewable = false;
    /// What the desktop makes of the process, types and states: worked out once, when they are read,
    /// since every listing asks it of every window.
    struct Traits {
        /// A window of an app's own: a process with one is an app.
        bool appWindow = false;
        /// An app's window that taskbars list (it does not ask to be left out of them): an app with
        /// one is a normal app, one whose windows are all left out an accessory.
        bool inTaskbar = false;
        bool minimized = false;
        bool sticky = false;
        int64_t layer = 0;
        bool operator==(const Traits&) const = default;
    };
    Traits traits;
    /// When the desktop last gave the window's window-list entry a new revision (0: never). It says
    /// when the entry was revised, not what the window is: clients alike are equal whatever theirs.
    struct EntryRevision {
        uint64_t value = 0;
        bool operator==(const EntryRevision&) const { return true; }
    };
    EntryRevision revision;
    std::optional<std::string> title;
    std::string wmInstance, wmClass, appID;
    /// The client area in root coordinates (y down from the top left of the whole screen).
    Rect clientRect;
    /// The decorations around it: left, right, top, bottom.
    uint32_t extents[4] = {0, 0, 0, 0};
    std::vector<uint32_t> types;
    std::vector<uint32_t> states;
    /// The room it keeps along the screen's edges, as a panel does.
    std::optional<Strut> strut;
    bool operator==(const X11Client&) const = default;
    Rect frame() const {
        return Rect{clientRect.x - extents[0], clientRect.y - extents[2],
                    clientRect.width + extents[0] + extents[1], clientRect.height + extents[2] + extents[3]};
    }
};

/// The managed windows and their properties, as last read: what each is (its process, class, title,
/// types and states, and the traits the desktop makes of them), where it stands and whether it shows,
/// and for each process how many app windows it has. It reads the windows it is told to read; which
/// those are is for the events and the root's listing to say. Its model is guarded by its owner.
class X11Clients {
  public:
    /// Layers of the window list, by window type and state.
    static constexpr int64_t normalLayer = 0;
    static constexpr int64_t floatingLayer = 3;
    static constexpr int64_t dockLayer = 20;
    static constexpr int64_t desktopLayer = -2147483623;

    using Map = std::unordered_map<uint32_t, X11Client>;
    /// The windows a batch touched, each as it was before it (none for a window new then).
    using Touched = std::unordered_map<uint32_t, std::optional<X11Client>>;
    /// The number of windows of each process that has any.
    using Counts = std::unordered_map<int32_t, uint32_t>;
    /// Where a window stands (its client area in root coordinates) and whether it shows.
    struct Place {
        uint32_t id = 0;
        Rect rect;
        bool viewable = false;
    };

    /// Reads over `x`, the titles Xlib alone reads through `display`; the windows of process
    /// `ownPID` (ours) are no app's.
    X11Clients(Connection& x, const std::string& display, int32_t ownPID);
    ~X11Clients();
    X11Clients(const X11Clients&) = delete;
    X11Clients& operator=(const X11Clients&) = delete;

    // Reading (main thread, no model lock).
    /// The windows `ids` as their properties tell now, with their traits; their places unread.
    std::vector<X11Client> read(const std::vector<uint32_t>& ids);
    /// Where the windows `ids` stand now; none for a window that is gone. A window mapped inside a
    /// frame that is not has the frames around it heard from then on (see `addFramed`).
    std::vector<Place> readPlaces(const std::vector<uint32_t>& ids);
    /// The traits of a window from its process, types and states.
    X11Client::Traits traitsOf(const X11Client& c) const;
    /// The process that made each window, by window.
    using Owners = std::unordered_map<uint32_t, int32_t>;
    /// The processes the server itself says made the windows `ids` (the X-Resource extension's
    /// client pids), unlike `_NET_WM_PID`, which a client writes as it likes. A window that is gone,
    /// or was made over the network, or on a server without the extension, has none.
    Owners serverOwners(const std::vector<uint32_t>& ids);

    // The model (guarded by the owner).
    const Map& all() const { return clients_; }
    const X11Client* find(uint32_t id) const;
    bool has(uint32_t id) const { return clients_.count(id) > 0; }
    /// Keeps the windows `read` that are known already or listed in `stacking`, each where it was.
    void keep(std::vector<X11Client>&& read, const std::vector<uint32_t>& stacking);
    /// Puts the windows where `places` say; windows not known are passed over.
    void place(const std::vector<Place>& places);
    /// Takes the window out.
    void erase(uint32_t id);
    /// Adds to `ids` the windows in the frames among them whose map and unmap are heard: whether those
    /// show changed with their frame.
    void addFramed(std::vector<uint32_t>& ids) const;
    /// Gives window `id` the entry revision `revision` (no change of the window itself).
    void revise(uint32_t id, uint64_t revision);
    /// Bumped whenever a window comes, goes or changes.
    uint64_t revision() const { return revision_; }

    /// App windows by process, and those of them that taskbars list.
    const Counts& appWindows() const { return appWindows_; }
    const Counts& taskbarWindows() const { return taskbarWindows_; }
    /// Whether a process gained its first app window or lost its last since the last call.
    bool takeOwnersChanged() { return std::exchange(ownersChanged_, false); }
    /// The windows that keep room and show, with their frames, by id.
    std::vector<StrutWindow> struts() const;

    /// From now until `endBatch`, each window is kept as it was when first touched.
    void beginBatch() { touched_.emplace(); }
    /// The windows touched since `beginBatch`, as they were then.
    Touched endBatch();

  private:
    /// Puts the client in the model, replacing the one of its id, and keeps the counts.
    void put(X11Client&& c);
    /// Counts one window fewer for process `pid`.
    static void uncount(Counts& counts, int32_t pid);
    /// Keeps the window as it is now for the batch, once.
    void touch(uint32_t id);
    /// Where the windows `ids` stand now; `inHiddenFrame` gets those mapped in a frame that is not.
    std::vector<Place> readPlacesOnce(const std::vector<uint32_t>& ids, std::vector<uint32_t>* inHiddenFrame);
    /// Asks for the map and unmap of the frames around each of `ids`, a few levels up.
    void hearFrames(const std::vector<uint32_t>& ids);

    Connection& x_;
    /// Reads the window titles written in COMPOUND_TEXT (main thread).
    std::unique_ptr<XlibTextDecoder> textDecoder_;
    int32_t ownPID_ = 0;
    Map clients_;
    Counts appWindows_, taskbarWindows_;
    bool ownersChanged_ = false;
    /// The windows that keep room.
    std::set<uint32_t> strutClients_;
    std::optional<Touched> touched_;
    /// The frames heard around each window once read mapped in a frame that was not, and the windows
    /// in each such frame (main thread).
    std::unordered_map<uint32_t, std::vector<uint32_t>> framesOf_, inFrame_;
    uint64_t revision_ = 0;
};

} // namespace Platform::X11
