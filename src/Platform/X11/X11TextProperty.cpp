#include "Platform/X11/X11TextProperty.h"

#include <vector>

// Xlib's macros (None, Bool, Status...) stay in this file: it is kept out of unity batches.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace Platform::X11 {

XlibTextDecoder::~XlibTextDecoder() {
    if (dpy_) XCloseDisplay(dpy_);
}

std::optional<std::string> XlibTextDecoder::utf8(const Properties::Value& value) {
    if (value.type == 0 || value.format != 8) return std::nullopt;
    if (!dpy_ && !failed_) {
        dpy_ = XOpenDisplay(display_.empty() ? nullptr : display_.c_str());
        failed_ = dpy_ == nullptr;
    }
    if (!dpy_) return std::nullopt;
    // Xlib reads the bytes as given and may not write them; its own copy keeps it from reading past.
    std::vector<unsigned char> bytes(value.bytes.begin(), value.bytes.end());
    bytes.push_back(0);
    XTextProperty property{bytes.data(), value.type, 8, value.bytes.size()};
    char** list = nullptr;
    int count = 0;
    // A positive answer counts characters Xlib put its default character in for: still a text.
    const int result = Xutf8TextPropertyToTextList(dpy_, &property, &list, &count);
    if (result < 0 || !list) return std::nullopt;
    std::string out;
    for (int i = 0; i < count; ++i)
        if (list[i]) out += list[i];
    XFreeStringList(list);
    return out;
}

} // namespace Platform::X11
