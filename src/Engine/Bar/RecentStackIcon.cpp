/*
 * Draws up to three app icons as a fan with soft shadows into one bitmap. makeImage works from the
 * back layer to the front: each icon is drawn on its own transparent layer, the layer's alpha is
 * blurred into a shadow, and both are composed onto the canvas. The fan and shadow constants have
 * y up while bitmap rows run down, so vertical values change sign on the way.
 */
#include "Engine/Bar/RecentStackIcon.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "Platform/Support/QtImage.h"

namespace {

constexpr int stackCanvas = 256;
constexpr double stackIconSide = 194.56; // 0.76 of the canvas
constexpr double stackCentreY = 110.08;  // y up: a little below the middle, room for the fan above
constexpr double stackShadowAlpha = 0.35;
constexpr double stackShadowOffsetY = -3.072; // y up: below the icon
constexpr double stackShadowBlur = 7.68;

// A shadow's blur radius r is a Gaussian of sigma r / 2, run over the alpha channel only.
std::vector<float> stackIconBlurredAlpha(const QImage& layer, double sigma) {
    const int w = layer.width(), h = layer.height();
    // Three sigmas hold nearly all of the Gaussian's weight: sigma 3.84 gives a radius of 12 and
    // 25 weights.
    const int radius = static_cast<int>(std::ceil(3 * sigma));
    std::vector<float> kernel(static_cast<size_t>(2 * radius + 1));
    float sum = 0;
    for (int i = -radius; i <= radius; ++i) {
        const float k = static_cast<float>(std::exp(-(i * i) / (2 * sigma * sigma)));
        kernel[static_cast<size_t>(i + radius)] = k;
        sum += k;
    }
    // Weights that add up to 1 keep the alpha unchanged inside evenly filled areas.
    for (auto& k : kernel)
        k /= sum;
    std::vector<float> alpha(static_cast<size_t>(w * h)), tmp(alpha.size());
    for (int y = 0; y < h; ++y) {
        // Reading pixels as uint32_t needs a 32-bit format, which the layer has.
        const auto* line = reinterpret_cast<const uint32_t*>(layer.constScanLine(y));
        for (int x = 0; x < w; ++x)
            alpha[static_cast<size_t>(y * w + x)] = static_cast<float>(qAlpha(line[x])) / 255.0f;
    }
    // A Gaussian separates into a row pass and a column pass, so 25 + 25 samples per pixel replace
    // 625. Samples beyond the border count as transparent.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float acc = 0;
            for (int i = -radius; i <= radius; ++i) {
                const int xx = x + i;
                if (xx >= 0 && xx < w)
                    acc += kernel[static_cast<size_t>(i + radius)] * alpha[static_cast<size_t>(y * w + xx)];
            }
            tmp[static_cast<size_t>(y * w + x)] = acc;
        }
    // The column pass reads only tmp, so alpha can be overwritten with the result.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float acc = 0;
            for (int i = -radius; i <= radius; ++i) {
                const int yy = y + i;
                if (yy >= 0 && yy < h)
                    acc += kernel[static_cast<size_t>(i + radius)] * tmp[static_cast<size_t>(yy * w + x)];
            }
            alpha[static_cast<size_t>(y * w + x)] = acc;
        }
    return alpha;
}

} // namespace

namespace RecentStackIcon {

Platform::ImageRef makeImage(const std::vector<Platform::ImageRef>& icons) {
    QImage canvas(stackCanvas, stackCanvas, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    const size_t count = std::min<size_t>(3, icons.size());
    // Counts down so that the first icon is painted last and lies on top; testing before the
    // decrement ends the unsigned loop at zero, also for an empty list.
    for (size_t n = count; n-- > 0;) {
        const auto& icon = icons[n];
        // A missing or empty icon leaves a gap in the fan; the others keep their own places.
        if (!icon || icon->pixelWidth <= 0 || icon->pixelHeight <= 0) continue;
        const Fan& fan = fans[n];
        QImage layer(stackCanvas, stackCanvas, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels, so it must be cleared before drawing.
        layer.fill(Qt::transparent);
        {
            // The block ends the painter before the layer's pixels are read for the blur.
            QPainter p(&layer);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.setRenderHint(QPainter::Antialiasing);
            // The fan is specified with y up; the bitmap's rows run down.
            p.translate(fan.dx * stackCanvas + stackCanvas / 2.0,
                        stackCanvas - (fan.dy * stackCanvas + stackCentreY));
            // Positive angles turn clockwise in QPainter, hence the minus sign for the
            // counter-clockwise fan.
            p.rotate(-fan.rotation);
            const double side = fan.scale * stackIconSide;
            // The rectangle is centred on the translated origin, so the icon turns about its own
            // centre.
            p.drawImage(QRectF(-side / 2, -side / 2, side, side), Platform::QtImage::view(*icon));
        }
        const auto shadow = stackIconBlurredAlpha(layer, stackShadowBlur / 2);
        // Needs no clearing, as the loops write every pixel.
        QImage shadowImage(stackCanvas, stackCanvas, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < stackCanvas; ++y) {
            auto* line = reinterpret_cast<uint32_t*>(shadowImage.scanLine(y));
            for (int x = 0; x < stackCanvas; ++x) {
                const float a =
                    shadow[static_cast<size_t>(y * stackCanvas + x)] * static_cast<float>(stackShadowAlpha);
                // Black has zero colour channels at any alpha, so the value is already valid as
                // premultiplied.
                line[x] = qRgba(0, 0, 0, std::clamp(static_cast<int>(std::lround(a * 255)), 0, 255));
            }
        }
        QPainter p(&canvas);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // The negated offset moves the shadow 3.072 pixels down the bitmap. It is drawn before its
        // own icon but after the layers behind, so it falls on them.
        p.drawImage(QPointF(0, -stackShadowOffsetY), shadowImage);
        p.drawImage(QPointF(0, 0), layer);
    }

    return Platform::QtImage::fromQImage(canvas, Size{128, 128});
}

} // namespace RecentStackIcon
