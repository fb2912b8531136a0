#pragma once
#include "Base/Image.h"

namespace Platform {

/// This app's own icon (a bar of app tiles below two screens), drawn from its vector source at
/// `pixels` square for `points` square. One shared picture per size; null only when the toolkit
/// cannot draw vector images at all (its SVG plugin is missing).
ImageRef ownAppIcon(int pixels = 256, double points = 128);
/// The same picture drawn afresh and kept by nobody: for a caller that converts it at once and
/// would otherwise leave a second copy behind for the life of the process.
ImageRef drawOwnAppIcon(int pixels, double points);

} // namespace Platform
