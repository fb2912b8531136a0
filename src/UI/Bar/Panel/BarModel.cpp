/*
 * Derives the bar's counts, size and slot lookups from the observable fields on each call; nothing
 * is cached, so results follow the latest assignments. slot() turns a bar-wide index into a
 * section and an index within it, and accessory(), runningTarget() and viewID() start from it to
 * reach the item. tailItems() decides which tail items exist, so tail counts and tail indices must
 * come from it.
 */
#include "UI/Bar/Panel/BarModel.h"

#include "Engine/Bar/BarSnapMath.h"

int BarModel::pinnedSlotCount() const {
    return static_cast<int>(pinned().size()) + (showsPinnedDropSpot() ? 1 : 0);
}

bool BarModel::hasStack() const {
    return !recents().empty() && stackIcon() != nullptr;
}

std::vector<TailItem> BarModel::tailItems() const {
    std::vector<TailItem> items;
    if (hasStack()) items.push_back(TailItem::stack());
    const auto& icons = accessoryIcons();
    // Skipped accessories take no slot, so a tail index is not an index into accessories(). With a
    // stack and two accessories of which only the second has an icon, that second one is tail item
    // 1.
    for (const auto& a : accessories())
        if (icons.count(a)) items.push_back(TailItem::of(a));
    return items;
}

Size BarModel::barSize(BarEdge edge) const {
    return BarSnapMath::barSize(edge, iconSize(), openCount(), pinnedSlotCount(), tailCount(),
                                emptyTextWidth());
}

// With two pinned items, the drop spot and three open apps, p and a are both 3: index 1 is pinned
// 1, index 2 the drop spot, index 4 open 1, and index 6 tail 0 if there is a tail item.
std::optional<BarLayout::Slot> BarModel::slot(int index) const {
    if (index < 0) return std::nullopt;
    const int p = pinnedSlotCount();
    const int a = openCount();
    if (index < p) {
        if (index < static_cast<int>(pinned().size())) return BarLayout::Slot::pinned(index);
        return std::nullopt; // the drop spot
    }
    if (index < p + a) return BarLayout::Slot::open(index - p);
    if (index < p + a + tailCount()) return BarLayout::Slot::tail(index - p - a);
    return std::nullopt;
}

std::optional<BarAccessory> BarModel::accessory(int index) const {
    const auto s = slot(index);
    if (!s || s->kind != BarLayout::Slot::Kind::tail) return std::nullopt;
    const auto items = tailItems();
    // In range, because slot() took its bound from the same list.
    const TailItem& item = items[static_cast<size_t>(s->index)];
    if (item.kind != TailItem::Kind::accessory) return std::nullopt;
    return item.accessory;
}

std::optional<BarModel::RunningTarget> BarModel::runningTarget(int index) const {
    const auto s = slot(index);
    if (!s) return std::nullopt;
    if (s->kind == BarLayout::Slot::Kind::pinned) {
        const PinnedBarApp& item = pinned()[static_cast<size_t>(s->index)];
        // A pinned item needs both a process id and its dot to count as running; a hidden one
        // gives no target, as with open apps below.
        if (!item.pid || !item.showsDot || item.isHidden) return std::nullopt;
        return RunningTarget{*item.pid, item.name, item.icon};
    }
    if (s->kind == BarLayout::Slot::Kind::open) {
        const BarApp& app = apps()[static_cast<size_t>(s->index)];
        if (app.isHidden) return std::nullopt;
        return RunningTarget{app.pid, app.name, app.icon};
    }
    return std::nullopt;
}

// Icons are named by what they show, not by their slot, so that the view can match them before and
// after a reorder and slide them.
std::string BarModel::viewID(const BarElement& element, int offset) const {
    switch (element.kind) {
    case BarElement::Kind::gap:
        return "gap" + std::to_string(offset);
    case BarElement::Kind::separator:
        return "separator" + std::to_string(offset);
    case BarElement::Kind::icon:
        break;
    }
    const auto s = slot(element.index);
    if (!s) return "spot";
    switch (s->kind) {
    case BarLayout::Slot::Kind::pinned:
        return "pinned" + pinned()[static_cast<size_t>(s->index)].bundleID;
    case BarLayout::Slot::Kind::open:
        return "app" + std::to_string(apps()[static_cast<size_t>(s->index)].pid);
    case BarLayout::Slot::Kind::tail: {
        const auto items = tailItems();
        const TailItem& item = items[static_cast<size_t>(s->index)];
        if (item.kind == TailItem::Kind::stack) return "stack";
        return "accessory-" + item.accessory.description();
    }
    }
    return "spot";
}

std::vector<Platform::ObserverToken> BarModel::observeAll(const std::function<void()>& onChange) {
    std::vector<Platform::ObserverToken> tokens;
    // Each observer holds its own copy of onChange, so the caller's function object need not
    // outlive this call. A new field of the model must be added to the list below to be announced.
    auto add = [&](auto& field) { tokens.push_back(field.observe([onChange](const auto&) { onChange(); })); };
    add(apps);
    add(pinned);
    add(draggingBundleID);
    add(showsPinnedDropSpot);
    add(pressedSlot);
    add(anchorsToStart);
    add(dropSlot);
    add(iconSize);
    add(emptyTextWidth);
    add(vertical);
    add(recents);
    add(stackIcon);
    add(accessories);
    add(accessoryIcons);
    add(groupTargetID);
    add(badges);
    return tokens;
}
