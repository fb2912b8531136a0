#pragma once
#include "Base/PlistValue.h"

/// This program's own information dictionary: its version entries, under the keys the About
/// window, the feedback mail and the updater read.
namespace MainBundle {

Platform::PlistValue info();

} // namespace MainBundle
