// The Trash item's menu and emptying the Trash.
#include "Engine/Rules/TrashState.h"
#include "Engine/Sensing/TrashWatch.h"
#include "Platform/Desktop.h"
#include "Platform/FileSystem.h"
#include "Platform/MenuPresenter.h"
#include "Platform/MenuSpec.h"
#include "Platform/SystemLocations.h"
#include "Platform/TrashEmptier.h"
#include "UI/Bar/Actions/FolderLists.h"
#include "UI/Bar/Actions/IconActions.h"
#include "UI/Bar/Actions/IconMenuTarget.h"
#include "UI/Bar/Panel/DockPanel.h"
#include "UI/Bar/Panel/ShortcutNotice.h"
#include "UI/Bar/Parts/BarTrash.h"

namespace {

// Names the run loop's queue that `emptyTrash` does its removing on.
constexpr const char* trashQueueName = "com.tavrelin.app.emptytrash";
// Seconds between the first look at the Trash after emptying and the second.
constexpr double trashLateRecount = 1.5;

} // namespace

/// Says what could not be removed; the names of at most a few items, so the alert stays readable.
void IconActions::reportTrashFailure(const Platform::TrashEmptyResult& result, const std::string& folder) {
    const auto& services = services_;
    Platform::AlertSpec alert;
    alert.style = Platform::AlertStyle::warning;
    alert.buttons = {"OK"};
    // A single failed item that is the Trash folder itself means the folder could not be read, not
    // that one item inside it resisted. An empty list is treated the same way, as there is no item
    // to name.
    const bool unreadable = result.failedItems.size() == 1 && result.failedItems.front() == folder;
    if (unreadable || result.failedItems.empty()) {
        alert.message = "The Trash could not be emptied.";
        alert.informativeText = "Tavrelin can't read the Trash folder " + folder + ".";
    } else {
        alert.message = result.failedItems.size() == 1
                            ? "The Trash could not be emptied: 1 item could not be removed."
                            : "The Trash could not be emptied: " +
                                  TrashState::formatted(static_cast<int>(result.failedItems.size())) +
                                  " items could not be removed.";
        const auto& fs = *services.fileSystem;
        std::string names;
        // With 7 failed items the text lists 5 names and ends in ", …"; with 5 or fewer all are
        // named and no ellipsis follows.
        const std::size_t shown = std::min<std::size_t>(result.failedItems.size(), 5);
        for (std::size_t i = 0; i < shown; ++i)
            names += (i ? ", " : "") + fs.displayName(result.failedItems[i]);
        if (shown < result.failedItems.size()) names += ", …";
        alert.informativeText = "Not removed: " + names + ".";
    }
    if (!services.alerts) return;
    services.desktop->workspace().activate(ownPID_, Platform::ActivateOption::ignoringOtherApps);
    services.alerts->run(alert);
}

void IconActions::showTrashMenu(DockPanel& panel, int index) {
    // The tip is taken down first, so it does not stay on screen beside the menu. `folders_` may
    // be unset, and then there is no tip to hide.
    if (ShortcutNotice* notice = folders_ ? folders_->notice() : nullptr) notice->hideTip();
    auto target = std::make_shared<IconMenuTarget>();
    const auto weak = life_.weak();
    Platform::MenuSpec menu;
    menu.items.push_back(Platform::MenuItemSpec::item("Open Trash", target->add([weak] {
        if (auto* self = weak.get()) self->openTrash();
    })));
    auto empty = Platform::MenuItemSpec::item("Empty Trash…", target->add([weak] {
        if (auto* self = weak.get()) self->confirmAndEmptyTrash();
    }));
    // A Trash that could not be counted may still hold items: emptying it stays possible.
    const auto count = trash_.trash().count();
    // This uses the count the bar already holds, so opening the menu does not wait for a new one;
    // `confirmAndEmptyTrash` counts again before it asks.
    empty.enabled = !count || *count > 0;
    menu.items.push_back(std::move(empty));
    fireLater(target, panel.popUp(menu, index));
}

void IconActions::openTrash() {
    const auto places = Platform::SystemLocations::current();
    const std::string folder = trash_.trashFolder();
    // Without a Trash URL or a known file manager, the folder is opened like any other item, and
    // `openItems` reports a failure.
    if (places.trashURL.empty() || places.fileManagerApp.empty()) return openItems({folder}, std::nullopt);
    // The file manager's own Trash lets the person put an item back; the bare folder is the way in
    // when it cannot be shown.
    const auto weak = life_.weak();
    services_.desktop->workspace().open({places.trashURL}, places.fileManagerApp,
                                        [weak, folder](bool ok, const std::string&) {
                                            auto* self = weak.get();
                                            if (!ok && self) self->openItems({folder}, std::nullopt);
                                        });
}

void IconActions::confirmAndEmptyTrash() {
    const auto& services = services_;
    const std::string folder = trash_.trashFolder();
    // Counted afresh, because the Trash may have changed since the menu was built. A count of 0
    // ends here without a question; an unknown count goes on and gets the wording without a
    // number.
    const auto count = TrashWatch::countItems(*services.fileSystem, folder);
    if (count && *count < 1) return;
    Platform::AlertSpec alert;
    alert.style = Platform::AlertStyle::warning;
    if (!count)
        alert.message = "Are you sure you want to permanently erase the items in the Trash?";
    else if (*count == 1)
        alert.message = "Are you sure you want to permanently erase the item in the Trash?";
    else
        alert.message = "Are you sure you want to permanently erase the " + TrashState::formatted(*count) +
                        " items in the Trash?";
    alert.informativeText = "You can't undo this action.";
    alert.buttons = {"Empty Trash", "Cancel"};
    // Both numbers are positions in `buttons`: 0 is "Empty Trash", 1 is "Cancel". The test for
    // `firstButton` below relies on the same order.
    alert.destructiveButton = 0;
    alert.returnKeyButton = 1; // Return must not erase anything
    if (!services.alerts) return;
    services.desktop->workspace().activate(ownPID_, Platform::ActivateOption::ignoringOtherApps);
    if (services.alerts->run(alert).code != Platform::AlertResponse::firstButton) return;
    emptyTrash();
}

// Removes on a named queue, then returns to the run loop for everything that touches the bar or
// shows an alert. Callers must have asked the person already.
void IconActions::emptyTrash() {
    const auto weak = life_.weak();
    // The loop and the emptier are taken out as pointers so that the queued work does not reach
    // through this object, which may end before the work does. Both must outlive the queued work.
    auto* loop = services_.loop;
    auto* emptier = &services_.desktop->trashEmptier();
    const std::string folder = trash_.trashFolder();
    loop->queue(trashQueueName).async([weak, loop, emptier, folder] {
        const auto result = emptier->emptyTrash();
        loop->post([weak, loop, result, folder] {
            auto* self = weak.get();
            if (!self) return;
            BarTrash& trash = self->trash_;
            // Looks again even after a failure, since some of the items may have been removed.
            trash.lookAtTrash();
            const auto again = self->life_.weak();
            loop->postAfter(trashLateRecount, [again] {
                auto* s = again.get();
                // Skipped while a count is already under way, as that one will bring the number up
                // to date.
                if (s && !s->trash_.trash().isCounting()) s->trash_.lookAtTrash();
            });
            // Reported last: the alert waits for an answer, and by now the new count and the later
            // one are both set going.
            if (!result.done) self->reportTrashFailure(result, folder);
        });
    });
}
