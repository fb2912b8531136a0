#pragma once
#include "Base/Image.h"

/// Redraws icons into square bitmaps of exactly the pixel size they are shown at, so that drawing
/// a bar copies pixels one to one instead of scaling a large source every time.
namespace IconBitmap {

/// `image` stretched into a square of `pointSize` x `scale` pixels (rounded, at least 1), reported
/// at `pointSize` points. Never fails: when no bitmap can be made, `image` itself comes back.
/// Callable from any thread.
Platform::ImageRef render(const Platform::ImageRef& image, double pointSize, double scale);

} // namespace IconBitmap
