// Window titles as clients write them, in each of the types X11 allows, read back by the desktop.
// Xlib writes them here as xterm does, so this file is kept out of the unity batches.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Platform/X11/X11Desktop.h"
#include "X11DesktopFixture.h"
#include "X11Session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace X11TitlesTestFile {

using X11Test::Session;
using X11Test::waitUntil;

class X11DesktopTitles : public X11Test::DesktopFixture {
  protected:
    void SetUp() override {
        DesktopFixture::SetUp();
        if (!setUpHeld()) return;
        dpy_ = XOpenDisplay(Session::get().display().c_str());
        ASSERT_NE(dpy_, nullptr);
    }
    void TearDown() override {
        if (dpy_) XCloseDisplay(dpy_);
        DesktopFixture::TearDown();
    }

    /// A shown top-level window named by `name`.
    Window window(const std::function<void(Window)>& name) {
        const Window w = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), 50, 50, 200, 100, 0, 0, 0);
        name(w);
        XMapWindow(dpy_, w);
        XFlush(dpy_);
        return w;
    }
    void setText(Window w, const char* property, const char* type, const std::string& bytes) {
        XChangeProperty(dpy_, w, XInternAtom(dpy_, property, False), XInternAtom(dpy_, type, False), 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(bytes.data()),
                        static_cast<int>(bytes.size()));
    }
    /// WM_NAME in COMPOUND_TEXT, as Xlib makes it of UTF-8 text.
    void setCompoundName(Window w, const std::string& utf8) {
        char* list[] = {const_cast<char*>(utf8.c_str())};
        XTextProperty text{};
        ASSERT_EQ(Xutf8TextListToTextProperty(dpy_, list, 1, XCompoundTextStyle, &text), Success);
        ASSERT_EQ(text.encoding, XInternAtom(dpy_, "COMPOUND_TEXT", False));
        // Not plain bytes: the escapes that switch character sets are there to be decoded.
        ASSERT_NE(std::string(reinterpret_cast<const char*>(text.value), text.nitems), utf8);
        XSetWMName(dpy_, w, &text);
        XFree(text.value);
    }
    std::optional<std::string> titleOf(Window w) {
        const auto s = desk_->state();
        auto it = s.clients.find(static_cast<uint32_t>(w));
        return it == s.clients.end() ? std::nullopt : it->second.title;
    }

    Display* dpy_ = nullptr;
};

TEST_F(X11DesktopTitles, EachTypeOfTitleReadsAsItsText) {
    const std::string latin = "Grüße aus Köln", cyrillic = "Привет, мир", cjk = "東京の天気予報";
    struct Row {
        const char* name;
        std::function<void(Window)> write;
        std::string want;
    };
    const std::vector<Row> rows{
        {"STRING, Latin-1",
         [&](Window w) {
             setText(w, "WM_NAME", "STRING",
                     "Gr\xfc\xdf"
                     "e aus K\xf6ln");
         },
         latin},
        {"COMPOUND_TEXT, Latin-1", [&](Window w) { setCompoundName(w, latin); }, latin},
        {"COMPOUND_TEXT, Cyrillic", [&](Window w) { setCompoundName(w, cyrillic); }, cyrillic},
        {"COMPOUND_TEXT, CJK", [&](Window w) { setCompoundName(w, cjk); }, cjk},
        {"UTF8_STRING in WM_NAME, Cyrillic",
         [&](Window w) { setText(w, "WM_NAME", "UTF8_STRING", cyrillic); }, cyrillic},
        {"_NET_WM_NAME over WM_NAME, CJK",
         [&](Window w) {
             setText(w, "WM_NAME", "STRING", "older");
             setText(w, "_NET_WM_NAME", "UTF8_STRING", cjk);
         },
         cjk},
    };
    std::vector<Window> shown;
    for (const auto& r : rows)
        shown.push_back(window(r.write));
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_TRUE(waitUntil([&] { return titleOf(shown[i]) == rows[i].want; }))
            << rows[i].name << ": " << titleOf(shown[i]).value_or("(none)");

    // A change of title is read by its type too.
    setCompoundName(shown[0], cyrillic);
    XFlush(dpy_);
    EXPECT_TRUE(waitUntil([&] { return titleOf(shown[0]) == cyrillic; }))
        << titleOf(shown[0]).value_or("(none)");
    for (Window w : shown)
        XDestroyWindow(dpy_, w);
    XFlush(dpy_);
}

} // namespace X11TitlesTestFile
