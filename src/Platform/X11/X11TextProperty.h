#pragma once
#include <optional>
#include <string>

#include "Platform/X11/X11Properties.h"

struct _XDisplay;

namespace Platform::X11 {

/// Text properties in the encodings only Xlib reads (COMPOUND_TEXT, the locale's own), turned into
/// UTF-8 by Xlib itself over a connection of its own to `display`, opened at the first such text.
class XlibTextDecoder {
  public:
    explicit XlibTextDecoder(std::string display) : display_(std::move(display)) {}
    ~XlibTextDecoder();
    XlibTextDecoder(const XlibTextDecoder&) = delete;
    XlibTextDecoder& operator=(const XlibTextDecoder&) = delete;

    /// The text as UTF-8 (its items joined, as a title shows them); none when Xlib cannot read it.
    std::optional<std::string> utf8(const Properties::Value& value);

  private:
    std::string display_;
    _XDisplay* dpy_ = nullptr;
    bool failed_ = false;
};

} // namespace Platform::X11
