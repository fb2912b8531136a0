/*
 * Plays the screen-capture service over the simulated desktop. Access, windows, displays and app
 * behaviour are read from desk_ when a request comes in; the finished result then goes through
 * loop_, so a completion is not run from inside the request itself. Both capture methods count the
 * request, check it and hand a generated picture or nullptr to answer(). Each posted callback
 * holds a weak token from alive_, so destroying this object silently drops the answers still
 * pending.
 */
#include "Platform/Sim/SimScreenCapture.h"

#include <algorithm>
#include <cstring>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "Platform/Sim/SimDesktop.h"
#include "Platform/Support/QtImage.h"

namespace Platform::Sim {

SimScreenCapture::SimScreenCapture(SimDesktop& desk, RunLoop& loop) : desk_(desk), loop_(loop) {}

bool SimScreenCapture::hasAccess() const {
    // Asked every 2 s: one flag under the lock, not a copy of the whole world.
    return desk_.windowServer().screenCaptureAccess();
}

bool SimScreenCapture::requestAccess() {
    return desk_.windowServer().requestScreenCaptureAccess();
}

// The product wraps at 32 bits and its top 24 bits become the RGB part: id 1 gives 0x9E3779B1 and
// so 0xFF9E3779, id 2 gives 0x3C6EF362 and so 0xFF3C6EF3. Alpha is forced to opaque.
uint32_t SimScreenCapture::fillColour(uint32_t windowID) {
    // A multiplicative hash spreads neighbouring ids over clearly different colours.
    const uint32_t h = windowID * 2654435761u;
    return 0xFF000000u | ((h >> 8) & 0x00FFFFFFu);
}

ImageRef SimScreenCapture::picture(uint32_t id, const std::string& title, int pixelWidth, int pixelHeight) {
    // Sizes below 1 are raised to 1, since QImage makes a null image from an empty size.
    const int w = std::max(pixelWidth, 1), h = std::max(pixelHeight, 1);
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor::fromRgba(fillColour(id)));
    // Text needs fonts, which need a GUI application; without one the fill alone stands in.
    if (!title.empty() && qobject_cast<QGuiApplication*>(QCoreApplication::instance()) && h >= 8) {
        QPainter p(&img);
        p.setPen(Qt::white);
        QFont font = p.font();
        // An eighth of the height, but at least 6 pixels: h = 400 gives 50, h = 40 would give 5
        // and is raised to 6.
        font.setPixelSize(std::max(6, h / 8));
        p.setFont(font);
        p.drawText(QRect(0, 0, w, h), Qt::AlignCenter | Qt::TextWordWrap, QString::fromStdString(title));
    }
    return QtImage::fromQImage(img);
}

// The image is already built when it gets here, so a delayed answer shows the title as it was at
// the request. An empty completion is accepted and skipped at delivery.
void SimScreenCapture::answer(double delay, ImageCompletion completion, ImageRef image) {
    auto deliver = [alive = alive_.weak(), completion = std::move(completion), image = std::move(image)] {
        if (!alive.expired() && completion) completion(image);
    };
    if (delay > 0)
        loop_.postAfter(delay, std::move(deliver));
    else
        loop_.post(std::move(deliver));
}

void SimScreenCapture::shareableContent(ContentCompletion completion) {
    // Stays nullopt without access, which lets the caller tell a refusal from a desktop that has
    // no windows.
    std::optional<ShareableContent> content;
    if (hasAccess()) {
        content.emplace();
        const SimWorld world = desk_.world();
        for (uint32_t id : desk_.onScreenWindowIDs()) {
            auto w = desk_.window(id);
            // The ids and the windows are fetched by separate calls, so an id may no longer have a
            // window.
            if (!w) continue;
            CapturableWindow cw;
            cw.windowID = w->id;
            cw.frame = w->frame;
            cw.title = w->title;
            cw.layer = static_cast<int>(w->layer);
            cw.isOnScreen = true;
            // A window whose pid matches no app is still listed, with the owner fields left at
            // their defaults.
            if (auto app = desk_.app(w->pid)) {
                cw.ownerPID = app->pid;
                cw.ownerBundleID = app->bundleID;
            }
            content->windows.push_back(std::move(cw));
        }
        for (const auto& d : world.displays)
            content->displays.push_back({d.id, d.bounds});
    }
    loop_.post([alive = alive_.weak(), completion = std::move(completion), content = std::move(content)] {
        if (!alive.expired() && completion) completion(content);
    });
}

void SimScreenCapture::captureWindow(uint32_t windowID, int pixelWidth, int pixelHeight, WindowCaptureOptions,
                                     ImageCompletion completion) {
    // Counted before any check, so refused and hanging requests show in captureCount() too.
    ++captures_;
    auto w = desk_.window(windowID);
    if (!hasAccess() || !w || pixelWidth < 1 || pixelHeight < 1)
        return answer(0, std::move(completion), nullptr);
    // A window without a known app gets the default behaviour.
    const SimCaptureBehaviour how = desk_.app(w->pid) ? desk_.app(w->pid)->capture : SimCaptureBehaviour{};
    switch (how.mode) {
    case SimCaptureBehaviour::Mode::hanging:
        return; // a hung service never calls back
    case SimCaptureBehaviour::Mode::failing:
        return answer(0, std::move(completion), nullptr);
    case SimCaptureBehaviour::Mode::slow:
        return answer(how.seconds, std::move(completion),
                      picture(windowID, w->title.value_or(""), pixelWidth, pixelHeight));
    case SimCaptureBehaviour::Mode::normal:
        break;
    }
    answer(0, std::move(completion), picture(windowID, w->title.value_or(""), pixelWidth, pixelHeight));
}

void SimScreenCapture::captureDisplay(uint32_t displayID, Rect sourceRect, int pixelWidth, int pixelHeight,
                                      ImageCompletion completion) {
    ++captures_;
    const SimWorld world = desk_.world();
    auto it = std::find_if(world.displays.begin(), world.displays.end(),
                           [&](const SimDisplay& d) { return d.id == displayID; });
    // sourceRect is measured from the display's own corner, not in desktop coordinates: on a 1440
    // wide display, x = 1000 with width 500 ends at 1500 and is refused. It is only checked; the
    // picture covers the asked pixel size whatever part was chosen.
    const bool fits = it != world.displays.end() && sourceRect.width > 0 && sourceRect.height > 0 &&
                      sourceRect.minX() >= 0 && sourceRect.minY() >= 0 &&
                      sourceRect.maxX() <= it->bounds.width && sourceRect.maxY() <= it->bounds.height;
    if (!hasAccess() || !fits || pixelWidth < 1 || pixelHeight < 1)
        return answer(0, std::move(completion), nullptr);
    answer(0, std::move(completion), picture(displayID, it->name, pixelWidth, pixelHeight));
}

} // namespace Platform::Sim
