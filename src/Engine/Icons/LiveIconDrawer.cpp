/*
 * Paints icons with QPainter on a square ARGB canvas. Each public image function builds a
 * DrawerCanvas, leaves early with an empty image if that failed, lays the shadowed tile with
 * drawerBase, then opens its own painter through drawerBegin and adds the details in y-up pixel
 * coordinates. Lengths are fractions of the tile width, so one layout serves all sizes. The
 * painter must end before finish() wraps the bitmap. The shadow masks are the only mutable state
 * shared between calls, and a mutex guards them.
 */
#include "Engine/Icons/LiveIconDrawer.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <cmath>
#include <map>
#include <mutex>

#include "Engine/Icons/IconImage.h"

namespace LiveIconDrawer {

namespace {

struct DrawerColours {
    QColor bandTop{251, 93, 83};
    QColor bandBottom{235, 81, 73};
    QColor paperTop{251, 251, 250};
    QColor paperBottom{240, 238, 236};
    QColor monthColor{247, 247, 247};
    QColor dayColor{43, 43, 43};
    QColor clockBackground{31, 31, 33};
    QColor dialColor{245, 245, 248};
    QColor numeralColor{55, 55, 58};
    QColor handColor{0, 0, 0};
};
const DrawerColours& drawerColours() {
    static const DrawerColours colours;
    return colours;
}

QColor drawerRgb(double r, double g, double b, double a = 1.0) {
    return QColor::fromRgbF(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b),
                            static_cast<float>(a));
}

/// One drawing: a cleared square canvas and a painter whose coordinates are pixels with y up.
struct DrawerCanvas {
    double pointSize;
    int side = 0;
    // A null image means there is no canvas. ok() tests this and not `side`, which is already set
    // when the allocation fails.
    QImage image;
    Rect tile;

    DrawerCanvas(double points, double scale) : pointSize(points) {
        const int64_t s = IconImage::pixelSide(points, scale);
        if (s > 16384) return; // beyond any icon; answered with an empty image
        side = static_cast<int>(s);
        image = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
        if (image.isNull()) return;
        image.fill(Qt::transparent);
        tile = tileRect(side);
    }
    bool ok() const { return !image.isNull(); }
    double W() const { return tile.width; }

    // Moves the origin to the bottom left corner, then mirrors y: with side 100, y = 10 lands at
    // 90 from the top. The translation must come first, because the painter applies each step in
    // the coordinates left by the one before.
    static void flipToYUp(QPainter& p, int side) {
        p.translate(0, side);
        p.scale(1, -1);
    }

    Platform::ImageRef finish() const {
        if (!ok()) return empty(pointSize);
        return IconImage::fromQImage(image, {pointSize, pointSize});
    }
    // Carries the point size but no pixels, so callers receive a non-null reference even when
    // nothing could be drawn.
    static Platform::ImageRef empty(double points) {
        auto img = std::make_shared<Platform::Image>();
        img->pointSize = {points, points};
        return img;
    }
};

/// Gaussian blur of an alpha mask (one byte per pixel), separable; sigma in pixels.
void drawerBlurAlpha(QImage& mask, double sigma) {
    // The negated comparison also returns for NaN. At such a small sigma the neighbouring weights
    // are practically zero and the blur would change nothing.
    if (!(sigma > 0.05)) return;
    // Three sigmas hold nearly all the weight of a Gaussian. Sigma 1.2 gives radius ceil(3.6) = 4
    // and a kernel of 9 weights.
    const int radius = static_cast<int>(std::ceil(sigma * 3));
    std::vector<float> kernel(static_cast<size_t>(2 * radius + 1));
    float sum = 0;
    for (int i = -radius; i <= radius; ++i)
        sum += kernel[static_cast<size_t>(i + radius)] =
            static_cast<float>(std::exp(-(i * i) / (2 * sigma * sigma)));
    // With the weights summing to 1, an opaque area farther than the radius from its edges stays
    // at 255.
    for (auto& k : kernel)
        k /= sum;
    const int w = mask.width(), h = mask.height();
    // The horizontal pass is kept as floats, so rounding to bytes happens once, after the vertical
    // pass.
    std::vector<float> rows(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
        // QImage may pad its rows, so each is fetched by scan line, while the float buffer is
        // packed at exactly w values a row.
        const uchar* line = mask.constScanLine(y);
        float* out = rows.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
        for (int x = 0; x < w; ++x) {
            float acc = 0;
            // Positions outside the image are skipped and count as transparent. For x = 2 and
            // radius 4 the loop starts at i = -2.
            for (int i = std::max(-radius, -x); i <= radius && x + i < w; ++i)
                acc += kernel[static_cast<size_t>(i + radius)] * line[x + i];
            out[x] = acc;
        }
    }
    for (int y = 0; y < h; ++y) {
        uchar* line = mask.scanLine(y);
        for (int x = 0; x < w; ++x) {
            float acc = 0;
            for (int i = std::max(-radius, -y); i <= radius && y + i < h; ++i)
                acc += kernel[static_cast<size_t>(i + radius)] *
                       rows[static_cast<size_t>(y + i) * static_cast<size_t>(w) + static_cast<size_t>(x)];
            line[x] = static_cast<uchar>(std::clamp(std::lround(acc), 0L, 255L));
        }
    }
}

/// The tile's drop shadow for a canvas side, as an alpha mask: offset down by 0.012 W, blurred
/// with a radius of 0.03 W taken as a Gaussian of sigma r / 2. The same for every drawing of a
/// size, so it is made once per size (a handful of sizes are in use at a time).
QImage drawerShadowMask(int side) {
    static std::mutex lock;
    static std::map<int, QImage> masks;
    // Held while a missing mask is drawn, so two threads asking for one size at once do not both
    // make it. The QImage handed out shares its pixels with the stored one until either is written
    // to.
    std::lock_guard<std::mutex> guard(lock);
    if (auto it = masks.find(side); it != masks.end()) return it->second;
    const Rect tile = tileRect(side);
    const double W = tile.width;
    QImage mask(side, side, QImage::Format_Alpha8);
    mask.fill(0);
    {
        // The enclosing scope ends this painter before the blur reads and writes the mask's rows
        // directly.
        QPainter sp(&mask);
        sp.setRenderHint(QPainter::Antialiasing, true);
        DrawerCanvas::flipToYUp(sp, side);
        // Comes after the flip, so a negative y moves the shape toward the bottom of the picture.
        sp.translate(0, -0.012 * W);
        sp.fillPath(shapePath(tile), QColor(0, 0, 0, 255));
    }
    drawerBlurAlpha(mask, 0.03 * W / 2);
    // Bounds the memory without tracking use: a seventeenth size empties the map and starts again.
    // Masks already handed out keep their pixels through QImage's reference counting.
    if (masks.size() >= 16) masks.clear();
    masks.emplace(side, mask);
    return mask;
}

/// The shadowed tile every drawing starts from.
void drawerBase(DrawerCanvas& c, const QColor& fill) {
    QPainter p(&c.image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setOpacity(0.28);
    // Drawn before the flip because the mask's rows already run top down; drawn after it, the
    // shadow would fall upward.
    p.drawImage(0, 0, drawerShadowMask(c.side)); // alpha masks draw in black
    p.setOpacity(1.0);
    DrawerCanvas::flipToYUp(p, c.side);
    p.fillPath(shapePath(c.tile), fill);
}

// Opens the caller's painter after drawerBase has let go of its own, since Qt allows one active
// painter per image. Hints and the flip belong to a painter, so they are set again here.
QPainter& drawerBegin(QPainter& p, DrawerCanvas& c) {
    p.begin(&c.image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    DrawerCanvas::flipToYUp(p, c.side);
    return p;
}

/// One line of text whose glyphs' visual centre lands on `centre`; shrunk once to fit `allowed`.
void drawerText(QPainter& p, const IconGlyphs* glyphs, const std::string& text, IconGlyphs::Font font,
                const QColor& colour, double allowed, QPointF centre) {
    // Without glyphs, text or a positive size nothing is drawn, and the icon keeps its background.
    if (!glyphs || text.empty() || !(font.pixelSize > 0)) return;
    QPainterPath path = glyphs->outline(text, font);
    QRectF bounds = path.boundingRect();
    // Text width follows the pixel size closely, so one correction does: 120 pixels of text with
    // 90 allowed are set again at 0.75 of the size. The bounds are then measured anew, since the
    // centring below depends on them.
    if (bounds.width() > allowed && bounds.width() > 0) {
        font.pixelSize *= allowed / bounds.width();
        path = glyphs->outline(text, font);
        bounds = path.boundingRect();
    }
    p.save();
    // These steps act on the outline in reverse order: its centre moves to the origin, y is
    // mirrored there, and the result is carried to `centre`. Mirroring before centring would shift
    // the text vertically.
    p.translate(centre);
    p.scale(1, -1); // outlines come with y down
    p.translate(-bounds.center());
    p.fillPath(path, colour);
    p.restore();
}

} // namespace

Rect tileRect(double side) {
    // What the tile leaves over is split evenly into margins that give the shadow room. A 128
    // pixel canvas gets a 103 pixel tile with an inset of 12.5.
    const double t = 0.8046875 * side;
    const double inset = (side - t) * 0.5;
    return {inset, inset, t, t};
}

QPainterPath shapePath(const Rect& rect) {
    const double r = 0.3094660194174757 * rect.width;
    // One corner sampled at 49 points, as fractions of r measured from the square's sharp corner,
    // and computed once for all sizes. Theta 0 gives (1, 0), 45 degrees about (0.206, 0.206) and
    // 90 degrees (0, 1).
    static const auto corner = [] {
        std::vector<QPointF> pts(49);
        for (int i = 0; i <= 48; ++i) {
            const double theta = (i / 48.0) * M_PI / 2;
            pts[static_cast<size_t>(i)] = {(1 - std::pow(std::sin(theta), 2.0 / 3.0)),
                                           (1 - std::pow(std::cos(theta), 2.0 / 3.0))};
        }
        return pts;
    }();
    const double minX = rect.minX(), maxX = rect.maxX(), minY = rect.minY(), maxY = rect.maxY();
    QPainterPath path;
    path.moveTo(minX + r, minY);
    path.lineTo(maxX - r, minY);
    // Each corner must start where the previous edge ended. Here i = 48 gives (maxX - r, minY) and
    // i = 0 gives (maxX, minY + r). The next corner swaps x and y to keep turning the same way.
    for (int i = 48; i >= 0; --i)
        path.lineTo(maxX - corner[size_t(i)].y() * r, minY + corner[size_t(i)].x() * r);
    path.lineTo(maxX, maxY - r);
    for (int i = 48; i >= 0; --i)
        path.lineTo(maxX - corner[size_t(i)].x() * r, maxY - corner[size_t(i)].y() * r);
    path.lineTo(minX + r, maxY);
    for (int i = 48; i >= 0; --i)
        path.lineTo(minX + corner[size_t(i)].y() * r, maxY - corner[size_t(i)].x() * r);
    path.lineTo(minX, minY + r);
    // The last sample lands on the starting point (minX + r, minY), so closing the path adds no
    // visible edge.
    for (int i = 48; i >= 0; --i)
        path.lineTo(minX + corner[size_t(i)].x() * r, minY + corner[size_t(i)].y() * r);
    path.closeSubpath();
    path.setFillRule(Qt::WindingFill);
    return path;
}

Platform::ImageRef calendarImage(const IconGlyphs* glyphs, const std::string& month, const std::string& day,
                                 double pointSize, double scale) {
    DrawerCanvas c(pointSize, scale);
    if (!c.ok()) return c.finish();
    const auto& k = drawerColours();
    // The flat tile brings the shadow; the gradients then cover it inside the same outline.
    drawerBase(c, k.paperBottom);
    const Rect t = c.tile;
    const double W = c.W();
    QPainter p;
    drawerBegin(p, c);
    // Saved so that the restore below drops the clip before the texts are set.
    p.save();
    p.setClipPath(shapePath(t));
    // Both gradients start at maxY, which is the top of the picture in y-up coordinates.
    QLinearGradient paper(QPointF(t.midX(), t.maxY()), QPointF(t.midX(), t.minY()));
    paper.setColorAt(0, k.paperTop);
    paper.setColorAt(1, k.paperBottom);
    p.fillRect(QRectF(t.minX(), t.minY(), t.width, t.height), paper);
    // The band takes the top 0.307 W: about 31.6 pixels of a 103 pixel tile.
    const double bandBottomY = t.maxY() - 0.30714285714285716 * W;
    QLinearGradient band(QPointF(t.midX(), t.maxY()), QPointF(t.midX(), bandBottomY));
    band.setColorAt(0, k.bandTop);
    band.setColorAt(1, k.bandBottom);
    p.fillRect(QRectF(t.minX(), bandBottomY, W, t.maxY() - bandBottomY), band);
    p.restore();
    // The month's centre lies 0.164 W below the top, just under the band's middle at 0.154 W.
    drawerText(p, glyphs, month, {0.20263424518743667 * W, IconGlyphs::Weight::bold, false}, k.monthColor,
               0.66 * W, {t.midX(), t.maxY() - 0.16428571428571428 * W});
    // The day's centre lies 0.621 W below the top, a little above the middle of the remaining
    // paper at 0.654 W, and slightly left of the tile's centre.
    drawerText(p, glyphs, day, {0.6382978723404256 * W, IconGlyphs::Weight::light, false}, k.dayColor,
               0.74 * W, {t.midX() - 0.014285714285714285 * W, t.maxY() - 0.6214285714285714 * W});
    p.end();
    return c.finish();
}

Platform::ImageRef digitalClockImage(const IconGlyphs* glyphs, const std::string& hour,
                                     const std::string& minute, double pointSize, double scale) {
    DrawerCanvas c(pointSize, scale);
    if (!c.ok()) return c.finish();
    const auto& k = drawerColours();
    drawerBase(c, k.clockBackground);
    const Rect t = c.tile;
    QPainter p;
    drawerBegin(p, c);
    const IconGlyphs::Font font{0.44 * t.height, IconGlyphs::Weight::semibold, true};
    // The lines stand 0.22 of the height above and below the middle; the hour has the larger y
    // because y grows upward.
    drawerText(p, glyphs, hour, font, Qt::white, 0.74 * c.W(), {t.midX(), t.minY() + 0.72 * t.height});
    drawerText(p, glyphs, minute, font, Qt::white, 0.74 * c.W(), {t.midX(), t.minY() + 0.28 * t.height});
    p.end();
    return c.finish();
}

Platform::ImageRef analogClockImage(const IconGlyphs* glyphs, int hour, int minute, double pointSize,
                                    double scale) {
    DrawerCanvas c(pointSize, scale);
    if (!c.ok()) return c.finish();
    const auto& k = drawerColours();
    drawerBase(c, k.clockBackground);
    const double W = c.W();
    const QPointF C(c.tile.midX(), c.tile.midY());
    QPainter p;
    drawerBegin(p, c);
    p.setPen(Qt::NoPen);
    p.setBrush(k.dialColor);
    p.drawEllipse(C, 0.43 * W, 0.43 * W);
    const IconGlyphs::Font numeralFont{0.08 * W / 0.705, IconGlyphs::Weight::semibold, false};
    for (int n = 1; n <= 12; ++n) {
        // The angle runs clockwise from 12, hence sine for x and cosine for y. n = 3 gives 90
        // degrees, a point 0.36 W to the right of the centre.
        const double a = n * M_PI / 6;
        drawerText(p, glyphs, std::to_string(n), numeralFont, k.numeralColor, 0.2 * W,
                   {C.x() + std::sin(a) * 0.36 * W, C.y() + std::cos(a) * 0.36 * W});
    }
    // Draws one hand as a tapering four-sided shape, `base` wide at the centre and `tip` wide at
    // its far end P, finished by a disc of diameter `tip`. d runs along the hand and n across it.
    const auto hand = [&](double theta, double length, double base, double tip) {
        const QPointF d(std::sin(theta), std::cos(theta));
        const QPointF n(std::cos(theta), -std::sin(theta));
        const QPointF P = C + length * d;
        QPainterPath path;
        // The disc overlaps the tapered part; winding fill keeps the overlap solid, where the
        // odd-even rule would cut it out.
        path.setFillRule(Qt::WindingFill);
        path.moveTo(C + n * (base / 2));
        path.lineTo(P + n * (tip / 2));
        path.lineTo(P - n * (tip / 2));
        path.lineTo(C - n * (base / 2));
        path.closeSubpath();
        path.addEllipse(P, tip / 2, tip / 2);
        p.fillPath(path, k.handColor);
    };
    // Wraps into 0 to 11, negative values included: 15 becomes 3 and -1 becomes 11.
    const int h = ((hour % 12) + 12) % 12;
    // The hour hand moves on with the minutes: 3:30 gives 3.5 / 12 of a turn, or 105 degrees.
    hand(2 * M_PI * (h + minute / 60.0) / 12, 0.235 * W, 0.018 * W, 0.031 * W);
    hand(2 * M_PI * minute / 60.0, 0.385 * W, 0.021 * W, 0.037 * W);
    // The hub goes on last to cover the joint of both hands, then a dot of the dial's colour is
    // set into it.
    p.setBrush(k.handColor);
    p.drawEllipse(C, 0.027 * W, 0.027 * W);
    p.setBrush(k.dialColor);
    p.drawEllipse(C, 0.45 * 0.027 * W, 0.45 * 0.027 * W);
    p.end();
    return c.finish();
}

Platform::ImageRef shortcutsImage(double pointSize, double scale) {
    DrawerCanvas c(pointSize, scale);
    if (!c.ok()) return c.finish();
    drawerBase(c, drawerRgb(0.27, 0.45, 0.95));
    const Rect t = c.tile;
    const double W = c.W();
    QPainter p;
    drawerBegin(p, c);
    p.save();
    p.setClipPath(shapePath(t));
    QLinearGradient g(QPointF(t.midX(), t.maxY()), QPointF(t.midX(), t.minY()));
    g.setColorAt(0, drawerRgb(0.42, 0.6, 1.0));
    g.setColorAt(1, drawerRgb(0.2, 0.33, 0.85));
    p.fillRect(QRectF(t.minX(), t.minY(), t.width, t.height), g);
    p.restore();
    // Leaves 0.56 W for the grid. The gap takes 0.14 of that, so each square is 0.43 of the inner
    // width.
    const Rect inner{t.minX() + 0.22 * W, t.minY() + 0.22 * W, t.width - 0.44 * W, t.height - 0.44 * W};
    const double gap = 0.14 * inner.width;
    const double s = (inner.width - gap) / 2;
    const QColor white = drawerRgb(1, 1, 1, 0.95);
    for (const auto& [i, j] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
        QPainterPath square;
        square.addRoundedRect(QRectF(inner.minX() + i * (s + gap), inner.minY() + j * (s + gap), s, s),
                              0.28 * s, 0.28 * s);
        p.fillPath(square, white);
    }
    p.end();
    return c.finish();
}

Platform::ImageRef groupImage(const std::vector<Platform::ImageRef>& icons, double pointSize, double scale) {
    DrawerCanvas c(pointSize, scale);
    if (!c.ok()) return c.finish();
    // This fill is only 55 percent opaque, so part of the shadow beneath shows through the tile.
    drawerBase(c, drawerRgb(0.5, 0.5, 0.56, 0.55));
    const Rect t = c.tile;
    const double W = c.W();
    const Rect inner{t.minX() + 0.1 * W, t.minY() + 0.1 * W, t.width - 0.2 * W, t.height - 0.2 * W};
    const double gap = 0.08 * inner.width;
    const double cell = (inner.width - gap) / 2;
    QPainter p;
    drawerBegin(p, c);
    for (size_t k = 0; k < icons.size() && k < 4; ++k) {
        // A missing or unreadable icon leaves its cell empty, and the icons after it keep their
        // places.
        if (!icons[k]) continue;
        const QImage source = IconImage::view(*icons[k]);
        if (source.isNull()) continue;
        const int col = static_cast<int>(k % 2), row = static_cast<int>(k / 2);
        const double x = inner.minX() + col * (cell + gap);
        // Rows count from the top while y grows upward: row 0 starts at maxY - cell, and row 1 at
        // maxY - 2 * cell - gap, which is the inner minY.
        const double y = inner.maxY() - (row + 1) * cell - row * gap;
        p.save();
        // Images keep their rows top down: flip back inside the cell.
        p.translate(x, y + cell);
        p.scale(1, -1);
        p.drawImage(QRectF(0, 0, cell, cell), source);
        p.restore();
    }
    p.end();
    return c.finish();
}

} // namespace LiveIconDrawer
