/*
 * Reads pixels from the X server and hands them to completions as scaled images, and lists the
 * windows and displays that can be pictured. start() must run first for windows to be read from
 * their own pixmaps; until it finds Composite, captureWindow copies the window's area from the
 * root instead. A window's fresh pixels go through grab into last_ at full size, and the answer is
 * then scaled from last_, so a hidden window and a failed read are served the same way. mutex_
 * guards last_. Display pictures come straight from the root and are not kept.
 */
#include "Platform/X11/X11ScreenCapture.h"

#include <QImage>
#include <xcb/composite.h>

#include "Platform/Support/QtImage.h"
#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11Facilities.h"

namespace Platform::X11 {

namespace {
// Stretches to exactly the size asked for, without keeping the proportions: 800x600 asked for as
// 100x100 comes out squeezed. A side of 0 or less becomes 1, so 0x200 gives 1x200.
ImageRef x11CaptureImage(const QImage& source, int pw, int ph) {
    if (source.isNull()) return nullptr;
    return QtImage::fromQImage(
        source.scaled(std::max(1, pw), std::max(1, ph), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}
} // namespace

void X11ScreenCapture::start() {
    Connection& x = desk_.connection();
    const auto* ext = xcb_get_extension_data(x.raw(), &xcb_composite_id);
    if (!ext || !ext->present) return;
    // Composite wants the version negotiated before its other requests, and naming a window's
    // pixmap came with 0.2. Without an answer composite_ stays false.
    auto version = x.reply<xcb_composite_query_version_reply_t>(xcb_composite_query_version(x.raw(), 0, 2));
    if (!version) return;
    // Windows are redirected one by one when first pictured, never all at once: redirecting every
    // top-level window stalls the window manager's mapping of new ones.
    composite_ = true;
}

// Climbs from the client until the parent is the root: a client 5 inside 4 inside 3, with 3
// directly below the root, gives 3. Each step waits for a reply, and eight steps are the limit;
// past that, or when a window vanishes midway, the client itself is returned.
uint32_t X11ScreenCapture::frameOf(uint32_t window) {
    Connection& x = desk_.connection();
    uint32_t current = window;
    for (int depth = 0; depth < 8; ++depth) {
        auto tree = x.reply<xcb_query_tree_reply_t>(xcb_query_tree(x.raw(), current));
        if (!tree) return window;
        // Only the root has parent 0, so this also ends the climb when it was started at the root.
        if (tree->parent == x.root() || tree->parent == 0) return current;
        current = tree->parent;
    }
    return window;
}

ImageRef X11ScreenCapture::grab(uint32_t drawable, int x0, int y0, int width, int height, int pw, int ph) {
    Connection& x = desk_.connection();
    if (width <= 0 || height <= 0) return nullptr;
    auto img = x.reply<xcb_get_image_reply_t>(xcb_get_image(
        x.raw(), XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, static_cast<int16_t>(x0), static_cast<int16_t>(y0),
        static_cast<uint16_t>(width), static_cast<uint16_t>(height), ~0u));
    if (!img) return nullptr;
    const int length = xcb_get_image_data_length(img.get());
    // Four bytes a pixel are needed below: 100x50 takes 20000 bytes, while a 16-bit visual brings
    // only 10000 and is refused.
    if (length < width * height * 4) return nullptr; // only 24- and 32-bit visuals are read
    // At depth 32 the top byte is premultiplied alpha; at depth 24 it is padding, which RGB32
    // ignores.
    const QImage::Format format =
        img->depth == 32 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    // The view borrows the reply's buffer, which is freed when img goes out of scope; copy() gives
    // the picture pixels of its own.
    const QImage view(xcb_get_image_data(img.get()), width, height, width * 4, format);
    return x11CaptureImage(view.copy(), pw, ph);
}

void X11ScreenCapture::shareableContent(ContentCompletion completion) {
    ShareableContent content;
    const auto list = desk_.windowServer().windowList(WindowListOption::onScreenOnly);
    if (const auto* entries = list.asArray())
        for (const auto& value : *entries) {
            const auto* d = value.asDictionary();
            if (!d) continue;
            CapturableWindow w;
            auto get = [d](const char* key) {
                auto it = d->find(key);
                return it == d->end() ? PlistValue() : it->second;
            };
            w.windowID = static_cast<uint32_t>(get(WindowKey::number).asNumber().value_or(0));
            if (auto r = WindowServer::rectFromBounds(get(WindowKey::bounds))) w.frame = *r;
            const PlistValue title = get(WindowKey::name);
            if (const auto* t = title.asString()) w.title = *t;
            w.layer = static_cast<int>(get(WindowKey::layer).asNumber().value_or(0));
            if (auto pid = get(WindowKey::ownerPID).asNumber()) w.ownerPID = static_cast<int32_t>(*pid);
            if (w.ownerPID)
                if (auto app = desk_.workspace().runningApplication(*w.ownerPID))
                    w.ownerBundleID = app->bundleID;
            content.windows.push_back(w);
        }
    for (uint32_t id : desk_.windowServer().activeDisplays())
        content.displays.push_back({id, desk_.windowServer().displayBounds(id)});
    if (completion) completion(content);
}

void X11ScreenCapture::captureWindow(uint32_t windowID, int pixelWidth, int pixelHeight, WindowCaptureOptions,
                                     ImageCompletion completion) {
    bool shown = false, exists = false;
    Rect frame;
    {
        X11State s = desk_.state();
        auto it = s.clients.find(windowID);
        if (it != s.clients.end()) {
            exists = true;
            frame = it->second.frame();
            const auto list = desk_.windowServer().windowList(WindowListOption::onScreenOnly);
            if (const auto* entries = list.asArray())
                for (const auto& e : *entries)
                    if (const auto* d = e.asDictionary())
                        if (auto n = d->find(WindowKey::number);
                            n != d->end() && n->second.asNumber() == static_cast<double>(windowID))
                            shown = true;
        }
    }
    ImageRef picture;
    if (exists && shown) {
        if (composite_) {
            Connection& x = desk_.connection();
            const uint32_t frameWindow = frameOf(windowID);
            // insert tells whether the frame is new here, so later pictures send no second
            // redirection. A client put in another frame has a new frame id and is redirected
            // again.
            if (redirected_.insert(frameWindow).second) {
                // Automatic redirection: the server keeps drawing the screen; we read the pixmap.
                xcb_composite_redirect_window(x.raw(), frameWindow, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
            }
            // The server gives a window a new pixmap when it is mapped again or resized, so the
            // name is taken anew for each picture and freed after it.
            const xcb_pixmap_t pixmap = xcb_generate_id(x.raw());
            if (x.check(xcb_composite_name_window_pixmap_checked(x.raw(), frameWindow, pixmap))) {
                // The size is asked of the pixmap, not taken from the model, so that the read
                // stays inside what was really named.
                auto geo = x.reply<xcb_get_geometry_reply_t>(xcb_get_geometry(x.raw(), pixmap));
                if (geo) {
                    auto full = grab(pixmap, 0, 0, geo->width, geo->height, geo->width, geo->height);
                    if (full) {
                        std::lock_guard lock(mutex_);
                        // Kept under the client's id, though the pixels are its frame's. When the
                        // read fails, the earlier picture stays.
                        last_[windowID] = full;
                    }
                }
                xcb_free_pixmap(x.raw(), pixmap);
                x.flush();
            }
        } else {
            // Without Composite: what the screen shows where the window is.
            Connection& x = desk_.connection();
            // The server refuses a rectangle reaching beyond the root, so a window partly off the
            // screen gets no new picture here.
            auto full = grab(x.root(), static_cast<int>(frame.x), static_cast<int>(frame.y),
                             static_cast<int>(frame.width), static_cast<int>(frame.height),
                             static_cast<int>(frame.width), static_cast<int>(frame.height));
            if (full) {
                std::lock_guard lock(mutex_);
                last_[windowID] = full;
            }
        }
    }
    {
        std::lock_guard lock(mutex_);
        if (!exists) last_.erase(windowID);
        // Windows gone since are forgotten, so the pictures kept stay bounded.
        const X11State s = desk_.state();
        std::erase_if(last_, [&](const auto& kv) { return !s.clients.count(kv.first); });
        // Reached for hidden windows too: the picture is the one just stored or an older one, and
        // stays null if there is neither.
        if (auto it = last_.find(windowID); it != last_.end()) {
            picture = x11CaptureImage(QtImage::view(*it->second), pixelWidth, pixelHeight);
        }
    }
    // Called after the lock is released, and with a null picture when there is none, so the caller
    // hears back either way.
    if (completion) completion(picture);
}

void X11ScreenCapture::captureDisplay(uint32_t displayID, Rect sourceRect, int pixelWidth, int pixelHeight,
                                      ImageCompletion completion) {
    Rect bounds;
    Rect origin;
    {
        const X11State s = desk_.state();
        if (!s.monitors.empty()) origin = s.monitors.front().bounds;
        for (const auto& m : s.monitors)
            if (m.id == displayID) bounds = m.bounds;
    }
    ImageRef picture;
    if (!bounds.isEmpty()) {
        Connection& x = desk_.connection();
        // sourceRect counts from the display's own corner: x 100 on a monitor starting at 1920 is
        // read at root x 2020. An unknown display leaves bounds empty and the picture null.
        picture = grab(x.root(), static_cast<int>(bounds.x + sourceRect.x),
                       static_cast<int>(bounds.y + sourceRect.y), static_cast<int>(sourceRect.width),
                       static_cast<int>(sourceRect.height), pixelWidth, pixelHeight);
    }
    if (completion) completion(picture);
}

} // namespace Platform::X11
