#pragma once

/// The apps whose bar icons are drawn live.
enum class LiveIconKind { calendar, clock };
