/*
 * Both public reads go through `connect()`, which keeps one application element and one observer
 * per Dock process, and then work on a cached list element found by `locateList()`. Finding the
 * list also subscribes to its notifications, while `read()` subscribes to the items it returns. A
 * cached list that no longer answers is dropped: `read()` looks for it again at once,
 * `readListFrame()` on its next call.
 */
#include "Engine/Sensing/DockAXReader.h"

#include <QUrl>

#include "Platform/RunLoop.h"

using Platform::AXElement;
using Platform::AXError;
using Platform::AXValue;
namespace AXName = Platform::AXName;

namespace {

// Set on the application element, its children and the items before they are queried, so that a
// Dock that does not respond holds up the owner's queue for a bounded time per request.
constexpr double timeout = Platform::Accessibility::messagingTimeout;

/// A URL value as it is; a text as the URL it parses as, else as the file URL of that path.
std::optional<std::string> dockItemURL(const AXValue& value) {
    if (const auto* url = value.asURL()) return url->text;
    const auto* text = value.asString();
    if (!text) return std::nullopt;
    const QString string = QString::fromStdString(*text);
    const QUrl parsed(string, QUrl::StrictMode);
    if (parsed.isValid() && !parsed.scheme().isEmpty()) return *text;
    return QUrl::fromLocalFile(string).toString(QUrl::FullyEncoded).toStdString();
}

} // namespace

std::shared_ptr<DockAXReader> DockAXReader::create(Platform::RunLoop& loop,
                                                   Platform::Accessibility& accessibility) {
    // The constructor is private, which rules out `make_shared`. The shared pointer must exist
    // before the first connection, since the observer and the teardown take references from it.
    return std::shared_ptr<DockAXReader>(new DockAXReader(loop, accessibility));
}

DockAXReader::DockAXReader(Platform::RunLoop& loop, Platform::Accessibility& accessibility)
    : loop_(loop), accessibility_(accessibility) {}

void DockAXReader::connect(int32_t pid) {
    if (pid == pid_ && dock_) return;
    // A different pid means another Dock process, and the elements and registrations held so far
    // belong to the old one. The new pid is stored afterwards because the teardown resets it to 0.
    teardown();
    pid_ = pid;
    dock_ = accessibility_.applicationElement(pid);
    accessibility_.setMessagingTimeout(*dock_, timeout);
    makeObserver();
}

void DockAXReader::makeObserver() {
    // The callback holds the reader weakly: an event that arrives after the reader is gone does nothing.
    std::weak_ptr<DockAXReader> weak = weak_from_this();
    auto created = accessibility_.createObserver(pid_, [weak](const AXElement&, const std::string&) {
        const auto self = weak.lock();
        if (self && self->onEvent) self->onEvent();
    });
    if (created.error != AXError::success || !created.observer) return; // reads work without events
    observer_ = std::move(created.observer);
    // The block holds the observer itself, so it stays valid even if the reader drops it before
    // the main thread gets here.
    loop_.post([observer = observer_] { observer->setScheduled(true); });
}

void DockAXReader::teardown() {
    if (observer_) {
        // Off the main run loop on the main thread; the block keeps this reader and its observer
        // alive until then, so no Dock event can reach a reader that was already released.
        loop_.post([observer = observer_, keepAlive = shared_from_this()] { observer->setScheduled(false); });
    }
    observer_.reset();
    dock_.reset();
    list_.reset();
    pid_ = 0;
    // The registrations went with the observer; a later one has to subscribe to every item again.
    registeredItems_.clear();
}

std::optional<std::vector<AXElement>> DockAXReader::children(const AXElement& element) {
    const auto result = accessibility_.copyAttribute(element, AXName::children);
    // None means the read failed, while an empty list is a real answer. `read()` depends on the
    // difference to tell a stale list element from a Dock without items.
    if (!result.ok()) return std::nullopt;
    if (const auto* list = result.value.asElements()) return *list;
    return std::nullopt;
}

std::optional<AXElement> DockAXReader::locateList(const AXElement& app) {
    const auto kids = children(app).value_or(std::vector<AXElement>{});
    for (const auto& child : kids) {
        accessibility_.setMessagingTimeout(child, timeout);
        const auto role = accessibility_.copyAttribute(child, AXName::role);
        // A child that does not answer is passed over, so it cannot hide a list that comes after
        // it.
        if (!role.ok()) continue;
        const auto* text = role.value.asString();
        if (!text || *text != AXName::listRole) continue;
        if (observer_)
            for (const char* name : listNotifications)
                observer_->addNotification(child, name);
        return child;
    }
    return std::nullopt;
}

std::vector<DockItem> DockAXReader::read(int32_t pid) {
    connect(pid);
    if (!dock_) return {};
    std::optional<std::vector<AXElement>> items;
    if (list_) items = children(*list_);
    if (!items) {
        // The cached list is missing or failed to answer, so it is located afresh, once per read.
        // Clearing the registrations makes the items subscribe again under the new list.
        list_.reset();
        registeredItems_.clear();
        list_ = locateList(*dock_);
        if (!list_) return {};
        items = children(*list_);
        if (!items) return {};
    }
    std::vector<DockItem> result;
    std::vector<AXElement> kept;
    for (const auto& element : *items) {
        accessibility_.setMessagingTimeout(element, timeout);
        if (auto item = readItem(element)) {
            result.push_back(std::move(*item));
            // Only elements that gave an application item are kept, so separators, folders and the
            // like get no subscriptions.
            kept.push_back(element);
        }
    }
    registerItems(kept);
    return result;
}

std::optional<DockItem> DockAXReader::readItem(const AXElement& element) {
    const auto answer = accessibility_.copyAttributes(
        element, {AXName::subrole, AXName::statusLabel, AXName::title, AXName::url}, /*stopOnError*/ false);
    // Values come back in the order asked: subrole, status label, title, URL. Because the copy
    // does not stop on errors, an item without a label still delivers the rest; the size check
    // guards the fixed indexes below.
    if (answer.error != AXError::success || answer.values.size() != 4) return std::nullopt;
    const auto* subrole = answer.values[0].asString();
    if (!subrole || *subrole != AXName::applicationDockItem) return std::nullopt;
    DockItem item;
    if (const auto* title = answer.values[2].asString()) item.title = *title;
    item.url = dockItemURL(answer.values[3]);
    if (const auto* label = answer.values[1].asString()) item.label = *label;
    return item;
}

void DockAXReader::registerItems(const std::vector<AXElement>& items) {
    if (!observer_) return;
    const std::unordered_set<AXElement> present(items.begin(), items.end());
    // Elements no longer in the Dock are forgotten, which bounds the set and lets one that returns
    // be subscribed again.
    std::erase_if(registeredItems_, [&](const AXElement& e) { return !present.count(e); });
    for (const auto& item : items) {
        if (registeredItems_.count(item)) continue;
        for (const char* name : itemNotifications)
            observer_->addNotification(item, name);
        registeredItems_.insert(item);
    }
}

std::optional<Rect> DockAXReader::frame(const AXElement& element) {
    const auto answer = accessibility_.copyAttributes(element, {AXName::position, AXName::size}, false);
    if (answer.error != AXError::success || answer.values.size() != 2) return std::nullopt;
    const auto position = answer.values[0].asPoint();
    const auto size = answer.values[1].asSize();
    if (!position || !size) return std::nullopt;
    return Rect(*position, *size);
}

std::optional<Rect> DockAXReader::readListFrame(int32_t pid) {
    connect(pid);
    if (!dock_) return std::nullopt;
    if (!list_) list_ = locateList(*dock_);
    if (!list_) return std::nullopt;
    auto result = frame(*list_);
    if (!result) list_.reset(); // located afresh next time
    return result;
}
