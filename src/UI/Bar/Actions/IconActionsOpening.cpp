// Opening items and showing them in the file manager, with an alert whenever nothing could.
#include "Platform/Desktop.h"
#include "Platform/MenuPresenter.h"
#include "UI/Bar/Actions/IconActions.h"

namespace {

/// "Report.pdf" of "/home/sam/Report.pdf" or "file:///home/sam/Report.pdf".
std::string openingName(const std::string& url) {
    // Trailing slashes go first, so "/apps/Notes.app/" gives "Notes.app" and not an empty name.
    // The length test leaves a lone "/" as it is, and the return below then answers "/" itself.
    std::string name = url;
    while (name.size() > 1 && name.back() == '/')
        name.pop_back();
    const auto slash = name.find_last_of('/');
    return slash == std::string::npos || slash + 1 == name.size() ? name : name.substr(slash + 1);
}

} // namespace

void IconActions::openItems(const std::vector<std::string>& urls, const std::optional<std::string>& appPath) {
    if (urls.empty()) return;
    const auto weak = life_.weak();
    // The text is made before the call because the callback may run after `urls` is gone. One item
    // is named, three become "3 items".
    const std::string name =
        urls.size() == 1 ? openingName(urls.front()) : std::to_string(urls.size()) + " items";
    services_.desktop->workspace().open(urls, appPath, [weak, name](bool ok, const std::string& error) {
        auto* self = weak.get();
        // The weak handle covers a callback that arrives after this object has ended.
        if (ok || !self || !self->services_.alerts) return;
        // Never silence: the person clicked something and nothing opened.
        Platform::AlertSpec alert;
        alert.style = Platform::AlertStyle::warning;
        alert.message = "\u201C" + name + "\u201D could not be opened.";
        alert.informativeText = error;
        alert.buttons = {"OK"};
        self->services_.alerts->run(alert);
    });
}

void IconActions::revealItem(const std::string& path) {
    const auto& services = services_;
    // The result is known at once here, so no callback or weak handle is needed, unlike in
    // `openItems`.
    if (services.desktop->workspace().revealInFileManager({path}) || !services.alerts) return;
    Platform::AlertSpec alert;
    alert.style = Platform::AlertStyle::warning;
    alert.message = "\u201C" + openingName(path) + "\u201D could not be shown.";
    alert.informativeText = "No file manager answered, and no app is set to open the folder that holds it.";
    alert.buttons = {"OK"};
    services.alerts->run(alert);
}
